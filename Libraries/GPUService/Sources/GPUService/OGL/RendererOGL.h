#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"

namespace PlatformGL
{
class GLContext;
class SharedMemoryPresenter;
} // namespace PlatformGL
namespace Cg
{
class Program;
}

namespace GPU
{

class ExtensionsOGL;
class Texture2D;
struct Zel_NSOpengGLView;

// The OpenGL back-end: fixed-function OpenGL (compatibility profile) plus programs of the
// shader-program layer, drawing into the context of its view record.
// Thread: everything but SetFrameTime runs on the thread that draws with the renderer;
// SetFrameTime runs on the display link's thread, under measureMutex_.
class RendererOGL : public Renderer
{
public:
    RendererOGL(const DisplayProperties& properties, const Vector2DI& size,
                const RendererParameters& parameters, Renderer* parent);
    ~RendererOGL() override;

    Zel_NSOpengGLView* GetCocoaView() const { return view_; }
    PlatformGL::GLContext* GetMainCocoaContext() const;
    PlatformGL::GLContext* GetMainContext() const { return mainContext_; }
    PlatformGL::GLContext* GetCurrentContext() const { return currentContext_; }

    int Resize(DisplayProperties& properties);
    int SetCurrentContext(PlatformGL::GLContext* context);
    void lockCurrentContext();
    void unlockCurrentContext();

    void RegisterTextureObject(unsigned int name);
    void FinishTextureObjects();
    size_t GetRegisteredTextureObjectCount() const { return textureObjects_.size(); }

    // Prints pending OpenGL errors to standard error; true when there was one.
    bool CheckError();

    // One display-link step of the refresh measurement, at the program clock's time.
    void SetFrameTime();
    // The same at a given time in seconds (the display link passes the program clock).
    void SetFrameTime(double now);
    static int MyDisplayLinkCallback(void* renderer);
    // Longest wait for a refresh measurement; without one the display counts as 60 Hz.
    static constexpr double MaxRefreshWaitSeconds = 0.5;
    static constexpr float FallbackRefreshRate = 60.0f;

    // The program whose "texture_<unit>" sampler this renderer's last mapping binding handed the
    // unit to (null when none). Each renderer keeps its own, so renderers drawing on different
    // threads do not share this state.
    Cg::Program* GetEnabledSampler(bool pixelShader, unsigned unit) const;

    bool IsATI() const { return ati_; }
    // Called by a mesh right before it draws with the bound mapping: the alpha all its vertices
    // carry, or a negative value when they differ.
    // Whether draws can go into the frame buffer bound now: a bound target's own frame buffer
    // complete when its texture was attached, otherwise as GL says.
    bool IsDrawFrameBufferComplete() const;
    void PrepareCopyProgram(float vertexAlpha);
    // For the draw trace: `what`, then the bound frame buffer and its size, the viewport, the
    // program, the blending and each texture unit's 2D texture (size and filters), as GL has them.
    std::string DescribeDrawState(const char* what) const;
    const ExtensionsOGL* GetExtensions() const { return extensions_; }

    // Shows a texture of the window's size as the whole picture of the renderer's window, or
    // black for none. On a software rasteriser the texture is read straight into an X
    // shared-memory image the server shows: no full-size draw into the window and no swap, which
    // sends the picture down the X connection. 1 where this renderer cannot (a GPU, no window,
    // a picture of another size or orientation, no shared memory): the caller draws and presents.
    // Otherwise 0, or an error when the server connection failed.
    int PresentTextureByCopy(Texture2D* texture);
    // Off, every renderer draws and swaps (for tests that compare both ways); on by default.
    static void SetPresentByCopyAllowed(bool allowed);

