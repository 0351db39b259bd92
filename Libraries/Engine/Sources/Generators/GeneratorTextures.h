#pragma once

#include <boost/intrusive_ptr.hpp>
#include <string>

#include "Framework/Path.h"
#include "GPU/Common/Vector2DI.h"
#include "GPUService/TextureAllocator.h"

class TiXmlElement;
class VisualSource;
struct GraphInitParams;
struct RenderTargetProperties;
namespace GPU
{
class Renderer;
class Texture2D;
class RenderTarget2D;
class BitmapTexture2D;
} // namespace GPU

// A texture of a generator that module parameters name: a picture or a render target. Its GPU
// texture is what processors read; it may change from frame to frame (pooled render targets), so
// processors ask for it each time they draw. Engine thread (and the starting thread) only.
class GeneratorTexture
{
public:
    GeneratorTexture() = default;
    virtual ~GeneratorTexture() = default;
    GeneratorTexture(const GeneratorTexture&) = delete;
    GeneratorTexture& operator=(const GeneratorTexture&) = delete;

    virtual bool LoadRessources(TiXmlElement& element) = 0;
    virtual bool OnGraphInit(GraphInitParams& params);
    virtual void OnGraphClose() { renderer_ = nullptr; }
    virtual bool Start() = 0;
    virtual void Stop() = 0;

    const std::wstring& GetName() const { return textureName_; }
    // Null while not available (not started, or a pooled target outside a frame).
    GPU::Texture2D* GetGPUTexture() const { return texture_; }

protected:
    std::wstring textureName_;
    GPU::Texture2D* texture_ = nullptr;
    GPU::Renderer* renderer_ = nullptr;
};

class GeneratorTexture2D : public GeneratorTexture
{
public:
    const GPU::Vector2DI& GetSize() const { return size_; }

protected:
    GPU::Vector2DI size_;
};

// A still picture of the "gen:" folder made into a texture while the generator runs.
class GeneratorPicture2D : public GeneratorTexture2D
{
public:
    ~GeneratorPicture2D() override;
    bool LoadRessources(TiXmlElement& element) override;
    bool OnGraphInit(GraphInitParams& params) override;
    void OnGraphClose() override;
    bool Start() override;
    void Stop() override;

    const Path& GetPicturePath() const { return path_; }

private:
    Path path_;
    VisualSource* source_ = nullptr;          // owned; open between OnGraphInit and OnGraphClose
    GPU::BitmapTexture2D* picture_ = nullptr; // owned; between Start and Stop
};

// A target that passes draw into and later passes read. A private one owns a GPU render target
// for the generator's run and keeps its picture between frames; a pooled one borrows a pool
// target of the frame's size for the duration of each frame.
class GeneratorRenderTarget : public GeneratorTexture2D, public GPU::TextureAllocator
{
public:
    // For a "render_target" element: 100 by 100 percent until loaded.
    GeneratorRenderTarget();
    // The main render target "mainRenderTarget": 100 by 100 percent, private.
    explicit GeneratorRenderTarget(const std::wstring& name);
    ~GeneratorRenderTarget() override;
    // The name passes and parameters know it by (the allocator's name is its kind's).
    using GeneratorTexture2D::GetName;

    bool LoadRessources(TiXmlElement& element) override;
    bool Start() override;
    void Stop() override;
    void PreProcess(const RenderTargetProperties* properties);
    void PostProcess();

    bool IsRelative() const { return relative_; }
    bool IsPrivate() const { return private_; }
    // The target passes draw into this frame; null when none is available.
    GPU::RenderTarget2D* GetRenderTarget() const;

private:
    bool relative_ = true;
    bool private_ = true;
    GPU::RenderTarget2D* own_ = nullptr;               // private target, between Start and Stop
    boost::intrusive_ptr<GPU::RenderTarget2D> pooled_; // during one frame
};
