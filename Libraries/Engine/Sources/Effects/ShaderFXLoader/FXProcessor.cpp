/*
 * Runs a private copy of a description on the GPU. The constructor builds the textures, mappings
 * and drawable objects, FXProcessFrame sets the values for a frame, and RenderPasses draws. Passes
 * that target a texture run before the output passes, which can then sample their results. Both
 * kinds go through shader_render_code, which sets states, matrices, textures and uniforms and
 * displays the shape. Mappings and objects are indexed by pass number, and `usable_` becomes true
 * only when the constructor reaches its end; until then no pass draws anything.
 */
#include "Effects/ShaderFXLoader/FXProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Effects/Animation/AnimationItemProcessor.h"
#include "Effects/ShaderFXLoader/FXAnimationShape.h"
#include "Effects/ShaderFXLoader/FXCore.h"
#include "Framework/Breakpad.h"
#include "GPU/GPUResourceService.h"
#include "GPUService/BitmapTexture3D.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderProgram.h"
#include "GPUService/Texture.h"
#include "GPUService/TransformationMatrix.h"
#include "Services/ControllerService.h"
#include "Services/TempoService.h"

namespace
{
// A variable the engine supplies: the name is also the uniform name in the shaders, and `initial`
// is what they see until a value is fed.
struct Builtin
{
    const char* name;
    float initial;
};

// FXProcessFrame feeds the timer, count, elapsed time, random, tempo and audio entries. It does
// not touch "trans_level" or the adjustments, which keep these values until something else changes
// them.
const Builtin kBuiltins[] = {{"timer", 0.0f},
                             {"render_count", 0.0f},
                             {"elapsed_time", 0.0f},
                             {"audiolevel", 0.0f},
                             {"audiolow", 0.0f},
                             {"audiomid", 0.0f},
                             {"audiohigh", 0.0f},
                             {"audiolowpulse", 0.0f},
                             {"trans_level", 0.0f},
                             {"hue_adjustment", 0.0f},
                             {"saturation_adjustment", 1.0f},
                             {"lightness_adjustment", 1.0f},
                             {"red_adjustment", 1.0f},
                             {"green_adjustment", 1.0f},
                             {"blue_adjustment", 1.0f},
                             {"random", 0.0f},
                             {"tempo", 120.0f}};

struct AudioFeed
{
    const char* variable;
    const wchar_t* channel;
};

// Each variable must also appear in kBuiltins, because Feed ignores a name it cannot find.
const AudioFeed kAudioFeeds[] = {{"audiolevel", L"audio:0:volume"},
                                 {"audiolow", L"audio:0:bass"},
                                 {"audiomid", L"audio:0:mid"},
                                 {"audiohigh", L"audio:0:high"},
                                 {"audiolowpulse", L"audio:0:basspulse"}};

// A missing shape counts as not animated. The kind tested here is also what justifies the cast to
// FXAnimationShape in shader_render_code.
bool IsAnimation(const FXShape* shape)
{
    return shape && shape->GetKind() == FXST_Animation;
}

// The size uniform of a bound texture: two floats for a 2D texture, three for a volume.
void SendSize(GPU::Shader& shader, const std::string& name, const GPU::Texture& texture)
{
    // The type decides which cast is valid, and a texture of another type sends nothing. A 256 by
    // 128 texture sends (256.0, 128.0).
    if (texture.GetType() == GPU::TT_2D)
    {
        const GPU::Vector2DI& size = static_cast<const GPU::Texture2D&>(texture).GetSize();
        shader.SetParameter(
            GPU::ShaderFloat2(name, GPU::Vector2DF(static_cast<float>(size.x), static_cast<float>(size.y))));
    }
    else if (texture.GetType() == GPU::TT_3D)
    {
        const GPU::Vector3DI& size = static_cast<const GPU::Texture3D&>(texture).GetSize();
        shader.SetParameter(
            GPU::ShaderFloat3(name, GPU::Vector3DF(static_cast<float>(size.x), static_cast<float>(size.y),
                                                   static_cast<float>(size.z))));
    }
}
} // namespace

