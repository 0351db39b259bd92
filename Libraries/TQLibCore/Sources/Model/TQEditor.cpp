/*
 * Holds the state shared by editors and announces its changes through notifiers. A registered view
 * is a private copy placed in the shared display-settings list, from which it is later removed by
 * pointer. Removals of groups reported by the manager are passed on to the derived class, which
 * can then drop the group it holds. Destroy cuts both links and may run more than once.
 */
#include "Model/TQEditor.h"

#include "Model/IDService.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"

#include <algorithm>

namespace TQ
{

TQEditor::TQEditor(const std::shared_ptr<TQDisplaySettings>& displaySettings, TQOutputManager* manager)
    : manager_(manager), displaySettings_(displaySettings), id_(IDService::ClaimNewID())
{
    if (manager_)
        RegisterCallback(manager_->groupManagementNotifier, &TQEditor::GroupManagementChanged);
}

TQEditor::~TQEditor()
{
    TQEditor::Destroy();
    IDService::ReleaseID(id_);
}

void TQEditor::Destroy()
{
    if (manager_)
        UnregisterCallback(manager_->groupManagementNotifier);
    manager_ = nullptr;
    // Has to run before displaySettings_ is reset, since it takes the view out of that list.
    UnRegisterView();
    view_.reset();
    displaySettings_.reset();
}

bool TQEditor::switchGroup(TQOutputGroup*& slot, unsigned int id)
{
    // Nothing changes when no group is asked for and none is held, or when the held group has this
    // id. An unknown id still returns true, even with an empty slot.
    if (id == 0xFFFFFFFFu ? !slot : slot && slot->GetId() == id)
        return false;
    if (slot)
        slot->Release();
    slot = id == 0xFFFFFFFFu || !manager_ ? nullptr : manager_->GetOutputGroup(id);
    if (slot)
        slot->AddRef();
    return true;
}

void TQEditor::RegisterView(const TQDisplaySettingsOutputRef& view)
{
    if (view_)
        UnRegisterView();
    if (!view)
        return;
    // A copy, so resizing or disabling the view leaves the caller's object alone.
    view_ = view->clone();
    if (displaySettings_)
        displaySettings_->outputs.push_back(view_);
}

void TQEditor::UnRegisterView()
{
    if (!view_ || !displaySettings_)
        return;
    // Others may still share this entry, and they see it disabled once it has left the list.
    view_->enabled = false;
    auto& list = displaySettings_->outputs;
    list.erase(std::remove(list.begin(), list.end(), view_), list.end());
    view_.reset();
}

void TQEditor::ResizeView(unsigned int width, unsigned int height)
{
    if (!view_ || !displaySettings_)
        return;
    view_->width = static_cast<int>(width);
    view_->height = static_cast<int>(height);
    ViewNotifier::Data d;
    d.editorId = id_;
    d.view = view_;
    viewNotifier.NotifyObservers(&d);
}

void TQEditor::SetEditorSpaceSettings(const TQEditorSpaceSettings& settings, bool force)
{
    if (!force && settings.SameAs(editorSpace_))
        return;
    editorSpace_ = settings;
    EditorSpaceNotifier::Data d;
    // Points at the member itself, so an observer that needs the values later has to copy them.
    d.settings = &editorSpace_;
    editorSpaceNotifier.NotifyObservers(&d);
}

void TQEditor::SetRubberBand(const SRubberBand& band)
{
    const bool wasActive = rubberBand_.active;
    rubberBand_ = band;
    // Switching the band off is notified once, so observers can remove it; going from inactive to
    // inactive is silent.
    if (band.active || wasActive)
    {
        RubberBandNotifier::Data d;
        d.band = band;
        d.kind = 0;
        rubberBandNotifier.NotifyObservers(&d);
    }
}

void TQEditor::SetSelectionAABB(const SRubberBand& box, bool notify)
{
    const bool wasActive = selectionBox_.active;
    selectionBox_ = box;
    if (!box.active && !wasActive)
        return;
    // The handles are renewed before observers hear of the box, so they read matching points.
    recalcMultiSelAABBBoxCornerBoxes(box);
    if (notify)
    {
        RubberBandNotifier::Data d;
        d.band = box;
        d.kind = 1;
        rubberBandNotifier.NotifyObservers(&d);
    }
}

void TQEditor::GroupManagementChanged(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQOutputManager::GroupManagementNotifier::Data*>(data);
    if (d && d->kind == TQOutputManager::GroupManagementNotifier::Kind_Removed)
        OutputGroupIsRemoved(d->targetGroup);
}

} // namespace TQ
