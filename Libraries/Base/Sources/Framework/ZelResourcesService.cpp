/*
 * Serves files from zip archives and from disk as streams, byte vectors, text and images.
 * AddZipResourceFile opens an archive, keeps its handle in archives_ and files its directory
 * entries in index_ by name. CreateInputStream unpacks such an entry whole into memory, or opens a
 * plain file; ReadWhole drains that stream, and the text and image methods build on it. mutex_ is
 * recursive because these methods lock it and then call one another. ReadArchive stands apart: it
 * walks an archive through a handle of its own and uses no service state.
 */
#include "Framework/ZelResourcesService.h"

#include "Framework/FileType.h"
#include "Framework/T_Installable.h"
#include "Framework/ZelBitmap.h"
#include "System/BlitterService.h"
#include "System/StringService.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <zlib.h>

#include <cstring>
#include <new>

namespace
{
const uint32_t kEndOfDirectory = 0x06054b50;
const uint32_t kDirectoryHeader = 0x02014b50;
const uint32_t kLocalHeader = 0x04034b50;
// Resources are skins, texts and small pictures; an entry claiming more is not one of ours.
const uint32_t kMaxEntryBytes = 1u << 30;

uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const unsigned char* p)
{
    // Built byte by byte, so host byte order and alignment do not matter: 50 4b 05 06 in the file
    // gives 0x06054b50. The casts come before the shifts because p[3] << 24 could overflow an int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool ReadAt(FILE* file, long offset, void* buffer, size_t bytes)
{
    return fseek(file, offset, SEEK_SET) == 0 && fread(buffer, 1, bytes, file) == bytes;
}

// Entry names are file names: UTF-8, with undecodable bytes kept visible as '?'.
std::wstring DecodeName(const std::string& raw)
{
    std::wstring name = StringService::Convert(raw);
    // Archives may use backslashes; one separator lets folder entries be recognised by a trailing
    // slash.
    for (wchar_t& c : name)
        if (c == L'\\')
            c = L'/';
    return name;
}

// Matches the whole text, with * for a run of characters, even an empty one, and ? for exactly
// one. Only the latest star is remembered: on a mismatch it swallows one more character and
// matching resumes after it. For *.png and a.b.png the first dot matches but p fails at b, so the
// star grows to a.b and the rest fits. Case matters here.
bool WildcardMatch(const wchar_t* pattern, const wchar_t* text)
{
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*text != 0)
    {
        if (*pattern == L'*')
        {
            star = pattern++;
            resume = text;
        }
        else if (*pattern == L'?' || *pattern == *text)
        {
            ++pattern;
            ++text;
        }
        else if (star != nullptr)
        {
            pattern = star + 1;
            text = ++resume;
        }
        else
            return false;
    }
    while (*pattern == L'*')
        ++pattern;
    return *pattern == 0;
}

// An explicit type wins over the file's own; without either, wxImage tries its handlers in turn.
long DecoderFor(const Path& path, long type)
{
    if (type != wxBITMAP_TYPE_ANY)
        return type;
    switch (path.GetFileType())
    {
    case FILETYPE_JPEG:
        return wxBITMAP_TYPE_JPEG;
    case FILETYPE_BMP:
        return wxBITMAP_TYPE_BMP;
    case FILETYPE_GIF:
        return wxBITMAP_TYPE_GIF;
    case FILETYPE_PNG:
        return wxBITMAP_TYPE_PNG;
    default:
        return wxBITMAP_TYPE_ANY;
    }
}

void EnsureImageHandlers()
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxInitAllImageHandlers();
}

// The bytes of an entry, read and inflated while the caller holds the service mutex.
struct EntryData
{
    // The mutex is locked before the bytes are taken over; members are destroyed in reverse, so
    // the bytes go before it is released.
    EntryData(std::recursive_mutex& mutex, std::vector<unsigned char>&& bytes)
        : lock(mutex), data(std::move(bytes))
    {
    }
    std::unique_lock<std::recursive_mutex> lock;
    std::vector<unsigned char> data;
};

// An archive entry as a stream; keeps the service mutex until it is deleted, so that the
// archive streams are never read by two threads at once.
class zelZipInputStream : private EntryData, public wxMemoryInputStream
{
public:
    // EntryData is the first base because wxMemoryInputStream reads the vector in place, so it
    // must be built after it and destroyed before it. The stream must be deleted on the thread
    // that made it, since a mutex can only be unlocked by its owner.
    zelZipInputStream(std::recursive_mutex& mutex, std::vector<unsigned char>&& bytes)
        : EntryData(mutex, std::move(bytes)), wxMemoryInputStream(data.data(), data.size())
    {
    }
};

