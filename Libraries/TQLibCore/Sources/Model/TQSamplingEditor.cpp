/*
 * Tracks which virtual screen sampling is being edited and, in a second editor, which output group
 * has its geometry corrected. A new selection enters through SetCurrentVirtualScreenSampling,
 * which keeps the former group and sampling referenced and calls regenerate. Trigger then counts
 * down a grace period, releases the former pair and regenerates once more.
 */
#include "Model/TQSamplingEditor.h"

#include "Model/TQCanvas.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

namespace TQ
{

TQSamplingEditor::TQSamplingEditor(const std::shared_ptr<TQDisplaySettings>& displaySettings,
                                   TQOutputManager& manager)
    : TQEditor(displaySettings, &manager)
{
}

TQSamplingEditor::~TQSamplingEditor()
{
    TQSamplingEditor::Destroy();
}

void TQSamplingEditor::Destroy()
{
    TQEditor::Destroy();
    // Not released, because the current sampling was stored without AddRef; only the group and the
    // former pair carry references.
    sampling_ = nullptr;
    if (group_)
        group_->Release();
    group_ = nullptr;
    releasePrevious();
}

void TQSamplingEditor::releasePrevious()
{
    if (prevSampling_)
        prevSampling_->Release();
    prevSampling_ = nullptr;
    if (prevGroup_)
        prevGroup_->Release();
    prevGroup_ = nullptr;
}

uint32_t TQSamplingEditor::GetCurrentVirtualScreenSamplingId() const
{
    return sampling_ ? sampling_->GetId() : kNoId;
}

uint32_t TQSamplingEditor::GetCurrentVirtualScreenSamplingGroupId() const
{
    return sampling_ ? sampling_->GetGroupId() : kNoId;
}

uint32_t TQSamplingEditor::GetCurrentVirtualScreenOutputId() const
{
    return sampling_ && sampling_->GetVSOutputParent() ? sampling_->GetVSOutputParent()->GetId() : kNoId;
}

uint32_t TQSamplingEditor::GetPrevVirtualScreenSamplingId() const
{
    return prevSampling_ ? prevSampling_->GetId() : kNoId;
}

GPU::Vector2DF TQSamplingEditor::GetPixelDimensions() const
{
    // Without a canvas the answer is 1 by 1 rather than zero, so a division by it stays defined.
    if (!manager_ || !manager_->GetCanvas())
        return GPU::Vector2DF(1.0f, 1.0f);
    const GPU::Vector2DI& r = manager_->GetCanvas()->GetCanvasResolution();
    return GPU::Vector2DF(static_cast<float>(r.x), static_cast<float>(r.y));
}

void TQSamplingEditor::regenerate()
{
    SamplingEditorNotifier::Data d;
    d.kind = 0;
    d.groupId = group_ ? group_->GetId() : kNoId;
    d.samplingId = GetCurrentVirtualScreenSamplingId();
    d.outputId = GetCurrentVirtualScreenOutputId();
    // The data lives on this stack frame, so observers must copy what they want to keep. They are
    // told before the canvas zones are rebuilt.
    samplingEditorNotifier.NotifyObservers(&d);
    if (manager_ && manager_->GetCanvas())
        manager_->GetCanvas()->RegenerateCanvasZones(nullptr, true);
}

void TQSamplingEditor::SetCurrentVirtualScreenSampling(const unsigned int& groupId,
                                                       const unsigned int& samplingId, bool)
{
    TQOutputGroup* oldGroup = group_;
    TQVirtualScreenSampling* oldSampling = sampling_;
    // The switch below may release the editor's own reference, so this extra one keeps the old
    // group alive until it is dropped at the early return or handed to prevGroup_.
    if (oldGroup)
        oldGroup->AddRef();
    if (groupId == kNoId || samplingId == kNoId)
        sampling_ = nullptr;
    else
    {
        if (group_ && group_->GetId() != groupId)
        {
            group_->Release();
            group_ = nullptr;
        }
        if (!group_ && manager_)
        {
            group_ = manager_->GetOutputGroup(groupId);
            if (group_)
                group_->AddRef();
        }
        if (!group_)
            sampling_ = nullptr;
        else if (!sampling_ || sampling_->GetId() != samplingId)
            sampling_ = group_->GetVirtualScreenSampling(samplingId);
    }
    if (group_ == oldGroup && sampling_ == oldSampling)
    {
        if (oldGroup)
            oldGroup->Release();
        return;
    }
    // Only one former pair is kept. A second change during the grace period gives up the older
    // pair at once and restarts the count.
    releasePrevious();
    prevGroup_ = oldGroup; // takes over the temporary reference
    prevSampling_ = oldSampling;
    if (prevSampling_)
        prevSampling_->AddRef();
    grace_ = kGraceTicks;
    regenerate();
}

void TQSamplingEditor::Trigger()
{
    if (grace_ == 0)
        return;
    // With grace_ at 3, two calls merely count down and the third releases the pair; after that
    // Trigger does nothing until the next change.
    if (--grace_ == 0)
    {
        releasePrevious();
        regenerate();
    }
}

void TQSamplingEditor::SetCropMode(const bool& enabled)
{
    if (enabled == cropMode_)
        return;
    cropMode_ = enabled;
    if (manager_)
        manager_->sendGeneralOption(9, enabled, 0.0f);
}

void TQSamplingEditor::ShowAllVirtualScreens(bool on)
{
    SamplingEditorNotifier::Data d;
    // Kind 1 marks a show-all request, as opposed to the 0 of regenerate, and leaves the canvas
    // zones alone.
    d.kind = 1;
    d.groupId = group_ ? group_->GetId() : kNoId;
    d.samplingId = GetCurrentVirtualScreenSamplingId();
    d.outputId = GetCurrentVirtualScreenOutputId();
    d.showAll = on;
    samplingEditorNotifier.NotifyObservers(&d);
}

void TQSamplingEditor::recalcMultiSelAABBBoxCornerBoxes(const SRubberBand& box)
{
    // Even indices are corners and odd ones edge midpoints, in sequence around the box, so handle
    // i faces (i + 4) % 8. Centre (10, 20) with half size (4, 2) puts handle 0 at (6, 18), 1 at
    // (10, 18) and 4 at (14, 22).
    const float hx = box.halfSize.x, hy = box.halfSize.y;
    handles_[0] = GPU::Vector2DF(box.centre.x - hx, box.centre.y - hy);
    handles_[2] = GPU::Vector2DF(box.centre.x + hx, box.centre.y - hy);
    handles_[4] = GPU::Vector2DF(box.centre.x + hx, box.centre.y + hy);
    handles_[6] = GPU::Vector2DF(box.centre.x - hx, box.centre.y + hy);
    handles_[1] = GPU::Vector2DF(box.centre.x, box.centre.y - hy);
    handles_[3] = GPU::Vector2DF(box.centre.x + hx, box.centre.y);
    handles_[5] = GPU::Vector2DF(box.centre.x, box.centre.y + hy);
    handles_[7] = GPU::Vector2DF(box.centre.x - hx, box.centre.y);
}

TQGeometricCorrectionEditor::TQGeometricCorrectionEditor(
    const std::shared_ptr<TQDisplaySettings>& displaySettings, TQOutputManager& manager)
    : TQEditor(displaySettings, &manager)
{
}

TQGeometricCorrectionEditor::~TQGeometricCorrectionEditor()
{
    TQGeometricCorrectionEditor::Destroy();
}

void TQGeometricCorrectionEditor::Destroy()
{
    TQEditor::Destroy();
    if (group_)
        group_->Release();
    // Nulled so that the destructor, which calls Destroy again, cannot release the group twice.
    group_ = nullptr;
}

void TQGeometricCorrectionEditor::SetCurrentOutputGroup(const unsigned int& id)
{
    switchGroup(group_, id);
}

} // namespace TQ
