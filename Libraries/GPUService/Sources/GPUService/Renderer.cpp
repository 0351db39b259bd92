/*
 * Tracks the frame, scene, target, mapping and program of a renderer and passes the actual work to
 * the back-end's Specific methods. A scene must be closed by EndScene before another begins or
 * Present is called. Opening one first finishes this thread's held-back drawing and then resets
 * the render state and matrices, so nothing carries over from the scene before. The held-back
 * drawing and the draw trace are kept per thread, not per renderer.
 */
#include "GPUService/Renderer.h"

#include "GPUService/Light.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/ShaderProgram.h"
#include "GPUService/Texture.h"
#include "GPUService/TransformationMatrix.h"

namespace GPU
{

namespace
{
thread_local PendingDrawing* tPending = nullptr;
// Not owned: the list must stay alive until the trace is set to another one or to null.
thread_local std::vector<std::string>* tDrawTrace = nullptr;
} // namespace

void Renderer::SetDrawTrace(std::vector<std::string>* trace)
{
    tDrawTrace = trace;
}

bool Renderer::IsTracingDraws()
{
    return tDrawTrace != nullptr;
}

void Renderer::TraceDraw(std::string line)
{
    if (tDrawTrace)
        tDrawTrace->push_back(std::move(line));
}

void Renderer::SetPendingDrawing(PendingDrawing* pending)
{
    // Passing null while something is held draws it, whereas setting the same drawing again does
    // nothing.
    if (tPending && tPending != pending)
        FinishPendingDrawing();
    tPending = pending;
}

void Renderer::FinishPendingDrawing()
{
    // Taken off first: the drawing begins scenes of its own.
    PendingDrawing* pending = tPending;
    if (!pending)
        return;
    // With the slot empty, the BeginScene calls made by the drawing find nothing pending and do
    // not recurse.
    tPending = nullptr;
    pending->FinishPendingDrawing();
}

bool Renderer::HasPendingDrawing()
{
    return tPending != nullptr;
}

Renderer::Renderer(const Vector2DI& size, const RendererParameters& parameters, Renderer* parent, int api)
    : Object(L"Renderer"), size_(size), parent_(parent), parameters_(parameters), api_(api)
{
}

Renderer::~Renderer()
{
    delete modelview_;
    delete projection_;
}

// Separate from the constructor because it calls pure virtual methods, which only work once the
// derived renderer is built.
int Renderer::Init()
{
    modelview_ = TransformationMatrix::Create(*this, TMT_Modelview);
    projection_ = TransformationMatrix::Create(*this, TMT_Projection);
    capabilities_ = GPUCapabilities();
    FillCapabilitiesSpecific();
    // For shader model 2.0 these fixed counts replace whatever the back-end filled in; the vertex
    // float count stays as reported.
    if (capabilities_.PixelShaderMajorVersion == 2 && capabilities_.PixelShaderMinorVersion == 0)
    {
        capabilities_.PixelShaderConstantBoolCount = 0;
        capabilities_.PixelShaderConstantFloatCount = 32;
        capabilities_.PixelShaderConstantIntCount = 0;
    }
    if (capabilities_.VertexShaderMajorVersion == 2 && capabilities_.VertexShaderMinorVersion == 0)
    {
        capabilities_.VertexShaderConstantBoolCount = 0;
        capabilities_.VertexShaderConstantIntCount = 0;
    }
    return initSpecific();
}

int Renderer::BeginFrame()
{
    int result = BeginFrameSpecific();
    inFrame_ = true;
    return result;
}

int Renderer::EndFrame()
{
    int result = EndFrameSpecific();
    inFrame_ = false;
    ++frameCount_;
    return result;
}

int Renderer::BeginScene(int target)
{
    if (inScene_ || boundTarget_)
        return GPU_ERR_SCENE_STATE;
    FinishPendingDrawing();
    // -1 means the default target. 0 is passed on as a number here, while in the unsigned long
    // overload 0 itself means the default.
    int result = target == -1 ? BeginSceneSpecific() : BeginSceneSpecific(target);
    boundTarget_ = nullptr;
    boundTargetHeight_ = 0;
    inScene_ = true;
    ApplySceneDefaults();
    return result;
}

int Renderer::BeginScene(unsigned long target)
{
    if (inScene_ || boundTarget_)
        return GPU_ERR_SCENE_STATE;
    // Must come before the scene is marked open, or the held-back drawing's own BeginScene would
    // be refused.
    FinishPendingDrawing();
    int result = target == 0 ? BeginSceneSpecific() : BeginSceneSpecific(target);
    boundTarget_ = nullptr;
    boundTargetHeight_ = 0;
    inScene_ = true;
    ApplySceneDefaults();
    return result;
}

int Renderer::BeginScene(RenderTarget2D& target)
{
    if (inScene_ || boundTarget_)
        return GPU_ERR_SCENE_STATE;
    FinishPendingDrawing();
    TextureImpl* implementation = target.GetImplementation();
    int result = implementation ? BeginSceneSpecific(target, *implementation) : GPU_ERR_GRAPHICS;
    // The target is recorded and the scene opened even when the result is an error, so EndScene is
    // still needed before the next scene.
    boundTarget_ = &target;
    boundTargetHeight_ = target.GetSize().y;
    inScene_ = true;
    ApplySceneDefaults();
    return result;
}

int Renderer::DrawMesh(Mesh& mesh, int count)
{
    if (mesh.GetStatus() != 0)
        return GPU_ERR_MESH;
    if (&mesh.GetRenderer() != this)
        return GPU_ERR_OTHER_RENDERER;
    // Counts only meshes that passed both checks, whatever their draw returns.
    ++drawCount_;
    return mesh.Draw(count);
}

void Renderer::ActivateLight(Light& light)
{
    if (light.GetStatus() == 0)
        light.Activate();
}

void Renderer::DeactivateLight(Light& light)
{
    if (light.GetStatus() == 0)
        light.Deactivate();
}

void Renderer::ApplySceneDefaults()
{
    SetRenderState(RST_DepthTest, false);
    SetRenderState(RST_Blending, true);
    SetRenderState(RST_Lighting, false);
    // Add with one/zero on colour and alpha: drawing replaces the target's pixels.
    SetBlending(BlendingSeparate(BF_Add, BSF_One, BDF_Zero, BSF_One, BDF_Zero));
    SetRasterizationMode(RM_Fill);
    SetFaceVisibility(F_Both);
    // The matrices do not exist before Init. With both at identity, vertices are given directly in
    // device coordinates, from -1 to 1.
    if (modelview_)
        modelview_->LoadIdentity();
    if (projection_)
        projection_->LoadIdentity();
}

int Renderer::EndScene()
{
    if (!inScene_)
        return GPU_ERR_SCENE_STATE;
    // Program and mapping are released while the target is still recorded and the scene open, so
    // the back-end can still read that state.
    if (boundProgram_)
        UnbindShaderProgram();
    if (boundMapping_)
        UnbindMapping();
    int result = EndSceneSpecific();
    boundTarget_ = nullptr;
    boundTargetHeight_ = 0;
    inScene_ = false;
    return result;
}

int Renderer::BindMapping(Mapping& mapping)
{
    // A mapping made without units has no back-end object to bind.
    if (mapping.GetStatus() != 0 || !mapping.GetImplementation())
        return GPU_ERR_MAPPING;
    if (&mapping.GetRenderer() != this)
        return GPU_ERR_OTHER_RENDERER;
    if (boundMapping_)
    {
        int result = UnbindMappingSpecific();
        // Forgotten even if the back-end failed to release it, so a later call does not try to
        // unbind it again.
        boundMapping_ = nullptr;
        if (result != 0)
            return GPU_ERR_GRAPHICS;
    }
    boundMapping_ = &mapping;
    return BindMappingSpecific(mapping, *mapping.GetImplementation());
}

int Renderer::UnbindMapping()
{
    int result = UnbindMappingSpecific();
    boundMapping_ = nullptr;
    return result;
}

int Renderer::BindShaderProgram(ShaderProgram& program, bool allowShared)
{
    if (program.GetStatus() != 0)
        return GPU_ERR_PROGRAM;
    // With allowShared the caller vouches that the program's renderer shares objects with this
    // one.
    if (!allowShared && program.GetRenderer() != this)
        return GPU_ERR_OTHER_RENDERER;
    if (boundProgram_)
    {
        int result = boundProgram_->Unbind();
        if (result != 0)
            return result;
    }
    int result = program.Bind();
    if (result != 0)
        return result;
    result = BindShaderProgramSpecific();
    boundProgram_ = &program;
    return result;
}

// If the back-end step fails, the program stays recorded as bound; once the program's own Unbind
// has run it is forgotten, whatever that returned.
int Renderer::UnbindShaderProgram()
{
    if (!boundProgram_)
        return GPU_ERR_NO_PROGRAM;
    int result = UnbindShaderProgramSpecific();
    if (result != 0)
        return result;
    result = boundProgram_->Unbind();
    boundProgram_ = nullptr;
    return result;
}

int Renderer::Present()
{
    // Refused inside a scene, before the held-back drawing is touched.
    if (inScene_)
        return GPU_ERR_SCENE_STATE;
    FinishPendingDrawing();
    return PresentSpecific();
}

int Renderer::SetViewport(const Vector2DI& origin, const Vector2DI& size)
{
    viewportOrigin_ = origin;
    viewportSize_ = size;
    SetViewportSpecific(origin, size);
    return 0;
}

int Renderer::GetFrequency()
{
    // The fraction is cut off, not rounded: 59.94 becomes 59.
    return static_cast<int>(getFrequencySpecific());
}

TextureImpl* Renderer::getTextureImpl(Texture& texture)
{
    return texture.GetImplementation();
}

// Climbs from both renderers to their topmost parents and compares those, so two children of one
// parent also share objects, at any depth.
bool Renderer::SharesObjectsWith(const Renderer& other) const
{
    const Renderer* a = this;
    while (a->parent_)
        a = a->parent_;
    const Renderer* b = &other;
    while (b->parent_)
        b = b->parent_;
    return a == b;
}

} // namespace GPU
