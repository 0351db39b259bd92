/*
 * Runs the source preview as a chain of graph elements: the main source feeds the effect, then the
 * masking, then input B of the blender, while the second source feeds input A. BeforeFrame
 * compares the shared record with what an element already holds and swaps controllers or
 * processors on a difference; ProcessFrame then publishes a texture on the output pin, and
 * AfterFrame lets controllers predict and processors finish. The elements talk through the record
 * in the context as well as through pins, so whoever consumes a request flag there must clear it.
 * Exceptions from playing or rendering are logged, and the frame goes on with a fallback picture.
 */
#include "Graph/RUDPreviewElements.h"

#include <algorithm>

#include "Effects/Effect.h"
#include "Effects/Processor.h"
#include "Framework/Breakpad.h"
#include "Framework/FourCC.h"
#include "Framework/Trace.h"
#include "GPU/GPUResourceService.h"
#include "GPU/GPUTextureResource.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/Texture.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/FrameFade.h"
#include "Graph/RUDSourceElement.h"
#include "Model/Preferences.h"
#include "Services/VisualSources/VisualSource.h"
#include "SourceController/SourceController.h"
#include "SourceController/SourceControllerService.h"
#include "Transitions/Transition.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/TransitionProcessor.h"

namespace
{
// Decides whether a restart request applies: for other types BeforeFrame neither retriggers nor
// clears the request.
bool IsMovieOrFlash(VisualSource& source)
{
    const int type = source.GetType();
    return type == VST_Movie || type == VST_Flash;
}

// Call this from inside a catch handler, while the exception is still the current one. It does not
// rethrow, so the caller must leave its output pin in a usable state.
void ReportException(const wchar_t* kind, const std::wstring& name)
{
    Trace::UserLogCurrentException(__FILE_NAME__, __LINE__, kind, name.c_str());
    Breakpad::Dump();
}
} // namespace

RUDPreviewContext::RUDPreviewContext()
{
    renderLayer.size = GPU::Vector2DI(kWidth, kHeight);
}

// The element conventions -----------------------------------------------------------------------

RUDPreviewElement::RUDPreviewElement(RUDPreviewContext& context, const wchar_t* name)
    : GraphElement(name), context_(context)
{
}

// The pins already exist here because the constructors of the derived elements make them. Pins
// that are not bitmap pins fail the cast and are skipped.
bool RUDPreviewElement::Init(GraphInitParams& params)
{
    renderer_ = params.renderer;
    for (Pin* pin : GetPins())
        if (auto* bitmapPin = dynamic_cast<BitmapPin*>(pin))
            bitmapPin->Init(renderer_);
    return true;
}

// Pins are numbered by the order of these calls. The calls sit in member initialisers, which run
// in the order the members are declared, so moving out_ below an input in the class would change
// the pin order.
RUDSharedBitmapPin* RUDPreviewElement::AddPin(PinDirection direction)
{
    auto* pin = new RUDSharedBitmapPin(*this, direction);
    Insert(pin);
    return pin;
}

// The source elements ----------------------------------------------------------------------------

RUDPreviewSourceBase::RUDPreviewSourceBase(RUDPreviewContext& context, const wchar_t* name,
                                           SourceController* PreviewerData::*slot)
    : RUDPreviewElement(context, name), out_(AddPin(PD_Output)), slot_(slot)
{
}

// Hands back the controller without going through setSource, so the context and the UI's record
// are not touched during destruction. The service is asked for only if it still exists.
RUDPreviewSourceBase::~RUDPreviewSourceBase()
{
    if (controller_ && SourceControllerService::Exists())
        SourceControllerService::Instance()->Release(controller_);
}

void RUDPreviewSourceBase::Close()
{
    ClosePins();
    setSource(nullptr);
}

// The source is read from the controller, not stored here. After a failed allocation this
// therefore gives null, the next BeforeFrame sees a difference from the wanted visual, and
// setSource tries again.
VisualSource* RUDPreviewSourceBase::GetSource() const
{
    return controller_ ? controller_->GetSource() : nullptr;
}

