/*
 * Mixes one layer's picture (input B) over the layers below it, either into the render zones of
 * its render layer or, in mixer mode, into a single pool target over input A. BeforeFrame settles
 * the fade level, transparency and transition processor, and ProcessFrame reads them, so
 * BeforeFrame must run first. The processor sits in a record this element owns, to which the layer
 * copy and the live layer both point. Fade levels travel back to the cells through a fixed ring of
 * message slots, filled by queueFade and emptied by DrainFadeMessages.
 */
#include "Graph/RUDBlenderElement.h"

#include <algorithm>

#include "Effects/Effect.h"
#include "GPU/GPUResourceService.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPU/RenderTargetPool.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDEffectElement.h"
#include "Graph/RUDGraph.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Services/VisualSources/VisualSource.h"
#include "Transitions/Transition.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/TransitionProcessor.h"

namespace
{
float LayerValue(Layer& layer, int id, float fallback)
{
    WatchedVariable* variable = layer.FindVariable(id);
    return variable ? variable->GetFloat() : fallback;
}

bool MixerMode()
{
    return RUDGraph::Instance()->IsApplicationInMixerMode();
}
} // namespace

RUDBlenderElement::RUDBlenderElement(Layer& layer, RenderLayerEngine** renderLayer)
    : RUDElement(layer, NameFor(L"RUDBlenderElement", layer)), out_(AddPin(PD_Output)),
      inA_(AddPin(PD_Input)), inB_(AddPin(PD_Input)), renderLayer_(renderLayer)
{
}

RUDBlenderElement::~RUDBlenderElement()
{
    // The layer list may be gone at the end of the run: only the copy is detached here.
    deleteProcessor();
    if (info_)
        layer_.SetTXInfo(nullptr);
    delete info_;
}

bool RUDBlenderElement::Init(GraphInitParams& params)
{
    RUDElement::Init(params);
    fade_ = std::make_unique<FrameFade>(0.0, 0.0f, 1.0f, 0.0f);
    fade_->GoToValue(0.0f);
    fadeQueue_ = std::make_unique<FifoMessenger>(kFadeSlots);
    fadeMessages_ = std::make_unique<FadeMessage[]>(kFadeSlots);
    fadeWriteIndex_ = 0;
    return true;
}

Processor* RUDBlenderElement::getProcessor()
{
    return info_ ? info_->processor : nullptr;
}

void RUDBlenderElement::setProcessor(Processor* processor)
{
    if (info_)
        info_->processor = processor;
}

std::wstring RUDBlenderElement::getTXName()
{
    return info_ ? info_->name : std::wstring();
}

void RUDBlenderElement::setTXName(const std::wstring& name)
{
    if (info_)
        info_->name = name;
}

// Frees the processor but keeps the record, since both layers still point to it. BeforeFrame fills
// the same record again when it makes the next processor.
void RUDBlenderElement::deleteProcessor()
{
    if (!info_ || !info_->processor)
        return;
    info_->processor->Stop();
    delete info_->processor;
    info_->processor = nullptr;
    info_->name.clear();
}

void RUDBlenderElement::attachInfo()
{
    layer_.SetTXInfo(info_);
    // The live layer's run state is copied over the layer copy every frame, so it carries the
    // record too; it is written under the model lock like every other engine write to it.
    ModelLock lock(false);
    LayerList::Instance()->GetLayer(layer_.GetIndex()).SetTXInfo(info_);
}

bool RUDBlenderElement::Start(double& time)
{
    time_ = time;
    if (info_)
    {
        // The empty name no longer matches a named transition, so the next BeforeFrame replaces
        // the processor with a fresh one.
        info_->name.clear();
        if (info_->processor && !info_->processor->Start(*renderer_, time))
        {
            delete info_->processor;
            info_->processor = nullptr;
        }
    }
    return true;
}

