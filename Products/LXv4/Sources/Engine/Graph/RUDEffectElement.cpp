/*
 * Runs a layer's effect once per frame and puts on the output pin the processor's own texture, a
 * pool target it drew into, or the input picture with a colour stage still to be applied.
 * BeforeFrame matches the processor to the effect and decides the bypass, and ProcessFrame then
 * draws or defers. A deferred stage lives only until AfterFrame: it is either read through
 * GetPendingColourStage or drawn by ResolveColourStage. The record in info_ is shared by pointer
 * with the layers, so Stop and Close detach it before deleting it. The deck B subclass moves that
 * record to another slot and adds a bypass of its own.
 */
#include "Graph/RUDEffectElement.h"

#include <algorithm>
#include <exception>

#include "Effects/Effect.h"
#include "Effects/Processor.h"
#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Preferences.h"

RUDEffectElement::RUDEffectElement(Layer& layer, RenderLayerEngine** renderLayer, const wchar_t* name)
    : RUDElement(layer, NameFor(name, layer)), renderLayer_(renderLayer), out_(AddPin(PD_Output)),
      in_(AddPin(PD_Input))
{
}

// Both slots are checked by hand because a base destructor no longer reaches the subclass's
// SetFXInfoToLayer, so it could not tell which slot holds this record.
RUDEffectElement::~RUDEffectElement()
{
    // The layer list may be gone at the end of the run: only the copy is detached here.
    if (info_)
    {
        if (info_->processor)
        {
            info_->processor->Stop();
            delete info_->processor;
        }
        // The copy is shared with the other deck's effect element: only this element's record goes.
        if (layer_.GetFXInfo() == info_)
            layer_.SetFXInfo(nullptr);
        if (layer_.GetFXAltInfo() == info_)
            layer_.SetFXAltInfo(nullptr);
        delete info_;
    }
}

Processor* RUDEffectElement::getProcessor()
{
    return info_ ? info_->processor : nullptr;
}

void RUDEffectElement::setProcessor(Processor* processor)
{
    if (info_)
        info_->processor = processor;
}

std::wstring RUDEffectElement::getFXName()
{
    return info_ ? info_->name : std::wstring();
}

void RUDEffectElement::setFXName(const wchar_t* name)
{
    if (info_)
        info_->name = name ? name : L"";
}

void RUDEffectElement::SetFXInfoToLayer(RUDEffectInfo* info)
{
    layer_.SetFXInfo(info);
    // The UI reads the record from the live layer; it is written there under the model lock like
    // every other engine write to the live layers.
    ModelLock lock(false);
    LayerList::Instance()->GetLayer(layer_.GetIndex()).SetFXInfo(info);
}

RUDEffectInfo* RUDEffectElement::GetFXInfoFromLayer()
{
    return static_cast<RUDEffectInfo*>(layer_.GetFXInfo());
}

// Empties the record but leaves it attached to the layers. The processor pointer is nulled before
// the processor is stopped and deleted, so info_ never leads to a dying object, and the cleared
// name makes BeforeFrame build again if an effect is still wanted.
void RUDEffectElement::stopProcessor()
{
    if (!info_)
        return;
    if (Processor* processor = info_->processor)
    {
        info_->processor = nullptr;
        processor->Stop();
        delete processor;
    }
    info_->name.clear();
}

bool RUDEffectElement::Start(double& time)
{
    RUDEffectInfo* info = GetFXInfoFromLayer();
    // A missing record, or one that belongs to another element, is left alone; BeforeFrame sorts
    // out the attachment later.
    if (!info || info != info_)
        return true;
    info_->name.clear();
    if (info_->processor && renderer_ && !info_->processor->Start(*renderer_, time))
    {
        delete info_->processor;
        info_->processor = nullptr;
    }
    return true;
}

