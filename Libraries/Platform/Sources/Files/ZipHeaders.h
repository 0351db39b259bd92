#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The headers of a zip archive, read from the file itself and judged before any entry is inflated:
// what both programs' ".tqp" imports trust. A header that claims more than the archive can hold
// (data running past the central directory, a size no deflate stream of that length inflates to,
// a local header that is missing or names another file, entries sharing their bytes, fewer headers
// than the end record counts) is a lie, and the archive is refused at the first such header,
// before anything is allocated for it.
//
// Read as minizip (QuaZip) reads: the last end record of the file, its zip64 record when the
// locator is there, offsets shifted by the bytes before the archive; so the entries judged here are
// the ones an unzip of the same file walks, in the same order.
//
// Thread: any.
namespace ZipHeaders
{
struct Entry
{
    std::string name; // the bytes of the central header, as stored
    uint16_t madeBy = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0; // from the start of the file
    uint64_t dataOffset = 0;        // where the compressed bytes start
    uint32_t externalAttributes = 0;

    // The Unix mode the archive's maker recorded (type and permission bits), 0 when there is none.
    unsigned Mode() const { return externalAttributes >> 16; }
    bool IsFolder() const;
    bool IsLink() const;
};

struct Limits
{
    size_t maxEntries = std::numeric_limits<size_t>::max();
    uint64_t maxEntryBytes = std::numeric_limits<uint64_t>::max();
    uint64_t maxTotalBytes = std::numeric_limits<uint64_t>::max();
};

// Whether an entry name stays inside the folder it is unpacked into: not empty, relative (no
// leading separator, no drive letter), no ".." part between separators ('/' or '\\'), no NUL.
bool IsSafeName(const std::string& name);

// Reads and judges every header of the archive at path, in order: the structure (see above), the
// names (IsSafeName; a link; a name given twice, folders compared without their trailing
// separator), stored only or deflated, not encrypted, and the limits (count, each entry's size and
// all of them together, as the headers claim them). True with entries in archive order; false with
// error, a phrase for the caller's log line naming the entry ("the entry \"a/../../x\" lies outside
// the folder"), at the first header refused.
bool Read(const std::string& path, const Limits& limits, std::vector<Entry>& entries, std::string& error);
} // namespace ZipHeaders
