/*
 * Draws audio values in three ways: as a band whose vertices are rewritten each frame, as one
 * square drawn again at each sample, and as a lit block of cubes scaled in depth. Each processor
 * creates its GPU objects in Start, which fails without a texture and a renderer, and frees them
 * in Stop; Process returns at once while they are absent. The band and the squares read their
 * values through audioSystem_ with a shared scale and offset, while the cubes read
 * GeneratorSpectrumSystem directly.
 */
#include "Generators/Modules/AudioShapes.h"

#include "GPUService/GPUGrid.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Light.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"
#include "GPUService/Shapes/Cube.h"
#include "GPUService/TransformationMatrix.h"
#include "Generators/GeneratorCamera.h"
#include "Generators/GeneratorTextures.h"

namespace
{
void BindTo(GPU::Mapping* mapping, GeneratorTexture* texture)
{
    if (mapping)
        ModuleDrawing::BindTexture(*mapping, texture);
}
} // namespace

ShapeAudioProcessor::~ShapeAudioProcessor()
{
    Stop();
}

// The unchecked cast holds because Start stores nothing but a GPUGrid in shape_. A null shape_
// comes back as null, which the callers test.
GPUGrid* ShapeAudioProcessor::GetGrid() const
{
    return static_cast<GPUGrid*>(shape_);
}

bool ShapeAudioProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    if (name == L"texture")
        return findTextureByName(value, texture_);
    if (name == L"width")
        width_.InitFromString(value);
    else if (name == L"color")
        colour_.InitFromString(value);
    else if (name == L"shape")
    {
        // Another value keeps the current kind and still counts as handled.
        if (value == L"line")
            shape_kind_ = 0;
        else if (value == L"fill")
            shape_kind_ = 1;
    }
    else
        return AudioShapeGenerator::LoadParameterRessources(name, value);
    return true;
}

bool ShapeAudioProcessor::Start(double)
{
    if (!texture_ || !renderer_)
        return false;
    Stop();
    const int n = static_cast<int>(resolution_.Get());
    // n - 1 cells in one row give two rows of n vertices: a resolution of 64 makes 63 cells and
    // 128 vertices. updateGeometry relies on this layout.
    auto* grid = new GPUGrid(*renderer_, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}),
                             GPU::Vector2DI(n - 1, 1), GPU::Vector2DF(1.0f, width_.Get()));
    shape_ = grid;
    ModuleDrawing::TextureTimesVertex(*grid->GetMapping(), false);
    const GPU::Color c = colour_.GetValue();
    grid->SetColor(c);
    return true;
}

void ShapeAudioProcessor::Stop()
{
    delete shape_;
    shape_ = nullptr;
}

void ShapeAudioProcessor::updateGeometry()
{
    GPUGrid* grid = GetGrid();
    if (!grid)
        return;
    GPU::Mesh* mesh = grid->GetMesh();
    const int n = static_cast<int>(resolution_.Get());
    // The resolution is read again each frame, so it can exceed the one the grid was built with.
    // The update is then skipped, because the writes below would run past the vertex array.
    if (n < 1 || mesh->vertexCount < static_cast<uint32_t>(2 * n))
        return;
    const float w = width_.Get(), offset = offset_.Get();
    for (int j = 0; j < n; ++j)
    {
        // The sample position runs from 0 to just below 1: with a resolution of 4 it takes 0,
        // 0.25, 0.5 and 0.75.
        const float v =
            audioSystem_->GetBufferValue(static_cast<float>(j) / resolution_.Get()) * scale_.Get();
        float top, bottom;
        // The line kind keeps a thickness of w around the value, while the fill kind stretches
        // from the zero level to it. With w = 0.05 and no offset, v = 0.4 gives 0.375 to 0.425 as
        // a line and -0.025 to 0.425 as a fill. A negative v swaps the roles, so top stays above
        // bottom: v = -0.4 fills from -0.425 to 0.025.
        if (shape_kind_ == 0)
        {
            top = v + w * 0.5f + offset;
            bottom = v - w * 0.5f + offset;
        }
        else if (v >= 0.0f)
        {
            top = v + w * 0.5f + offset;
            bottom = -w * 0.5f + offset;
        }
        else
        {
            top = w * 0.5f + offset;
            bottom = v - w * 0.5f + offset;
        }
        // Only y is written; x and z keep the values the grid was built with. Vertex j is on the
        // top edge and j + n is directly paired with it on the bottom edge.
        mesh->positions[3 * j + 1] = top;
        mesh->positions[3 * (j + n) + 1] = bottom;
    }
    mesh->UpdateVertexBuffer();
}

