#pragma once

#include "Midi/MidiSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PlatformMidi
{
// The in-process backend: sources and destinations live in this process. Feeding a source hands
// its packets to the layer's delivery thread, which calls every connected input port's callback,
// as a real MIDI system would from its own thread.
class VirtualMidi
{
public:
    using Bytes = std::vector<std::uint8_t>;

    static UniqueId CreateSource(const std::string& name);
    static UniqueId CreateDestination(const std::string& name);
    // Any other object (an external device, its endpoints) for naming; info.type says which.
    static UniqueId AddObject(const ObjectInfo& info);
    // Replaces what naming sees of an object; the type is kept.
    static void SetObjectInfo(UniqueId id, const ObjectInfo& info);
    static void RemoveObject(UniqueId id);
    // Removes every object and connection and forgets what destinations received.
    static void Reset();

    // One packet list, one packet per element, from a source.
    static void Feed(UniqueId source, const std::vector<Bytes>& packets);
    static void FeedPacket(UniqueId source, const Bytes& packet) { Feed(source, std::vector<Bytes>{packet}); }
    // Waits until everything fed so far has been delivered.
    static void Flush();

    // Packets sent to a destination, taken out in the order they arrived.
    static std::vector<Bytes> TakeReceived(UniqueId destination);

    static std::unique_ptr<Client> CreateClient(const std::string& name);

    // A source named "Feed" that plays the lines appended to a text file, one packet of
    // hexadecimal bytes a line ("90 3c 7f"), read about every 20 ms: how a program outside this
    // process plays a controller (MRV_MIDI_VIRTUAL_FEED names the file). Lines that are no such
    // packet are logged and skipped. Started once per process; later calls return the same source.
    static UniqueId StartFileFeed(const std::string& path);
    // The bytes of one such line (none for an empty line); false when a word is no hexadecimal byte.
    static bool ParsePacketLine(const std::string& line, Bytes& bytes);
};
} // namespace PlatformMidi
