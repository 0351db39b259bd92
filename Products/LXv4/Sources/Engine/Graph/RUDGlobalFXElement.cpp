/*
 * Runs one effect's processor over the input picture or over the render zones' pictures, with
 * master brightness and contrast as its two parameters. SetEffect only records the effect; Start
 * makes the processor, ProcessFrame draws with it, and Close, a new effect or a failed DoStart
 * deletes it. A null processor is the pass-through state, which the frame callbacks test for
 * before they use it.
 */
#include "Graph/RUDGlobalFXElement.h"

#include <exception>

#include "Effects/Effect.h"
#include "Effects/Processor.h"
#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDGraph.h"
#include "Model/MasterControl.h"
#include "Model/ModelHost.h"

RUDGlobalFXElement::RUDGlobalFXElement() : GraphElement(L"RUDGlobalFXElement")
{
    out_ = new RUDSharedBitmapPin(*this, PD_Output);
    Insert(out_);
    in_ = new RUDSharedBitmapPin(*this, PD_Input);
    Insert(in_);
}

RUDGlobalFXElement::~RUDGlobalFXElement()
{
    deleteProcessor();
}

void RUDGlobalFXElement::deleteProcessor()
{
    delete processor_;
    // Start reads null as "make a new one" and the frame callbacks read it as "pass through", so
    // the pointer must not outlive the object.
    processor_ = nullptr;
}

void RUDGlobalFXElement::SetEffect(Effect* effect)
{
    deleteProcessor();
    effect_ = effect;
}

bool RUDGlobalFXElement::Init(GraphInitParams& params)
{
    renderer_ = params.renderer;
    in_->Init(renderer_);
    out_->Init(renderer_);
    return true;
}

void RUDGlobalFXElement::Close()
{
    ClosePins();
    target_.reset();
    deleteProcessor();
}

bool RUDGlobalFXElement::Start(double& time)
{
    // An effect that could not initialise on the renderer gets no processor: the element passes
    // its input on for the whole run.
    if (!processor_ && effect_ && !effect_->IsDirty())
        processor_ = effect_->CreateProcessor();
    if (processor_ && !processor_->DoStart(time))
        deleteProcessor();
    return true;
}

void RUDGlobalFXElement::Stop()
{
    // The processor itself survives a Stop, so the next Start reuses it instead of creating
    // another.
    if (processor_)
        processor_->DoStop();
    target_.reset();
}

void RUDGlobalFXElement::BeforeFrame(double& time)
{
    if (processor_)
        processor_->DoBeforeFrame(time);
}

void RUDGlobalFXElement::AfterFrame()
{
    if (processor_)
        processor_->DoAfterFrame();
}

// Call this only from a catch handler: it rethrows the exception in flight to sort it by type. A
// std::exception logs its text, another type a general line, and a dump is written in both cases.
void RUDGlobalFXElement::reportException() const
{
    const wchar_t* name = effect_ ? effect_->GetName() : L"<null>";
    try
    {
        if (std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown exception for %ls %ls", L"effect", name);
    }
    catch (const std::exception& e)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s] for %ls %ls", e.what(), L"effect", name);
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown exception for %ls %ls", L"effect", name);
    }
    Breakpad::Dump();
}

void RUDGlobalFXElement::ProcessFrame()
{
    out_->ClearUpdate();
    // The output pin is given a raw pointer, so target_ holds the reference after ProcessFrame
    // returns, until the next frame, Stop or Close drops it.
    target_.reset();
    if (!processor_)
    {
        out_->SetTexture(in_->GetTexture());
        return;
    }
    float parameters[2] = {MasterControl::Instance()->GetBrightness(),
                           MasterControl::Instance()->GetContrast()};
    try
    {
        const int mode = ModelHost::Get().GetMode();
        // At its neutral values the effect draws nothing: no target is taken for it (the pool
        // would keep one as large as the output for as long as the values stay).
        const bool draws = !processor_->PassesThroughAt(2, parameters);
        if (mode == 1)
        {
            GPU::Texture2D* input = in_->GetTexture();
            RenderTargetPool* pool = RenderTargetPool::Instance();
            const RenderTargetProperties& properties = pool->GetDefaultProperties();
            // The pass covers the target whole: nothing to clear.
            target_ =
                input && draws ? pool->Allocate(properties, RenderTargetPool::Contents::Uncleared) : nullptr;
            // A missing input, neutral values, a failed allocation and a failed draw all end in
            // the else branch, where the input goes on unprocessed.
            if (target_ && processor_->DoProcessFrame(target_.get(), input, properties, 2, parameters))
                out_->SetTexture(target_.get());
            else
            {
                target_.reset();
                out_->SetTexture(input);
            }
        }
        else if (mode == 0)
        {
            RenderLayerListEngine* mirror = RUDGraph::Instance()->GetRenderLayers();
            if (!processesZones_)
            {
                out_->SetTexture(in_->GetTexture());
                return;
            }
            if (!mirror)
                return;
            // Starts as the input, so with no zone drawn this frame the output is the input. With
            // zones A and C drawn and B not, it ends as C's picture.
            GPU::Texture2D* last = in_->GetTexture();
            for (auto& [id, zone] : mirror->zones)
            {
                // A zone nobody drew into this frame still holds a processed picture: running
                // over it again would apply the effect twice.
                if (!zone || !zone->targetB || zone->renderersThisFrame == 0)
                    continue;
                last = zone->targetB.get();
                if (!draws)
                    continue;
                boost::intrusive_ptr<GPU::RenderTarget2D> processed = RenderTargetPool::Instance()->Allocate(
                    zone->allocationProperties, RenderTargetPool::Contents::Uncleared);
                // If the allocation or the draw fails, the zone keeps the picture it had.
                if (processed && processor_->DoProcessFrame(processed.get(), zone->targetB.get(),
                                                            zone->allocationProperties, 2, parameters))
                    zone->SwitchFinalRenderTarget(processed.get());
                // Read again after the switch, because the pointer taken before the draw may no
                // longer be the zone's picture.
                last = zone->targetB.get();
            }
            out_->SetTexture(last);
        }
    }
    catch (...)
    {
        reportException();
    }
}
