/*
 * Keeps a PNG beside a medium as its cached thumbnail, with facts about the medium, its
 * description and its digest in the PNG's text comments. InitThumbnailFile must come before
 * WriteThumbnail, because it sets the file name, time and size that the writer uses; LoadThumbnail
 * needs no earlier call. Both readers go through DoLoadThumbnail, which bounds what gets decoded,
 * and then compare the stored time and size with the medium's, so that a changed medium loses its
 * old thumbnail.
 */
#include "Services/VisualSources/ThumbnailHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include <FreeImage.h>

#include "Framework/MD5.h"
#include "Services/VisualSources/ImageLoaders/PNGWriter.h"
#include "Services/VisualSources/ImageLoaders/FreeImageSetup.h"
#include "Services/VisualSources/ImageLoaders/PictureHeader.h"
#include "Framework/Trace.h"
#include "System/StringService.h"
#include "System/SysImage.h"

namespace
{
// These keys are part of the file format: after renaming one, InitThumbnailFile rejects the
// thumbnails already on disk.
const char* const SourceDataKey = "Zentil-1";
const char* const DescriptionKey = "Zentil-2";
const char* const DigestKey = "Zentil-3";
// Largest side in pixels that DoLoadThumbnail accepts; an image given to WriteThumbnail must keep
// within it to be loaded again.
constexpr int MaximumSide = 512;

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    if (!StringService::Native_to_MultiByte(text, narrow))
        narrow = StringService::Convert(text);
    return narrow;
}

// Gives -1 for a character that is no hexadecimal digit. Both letter cases are read, though Hex
// writes capitals.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Joins pairs of digits into bytes: "4A" gives (4 << 4) | 10 = 74. An odd length fails with bytes
// untouched; a foreign character fails with bytes holding what was decoded before it.
bool Unhex(const char* text, size_t length, std::string& bytes)
{
    if (length % 2 != 0)
        return false;
    bytes.clear();
    bytes.reserve(length / 2);
    for (size_t i = 0; i < length; i += 2)
    {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<char>((high << 4) | low));
    }
    return true;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    // Read as unsigned, since a negative char shifted right would index before the table.
    for (unsigned char byte : bytes)
    {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

// Unloads its bitmap on every way out of a function, so early returns need no cleanup. Don't copy
// it: both copies would unload the same bitmap.
struct LoadedBitmap
{
    FIBITMAP* bitmap = nullptr;
    ~LoadedBitmap()
    {
        if (bitmap)
            FreeImage_Unload(bitmap);
    }
};
} // namespace

// Names a hidden file in the medium's own folder: "/a/clip.mov" gives
// "/a/.clip.mov_thumbnail.png". A bare name is placed under "."; a path that ends in a slash has
// no name and gives an empty text.
std::wstring ThumbnailHelper::GetThumbnailFileName(const std::wstring& medium)
{
    const size_t slash = medium.find_last_of(L'/');
    const std::wstring directory = slash == std::wstring::npos ? std::wstring(L".") : medium.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? medium : medium.substr(slash + 1);
    if (name.empty() || name == L"." || name == L"..")
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Invalid filename %ls", medium.c_str());
        return std::wstring();
    }
    // The whole file name: media that share their first letters or their base name no longer
    // share (and overwrite) one thumbnail.
    return directory + L"/." + name + L"_thumbnail.png";
}

// The time, size and file name are set before the old thumbnail is examined, so WriteThumbnail can
// use them even when this returns false for want of a thumbnail. True means that the stored one
// matches the medium; hash_ and fourCC_ are then taken from it.
bool ThumbnailHelper::InitThumbnailFile(const std::wstring& medium)
{
    if (!GetMTime(medium, modificationTime_, fileSize_))
        return false;
    fileName_ = GetThumbnailFileName(medium);
    SourceData data;
    LoadedBitmap loaded;
    loaded.bitmap = DoLoadThumbnail(fileName_, data);
    if (!loaded.bitmap)
        return false;
    if (data.fileSize != fileSize_ || data.modificationTime != modificationTime_)
        return false;
    unsigned length = 0;
    // WriteThumbnail leaves this tag out when the description is empty, and such a thumbnail does
    // not pass here.
    if (!GetTagData(loaded.bitmap, DescriptionKey, length))
        return false;
    if (!GetSourceHash(loaded.bitmap, hash_))
        return false;
    fourCC_ = data.fourCC;
    return true;
}

