/*
 * Derives working sizes from a source, screen, renderer or window size by passing width and height
 * separately through the GPU's resolution limit. Since the sides are treated independently, the
 * aspect ratio may change. Nothing is cached, so a new full-screen size or preview quality takes
 * effect at the next query.
 */
#include "GPU/GPUEnginePreferencesService.h"

#include <algorithm>

#include "GPUService/GPULevelService.h"
#include "GPUService/Renderer.h"

int GPUEnginePreferencesService::Clamp(int side)
{
    // A negative side would become a huge number in the unsigned cast below.
    if (side < 0)
        return 0;
    return static_cast<int>(GPULevelService::Instance()->GetBestResolution(static_cast<unsigned long>(side)));
}

int GPUEnginePreferencesService::ClampThroughFloat(float side)
{
    // Every size but a movie's passes through a single-precision float, truncated toward zero.
    return Clamp(static_cast<int>(side));
}

GPU::Vector2DI GPUEnginePreferencesService::GetBestMovieWorkingSize(const GPU::Vector2DI& size) const
{
    return GPU::Vector2DI(Clamp(size.x), Clamp(size.y));
}

GPU::Vector2DI GPUEnginePreferencesService::GetBestImageWorkingSize(const GPU::Vector2DI& size) const
{
    // With the limit off the size is returned as it is, without the GPU limit either.
    if (!limitImages_)
        return size;
    const GPU::Vector2DI full = fullScreenSize_;
    return GPU::Vector2DI(
        ClampThroughFloat(std::min(static_cast<float>(full.x), static_cast<float>(size.x))),
        ClampThroughFloat(std::min(static_cast<float>(full.y), static_cast<float>(size.y))));
}

GPU::Vector2DI GPUEnginePreferencesService::GetBestFlashWorkingSize() const
{
    const GPU::Vector2DI full = fullScreenSize_;
    return GPU::Vector2DI(ClampThroughFloat(static_cast<float>(full.x)),
                          ClampThroughFloat(static_cast<float>(full.y)));
}

GPU::Vector2DI GPUEnginePreferencesService::GetBestRenderTargetSize(GPU::Renderer& renderer) const
{
    const GPU::Vector2DI& size = renderer.GetSize();
    return GPU::Vector2DI(ClampThroughFloat(static_cast<float>(size.x)),
                          ClampThroughFloat(static_cast<float>(size.y)));
}

GPU::Vector2DI GPUEnginePreferencesService::GetBestPreviewSize(const GPU::Vector2DI& windowSize) const
{
    const int width = ClampThroughFloat(static_cast<float>(windowSize.x) * previewQuality_);
    const int height = ClampThroughFloat(static_cast<float>(windowSize.y) * previewQuality_);
    // Applied after the clamp, so a side that truncates to 0 still gives 1: 1 * 0.5 becomes 0,
    // then 1.
    return GPU::Vector2DI(std::max(width, 1), std::max(height, 1));
}
