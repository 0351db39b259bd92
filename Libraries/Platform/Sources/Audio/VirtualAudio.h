#pragma once

#include <cstdint>

#include "Audio/AudioSystem.h"

// The in-process audio device that tests and the audio probe drive: one input device
// ("Virtual Input") and one output device ("Virtual Output"), both stereo, of the one API
// "Virtual". Nothing runs on its own: FeedInput calls the started input stream's callback on the
// caller's thread, once per whole buffer of the stream's frame count; PullOutput does the same for
// the output stream.
namespace PlatformAudio
{
class VirtualAudio
{
public:
    static std::unique_ptr<System> CreateSystem();

    // Present by default; without devices the system lists none (a machine with no sound card).
    static void SetDevicesPresent(bool present);
    // Interleaved stereo frames. Frames short of a whole buffer wait for the next feed. Returns the
    // number of callbacks made; 0 when no input stream runs (the samples are dropped then).
    static int FeedInput(const std::int16_t* samples, int frames);
    // Makes the output callback fill `frames` frames (a whole number of buffers); false when no
    // output stream runs.
    static bool PullOutput(std::int16_t* samples, int frames);
    // The flags the next callbacks report (overflow and underflow), until changed.
    static void SetFlags(unsigned flags);
    static bool IsInputRunning();
    static bool IsOutputRunning();
};
} // namespace PlatformAudio
