/*
 * Runs a small state machine that draws a textured quad each frame, moving or deforming it
 * according to the progress through the current state. Start builds the quad and its mapping, and
 * Process does nothing until that has succeeded. Process turns the elapsed time into a progress
 * from 0 to 1, draws the state, and calls Enter when the progress is complete and, in the rest and
 * deform states, a beat also falls on that frame. Enter draws new random flags, which later frames
 * read to pick the spin or the deformation.
 */
#include "Generators/Modules/AnimatedPlane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shapes/Quad.h"
#include "GPUService/TransformationMatrix.h"
#include "Generators/GeneratorInputs.h"

namespace
{
double Random01()
{
    return std::rand() / 2147483648.0;
}
} // namespace

AnimatedPlaneProcessor::~AnimatedPlaneProcessor()
{
    Stop();
}

bool AnimatedPlaneProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    if (name == L"texture")
        return findTextureByName(value, texture_);
    if (name == L"animation_frequency")
        return animationFrequency_.InitFromString(value);
    return false;
}

bool AnimatedPlaneProcessor::Start(double)
{
    if (!texture_ || !renderer_)
        return false;
    Stop();
    mapping_ = GPU::Mapping::Create(*renderer_, 1);
    plane_ = ModuleDrawing::MakeFullQuad(*renderer_, *mapping_);
    mapping_->SetColorCombination(0, GPU::SamplerColorCombination(GPU::SCF_Modulate, GPU::SCA_TextureColor,
                                                                  GPU::SCA_PreviousColor,
                                                                  GPU::SCA_TextureColor));
    mapping_->SetAlphaCombination(0, GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture,
                                                                  GPU::SAA_Texture, GPU::SAA_Texture));
    return true;
}

// The quad goes before the mapping it was built with. Nulling both lets Stop run again from Start
// or the destructor, and makes Process return early.
void AnimatedPlaneProcessor::Stop()
{
    delete plane_;
    plane_ = nullptr;
    delete mapping_;
    mapping_ = nullptr;
}

void AnimatedPlaneProcessor::Enter(int state, double duration, double time)
{
    state_ = state;
    duration_ = duration;
    stateStart_ = time;
    flags_ = std::rand();
}

double AnimatedPlaneProcessor::lengthen(double duration)
{
    while (duration < 1.0 && duration > 0.0)
        duration *= (std::rand() % 3) + 1;
    return duration;
}

void AnimatedPlaneProcessor::draw(float z, bool rotate, float degrees, const GPU::Vector3DF& axis)
{
    GPU::TransformationMatrix* modelview = renderer_->GetModelviewMatrix();
    modelview->LoadIdentity();
    modelview->Translate(GPU::Vector3DF(0.0f, 0.0f, z));
    if (rotate)
        modelview->Rotate(degrees, axis);
    lastDepth_ = z;
    plane_->Display();
}

void AnimatedPlaneProcessor::Process(double time, GPU::RenderTarget2D*, const RenderTargetProperties&)
{
    if (!plane_)
        return;
    ModuleDrawing::BindTexture(*mapping_, texture_);
    renderer_->ClearDepthBuffer(1.0f);
    renderer_->SetRenderState(GPU::RST_DepthTest, false);
    renderer_->SetFaceVisibility(GPU::F_Both);
    renderer_->SetRenderState(GPU::RST_Blending, true);
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
    ModuleDrawing::FullFrameProjection(*renderer_);
    // The added 0.01 avoids a division by zero when the duration is 0, as it is before the first
    // Enter.
    const float p = static_cast<float>(std::min((time - stateStart_) / (duration_ + 0.01f), 1.0));
    const double beat = 60.0 / GeneratorInputs::Tempo();
    const GPU::Vector3DF spin(1.0f, 1.0f, 0.0f);
    switch (state_)
    {
    case 0:
    {
        draw(-1.0f, false, 0.0f, spin);
        if (p < 1.0f || !GeneratorInputs::IsBeatTime())
            break;
        float bass = 0.0f;
        const bool hasBass = GeneratorInputs::ChannelValue(L"audio:0:bass", bass);
        // With a frequency of 1 and a bass of 0.25 the plane leaves rest on about half of the
        // tested beats. Without the bass channel it leaves on the first beat after the rest is
        // over.
        if (hasBass && !(2.0f * animationFrequency_.Get() * bass > Random01()))
        {
            // Restarting the clock makes the plane wait out the same duration again before the
            // next test.
            stateStart_ = time;
            flags_ = std::rand();
            break;
        }
        const double length = ((std::rand() % 2) + 1) * beat;
        if (std::rand() % 3 != 0)
            Enter(3, lengthen(length), time);
        else
            Enter(1, length, time);
        break;
    }
    case 1:
        draw(-30.0f * p - 1.0f, (flags_ & 48) != 0, 360.0f * p, spin);
        if (p >= 1.0f)
            Enter(2, beat, time);
        break;
    case 2:
        // Starts at -31, where state 1 ended, and returns to -1, so the depth does not jump
        // between states.
        draw(30.0f * p - 31.0f, (flags_ & 48) != 0, 360.0f * p, spin);
        if (p >= 1.0f)
            Enter(3, lengthen(beat), time);
        break;
    case 3:
    default:
    {
        GPU::Mesh* mesh = plane_->GetMesh();
        static const float rest[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        // The sine is zero at both ends of the state, so the quad starts flat and is flat again
        // when the state is left. The other states rely on this, since they draw the mesh without
        // resetting it.
        const double s = std::sin(2.0 * p * 3.1415926);
        const unsigned flags = static_cast<unsigned>(flags_);
        for (int v = 0; v < 4; ++v)
        {
            float& x = mesh->positions[3 * v];
            float& y = mesh->positions[3 * v + 1];
            // Each frame starts from the rest corners, so deformations do not accumulate.
            x = rest[v][0];
            y = rest[v][1];
            if (flags & 1)
            {
                if (flags & 4)
                    x += static_cast<float>((flags % 3) * y * s);
            }
            else if (flags & 2)
                y += static_cast<float>(((flags + 2) % 3) * x * s);
            else if (flags & 4)
                x *= static_cast<float>(((flags + 1) % 3) * s + 1);
            else if (flags & 8)
                x *= static_cast<float>(((7ull * flags) % 3) * s + 1);
        }
        mesh->UpdateVertexBuffer();
        const GPU::Vector3DF axis = (flags & 16)   ? GPU::Vector3DF(1, 1, 0)
                                    : (flags & 32) ? GPU::Vector3DF(1, 0, 1)
                                                   : GPU::Vector3DF(0, 1, 1);
        draw(-1.0f, true, 360.0f * p, axis);
        if (p < 1.0f || !GeneratorInputs::IsBeatTime())
            break;
        // At a frequency of 1, about one time in three another effect follows for one beat;
        // otherwise the plane rests for one to two beats.
        if (animationFrequency_.Get() / 3.0f > Random01())
            Enter(Random01() <= 0.3 ? 3 : 1, beat, time);
        else
            Enter(0, static_cast<float>((Random01() + 1.0) * 60.0 / GeneratorInputs::Tempo()), time);
        break;
    }
    }
}