// Swaps the controller for one that plays the given visual; null just gives the present one back,
// and the same visual changes nothing. The member pointer slot_ lets this one method serve both
// the main and the second controller field. Both records lose the old pointer before a new
// controller is asked for, so a failed allocation leaves them null.
void RUDPreviewSourceBase::setSource(VisualSource* source)
{
    if (source == GetSource())
        return;
    SourceControllerService* service = SourceControllerService::Instance();
    if (controller_)
    {
        // Released before the lock is taken: stopping a source may wait for its worker.
        service->Release(controller_);
        controller_ = nullptr;
        context_.data.*slot_ = nullptr;
        if (context_.ui)
        {
            // The lock covers just the pointer write, so the UI is never held up by the service's
            // work.
            PreviewerData::Lock();
            context_.ui->*slot_ = nullptr;
            PreviewerData::Unlock();
        }
    }
    if (!source)
        return;
    bool reused = false;
    controller_ = service->Allocate(source, &reused);
    if (!controller_)
        return;
    controller_->SetSource(source);
    context_.data.*slot_ = controller_;
    if (context_.ui)
    {
        PreviewerData::Lock();
        context_.ui->*slot_ = controller_;
        PreviewerData::Unlock();
    }
    // Visuals with editable text get a sample from the derived class, since they may have no text
    // of their own to show.
    if (source->HasEditableText())
        source->SetText(textFor(*source));
    const double duration = controller_->GetDuration();
    // Starts with a loop over the whole length. The main source element narrows it in BeforeFrame;
    // the second one keeps it.
    controller_->SetLoop(0.0, 0.0, duration);
    Preferences* preferences = Preferences::Instance();
    // The user's timing source counts in fullscreen only; otherwise 0 is used.
    controller_->SetTimingSource(RUDSourceElement::IsFullscreen() ? preferences->GetTimingSource() : 0);
    // Higher accuracy keeps more frames: 2 gives three frames with blending, 1 gives two without,
    // and any other value falls to a single frame without blending.
    switch (preferences->GetEngineAccuracy())
    {
    case 2:
        controller_->SetBlending(true);
        controller_->SetFrameStackSize(3);
        break;
    case 1:
        controller_->SetBlending(false);
        controller_->SetFrameStackSize(2);
        break;
    default:
        controller_->SetBlending(false);
        controller_->SetFrameStackSize(1);
        break;
    }
    // Runs last so that a derived class can override the settings made above.
    configure(*controller_);
    newSource_ = true;
}

void RUDPreviewSourceBase::report(const wchar_t* what) const
{
    VisualSource* source = GetSource();
    ReportException(what, source ? std::wstring(source->GetPath().GetPath()) : std::wstring(L"<null>"));
}

// Needs a controller, which the callers check first. If resolving throws, the error is reported
// and the pin still receives whatever bitmap and texture the controller holds.
void RUDPreviewSourceBase::resolve(const wchar_t* what)
{
    try
    {
        controller_->ResolveTexture(context_.Properties());
    }
    catch (...)
    {
        report(what);
    }
    if (ZelBitmap* bitmap = controller_->GetBitmap())
        out_->SetContent(bitmap, controller_->GetTexture());
    else
        out_->SetTexture(controller_->GetTexture());
    newSource_ = false;
}

RUDPreviewSourceElement::RUDPreviewSourceElement(RUDPreviewContext& context)
    : RUDPreviewSourceBase(context, L"RUDPreviewSourceElement", &PreviewerData::mainController)
{
}

// A source name containing "Multi-language" gets a non-Latin sample, so that such a visual shows
// glyphs beyond the Latin ones. A null name takes the default text.
const wchar_t* RUDPreviewSourceElement::textFor(VisualSource& source)
{
    const wchar_t* name = source.GetPath().GetName();
    if (name && std::wstring(name).find(L"Multi-language") != std::wstring::npos)
        return L"\u30C6\u30AD\u30B9\u30C8 - \u6587\u672C";
    return L"Zentil Morvane";
}

