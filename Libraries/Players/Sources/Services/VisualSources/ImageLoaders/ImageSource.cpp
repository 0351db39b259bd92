/*
 * Decodes a still picture into a 32-bit top-down bitmap and serves it, with a snapshot made on
 * demand. onInit calls GetImage, which tries FreeImage by file name first and falls back to bytes
 * in memory, taken from the resource archives or the plain file. On both routes the claimed
 * structure, and the header size where the format can report it, are checked before the pixels are
 * decoded. The result is converted to 32 bits, scaled if the sizer asks for it, and copied with
 * its rows flipped. A new snapshot can be made only between a successful onInit and onClose,
 * because it is drawn from the decoded bitmap.
 */
#include "Services/VisualSources/ImageLoaders/ImageSource.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include <FreeImage.h>

#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "Framework/ZelResourcesService.h"
#include "GPUService/GPULevelService.h"
#include "Services/VisualSources/ImageLoaders/FreeImageSetup.h"
#include "Services/VisualSources/ImageLoaders/PictureHeader.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "Services/VisualSources/SnapshotImage.h"
#include "System/BlitterService.h"
#include "System/StringService.h"
#include "Tools/AlphaBackgroundProvider.h"

namespace
{
// The label follows the type the loader passed in, not the format found while decoding: a PNG file
// opened as FILETYPE_BMP still reports "BMP".
const wchar_t* CodecLabel(ZelFileType type)
{
    switch (type)
    {
    case FILETYPE_JPEG:
        return L"JPEG";
    case FILETYPE_BMP:
        return L"BMP";
    case FILETYPE_GIF:
        return L"GIF";
    case FILETYPE_PNG:
        return L"PNG";
    default:
        return L"";
    }
}

// Frees whatever FreeImage objects a load made, on every way out of it.
struct FreeImageLoad
{
    FIBITMAP* bitmap = nullptr;
    FIMEMORY* memory = nullptr;
    ~FreeImageLoad()
    {
        if (bitmap)
            FreeImage_Unload(bitmap);
        if (memory)
            FreeImage_CloseMemory(memory);
    }
    // Takes ownership of the new bitmap and frees the old one. Passing the bitmap already held
    // changes nothing; passing null, as after a failed load, leaves none.
    void Replace(FIBITMAP* other)
    {
        if (bitmap && bitmap != other)
            FreeImage_Unload(bitmap);
        bitmap = other;
    }
};

// The largest picture the engine can show: the texture limit of the GPU once it is known.
unsigned TextureLimit()
{
    const unsigned known = GPULevelService::Instance()->GetCapabilities().TextureSizeMax;
    // A reported size of 0 means the GPU has not told its limit yet.
    return known > 0 ? known : ImageSource::kDefaultTextureLimit;
}

// Reads the size from the header alone, before any pixel memory is taken, and refuses a picture
// the engine could not show: a small file can claim a size that needs gigabytes. True when the
// decoder may go on (also when the format cannot report its size without its pixels).
bool SizeAccepted(FIBITMAP* header, const std::wstring& name)
{
    // Without a header there is nothing to judge, so the full load that follows decides.
    if (header == nullptr)
        return true;
    const unsigned width = FreeImage_GetWidth(header);
    const unsigned height = FreeImage_GetHeight(header);
    // The header is owned here, which lets callers pass the result of a FreeImage load directly.
    // Both sizes must be read before this call.
    FreeImage_Unload(header);
    const unsigned limit = TextureLimit();
    // With a limit of 16384, a 16384 x 4096 picture has exactly kMaxPixels (67108864) and passes,
    // while 16384 x 8192 fits the sides but is refused for its pixel count. The product is formed
    // in 64 bits so that a large limit cannot make it wrap.
    if (width <= limit && height <= limit &&
        static_cast<std::uint64_t>(width) * height <= ImageSource::kMaxPixels)
        return true;
    Trace::UserLog(__FILE_NAME__, __LINE__,
                   L"Picture %ls refused: %u x %u is beyond the texture limit (%u, %llu pixels)",
                   name.c_str(), width, height, limit,
                   static_cast<unsigned long long>(ImageSource::kMaxPixels));
    return false;
}

// The same for what a PNG or GIF claims in its structure, read before FreeImage: its decoders take
// their time from those claims even when reading the header alone.
bool StructureAccepted(const PictureHeader::Claim& claim, const std::wstring& name)
{
    // JPEG and BMP files end here, as only PNG and GIF signatures are recognised; their size is
    // left to SizeAccepted.
    if (!claim.recognised)
        return true;
    const unsigned limit = TextureLimit();
    if (claim.width > limit || claim.height > limit ||
        static_cast<std::uint64_t>(claim.width) * claim.height > ImageSource::kMaxPixels)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Picture %ls refused: %u x %u is beyond the texture limit (%u, %llu pixels)",
                       name.c_str(), claim.width, claim.height, limit,
                       static_cast<unsigned long long>(ImageSource::kMaxPixels));
        return false;
    }
    // Reached only when the size is acceptable, so a picture that is both too large and broken is
    // logged for its size.
    if (!claim.broken.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Picture %ls refused: %ls", name.c_str(),
                       StringService::Convert(claim.broken).c_str());
        return false;
    }
    return true;
}

