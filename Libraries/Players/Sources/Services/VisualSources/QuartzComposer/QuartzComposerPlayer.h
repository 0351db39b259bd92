#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "Framework/Path.h"
#include "Framework/ZelBitmap.h"
#include "GPU/Common/Vector2DI.h"
#include "Services/VisualSources/BitmapUpload.h"
#include "Services/VisualSources/VisualSource.h"

namespace PlatformGL
{
class GLContext;
}

// A composition on a layer: a Compohost process renders it once per trigger, and the newest output
// surface becomes the layer's texture. Before each frame the composition's protocol inputs get the
// audio analysis (level and 16-band spectrum); text goes to its text inputs.
//
// Threads: load, frames and end run on the source's worker thread; the engine thread reads the
// texture. frameMutex_ guards the picture the worker hands to the engine (a header over the newest
// surface's rows, which the helper does not draw over for three more frames).
class QuartzComposerPlayer : public VisualSource
{
public:
    explicit QuartzComposerPlayer(const Path& file);
    ~QuartzComposerPlayer() override;

    // The composition file (what the browser lists).
    const Path& GetFilePath() const { return file_; }

    void OnRendererInit(GPU::Renderer& renderer);
    void OnRendererClose();
    bool LoadSnapshotFromImageFile(const Path& picture);
    static void DoIdle() {}

    void SetPause(bool paused) override { paused_ = paused; }
    int GetWidth() override;
    int GetHeight() override;
    bool HasAlphaChannel() override { return true; }
    bool CanUnload() override { return false; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    GPU::Texture2D* GetTexture(GPU::Renderer& renderer) override;
    void DestroyTexture() override;
    VisualSourceType GetType() override { return VST_Live; }
    bool IsThreadSafe() override { return true; }
    ZelBitmap* GetSnapshot(float position) override;
    const wchar_t* GetInfo() override;
    const wchar_t* GetPlayerName() override { return L"Quartz Composer Player"; }
    bool SetText(const wchar_t* text) override;
    bool HasEditableText() override { return trackInfoInput_ || urlInput_; }
    bool ProvidesTextures() const override { return true; }

    // For tests: the client handle, the protocol inputs found.
    void* GetClient() const { return compositionClient_; }
    bool HasSpectrumInput() const { return spectrumInput_; }
    bool HasPeakInput() const { return peakInput_; }
    double GetLastRenderTime() const { return lastRenderTime_; }

protected:
    void onTrigger(double& time, const RenderTargetProperties* properties) override;
    bool onInit() override;
    void onClose() override;
    bool onStart() override;
    void onStop() override;
    void onLock() override { frameMutex_.lock(); }
    void onUnlock() override { frameMutex_.unlock(); }

private:
    bool loadQuartzComposition(GPU::Renderer* renderer);
    void deleteQuartzComposition();
    void refreshVariables();
    void refreshSnapshot();
    void takeFrame();

    Path file_;
    void* compositionClient_ = nullptr;
    double lastRenderTime_ = 0.0;
    std::wstring info_;
    bool peakInput_ = false, spectrumInput_ = false, trackInfoInput_ = false, trackSignalInput_ = false,
         urlInput_ = false;
    GPU::Vector2DI snapshotSize_{0, 0};
    GPU::Renderer* renderer_ = nullptr; // set and read under frameMutex_
    std::atomic<bool> paused_{false};   // set from the controlling thread, read on the worker
    std::unique_ptr<ZelBitmap> snapshot_;
    bool snapshotFromFile_ = false;
    VisualSource* snapshotPictureSource_ = nullptr; // owned
    std::recursive_mutex frameMutex_;
    ZelBitmap frame_;       // rows of the newest surface, bottom first; under frameMutex_
    bool newFrame_ = false; // under frameMutex_
    BitmapUpload upload_;   // engine thread
};