// Saving is the last step, so a missing file name or digest, a bad image or a tag that cannot be
// set leaves the file on disk as it was. The digest must be 32 hexadecimal digits, or
// GetSourceHash will refuse it on reading.
bool ThumbnailHelper::WriteThumbnail(const wxImage& image, const std::wstring& description,
                                     const VisualSourceInformation& information,
                                     const std::string& digest) const
{
    SysImage& images = SysImage::Get();
    if (fileName_.empty() || digest.empty() || !images.IsOk(image))
        return false;
    FreeImageSetup::Initialise();
    const int width = images.GetWidth(image);
    const int height = images.GetHeight(image);
    LoadedBitmap out;
    out.bitmap =
        FreeImage_Allocate(width, height, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!out.bitmap)
        return false;
    const unsigned char* pixels = images.GetData(image);
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(out.bitmap, height - 1 - y);
        const unsigned char* in = pixels + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x)
        {
            // The FI_RGBA constants give each colour's place within a pixel, which differs between
            // platforms.
            row[x * 3 + FI_RGBA_RED] = in[x * 3 + 0];
            row[x * 3 + FI_RGBA_GREEN] = in[x * 3 + 1];
            row[x * 3 + FI_RGBA_BLUE] = in[x * 3 + 2];
        }
    }
    // As hexadecimal digits, a description with any characters fits into a plain ASCII tag.
    if (!description.empty() &&
        !SetTagData(out.bitmap, DescriptionKey, Hex(StringService::Convert(description))))
        return false;
    if (!SetTagData(out.bitmap, DigestKey, digest))
        return false;
    char data[256];
    // The order must match ParseSourceData. Three numbers of up to 20 digits, four of up to 10 and
    // six separators make at most 106 characters, so the buffer cannot cut the text short.
    std::snprintf(
        data, sizeof(data), "%llu|%llu|%llu|%u|%u|%u|%u", static_cast<unsigned long long>(modificationTime_),
        static_cast<unsigned long long>(information.duration), static_cast<unsigned long long>(fileSize_),
        fourCC_, information.width, information.height, information.frameRate);
    if (!SetTagData(out.bitmap, SourceDataKey, data))
        return false;

    return PNGWriter::Save(out.bitmap, Narrow(fileName_), PNG_DEFAULT);
}

// Each pointer may be null, and only what is asked for is filled. After a false result the outputs
// may already have changed, since the description and information are set before the image is
// made.
bool ThumbnailHelper::LoadThumbnail(const std::wstring& medium, wxImage* image, std::wstring* description,
                                    VisualSourceInformation* information,
                                    const VisualSourceHash* expectedDigest)
{
    const std::wstring name = GetThumbnailFileName(medium);
    if (name.empty())
        return false;
    // A thumbnail that no longer matches its medium (changed since, or written for another file)
    // is not the medium's.
    uint64_t modificationTime = 0;
    uint64_t fileSize = 0;
    if (!GetMTime(medium, modificationTime, fileSize))
        return false;
    SourceData data;
    LoadedBitmap loaded;
    loaded.bitmap = DoLoadThumbnail(name, data);
    if (!loaded.bitmap || !FreeImage_HasPixels(loaded.bitmap))
        return false;
    if (data.modificationTime != modificationTime || data.fileSize != fileSize)
        return false;
    // Different contents can share a time and size, so a caller that knows the digest can have it
    // compared too.
    if (expectedDigest)
    {
        VisualSourceHash stored;
        if (!GetSourceHash(loaded.bitmap, stored) ||
            std::memcmp(stored.bytes, expectedDigest->bytes, sizeof(stored.bytes)) != 0)
            return false;
    }
    if (description)
    {
        if (!GetSourceDescription(loaded.bitmap, *description))
            return false;
    }
    else if (!CheckTag(loaded.bitmap, DescriptionKey))
    {
        return false;
    }
    if (information)
    {
        information->modificationTime = data.modificationTime;
        information->duration = data.duration;
        information->width = data.width;
        information->height = data.height;
        information->frameRate = data.frameRate;
    }
    if (image)
    {
        const int width = static_cast<int>(FreeImage_GetWidth(loaded.bitmap));
        const int height = static_cast<int>(FreeImage_GetHeight(loaded.bitmap));
        SysImage& images = SysImage::Get();
        if (!images.Create(*image, width, height))
            return false;
        unsigned char* pixels = images.GetData(*image);
        for (int y = 0; y < height; ++y)
        {
            // Turns the rows top first again, the reverse of WriteThumbnail.
            const BYTE* row = FreeImage_GetScanLine(loaded.bitmap, height - 1 - y);
            if (!row)
                return false;
            unsigned char* out = pixels + static_cast<size_t>(y) * width * 3;
            for (int x = 0; x < width; ++x)
            {
                out[x * 3 + 0] = row[x * 3 + FI_RGBA_RED];
                out[x * 3 + 1] = row[x * 3 + FI_RGBA_GREEN];
                out[x * 3 + 2] = row[x * 3 + FI_RGBA_BLUE];
            }
        }
    }
    return true;
}

