#include "Graph/RUDPreviewGraph.h"

#include "Framework/Trace.h"
#include "Services/VisualSources/VisualSource.h"
#include "SourceController/SourceControllerService.h"

namespace
{
bool PlayingOrPaused(int state)
{
    return state == PreviewerData::ST_Playing || state == PreviewerData::ST_Paused;
}
} // namespace

RUDPreviewGraph::RUDPreviewGraph()
    : source_(new RUDPreviewSourceElement(context_)),
      second_(new RUDPreviewExtraSourceForTransitionElement(context_)),
      effect_(new RUDPreviewEffectElement(context_)), masking_(new RUDPreviewMaskingElement(context_)),
      blender_(new RUDPreviewBlenderElement(context_))
{
    AddElement(source_);
    AddElement(second_);
    AddElement(effect_);
    AddElement(masking_);
    AddElement(blender_);
    Connect(*effect_->GetPinIn(), *source_->GetPin());
    Connect(*masking_->GetPinIn(), *effect_->GetPinOut());
    Connect(*blender_->GetPinInA(), *second_->GetPin());
    Connect(*blender_->GetPinInB(), *masking_->GetPinOut());
}

RUDPreviewGraph::~RUDPreviewGraph() = default;

bool RUDPreviewGraph::HasAlpha() const
{
    VisualSource* visual = context_.data.visual;
    return visual && visual->HasAlphaChannel();
}

int RUDPreviewGraph::ProcessFrame()
{
    PreviewerData* ui = context_.ui;
    if (!ui)
        return 0;
    PreviewerData::Lock();
    state_ = ui->state;
    if (!PlayingOrPaused(state_))
    {
        PreviewerData::Unlock();
        if (PlayingOrPaused(previousState_))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"RUDPreviewGraph: Cleaning up...");
            context_.data.state = state_;
            source_->CleanUp();
            second_->CleanUp();
            effect_->CleanUp();
            blender_->CleanUp();
            PreviewerData::Lock();
            ui->CopySomeDataBackFromEngineThread(context_.data);
            PreviewerData::Unlock();
        }
        active_ = false;
    }
    else
    {
        // A previewed cell's values were copied into the record by the UI on its tick.
        context_.data.CopyFrom(*ui);
        PreviewerData::Unlock();
        Graph::ProcessFrame();
        PreviewerData::Lock();
        ui->CopySomeDataBackFromEngineThread(context_.data);
        PreviewerData::Unlock();
        active_ = true;
    }
    // This graph runs after the main graph's end-of-frame purge: the controllers it handed back
    // this frame stop their sources now. Once the engine counts the frame as done, the library
    // may free a visual that left it, and no pooled controller may still point at it.
    if (PlayingOrPaused(state_) || PlayingOrPaused(previousState_))
        SourceControllerService::Instance()->Purge();
    previousState_ = state_;
    return state_;
}