bool ReadEntry(FILE* archive, const ZipFileEntry& entry, std::vector<unsigned char>& out)
{
    unsigned char header[30];
    if (!ReadAt(archive, static_cast<long>(entry.localHeaderOffset), header, sizeof header) ||
        Le32(header) != kLocalHeader)
        return false;
    // The name and extra lengths come from the local header, since its extra field may differ in
    // length from the directory's. A header at 100 with an 8-byte name and 4 bytes of extra data
    // puts the data at 142.
    const long dataOffset =
        static_cast<long>(entry.localHeaderOffset) + 30 + Le16(header + 26) + Le16(header + 28);
    // Sizes come from the archive: data beyond its end or an absurd unpacked size is damage.
    if (fseek(archive, 0, SEEK_END) != 0 ||
        dataOffset + static_cast<long>(entry.compressedSize) > ftell(archive) ||
        entry.uncompressedSize > kMaxEntryBytes)
        return false;
    std::vector<unsigned char> packed(entry.compressedSize);
    if (entry.compressedSize > 0 && !ReadAt(archive, dataOffset, packed.data(), packed.size()))
        return false;
    if (entry.method == 0)
    {
        if (entry.compressedSize != entry.uncompressedSize)
            return false;
        out = std::move(packed);
    }
    else if (entry.method == 8)
    {
        out.assign(entry.uncompressedSize, 0);
        z_stream z;
        std::memset(&z, 0, sizeof z);
        // Negative window bits select raw deflate data; zip entries carry no zlib header or
        // trailer.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        z.next_in = packed.data();
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // One call is enough because out has the full declared size; a stream that ends early or
        // wants more room fails the check below.
        const int rc = inflate(&z, Z_FINISH);
        const bool complete = rc == Z_STREAM_END && z.total_out == entry.uncompressedSize;
        inflateEnd(&z);
        if (!complete)
            return false;
    }
    else
        return false;
    return crc32(0L, out.data(), static_cast<uInt>(out.size())) == entry.crc;
}

// The central directory that the end record at `end` describes; entries read before any damage
// are kept.
void ReadDirectory(FILE* file, const unsigned char* end, size_t position, std::vector<ZipFileEntry>& out)
{
    const unsigned entries = Le16(end + 10);
    long offset = static_cast<long>(Le32(end + 16));
    for (unsigned n = 0; n < entries; ++n)
    {
        unsigned char header[46];
        if (!ReadAt(file, offset, header, sizeof header) || Le32(header) != kDirectoryHeader)
            break;
        const uint16_t nameLength = Le16(header + 28);
        const uint16_t extraLength = Le16(header + 30);
        const uint16_t commentLength = Le16(header + 32);
        std::string raw(nameLength, '\0');
        if (nameLength > 0 && !ReadAt(file, offset + 46, raw.data(), nameLength))
            break;
        ZipFileEntry entry;
        entry.name = DecodeName(raw);
        entry.method = Le16(header + 10);
        entry.crc = Le32(header + 16);
        entry.compressedSize = Le32(header + 20);
        entry.uncompressedSize = Le32(header + 24);
        entry.externalAttributes = Le32(header + 38);
        entry.localHeaderOffset = Le32(header + 42);
        entry.archive = position;
        out.push_back(entry);
        // A header is 46 fixed bytes plus three variable fields: a 9-byte name with no extra data
        // or comment moves the offset by 55.
        offset += 46 + nameLength + extraLength + commentLength;
    }
}

// The end record of an open archive, read into `tail`; -1 when there is none.
long FindEndRecord(FILE* file, std::vector<unsigned char>& tail)
{
    if (fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = ftell(file);
    // The end record sits in the last 22 bytes plus at most 65535 bytes of comment.
    const long tailSize = size < 22 + 65535 ? size : 22 + 65535;
    tail.assign(static_cast<size_t>(tailSize > 0 ? tailSize : 0), 0);
    // Searching backwards from the last place where a 22-byte record fits finds the signature
    // nearest the end. The result is an index into tail, not a file offset: a 100000-byte archive
    // without a comment gives a 65557-byte tail and index 65535.
    if (tailSize >= 22 && ReadAt(file, size - tailSize, tail.data(), tail.size()))
        for (long i = tailSize - 22; i >= 0; --i)
            if (Le32(&tail[static_cast<size_t>(i)]) == kEndOfDirectory)
                return i;
    return -1;
}
} // namespace

