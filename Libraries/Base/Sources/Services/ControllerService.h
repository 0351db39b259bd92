#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Framework/T_Singleton.h"

class Channel;
class ControllerSource;

// The registry of every controller source. Resolves "class:device:selector" addresses and
// runs the sources once per control tick. GUI thread only, except ReadChannelValue: the source set
// has no lock, and the sources make their channels on demand.
class ControllerService : public T_Singleton<ControllerService>
{
public:
    ControllerService();
    ~ControllerService() override;

    // Null for an address without two ':', an unknown class, a device matching no running source
    // or a selector the source rejects. While the sources of its class are being listed (see
    // BeginListing), such an address gets a placeholder channel instead. GUI thread only.
    Channel* GetChannel(const std::wstring& address);
    // The sources of a class are being listed on another thread (DMX interfaces, whose ports take
    // seconds to answer): until `done` returns true on a Trigger, an address of that class that
    // names no channel yet resolves to a placeholder, so that what maps it (loaded meanwhile)
    // need not wait. Once the listing is done the placeholder follows the channel the address
    // names then (value, trigger source, notifications), or stays at 0 when it names none. `done`
    // runs on the GUI thread at the start of Trigger, before any source's; it may add and remove
    // sources. GUI thread only.
    void BeginListing(const std::wstring& sourceClass, std::function<bool()> done);
    // Any thread: the value of the channel an address names, false when it names none. On the GUI
    // thread (and in a process that marks no GUI thread) it is read from the channel itself. Other
    // threads (the engine, source workers) read the copy the GUI thread publishes at the end of
    // each Trigger: an address first asked for there is looked up at the next Trigger and reads
    // false until then. No channel pointer crosses threads, so a source may go at any time.
    bool ReadChannelValue(const std::wstring& address, float& value);
    // index: the device read as a number (-1 when it is not all digits).
    ControllerSource* FindController(const std::wstring& device, int index, const std::wstring& sourceClass);
    // Every running source's Trigger(now), in set order.
    void Trigger(double now);

    // Called by ControllerSource's constructor and destructor.
    void AddSource(ControllerSource& source);
    void RemoveSource(ControllerSource& source);

    const std::vector<ControllerSource*>& GetSources() const { return sources_; }

private:
    class Placeholder;
    ControllerSource* resolve(const std::wstring& address, std::wstring& sourceClass, std::wstring& selector);
    void endListings();

    struct PublishedValue
    {
        float value = 0.0f;
        bool found = false; // false until a Trigger has found the address's channel
    };
    // Looks every address asked for off the GUI thread up again and publishes the values.
    void PublishValues();

    std::vector<ControllerSource*> sources_; // sorted by address, no duplicates; GUI thread
    // Classes being listed, and the placeholders handed out for their addresses (GUI thread).
    std::map<std::wstring, std::function<bool()>> listings_;
    std::map<std::wstring, std::unique_ptr<Placeholder>> placeholders_;

    // The addresses read off the GUI thread and their values at the last Trigger. The mutex is a
    // leaf: nothing is called while it is held.
    std::mutex publishedMutex_;
    std::map<std::wstring, PublishedValue> published_;
    // GUI thread: the addresses and values of one publication, kept to reuse their memory.
    std::vector<std::pair<std::wstring, PublishedValue>> publishing_;
};