// Hands one fade level to the UI without waiting. The slot's queued flag says who owns it: clear
// means this side may write, set means the reader may still be using it. The cell is named by bank
// set, bank and index, not by pointer, so the reader looks it up afresh.
void RUDBlenderElement::queueFade(LXv4::Cell& cell, float level)
{
    FadeMessage& slot = fadeMessages_[fadeWriteIndex_];
    // The slot still waits for the UI: the queue is full, and a queued message is never
    // overwritten. The next frame whose level still differs tries again.
    if (slot.queued.load(std::memory_order_acquire))
    {
        ++droppedFades_;
        return;
    }
    slot.bankSetType = static_cast<int>(cell.GetBankSetType());
    slot.bankIndex = cell.GetBankIndex();
    slot.cellIndex = cell.GetCellIndex();
    slot.level = level;
    // Set before the push, because the reader may pop the message and clear the flag at once.
    // Setting it afterwards could mark a slot that was already read as waiting, and the ring would
    // stay blocked there.
    slot.queued.store(true, std::memory_order_release);
    if (!fadeQueue_->PushMessage(&slot))
    {
        // The message never got into the queue, so no reader will clear the flag. The write index
        // stays put and the next call uses this slot again.
        slot.queued.store(false, std::memory_order_release);
        ++droppedFades_;
        return;
    }
    fadeWriteIndex_ = (fadeWriteIndex_ + 1) % kFadeSlots;
}

// Empties the queue on the reader's side and writes each level to the cell the resolver finds. A
// message whose cell is not found is dropped, but its slot is still given back.
void RUDBlenderElement::DrainFadeMessages(const CellResolver& resolver)
{
    if (!fadeQueue_)
        return;
    while (Message* message = fadeQueue_->PopMessage())
    {
        auto* fade = static_cast<FadeMessage*>(message);
        LXv4::Cell* cell = resolver ? resolver(fade->bankSetType, fade->bankIndex, fade->cellIndex) : nullptr;
        // The level is copied out before the flag is cleared, because from then on queueFade may
        // overwrite the slot.
        const float level = fade->level;
        fade->queued.store(false, std::memory_order_release);
        if (!cell)
            continue;
        if (WatchedVariable* variable = cell->FindVariable(VarID::FADE))
            if (variable->GetFloat() != level)
                variable->SetFloat(level);
    }
}

void RUDBlenderElement::BeforeFrame(double& time)
{
    time_ = time;
    const bool mixer = MixerMode();
    // Mixer mode has no cell fade: the layer's weight comes from its transparency alone.
    if (mixer)
        fadeLevel_ = 1.0f;
    else if (LXv4::Cell* cell = layer_.GetCell())
    {
        const float layerFade = LayerValue(layer_, VarID::FADE, 0.0f);
        // A new cell starts from the layer's own FADE value, not from where the previous cell's
        // fade had got to.
        if (cell != lastCell_)
            fade_->SetValue(layerFade);
        lastCell_ = cell;
        const float target = LayerValue(layer_, VarID::TRIGGERED, 0.0f) > 0.0f ? 0.0f : 1.0f;
        const bool hasTransition = layer_.GetTransition() != nullptr;
        // A FADETIME of 0.2 gives a fade time of 2.0, in the same unit as the frame time. Without
        // a transition the fade time is 0 and the level jumps to its target.
        const double fadeTime = hasTransition ? LayerValue(layer_, VarID::FADETIME, 0.0f) * 10.0 : 0.0;
        fade_->FadeToValue(target, fadeTime);
        fade_->OnIdle(time);
        fadeLevel_ = hasTransition && fadeTime != 0.0 ? fade_->GetValue() : target;
        // The level is compared with the layer's FADE and not with the last one sent, so a dropped
        // message is made up for on a later frame.
        if (fadeLevel_ != layerFade && fadeQueue_)
            queueFade(*cell, fadeLevel_);
    }
    else
    {
        lastCell_ = nullptr;
        fade_->SetValue(std::max(0.0f, fade_->GetMinimum()));
        // Still advanced without a cell, so that its last time stays current. Otherwise the first
        // frame of the next cell would step by the whole gap at once.
        fade_->OnIdle(time);
    }

    transparency_ = layer_.GetTransparency();
    // In mixer mode RUDAltBlenderElement blends the deck B layers, so here they get no weight.
    if (mixer && layer_.GetDeck() == DeckSelector_B)
        transparency_ = 0.0f;

    // The library's first transition serves both mixer mode and a layer that has no transition of
    // its own, so a plain mix also has a processor.
    Transition* transition = mixer ? nullptr : layer_.GetTransition();
    if (!transition)
        transition = TransitionLibrary::Instance()->FindByIndex(0);
    if (transition)
    {
        parameterCount_ = transition->GetParameterCount();
        // The name tells whether the processor still belongs to the current transition. On a
        // change the old one is stopped and deleted here, and a new one is made below in the same
        // frame.
        if (info_ && info_->name != transition->GetName())
            deleteProcessor();
        if (!info_)
        {
            info_ = new RUDEffectInfo;
            attachInfo();
        }
        // Without a renderer, or when CreateProcessor gives null, the record stays without a
        // processor and the next frame tries again.
        if (!info_->processor && renderer_)
        {
            info_->processor = transition->CreateProcessor();
            info_->name = transition->GetName();
            if (info_->processor)
                info_->processor->Start(*renderer_, time);
        }
    }
    else
    {
        parameterCount_ = 0;
        deleteProcessor();
    }
    if (Processor* processor = getProcessor())
        processor->BeforeFrame(time);
}

