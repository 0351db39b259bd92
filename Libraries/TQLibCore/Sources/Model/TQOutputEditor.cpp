/*
 * Binds an editor to one output group at a time, holding a reference on it, and tells observers
 * when the current group changes. It also publishes the full-screen pointer, whose position is
 * remembered while hidden, and works out the eight handle points of the selection box. When the
 * current group is removed, the editor switches to no group.
 */
#include "Model/TQOutputEditor.h"

#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"

#include <cmath>

namespace TQ
{

TQOutputEditor::TQOutputEditor(const std::shared_ptr<TQDisplaySettings>& displaySettings,
                               TQOutputManager& manager)
    : TQEditor(displaySettings, &manager)
{
}

TQOutputEditor::~TQOutputEditor()
{
    // The base destructor runs just the base Destroy, so the group's reference has to be released
    // here.
    TQOutputEditor::Destroy();
}

void TQOutputEditor::Destroy()
{
    // The base goes first, to stop listening to the manager before the group is let go.
    TQEditor::Destroy();
    if (group_)
    {
        group_->Release();
        group_ = nullptr;
    }
}

void TQOutputEditor::SetCurrentOutputGroup(const unsigned int& id)
{
    // A group that does not exist is notified as asked, and leaves no current group.
    if (!switchGroup(group_, id))
        return;
    OutputEditorNotifier::Data d;
    d.groupId = id;
    outputEditorNotifier.NotifyObservers(&d);
}

void TQOutputEditor::OutputGroupIsRemoved(unsigned int id)
{
    if (group_ && group_->GetId() == id)
        SetCurrentOutputGroup(0xFFFFFFFFu);
}

GPU::Vector2DF TQOutputEditor::GetPixelDimensions() const
{
    // Without a group the size is 1 by 1 rather than zero, so it can still serve as a divisor.
    if (!group_)
        return GPU::Vector2DF(1.0f, 1.0f);
    const GPU::Vector2DI r = group_->GetGroupResolutionWithOverlap();
    return GPU::Vector2DF(static_cast<float>(r.x), static_cast<float>(r.y));
}

void TQOutputEditor::sendMouse()
{
    OutputMousePos::Data d;
    // Id 0 tells observers to hide the pointer; it is also sent when no group is current.
    d.groupId = mouseShown_ && mouseEnabled_ && group_ ? group_->GetId() : 0;
    d.position = mousePosition_;
    mouseNotifier.NotifyObservers(&d);
}

void TQOutputEditor::SetFullscreenMousePos(const GPU::Vector2DF& p)
{
    // A new position is stored even while the pointer is hidden, and ShowFullScreenMouse then
    // sends the latest one.
    if (p.x == mousePosition_.x && p.y == mousePosition_.y)
        return;
    mousePosition_ = p;
    if (mouseEnabled_ && mouseShown_)
        sendMouse();
}

void TQOutputEditor::ShowFullScreenMouse()
{
    if (mouseShown_)
        return;
    mouseShown_ = true;
    sendMouse();
}

void TQOutputEditor::HideFullScreenMouse()
{
    if (!mouseShown_)
        return;
    mouseShown_ = false;
    sendMouse();
}

void TQOutputEditor::EnableFullScreenMouse(const bool& enabled)
{
    if (enabled == mouseEnabled_)
        return;
    mouseEnabled_ = enabled;
    sendMouse();
}

void TQOutputEditor::recalcMultiSelAABBBoxCornerBoxes(const SRubberBand& box)
{
    // Even indices are the corners, going round from low x and low y; odd indices are the middles
    // of the sides between them.
    const float hx = box.halfSize.x, hy = box.halfSize.y;
    handles_[0] = GPU::Vector2DF(box.centre.x - hx, box.centre.y - hy);
    handles_[2] = GPU::Vector2DF(box.centre.x + hx, box.centre.y - hy);
    handles_[4] = GPU::Vector2DF(box.centre.x + hx, box.centre.y + hy);
    handles_[6] = GPU::Vector2DF(box.centre.x - hx, box.centre.y + hy);
    if (box.angle != 0.0f)
    {
        // The aspect of one display of the group: its width over its height.
        float e = 1.0f;
        if (group_)
        {
            const OutputGroupDisplayInfo& info = group_->GetDisplayInfo();
            if (info.width && info.height)
                e = static_cast<float>(info.width) / static_cast<float>(info.height);
        }
        const float c = std::cos(box.angle), s = std::sin(box.angle);
        for (int i : {0, 2, 4, 6})
        {
            // Identity units differ in length across and down, so y is divided by the aspect
            // before the turn and multiplied back after it. With an aspect of 2 and the pivot at
            // the origin, turning (1, 0) by 90 degrees gives (0, 2), the same length on the
            // display.
            const float dx = handles_[i].x - box.pivot.x, dy = handles_[i].y - box.pivot.y;
            const float x = dx * c - (dy / e) * s;
            const float y = ((dy / e) * c + dx * s) * e;
            handles_[i] = GPU::Vector2DF(box.pivot.x + x, box.pivot.y + y);
        }
    }
    auto mid = [this](int a, int b) {
        return GPU::Vector2DF((handles_[a].x + handles_[b].x) / 2.0f, (handles_[a].y + handles_[b].y) / 2.0f);
    };
    // Taken after the turn, so the middles lie on the turned sides.
    handles_[1] = mid(0, 2);
    handles_[3] = mid(2, 4);
    handles_[5] = mid(4, 6);
    handles_[7] = mid(6, 0);
}

} // namespace TQ
