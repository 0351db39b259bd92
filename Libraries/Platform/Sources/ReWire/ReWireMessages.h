#pragma once

#include <cstdint>

// The message set of the "MRVN" pipe between the transport device and Morvane: every message
// starts with a 32-bit id in the machine's byte order, on channel 0.
namespace ReWireMessages
{
// Panel to device, the id alone (4 bytes).
constexpr std::uint32_t kStopRequest = 1;
constexpr std::uint32_t kPlayRequest = 2;
constexpr std::uint32_t kHello = 3;
constexpr std::uint32_t kGoodbye = 4;
// Device to panel: MIDI is the id, a 32-bit byte count n and n MIDI bytes; the goodbye answer is
// the id and a count of 0; quit is the id alone.
constexpr std::uint32_t kMIDI = 0;
constexpr std::uint32_t kGoodbyeAnswer = 6;
constexpr std::uint32_t kQuit = 255;
// The device registers under this name and creates the pipe with this signature.
constexpr char kDeviceName[] = "Morvane";
constexpr char kSignature[] = "MRVN";
} // namespace ReWireMessages
