/*
 * Walks a raw OSC datagram without decoding it and answers whether its layout fits its size.
 * IsWellFormed starts Element at depth 0; Element hands what does not begin with '#' to Message
 * and calls itself for the parts of a bundle. Offsets stay multiples of 4 and no greater than the
 * size, so differences such as size - offset cannot wrap below zero. No state is kept between
 * calls.
 */
#include "Services/OscPacketValidator.h"

#include <cstdint>
#include <cstring>

namespace
{
std::uint32_t ReadBE32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
} // namespace

bool OscPacketValidator::IsWellFormed(const char* data, std::size_t size)
{
    if (!data)
        return false;
    return Element(reinterpret_cast<const unsigned char*>(data), size, 0);
}

std::size_t OscPacketValidator::PaddedString(const unsigned char* p, std::size_t size, std::size_t offset)
{
    std::size_t i = offset;
    while (i < size && p[i] != 0)
        ++i;
    if (i >= size)
        return 0;
    // A string ends in one to four zeros: from offset 0, a terminator at 3 gives an end of 4 and
    // one at 4 gives 8. The rounding counts from p, which works because offset is itself a
    // multiple of 4.
    std::size_t end = (i + 4) & ~std::size_t(3); // just past the padding
    if (end > size)
        return 0;
    for (std::size_t k = i; k < end; ++k)
        if (p[k] != 0)
            return 0;
    return end - offset;
}

bool OscPacketValidator::Element(const unsigned char* p, std::size_t size, int depth)
{
    if (size == 0 || size % 4 != 0)
        return false;
    if (p[0] != '#')
        return Message(p, size);
    // Sixteen bytes make a bundle with no elements. The outermost bundle has depth 0, so 64 levels
    // pass and the next is refused, which bounds the recursion.
    if (depth >= kMaxBundleDepth || size < 16 || std::memcmp(p, "#bundle\0", 8) != 0)
        return false;
    std::size_t offset = 16; // identifier and time tag
    while (offset < size)
    {
        if (size - offset < 4)
            return false;
        std::int32_t elementSize = static_cast<std::int32_t>(ReadBE32(p + offset));
        offset += 4;
        // The sign is tested before the cast, which would turn a negative size into a huge one.
        if (elementSize <= 0 || elementSize % 4 != 0 || static_cast<std::size_t>(elementSize) > size - offset)
            return false;
        if (!Element(p + offset, static_cast<std::size_t>(elementSize), depth + 1))
            return false;
        offset += static_cast<std::size_t>(elementSize);
    }
    return true;
}

bool OscPacketValidator::Message(const unsigned char* p, std::size_t size)
{
    std::size_t addressLength = PaddedString(p, size, 0);
    if (addressLength == 0)
        return false;
    std::size_t offset = addressLength;
    if (offset == size)
        return true; // no type tags: a message without arguments
    if (p[offset] != ',')
        return false;
    std::size_t tagsLength = PaddedString(p, size, offset);
    if (tagsLength == 0)
        return false;
    const unsigned char* tag = p + offset + 1;
    std::size_t args = offset + tagsLength;
    int arrayDepth = 0;
    // args is the next unread argument byte and never exceeds size; the loop ends at the zero
    // PaddedString has found.
    for (; *tag; ++tag)
    {
        std::size_t need = 0;
        switch (*tag)
        {
        case 'i':
        case 'f':
        case 'c':
        case 'r':
        case 'm':
            need = 4;
            break;
        case 'h':
        case 't':
        case 'd':
            need = 8;
            break;
        case 'T':
        case 'F':
        case 'N':
        case 'I':
            break;
        case '[':
            ++arrayDepth;
            break;
        case ']':
            // Caught at once, because "][" would be back at depth 0 by the end.
            if (--arrayDepth < 0)
                return false;
            break;
        case 's':
        case 'S':
        {
            std::size_t n = args < size ? PaddedString(p, size, args) : 0;
            if (n == 0)
                return false;
            args += n;
            continue;
        }
        case 'b':
        {
            if (size - args < 4)
                return false;
            std::int32_t blobSize = static_cast<std::int32_t>(ReadBE32(p + args));
            if (blobSize < 0)
                return false;
            // A blob of 5 bytes takes 8 after its length.
            std::size_t padded = (static_cast<std::size_t>(blobSize) + 3) & ~std::size_t(3);
            if (padded > size - args - 4)
                return false;
            args += 4 + padded;
            continue;
        }
        default:
            return false;
        }
        if (need > size - args)
            return false;
        args += need;
    }
    return arrayDepth == 0;
}
