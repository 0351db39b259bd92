/*
 * Lists a zip archive's entries from its central directory and refuses the archive when its
 * headers disagree with the file or exceed the caller's limits. Read opens the file, has
 * FindDirectory locate the directory through the end records, then walks the central headers,
 * checking each against its local header, the naming rules and the size limits. A last pass over
 * the accepted entries looks for overlapping data. Nothing is decompressed here, so sizes are
 * judged by what the headers claim.
 */
#include "Files/ZipHeaders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace ZipHeaders
{
namespace
{
// The numbers are in the value order U32 gives: the bytes 50 4b 03 04 in the file read as
// 0x04034b50.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kLocator64Signature = 0x07064b50;
// These are the fixed parts of the records; names, extra fields and comments follow them and are
// counted separately.
constexpr size_t kCentralBytes = 46;
constexpr size_t kLocalBytes = 30;
constexpr size_t kEndBytes = 22;
constexpr size_t kEnd64Bytes = 56;
constexpr size_t kLocator64Bytes = 20;
// How far back from the end minizip looks for the end record (the largest comment).
constexpr uint64_t kEndSearch = 0xffff;
// Deflate's densest code: two bits for a copy of 258 bytes.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Puts the bytes together little-endian, as zip stores them, whatever the host's byte order or the
// pointer's alignment.
uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const unsigned char* p)
{
    // The cast to 32 bits comes before the shift; without it the upper half would be shifted as a
    // signed int.
    return static_cast<uint32_t>(U16(p)) | (static_cast<uint32_t>(U16(p + 2)) << 16);
}
uint64_t U64(const unsigned char* p)
{
    return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}

// Owns a read-only descriptor. Usable must succeed before ReadAt is of use, since size_ is 0 until
// then and reads of one byte or more are refused.
class File
{
public:
    explicit File(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opened, and a regular file; size set.
    bool Usable(std::string& error)
    {
        struct stat st
        {
        };
        if (fd_ < 0 || fstat(fd_, &st) != 0)
        {
            error = std::string("the archive cannot be opened: ") + std::strerror(errno);
            return false;
        }
        if (!S_ISREG(st.st_mode))
        {
            error = "the archive is not a file";
            return false;
        }
        // The size is taken once, and the bounds checks that follow rest on this value.
        size_ = static_cast<uint64_t>(st.st_size);
        return true;
    }
    uint64_t Size() const { return size_; }
    // Exactly size bytes at offset, all inside the file.
    bool ReadAt(uint64_t offset, void* data, size_t size) const
    {
        // Subtracting avoids a sum that could wrap: in a file of 100 bytes, 20 bytes at offset 90
        // fail because 20 > 10.
        if (offset > size_ || size > size_ - offset)
            return false;
        auto* out = static_cast<unsigned char*>(data);
        size_t done = 0;
        while (done < size)
        {
            const ssize_t n = pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            // A result of 0 means the file has become shorter since its size was taken; without
            // this exit the loop would not end.
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_ = 0;
};

// The name as a log line may show it: control bytes as '?', at most 200 bytes.
std::string Printable(const std::string& name)
{
    // Names come from the archive, so control bytes are masked to keep a log message on one line.
    std::string shown;
    for (char c : name.substr(0, 200))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (name.size() > 200)
        shown += "...";
    return shown;
}

std::string Shown(const std::string& name)
{
    return "the entry \"" + Printable(name) + "\"";
}

// Where the central directory is, as minizip finds it.
struct Directory
{
    uint64_t entries = 0;
    uint64_t size = 0;
    uint64_t offset = 0; // as recorded
    uint64_t before = 0; // bytes in front of the archive
    uint64_t start() const { return offset + before; }
};

// Fills directory from the end record, or from the zip64 record when a valid locator points to
// one, and then works out how many bytes precede the archive.
bool FindDirectory(const File& file, Directory& directory, std::string& error)
{
    const uint64_t size = file.Size();
    // The last end record within the largest comment's reach of the end.
    const uint64_t from = size > kEndSearch ? size - kEndSearch : 0;
    const size_t span = static_cast<size_t>(size - from);
    std::vector<unsigned char> tail(span);
    // Four bytes are the least that can hold a signature, and the loops below rely on that: span -
    // 4 would wrap for less.
    if (span < 4 || !file.ReadAt(from, tail.data(), span))
    {
        error = "not a zip archive";
        return false;
    }
    uint64_t end = 0;
    bool found = false;
    // Starts at the last position where four bytes fit and runs down to 0, so the match nearest
    // the end of the file wins.
    for (size_t i = span - 4 + 1; i-- > 0;)
        if (U32(&tail[i]) == kEndSignature)
        {
            end = from + i;
            found = true;
            break;
        }
    unsigned char record[kEndBytes];
    // A signature may stand too close to the end for a whole record, in which case this read
    // fails.
    if (!found || !file.ReadAt(end, record, sizeof record))
    {
        error = "not a zip archive";
        return false;
    }
    uint64_t recordAt = end;
    uint64_t disk = U16(record + 4), diskOfDirectory = U16(record + 6);
    uint64_t onDisk = U16(record + 8);
    directory.entries = U16(record + 10);
    directory.size = U32(record + 12);
    directory.offset = U32(record + 16);
    // A zip64 locator anywhere in the reach of the end names the record minizip then reads.
    for (size_t i = span - 4 + 1; i-- > 0;)
    {
        if (U32(&tail[i]) != kLocator64Signature)
            continue;
        unsigned char locator[kLocator64Bytes];
        unsigned char record64[kEnd64Bytes];
        // The locator must name disk 0 and a total of one disk, and the offset it holds must lead
        // to a zip64 end record. Otherwise the values of the plain end record stay.
        if (file.ReadAt(from + i, locator, sizeof locator) && U32(locator + 4) == 0 &&
            U32(locator + 16) == 1 && file.ReadAt(U64(locator + 8), record64, sizeof record64) &&
            U32(record64) == kEnd64Signature)
        {
            // The directory ends where the zip64 record begins, so the position used for the
            // arithmetic below moves there too.
            recordAt = U64(locator + 8);
            disk = U32(record64 + 16);
            diskOfDirectory = U32(record64 + 20);
            onDisk = U64(record64 + 24);
            directory.entries = U64(record64 + 32);
            directory.size = U64(record64 + 40);
            directory.offset = U64(record64 + 48);
        }
        // The locator nearest the end decides, whether or not it proved usable.
        break;
    }
    if (disk != 0 || diskOfDirectory != 0 || onDisk != directory.entries)
    {
        error = "the archive spans several disks";
        return false;
    }
    // The offset is compared first, so the subtraction cannot wrap.
    if (directory.offset > recordAt || directory.size > recordAt - directory.offset)
    {
        error = "the archive's end record places its list of entries past itself";
        return false;
    }
    // The directory is taken to end right at the record. With the record at 1000, a recorded
    // offset of 700 and a size of 200, 100 bytes lie in front and the directory starts at 800.
    directory.before = recordAt - (directory.offset + directory.size);
    return true;
}

// The zip64 values of a central header's extra field, for the fields that say 0xffffffff.
bool ReadZip64Extra(const unsigned char* extra, size_t size, Entry& entry)
{
    // Noted before any value is replaced, because the markers decide which values the extra field
    // holds.
    const bool wideU = entry.uncompressedSize == 0xffffffffu;
    const bool wideC = entry.compressedSize == 0xffffffffu;
    const bool wideOffset = entry.localHeaderOffset == 0xffffffffu;
    if (!wideU && !wideC && !wideOffset)
        return true;
    // The extra field is a run of blocks, each with a two-byte id, a two-byte length and its data.
    for (size_t at = 0; at + 4 <= size;)
    {
        const uint16_t id = U16(extra + at);
        const size_t length = U16(extra + at + 2);
        at += 4;
        // A block that claims more than is left would lead the reads past the buffer.
        if (length > size - at)
            return false;
        if (id == 0x0001)
        {
            size_t k = 0;
            const auto take = [&](uint64_t& value)
            {
                if (k + 8 > length)
                    return false;
                value = U64(extra + at + k);
                k += 8;
                return true;
            };
            // Values stand in this fixed order and just for the marked fields: if the compressed
            // size alone is marked, the first eight bytes are that size.
            return (!wideU || take(entry.uncompressedSize)) && (!wideC || take(entry.compressedSize)) &&
                   (!wideOffset || take(entry.localHeaderOffset));
        }
        at += length;
    }
    // A field was marked but no zip64 block was found, so its real value is unknown.
    return false;
}

// Drops closing separators so that a folder "a/" and a file "a" count as the same name.
std::string Key(std::string name)
{
    while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    return name;
}
} // namespace

bool Entry::IsFolder() const
{
    // Either sign is enough: a closing separator in the name or the folder type in the mode.
    return (!name.empty() && (name.back() == '/' || name.back() == '\\')) || (Mode() & S_IFMT) == S_IFDIR;
}

bool Entry::IsLink() const
{
    return (Mode() & S_IFMT) == S_IFLNK;
}

// Refuses names that could lead out of the folder they are unpacked into: absolute ones, those
// with a drive prefix such as "c:x", and those with a ".." part. Both slashes count as separators.
bool IsSafeName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\0') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    for (size_t start = 0; start <= name.size();)
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool Read(const std::string& path, const Limits& limits, std::vector<Entry>& entries, std::string& error)
{
    entries.clear();
    File file(path);
    Directory directory;
    if (!file.Usable(error) || !FindDirectory(file, directory, error))
        return false;
    // Checked before the walk, so a huge count in the end record costs no time or memory.
    if (directory.entries > limits.maxEntries)
    {
        error = "more than " + std::to_string(limits.maxEntries) + " entries";
        return false;
    }
    const uint64_t start = directory.start();
    const uint64_t end = start + directory.size;
    std::set<std::string> names;
    uint64_t total = 0;
    uint64_t at = start;
    std::vector<unsigned char> header;
    for (uint64_t index = 0; index < directory.entries; ++index)
    {
        const std::string which = "entry " + std::to_string(index + 1);
        unsigned char fixed[kCentralBytes];
        // at > end is tested first because end - at would wrap otherwise. The signature must match
        // too, since the count comes from another record.
        if (at > end || end - at < kCentralBytes || !file.ReadAt(at, fixed, sizeof fixed) ||
            U32(fixed) != kCentralSignature)
        {
            error = "the archive's list of entries holds fewer than the " +
                    std::to_string(directory.entries) + " its end record counts";
            return false;
        }
        const size_t nameBytes = U16(fixed + 28), extraBytes = U16(fixed + 30),
                     commentBytes = U16(fixed + 32);
        const uint64_t length = kCentralBytes + nameBytes + extraBytes + commentBytes;
        // The three lengths come from the header itself, so their sum must fit in what is left of
        // the directory.
        if (length > end - at)
        {
            error = "the header of " + which + " runs past the archive's list of entries";
            return false;
        }
        header.resize(nameBytes + extraBytes);
        if (!file.ReadAt(at + kCentralBytes, header.data(), header.size()))
        {
            error = "the header of " + which + " cannot be read";
            return false;
        }
        Entry entry;
        entry.name.assign(reinterpret_cast<const char*>(header.data()), nameBytes);
        entry.madeBy = U16(fixed + 4);
        entry.flags = U16(fixed + 8);
        entry.method = U16(fixed + 10);
        entry.crc = U32(fixed + 16);
        entry.compressedSize = U32(fixed + 20);
        entry.uncompressedSize = U32(fixed + 24);
        entry.externalAttributes = U32(fixed + 38);
        entry.localHeaderOffset = U32(fixed + 42);
        const std::string shown = Shown(entry.name);
        // Must run before the offset and size checks, which would otherwise judge the 0xffffffff
        // markers instead of the real values.
        if (!ReadZip64Extra(header.data() + nameBytes, extraBytes, entry))
        {
            error = "the zip64 sizes of " + shown + " are missing";
            return false;
        }
        at += length;

        // What the header says against the archive itself.
        if (entry.localHeaderOffset > start ||
            start - entry.localHeaderOffset < directory.before + kLocalBytes)
        {
            error = shown + " starts outside the archive's data";
            return false;
        }
        // Recorded offsets count from the archive's start, and this makes them file offsets. With
        // a start of 800 and 100 bytes in front, the highest accepted offset is 670: 770 plus the
        // 30-byte header reaches 800.
        entry.localHeaderOffset += directory.before;
        unsigned char local[kLocalBytes];
        std::string localName(nameBytes, '\0');
        // The local header must repeat the name and method, so a reader that goes by either header
        // sees the same entry.
        if (!file.ReadAt(entry.localHeaderOffset, local, sizeof local) || U32(local) != kLocalSignature ||
            U16(local + 26) != nameBytes || U16(local + 8) != entry.method ||
            !file.ReadAt(entry.localHeaderOffset + kLocalBytes, localName.data(), nameBytes) ||
            localName != entry.name)
        {
            error = shown + " has no local header of its own";
            return false;
        }
        // The local extra field can differ in length from the central one, so the data's start is
        // worked out from the local header.
        entry.dataOffset = entry.localHeaderOffset + kLocalBytes + nameBytes + U16(local + 28);
        // Data must end before the directory starts; as above, the comparison of the offset guards
        // the subtraction.
        if (entry.dataOffset > start || entry.compressedSize > start - entry.dataOffset)
        {
            error = shown + " claims " + std::to_string(entry.compressedSize) +
                    " bytes of data, more than the archive holds";
            return false;
        }
        // Bit 0 of the flags marks an encrypted entry.
        if (entry.flags & 1)
        {
            error = shown + " is encrypted";
            return false;
        }
        if (entry.method != 0 && entry.method != 8)
        {
            error = shown + " is compressed by method " + std::to_string(entry.method) +
                    ", neither stored nor deflated";
            return false;
        }
        if (!IsSafeName(entry.name))
        {
            error = shown + " lies outside the folder";
            return false;
        }
        if (entry.IsLink())
        {
            error = shown + " is a link";
            return false;
        }
        // insert reports false for a name already seen, and then one entry would overwrite the
        // other when unpacked.
        if (!names.insert(Key(entry.name)).second)
        {
            error = "two entries named \"" + Printable(entry.name) + "\"";
            return false;
        }
        if (entry.uncompressedSize > limits.maxEntryBytes)
        {
            // The shift by 20 turns bytes into whole MiB for the message.
            error = shown + " is larger than " + std::to_string(limits.maxEntryBytes >> 20) + " MiB";
            return false;
        }
        // Stored data must have equal sizes. For deflate, 10 bytes may claim up to 10 * 1032 + 258
        // = 10578; a larger claim cannot be true.
        if ((entry.method == 0 && entry.uncompressedSize != entry.compressedSize) ||
            (entry.method == 8 && entry.uncompressedSize > entry.compressedSize * kMaxDeflateRatio + 258))
        {
            error = shown + " claims " + std::to_string(entry.uncompressedSize) + " bytes from " +
                    std::to_string(entry.compressedSize) + " bytes of data";
            return false;
        }
        // Sums claimed sizes, so many entries that each pass their own limit can still be refused
        // together.
        total += entry.uncompressedSize;
        if (total > limits.maxTotalBytes)
        {
            error =
                "the entries are larger than " + std::to_string(limits.maxTotalBytes >> 20) + " MiB in all";
            return false;
        }
        entries.push_back(std::move(entry));
    }
    // No two entries share their bytes (one compressed stream listed many times over).
    std::vector<std::pair<uint64_t, const Entry*>> placed;
    // The pairs point into entries, which must not grow or shrink while they are in use.
    for (const Entry& entry : entries)
        placed.emplace_back(entry.localHeaderOffset, &entry);
    // Once sorted by position, comparing neighbours is enough: if no entry reaches into the next,
    // none reaches a later one.
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < placed.size(); ++i)
    {
        const Entry& before = *placed[i - 1].second;
        // An entry whose data ends at 100 conflicts with a next header at 90, while one at exactly
        // 100 is accepted.
        if (placed[i].first < before.dataOffset + before.compressedSize)
        {
            error =
                Shown(placed[i].second->name) + " shares its bytes with \"" + Printable(before.name) + "\"";
            // Cleared after the message is built, because before and placed refer to these
            // elements.
            entries.clear();
            return false;
        }
    }
    return true;
}
} // namespace ZipHeaders
