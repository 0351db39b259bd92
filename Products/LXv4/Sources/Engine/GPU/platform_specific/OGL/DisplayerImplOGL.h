#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "Framework/ZelBitmap.h"
#include "GPU/DisplayerService.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPUSurface.h"
#include "System/DisplayProperties.h"

struct syphon_server;
namespace GPU
{
class RendererOGL;
} // namespace GPU

// The OpenGL part of every OpenGL displayer: the renderer it draws with (a window's own, sharing
// with the engine's, or the engine's itself), the quad a texture is drawn on, and the
// checkerboard behind pictures with transparency. Engine thread.
class DisplayerImplOGL
{
public:
    DisplayerImplOGL() = default;
    virtual ~DisplayerImplOGL();
    DisplayerImplOGL(const DisplayerImplOGL&) = delete;
    DisplayerImplOGL& operator=(const DisplayerImplOGL&) = delete;

    // A renderer of the window's own, sharing objects with the engine's; -10 on failure.
    int createRenderer(wxWindow* window, GPU::Renderer& engineRenderer);
    // Draws with the engine's renderer (fullscreen and published outputs).
    void useRenderer(GPU::Renderer& engineRenderer);
    int createQuad();
    int createAlphaBackground();
    // Draws the texture over the renderer's own drawable and presents; without a valid texture the
    // drawable is cleared (to the skin's preview background, or to black for an output).
    int update(GPU::Texture2D* texture, bool alpha);
    // Frees the GPU objects with the renderer's context current, then a window renderer.
    void freeObjects();
    void freeRenderer();
    bool hasRenderer() const { return renderer_ != nullptr; }
    GPU::RendererOGL* getRenderer() const { return renderer_; }

protected:
    std::unique_ptr<DisplayProperties> displayProperties_;
    GPU::RendererOGL* renderer_ = nullptr;
    bool ownsRenderer_ = false;
    std::unique_ptr<GPUSurface> quad_;
    std::unique_ptr<ZelBitmap> alphaBitmap_;
    std::unique_ptr<GPU::BitmapTexture2D> alphaTexture_;
    std::unique_ptr<GPUSurface> alphaQuad_;
    // An output the audience sees shows black when it has no picture, never the skin's grey.
    bool emptyIsBlack_ = false;
};

class FullscreenDisplayerOGL : public FullscreenDisplayer, public DisplayerImplOGL
{
public:
    bool Init(GPU::Renderer& engineRenderer) override;
    void Close() override;
    int Update(GPU::Texture2D* texture) override;
};

class MasterDisplayerOGL : public MasterDisplayer, public DisplayerImplOGL
{
public:
    explicit MasterDisplayerOGL(wxWindow* window_) { window = window_; }
    ~MasterDisplayerOGL() override { Close(); }
    void Close() override;
    int Update(GPU::Texture2D* texture) override;
    // The read-back master picture, uploaded on the window's renderer and shown.
    int UpdateBitmap(ZelBitmap& picture);

private:
    std::unique_ptr<GPU::BitmapTexture2D> picture_;
};

class PreviewDisplayerOGL : public PreviewDisplayer, public DisplayerImplOGL
{
public:
    explicit PreviewDisplayerOGL(wxWindow* window_) { window = window_; }
    ~PreviewDisplayerOGL() override { Close(); }
    bool Init(GPU::Renderer& engineRenderer) override;
    void Close() override;
    int Update(BitmapPin& pin, bool alpha) override;
    int Update(GPU::Texture2D* texture, bool alpha) override;

private:
    int prepare();
    void inactivate();
};

class VisualPreviewDisplayerOGL : public VisualPreviewDisplayer, public DisplayerImplOGL
{
public:
    explicit VisualPreviewDisplayerOGL(wxWindow* window_) { window = window_; }
    ~VisualPreviewDisplayerOGL() override { Close(); }
    void Close() override;
    int Update(BitmapPin& pin, bool alpha) override;
    int Update(GPU::Texture2D* texture, bool alpha) override;
};

// The program output, published as "Morvane output" to other applications ("Morvane output 2" and
// on while other instances of the user publish the first names).
class VirtualFullscreenDisplayerOGL : public VirtualFullscreenDisplayer, public DisplayerImplOGL
{
public:
    ~VirtualFullscreenDisplayerOGL() override;
    bool Init(GPU::Renderer& engineRenderer) override;
    void Close() override;
    bool IsAvailable() override;
    int Update(GPU::Texture2D* texture, GPU::RenderTarget2D* target) override;
    syphon_server* GetServer() const { return server_; }

private:
    syphon_server* server_ = nullptr;
    bool available_ = false;
};

// One published server per render zone of the mapping program, named "_<pid>_<zone id>". Only
// the zones some reader watches are drawn and published each frame.
class VirtualTessaplanarEditDisplayerOGL : public VirtualTessaplanarEditDisplayer, public DisplayerImplOGL
{
public:
    struct SyphonRenderData
    {
        syphon_server* server = nullptr;
        std::unique_ptr<GPUSurface> quad;
        bool inUse = false;
    };

    ~VirtualTessaplanarEditDisplayerOGL() override;
    bool Init(GPU::Renderer& engineRenderer) override;
    void Close() override;
    bool IsAvailable() override;
    int Update(RenderLayerListEngine& list, const bool& blank) override;
    void ResyncServersWithRenderZoneList(RenderLayerListEngine& list) override;
    const std::map<uint32_t, SyphonRenderData>& GetServers() const { return servers_; }
    // The process id in the servers' names (tests give their own).
    int processId = 0;

private:
    void removeServer(std::map<uint32_t, SyphonRenderData>::iterator it);

    bool available_ = false;
    bool initialised_ = false;
    std::map<uint32_t, SyphonRenderData> servers_;
    int32_t lastSeenChangeCount_ = -1;
};

class DisplayerServiceOGL : public DisplayerService
{
public:
    ~DisplayerServiceOGL() override;
    bool MustUpdatePreviews() override;
    int UpdateMaster(ZelBitmap& picture) override;
};
