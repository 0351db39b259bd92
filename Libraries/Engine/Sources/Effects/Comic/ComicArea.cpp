/*
 * Draws one comic panel as two quads: a white rectangle and, over it, a slightly smaller textured
 * one, so the frame is whatever the picture leaves uncovered. Start converts the panel's rectangle
 * to clip space and builds both quads with their mappings; Stop frees them. Until Start has made
 * the quads both draw methods do nothing. Borders have to be drawn before the image, since the
 * white quad covers the full panel.
 */
#include "Effects/Comic/ComicArea.h"

#include "Effects/BuiltInEffect.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shapes/Quad.h"
#include "GPUService/Texture.h"

namespace
{
// Corners in the quad's order: top-left, top-right, bottom-left, bottom-right.
void Place(GPU::Quad& quad, float x0, float y0, float x1, float y1)
{
    GPU::Mesh* mesh = quad.GetMesh();
    // Clip space grows upwards, so y1 is the upper edge and fills the first two corners.
    const float corners[4][2] = {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}};
    for (int v = 0; v < 4; ++v)
    {
        mesh->positions[3 * v] = corners[v][0];
        mesh->positions[3 * v + 1] = corners[v][1];
        mesh->positions[3 * v + 2] = 0.0f;
    }
    mesh->UpdateVertexBuffer();
}
} // namespace

ComicArea::ComicArea(const GPU::Vector2DF& position, const GPU::Vector2DF& size, float border)
    : position_(position), size_(size), border_(border)
{
}

ComicArea::ComicArea(const GPU::Vector2DF& position, const GPU::Vector2DF& size, float border,
                     const GPU::Vector2DF& textureMin, const GPU::Vector2DF& textureMax)
    : position_(position), size_(size), textureMin_(textureMin), textureMax_(textureMax), border_(border)
{
}

ComicArea::~ComicArea()
{
    // Inside a destructor the virtual call resolves to this class's own Stop, never to an
    // override.
    Stop();
}

bool ComicArea::Start(GPU::Renderer& renderer)
{
    Stop();
    borderMapping_ = GPU::Mapping::Create(renderer, 1);
    borderQuad_ = new GPU::Quad(renderer, *borderMapping_, GPU::MeshArraysConfiguration(true, false),
                                GPU::Vector2DI(1, 1), GPU::Vector2DF(2.0f, 2.0f));
    imageMapping_ = GPU::Mapping::Create(renderer, 1);
    imageQuad_ =
        new GPU::Quad(renderer, *imageMapping_, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                      GPU::Vector2DI(1, 1), GPU::Vector2DF(2.0f, 2.0f));
    // From page units (y down from the top) to clip space (y up, the bottom edge as position).
    const float y = 1.0f - position_.y - size_.y;
    // For a panel at (0.033, 0.051) sized 0.525 x 0.422, y is 0.527, so the bottom-left corner
    // becomes (-0.934, 0.054) and the size 1.05 x 0.844.
    position_ = GPU::Vector2DF(2.0f * position_.x - 1.0f, 2.0f * y - 1.0f);
    size_ = GPU::Vector2DF(2.0f * size_.x, 2.0f * size_.y);
    // The frame is drawn a quarter narrower at the sides than above and below.
    const GPU::Vector2DF inset(0.75f * border_, border_);
    Place(*borderQuad_, position_.x, position_.y, position_.x + size_.x, position_.y + size_.y);
    // The border is not doubled with the rest, so it counts in clip units: 0.01 insets the picture
    // by 0.0075 at each side and by 0.01 above and below.
    Place(*imageQuad_, position_.x + inset.x, position_.y + inset.y, position_.x + size_.x - inset.x,
          position_.y + size_.y - inset.y);
    GPU::Mesh* mesh = imageQuad_->GetMesh();
    // Same corner order as in Place; the minimum goes to the top-left corner, so v runs down the
    // panel.
    const float texels[4][2] = {{textureMin_.x, textureMin_.y},
                                {textureMax_.x, textureMin_.y},
                                {textureMin_.x, textureMax_.y},
                                {textureMax_.x, textureMax_.y}};
    for (int v = 0; v < 4; ++v)
    {
        mesh->texels[0][2 * v] = texels[v][0];
        mesh->texels[0][2 * v + 1] = texels[v][1];
    }
    mesh->UpdateTexelsBuffer(0);
    return borderMapping_->GetStatus() == 0 && imageMapping_->GetStatus() == 0;
}

void ComicArea::Stop()
{
    // Each quad was built on its mapping, so it goes first. Nulling the pointers lets Stop run
    // again from Start or the destructor.
    delete borderQuad_;
    borderQuad_ = nullptr;
    delete borderMapping_;
    borderMapping_ = nullptr;
    delete imageQuad_;
    imageQuad_ = nullptr;
    delete imageMapping_;
    imageMapping_ = nullptr;
}

void ComicArea::DrawBorders(GPU::Renderer&)
{
    if (!borderQuad_)
        return;
    borderMapping_->SetColorCombination(0, Combiners::VertexColour());
    borderMapping_->SetAlphaCombination(0, Combiners::VertexAlpha());
    borderQuad_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
    borderQuad_->Display();
}

void ComicArea::DrawImage(GPU::Renderer&, GPU::Texture2D* texture)
{
    if (!imageQuad_ || !texture)
        return;
    // The texture is set at every draw because the caller passes the picture in anew each time.
    imageMapping_->SetSamplerTexture(0, *texture);
    imageMapping_->SetColorCombination(0, Combiners::TextureColour());
    imageMapping_->SetAlphaCombination(0, Combiners::TextureAlpha());
    imageQuad_->Display();
}
