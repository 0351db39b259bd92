#pragma once

#include <string>
#include <vector>

#include "Framework/T_Singleton.h"

class Channel;
class ControllerSource;

// The registry of every controller source. Resolves "class:device:selector" addresses and
// runs the sources once per control tick. GUI thread only: the source set has no lock.
class ControllerService : public T_Singleton<ControllerService>
{
public:
    ControllerService();
    ~ControllerService() override;

    // Null for an address without two ':', an unknown class, a device matching no running source
    // or a selector the source rejects.
    Channel* GetChannel(const std::wstring& address);
    // index: the device read as a number (-1 when it is not all digits).
    ControllerSource* FindController(const std::wstring& device, int index, const std::wstring& sourceClass);
    // Every running source's Trigger(now), in set order.
    void Trigger(double now);

    // Called by ControllerSource's constructor and destructor.
    void AddSource(ControllerSource& source);
    void RemoveSource(ControllerSource& source);

    const std::vector<ControllerSource*>& GetSources() const { return sources_; }

private:
    std::vector<ControllerSource*> sources_; // sorted by address, no duplicates; GUI thread
};