// The copy is needed because FXProcessFrame writes variable values into the description, and
// processors of the same effect must not disturb each other. A failing step returns early and
// leaves an object that can be destroyed but does not draw.
FXProcessor::FXProcessor(GPU::Renderer& renderer, const FXCore& shared)
    : description_(std::make_unique<FXCore>(shared)), renderer_(renderer)
{
    description_->FXInit(renderer);
    FXTextureList& textures = description_->GetTextures();
    for (int i = 0; i < textures.get_fx_texture_count(); ++i)
        if (textures.get_fx_texture(i)->create_texture(renderer, renderer.GetSize()) < 0)
            return;
    FXPassList& passes = description_->GetPasses();
    for (int p = 0; p < passes.GetCount(); ++p)
    {
        // The narrowing cast is harmless because FXPass::parse never lets unitCount exceed
        // kMaxUnits, which is 8.
        auto mapping = std::unique_ptr<GPU::Mapping>(
            GPU::Mapping::Create(renderer, static_cast<unsigned char>(passes.GetPass(p)->unitCount)));
        if (!mapping || mapping->GetStatus() != 0)
            return;
        FXShape* shape = description_->get_shape(p);
        // The mapping must exist first because the object is created with it.
        std::unique_ptr<GPU::GraphicalObject> object(shape ? shape->create_graphic_object(renderer, *mapping)
                                                           : nullptr);
        // Moving the pointer does not move the mapping itself, so a reference taken by the object
        // stays valid.
        mappings_.push_back(std::move(mapping));
        if (!object)
            return;
        objects_.push_back(std::move(object));
    }
    for (const Builtin& builtin : kBuiltins)
        builtins_.add_fx_variable(FXVariable(builtin.name, builtin.initial));
    // Set last, so that a true value guarantees one mapping and one object for each pass.
    usable_ = true;
}

FXProcessor::~FXProcessor()
{
    description_->FXClose();
    // The objects go before the mappings they were created with.
    objects_.clear();
    mappings_.clear();
}

bool FXProcessor::FXStart(double time)
{
    frameCount_ = 0;
    // "elapsed_time" counts from this moment, whereas "timer" carries the current time itself.
    startTime_ = time;
    currentTime_ = time;
    return true;
}

void FXProcessor::Feed(const char* name, float value)
{
    // An unknown name is ignored. The value is passed without variable lists or a time, since it
    // is already final.
    if (FXVariable* variable = GetBuiltin(name))
        variable->update_value(value, 0.0f, nullptr, nullptr);
}

// The description's variables are updated before the built-in ones are fed, so an update that
// reads a built-in one gets the value left by the previous call. Changing this order would shift
// such values by one frame.
bool FXProcessor::FXProcessFrame(int count, const float* values)
{
    FXVariableList& variables = description_->GetVariables();
    for (int i = 0; i < variables.get_fx_variable_count(); ++i)
    {
        FXVariable& variable = *variables.get_fx_variable(i);
        // Missing values fall back to the default: with a count of 2 and three variables, the
        // third uses its normalized default. A null `values` does so for each of them.
        const float value = values && i < count ? values[i] : variable.GetNormalizedDefault();
        variable.update_value(value, static_cast<float>(currentTime_), &variables, &builtins_);
    }
    Feed("timer", static_cast<float>(currentTime_));
    Feed("render_count", static_cast<float>(frameCount_));
    Feed("elapsed_time", static_cast<float>(currentTime_ - startTime_));
    // Scales the integer down: 1073741824 gives about 0.5 and 2147483647 about 1.0.
    Feed("random", static_cast<float>(std::rand()) * 4.656613e-10f);
    Feed("tempo", TempoService::Instance()->GetTempo());
    for (const AudioFeed& feed : kAudioFeeds)
    {
        float value = 0.0f;
        // When a channel cannot be read, its variable keeps the last value fed instead of dropping
        // to zero.
        if (ControllerService::Instance()->ReadChannelValue(feed.channel, value))
            Feed(feed.variable, value);
    }
    return true;
}

// Touches render-target textures only; the kind check is what makes the cast valid. ReleaseTargets
// walks the same textures to call post_process, the counterpart of pre_process.
void FXProcessor::PrepareTargets(const RenderTargetProperties& properties)
{
    FXTextureList& textures = description_->GetTextures();
    for (int i = 0; i < textures.get_fx_texture_count(); ++i)
        if (FXTexture* texture = textures.get_fx_texture(i); texture->GetKind() == SFTT_RenderTarget)
            static_cast<FXTexture_RenderTarget*>(texture)->pre_process(properties);
}

