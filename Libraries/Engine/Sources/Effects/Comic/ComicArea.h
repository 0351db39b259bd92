#pragma once

#include "GPU/Common/Vector2DF.h"

namespace GPU
{
class Mapping;
class Quad;
class Renderer;
class Texture2D;
} // namespace GPU

// One panel of a comic page: a white rectangle and, inset by its border, the part of the picture
// it shows. Given in page units (x right and y down from the top-left corner, 0 to 1); Start
// converts it to clip space in place, so a panel is started once.
class ComicArea
{
public:
    ComicArea(const GPU::Vector2DF& position, const GPU::Vector2DF& size, float border);
    ComicArea(const GPU::Vector2DF& position, const GPU::Vector2DF& size, float border,
              const GPU::Vector2DF& textureMin, const GPU::Vector2DF& textureMax);
    virtual ~ComicArea();
    ComicArea(const ComicArea&) = delete;
    ComicArea& operator=(const ComicArea&) = delete;

    virtual bool Start(GPU::Renderer& renderer);
    virtual void Stop();
    virtual void DrawBorders(GPU::Renderer& renderer);
    virtual void DrawImage(GPU::Renderer& renderer, GPU::Texture2D* texture);

    // Clip space once started: the bottom-left corner and the size.
    const GPU::Vector2DF& GetPosition() const { return position_; }
    const GPU::Vector2DF& GetSize() const { return size_; }
    const GPU::Vector2DF& GetTextureMin() const { return textureMin_; }
    const GPU::Vector2DF& GetTextureMax() const { return textureMax_; }

private:
    GPU::Vector2DF position_;
    GPU::Vector2DF size_;
    GPU::Vector2DF textureMin_{0.0f, 0.0f};
    GPU::Vector2DF textureMax_{1.0f, 1.0f};
    float border_;
    GPU::Mapping* borderMapping_ = nullptr;
    GPU::Quad* borderQuad_ = nullptr;
    GPU::Mapping* imageMapping_ = nullptr;
    GPU::Quad* imageQuad_ = nullptr;
};