// Applies the record to the controller in a fixed order: source, restart, loop range, start
// position, seek, then speed and volume, and finally the trigger for this time. A later step
// overrides an earlier one, so a seek wins over the start position chosen for a new source.
void RUDPreviewSourceElement::BeforeFrame(double& time)
{
    PreviewerData& data = context_.data;
    newSource_ = false;
    VisualSource* source = data.visual;
    bool retrigger = false;
    if (source != GetSource())
    {
        setSource(source);
        newSource_ = true;
    }
    else if (source)
    {
        retrigger = data.restartRequest && IsMovieOrFlash(*source);
        if (retrigger)
        {
            // Cleared in both records, because the graph copies the UI's record over its own at
            // the start of a frame and a request left there could fire again.
            data.restartRequest = false;
            if (context_.ui)
                context_.ui->restartRequest = false;
        }
    }
    if (source && controller_)
    {
        SourceController& c = *controller_;
        if (c.IsPaused())
            retrigger = retrigger || c.IsFinished();
        // Pausing is done with speed 0, so the controller is still triggered and keeps delivering
        // its picture.
        const float speed = data.state == PreviewerData::ST_Paused ? 0.0f : data.speed;
        const double duration = c.GetDuration();
        // The record holds the loop as fractions of the length: 0.25 and 0.75 of an 8 second movie
        // give a loop from 2 to 6 seconds.
        const double start = data.loopStart * duration;
        const double end = data.loopEnd * duration;
        c.SetLoop(start, start, end);
        if (retrigger)
        {
            out_->SetBitmap(c.GetBitmap());
            newSource_ = true;
            c.Retrigger();
        }
        else
            data.ended = c.IsFinished();
        // Playback begins at the end of the loop that it moves away from. With a loop from 2 to 6
        // seconds, a forward mode at speed 1 begins at 2 and at speed -1 begins at 6; a backward
        // mode at speed 1 begins at 6.
        if (newSource_)
            switch (data.playbackMode)
            {
            case LayerPlaybackMode_LoopForward:
            case LayerPlaybackMode_OnceForward:
            case LayerPlaybackMode_PingPong:
                c.SetPosition(speed > 0.0f ? start : end);
                break;
            case LayerPlaybackMode_LoopBackward:
            case LayerPlaybackMode_OnceBackward:
                c.SetPosition(speed < 0.0f ? start : end);
                break;
            default:
                break;
            }
        // A transition preview's bar moves the transition (the blender seeks it), not its picture.
        if (data.positionChanged && data.contentKind != PreviewerData::CK_Transition)
        {
            // The wanted position is a fraction of the whole length, not of the loop: 0.5 in an 8
            // second movie seeks to 4 seconds, wherever the loop lies.
            c.SetPosition(data.wantedPosition * duration);
            data.positionChanged = false;
            if (context_.ui)
                context_.ui->positionChanged = false;
        }
        c.SetLoopingMode(SourceController::LM_Loop);
        c.SetSpeed(speed);
        c.SetVolume(data.volume);
        try
        {
            c.Trigger(time, false);
        }
        catch (...)
        {
            report(L"source");
        }
    }
    frameTime_ = time;
    out_->ClearUpdate();
    noSource_ = source == nullptr;
}

// With no source, or once it has finished, the pin carries a null texture, so the elements behind
// must accept null; the effect hands it on as it is.
void RUDPreviewSourceElement::ProcessFrame()
{
    if (!noSource_ && controller_ && !controller_->IsFinished())
        resolve(L"source");
    else
        out_->SetTexture(nullptr);
}

// Predicts from the time saved in BeforeFrame, then reports the playing position. In a transition
// preview the position belongs to the blender, which writes its progress there, so this element
// must leave it alone.
void RUDPreviewSourceElement::AfterFrame()
{
    const bool transition = context_.data.contentKind == PreviewerData::CK_Transition;
    if (!controller_)
    {
        if (!transition)
            context_.data.position = 0.0;
        return;
    }
    try
    {
        controller_->TriggerPredict(frameTime_, context_.Properties());
    }
    catch (...)
    {
        report(L"source");
    }
    if (!transition)
        context_.data.position = controller_->GetPosition();
}

