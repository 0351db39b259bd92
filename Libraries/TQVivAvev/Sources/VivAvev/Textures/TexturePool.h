#pragma once

#include "GPU/Renderer/Renderer.h"
#include "LibBase/Graphics/ZelBitmap.h"
#include "LibBase/System/FileSystem/Path.h"

#include <QImage>
#include <QString>

#include <vector>

namespace VivAvev
{

namespace GPU = TQ::GPU;

// Turns pictures into textures: 8-bit RGBA bytes in memory order, rows from the bottom of the
// picture up, so that texture coordinate (0, 0) is the picture's lower-left corner. Holds no
// textures; each operation hands a new one (one reference) to its caller. Main thread only.
class TexturePool
{
public:
    TexturePool() = default;
    ~TexturePool() { destroy(); }
    int init(const boost::intrusive_ptr<GPU::Renderer>& renderer);
    void destroy() { renderer_.reset(); }

    // Only the width, height and format (4) of `desc` are written; its other fields are kept.
    int CreateTexture2DFromQPixMap(GPU::ZEL_GPU_DESC_TEXTURE& desc, QImage& image, GPU::Texture2D** out);
    int CreateTexture2DFromQtResource(GPU::ZEL_GPU_DESC_TEXTURE& desc, const QString& path,
                                      GPU::Texture2D** out);
    int CreateTexture2DFromFile(GPU::ZEL_GPU_DESC_TEXTURE& desc, const TQ::Path& path, GPU::Texture2D** out);
    int CreateTexture2DFromFile(const TQ::Path& path, GPU::Texture2D** out);
    // A bitmap of four bytes per pixel (B, G, R, A); `rectangle` makes a rectangle texture.
    int CreateTexture2DFromBitmap(GPU::ZEL_GPU_DESC_TEXTURE& desc, ZelBitmap* bitmap, GPU::Texture2D** out,
                                  bool rectangle);

    // The bytes a picture is uploaded with (bottom row first, R G B A) and their row pitch.
    static QImage UploadLayout(const QImage& image);
    static std::vector<uint8_t> UploadLayout(const ZelBitmap& bitmap);

private:
    boost::intrusive_ptr<GPU::Renderer> renderer_;
};

} // namespace VivAvev
