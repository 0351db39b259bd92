/*
 * Draws the layer's picture on a plane, cube or sphere into a pooled render target, or forwards
 * the input when there is nothing to place. BeforeFrame takes the placement values from the layer
 * and decides on the bypass, ProcessFrame turns the continuous axes and draws, and AfterFrame
 * closes the time step, so they must run in that order. The light and the tiling program are
 * shared by the elements through one static; without them drawing goes on unlit or untiled.
 */
#include "Graph/RUDMappingElement.h"

#include <cmath>
#include <memory>
#include <string>

#include "Effects/Processor.h"
#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Light.h"
#include "GPUService/LittleTools.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderParameter.h"
#include "GPUService/ShaderProgram.h"
#include "GPUService/Shapes/Cube.h"
#include "GPUService/Shapes/Sphere.h"
#include "GPUService/TransformationMatrix.h"
#include "Graph/RUDGraph.h"
#include "Graph/RUDLayerElement.h"
#include "Model/Layer.h"

namespace
{
struct Commons
{
    std::unique_ptr<GPU::PixelShader> tilingShader;
    std::unique_ptr<GPU::ShaderProgram> tilingProgram;
    std::unique_ptr<GPU::DirectionnalLight> light;
};

Commons& Shared()
{
    // Never destroyed at exit: its GPU objects belong to a renderer gone by then.
    static Commons* commons = new Commons;
    return *commons;
}

int Level()
{
    return GPULevelService::Instance()->GetLevel();
}
} // namespace

// Keeps the address of the caller's render layer pointer, not its value, so a reassigned render
// layer is picked up at the next frame. That pointer must outlive the element.
RUDMappingElement::RUDMappingElement(Layer& layer, const wchar_t* name, RenderLayerEngine** renderLayer)
    : RUDElement(layer, NameFor(name, layer)), out_(AddPin(PD_Output)), in_(AddPin(PD_Input)),
      renderLayer_(renderLayer)
{
}

RUDMappingElement::~RUDMappingElement()
{
    deleteShapes();
}

bool RUDMappingElement::InitCommons(GPU::Renderer& renderer)
{
    CloseCommons();
    Commons& c = Shared();
    // The light first: a missing tiling program leaves tiling off, not the cube and sphere unlit.
    c.light.reset(GPU::DirectionnalLight::Create(renderer, GPU::Vector3DF(0.0f, 0.0f, -1.0f),
                                                 GPU::Color(1.0f, 1.0f, 1.0f, 1.0f)));
    std::wstring text = LittleTools::Instance()->ReadTextFile(Path(L"shaders:tiling.psh"));
    // At level 1 or below no tiling program is built and this still succeeds; ProcessFrame repeats
    // the level test and draws untiled.
    if (Level() > 1)
    {
        if (text.empty())
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read %ls", L"shaders:tiling.psh");
            return false;
        }
        c.tilingShader.reset(
            ShaderFactory::CreatePixelShader(renderer, text, ShaderFactory::defaultPixelShaderProfile_));
        if (!c.tilingShader || c.tilingShader->GetStatus() != 0)
            return false;
        c.tilingProgram.reset(ShaderFactory::CreateShaderProgram(*c.tilingShader));
        if (!c.tilingProgram || c.tilingProgram->GetStatus() != 0)
            return false;
    }
    return true;
}

void RUDMappingElement::CloseCommons()
{
    Commons& c = Shared();
    // The program was made from the shader, so it goes first.
    c.tilingProgram.reset();
    c.tilingShader.reset();
    c.light.reset();
}

// Maps the depth setting to scene units: forward is linear, backward is quadratic so that the
// picture recedes faster and faster. 0.5 gives 1, -0.5 gives 1 - 3 * 3 = -8 and -1 gives 1 - 5 * 5
// = -24; both branches meet at 0.
float RUDMappingElement::DepthOf(float z)
{
    if (z < 0.0f)
    {
        const float a = 1.0f - 4.0f * z;
        return 1.0f - a * a;
    }
    return 2.0f * z;
}

bool RUDMappingElement::Init(GraphInitParams& params)
{
    RUDElement::Init(params);
    // A repeated Init would otherwise overwrite the shape pointers and leak the old shapes.
    // Without a renderer they stay null and ProcessFrame forwards.
    deleteShapes();
    if (renderer_)
    {
        const GPU::MeshArraysConfiguration layout(true, true, {GPU::TCT_2D});
        litMapping_ = GPU::Mapping::Create(*renderer_, 1);
        litMapping_->SetAlphaCombination(0, GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture,
                                                                         GPU::SAA_Texture, GPU::SAA_Texture));
        // Multiplies the texture by the incoming color, which is how the light shades the cube and
        // sphere; the plane has its own mapping and is drawn unlit.
        litMapping_->SetColorCombination(
            0, GPU::SamplerColorCombination(GPU::SCF_Modulate, GPU::SCA_TextureColor, GPU::SCA_PreviousColor,
                                            GPU::SCA_TextureColor));
        plane_ =
            new GPUSurface(*renderer_, 1, layout, GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
        plane_->GetMapping()->SetAlphaCombination(
            0, GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture,
                                            GPU::SAA_Texture));
        sphere_ = new GPU::SymetricSphere(*renderer_, *litMapping_, layout,
                                          GPU::Vector3DF(0.75f, 0.75f, 0.75f), 30);
        cube_ = new GPU::Cube(*renderer_, *litMapping_, layout, 1.5f);
        const GPU::Vector2DI& size = renderer_->GetSize();
        aspect_ = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
    }
    angles_ = GPU::Vector3DF(0, 0, 0);
    time_ = previousTime_ = 0.0;
    current_ = nullptr;
    return true;
}

