/*
 * Holds the part of texture read-back that does not depend on the graphics API, and a helper that
 * saves a texture by converting it at its own size and writing the resulting bitmap.
 */
#include "GPUService/TextureToBitmapConverter.h"

#include <memory>

#include "Framework/ZelBitmap.h"
#include "GPUService/SaveZelBitmapToFile.h"
#include "GPUService/Texture.h"

namespace GPU
{

TextureToBitmapConverter::TextureToBitmapConverter(Renderer& renderer, const Vector2DI& size)
    : Object(L"TextureToBitmapConverter"), renderer_(&renderer), size_(size)
{
}

TextureToBitmapConverter::~TextureToBitmapConverter()
{
    // The base class owns the bitmap, so a derived converter must not delete it as well.
    delete bitmap_;
}

int SaveTextureToFile(Renderer& renderer, Texture2D& texture, const std::wstring& path)
{
    std::unique_ptr<TextureToBitmapConverter> converter(
        TextureToBitmapConverter::Create(renderer, texture.GetSize()));
    int result = converter->convert(texture);
    // Success without a bitmap is turned into -1, so 0 means a file was written.
    if (result != 0 || !converter->GetBitmap())
        return result != 0 ? result : -1;
    // The converter already delivers rows top first, as the file wants them: no flip.
    return SaveZelBitmapToFile(*converter->GetBitmap(), path, false) ? 0 : -1;
}

} // namespace GPU