void FXProcessor::ReleaseTargets()
{
    FXTextureList& textures = description_->GetTextures();
    for (int i = 0; i < textures.get_fx_texture_count(); ++i)
        if (FXTexture* texture = textures.get_fx_texture(i); texture->GetKind() == SFTT_RenderTarget)
            static_cast<FXTexture_RenderTarget*>(texture)->post_process();
}

int FXProcessor::GetPassCount() const
{
    return description_->GetPasses().GetCount();
}

bool FXProcessor::IsOutputPass(int pass) const
{
    return description_->GetPasses().GetPass(pass)->renderTarget == L"output";
}

// A pass without a condition always runs. A condition is evaluated when the pass is about to be
// drawn, with the current variables, so a pass can come and go from frame to frame.
bool FXProcessor::RunsPass(int pass) const
{
    const FXPass& p = *description_->GetPasses().GetPass(pass);
    return !p.condition ||
           p.condition->is_condition_true(&description_->GetVariables(), &builtins_, renderer_);
}

GPU::Mapping* FXProcessor::GetMapping(int pass) const
{
    // The list can be shorter than the pass count when the constructor returned early, hence the
    // check against its own size.
    return pass >= 0 && pass < static_cast<int>(mappings_.size()) ? mappings_[static_cast<size_t>(pass)].get()
                                                                  : nullptr;
}

// The result tells whether the scene on `target` was begun, not whether each pass succeeded.
// Texture passes receive `b` as the second input, while output passes receive `outputB`.
bool FXProcessor::RenderPasses(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture* a,
                               GPU::Texture* b, GPU::Texture* outputB)
{
    bool drawn = false;
    GPU::SceneGuard scene(renderer);
    Breakpad::Guard(
        __FILE_NAME__, __LINE__,
        [&]
        {
            // Must come before BeginScene on the target, because each texture pass begins and ends
            // a scene of its own.
            process_render_to_texture_passes(a, b);
            if (renderer.BeginScene(target) != 0)
                return;
            drawn = true;
            for (int p = 0; p < GetPassCount(); ++p)
            {
                if (!IsOutputPass(p) || !RunsPass(p))
                    continue;
                // A failure in one pass leaves the loop but not the outer function, so EndScene
                // below is still reached.
                if (!Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { shader_render_code(p, a, outputB); }))
                    break;
            }
            renderer.EndScene();
        });
    return drawn;
}

void FXProcessor::process_render_to_texture_passes(GPU::Texture* a, GPU::Texture* b)
{
    if (!usable_)
        return;
    // Refreshed once, ahead of the passes, so that they all see the same audio picture within a
    // frame.
    FXTexture_WaveForm::update_waveform_texture_if_used(renderer_);
    FXTexture_Spectrum::update_spectrum_texture_if_used(renderer_);
    renderer_.GetProjectionMatrix()->LoadIdentity();
    for (int p = 0; p < GetPassCount(); ++p)
    {
        if (IsOutputPass(p) || !RunsPass(p))
            continue;
        // The render target is looked up directly by texture name, not through a sampler as the
        // inputs are. A name that is unknown or belongs to another kind of texture skips the pass.
        FXTexture* texture =
            description_->GetTextures().get_fx_texture(description_->GetPasses().GetPass(p)->renderTarget);
        if (!texture || texture->GetKind() != SFTT_RenderTarget)
            continue;
        auto* target = static_cast<FXTexture_RenderTarget*>(texture);
        GPU::RenderTarget2D* back = target->GetBackTarget();
        if (!back || renderer_.BeginScene(*back) != 0)
            continue;
        // A failure here affects this pass alone: its scene is still ended and the loop goes on,
        // unlike the output passes, where the first failure stops the rest.
        Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { shader_render_code(p, a, b); });
        renderer_.EndScene();
        // The swap waits for the end of the scene, so the target is not exchanged while it is
        // being drawn to.
        target->swap_if_double_buffered();
    }
}