bool RUDMappingElement::Start(double& time)
{
    // Both times start equal, so the first turn covers only the time since the start.
    time_ = previousTime_ = time;
    return true;
}

void RUDMappingElement::BeforeFrame(double& time)
{
    shape_ = layer_.GetShape();
    position_ = layer_.GetPosition();
    const GPU::Vector2DF size = layer_.GetSize();
    scale_ = GPU::Vector3DF(size.x, size.y, 1.0f);
    tiling_ = layer_.GetTiling();
    modes_[0] = layer_.GetRotationModeX() ? 1 : 0;
    modes_[1] = layer_.GetRotationModeY() ? 1 : 0;
    modes_[2] = layer_.GetRotationModeZ() ? 1 : 0;
    const GPU::Vector3DF rotation = layer_.GetRotation();
    const float r[3] = {rotation.x, rotation.y, rotation.z};
    float* angles[3] = {&angles_.x, &angles_.y, &angles_.z};
    float* speeds[3] = {&speeds_.x, &speeds_.y, &speeds_.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A fixed axis takes its angle straight from the layer. A turning axis keeps the angle it
        // has reached and reads the value as a speed, squared with its sign kept for finer control
        // near zero: 0.5 gives 0.25, -0.5 gives -0.25.
        if (modes_[axis] == 0)
            *angles[axis] = r[axis];
        else if (modes_[axis] == 1)
            *speeds[axis] = r[axis] * std::abs(r[axis]);
    }
    time_ = time;
    // Last, because the test reads the fields set above.
    bypass_ = shouldByPass();
}

// True for two reasons: the layer has nothing to show, or its placement is exactly neutral and
// drawing would only copy the picture. A turning axis rules out the neutral case even at angle 0.
// While bypassed the angles stand still, since they advance only in the draw.
bool RUDMappingElement::shouldByPass()
{
    if (layer_.GetTransparency() == 0.0f || !layer_.IsRunning() || layer_.IsPaused())
        return true;
    RUDLayerElement* element =
        RUDGraph::Exists() ? RUDGraph::Instance()->GetLayerElement(layer_.GetIndex()) : nullptr;
    if (element && element->IsMovieFinished())
        return true;
    if (position_.x != 0.0f || position_.y != 0.0f || position_.z != 0.0f)
        return false;
    if (scale_.x != 1.0f || scale_.y != 1.0f)
        return false;
    if (modes_[0] != 0 || modes_[1] != 0 || modes_[2] != 0)
        return false;
    if (angles_.x != 0.0f || angles_.y != 0.0f || angles_.z != 0.0f)
        return false;
    if (shape_ != 0)
        return false;
    return tiling_ == 1.0f;
}

