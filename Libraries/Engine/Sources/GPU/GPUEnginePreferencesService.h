#pragma once

#include "Framework/T_Singleton.h"
#include "GPU/Common/Vector2DI.h"

namespace GPU
{
class Renderer;
}

// The sizes at which the engine works on pictures, each dimension clamped separately by the
// GPU's texture limits (GPULevelService::GetBestResolution). Keeps the full-screen size the
// preferences set (800 x 600 until then).
// Thread: setters on the GUI thread; queries also on the engine and source threads, unlocked (a
// query may see a full-screen size being replaced).
class GPUEnginePreferencesService : public T_Singleton<GPUEnginePreferencesService>
{
public:
    GPUEnginePreferencesService() = default;
    ~GPUEnginePreferencesService() override = default;

    GPU::Vector2DI GetBestMovieWorkingSize(const GPU::Vector2DI& size) const;
    // Still images never exceed the full-screen size.
    GPU::Vector2DI GetBestImageWorkingSize(const GPU::Vector2DI& size) const;
    GPU::Vector2DI GetBestFlashWorkingSize() const;
    GPU::Vector2DI GetBestRenderTargetSize(GPU::Renderer& renderer) const;
    // From a preview window's outer size (as the toolkit reports it) times the preview quality;
    // each dimension at least 1. The window itself stays on the UI side.
    GPU::Vector2DI GetBestPreviewSize(const GPU::Vector2DI& windowSize) const;

    void SetFullScreenSize(const GPU::Vector2DI& size) { fullScreenSize_ = size; }
    const GPU::Vector2DI& GetFullScreenSize() const { return fullScreenSize_; }
    void SetPreviewQuality(float quality) { previewQuality_ = quality; }
    float GetPreviewQuality() const { return previewQuality_; }
    bool IsLimitingImages() const { return limitImages_; }

    void Close() {}

private:
    static int Clamp(int side);
    static int ClampThroughFloat(float side);

    GPU::Vector2DI fullScreenSize_{800, 600};
    float previewQuality_ = 1.0f;
    bool limitImages_ = true;
};
