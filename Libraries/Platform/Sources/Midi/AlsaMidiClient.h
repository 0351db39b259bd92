#pragma once

#include "Midi/MidiSystem.h"

#include <memory>
#include <string>

namespace PlatformMidi
{
// The real backend over the ALSA sequencer. Ports of other sequencer clients are the endpoints:
// readable ones are sources, writable ones destinations; a sequencer client is their device.
class AlsaMidiClient
{
public:
    // Null, with one log line, when no sequencer can be opened.
    static std::unique_ptr<Client> Create(const std::string& name);
};
} // namespace PlatformMidi
