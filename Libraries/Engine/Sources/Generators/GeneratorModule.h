#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Framework/T_Singleton.h"
#include "Generators/GeneratorRegistry.h"

class TiXmlElement;
class GeneratorTexture;
class GeneratorPicture2D;
class GeneratorRenderTarget;
class GeneratorCamera;
struct GraphInitParams;
struct RenderTargetProperties;
namespace GPU
{
class Renderer;
class RenderTarget2D;
} // namespace GPU

// The parts of one generator that its passes' parameters may name, each list in file order (the
// render targets with the main one first).
using GeneratorPictureList = std::vector<std::unique_ptr<GeneratorPicture2D>>;
using GeneratorRenderTargetList = std::vector<std::unique_ptr<GeneratorRenderTarget>>;
using GeneratorCameraList = std::vector<std::unique_ptr<GeneratorCamera>>;

class GeneratorModuleProcessor;

// One registered kind of generator drawing, known by name; one object per kind. Each pass naming
// it gets a processor of its own.
class GeneratorModule
{
public:
    explicit GeneratorModule(std::wstring name) : name_(std::move(name)) {}
    virtual ~GeneratorModule() = default;
    GeneratorModule(const GeneratorModule&) = delete;
    GeneratorModule& operator=(const GeneratorModule&) = delete;

    virtual bool OnGraphInit(GraphInitParams&) { return true; }
    virtual void OnGraphClose() {}
    // A new processor for one pass; the pass owns it.
    virtual GeneratorModuleProcessor* CreateProcessor() = 0;
    virtual int GetGPULevel() { return 0; }

    const std::wstring& GetName() const { return name_; }

private:
    std::wstring name_;
};

// The per-pass drawing of a module: its parameter values and GPU objects.
//
// Order of calls: Init and LoadParameterRessources while loading (main thread); OnGraphInit and
// OnGraphClose with the engine's graph; Start and Stop on the thread that starts the generator
// (with the renderer's GL context current); Process once per frame on the engine thread, inside
// the scene the pass opened on `target` (which the processor leaves open).
class GeneratorModuleProcessor
{
public:
    GeneratorModuleProcessor() = default;
    virtual ~GeneratorModuleProcessor() = default;
    GeneratorModuleProcessor(const GeneratorModuleProcessor&) = delete;
    GeneratorModuleProcessor& operator=(const GeneratorModuleProcessor&) = delete;

    virtual bool OnGraphInit(GraphInitParams& params);
    virtual void OnGraphClose() {}
    virtual bool Start(double time) = 0;
    virtual void Stop() = 0;
    virtual void Process(double time, GPU::RenderTarget2D* target,
                         const RenderTargetProperties& properties) = 0;
    // False refuses the parameter and fails the pass.
    virtual bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) = 0;

    // Reads the "parameter" children of a pass element, in order.
    bool LoadRessources(TiXmlElement& element);
    void Init(GeneratorPictureList& pictures, GeneratorRenderTargetList& renderTargets,
              GeneratorCameraList& cameras);
    bool findTextureByName(const std::wstring& name, GeneratorTexture*& out);
    bool findRenderTargetByName(const std::wstring& name, GeneratorTexture*& out);
    bool findCameraByName(const std::wstring& name, GeneratorCamera*& out);
    // The name of the first render target (main one first) whose name contains `part`.
    bool getRenderTargetName(std::wstring& out, const std::wstring& part);

    GPU::Renderer* GetRenderer() const { return renderer_; }

protected:
    GPU::Renderer* renderer_ = nullptr; // set by OnGraphInit
    GeneratorPictureList* pictures_ = nullptr;
    GeneratorRenderTargetList* renderTargets_ = nullptr;
    GeneratorCameraList* cameras_ = nullptr;
};

// The registry of generator modules, filled by the generator library's constructor.
class GeneratorModuleLibrary : public GeneratorRegistry<GeneratorModule>,
                               public T_Singleton<GeneratorModuleLibrary>
{
};

// Splits parameter elements and resolves names of pictures, render targets and cameras.
class GeneratorParameterService : public T_Singleton<GeneratorParameterService>
{
public:
    // "exp" cut at every "=": the first piece is the name, the second the value, each without
    // blanks at both ends. False (name and value untouched) without "exp".
    static bool ParseNode(TiXmlElement& element, std::wstring& name, std::wstring& value);
    static bool FindTextureByName(const std::wstring& name, GeneratorPictureList& pictures,
                                  GeneratorRenderTargetList& renderTargets, GeneratorTexture*& out);
    static bool FindRenderTargetByName(const std::wstring& name, GeneratorRenderTargetList& renderTargets,
                                       GeneratorTexture*& out);
    static bool FindCameraByName(const std::wstring& name, GeneratorCameraList& cameras,
                                 GeneratorCamera*& out);
};

// Wide text of an attribute of an element read as UTF-8; false when the element has none.
bool GeneratorAttribute(const TiXmlElement& element, const char* name, std::wstring& out);
