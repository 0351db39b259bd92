/*
 * Turns Qt images and bitmaps into a flipped RGBA upload buffer and has the GPU renderer create a
 * texture from it. The Qt resource and file loaders decode to a QImage and end in
 * CreateTexture2DFromQPixMap, while bitmaps take a path of their own to the same layout. init has
 * to come first: without a renderer, both paths return GPU_WRONG_API. A negative result from the
 * renderer is logged and handed on unchanged.
 */
#include "VivAvev/Textures/TexturePool.h"

#include "LibBase/System/Debug/TQLog.h"

namespace VivAvev
{

using TQ::TQLog;

int TexturePool::init(const boost::intrusive_ptr<GPU::Renderer>& renderer)
{
    renderer_ = renderer;
    return 0;
}

QImage TexturePool::UploadLayout(const QImage& image)
{
    // Other formats, such as indexed or 24-bit images, are converted first, because the red and
    // blue swap below gives the wanted byte order only from four-byte ARGB32 pixels.
    const QImage argb =
        image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    // ARGB32 is B, G, R, A in memory on a little-endian machine; swapping red and blue gives R, G, B, A.
    return argb.mirrored(false, true).rgbSwapped();
}

std::vector<uint8_t> TexturePool::UploadLayout(const ZelBitmap& bitmap)
{
    // The buffer keeps the source's rowBytes, so padding after the last pixel stays zero. With
    // width 3, rowBytes 16 and height 2 it has 32 bytes, and the last 4 of each row are never
    // written.
    std::vector<uint8_t> buffer(size_t(bitmap.rowBytes) * size_t(bitmap.height), 0);
    for (int r = 0; r < bitmap.height; ++r)
    {
        // Rows are taken in reverse: with height 3, output rows 0, 1 and 2 come from Row(2),
        // Row(1) and Row(0).
        const uint8_t* source = bitmap.Row(bitmap.height - 1 - r);
        uint8_t* row = buffer.data() + size_t(bitmap.rowBytes) * size_t(r);
        for (int x = 0; x < bitmap.width; ++x)
        {
            // Bytes 0 and 2 trade places: a source pixel 10, 20, 30, 255 is stored as 30, 20, 10,
            // 255.
            row[4 * x + 0] = source[4 * x + 2];
            row[4 * x + 1] = source[4 * x + 1];
            row[4 * x + 2] = source[4 * x + 0];
            row[4 * x + 3] = source[4 * x + 3];
        }
    }
    return buffer;
}

int TexturePool::CreateTexture2DFromQPixMap(GPU::ZEL_GPU_DESC_TEXTURE& desc, QImage& image,
                                            GPU::Texture2D** out)
{
    if (!renderer_)
        return GPU::GPU_WRONG_API;
    // This copy must live until CreateTexture2D returns, because pData points into its pixels.
    const QImage upload = UploadLayout(image);
    desc.Width = uint32_t(upload.width());
    desc.Height = uint32_t(upload.height());
    desc.Format = GPU::ZEL_GPU_FORMAT_RGBA8;
    GPU::ZEL_GPU_DESC_TEXTURE_DATA data;
    data.RowPitch = uint32_t(upload.bytesPerLine());
    data.pData = upload.constBits();
    const int result = renderer_->CreateTexture2D(desc, &data, out);
    if (result < 0)
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"CreateTexture2DFromQPixMap: Failed to create texture!");
    return result;
}

int TexturePool::CreateTexture2DFromQtResource(GPU::ZEL_GPU_DESC_TEXTURE& desc, const QString& path,
                                               GPU::Texture2D** out)
{
    QImage image(path);
    // A missing file and one that Qt cannot decode both give a null image, so they share this
    // message.
    if (image.isNull())
    {
        const std::wstring wide = path.toStdWString();
        TQLog::UserLog(__FILE__, __LINE__, L"CreateTexture2DFromFile: Could not open file %ls!",
                       wide.c_str());
        return GPU::GPU_FAILED;
    }
    return CreateTexture2DFromQPixMap(desc, image, out);
}

int TexturePool::CreateTexture2DFromFile(GPU::ZEL_GPU_DESC_TEXTURE& desc, const TQ::Path& path,
                                         GPU::Texture2D** out)
{
    const std::wstring& full = path.GetPath();
    QImage image(QString::fromStdWString(full));
    if (image.isNull())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"CreateTexture2DFromFile: Could not open file %ls!",
                       full.c_str());
        return GPU::GPU_FAILED;
    }
    return CreateTexture2DFromQPixMap(desc, image, out);
}

int TexturePool::CreateTexture2DFromFile(const TQ::Path& path, GPU::Texture2D** out)
{
    // The zero width and height are placeholders; they are overwritten with the picture's size
    // before the texture is created.
    GPU::ZEL_GPU_DESC_TEXTURE desc{0, 0, GPU::ZEL_GPU_FORMAT_RGBA8, 0, 0, 0, 0};
    return CreateTexture2DFromFile(desc, path, out);
}

int TexturePool::CreateTexture2DFromBitmap(GPU::ZEL_GPU_DESC_TEXTURE& desc, ZelBitmap* bitmap,
                                           GPU::Texture2D** out, bool rectangle)
{
    if (!renderer_)
        return GPU::GPU_WRONG_API;
    // A bitmap whose rows or pixels do not hold what its sizes say is refused, not read past.
    if (!bitmap || bitmap->width < 0 || bitmap->height < 0 || bitmap->rowBytes < bitmap->width * 4 ||
        bitmap->pixels.size() < size_t(bitmap->rowBytes) * size_t(bitmap->height))
    {
        // A bitmap 10 pixels wide with 36 bytes per row ends here, since its rows need 40.
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"CreateTexture2DFromBitmap: Failed to create texture!");
        return GPU::GPU_FAILED;
    }
    const std::vector<uint8_t> buffer = UploadLayout(*bitmap);
    desc.Width = uint32_t(bitmap->width);
    desc.Height = uint32_t(bitmap->height);
    desc.Format = GPU::ZEL_GPU_FORMAT_RGBA8;
    GPU::ZEL_GPU_DESC_TEXTURE_DATA data;
    data.RowPitch = uint32_t(bitmap->rowBytes);
    data.pData = buffer.data();
    int result;
    // A rectangle texture needs the OpenGL renderer; with another renderer the request falls back
    // to an ordinary texture without an error.
    auto* ogl = dynamic_cast<GPU::OGLRenderer*>(renderer_.get());
    if (rectangle && ogl && renderer_->GetAPI() == GPU::SZELGPUAPI_OPENGL)
        result = ogl->CreateTexture2DOGL(desc, &data, 0x84F5, out);
    else
        result = renderer_->CreateTexture2D(desc, &data, out);
    if (result < 0)
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"CreateTexture2DFromBitmap: Failed to create texture!");
    return result;
}

} // namespace VivAvev
