/*
 * Stores 16-bit sound in a circular buffer addressed by absolute frame position and mixes it out
 * at the playing speed. Write does nothing until Allocate has succeeded, and Allocate leaves both
 * heads for the caller to set. Write moves the write head and trims the held range to one
 * capacity; Pull reads from the read head and uses the write head to bound a jump to the video
 * clock.
 */
#include "Services/VisualSources/MoviePlayers/MovieSoundRing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Services/ZelMemoryAllocator.h"

namespace MovieSoundRing
{
// At least two, so that slow speeds still move.
int Step(double frames)
{
    // The cast drops the fraction: 512 frames at speed 0.003 give 1.536, then 1, so 2 is returned.
    const int step = static_cast<int>(frames);
    return step >= -1 && step <= 1 ? 2 : step;
}

bool Allocate(AudioRingBuffer& ring, uint32_t capacity, int rate, int channels)
{
    const uint32_t bytes = capacity * static_cast<uint32_t>(channels) * 2;
    if (!ring.storage || ring.capacity != capacity || ring.storageSize != bytes)
    {
        Free(ring);
        ring.storage = static_cast<unsigned char*>(ZelMemoryAllocator::AlignedMalloc(bytes, 16));
        if (!ring.storage)
            return false;
        ring.storageSize = bytes;
        ring.storageEnd = ring.storage + bytes;
        ring.capacity = capacity;
    }
    // A reused ring still holds the sound of the previous run, so it is cleared as well.
    std::memset(ring.storage, 0, bytes);
    ring.sampleRate = rate;
    ring.channels = channels;
    ring.bytesPerSample = 2;
    ring.firstHeld = ring.lastHeld = NoFrame;
    return true;
}

void Free(AudioRingBuffer& ring)
{
    ZelMemoryAllocator::AlignedFree(ring.storage);
    ring.storage = ring.storageEnd = nullptr;
    ring.storageSize = 0;
    ring.capacity = 0;
}

void Write(AudioRingBuffer& ring, int64_t position, const unsigned char* samples, int64_t frames)
{
    if (!ring.storage || ring.capacity == 0 || frames <= 0 || position < 0)
        return;
    const int64_t capacity = ring.capacity;
    const size_t frameBytes = static_cast<size_t>(ring.channels) * ring.bytesPerSample;
    const int64_t count = std::min(frames, capacity);
    // With a capacity of 48000, 2000 frames at position 47000 start at slot 47000: 1000 fit before
    // the end and the other 1000 go to slot 0.
    const int64_t slot = position % capacity;
    const int64_t first = std::min(count, capacity - slot);
    std::memcpy(ring.storage + slot * frameBytes, samples, static_cast<size_t>(first) * frameBytes);
    if (count > first)
        std::memcpy(ring.storage, samples + first * frameBytes,
                    static_cast<size_t>(count - first) * frameBytes);

    // The held range, 32-bit as the ring keeps it.
    const uint32_t w = static_cast<uint32_t>(position);
    const uint32_t e = static_cast<uint32_t>(position + count);
    const uint32_t k = ring.capacity;
    if (ring.firstHeld == NoFrame)
        ring.firstHeld = w;
    if (ring.lastHeld == NoFrame)
        ring.lastHeld = e;
    ring.writeHead = position + count;
    if (w > ring.firstHeld)
    {
        ring.lastHeld = e;
        // The block overwrote the oldest slots: with capacity 48000 and an end at 60000, nothing
        // before 12000 is left. Testing e > k first keeps the unsigned subtraction from wrapping.
        if (e > k && e - k > ring.firstHeld)
            ring.firstHeld = e - k;
    }
    else
    {
        ring.firstHeld = w;
        // The same bound at the other end: a start moved back to 5000 cuts an end of 60000 to
        // 53000.
        if (ring.lastHeld > k && ring.lastHeld - k > w)
            ring.lastHeld = w + k;
    }
}

bool Pull(AudioRingBuffer& ring, unsigned char* buffer, int frames, float speed, double pan,
          float previousGain, float gain, int64_t videoClock, bool mayResync)
{
    int64_t target = ring.readHead;
    bool jump = false;
    if (videoClock > 0 && std::llabs(ring.readHead - videoClock) > DriftLimit && mayResync)
    {
        // With the write head at 100000 and a capacity of 48000, a clock of 40000 is raised to
        // 52000 and one of 110000 is lowered to 100000.
        target = std::min(ring.writeHead,
                          std::max(ring.writeHead - static_cast<int64_t>(ring.capacity), videoClock));
        jump = target != ring.readHead;
    }
    // The fades take output frames 50 to 99, so a buffer of 100 frames or fewer has nothing left
    // for the rest; it plays on and leaves the jump to a later pull.
    if (!jump || frames <= 100)
    {
        ring.addBuffer(buffer, frames, Step(frames * static_cast<double>(speed)), pan, previousGain, gain);
        return false;
    }
    const int fade = Step(50.0 * speed);
    const int rest = Step((frames - 100) * static_cast<double>(speed));
    // Output frames 0..49 get nothing of this track.
    ring.addFadeBuffer(buffer, 50, 50, fade, pan, gain, kAudioMixFadeOut);
    // Moved only between the two fades: any earlier, the fade-out would read the new position
    // instead of the old one.
    ring.readHead = target;
    ring.addFadeBuffer(buffer, 50, 50, fade, pan, gain, kAudioMixFadeIn);
    ring.addFadeBuffer(buffer, 100, frames - 100, rest, pan, gain, kAudioMixNone);
    return true;
}
} // namespace MovieSoundRing
