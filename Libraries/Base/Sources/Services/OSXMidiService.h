#pragma once

#include <memory>
#include <string>

#include "Services/MidiService.h"

namespace PlatformMidi
{
class Client;
struct ObjectInfo;
} // namespace PlatformMidi

// The MIDI service on the platform MIDI layer: one client, one input device per source and one
// output device per destination present when it is made.
class OSXMidiService : public MidiService
{
public:
    OSXMidiService();
    ~OSXMidiService() override;

    // Null when the client could not be made (no devices then).
    PlatformMidi::Client* GetClient() { return client_.get(); }

    // The name the program shows for an endpoint: the external equipment it is connected to, or
    // its own name with its device's.
    static std::string GetDisplayName(PlatformMidi::Client& client, int endpoint);
    // Narrow (UTF-8) name cut to what fits in 63 bytes without splitting a character, made wide.
    static std::wstring ToDeviceName(const std::string& name);

private:
    static std::string EndpointName(PlatformMidi::Client& client, const PlatformMidi::ObjectInfo& info,
                                    bool external);

    std::unique_ptr<PlatformMidi::Client> client_;
};
