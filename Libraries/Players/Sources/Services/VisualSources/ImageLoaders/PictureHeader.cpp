#include "Services/VisualSources/ImageLoaders/PictureHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace PictureHeader
{
namespace
{
// Reads n bytes at an offset; false past the end.
using Reader = std::function<bool(uint64_t offset, size_t n, unsigned char* out)>;

uint32_t Big32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

unsigned Little16(const unsigned char* p)
{
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}

// Every chunk must fit in the file: length, type, data and checksum.
void Png(const Reader& read, uint64_t size, Claim& claim)
{
    unsigned char header[8];
    uint64_t at = 8;
    bool first = true;
    while (read(at, 8, header))
    {
        const uint32_t length = Big32(header);
        char type[5] = {char(header[4]), char(header[5]), char(header[6]), char(header[7]), 0};
        if (length > 0x7FFFFFFFu || at + 12 + length > size)
        {
            claim.broken = std::string("its ") + type + " chunk claims " + std::to_string(length) +
                           " bytes but the file ends " + std::to_string(size - std::min(size, at + 8)) +
                           " bytes later";
            return;
        }
        if (first)
        {
            unsigned char dimensions[8];
            if (std::strcmp(type, "IHDR") != 0 || length < 8 || !read(at + 8, 8, dimensions))
            {
                claim.broken = "it does not start with its header chunk";
                return;
            }
            claim.width = Big32(dimensions);
            claim.height = Big32(dimensions + 4);
            first = false;
        }
        if (std::strcmp(type, "IEND") == 0)
            return;
        at += 12 + uint64_t(length);
    }
    if (first)
        claim.broken = "it does not start with its header chunk";
}

// The logical screen and the first frame, whose size the decoder takes for the picture.
void Gif(const Reader& read, Claim& claim)
{
    unsigned char screen[7];
    if (!read(6, 7, screen))
    {
        claim.broken = "it ends inside its screen descriptor";
        return;
    }
    claim.width = Little16(screen);
    claim.height = Little16(screen + 2);
    uint64_t at = 13;
    if (screen[4] & 0x80)
        at += 3u << ((screen[4] & 7) + 1);
    auto skipSubBlocks = [&]
    {
        unsigned char length = 0;
        while (read(at, 1, &length))
        {
            at += 1 + length;
            if (length == 0)
                return true;
        }
        return false;
    };
    unsigned char introducer = 0;
    while (read(at, 1, &introducer))
    {
        if (introducer == 0x21) // an extension: its label, then its data blocks
        {
            at += 2;
            if (!skipSubBlocks())
                return;
        }
        else if (introducer == 0x2C)
        {
            unsigned char frame[9];
            if (!read(at + 1, 9, frame))
                return;
            const unsigned frameWidth = Little16(frame + 4), frameHeight = Little16(frame + 6);
            claim.width = std::max(claim.width, frameWidth);
            claim.height = std::max(claim.height, frameHeight);
            // The decoder makes the whole frame however little data follows. The frame's codes
            // are at least one bit each, and the k-th code of a table stands for at most k pixels
            // (and never more than 4096), so n codes give at most min(n(n+1)/2, 4096n) pixels.
            at += 10;
            if (frame[8] & 0x80)
                at += 3u << ((frame[8] & 7) + 1);
            at += 1; // the minimum code size
            uint64_t dataBytes = 0;
            unsigned char length = 0;
            while (read(at, 1, &length) && length != 0)
            {
                dataBytes += length;
                at += 1 + length;
            }
            const uint64_t codes = dataBytes * 8;
            const uint64_t most = std::min(codes * (codes + 1) / 2, codes * 4096);
            const uint64_t pixels = uint64_t(frameWidth) * frameHeight;
            if (pixels > most)
                claim.broken = "its first frame claims " + std::to_string(frameWidth) + " x " +
                               std::to_string(frameHeight) + " pixels but its data can make at most " +
                               std::to_string(most);
            return;
        }
        else
            return; // the trailer, or bytes the decoder stops at too
    }
}

Claim Run(const Reader& read, uint64_t size)
{
    Claim claim;
    unsigned char signature[8];
    if (!read(0, 8, signature))
        return claim;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(signature, png, 8) == 0)
    {
        claim.recognised = true;
        Png(read, size, claim);
    }
    else if (std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0)
    {
        claim.recognised = true;
        Gif(read, claim);
    }
    return claim;
}
} // namespace

Claim Examine(const unsigned char* bytes, size_t size)
{
    return Run(
        [&](uint64_t offset, size_t n, unsigned char* out)
        {
            if (offset > size || n > size - offset)
                return false;
            std::memcpy(out, bytes + offset, n);
            return true;
        },
        size);
}

Claim ExamineFile(const std::string& name)
{
    // O_NONBLOCK so that a FIFO cannot hang the open; only a regular file is read.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (fd < 0)
        return Claim();
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return Claim();
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(fd, "rb"), std::fclose);
    if (!file)
    {
        ::close(fd);
        return Claim();
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    return Run(
        [&](uint64_t offset, size_t n, unsigned char* out)
        {
            return offset <= size && n <= size - offset &&
                   fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) == 0 &&
                   std::fread(out, 1, n, file.get()) == n;
        },
        size);
}
} // namespace PictureHeader