void RUDPreviewSourceElement::CleanUp()
{
    setSource(nullptr);
    if (context_.data.contentKind != PreviewerData::CK_Transition)
        context_.data.position = 0.0;
    frameTime_ = 0.0;
}

RUDPreviewExtraSourceForTransitionElement::RUDPreviewExtraSourceForTransitionElement(
    RUDPreviewContext& context)
    : RUDPreviewSourceBase(context, L"RUDPreviewExtraSourceForTransitionElement",
                           &PreviewerData::secondController)
{
}

const wchar_t* RUDPreviewExtraSourceForTransitionElement::textFor(VisualSource&)
{
    return L"Zentil";
}

// Set once per controller, as BeforeFrame here never touches speed or volume. The second picture
// loops at normal speed whatever the record's speed, and stays silent so that it is not heard over
// the main one.
void RUDPreviewExtraSourceForTransitionElement::configure(SourceController& controller)
{
    controller.SetSpeed(1.0f);
    controller.SetLoopingMode(SourceController::LM_Loop);
    controller.SetVolume(0.0f);
}

// Drops the pointer without releasing it, so an element that is initialised again must have been
// closed first.
bool RUDPreviewExtraSourceForTransitionElement::Init(GraphInitParams& params)
{
    background_ = nullptr;
    return RUDPreviewElement::Init(params);
}

void RUDPreviewExtraSourceForTransitionElement::Close()
{
    ClosePins();
    if (background_)
    {
        background_->Release();
        background_ = nullptr;
    }
    setSource(nullptr);
}

// Follows the second visual but ignores the record's loop, speed and seek requests, which concern
// the main source.
void RUDPreviewExtraSourceForTransitionElement::BeforeFrame(double& time)
{
    PreviewerData& data = context_.data;
    newSource_ = false;
    if (data.secondVisual != GetSource())
    {
        setSource(data.secondVisual);
        newSource_ = true;
    }
    if (GetSource() && controller_)
        try
        {
            controller_->Trigger(time, false);
        }
        catch (...)
        {
            report(L"source");
        }
    frameTime_ = time;
    out_->ClearUpdate();
    noSource_ = data.secondVisual == nullptr;
    // Fetched the first time a cell is shown without a second visual, then kept until Close;
    // stopping the preview does not drop it. A failed fetch leaves the pointer null and is tried
    // again next frame.
    if (noSource_ && data.contentKind == PreviewerData::CK_Cell && !background_)
        if (GPUTextureResource* background = GPUResourceService::Instance()->GetTextureResourceFromPool(
                Path(L"bitmap:AlphaBG.png"), 2, GPU::Vector3DI(0, 0, 0)))
        {
            // This count is paired with the Release in Close; change both together.
            ++background->referenceCount;
            background_ = background;
        }
}

void RUDPreviewExtraSourceForTransitionElement::ProcessFrame()
{
    if (noSource_ || !controller_)
    {
        // Outside a cell preview the result is null. The cast also turns a texture that is not
        // two-dimensional into null.
        GPU::Texture* texture =
            context_.data.contentKind == PreviewerData::CK_Cell && background_ && renderer_
                ? background_->GetTexture(*renderer_)
                : nullptr;
        out_->SetTexture(dynamic_cast<GPU::Texture2D*>(texture));
        return;
    }
    if (controller_->IsFinished())
        out_->SetTexture(nullptr);
    else
        resolve(L"source");
}

void RUDPreviewExtraSourceForTransitionElement::AfterFrame()
{
    if (GetSource() && controller_)
        try
        {
            controller_->TriggerPredict(frameTime_, context_.Properties());
        }
        catch (...)
        {
            report(L"source");
        }
}

// The effect ---------------------------------------------------------------------------------------

RUDPreviewEffectElement::RUDPreviewEffectElement(RUDPreviewContext& context)
    : RUDPreviewElement(context, L"RUDPreviewEffectElement"), out_(AddPin(PD_Output)), in_(AddPin(PD_Input))
{
}

