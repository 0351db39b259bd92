#pragma once

#include "Model/VisualSources/TQSource.h"

#include <cstdint>
#include <vector>

namespace TQ
{

// Pixels of a decoded image: 32-bit pixels, bytes blue, green, red, alpha, rows top first.
struct TQBitmap
{
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<uint8_t> pixels;
};

// A still image read from a file (pictures for the mapping, masks, test screens).
class TQImageSource : public TQSource
{
public:
    TQImageSource(const unsigned long& id, const std::wstring& path);

    void Destroy() override;
    // Reads the file (regular files of bounded size only) and decodes it.
    bool Init() override;
    // Image controllers need the GPU layer, which makes them through MakeTextureData.
    TQSourceController* GetSourceController(SSourceControllerParams&) override { return nullptr; }
    void GenerateQtThumbnail() override;

    const TQBitmap* GetBitmap() const { return bitmap_.get(); }
    // The texture upload of the bitmap: rows bottom first, bytes red, green, blue, alpha.
    bool MakeTextureData(std::vector<uint8_t>& data, int& width, int& height, int& rowBytes) const;

private:
    std::unique_ptr<TQBitmap> bitmap_;
};

} // namespace TQ