ZelResourcesService::ZelResourcesService() = default;

ZelResourcesService::~ZelResourcesService()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (FILE* archive : archives_)
        fclose(archive);
}

void ZelResourcesService::Boot()
{
    T_Installable<ZelResourcesService>::Install(new ZelResourcesService());
}

void ZelResourcesService::AddZipResourceFile(const Path& archive)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!archive.IsFile())
        return;
    std::string fileName;
    if (!StringService::Native_to_MultiByte(archive.GetPath(), fileName))
        return;
    FILE* file = fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return;
    std::vector<unsigned char> tail;
    const long endRecord = FindEndRecord(file, tail);
    // Entries refer to their archive by this position, so archives_ must not be reordered or
    // shortened while index_ is in use.
    const size_t position = archives_.size();
    // Stored before the end record is judged, so the destructor closes the file in either case.
    archives_.push_back(file);
    if (endRecord < 0)
        return;
    std::vector<ZipFileEntry> entries;
    ReadDirectory(file, &tail[static_cast<size_t>(endRecord)], position, entries);
    // emplace leaves an existing key alone, so archives added earlier take precedence, and so does
    // the first of two equal names within one archive.
    for (ZipFileEntry& entry : entries)
        if (!entry.name.empty())
            index_.emplace(entry.name, entry);
}

int ZelResourcesService::GetSysResourceType(const Path& path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::wstring key = path.GetPath();
    if (key.empty())
        return Path::TYPE_NONE;
    // The lookup is exact: a folder is known only if its archive lists it as an entry of its own,
    // with the trailing slash in the key.
    if (index_.find(key) == index_.end())
        return Path::TYPE_NONE;
    return key.back() == L'/' ? Path::TYPE_DIRECTORY : Path::TYPE_FILE;
}

wxInputStream* ZelResourcesService::CreateInputStream(const Path& path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (path.IsResource())
    {
        const auto found = index_.find(path.GetPath());
        if (found == index_.end() || found->second.archive >= archives_.size())
            return nullptr;
        std::vector<unsigned char> bytes;
        // Sizes come from the archive, so running out of memory counts as an unreadable entry
        // rather than an exception.
        try
        {
            if (!ReadEntry(archives_[found->second.archive], found->second, bytes))
                return nullptr;
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
        // The stream takes the recursive mutex a second time, so it stays locked when this
        // method's guard goes.
        return new zelZipInputStream(mutex_, std::move(bytes));
    }
    std::string fileName;
    if (!StringService::Native_to_MultiByte(path.GetPath(), fileName))
        return nullptr;
    FILE* file = fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    wxLogNull quiet;
    auto* stream = new wxFFileInputStream(file);
    if (!stream->IsOk())
    {
        delete stream;
        return nullptr;
    }
    return stream;
}

bool ZelResourcesService::ReadWhole(const Path& path, std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::unique_ptr<wxInputStream> stream(CreateInputStream(path));
    if (!stream)
        return false;
    bytes.clear();
    unsigned char chunk[16384];
    for (;;)
    {
        stream->Read(chunk, sizeof chunk);
        const size_t got = stream->LastRead();
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got == 0 || stream->Eof() || !stream->IsOk())
            break;
    }
    return true;
}

std::wstring ZelResourcesService::CreateBuffer(const Path& path, bool appendZero)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<unsigned char> bytes;
    if (!ReadWhole(path, bytes))
        return std::wstring();
    // A byte order mark selects UTF-16; text without one goes to StringService::Convert, and only
    // there does appendZero matter.
    const bool bigEndian = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    const bool littleEndian = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (bigEndian || littleEndian)
    {
        StringService* strings = T_Installable<StringService>::Instance();
        if (strings == nullptr)
            return std::wstring();
        unsigned long inBytes = static_cast<unsigned long>(bytes.size() - 2);
        // One spare element stays zero to end the text, and outBytes gives the converter the room
        // without it. Eight bytes after the mark give 5 elements and room for 4.
        std::vector<wchar_t> wide(inBytes / 2 + 1, 0);
        unsigned long outBytes = (wide.size() - 1) * sizeof(wchar_t);
        const bool ok =
            bigEndian ? StringService::UTF16BE_to_Native(bytes.data() + 2, inBytes, wide.data(), outBytes)
                      : strings->UTF16LE_to_Native(bytes.data() + 2, inBytes, wide.data(), outBytes);
        return ok ? std::wstring(wide.data()) : std::wstring();
    }
    std::string narrow(bytes.begin(), bytes.end());
    if (appendZero)
        narrow.push_back('\0');
    std::wstring text = StringService::Convert(narrow);
    return text;
}

