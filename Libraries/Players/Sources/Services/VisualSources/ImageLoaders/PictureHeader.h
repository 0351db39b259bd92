#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a PNG or GIF file claims about itself, read from its structure before any decoder runs. The
// decoders trust these claims with their time: libpng reads a chunk of the length its header gives
// even when the file ends long before (a 290-byte file claiming a 1 GB text chunk keeps it busy for
// seconds), and the GIF decoder decodes a first frame of the size its descriptor gives, whatever
// the logical screen says. The callers refuse a file whose structure is broken this way, or whose
// claimed size is beyond what they show, with a log line.
//
// Thread: any.
namespace PictureHeader
{
struct Claim
{
    bool recognised = false; // a PNG or GIF signature
    unsigned width = 0;      // the largest size the decoder would make (0 when not recognised)
    unsigned height = 0;
    std::string broken; // why the structure is refused; empty when it is sound
};

Claim Examine(const unsigned char* bytes, size_t size);
// The same for a file (read chunk header by chunk header, never whole); not recognised when the
// file cannot be opened.
Claim ExamineFile(const std::string& name);
} // namespace PictureHeader
