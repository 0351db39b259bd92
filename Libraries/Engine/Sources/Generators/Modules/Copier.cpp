/*
 * Draws a texture on a quadrilateral whose corners, opacity and blending come from text
 * parameters. Start needs the texture and the renderer and builds the surface; Process then binds
 * the texture, moves the vertices to the corners, picks filtering and blending, and draws. The
 * surface doubles as the started flag, since Process returns at once without it.
 */
#include "Generators/Modules/Copier.h"

#include "Effects/Processor.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"
#include "Generators/GeneratorTextures.h"

CopierProcessor::~CopierProcessor()
{
    // In a destructor the call resolves to this class's own Stop, so a surface still alive is
    // released here.
    Stop();
}

bool CopierProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    // The texture lookup's result is not passed on; Start is where a null texture is refused. An
    // unknown mode returns false and keeps the previous mode.
    if (name == L"texture")
        findTextureByName(value, texture_);
    else if (name == L"factor")
        factor_.InitFromString(value);
    else if (name == L"A")
        a_.InitFromString(value);
    else if (name == L"B")
        b_.InitFromString(value);
    else if (name == L"C")
        c_.InitFromString(value);
    else if (name == L"D")
        d_.InitFromString(value);
    else if (name == L"mode")
        return ModuleDrawing::ParseCopyMode(value, mode_);
    else
        return false;
    return true;
}

bool CopierProcessor::Start(double)
{
    // Tested before Stop, so a refused start leaves an earlier surface in place.
    if (!texture_ || !renderer_)
        return false;
    Stop();
    surface_ = new GPUSurface(*renderer_, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}),
                              GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
    surface_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, factor_.Get()));
    // With false, the texture's own alpha is ignored and the vertex alpha, set from the factor
    // above, is the opacity.
    ModuleDrawing::TextureTimesVertex(*surface_->GetMapping(), false);
    placeCorners();
    return true;
}

void CopierProcessor::Stop()
{
    delete surface_;
    surface_ = nullptr;
}

void CopierProcessor::placeCorners()
{
    // The surface's vertices: top-left, bottom-left, top-right, bottom-right.
    const GPU::Vector2DF offset = renderer_->GetPixelOffset();
    // D comes before C because the vertices run in columns, left then right, while the letters run
    // round the outline.
    const GPU::Vector2DF* corners[4] = {&a_.Get(), &b_.Get(), &d_.Get(), &c_.Get()};
    GPU::Mesh* mesh = surface_->GetMesh();
    for (int v = 0; v < 4; ++v)
    {
        mesh->positions[3 * v] = corners[v]->x + offset.x;
        mesh->positions[3 * v + 1] = corners[v]->y + offset.y;
        mesh->positions[3 * v + 2] = 0.0f;
    }
    // The writes above change only the mesh's array; this call passes them on for drawing.
    mesh->UpdateVertexBuffer();
}

void CopierProcessor::Process(double, GPU::RenderTarget2D* target, const RenderTargetProperties&)
{
    if (!surface_)
        return;
    GPU::Texture2D* texture = texture_->GetGPUTexture();
    if (!texture)
        return;
    surface_->SetTexture(0, *texture);
    placeCorners();
    // Exact comparison on purpose of the unshifted corners: A.x at -0.99 already makes this false,
    // and the filtering is then matched against a size of (-1, -1).
    const bool whole = a_.Get().x == -1.0f && a_.Get().y == 1.0f && b_.Get().x == -1.0f &&
                       b_.Get().y == -1.0f && c_.Get().x == 1.0f && c_.Get().y == -1.0f &&
                       d_.Get().x == 1.0f && d_.Get().y == 1.0f;
    // Texel for pixel over the whole target samples nearest, as the engine's 1:1 passes do.
    Processor::MatchFiltering(*surface_->GetMapping(), 0, *texture,
                              whole && target ? target->GetSize() : GPU::Vector2DI(-1, -1));
    // An opaque copy replaces what the target holds: the same result without the blend stage.
    if (mode_ == GCM_Copy && factor_.Get() >= 1.0f)
        renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    else
        ModuleDrawing::SetCopyMode(*renderer_, mode_);
    // The corners are placed here; the plain draw keeps them (the sized draw rebuilds positions).
    surface_->GPU::GraphicalObject::Display();
}