void ShapeAudioProcessor::Process(double, GPU::RenderTarget2D*, const RenderTargetProperties&)
{
    GPUGrid* grid = GetGrid();
    if (!grid)
        return;
    BindTo(grid->GetMapping(), texture_);
    updateGeometry();
    // Purely additive blending, so black parts of the texture leave the target unchanged.
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_One));
    renderer_->SetRenderState(GPU::RST_DepthTest, false);
    if (colour_.HasChanged())
        grid->SetColor(colour_.GetValue());
    renderer_->GetModelviewMatrix()->LoadIdentity();
    // Both faces: the flat grid faces the viewer, and in a render target (stored bottom up, with
    // the renderer's clockwise front faces) it is seen from behind, so culling back faces would
    // drop the whole grid.
    renderer_->SetFaceVisibility(GPU::F_Both);
    grid->Display();
}

ParticleAudioProcessor::~ParticleAudioProcessor()
{
    Stop();
}

bool ParticleAudioProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    if (name == L"texture")
        findTextureByName(value, texture_);
    else if (name == L"color")
        colour_.InitFromString(value);
    else if (name == L"size")
        size_.InitFromString(value);
    else
        return AudioShapeGenerator::LoadParameterRessources(name, value);
    return true;
}

bool ParticleAudioProcessor::Start(double)
{
    if (!texture_ || !renderer_)
        return false;
    Stop();
    // The size is read only here, so a later change of it shows after the next Start.
    auto* square = new GPUSurface(*renderer_, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}),
                                  GPU::Vector2DF(size_.Get(), size_.Get()), GPU::Vector2DF(1.0f, 1.0f));
    shape_ = square;
    square->SetColor(colour_.GetValue());
    ModuleDrawing::TextureTimesVertex(*square->GetMapping(), false);
    return true;
}

void ParticleAudioProcessor::Stop()
{
    delete shape_;
    shape_ = nullptr;
}

// Maps the index to x from -1 to just below 1: a resolution of 4 puts the squares at -1, -0.5, 0
// and 0.5. The height is the scaled sample at the same fraction, plus the offset.
GPU::Vector2DF ParticleAudioProcessor::Centre(int i)
{
    const float a = static_cast<float>(i) / resolution_.Get();
    return GPU::Vector2DF(2.0f * a - 1.0f, offset_.Get() + scale_.Get() * audioSystem_->GetBufferValue(a));
}

void ParticleAudioProcessor::Process(double, GPU::RenderTarget2D*, const RenderTargetProperties&)
{
    auto* square = static_cast<GPUSurface*>(shape_);
    if (!square)
        return;
    GPU::Texture2D* texture = texture_->GetGPUTexture();
    // Without a GPU texture this frame, the square keeps the one set earlier.
    if (texture)
        square->SetTexture(0, *texture);
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_One));
    if (colour_.HasChanged())
        square->SetColor(colour_.GetValue());
    GPU::TransformationMatrix* modelview = renderer_->GetModelviewMatrix();
    const int count = static_cast<int>(resolution_.Get());
    for (int i = 0; i < count; ++i)
    {
        const GPU::Vector2DF centre = Centre(i);
        // The single square is reused for each sample, so the matrix is reset first; otherwise the
        // translations would add up along the row.
        modelview->LoadIdentity();
        modelview->Translate(GPU::Vector3DF(centre.x, centre.y, 0.0f));
        square->Display();
    }
}

Spectrum3DProcessor::~Spectrum3DProcessor()
{
    Stop();
}

bool Spectrum3DProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    if (name == L"texture")
        return findTextureByName(value, texture_);
    if (name == L"camera")
        return findCameraByName(value, camera_);
    if (name == L"resolution")
        resolution_.InitFromString(value);
    else if (name == L"size")
        size_.InitFromString(value);
    else if (name == L"space")
        space_.InitFromString(value);
    else
        return false;
    return true;
}

