#pragma once

#include <cstddef>

// Structural check of an OSC 1.0 packet before it is decoded: every string terminated and padded
// with zeros inside its element, every argument and bundle element inside the datagram, sizes
// multiples of 4, only known type tags. Reads nothing outside [data, data + size).
class OscPacketValidator
{
public:
    // Bundles nested deeper than this are refused.
    static constexpr int kMaxBundleDepth = 64;

    static bool IsWellFormed(const char* data, std::size_t size);

private:
    static bool Element(const unsigned char* p, std::size_t size, int depth);
    static bool Message(const unsigned char* p, std::size_t size);
    // Length of the padded string starting at offset, or 0 when it is not terminated and
    // zero-padded inside size.
    static std::size_t PaddedString(const unsigned char* p, std::size_t size, std::size_t offset);
};
