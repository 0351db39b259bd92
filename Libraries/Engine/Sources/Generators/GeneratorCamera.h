#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Framework/T_Singleton.h"
#include "Generators/GeneratorRegistry.h"

class TiXmlElement;
struct GraphInitParams;
namespace GPU
{
class Renderer;
}

class GeneratorCameraModuleProcessor;

// One registered kind of camera ("RotatingCamera", "BeatAnimatedCamera", "ZoomingCamera").
class GeneratorCameraModule
{
public:
    explicit GeneratorCameraModule(const std::wstring& name) : name_(name) {}
    virtual ~GeneratorCameraModule() = default;
    GeneratorCameraModule(const GeneratorCameraModule&) = delete;
    GeneratorCameraModule& operator=(const GeneratorCameraModule&) = delete;

    virtual bool OnGraphInit(GraphInitParams&) { return true; }
    virtual void OnGraphClose() {}
    virtual GeneratorCameraModuleProcessor* CreateProcessor() = 0;
    const std::wstring& GetName() const { return name_; }

private:
    std::wstring name_;
};

// The parameter values and motion state of one "camera" element. Process multiplies the
// renderer's model-view matrix by the camera's view at that time (engine thread).
class GeneratorCameraModuleProcessor
{
public:
    GeneratorCameraModuleProcessor() = default;
    virtual ~GeneratorCameraModuleProcessor() = default;
    GeneratorCameraModuleProcessor(const GeneratorCameraModuleProcessor&) = delete;
    GeneratorCameraModuleProcessor& operator=(const GeneratorCameraModuleProcessor&) = delete;

    virtual bool OnGraphInit(GraphInitParams& params);
    virtual void OnGraphClose() {}
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void Process(double time) = 0;
    virtual bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) = 0;

    bool LoadRessources(TiXmlElement& element);
    GPU::Renderer* GetRenderer() const { return renderer_; }
    // For tests and tools that drive a camera without a graph.
    void SetRenderer(GPU::Renderer* renderer) { renderer_ = renderer; }

protected:
    GPU::Renderer* renderer_ = nullptr;
};

// The registry of camera modules, filled by the generator library's constructor.
class GeneratorCameraModuleLibrary : public GeneratorRegistry<GeneratorCameraModule>,
                                     public T_Singleton<GeneratorCameraModuleLibrary>
{
};

// A named camera of a generator, with the processor of its kind.
class GeneratorCamera
{
public:
    GeneratorCamera() = default;
    virtual ~GeneratorCamera() = default;
    GeneratorCamera(const GeneratorCamera&) = delete;
    GeneratorCamera& operator=(const GeneratorCamera&) = delete;

    bool LoadRessources(TiXmlElement& element);
    bool Start() { return processor_->Start(); }
    void Stop() { processor_->Stop(); }
    void Process(double time) { processor_->Process(time); }
    bool OnGraphInit(GraphInitParams& params) { return processor_->OnGraphInit(params); }
    void OnGraphClose() { processor_->OnGraphClose(); }

    const std::wstring& GetName() const { return name_; }
    GeneratorCameraModuleProcessor* GetProcessor() const { return processor_.get(); }

private:
    std::unique_ptr<GeneratorCameraModuleProcessor> processor_;
    std::wstring name_;
};