bool Spectrum3DProcessor::Start(double)
{
    if (!camera_ || !texture_ || !renderer_)
        return false;
    Stop();
    mapping_ = GPU::Mapping::Create(*renderer_, 1);
    ModuleDrawing::BindTexture(*mapping_, texture_);
    cube_ = new GPU::Cube(*renderer_, *mapping_, GPU::MeshArraysConfiguration(true, true, {GPU::TCT_2D}),
                          size_.Get());
    ModuleDrawing::Colour(*cube_, 1.0f, 1.0f, 1.0f, 1.0f);
    ModuleDrawing::TextureTimesVertex(*mapping_, false);
    light_ = GPU::DirectionnalLight::Create(*renderer_, GPU::Vector3DF(0.0f, 0.0f, -1.0f),
                                            GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
    return true;
}

// The cube is deleted before the mapping it was built with, and the nulled cube_ is what stops
// Process from drawing.
void Spectrum3DProcessor::Stop()
{
    delete cube_;
    cube_ = nullptr;
    delete mapping_;
    mapping_ = nullptr;
    delete light_;
    light_ = nullptr;
}

// Centres the whole block on the origin, with no gap after the last cube. With 10 columns, a size
// of 1 and a space of 1, the width is 10 * 2 - 1 = 19, so the centres run from -9 to 9. Rows
// follow y and columns follow x.
GPU::Vector2DF Spectrum3DProcessor::Centre(int i, int j) const
{
    const float cols = resolution_.Get().x, rows = resolution_.Get().y;
    const float s = size_.Get(), gap = space_.Get();
    const float ox = -(cols * (s + gap) - gap) * 0.5f, oy = -(rows * (s + gap) - gap) * 0.5f;
    return GPU::Vector2DF((s + gap) * static_cast<float>(j) + s * 0.5f + ox,
                          (s + gap) * static_cast<float>(i) + s * 0.5f + oy);
}

void Spectrum3DProcessor::Process(double time, GPU::RenderTarget2D*, const RenderTargetProperties&)
{
    if (!cube_)
        return;
    renderer_->ClearDepthBuffer(1.0f);
    renderer_->SetRenderState(GPU::RST_DepthTest, true);
    renderer_->SetFaceVisibility(GPU::F_Front);
    renderer_->SetRenderState(GPU::RST_Blending, true);
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
    GPU::TransformationMatrix* projection = renderer_->GetProjectionMatrix();
    projection->LoadIdentity();
    projection->Perspective(90.0f, 4.0f / 3.0f, 0.01f, 100.0f);
    renderer_->SetRenderState(GPU::RST_Lighting, true);
    renderer_->ActivateLight(*light_);
    GPU::TransformationMatrix* modelview = renderer_->GetModelviewMatrix();
    modelview->LoadIdentity();
    camera_->Process(time);
    // Saves the matrix with the camera applied. Each cube pops back to it and pushes it again, so
    // no cube inherits the transform of the one before, and the final Pop balances the stack even
    // when there are no cubes.
    modelview->Push();
    GeneratorSpectrumSystem* spectrum = GeneratorSpectrumSystem::Instance();
    const float cols = resolution_.Get().x, rows = resolution_.Get().y;
    const int columns = static_cast<int>(cols), rowCount = static_cast<int>(rows);
    const int history = 10;
    for (int i = 0; i < rowCount; ++i)
        for (int j = 0; j < columns; ++j)
        {
            // The whole part of the position selects how far back the spectrum is, and the
            // fraction selects the place within it. With 10 rows and 10 columns, row 3 and column
            // 5 read 3.5; with 20 rows, rows 2 and 3 both get 1 and share a spectrum.
            const float back = static_cast<float>(static_cast<int>(static_cast<float>(history * i) / rows));
            const float v = spectrum->GetBufferValue(static_cast<float>(j) / cols + back);
            modelview->Pop();
            modelview->Push();
            const GPU::Vector2DF centre = Centre(i, j);
            modelview->Translate(GPU::Vector3DF(centre.x, centre.y, 0.0f));
            // A value of 0 leaves the cube at its normal depth, and 0.5 makes it 6 times as deep.
            modelview->Scale(GPU::Vector3DF(1.0f, 1.0f, v * 10.0f + 1.0f));
            cube_->Display();
        }
    modelview->Pop();
    // Lighting is switched off again so that it does not carry over into later drawing with the
    // same renderer.
    renderer_->DeactivateLight(*light_);
    renderer_->SetRenderState(GPU::RST_Lighting, false);
}