void RUDMappingElement::ProcessFrame()
{
    // Released before the bypass test, so a forwarded frame holds no target.
    target_.reset();
    RenderLayerEngine* renderLayer = renderLayer_ ? *renderLayer_ : nullptr;
    if (bypass_ || !renderLayer || !renderer_ || !plane_)
        return Forward(*out_, *in_);
    const RenderTargetProperties properties = renderLayer->GetRenderTargetProperties();
    target_ = RenderTargetPool::Instance()->Allocate(properties);
    if (!target_)
        return Forward(*out_, *in_);

    GPU::Face face = GPU::F_Front;
    // The cube and sphere take the mean of both sizes in all directions to keep their proportions:
    // 1 and 0.5 give 0.75.
    float scaleAll = (scale_.x + scale_.y) / 2.0f;
    GPU::Vector3DF scale(scaleAll, scaleAll, scaleAll);
    float x = position_.x;
    switch (shape_)
    {
    case 1:
        current_ = cube_;
        break;
    case 2:
        current_ = sphere_;
        break;
    default:
        current_ = plane_;
        // Both faces, so a plane turned past 90 degrees still shows its back. Width and x are
        // stretched by the aspect to match the view: at 1920 x 1080 a width of 1 becomes about
        // 1.78.
        face = GPU::F_Both;
        scale = GPU::Vector3DF(scale_.x * aspect_, scale_.y, 1.0f);
        x = position_.x * aspect_;
        break;
    }
    const bool lit = current_ != plane_;
    GPU::Texture2D* in = in_->GetTexture();
    if (!in)
        in = GPUResourceService::Instance()->blackTexture;
    const float depth = DepthOf(position_.z);
    GPU::Renderer& renderer = *renderer_;
    Commons& c = Shared();
    try
    {
        GPU::SceneGuard scene(renderer);
        if (renderer.BeginScene(*target_) == 0)
        {
            // Transparent black around the shape, with blending set to replace, so the picture's
            // own alpha reaches the target unchanged.
            renderer.ClearColorBuffer(GPU::Color(0, 0, 0, 0));
            renderer.ClearDepthBuffer(1.0f);
            renderer.SetRenderState(GPU::RST_DepthTest, true);
            renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
            renderer.SetFaceVisibility(face);
            renderer.GetProjectionMatrix()->Perspective(45.0f, aspect_, 0.01f, 100.0f);
            if (lit && c.light)
            {
                renderer.SetRenderState(GPU::RST_Lighting, true);
                renderer.ActivateLight(*c.light);
            }
            // Continuous turns: a full speed of 1 is five turns a second.
            const float dt = static_cast<float>(time_ - previousTime_);
            float* angles[3] = {&angles_.x, &angles_.y, &angles_.z};
            const float speeds[3] = {speeds_.x, speeds_.y, speeds_.z};
            for (int axis = 0; axis < 3; ++axis)
                if (modes_[axis] == 1)
                {
                    float& angle = *angles[axis];
                    // The angle runs from -1 to 1 for a full turn, hence the factor 2. A layer
                    // value of 0.5 (speed 0.25) over 0.04 s adds 0.25 * 2 * 0.04 * 5 = 0.1, or 18
                    // degrees. Both ends are the same half turn, so passing one restarts at the
                    // other.
                    angle += speeds[axis] * 2.0f * dt * 5.0f;
                    if (angle > 1.0f)
                        angle = -1.0f;
                    if (angle < -1.0f)
                        angle = 1.0f;
                }
            GPU::TransformationMatrix& view = *renderer.GetModelviewMatrix();
            // With a 45 degree view, a distance of 2.415 shows about one unit above and below the
            // center, so a y position of 1 moves the shape by a full picture height.
            view.Translate(GPU::Vector3DF(2.0f * x, -2.0f * position_.y, depth - 2.415f));
            view.Rotate(angles_.y * 180.0f, GPU::Vector3DF(0, 1, 0));
            view.Rotate(angles_.x * 180.0f, GPU::Vector3DF(1, 0, 0));
            view.Rotate(-angles_.z * 180.0f, GPU::Vector3DF(0, 0, 1));
            view.Scale(scale);
            GPU::Mapping& mapping = *current_->GetMapping();
            if (Level() > 1 && tiling_ != 1.0f && c.tilingShader && c.tilingProgram)
            {
                c.tilingShader->SetParameter(GPU::ShaderFloat("factor", tiling_));
                c.tilingShader->SetParameter(GPU::ShaderFloat2(
                    "MAX_TEX_COORDS_0", GPU::Vector2DF(static_cast<float>(in->GetSize().x),
                                                       static_cast<float>(in->GetSize().y))));
                renderer.BindShaderProgram(*c.tilingProgram, false);
            }
            mapping.SetSamplerTexture(0, *in);
            mapping.SetSamplerFiltering(0, GPU::SamplerFiltering(GPU::SFP_Linear, GPU::SFP_Linear));
            current_->Display();
            // Lighting is renderer state, so it is undone here to keep it from reaching whatever
            // is drawn next.
            if (lit && c.light)
            {
                renderer.SetRenderState(GPU::RST_Lighting, false);
                renderer.DeactivateLight(*c.light);
            }
        }
        renderer.EndScene();
    }
    catch (...)
    {
        Breakpad::ReportException(__FILE_NAME__, __LINE__);
    }
    // The pin gets a plain pointer; target_ holds the texture until the next ProcessFrame or
    // Close. After an exception the target is published all the same.
    out_->SetTexture(target_.get());
}

void RUDMappingElement::AfterFrame()
{
    // Runs even for bypassed frames, so a layer resuming after a pause turns by one frame's time,
    // not by the whole pause.
    previousTime_ = time_;
}

void RUDMappingElement::deleteShapes()
{
    delete plane_;
    plane_ = nullptr;
    delete cube_;
    cube_ = nullptr;
    delete sphere_;
    sphere_ = nullptr;
    // After the cube and sphere, which were built on this mapping.
    delete litMapping_;
    litMapping_ = nullptr;
    current_ = nullptr;
}

void RUDMappingElement::Close()
{
    // Pins first, as the output pin may still point at the target's texture.
    ClosePins();
    target_.reset();
    deleteShapes();
}