void RUDEffectElement::BeforeFrame(double& time)
{
    Effect* effect = layer_.GetEffect();
    // The copy carries the record the live layer had at the copy; a layer reset drops it there.
    if (info_ && GetFXInfoFromLayer() != info_)
        SetFXInfoToLayer(info_);
    // An unwanted processor is handled as if the layer had no effect, so the last branch below
    // frees it while the record stays.
    if (!wantsProcessor())
        effect = nullptr;
    // Effects are compared by name, so a different effect object with the same name keeps the
    // running processor.
    if (effect && (!info_ || info_->name != effect->GetName()))
    {
        // The old processor is gone before the new one exists.
        stopProcessor();
        if (!info_)
        {
            info_ = new RUDEffectInfo;
            SetFXInfoToLayer(info_);
        }
        Processor* processor = renderer_ ? effect->CreateProcessor() : nullptr;
        info_->processor = processor;
        // The name is stored even when no processor was created. Creation is then not repeated
        // every frame, and the element stays bypassed until the effect changes or the name is
        // cleared.
        info_->name = effect->GetName();
        if (processor)
            processor->Start(*renderer_, time);
    }
    else if (!effect)
        stopProcessor();
    if (Processor* processor = getProcessor())
        processor->BeforeFrame(time);
    // Has to come after the processor work above, because shouldByPass asks whether a processor
    // exists.
    bypass_ = shouldByPass();
}

bool RUDEffectElement::shouldByPass()
{
    // A layer at transparency 0 normally skips its effect, but preview style 2 keeps it running.
    // In either case a stopped or paused layer passes its input through.
    const bool shown = layer_.GetTransparency() != 0.0f || Preferences::Instance()->GetPreviewStyle() == 2;
    return !(shown && getProcessor() && layer_.IsRunning() && !layer_.IsPaused());
}

// Meant to be called from inside a catch block: it rethrows the exception being handled to learn
// its type and message. The dump is written whichever branch did the logging.
void RUDEffectElement::reportException() const
{
    const std::wstring name = info_ ? info_->name : std::wstring();
    try
    {
        if (std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown exception for %ls %ls", L"effect", name.c_str());
    }
    catch (const std::exception& e)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s] for %ls %ls", e.what(), L"effect",
                       name.c_str());
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown exception for %ls %ls", L"effect", name.c_str());
    }
    Breakpad::Dump();
}

void RUDEffectElement::ProcessFrame()
{
    target_.reset();
    // Forgotten before any early return, so a stage from an earlier frame cannot be matched with
    // this frame's picture.
    stageInput_ = nullptr;
    RenderLayerEngine* renderLayer = renderLayer_ ? *renderLayer_ : nullptr;
    if (bypass_ || !renderLayer)
        return Forward(*out_, *in_);
    out_->ClearUpdate();
    Effect* effect = layer_.GetEffect();
    Processor* processor = getProcessor();
    if (!effect || !processor)
        return Forward(*out_, *in_);
    GPU::Texture2D* in = in_->GetTexture();
    // The effect still runs when there is no input, drawing over a transparent picture.
    if (!in)
        in = GPUResourceService::Instance()->transparentTexture;
    // At most four parameters are passed on: an effect with six gets 4 and one with two gets 2.
    const int count = std::min(effect->GetParameterCount(), 4);
    float* parameters = layer_.GetEffectParamArray();
    const RenderTargetProperties properties = renderLayer->GetRenderTargetProperties();
    try
    {
        // Such a processor supplies the texture itself, so no pool target is taken. A null result
        // falls back to the unchanged input.
        if (processor->ProvidesOwnOutput())
        {
            GPU::Texture2D* own = processor->ProcessFrame(*renderer_, in, properties, count, parameters);
            if (own)
                out_->SetTexture(own);
            else
                Forward(*out_, *in_);
            return;
        }
        // A colour-only effect over a picture drawn texel for pixel: the blender mixes the
        // picture through the effect's stage, in its batch, and this pass is not drawn.
        if (allowStage_ && in->GetSize() == properties.size &&
            processor->GetColourStage(count, parameters, stage_) && stage_.function)
        {
            // The picture's address is the key to the pending stage. The output carries the
            // picture without the effect, so whoever draws it must either apply the stage or call
            // ResolveColourStage first.
            stageInput_ = in;
            out_->SetTexture(in);
            return;
        }
        target_ = RenderTargetPool::Instance()->Allocate(properties);
        if (target_ && processor->ProcessFrame(*renderer_, target_.get(), in, properties, count, parameters))
            out_->SetTexture(target_.get());
        else
        {
            // Nothing usable was drawn, so the target is given up at once and the input goes out
            // unchanged.
            target_.reset();
            Forward(*out_, *in_);
        }
    }
    catch (...)
    {
        reportException();
    }
}