bool RUDBlenderElement::hasAlpha() const
{
    VisualSource* source = layer_.GetSource();
    Effect* effect = layer_.GetEffect();
    return (source && source->HasAlphaChannel()) || (effect && effect->DoesGenerateAlpha());
}

// Asks what the pictures hold, where hasAlpha asks whether an alpha channel exists. A source with
// such a channel can pass here and still fail there; a missing source counts as opaque.
bool RUDBlenderElement::showsOpaquePictures() const
{
    VisualSource* source = layer_.GetSource();
    Effect* effect = layer_.GetEffect();
    return (!source || source->HasOpaquePictures()) && !(effect && effect->DoesGenerateAlpha());
}

// The caller chooses what counts as alpha, so the same geometry test serves both the strict check
// with hasAlpha and the wider one with showsOpaquePictures. Position, rotation and size are
// compared exactly, so the smallest move or scaling makes it false.
bool RUDBlenderElement::isOpaqueAndUnmoved(bool alpha) const
{
    const GPU::Vector3DF position = layer_.GetPosition();
    const GPU::Vector3DF rotation = layer_.GetRotation();
    const GPU::Vector2DF size = layer_.GetSize();
    return !alpha && layer_.GetMaskingMode() == 0 && position.x == 0 && position.y == 0 && position.z == 0 &&
           rotation.x == 0 && rotation.y == 0 && rotation.z == 0 && size.x == 1 && size.y == 1 &&
           layer_.GetShape() == 0;
}

// A layer with neither source nor effect counts as fully transparent, whatever its transparency
// setting.
bool RUDBlenderElement::CheckByPassAble()
{
    const float transparency = layer_.GetSource() || layer_.GetEffect() ? layer_.GetTransparency() : 0.0f;
    return !hasAlpha() && transparency == 0.0f;
}

bool RUDBlenderElement::CanDraw()
{
    return layer_.GetTransition() || TransitionLibrary::Instance()->FindByIndex(0);
}

void RUDBlenderElement::ProcessFrame()
{
    out_->ClearUpdate();
    copyMode_ = layer_.GetCopyMode();
    // The output was cleared just before, so last frame's target can go back to the pool.
    mixerTarget_.reset();
    if (MixerMode())
        processFrameInDefautRenderTarget(hasAlpha());
    else
        processFrameInRenderZones(hasAlpha());
}