RUDPreviewEffectElement::~RUDPreviewEffectElement()
{
    deleteProcessor();
}

// Takes ownership and leaves the name as it was. Unless setFXName also supplies the current
// effect's name, the next active BeforeFrame replaces this processor.
void RUDPreviewEffectElement::setProcessor(Processor* processor)
{
    processor_.reset(processor);
}

// A started processor is stopped before it is destroyed. Clearing the name makes BeforeFrame build
// a new one, even for the same effect.
void RUDPreviewEffectElement::deleteProcessor()
{
    if (processor_)
        processor_->Stop();
    processor_.reset();
    name_.clear();
}

// A processor that fails to start is dropped, yet the result is still true: the element then shows
// its input instead of keeping the graph from running.
bool RUDPreviewEffectElement::Start(double& time)
{
    name_.clear();
    if (processor_ && renderer_ && !processor_->Start(*renderer_, time))
        processor_.reset();
    return true;
}

void RUDPreviewEffectElement::Stop()
{
    deleteProcessor();
    target_.reset();
}

void RUDPreviewEffectElement::Close()
{
    ClosePins();
    Stop();
}

void RUDPreviewEffectElement::BeforeFrame(double& time)
{
    Effect* effect = context_.data.GetEffect();
    if (!effect || !context_.Active() || !renderer_)
    {
        deleteProcessor();
        passThrough_ = true;
        return;
    }
    // The name is the cache key and is stored even if creating or starting fails. A failing effect
    // is therefore tried once, not on every frame, and its input is shown until another effect is
    // chosen or the processor is deleted.
    if (name_ != effect->GetName())
    {
        deleteProcessor();
        processor_.reset(effect->CreateProcessor());
        ++made_;
        name_ = effect->GetName();
        if (processor_ && !processor_->Start(*renderer_, time))
            processor_.reset();
    }
    if (processor_)
        processor_->BeforeFrame(time);
    passThrough_ = false;
}

void RUDPreviewEffectElement::ProcessFrame()
{
    // Gives back last frame's target before a new one is allocated. The new one stays in target_
    // after this method returns, because the elements behind still read it through the pin.
    target_.reset();
    if (passThrough_)
        return out_->Transfer(*in_);
    out_->ClearUpdate();
    Effect* effect = context_.data.GetEffect();
    GPU::Texture2D* in = in_->GetTexture();
    if (!effect || !processor_ || !in)
        return out_->SetTexture(in);
    // The record has room for four parameters: an effect with six gets the first four, one with
    // two gets two.
    const int count = std::min(effect->GetParameterCount(), 4);
    const RenderTargetProperties properties = context_.Properties();
    try
    {
        // Such a processor returns a texture of its own, so no target is taken from the pool; null
        // from it means the input is shown.
        if (processor_->ProvidesOwnOutput())
        {
            GPU::Texture2D* own =
                processor_->ProcessFrame(*renderer_, in, properties, count, context_.data.effectParameters);
            out_->SetTexture(own ? own : in);
            return;
        }
        target_ = RenderTargetPool::Instance()->Allocate(properties);
        if (target_ && processor_->ProcessFrame(*renderer_, target_.get(), in, properties, count,
                                                context_.data.effectParameters))
            out_->SetTexture(target_.get());
        else
        {
            target_.reset();
            out_->SetTexture(in);
        }
    }
    catch (...)
    {
        ReportException(L"effect", name_);
        out_->SetTexture(in);
    }
}

void RUDPreviewEffectElement::AfterFrame()
{
    if (processor_)
        processor_->AfterFrame();
}

// The masking ---------------------------------------------------------------------------------------

RUDPreviewMaskingElement::RUDPreviewMaskingElement(RUDPreviewContext& context)
    : RUDMaskingElement(values, std::wstring(L"RUDPreviewMaskingElement"), &context.renderLayerSlot),
      context_(context)
{
}