const ColourStage* RUDEffectElement::GetPendingColourStage(const GPU::Texture2D* picture) const
{
    // Compared by address, so any other picture, or a null one, gets no stage. The pointer
    // returned refers to this element's own stage_, which a later ProcessFrame may overwrite.
    return stageInput_ && picture == stageInput_ ? &stage_ : nullptr;
}

GPU::Texture2D* RUDEffectElement::ResolveColourStage()
{
    GPU::Texture2D* in = stageInput_;
    // Nothing is pending, for example on a second call in the same frame, so the picture already
    // on the output pin is returned.
    if (!in)
        return out_->GetTexture();
    // Cleared before drawing, so GetPendingColourStage stops offering the stage and the effect
    // cannot be applied twice, even if the pass below fails.
    stageInput_ = nullptr;
    RenderLayerEngine* renderLayer = renderLayer_ ? *renderLayer_ : nullptr;
    Processor* processor = getProcessor();
    Effect* effect = layer_.GetEffect();
    if (!renderLayer || !processor || !effect)
        return in;
    const int count = std::min(effect->GetParameterCount(), 4);
    const RenderTargetProperties properties = renderLayer->GetRenderTargetProperties();
    try
    {
        target_ = RenderTargetPool::Instance()->Allocate(properties);
        if (target_ && processor->ProcessFrame(*renderer_, target_.get(), in, properties, count,
                                               layer_.GetEffectParamArray()))
        {
            // The pin is updated too, so later readers of the output get the drawn picture and not
            // the raw input.
            out_->SetTexture(target_.get());
            return target_.get();
        }
        target_.reset();
    }
    catch (...)
    {
        reportException();
    }
    // Reached when the allocation or the draw failed or threw: the picture is shown without its
    // effect.
    return in;
}

void RUDEffectElement::AfterFrame()
{
    // A stage taken into a batch was copied there; none is left for the next frame.
    stageInput_ = nullptr;
    if (Processor* processor = getProcessor())
        processor->AfterFrame();
}

void RUDEffectElement::Stop()
{
    stopProcessor();
    if (info_)
    {
        // Detached before the delete, so neither layer is left pointing at a freed record. The
        // call is virtual, so a deck B element clears its own slot.
        SetFXInfoToLayer(nullptr);
        delete info_;
        info_ = nullptr;
    }
    target_.reset();
    stageInput_ = nullptr;
}

void RUDEffectElement::Close()
{
    ClosePins();
    target_.reset();
    stageInput_ = nullptr;
    // After Stop the record is already gone and this is skipped; it does the same teardown for an
    // element closed without being stopped.
    if (info_)
    {
        stopProcessor();
        SetFXInfoToLayer(nullptr);
        delete info_;
        info_ = nullptr;
    }
}

RUDAltEffectElement::RUDAltEffectElement(Layer& layer, RenderLayerEngine** renderLayer)
    : RUDEffectElement(layer, renderLayer, L"RUDAltEffectElement")
{
}

bool RUDAltEffectElement::shouldByPass()
{
    // The flag starts out true, so a deck B element passes its input through until
    // BypassFullProcessing(false) is called. The same flag drives wantsProcessor, so setting it
    // again also frees the processor at the next BeforeFrame.
    return bypassFullProcessing_ || RUDEffectElement::shouldByPass();
}

void RUDAltEffectElement::SetFXInfoToLayer(RUDEffectInfo* info)
{
    // With a slot of its own, the deck B record can sit beside deck A's on the same layer copy
    // without either element overwriting the other's.
    layer_.SetFXAltInfo(info);
    ModelLock lock(false);
    LayerList::Instance()->GetLayer(layer_.GetIndex()).SetFXAltInfo(info);
}

RUDEffectInfo* RUDAltEffectElement::GetFXInfoFromLayer()
{
    return static_cast<RUDEffectInfo*>(layer_.GetFXAltInfo());
}