// For each zone the cheapest way is tried first: join the batch below, draw onto the picture
// below, begin a new batch, and last a full pass into another target. Each success ends the work
// for that zone, so the order of these attempts matters.
void RUDBlenderElement::processFrameInRenderZones(bool alpha)
{
    auto* processor = dynamic_cast<TransitionProcessor*>(getProcessor());
    RUDLayerElement* element = RUDGraph::Instance()->GetLayerElement(layer_.GetIndex());
    const bool finished = element && element->IsMovieFinished();
    RenderLayerEngine* renderLayer = renderLayer_ ? *renderLayer_ : nullptr;
    GPU::RenderTarget2D* result = nullptr;
    if ((alpha || transparency_ != 0.0f) && layer_.IsRunning() && !layer_.IsPaused() && renderLayer &&
        processor && !finished)
    {
        GPU::Texture2D* transparent = GPUResourceService::Instance()->transparentTexture;
        const GPU::Vector3DF position = layer_.GetPosition();
        const GPU::Vector2DF size = layer_.GetSize();
        const GPU::Vector4DF full(0, 0, 1, 1);
        const bool opaque = isOpaqueAndUnmoved(alpha);
        // Covers the zones it fills whole: an alpha channel that holds 255 throughout counts.
        const bool covers = isOpaqueAndUnmoved(!showsOpaquePictures());
        RUDEffectElement* effect = element ? element->GetEffect() : nullptr;
        for (RenderZoneEngine* zone : renderLayer->zones)
        {
            if (!zone)
                continue;
            GPU::Texture2D* b = inB_->GetTexture();
            // The layer's colour-only effect left to this mix: taken into a batch, or drawn now
            // where the layer is mixed otherwise.
            const ColourStage* stage = effect ? effect->GetPendingColourStage(b) : nullptr;
            // Draws the effect's waiting colour stage now and takes its result as input B.
            // Clearing the stage makes a second call do nothing, so it can be called before each
            // path that takes no stage.
            auto withoutStage = [&]
            {
                if (stage)
                    b = effect->ResolveColourStage();
                stage = nullptr;
            };
            processor->SetCopyMode(static_cast<BlenderCopyMode>(copyMode_));
            auto drawnInto = [&](GPU::RenderTarget2D* into)
            {
                zone->LayerShown(layer_.GetIndex());
                zone->LayerDrawn();
                // The output shows the largest target drawn: after 1280x720, a 1920x1080 zone
                // replaces it and a later 800x600 one does not. Being smaller in one direction is
                // enough to be replaced.
                if (!result || result->GetSize().x < into->GetSize().x ||
                    result->GetSize().y < into->GetSize().y)
                    result = into;
            };
            // A layer over the whole zone joins the batch of the layers below it where it can: the
            // zone's picture is then mixed in one pass whatever the count of layers.
            const bool whole =
                zone->frameTargetRectangle == full && zone->framePosition == GPU::Vector2DI(0, 0);
            GPU::RenderTarget2D* accumulated = nullptr;
            bool drawnBelow = zone->GetAccumulatedRenderTarget(accumulated);
            // An opaque layer over the whole zone in mode none at full weight hides every layer
            // below it: their batch is dropped undrawn, and the layer's mix starts over nothing.
            const bool hidesBelow =
                drawnBelow && whole && covers && processor->HidesBelow(fadeLevel_, transparency_);
            if (hidesBelow)
            {
                zone->HideLayersShown();
                TransitionProcessor::DropBatch(*accumulated);
                // This also rules out the two paths below that build on the accumulated picture,
                // so the layer gets a target of its own.
                drawnBelow = false;
            }
            if (whole && drawnBelow &&
                processor->AddToBatch(*accumulated, b, fadeLevel_, transparency_, zone->frameSourceRectangle,
                                      zone->framePosition, zone->frameSize, stage))
            {
                drawnInto(accumulated);
                continue;
            }
            // The stage is kept only while a batch could still take it; ProcessFrameOnto has no
            // parameter for it.
            const bool batchable = whole && processor->CanBatch(fadeLevel_, transparency_);
            if (!batchable)
                withoutStage();
            // Over a picture already drawn this frame and covering the zone's target, a mode GL's
            // blending can do is drawn onto that picture: one texture read and no other target.
            if (!batchable && drawnBelow && whole && zone->frameSize == accumulated->GetSize() &&
                processor->ProcessFrameOnto(*renderer_, *accumulated, b, fadeLevel_, transparency_,
                                            zone->frameSourceRectangle, zone->framePosition, zone->frameSize,
                                            opaque))
            {
                drawnInto(accumulated);
                continue;
            }
            GPU::RenderTarget2D* target = nullptr;
            GPU::Texture2D* previous = nullptr;
            // A zone that gives no targets is skipped and is not told that the layer was shown.
            if (!zone->GetRenderTargets(target, previous))
                continue;
            // Once the batch below was dropped undrawn, the previous texture must not be mixed in,
            // so the transparent one stands in for it.
            if (!previous || hidesBelow)
                previous = transparent;
            if (batchable && processor->BeginBatch(*renderer_, *target, previous, b, fadeLevel_,
                                                   transparency_, zone->frameSourceRectangle,
                                                   zone->framePosition, zone->frameSize, stage))
            {
                drawnInto(target);
                continue;
            }
            // BeginBatch may have refused a layer that looked batchable, and its stage would then
            // still be waiting.
            withoutStage();
            processor->ProcessFrame(*renderer_, target, previous, b, zone->allocationProperties, fadeLevel_,
                                    transparency_, zone->frameTargetRectangle, zone->frameSourceRectangle,
                                    zone->framePosition, zone->frameSize,
                                    GPU::Vector2DF(position.x, position.y), size, parameterCount_,
                                    layer_.GetTransitionParamArray());
            drawnInto(target);
        }
    }
    if (result)
        out_->SetTexture(result);
    else
        Forward(*out_, *inA_);
}