// Opens a thumbnail in stages: file type, structure, size from the header, and only then the
// pixels and tags. The caller owns the returned bitmap and must unload it. Null means that it was
// refused, and data is then unchanged.
FIBITMAP* ThumbnailHelper::DoLoadThumbnail(const std::wstring& name, SourceData& data)
{
    if (name.empty())
        return nullptr;
    FreeImageSetup::Initialise();
    const std::string narrow = Narrow(name);
    if (FreeImage_GetFileType(narrow.c_str(), 0) != FIF_PNG)
        return nullptr;
    // The structure first: libpng trusts every chunk's length, however short the file.
    const PictureHeader::Claim claim = PictureHeader::ExamineFile(narrow);
    if (!claim.broken.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Thumbnail %ls refused: %ls", name.c_str(),
                       StringService::Convert(claim.broken).c_str());
        return nullptr;
    }
    // The size comes from the header first: a small file may claim a picture of gigabytes.
    FIBITMAP* header = FreeImage_Load(FIF_PNG, narrow.c_str(), FIF_LOAD_NOPIXELS);
    if (!header)
        return nullptr;
    const unsigned claimedWidth = FreeImage_GetWidth(header);
    const unsigned claimedHeight = FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    if (claimedWidth < 1 || claimedWidth > MaximumSide || claimedHeight < 1 || claimedHeight > MaximumSide)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Thumbnail %ls refused: %u x %u is larger than %d x %d",
                       name.c_str(), claimedWidth, claimedHeight, MaximumSide, MaximumSide);
        return nullptr;
    }
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, narrow.c_str(), PNG_DEFAULT);
    if (!bitmap)
        return nullptr;
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    // The file was opened anew, so the decoded picture is measured again. The copy loop in
    // LoadThumbnail relies on 24 bits, three bytes a pixel. GetSourceData stands last because it
    // fills data.
    if (!FreeImage_HasPixels(bitmap) || FreeImage_GetBPP(bitmap) != 24 || width < 1 || width > MaximumSide ||
        height < 1 || height > MaximumSide || !GetSourceData(bitmap, data))
    {
        FreeImage_Unload(bitmap);
        return nullptr;
    }
    return bitmap;
}

// Returns the tag's own text, not a copy: the pointer must not be used once the bitmap is
// unloaded. On failure the result is null and length is 0.
const char* ThumbnailHelper::GetTagData(FIBITMAP* bitmap, const char* key, unsigned& length)
{
    length = 0;
    FITAG* tag = nullptr;
    if (!bitmap || !FreeImage_GetMetadata(FIMD_COMMENTS, bitmap, key, &tag) || !tag)
        return nullptr;
    // An ASCII element is one byte, so count and length must agree. Even an empty text has a count
    // of 1, for its terminating zero.
    if (FreeImage_GetTagType(tag) != FIDT_ASCII ||
        FreeImage_GetTagCount(tag) != FreeImage_GetTagLength(tag) || FreeImage_GetTagCount(tag) == 0)
        return nullptr;
    const char* value = static_cast<const char*>(FreeImage_GetTagValue(tag));
    if (!value)
        return nullptr;
    // The stored length counts the terminating zero.
    length = static_cast<unsigned>(strnlen(value, FreeImage_GetTagLength(tag)));
    return value;
}

// Size includes the terminating zero: a digest of 32 digits is stored with length 33, and
// GetTagData reports 32 again.
bool ThumbnailHelper::SetTagData(FIBITMAP* bitmap, const char* key, const std::string& text)
{
    FITAG* tag = FreeImage_CreateTag();
    if (!tag)
        return false;
    const DWORD size = static_cast<DWORD>(text.size() + 1);
    const bool set = FreeImage_SetTagKey(tag, key) && FreeImage_SetTagType(tag, FIDT_ASCII) &&
                     FreeImage_SetTagCount(tag, size) && FreeImage_SetTagLength(tag, size) &&
                     FreeImage_SetTagValue(tag, text.c_str()) &&
                     FreeImage_SetMetadata(FIMD_COMMENTS, bitmap, key, tag);
    // FreeImage_SetMetadata keeps a copy of the tag, so this one is deleted whether or not it was
    // attached.
    FreeImage_DeleteTag(tag);
    return set;
}

bool ThumbnailHelper::CheckTag(FIBITMAP* bitmap, const char* key)
{
    unsigned length = 0;
    return GetTagData(bitmap, key, length) != nullptr;
}

bool ThumbnailHelper::GetSourceData(FIBITMAP* bitmap, SourceData& data)
{
    unsigned length = 0;
    const char* text = GetTagData(bitmap, SourceDataKey, length);
    return text && ParseSourceData(std::string(text, length), data);
}

