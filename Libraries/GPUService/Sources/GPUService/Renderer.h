#pragma once

#include <string>
#include <vector>

#include "GPU/Common/Matrix4x4.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPUService/GPUObject.h"
#include "GPUService/GPUTypes.h"

class DisplayProperties;

namespace GPU
{

class Light;
class Mapping;
class MappingImpl;
class Mesh;
class RenderTarget2D;
class ShaderProgram;
class Texture;
class TextureImpl;
inline namespace Renderer3D
{
class TransformationMatrix;
}

// Drawing held back until something else draws or reads (the engine's batched layer mixes):
// FinishPendingDrawing draws it.
class PendingDrawing
{
public:
    virtual ~PendingDrawing() = default;
    virtual void FinishPendingDrawing() = 0;
};

// The abstract renderer: a small state machine (frame, scene, bound target, mapping and shader
// program) over one back-end. Every operation returns 0 or a negative result code.
// Thread: all calls come from the thread that draws with the renderer.
class Renderer : public Object
{
public:
    ~Renderer() override;

    int Init();

    int BeginFrame();
    int EndFrame();
    int BeginScene(int target);
    int BeginScene(unsigned long target);
    // Drawing into a render target through its frame-buffer object; the target's status must be 0.
    int BeginScene(RenderTarget2D& target);
    int EndScene();

    int BindMapping(Mapping& mapping);
    int UnbindMapping();
    int BindShaderProgram(ShaderProgram& program, bool allowShared);
    int UnbindShaderProgram();

    // -80 for an invalid mesh, -11 for a mesh of another renderer, else the mesh's own result.
    int DrawMesh(Mesh& mesh, int count);
    // Meshes drawn since the renderer was made (what a frame costs, for tests and benchmarks).
    long GetDrawCount() const { return drawCount_; }
    // Only lights whose status is 0 are switched.
    void ActivateLight(Light& light);
    void DeactivateLight(Light& light);

    int Present();
    // Hands the drawing submitted so far to the GPU without waiting for it: for pictures another
    // thread or process reads. EndFrame and Present do it too.
    void Flush() { FlushSpecific(); }

    // Held-back drawing of this thread: every scene's beginning, every read-back, upload and
    // present finishes it first, so nothing reads or overwrites what it would draw. One at a
    // time per thread; setting another finishes the one before.
    static void SetPendingDrawing(PendingDrawing* pending);
    static void FinishPendingDrawing();
    static bool HasPendingDrawing();

    // While a list is set, the back-end adds a line to it for each draw, clear and read-back
    // this thread makes (its target, program, the textures it reads and their filtering): what
    // a frame draws, for the logs of a bench. One list per thread; null stops it.
    static void SetDrawTrace(std::vector<std::string>* trace);
    static bool IsTracingDraws();
    static void TraceDraw(std::string line);

    int SetViewport(const Vector2DI& origin, const Vector2DI& size);
    int GetFrequency();

    TransformationMatrix* GetModelviewMatrix() const { return modelview_; }
    TransformationMatrix* GetProjectionMatrix() const { return projection_; }
    GPUCapabilities GetGPUCapabilities() const { return capabilities_; }
    static TextureImpl* getTextureImpl(Texture& texture);

    // State the back-end and the bound objects read.
    bool IsInFrame() const { return inFrame_; }
    bool IsInScene() const { return inScene_; }
    RenderTarget2D* GetBoundRenderTarget() const { return boundTarget_; }
    ShaderProgram* GetBoundShaderProgram() const { return boundProgram_; }
    Mapping* GetBoundMapping() const { return boundMapping_; }
    Renderer* GetParent() const { return parent_; }
    const Vector2DI& GetSize() const { return size_; }
    const Vector2DI& GetViewportOrigin() const { return viewportOrigin_; }
    const Vector2DI& GetViewportSize() const { return viewportSize_; }
    int GetFrameCount() const { return frameCount_; }
    int GetAPI() const { return api_; }
    const DisplayProperties* GetDisplayProperties() const { return displayProperties_; }
    // Whether `other` shares objects with this renderer (same renderer, parent or child).
    bool SharesObjectsWith(const Renderer& other) const;

    virtual void ClearDepthBuffer(float depth) = 0;
    virtual void ClearColorBuffer(const Color& color) = 0;
    virtual Matrix4x4 GetModelviewProjectionMatrix4x4() = 0;
    virtual void SetRenderState(RenderStateType state, bool enable) = 0;
    virtual void SetBlending(const Blending& blending) = 0;
    virtual void SetBlending(const BlendingSeparate& blending) = 0;
    virtual void SetRasterizationMode(RasterizationMode mode) = 0;
    virtual void SetFaceVisibility(Face face) = 0;
    virtual Vector2DF GetPixelOffset() = 0;
    virtual Vector2DF GetPixelOffset(const Vector2DI& size) = 0;
    virtual int PresentSwapChains() { return 0; }
    virtual int PresentPreviewSwapChains() { return 0; }

protected:
    Renderer(const Vector2DI& size, const RendererParameters& parameters, Renderer* parent, int api);

    virtual int initSpecific() = 0;
    virtual int BeginSceneSpecific() = 0;
    virtual int BeginSceneSpecific(int) { return 0; }
    virtual int BeginSceneSpecific(RenderTarget2D& target, TextureImpl& implementation) = 0;
    virtual int BeginSceneSpecific(unsigned long) { return 0; }
    virtual int EndSceneSpecific() = 0;
    virtual int BeginFrameSpecific() = 0;
    virtual int EndFrameSpecific() = 0;
    virtual void FlushSpecific() {}
    virtual int BindMappingSpecific(Mapping& mapping, MappingImpl& implementation) = 0;
    virtual int UnbindMappingSpecific() = 0;
    virtual int BindShaderProgramSpecific() = 0;
    virtual int UnbindShaderProgramSpecific() = 0;
    virtual int PresentSpecific() = 0;
    virtual int SetViewportSpecific(const Vector2DI& origin, const Vector2DI& size) = 0;
    virtual int FillCapabilitiesSpecific() = 0;
    virtual float getFrequencySpecific() = 0;

    void ApplySceneDefaults();

    GPUCapabilities capabilities_;
    const DisplayProperties* displayProperties_ = nullptr;
    RenderTarget2D* boundTarget_ = nullptr;
    ShaderProgram* boundProgram_ = nullptr;
    bool inFrame_ = false;
    bool inScene_ = false;
    Vector2DI size_;
    Mapping* boundMapping_ = nullptr;
    TransformationMatrix* modelview_ = nullptr;
    TransformationMatrix* projection_ = nullptr;
    Renderer* parent_ = nullptr;
    RendererParameters parameters_;
    Vector2DI viewportOrigin_;
    Vector2DI viewportSize_;
    int frameCount_ = 0;
    long drawCount_ = 0;
    int api_ = 0;
    // Height of the bound render target; the viewport of a target counts from its top edge.
    int boundTargetHeight_ = 0;
};

// Ends the renderer's scene if it is still open when the scope ends, so that a draw that throws
// between BeginScene and EndScene cannot leave the scene open for the next one. The renderer's
// thread.
class SceneGuard
{
public:
    explicit SceneGuard(Renderer& renderer) : renderer_(renderer) {}
    ~SceneGuard()
    {
        if (renderer_.IsInScene())
            renderer_.EndScene();
    }
    SceneGuard(const SceneGuard&) = delete;
    SceneGuard& operator=(const SceneGuard&) = delete;

private:
    Renderer& renderer_;
};

} // namespace GPU