// Chooses the blending and the textures of a pass. It must run before SetUniforms, which reads the
// bound textures back from the mapping to send their sizes.
void FXProcessor::update_mapping_for_pass(int p, GPU::Texture* a, GPU::Texture* b)
{
    const FXPass& pass = *description_->GetPasses().GetPass(p);
    // One unknown word (-1) is enough to skip the call, and the renderer then keeps the blending
    // set before.
    if (pass.blendingFunction >= 0 && pass.sourceFactor >= 0 && pass.destinationFactor >= 0)
        renderer_.SetBlending(GPU::Blending(static_cast<GPU::BlendingFunction>(pass.blendingFunction),
                                            static_cast<GPU::BlendingSrcFactor>(pass.sourceFactor),
                                            static_cast<GPU::BlendingDstFactor>(pass.destinationFactor)));
    FXSamplerList& samplers = description_->GetSamplers();
    FXTextureList& textures = description_->GetTextures();
    // Follows a sampler's name to its texture's name and then to the GPU texture. A break anywhere
    // in that chain gives null.
    auto samplerTexture = [&](const std::wstring& name) -> GPU::Texture*
    {
        const FXSampler* sampler = samplers.get_fx_sampler(name);
        FXTexture* texture = sampler ? textures.get_fx_texture(sampler->GetTextureName()) : nullptr;
        return texture ? texture->get_texture() : nullptr;
    };
    FXShape* shape = description_->get_shape(p);
    // An animation takes a single texture, named by unit 0, and holds it in its own object. The
    // pass mapping is neither filled here nor bound later for such a shape.
    if (IsAnimation(shape))
    {
        const std::wstring& name = pass.units[0];
        GPU::Texture* texture = nullptr;
        if (name == L"input_visual" && a)
            texture = a;
        else if (name == L"input_visual_B" && b)
            texture = b;
        else if (name != L"input_background")
            // A name without a sampler (input B of an effect) falls back to input A, so the quads
            // show the picture rather than whatever they held.
            texture = samplerTexture(name) ? samplerTexture(name) : a;
        if (texture)
            if (AnimationObject* object =
                    dynamic_cast<AnimationObject*>(objects_[static_cast<size_t>(p)].get()))
                object->SetTexture(*texture);
        return;
    }
    GPU::Mapping& mapping = *mappings_[static_cast<size_t>(p)];
    GPUResourceService& resources = *GPUResourceService::Instance();
    for (int u = 0; u < pass.unitCount; ++u)
    {
        const std::wstring& name = pass.units[u];
        const auto unit = static_cast<unsigned char>(u);
        // When the input is null, its name falls through to the sampler lookup at the end of the
        // chain. Nothing here clears a unit, so one that finds no texture keeps what the mapping
        // already holds.
        if (name == L"input_visual" && a)
            mapping.SetSamplerTexture(unit, *a);
        else if (name == L"input_visual_B" && b)
            mapping.SetSamplerTexture(unit, *b);
        else if (name == L"input_background" || name == L"output")
            continue;
        else if (name == L"reserved_rgb_2_hsv")
        {
            // The conversion table is bound only once it exists and reports status 0; otherwise
            // the unit is left alone.
            if (resources.rgbToHsvTexture && resources.rgbToHsvTexture->GetStatus() == 0)
                mapping.SetSamplerTexture(unit, *resources.rgbToHsvTexture);
        }
        else if (name == L"reserved_hsv_2_rgb")
        {
            if (resources.hsvToRgbTexture && resources.hsvToRgbTexture->GetStatus() == 0)
                mapping.SetSamplerTexture(unit, *resources.hsvToRgbTexture);
        }
        else if (const FXSampler* sampler = samplers.get_fx_sampler(name))
        {
            FXTexture* texture = textures.get_fx_texture(sampler->GetTextureName());
            if (GPU::Texture* t = texture ? texture->get_texture() : nullptr)
                mapping.SetSamplerTexture(unit, *t);
            // Wrapping and filtering are set even when the sampler has no texture yet.
            mapping.SetSamplerWrapping(unit, sampler->GetWrapping());
            mapping.SetSamplerFiltering(unit, sampler->GetFiltering());
        }
    }
}