// False for null and also for a bitmap loaded as a header alone, so the caller can treat both as a
// failed decode.
bool HasPixels(FIBITMAP* bitmap)
{
    return bitmap && FreeImage_HasPixels(bitmap);
}

// Many tools write BMP files with the later (108- and 124-byte) info headers, which FreeImage
// refuses. Rewrites such a file in memory with the classic 40-byte header (plus the three colour
// masks of a bit-field picture); the colour-space fields it drops do not change the pixels.
bool NormaliseBmpHeader(std::vector<unsigned char>& bytes)
{
    auto read32 = [&](size_t at)
    {
        return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
               (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    auto write32 = [](unsigned char* at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<unsigned char>(value >> (8 * i));
    };
    // 138 bytes cover the file header and the longer info header, which keeps the fixed-offset
    // reads and the colour mask copy below within the buffer.
    if (bytes.size() < 14 + 124 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint32_t headerSize = read32(14);
    const uint32_t pixelOffset = read32(10);
    const uint32_t compression = read32(30);
    // Compression 0 is plain pixels and 3 is bit fields; other kinds are left as they are.
    if ((headerSize != 108 && headerSize != 124) || (compression != 0 && compression != 3))
        return false;
    // The pixel data must start after the headers and within the file, or the iterator ranges
    // below would run backwards or past the end.
    if (pixelOffset < 14 + headerSize || pixelOffset > bytes.size())
        return false;
    std::vector<unsigned char> fixed(bytes.begin(), bytes.begin() + 14 + 40);
    write32(&fixed[14], 40);
    if (compression == 3)
        fixed.insert(fixed.end(), bytes.begin() + 14 + 40, bytes.begin() + 14 + 52);
    fixed.insert(fixed.end(), bytes.begin() + 14 + headerSize, bytes.begin() + pixelOffset); // palette
    // The pixels move forward by what was dropped, so the stored offset must follow. A 124-byte
    // header with bit fields and no palette goes from offset 138 to 14 + 40 + 12 = 66; a 108-byte
    // one with a 1024-byte palette goes from 1146 to 1078.
    const uint32_t newOffset = static_cast<uint32_t>(fixed.size());
    fixed.insert(fixed.end(), bytes.begin() + pixelOffset, bytes.end());
    write32(&fixed[10], newOffset);
    write32(&fixed[2], static_cast<uint32_t>(fixed.size()));
    bytes.swap(fixed);
    return true;
}

// Reads a plain file whole, for pictures FreeImage refuses by name.
bool ReadWholeFile(const std::string& name, std::vector<unsigned char>& bytes)
{
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // An empty file counts as a failed read, so the caller never opens a memory stream on no data.
    return !bytes.empty();
}
} // namespace

ImageSource::ImageSource(const Path& path, ZelFileType type)
    : imagePath_(path), fileType_(type), codecLabel_(CodecLabel(type))
{
}

ImageSource::~ImageSource() = default;

// The holder keeps its old content until decoding, conversion and scaling have succeeded. A
// failure during the final row copy can leave it partly filled, so its content counts only when
// the result is true.
bool ImageSource::GetImage(const Path& path, boost::scoped_ptr<ZelBitmap>& holder, bool& hasAlpha,
                           bool useSizer)
{
    FreeImageSetup::Initialise();
    const std::wstring wide = path.GetPath();
    std::string name;
    if (!StringService::Native_to_MultiByte(wide, name))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed coverting string %ls", wide.c_str());
        return false;
    }

    FreeImageLoad load;
    // The file's own signature decides first and the name extension is only the fallback, so a
    // misnamed picture still gets the right decoder.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(name.c_str(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(name.c_str());
    if (format != FIF_UNKNOWN)
    {
        if (!StructureAccepted(PictureHeader::ExamineFile(name), wide))
            return false;
        if (FreeImage_FIFSupportsNoPixels(format) &&
            !SizeAccepted(FreeImage_Load(format, name.c_str(), FIF_LOAD_NOPIXELS), wide))
            return false;
        load.bitmap = FreeImage_Load(format, name.c_str(), 0);
    }

    std::vector<unsigned char> bytes;
    // Also the second chance for a plain file whose decode by name failed, such as a BMP with a
    // 124-byte header, which is repaired in memory below.
    if (!HasPixels(load.bitmap))
    {
        // Pictures inside the resource archives cannot be opened by name.
        ZelResourcesService* resources = T_Installable<ZelResourcesService>::Instance();
        if (resources && resources->ReadWhole(path, bytes))
        {
            if (bytes.empty())
                return false;
        }
        else if (path.IsResource() || !ReadWholeFile(name, bytes))
        {
            return false;
        }
        // The result can be ignored: anything but a BMP with a later header is left unchanged. It
        // must run before the memory stream is opened, since the stream reads this buffer in place
        // and the rewrite swaps it.
        NormaliseBmpHeader(bytes);
        load.memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
        if (!load.memory)
            return false;
        FREE_IMAGE_FORMAT memoryFormat = FreeImage_GetFileTypeFromMemory(load.memory, 0);
        if (memoryFormat == FIF_UNKNOWN)
            memoryFormat = format;
        if (memoryFormat != FIF_UNKNOWN)
        {
            // Checked again because bytes from an archive were not covered by the check made by
            // file name.
            if (!StructureAccepted(PictureHeader::Examine(bytes.data(), bytes.size()), wide))
                return false;
            if (FreeImage_FIFSupportsNoPixels(memoryFormat) &&
                !SizeAccepted(FreeImage_LoadFromMemory(memoryFormat, load.memory, FIF_LOAD_NOPIXELS), wide))
                return false;
            // The header-only load may have moved the stream position, and the full load starts
            // from the current one.
            FreeImage_SeekMemory(load.memory, 0, SEEK_SET);
            load.Replace(FreeImage_LoadFromMemory(memoryFormat, load.memory, 0));
        }
    }
    if (!HasPixels(load.bitmap))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Picture %ls refused: not a readable JPEG, BMP, GIF or PNG picture", wide.c_str());
        return false;
    }

    // Asked before the conversion, because a palette picture keeps its transparency in a table
    // that the 32-bit bitmap no longer has.
    hasAlpha = FreeImage_IsTransparent(load.bitmap) != FALSE;
    if (FreeImage_GetBPP(load.bitmap) != 32)
    {
        FIBITMAP* converted = FreeImage_ConvertTo32Bits(load.bitmap);
        if (!converted)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Unsupported image %ls", wide.c_str());
            return false;
        }
        load.Replace(converted);
    }

    const int loadedWidth = static_cast<int>(FreeImage_GetWidth(load.bitmap));
    const int loadedHeight = static_cast<int>(FreeImage_GetHeight(load.bitmap));
    int width = loadedWidth;
    int height = loadedHeight;
    if (useSizer)
        if (VisualSizer* sizer = VisualSourceService::Instance()->GetSizer(VST_Image))
            sizer->Size(width, height);
    // The sizer changes both values in place, so its result is checked before it reaches the
    // rescale and the allocation.
    if (width < 1 || height < 1)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Unsupported image %ls", wide.c_str());
        return false;
    }
    if (width != loadedWidth || height != loadedHeight)
    {
        FIBITMAP* scaled = FreeImage_Rescale(load.bitmap, width, height, FILTER_BICUBIC);
        if (!scaled)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Unsupported image %ls", wide.c_str());
            return false;
        }
        load.Replace(scaled);
    }

    holder.reset(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
    if (!holder)
        return false;
    // FreeImage keeps rows bottom-up; ours run top-down. Both hold bytes B, G, R, A.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int i = 0; i < height; ++i)
    {
        const BYTE* line = FreeImage_GetScanLine(load.bitmap, height - 1 - i);
        if (!line)
            return false;
        // The target advances by the bitmap's own row size, which need not equal width * 4.
        std::copy(line, line + rowBytes,
                  holder->GetDataPtr() + static_cast<size_t>(i) * holder->GetRowBytes());
    }
    return true;
}

