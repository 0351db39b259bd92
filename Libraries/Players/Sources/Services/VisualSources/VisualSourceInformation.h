#pragma once

#include <cstdint>

// What a medium is, in the form thumbnail files keep it: times and durations in milliseconds,
// the frame rate in thousandths of a frame per second (25 frames a second give 25000).
struct VisualSourceInformation
{
    uint64_t modificationTime = 0;
    uint64_t duration = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameRate = 0;
};

// The MD5 digest of a medium's file.
struct VisualSourceHash
{
    unsigned char bytes[16] = {};
};
