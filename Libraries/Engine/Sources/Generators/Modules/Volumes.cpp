/*
 * Draws a textured solid through a camera, in two variants over one base class. Parameters have to
 * be loaded before Start, which builds the mapping and the solid from them. Each Process then sets
 * the common frame state, the projection and the camera, in that order, before displaying the
 * solid. Both Process methods return at once while solid_ is null, so a refused first start or a
 * Stop leaves the frame undrawn.
 */
#include "Generators/Modules/Volumes.h"

#include <cstdlib>

#include "GPUService/GraphicalObject.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/TransformationMatrix.h"
#include "Generators/GeneratorCamera.h"
#include "Generators/GeneratorInputs.h"

namespace
{
void Project(GPU::Renderer& renderer, float fov)
{
    GPU::TransformationMatrix* projection = renderer.GetProjectionMatrix();
    projection->LoadIdentity();
    projection->Perspective(fov, 4.0f / 3.0f, 0.01f, 100.0f);
}
} // namespace

TexturedSolidProcessor::~TexturedSolidProcessor()
{
    // Named with its class because a virtual call in a destructor cannot reach a derived override
    // anyway.
    TexturedSolidProcessor::Stop();
}

void TexturedSolidProcessor::Stop()
{
    // The solid was built on the mapping, so it goes first. The nulls let Stop run again, as it
    // does when the destructor follows an earlier Stop.
    delete solid_;
    solid_ = nullptr;
    delete mapping_;
    mapping_ = nullptr;
}

// The result says whether the name belongs here, ok whether the value was accepted, so a caller
// can go on to its own names only after false.
bool TexturedSolidProcessor::loadSolidParameter(const std::wstring& name, const std::wstring& value, bool& ok)
{
    ok = true;
    if (name == L"texture")
        ok = findTextureByName(value, texture_);
    else if (name == L"camera")
        ok = findCameraByName(value, camera_);
    else if (name == L"size")
        size_.InitFromString(value);
    else if (name == L"fov")
        fov_.InitFromString(value);
    else if (name == L"face_visibility")
        ok = ModuleDrawing::ParseFaceVisibility(value, face_);
    else
        return false;
    return true;
}

bool TexturedSolidProcessor::startSolid(int32_t shape, int resolution, const GPU::Vector2DI& roundResolution,
                                        int donutResolution)
{
    // Checked before Stop, so a refused start leaves an earlier solid and mapping in place.
    if (!camera_ || !texture_ || !renderer_)
        return false;
    Stop();
    mapping_ = GPU::Mapping::Create(*renderer_, 1);
    solid_ = ModuleDrawing::MakeSolid(*renderer_, *mapping_, shape, size_.Get(), resolution, roundResolution,
                                      donutResolution, true);
    ModuleDrawing::TextureTimesVertex(*mapping_, true);
    return true;
}

void TexturedSolidProcessor::beginSolidFrame()
{
    // Bound anew each frame because the GPU texture behind texture_ may have changed since the
    // last one.
    ModuleDrawing::BindTexture(*mapping_, texture_);
    // Depth 1 is the far end of the range, so nothing drawn earlier can hide the solid.
    renderer_->ClearDepthBuffer(1.0f);
    renderer_->SetRenderState(GPU::RST_DepthTest, true);
    renderer_->SetFaceVisibility(static_cast<GPU::Face>(face_));
}

bool VolumeProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    bool ok = false;
    // A base parameter with a bad value ends here with false and is not tried against the names
    // below.
    if (loadSolidParameter(name, value, ok))
        return ok;
    if (name == L"shape")
        return ModuleDrawing::ParseVolumeShape(value, shape_);
    if (name == L"mode")
        return ModuleDrawing::ParseCopyMode(value, mode_);
    return false;
}

bool VolumeProcessor::Start(double)
{
    return startSolid(shape_, 20, GPU::Vector2DI(20, 20), 40);
}

void VolumeProcessor::Process(double time, GPU::RenderTarget2D*, const RenderTargetProperties&)
{
    if (!solid_)
        return;
    beginSolidFrame();
    Project(*renderer_, fov_.Get());
    // Reset before the camera runs, so nothing left in the matrix by the last frame carries over.
    renderer_->GetModelviewMatrix()->LoadIdentity();
    camera_->Process(time);
    ModuleDrawing::SetCopyMode(*renderer_, mode_);
    solid_->Display();
}

bool DistortedShapeProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    bool ok = false;
    if (loadSolidParameter(name, value, ok))
        return ok;
    if (name != L"shape")
        return false;
    if (value == L"random_spherical")
        shape_ = 0;
    else if (value == L"random_cube")
        shape_ = 1;
    else
        return false;
    return true;
}

bool DistortedShapeProcessor::Start(double)
{
    // The cube or sphere only supplies the vertex count, the faces and the other vertex data:
    // UpdateShape replaces every position before the first frame.
    if (!startSolid(shape_ == 1 ? VS_Cube : VS_Sphere, 5, GPU::Vector2DI(5, 5), 5))
        return false;
    UpdateShape();
    return true;
}

void DistortedShapeProcessor::UpdateShape()
{
    // Public, so it may be called before a start or after a Stop, when there is no mesh to change.
    if (!solid_)
        return;
    GPU::Mesh* mesh = solid_->GetMesh();
    const float size = size_.Get();
    // Positions are x, y, z per vertex, hence three floats each. Every coordinate gets its own
    // random number, scaled by the current size, so vertices that shared a place come apart.
    for (uint32_t v = 0; v < 3 * mesh->vertexCount; ++v)
        mesh->positions[v] = static_cast<float>((std::rand() / 2147483648.0 - 0.5) * size);
    // The loop changed only the mesh's own array; the new positions are drawn once they reach the
    // vertex buffer.
    mesh->UpdateVertexBuffer();
}

void DistortedShapeProcessor::Process(double time, GPU::RenderTarget2D*, const RenderTargetProperties&)
{
    if (!solid_)
        return;
    float bass = 0.0f;
    // Without the channel the bass level stays as it is and only beats scatter the shape.
    const bool hasBass = GeneratorInputs::ChannelValue(L"audio:0:bass", bass);
    if (firstFrame_)
    {
        // The first reading becomes the level itself. A start at bass 0.6 compares 0.6 with 0.7
        // and stays still, where a level of 0 would have counted as a sharp rise.
        if (hasBass)
            bassLevel_ = bass;
        firstFrame_ = false;
    }
    else if (hasBass)
        bassLevel_ = bassLevel_ * 0.95f + bass * 0.05f;
    beginSolidFrame();
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
    // A fov of 90 becomes 72 on a beat, which makes the solid look larger.
    lastFov_ = fov_.Get() * (GeneratorInputs::IsBeatTime() ? 0.8f : 1.0f);
    Project(*renderer_, lastFov_);
    renderer_->GetModelviewMatrix()->LoadIdentity();
    camera_->Process(time);
    bool scatter = false;
    // The level has already moved 5% towards the bass here. From level 0.5, a bass of 0.7 gives
    // 0.51, and 0.7 is above 0.61, so the shape scatters.
    if (hasBass && bass > bassLevel_ + 0.1f)
    {
        // Jumping to the new bass makes one rise scatter once: if it holds at 0.7, the next frame
        // needs more than 0.8.
        bassLevel_ = bass;
        scatter = true;
    }
    if (GeneratorInputs::IsBeatTime())
        scatter = true;
    if (scatter)
        UpdateShape();
    solid_->Display();
}