// Copies colour and mask into the private layer that the base class reads, writing just those
// values that differ. The base call comes last so that it works with this frame's values.
void RUDPreviewMaskingElement::BeforeFrame(double& time)
{
    const PreviewerData& data = context_.data;
    // The layer sits in a base class listed before RUDMaskingElement, so it is already constructed
    // when the constructor passes it on. As a plain member it would not be.
    PropertyList& list = values.GetPropertyList();
    const std::pair<int, float> wanted[] = {
        {MakeFourCC("RED_"), data.red},       {MakeFourCC("GREN"), data.green},
        {MakeFourCC("BLUE"), data.blue},      {MakeFourCC("MSKC"), data.maskCentre},
        {MakeFourCC("MSKW"), data.maskWidth}, {MakeFourCC("MSKS"), data.maskSmoothing}};
    for (const auto& [id, value] : wanted)
        if (ControlVariable* v = list.FindControlVariable(id))
            if (v->GetFloat() != value)
                v->SetFloat(value);
    if (values.GetMaskingMode() != data.maskingMode)
        values.SetMaskingMode(data.maskingMode);
    RUDMaskingElement::BeforeFrame(time);
}

// The order of the tests matters. Red at 0.5 makes the element run on any GPU level, even without
// a mask; with all colours at 1, a mask runs at level 2 and is bypassed at level 1.
bool RUDPreviewMaskingElement::shouldByPass()
{
    const PreviewerData& data = context_.data;
    if (data.contentKind != PreviewerData::CK_Cell || !context_.Active())
        return true;
    if (data.red != 1.0f || data.green != 1.0f || data.blue != 1.0f)
        return false;
    if (data.maskingMode == MM_None)
        return true;
    return GPULevelService::Instance()->GetLevel() < 2;
}

// The blender ---------------------------------------------------------------------------------------

RUDPreviewBlenderElement::RUDPreviewBlenderElement(RUDPreviewContext& context)
    : RUDPreviewElement(context, L"RUDPreviewBlenderElement"), out_(AddPin(PD_Output)),
      inA_(AddPin(PD_Input)), inB_(AddPin(PD_Input))
{
}

RUDPreviewBlenderElement::~RUDPreviewBlenderElement()
{
    deleteProcessor();
}

// The fade is the clock of a transition preview: it starts at 0 and heads for 1. BeforeFrame
// passes input B through as long as there is none.
bool RUDPreviewBlenderElement::Init(GraphInitParams& params)
{
    RUDPreviewElement::Init(params);
    fade_ = std::make_unique<FrameFade>(kLoopSeconds, 0.0f, 1.0f, 0.0f);
    fade_->GoToValue(0.0f);
    fade_->FadeToValue(1.0f, kLoopSeconds);
    return true;
}

void RUDPreviewBlenderElement::setProcessor(Processor* processor)
{
    processor_.reset(processor);
}

void RUDPreviewBlenderElement::deleteProcessor()
{
    if (processor_)
        processor_->Stop();
    processor_.reset();
    name_.clear();
    parameterCount_ = 0;
}

float RUDPreviewBlenderElement::GetProgress() const
{
    return fade_ ? fade_->GetValue() : 0.0f;
}

// Picks the transition and moves the fade. A transition preview with none chosen passes input B
// through, whereas a cell falls back to the library's first transition, since it needs a processor
// to be laid over its background.
void RUDPreviewBlenderElement::BeforeFrame(double& time)
{
    PreviewerData& data = context_.data;
    const bool cell = data.contentKind == PreviewerData::CK_Cell;
    const bool transition = data.contentKind == PreviewerData::CK_Transition && data.transition;
    if (!context_.Active() || !(cell || transition) || !renderer_ || !fade_)
    {
        deleteProcessor();
        passThrough_ = true;
        return;
    }
    Transition* chosen = data.transition;
    if (!chosen)
        chosen = TransitionLibrary::Instance()->FindByIndex(0);
    // In a transition preview the source element leaves this flag set on purpose, so the seek
    // lands here and moves the progress.
    if (data.positionChanged)
    {
        fade_->GoToValue(data.wantedPosition);
        data.positionChanged = false;
        if (context_.ui)
            context_.ui->positionChanged = false;
    }
    else if (fade_->GetValue() >= 0.99999f && data.state == PreviewerData::ST_Playing)
        fade_->GoToValue(0.0f);
    if (data.state == PreviewerData::ST_Playing)
        fade_->FadeToValue(1.0f, kLoopSeconds);
    else
        fade_->FadeToValue(fade_->GetValue(), kLoopSeconds);
    fade_->OnIdle(time);
    if (!chosen)
    {
        deleteProcessor();
        passThrough_ = true;
        return;
    }
    if (name_ != chosen->GetName())
    {
        deleteProcessor();
        processor_.reset(chosen->CreateProcessor());
        name_ = chosen->GetName();
        // Must follow deleteProcessor, which sets the count to 0.
        parameterCount_ = chosen->GetParameterCount();
        if (processor_ && !processor_->Start(*renderer_, time))
            processor_.reset();
    }
    if (processor_)
        processor_->BeforeFrame(time);
    passThrough_ = false;
}