wxImage* ZelResourcesService::CreateWxImage(const Path& path, long type)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Read whole first: the decoders seek about their stream, on a file one system call a seek.
    std::vector<unsigned char> bytes;
    if (!ReadWhole(path, bytes))
        return nullptr;
    // The stream reads the vector in place, so the bytes must outlive the decoding.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    EnsureImageHandlers();
    wxLogNull quiet;
    auto image = std::make_unique<wxImage>();
    if (!image->LoadFile(stream, static_cast<wxBitmapType>(DecoderFor(path, type))) || !image->IsOk())
        return nullptr;
    return image.release();
}

wxBitmap* ZelResourcesService::CreateWxBitmap(const Path& path, long type)
{
    std::unique_ptr<wxImage> image(CreateWxImage(path, type));
    if (!image)
        return nullptr;
    auto bitmap = std::make_unique<wxBitmap>(*image, -1, 1.0);
    if (!bitmap->IsOk())
        return nullptr;
    return bitmap.release();
}

void ZelResourcesService::CreateWxBitmap(std::shared_ptr<wxBitmap>& out, const Path& path, long type)
{
    // The new bitmap is made before the old one is released; a failure leaves out empty.
    out.reset(CreateWxBitmap(path, type));
}

std::vector<Path> ZelResourcesService::GetDirContent(const Path& folder, const std::wstring& filter)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::wstring pattern = filter;
    // Pattern and key are both lowered, so the filter ignores case, while the folder prefix below
    // is compared exactly.
    StringService::ToLower(pattern);
    const std::wstring prefix = folder.GetPath();
    std::vector<Path> found;
    for (const auto& [key, entry] : index_)
    {
        if (key.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::wstring lower = key;
        StringService::ToLower(lower);
        // The filter sees the whole key, folders included: *.png finds skins/a.png and a*.png does
        // not. Entries in subfolders are found too, in key order.
        if (!WildcardMatch(pattern.c_str(), lower.c_str()))
            continue;
        found.push_back(Path(key, true));
    }
    return found;
}

ZelBitmap* ZelResourcesService::CreateZelBitmap(const Path& path, long type)
{
    BlitterService* blitter = BlitterService::Instance();
    if (blitter == nullptr)
        return nullptr;
    std::unique_ptr<wxImage> image(CreateWxImage(path, type));
    if (!image)
        return nullptr;
    // The buffer takes four bytes a pixel, so 20 by 10 needs 800. It starts uncleared and Blit is
    // given it to fill; the caller owns the result.
    ZelBitmap* bitmap = ZelBitmap::CreateBitmap(image->GetWidth(), image->GetHeight(), ZBT_ARGB, true);
    if (bitmap == nullptr || bitmap->GetDataPtr() == nullptr)
    {
        delete bitmap;
        return nullptr;
    }
    blitter->Blit(*image, *bitmap);
    return bitmap;
}

bool ZelResourcesService::ReadArchive(
    const Path& archive,
    const std::function<bool(const ZipFileEntry&, const std::vector<unsigned char>*)>& visit)
{
    std::string fileName;
    if (!archive.IsFile() || !StringService::Native_to_MultiByte(archive.GetPath(), fileName))
        return false;
    FILE* file = fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<unsigned char> tail;
    const long endRecord = FindEndRecord(file, tail);
    std::vector<ZipFileEntry> entries;
    // Position 0 is a filler: ReadEntry gets the handle directly and does not look at it.
    if (endRecord >= 0)
        ReadDirectory(file, &tail[static_cast<size_t>(endRecord)], 0, entries);
    bool ok = endRecord >= 0;
    for (const ZipFileEntry& entry : entries)
    {
        if (!ok)
            break;
        if (!entry.name.empty() && entry.name.back() == L'/')
        {
            ok = visit(entry, nullptr);
            continue;
        }
        std::vector<unsigned char> bytes;
        if (!ReadEntry(file, entry, bytes))
        {
            ok = false;
            break;
        }
        // The bytes live only until the next entry; a visitor that needs them later must copy
        // them.
        ok = visit(entry, &bytes);
    }
    fclose(file);
    return ok;
}