// The sizer choice is read here, so ActivateImageSizer has an effect only when called before
// initialisation. The stored width and height are those after scaling.
bool ImageSource::onInit()
{
    bool hasAlpha = false;
    if (!GetImage(imagePath_, image_, hasAlpha, useSizer_))
    {
        // Drops a bitmap that a failed row copy may have left partly filled, so GetBitmap returns
        // null.
        image_.reset();
        return false;
    }
    hasAlpha_ = hasAlpha;
    width_ = image_->GetWidth();
    height_ = image_->GetHeight();
    return true;
}

void ImageSource::onClose()
{
    image_.reset();
}

// The picture does not change after onInit and onTrigger does nothing, so it is marked as updated
// once, at the start.
bool ImageSource::onStart()
{
    setUpdated(true);
    return true;
}

// The source keeps ownership of the returned bitmap. Once made, the same snapshot is returned
// whatever the position, until GetCachedSnapshot drops it.
ZelBitmap* ImageSource::GetSnapshot(float position)
{
    if (snapshot_)
        return snapshot_.get();
    ZelBitmap* image = GetBitmap();
    if (!image)
        return nullptr;
    int width = image->GetWidth();
    int height = image->GetHeight();
    // Only the sign of the position matters for a still picture: zero or more applies the snapshot
    // sizer, a negative value keeps the full size.
    if (position >= 0.0f)
        if (VisualSizer* sizer = VisualSourceService::Instance()->GetSnapshotSizer())
            sizer->Size(width, height);
    std::unique_ptr<ZelBitmap> snapshot(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
    if (!snapshot)
        return nullptr;
    // Equal sizes need only a straight copy. Otherwise the blitter service scales, with the static
    // stretch routine as the fallback when there is no service instance.
    if (width == image->GetWidth() && height == image->GetHeight())
        BlitterService::blitSameSizeSameType(*image, *snapshot);
    else if (BlitterService* blitter = BlitterService::Instance())
        blitter->Blit(*image, *snapshot);
    else
        BlitterService::blitStretchARGBtoARGB(*image, *snapshot);
    // The background is drawn into the snapshot alone, so the decoded picture keeps its alpha.
    if (HasAlphaChannel())
        AlphaBackgroundProvider::Instance()->AddBackgroundToBitmapARGB(*snapshot);
    snapshot_ = std::move(snapshot);
    return snapshot_.get();
}

// Position 0.5 selects the sized snapshot, unless one is already held. After a successful copy the
// snapshot is freed, so a pointer obtained earlier from GetSnapshot must not be used any more.
bool ImageSource::GetCachedSnapshot(wxImage& image)
{
    if (!CopySnapshotInto(GetSnapshot(0.5f), image))
        return false;
    snapshot_.reset();
    return true;
}
