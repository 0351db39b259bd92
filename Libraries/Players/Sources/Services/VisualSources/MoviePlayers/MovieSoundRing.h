#pragma once

#include <cstdint>

#include "Services/AudioRingBuffer.h"

// The ring rules both movie players with sound share. Positions count frames at the mixer rate
// from the movie's start; position p lives in slot p mod capacity. The caller holds its ring lock.
namespace MovieSoundRing
{
constexpr uint32_t NoFrame = 0xffffffffu;
// The pull cross-fades to the picture beyond this drift (frames).
constexpr int64_t DriftLimit = 15000;

// Ring frames a pull of `frames` output frames reads at a speed's pace: -1, 0 and 1 become 2.
int Step(double frames);
// Storage for `capacity` frames of 16-bit samples, zeroed; a ring of that capacity is reused.
// False (and no storage) when it cannot be had.
bool Allocate(AudioRingBuffer& ring, uint32_t capacity, int rate, int channels);
void Free(AudioRingBuffer& ring);
// Copies `frames` frames to `position` (in two pieces past the end) and widens the held range: a
// block after the range's start extends it forwards, one at or before it moves its start there.
void Write(AudioRingBuffer& ring, int64_t position, const unsigned char* samples, int64_t frames);
// Mixes `frames` output frames from the read head at the speed's pace. When the read head and the
// video clock (> 0) are more than DriftLimit apart and `mayResync`, the old position fades out
// over output frames 50..99 while the new one (the clock, within what the ring still holds) fades
// in, and the rest follows from there; true then.
bool Pull(AudioRingBuffer& ring, unsigned char* buffer, int frames, float speed, double pan,
          float previousGain, float gain, int64_t videoClock, bool mayResync);
} // namespace MovieSoundRing
