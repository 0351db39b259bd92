/*
 * Builds bottom-up textures that can be drawn into, reporting failure through the object's status.
 */
#include "GPUService/RenderTarget2D.h"

#include "GPUService/TextureImpl.h"

namespace GPU
{

RenderTarget2D* RenderTarget2D::Create(Renderer& renderer, const Vector2DI& size, TextureColorFormat format,
                                       std::wstring name)
{
    return new RenderTarget2D(renderer, size, format, name, false);
}

RenderTarget2D::RenderTarget2D(Renderer& renderer, const Vector2DI& size, TextureColorFormat format,
                               const std::wstring& name, bool targetFlag)
    : Texture2D(renderer, TF_BottomUp | (targetFlag ? static_cast<uint32_t>(TF_TargetFlag) : 0u))
{
    SetName(name);
    // Relaxed order is enough, because the counter guards no other data.
    createdCount_.fetch_add(1, std::memory_order_relaxed);
    // A size or format that Prepare refuses ends here, before any storage is requested.
    if (!Prepare(size, format))
        return;
    SetStatus(implementation_->AllocateRenderTarget2D());
}

// Allocates nothing and leaves the creation count alone.
RenderTarget2D::RenderTarget2D(Renderer& renderer, const std::wstring& name)
    : Texture2D(renderer, TF_BottomUp)
{
    SetName(name);
}

} // namespace GPU