// Here the result goes to the next element through the output pin, with input A as the picture
// below, and no zone is touched.
void RUDBlenderElement::processFrameInDefautRenderTarget(bool alpha)
{
    GPU::Texture2D* a = inA_->GetTexture();
    if (!a)
        a = GPUResourceService::Instance()->transparentTexture;
    auto* processor = dynamic_cast<TransitionProcessor*>(getProcessor());
    RUDLayerElement* element = RUDGraph::Instance()->GetLayerElement(layer_.GetIndex());
    const bool finished = element && element->IsMovieFinished();
    if ((alpha || transparency_ != 0.0f) && layer_.IsRunning() && processor && !finished &&
        !layer_.IsPaused())
    {
        GPU::Texture2D* b = inB_->GetTexture();
        if (!b)
            b = GPUResourceService::Instance()->blackTexture;
        const GPU::Vector3DF position = layer_.GetPosition();
        const GPU::Vector2DF size = layer_.GetSize();
        // Such a layer hides input A completely, so input B is passed on without a target or a
        // draw.
        const bool covers =
            copyMode_ == 0 && transparency_ == 1.0f && fadeLevel_ == 1.0f && isOpaqueAndUnmoved(alpha);
        if (covers)
        {
            out_->SetTexture(b);
            return;
        }
        RenderTargetPool* pool = RenderTargetPool::Instance();
        const RenderTargetProperties& properties = pool->GetDefaultProperties();
        // The member keeps the target alive after this method returns, because the output pin was
        // given only the bare pointer.
        mixerTarget_ = pool->Allocate(properties, RenderTargetPool::Contents::Uncleared);
        if (mixerTarget_)
        {
            processor->SetCopyMode(static_cast<BlenderCopyMode>(copyMode_));
            const GPU::Vector4DF full(0, 0, 1, 1);
            processor->ProcessFrame(*renderer_, mixerTarget_.get(), a, b, properties, fadeLevel_,
                                    transparency_, full, full, GPU::Vector2DI(0, 0), properties.size,
                                    GPU::Vector2DF(position.x, position.y), size, parameterCount_,
                                    layer_.GetTransitionParamArray());
            out_->SetTexture(mixerTarget_.get());
            return;
        }
    }
    // Reached when the layer is not to be drawn and also when the pool gives no target: the layers
    // below stay visible.
    out_->SetTexture(a);
}

void RUDBlenderElement::AfterFrame()
{
    if (Processor* processor = getProcessor())
        processor->AfterFrame();
}

// Both layers let go of the record before it is deleted, or they would point to freed memory. The
// model lock covers only the write to the live layer. Stop and Close both come here, and the
// second call finds no record and returns.
void RUDBlenderElement::detachInfo()
{
    deleteProcessor();
    if (!info_)
        return;
    layer_.SetTXInfo(nullptr);
    {
        ModelLock lock(false);
        LayerList::Instance()->GetLayer(layer_.GetIndex()).SetTXInfo(nullptr);
    }
    delete info_;
    info_ = nullptr;
}

void RUDBlenderElement::Stop()
{
    // This frame's target goes back to the pool with the graph: the pool is closed after it.
    mixerTarget_.reset();
    detachInfo();
}

void RUDBlenderElement::Close()
{
    ClosePins();
    mixerTarget_.reset();
    fade_.reset();
    // The queue holds pointers into the slot array, so it goes first. Afterwards DrainFadeMessages
    // sees no queue and returns.
    fadeQueue_.reset();
    fadeMessages_.reset();
    detachInfo();
}
