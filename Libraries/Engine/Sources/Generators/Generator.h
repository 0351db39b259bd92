#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Framework/Path.h"
#include "GPU/Common/Vector2DI.h"
#include "Generators/GeneratorModule.h"
#include "Generators/GeneratorParameters.h"
#include "Services/VisualSources/VisualSource.h"

class TiXmlElement;
class ZelBitmap;

// One pass of a generator: one module processor drawing into one render target.
class GeneratorPass
{
public:
    GeneratorPass() = default;
    virtual ~GeneratorPass();
    GeneratorPass(const GeneratorPass&) = delete;
    GeneratorPass& operator=(const GeneratorPass&) = delete;

    bool LoadRessources(TiXmlElement& element, GeneratorPictureList& pictures,
                        GeneratorRenderTargetList& renderTargets, GeneratorCameraList& cameras);
    bool OnGraphInit(GraphInitParams& params);
    bool Start(double time);
    void Process(double time, const RenderTargetProperties& properties);
    void Stop();
    void OnGraphClose();

    GeneratorModule* GetModule() const { return module_; }
    GeneratorModuleProcessor* GetProcessor() const { return processor_.get(); }
    GeneratorRenderTarget* GetTarget() const { return target_; }
    bool Clears() const { return clear_; }
    const GeneratorColor& GetClearColor() const { return clearColor_; }

private:
    GeneratorModule* module_ = nullptr;
    std::unique_ptr<GeneratorModuleProcessor> processor_;
    GeneratorRenderTarget* target_ = nullptr;
    GPU::Renderer* renderer_ = nullptr;
    bool clear_ = false;
    GeneratorColor clearColor_{GPU::Color(0.0f, 0.0f, 0.0f, 1.0f)};
};

// False for a module name this build never loads (frame sharing through Spout).
bool CanLoadModule(const wchar_t* name);

// The visual source that plays a generator description: every frame its passes draw, in order,
// into its render targets, and the main render target is its picture. One object per loaded
// description, shared by every cell that names it ("#generator:" followed by its name).
//
// Threads: loading on the main thread at start-up; OnGraphInit, OnGraphClose and onTrigger on the
// engine thread; onStart and onStop on the thread that starts the source, with the renderer's GL
// context current (the engine thread: the source controllers start their sources there).
// GetBitmap may come from the main thread: it reads only the icon.
class Generator : public VisualSource
{
public:
    static constexpr const wchar_t* kPathPrefix = L"#generator:";

    explicit Generator(const Path& description);
    ~Generator() override;

    bool LoadResources();
    bool OnGraphInit(GraphInitParams& params);
    void OnGraphClose();
    void updatePath();

    void SetPause(bool paused) override { paused_ = paused; }
    int GetWidth() override { return size_.x; }
    int GetHeight() override { return size_.y; }
    bool HasAlphaChannel() override { return false; }
    bool CanUnload() override { return false; }
    ZelBitmap* GetBitmap() override;
    GPU::Texture2D* GetTexture(GPU::Renderer& renderer) override;
    VisualSourceType GetType() override { return VST_Live; }
    ZelBitmap* GetSnapshot(float) override { return GetBitmap(); }
    std::wstring GetTestInfoDetails() override { return L"TODO"; }
    bool Updated() override;
    bool ProvidesTextures() const override { return true; }

    const wchar_t* GetName() const { return name_.c_str(); }
    const Path& GetDescriptionPath() const { return descriptionPath_; }
    int GetRequiredGPULevel() const { return requiredGPULevel_; }
    int GetFrameCount() const { return frameCount_; }
    bool IsGraphInitialised() const { return graphInitialised_; }
    bool IsStarted() const { return started_; }
    GeneratorRenderTarget* GetMainRenderTarget() const { return mainRenderTarget_; }
    const std::vector<std::unique_ptr<GeneratorPass>>& GetPasses() const { return passes_; }
    GeneratorPictureList& GetPictures() { return pictures_; }
    GeneratorRenderTargetList& GetRenderTargets() { return renderTargets_; }
    GeneratorCameraList& GetCameras() { return cameras_; }

protected:
    void onTrigger(double& time, const RenderTargetProperties* properties) override;
    bool onInit() override { return true; }
    void onClose() override;
    bool onStart() override;
    void onStop() override;
    bool updated() override { return updated_; }

private:
    bool loadResources();

    int requiredGPULevel_ = 0;
    std::vector<std::unique_ptr<GeneratorPass>> passes_;
    GeneratorPictureList pictures_;
    GeneratorRenderTargetList renderTargets_;
    GeneratorCameraList cameras_;
    GPU::Renderer* renderer_ = nullptr;
    std::unique_ptr<ZelBitmap> snapshot_;
    Path iconPath_;
    std::wstring name_;
    Path descriptionPath_;
    GeneratorRenderTarget* mainRenderTarget_ = nullptr;
    GPU::Vector2DI size_;
    int frameCount_ = 0;
    bool updated_ = false;
    bool graphInitialised_ = false;
    bool started_ = false;
    bool paused_ = false;
};