void FXProcessor::SetUniforms(int p)
{
    // Either entry may be null, so each use below checks first.
    GPU::Shader* shaders[2] = {description_->GetPixelShader(p), description_->GetVertexShader(p)};
    const FXVariableList& variables = description_->GetVariables();
    for (GPU::Shader* shader : shaders)
    {
        if (!shader)
            continue;
        for (int i = 0; i < variables.get_fx_variable_count(); ++i)
        {
            const FXVariable& v = *variables.get_fx_variable(i);
            shader->SetParameter(GPU::ShaderFloat(v.GetName(), v.GetValue()));
        }
        shader->SetParameter(GPU::ShaderTransformationMatrix("WorldViewProj", GPU::TMT_ModelviewProjection));
        // Sent after the description's variables, so on a shared name the built-in value is the
        // one that remains.
        for (int i = 0; i < builtins_.get_fx_variable_count(); ++i)
        {
            const FXVariable& v = *builtins_.get_fx_variable(i);
            shader->SetParameter(GPU::ShaderFloat(v.GetName(), v.GetValue()));
        }
    }
    GPU::Mapping& mapping = *mappings_[static_cast<size_t>(p)];
    const bool animation = IsAnimation(description_->get_shape(p));
    char name[32];
    // Reads what the mapping holds now, so units without a texture send no size. For unit 0 the
    // pixel shader gets "MAX_TEX_COORDS_0"; "texture_0_size" goes to both shaders, but not for an
    // animation.
    for (unsigned char u = 0; u < mapping.GetUnitCount(); ++u)
    {
        const GPU::Texture* texture = mapping.GetTexture(u);
        if (!texture)
            continue;
        if (shaders[0])
        {
            std::snprintf(name, sizeof name, "MAX_TEX_COORDS_%d", u);
            SendSize(*shaders[0], name, *texture);
        }
        if (!animation)
        {
            std::snprintf(name, sizeof name, "texture_%d_size", u);
            for (GPU::Shader* shader : shaders)
                if (shader)
                    SendSize(*shader, name, *texture);
        }
    }
}

void FXProcessor::shader_render_code(int p, GPU::Texture* a, GPU::Texture* b)
{
    // Past this check the unchecked indexing of mappings_ and objects_ by pass number is valid.
    if (!usable_)
        return;
    const FXPass& pass = *description_->GetPasses().GetPass(p);
    // These states are set for each pass, so none is inherited from the pass drawn before.
    renderer_.SetRenderState(GPU::RST_DepthTest, pass.depthTest);
    renderer_.SetRenderState(GPU::RST_Blending, pass.blending);
    renderer_.SetRasterizationMode(pass.rasterization);
    renderer_.SetFaceVisibility(pass.faceVisibility);
    if (pass.resetDepth)
        renderer_.ClearDepthBuffer(1.0f);
    if (pass.resetColor)
        renderer_.ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 0.0f));
    GPU::TransformationMatrix& modelview = *renderer_.GetModelviewMatrix();
    GPU::TransformationMatrix& projection = *renderer_.GetProjectionMatrix();
    modelview.LoadIdentity();
    projection.LoadIdentity();
    // Without a vertex shader or the perspective flag both matrices stay identity, and the shape's
    // coordinates are used as they are. Otherwise the camera matrices apply, and a vertex shader
    // receives their product as "WorldViewProj".
    if (description_->GetVertexShader(p) || pass.perspective)
    {
        projection.Perspective(pass.fov, pass.aspectRatio, pass.zNear, pass.zFar);
        modelview.Translate(pass.viewPoint);
    }
    update_mapping_for_pass(p, a, b);
    FXShape* shape = description_->get_shape(p);
    GPU::GraphicalObject& object = *objects_[static_cast<size_t>(p)];
    // An animation draws with the texture given to its own object, so the pass mapping is not
    // bound for it.
    if (!IsAnimation(shape))
        renderer_.BindMapping(*mappings_[static_cast<size_t>(p)]);
    if (GPU::ShaderProgram* program = description_->GetShaderProgram(p))
    {
        SetUniforms(p);
        renderer_.BindShaderProgram(*program, false);
    }
    else
    {
        // A pass without shaders draws with the fixed pipeline, not with the program an earlier
        // pass of the same scene left bound.
        renderer_.UnbindShaderProgram();
    }
    // Triggered after the variables are set and before Display, so the object is drawn in its
    // state for the current time.
    if (IsAnimation(shape))
        static_cast<FXAnimationShape*>(shape)->Trigger(currentTime_, &description_->GetVariables(),
                                                       &builtins_);
    object.Display();
}