// Reads seven decimal numbers parted by '|', with blanks allowed before a number or a separator.
// data changes only when the whole text is valid.
bool ThumbnailHelper::ParseSourceData(const std::string& text, SourceData& data)
{
    size_t at = 0;
    auto skipBlanks = [&]
    {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    };
    auto number = [&](uint64_t& value, uint64_t limit)
    {
        skipBlanks();
        // At least one digit is required, so a sign or an empty field fails.
        if (at >= text.size() || text[at] < '0' || text[at] > '9')
            return false;
        value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        {
            const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
            // Tested before multiplying, so that value cannot overflow. With limit 4294967295 and
            // value 429496729, digit 5 passes, but 6 fails because (4294967295 - 6) / 10 is
            // 429496728.
            if (value > (limit - digit) / 10)
                return false;
            value = value * 10 + digit;
            ++at;
        }
        return true;
    };
    auto separator = [&]
    {
        skipBlanks();
        if (at >= text.size() || text[at] != '|')
            return false;
        ++at;
        return true;
    };
    uint64_t values[7] = {};
    // The last four numbers end up in 32 bits; their limits keep the casts below from losing
    // anything.
    const uint64_t limits[7] = {UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT32_MAX,
                                UINT32_MAX, UINT32_MAX, UINT32_MAX};
    for (int i = 0; i < 7; ++i)
    {
        if (i > 0 && !separator())
            return false;
        if (!number(values[i], limits[i]))
            return false;
    }
    // Nothing, not even a blank, may follow the seventh number.
    if (at != text.size())
        return false;
    data.modificationTime = values[0];
    data.duration = values[1];
    data.fileSize = values[2];
    data.fourCC = static_cast<uint32_t>(values[3]);
    data.width = static_cast<uint32_t>(values[4]);
    data.height = static_cast<uint32_t>(values[5]);
    data.frameRate = static_cast<uint32_t>(values[6]);
    return true;
}

bool ThumbnailHelper::GetSourceDescription(FIBITMAP* bitmap, std::wstring& description)
{
    unsigned length = 0;
    const char* text = GetTagData(bitmap, DescriptionKey, length);
    // A missing description is no failure: the caller's text stays as it was. Only a tag that is
    // not valid hexadecimal fails.
    if (!text)
        return true;
    std::string bytes;
    if (!Unhex(text, length, bytes))
        return false;
    description = StringService::Convert(bytes);
    return true;
}

bool ThumbnailHelper::GetSourceHash(FIBITMAP* bitmap, VisualSourceHash& hash)
{
    unsigned length = 0;
    const char* text = GetTagData(bitmap, DigestKey, length);
    std::string bytes;
    // The length is checked because the copy below takes as many bytes as hash.bytes holds,
    // however few were decoded.
    if (!text || length != 32 || !Unhex(text, length, bytes))
        return false;
    std::memcpy(hash.bytes, bytes.data(), sizeof(hash.bytes));
    return true;
}

// The time is whole seconds times 1000, so 12 seconds gives 12000. A negative size fails, as the
// unsigned cast would make it huge.
bool ThumbnailHelper::GetMTime(const std::wstring& file, uint64_t& milliseconds, uint64_t& size)
{
    struct stat status;
    if (stat(Narrow(file).c_str(), &status) != 0 || status.st_size < 0)
        return false;
    milliseconds = static_cast<uint64_t>(status.st_mtime) * 1000;
    size = static_cast<uint64_t>(status.st_size);
    return true;
}

// Hashes in blocks, so memory use does not grow with the file. Returns the digest as hexadecimal
// text, the form WriteThumbnail takes, and puts the same digest as bytes into hash. An empty text
// means failure, with hash unchanged; an empty file still has a digest.
std::string ThumbnailHelper::GetFileHash(const std::wstring& file, VisualSourceHash& hash)
{
    FILE* stream = std::fopen(Narrow(file).c_str(), "rb");
    if (!stream)
        return std::string();
    MD5 digest;
    std::vector<char> block(32768);
    size_t read = 0;
    while ((read = std::fread(block.data(), 1, block.size(), stream)) > 0)
        digest.update(block.data(), static_cast<unsigned>(read));
    // fread gives 0 both at the end and on an error, and a partly read file must not yield a
    // digest.
    const bool complete = !std::ferror(stream) && std::feof(stream);
    std::fclose(stream);
    if (!complete)
        return std::string();
    const std::string text = digest.finalize().hexdigest();
    std::string bytes;
    if (text.size() != 32 || !Unhex(text.data(), text.size(), bytes))
        return std::string();
    std::memcpy(hash.bytes, bytes.data(), sizeof(hash.bytes));
    return text;
}