void RUDPreviewBlenderElement::ProcessFrame()
{
    target_.reset();
    auto* processor = dynamic_cast<TransitionProcessor*>(processor_.get());
    // The cast gives null both when there is no processor and when it is not a transition
    // processor; either way input B is handed on with its bitmap and texture.
    if (passThrough_ || !processor)
        return out_->SetContent(inB_->GetBitmap(), inB_->GetTexture());
    out_->ClearUpdate();
    PreviewerData& data = context_.data;
    GPUResourceService* resources = GPUResourceService::Instance();
    GPU::Texture2D* a = inA_->GetTexture();
    GPU::Texture2D* b = inB_->GetTexture();
    // A missing or finished source arrives as null, and black stands in so that the processor gets
    // two real textures.
    if (!a)
        a = resources->blackTexture;
    if (!b)
        b = resources->blackTexture;
    RenderTargetPool* pool = RenderTargetPool::Instance();
    // The blend uses the pool's default size, not that of the preview layer, and the rectangle
    // passed below spans that same size.
    const RenderTargetProperties& properties = pool->GetDefaultProperties();
    target_ = pool->Allocate(properties);
    if (!target_)
        return out_->SetTexture(b);
    processor->SetCopyMode(static_cast<BlenderCopyMode>(data.copyMode));
    // A cell stays at 1, the far end of the transition, where input B has fully arrived. A
    // transition preview takes the fade's value and reports it as the position, so a fade at 0.4
    // gives position 0.4.
    float progress = 1.0f;
    if (data.contentKind == PreviewerData::CK_Transition)
    {
        progress = fade_->GetValue();
        data.position = progress;
    }
    const GPU::Vector4DF full(0, 0, 1, 1);
    try
    {
        processor->ProcessFrame(
            *renderer_, target_.get(), a, b, properties, progress, data.transparency, full, full,
            GPU::Vector2DI(0, 0), properties.size, GPU::Vector2DF(0.0f, 0.0f),
            GPU::Vector2DF(static_cast<float>(properties.size.x), static_cast<float>(properties.size.y)),
            std::min(parameterCount_, 4), data.transitionParameters);
        out_->SetTexture(target_.get());
    }
    catch (...)
    {
        ReportException(L"transition", name_);
        // After a failure input B is shown, so the preview falls back to the processed picture.
        out_->SetTexture(b);
    }
}

void RUDPreviewBlenderElement::AfterFrame()
{
    if (processor_)
        processor_->AfterFrame();
}

void RUDPreviewBlenderElement::Stop()
{
    deleteProcessor();
    target_.reset();
}

// Resets the position for a transition preview; for other content the main source element does so
// in its own CleanUp.
void RUDPreviewBlenderElement::CleanUp()
{
    Stop();
    if (context_.data.contentKind == PreviewerData::CK_Transition)
        context_.data.position = 0.0;
}

// Without the fade BeforeFrame passes input B through, so Init must run again before anything is
// blended.
void RUDPreviewBlenderElement::Close()
{
    ClosePins();
    Stop();
    fade_.reset();
}