    void ClearDepthBuffer(float depth) override;
    void ClearColorBuffer(const Color& color) override;
    Matrix4x4 GetModelviewProjectionMatrix4x4() override;
    void SetRenderState(RenderStateType state, bool enable) override;
    void SetBlending(const Blending& blending) override;
    void SetBlending(const BlendingSeparate& blending) override;
    void SetRasterizationMode(RasterizationMode mode) override;
    void SetFaceVisibility(Face face) override;
    Vector2DF GetPixelOffset() override { return Vector2DF(0.0f, 0.0f); }
    Vector2DF GetPixelOffset(const Vector2DI&) override { return Vector2DF(0.0f, 0.0f); }

protected:
    int initSpecific() override { return 0; }
    int BeginSceneSpecific() override { return 0; }
    int BeginSceneSpecific(RenderTarget2D& target, TextureImpl& implementation) override;
    int EndSceneSpecific() override;
    int BeginFrameSpecific() override;
    int EndFrameSpecific() override;
    void FlushSpecific() override;
    int BindMappingSpecific(Mapping& mapping, MappingImpl& implementation) override;
    int UnbindMappingSpecific() override;
    int BindShaderProgramSpecific() override
    {
        copyProgramInUse_ = false; // the bound program replaced it
        return 0;
    }
    int UnbindShaderProgramSpecific() override;
    int PresentSpecific() override;
    int SetViewportSpecific(const Vector2DI& origin, const Vector2DI& size) override;
    int FillCapabilitiesSpecific() override;
    float getFrequencySpecific() override;

private:
    void SetInitialState();
    // The blend stage runs only when blending is on and does not merely replace the target's pixels.
    void ApplyBlendStage();
    void ClearEnabledSamplers();
    // The units with a fixed-function stage (enable, combiner, texture matrix and coordinates).
    unsigned FixedFunctionUnits() const;

    PlatformGL::GLContext* mainContext_ = nullptr;
    PlatformGL::GLContext* currentContext_ = nullptr;
    bool holdsLock_ = false;
    bool drawnSinceFlush_ = false; // scenes ended in the current context since its last flush
    Zel_NSOpengGLView* view_ = nullptr;
    void* pixelFormat_ = nullptr;
    ExtensionsOGL* extensions_ = nullptr;
    std::vector<unsigned int> textureObjects_;
    bool ati_ = false;
    bool software_ = false; // Mesa's software rasterisers
    // The window's shared-memory image, made on the first present by copy; none tried yet, made,
    // or not to be made.
    enum class CopyPresent
    {
        Untried,
        Ready,
        Unavailable
    };
    CopyPresent copyPresent_ = CopyPresent::Untried;
    std::unique_ptr<PlatformGL::SharedMemoryPresenter> presenter_;
    unsigned int readFrameBuffer_ = 0; // the texture to present attached, in the main context
    bool packInvert_ = false;          // reads can turn the rows over (GL_MESA_pack_invert)
    // A scene that tests or clears depth gets the bound target's depth buffer.
    void AttachDepthBuffer();
    // A mapping that only shows one 2D texture is drawn with a small program rather than the
    // fixed-function texture stage, which costs about twice as much on a software rasteriser.
    enum class CopyAlpha
    {
        Texture,
        Uniform, // the vertices' one alpha
        Vertices
    };
    bool UseCopyProgram(CopyAlpha alpha);
    unsigned int copyPrograms_[3] = {};
    bool copyProgramFailed_[3] = {};
    bool copyProgramInUse_ = false;
    bool copyWantsVertexAlpha_ = false;
    bool blendRequested_ = false;
    bool blendReplaces_ = true;
    // Which program each texture unit's sampler was handed to; the drawing thread's.
    Cg::Program* pixelSamplers_[Mapping::MaxShaderUnits] = {};
    Cg::Program* vertexSamplers_[Mapping::MaxShaderUnits] = {};
    // Refresh measurement, guarded by measureMutex_.
    double previousTime_ = 0.0;
    float frequency_ = 0.0f;
    std::mutex measureMutex_;
    std::condition_variable measured_;
    bool waiting_ = false;
};

} // namespace GPU
