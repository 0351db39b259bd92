// The application object's edit facade: cells, banks, layers, crossfader slots, what the
// parameter panel shows, the application and learn modes, and the application events.

#include <cstdio>
#include "Model/ApplicationModes.h"

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Feedback/FeedbackManager.h"
#include "Application/LayerDispatcher.h"
#include "Application/MappingManager.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/TQOutput.h"
#include "Model/VisualLibrary.h"
#include "Transitions/Transition.h"
#include "Transitions/TransitionLibrary.h"
#include "UI/LXApplication.h"
#include "UI/LXFrame.h"
#include "UI/LayoutManager.h"
#include "UIBase/Widgets/ZelBackBufferWidget.h"

namespace
{
// The core's own implementation of an edit (qualified calls skip the program's overrides, which
// come back here).
ApplicationHost& core()
{
    return ApplicationHost::Get();
}

// Edits can be made while no feedback manager exists; there are then no controllers to tell and
// the call does nothing.
void layerContentChanged()
{
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->OnLayerContentChanged();
}

// The fullscreen display's render layer.
constexpr unsigned kFullscreenRenderLayerId = 7896;
} // namespace

// --- Events ---------------------------------------------------------------------------------

void LXApplication::notify(LXApplicationEvent::Event& event, Layer* layer)
{
    // The change is marked first, then the observers are told, then the core's listeners.
    // Observers get the address of an event that lives on the caller's stack, so the pointer is
    // good only during the call and must not be kept.
    SetChanged();
    NotifyObservers(&event);
    // The qualified name matters: an ordinary virtual call would reach the program's override,
    // come back through NotifyApplicationEvent to notify, and recurse without end.
    core().ApplicationHost::NotifyApplicationEvent(event.kind, layer);
}

// Turns a plain kind number from the core into the matching typed event and sends it through
// notify. What the events carry is read from the current state, so the state has to be changed
// before the kind is raised.
void LXApplication::NotifyApplicationEvent(int kind, Layer* layer)
{
    switch (kind)
    {
    // Every case has its own braces because each declares an event object, and a jump to a later
    // label may not cross such an initialisation.
    case LXApplicationEvent::Kind_Reset:
    {
        LXApplicationEvent::ResetEvent event;
        notify(event);
        break;
    }
    case LXApplicationEvent::Kind_ProjectChange:
    {
        LXApplicationEvent::ProjectChange event;
        notify(event);
        break;
    }
    case LXApplicationEvent::Kind_ModeChange:
    {
        LXApplicationEvent::ModeChange event(mode_);
        notify(event);
        break;
    }
    case LXApplicationEvent::Kind_BankChange:
    {
        // The core changed the active bank of a bank set; the bank views follow.
        Bank* active = nullptr;
        // Without a project no view is refreshed and the event goes out with a null bank, so
        // observers have to accept null.
        if (Project::Exists())
            for (int type : {BankSetType_Matrix, BankSetType_Keyboard})
                if (BankSet* set = Project::Instance()->GetBankSet(type))
                {
                    // The kind does not say which bank set changed, so the views of both are
                    // brought up to date.
                    if (hasFrame())
                        frame_->OnActiveBankChanged(*set);
                    // The event has room for one bank: the matrix set's active bank if it has one,
                    // otherwise the keyboard set's. With both active, observers see the matrix
                    // bank even when the keyboard bank was the one that changed.
                    if (!active)
                        active = set->GetActiveBank();
                }
        LXApplicationEvent::BankChange event(active);
        notify(event);
        break;
    }
    case LXApplicationEvent::Kind_LayerChange:
    {
        LXApplicationEvent::LayerChange event(layer);
        // The one case that hands the layer on to the core's listeners as well; the other events
        // leave it at the null default.
        notify(event, layer);
        break;
    }
    case LXApplicationEvent::Kind_ClearMapping:
    {
        LXApplicationEvent::ClearMapping event;
        notify(event);
        break;
    }
    default:
        // A kind not listed above has no event for the observers; only the core's listeners hear
        // of it.
        core().ApplicationHost::NotifyApplicationEvent(kind, layer);
    }
}

// --- Cells ----------------------------------------------------------------------------------

bool LXApplication::SetCellVisual(LXv4::Cell& cell, VisualSource* visual)
{
    // Refused before the cell is touched, so when the path lookup of the overload below yields
    // null, the cell keeps its visual and the project is not marked modified.
    if (!visual)
        return false;
    cell.SetVisual(visual);
    ShowCellParameters(cell, true);
    layerContentChanged();
    SetModified(true);
    return true;
}

bool LXApplication::SetCellVisual(LXv4::Cell& cell, const std::wstring& path)
{
    return SetCellVisual(cell, ModelHost::Get().GetVisual(path));
}

bool LXApplication::SetCellEffect(LXv4::Cell& cell, const std::wstring& name)
{
    // The core makes the edit; only after it succeeds does the parameter panel turn to the cell.
    if (!core().ApplicationHost::SetCellEffect(cell, name))
        return false;
    ShowCellParameters(cell, true);
    return true;
}

bool LXApplication::SetCellTransition(LXv4::Cell& cell, const std::wstring& name)
{
    if (!core().ApplicationHost::SetCellTransition(cell, name))
        return false;
    ShowCellParameters(cell, true);
    return true;
}

bool LXApplication::SetCellEffectProps(LXv4::Cell& cell, const std::wstring& text)
{
    if (!core().ApplicationHost::SetCellEffectProps(cell, text))
        return false;
    ShowCellParameters(cell, true);
    return true;
}

bool LXApplication::SetCellTransitionProps(LXv4::Cell& cell, const std::wstring& text)
{
    std::wstring name;
    float values[4];
    // The values are uninitialised until the parse succeeds. The text and the transition name are
    // both checked before the first change, so a bad text leaves the cell as it was.
    if (!ApplicationHost::ParseParameterText(text, name, values))
        return false;
    Transition* transition = ModelHost::Get().FindTransition(name);
    if (!transition)
        return false;
    cell.SetTransition(transition);
    // Adding i << 24 raises the top byte of the id by i: for i = 2 it adds 0x02000000. The four
    // parameter ids must therefore differ in that byte alone and follow one another. The values
    // are written after SetTransition so that those from the text are the last ones set.
    for (int i = 0; i < 4; ++i)
        if (WatchedVariable* v = cell.FindVariable(VarID::TXPARAM1 + (i << 24)))
            v->SetFloat(values[i]);
    ShowCellParameters(cell, true);
    SetModified(true);
    return true;
}

bool LXApplication::SetCellOutput(LXv4::Cell& cell, int renderLayerIndex)
{
    cell.SetRenderLayerIndex(renderLayerIndex);
    ShowCellParameters(cell, true);
    layerContentChanged();
    SetModified(true);
    return true;
}

bool LXApplication::SetCellProperties(LXv4::Cell& cell, const std::wstring& text)
{
    // In live mode a cell filled from text gets its property mapping switched on, as SetMode does
    // for the whole project when live mode begins.
    if (cell.FromString(text) && mode_ == ApplicationMode_Live)
        cell.EnablePropertyMapping(true);
    ShowCellParameters(cell, true);
    SetModified(true);
    return true;
}

bool LXApplication::ClearCell(LXv4::Cell& cell)
{
    // The core kills the layers that play the cell and empties it.
    return core().ApplicationHost::ClearCell(cell);
}

namespace
{
// In live mode a cell left with neither visual nor effect stops the layer that plays it.
void killIfEmpty(LXv4::Cell& cell, int mode)
{
    // Must be called after the clearing, since it looks at what the cell still holds. A cell that
    // had a visual and an effect and loses the visual plays on with the effect; losing the effect
    // too stops its layer. A transition alone does not keep the layer running.
    if (mode != ApplicationMode_Live || cell.GetEffect() || cell.GetVisual())
        return;
    // The lock covers both the search and the kill, so the layer found cannot change in between.
    ModelLock lock;
    if (Layer* layer = LayerList::Instance()->FindRunningLayer(cell))
        ModelHost::Get().KillLayer(*layer);
}
} // namespace

bool LXApplication::ClearCellVisual(LXv4::Cell& cell)
{
    cell.ClearVisual();
    ShowCellParameters(cell, true);
    killIfEmpty(cell, mode_);
    layerContentChanged();
    SetModified(true);
    return true;
}

bool LXApplication::ClearCellTransition(LXv4::Cell& cell)
{
    cell.ClearTransition();
    ShowCellParameters(cell, true);
    // The transition is not counted, but a cell that already had neither visual nor effect has its
    // running layer stopped here too.
    killIfEmpty(cell, mode_);
    layerContentChanged();
    SetModified(true);
    return true;
}

bool LXApplication::ClearCellEffect(LXv4::Cell& cell)
{
    cell.ClearEffect();
    ShowCellParameters(cell, true);
    killIfEmpty(cell, mode_);
    layerContentChanged();
    SetModified(true);
    return true;
}

// --- Banks ----------------------------------------------------------------------------------

bool LXApplication::ClearBank(Bank& bank)
{
    return core().ApplicationHost::ClearBank(bank);
}

bool LXApplication::PasteBank(Bank& bank, const std::wstring& text)
{
    return core().ApplicationHost::PasteBank(bank, text);
}

void LXApplication::SetMatrixSize(int width, int height)
{
    // The panel's plain pointers into the cells are dropped and the window is reset before the
    // core changes the matrix; afterwards those cells may no longer be there to refresh.
    ResetParameterPanel();
    if (hasFrame())
        frame_->OnReset();
    core().ApplicationHost::SetMatrixSize(width, height);
    if (hasFrame())
        frame_->OnProjectChanged();
    const Project* project = Project::Instance();
    // The size is read back from the project, so the log shows what it now holds rather than what
    // was asked for.
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Matrix size: %d x %d", project->GetMatrixWidth(),
                   project->GetMatrixHeight());
}

void LXApplication::SetActiveBank(BankSet& bankSet, Bank& bank)
{
    // Choosing the bank that is already active is no change: nothing is redrawn and no event goes
    // out.
    if (bankSet.GetActiveBank() == &bank)
        return;
    // The set is changed first, so that the window and the observers find the new bank when they
    // ask for it.
    bankSet.SetActiveBank(&bank);
    if (hasFrame())
        frame_->OnActiveBankChanged(bankSet);
    LXApplicationEvent::BankChange event(&bank);
    // Going through notify instead of NotifyApplicationEvent keeps the views from being refreshed
    // a second time.
    notify(event);
}

void LXApplication::SetActiveBank(int bankSetType, int number)
{
    BankSet* set = Project::Instance()->GetBankSet(bankSetType);
    if (!set)
        return;
    // Negative numbers are raised to the first index: -3 becomes 0, while 4 stays 4.
    Bank* bank = set->GetBank(number <= 0 ? 0 : number);
    if (bank)
        SetActiveBank(*set, *bank);
}

Bank* LXApplication::GetActiveBank(BankSet& bankSet)
{
    return bankSet.GetActiveBank();
}

int LXApplication::GetActiveBank(int bankSetType)
{
    return core().ApplicationHost::GetActiveBank(bankSetType);
}

// --- Layers ---------------------------------------------------------------------------------

bool LXApplication::ClearLayerVisual(Layer& layer)
{
    return core().ApplicationHost::ClearLayerVisual(layer);
}

bool LXApplication::ClearLayerEffect(Layer& layer)
{
    return core().ApplicationHost::ClearLayerEffect(layer);
}

bool LXApplication::ClearLayerTransition(Layer& layer)
{
    return core().ApplicationHost::ClearLayerTransition(layer);
}

bool LXApplication::SetLayerVisual(Layer& layer, const std::wstring& path)
{
    core().ApplicationHost::SetLayerVisual(layer, path);
    return true;
}

bool LXApplication::SetLayerEffect(Layer& layer, const std::wstring& name)
{
    core().ApplicationHost::SetLayerEffect(layer, name);
    return true;
}

bool LXApplication::SetLayerTransition(Layer& layer, const std::wstring& name)
{
    // Held to the end of the method, so the transition and its parameter defaults reach the layer
    // as one change.
    ModelLock lock;
    Transition* transition = ModelHost::Get().FindTransition(name);
    WatchedVariable* variable = layer.FindVariable(VarID::TRANSITION);
    if (!transition || !variable)
        return true;
    variable->SetPointer(transition);
    const int count = transition->GetParameterCount();
    // Writes at most four defaults, and no more than the transition has: with two parameters only
    // i = 0 and 1 are written, and the layer's other two variables keep their values.
    for (int i = 0; i < 4 && i < count; ++i)
        if (WatchedVariable* v = layer.FindVariable(VarID::TXPARAM1 + (i << 24)))
            v->SetFloat(transition->GetPameterDefault(i));
    return true;
}

bool LXApplication::SetLayerOutput(Layer& layer, int renderLayerIndex)
{
    return core().ApplicationHost::SetLayerOutput(layer, renderLayerIndex);
}

bool LXApplication::SetLayerOutputEnabled(Layer& layer, bool enabled)
{
    core().ApplicationHost::SetLayerOutputEnabled(layer, enabled);
    return true;
}

// --- Crossfader slots -----------------------------------------------------------------------

bool LXApplication::ClearCrossfaderTransition(int slot, Layer& layer)
{
    layer.GetTQOutput().SetCrossFaderTransition(slot, nullptr);
    return true;
}

bool LXApplication::SetCrossfaderTransition(int slot, const std::wstring& name, Layer& layer)
{
    return SetCrossfaderTransition(slot, TransitionLibrary::Instance()->FindByName(name.c_str()), layer);
}

bool LXApplication::SetCrossfaderTransition(int slot, Transition* transition, Layer& layer)
{
    TQOutput& output = layer.GetTQOutput();
    output.SetCrossFaderTransition(slot, transition);
    // Emptying a slot has no defaults to write, so the output's parameter variables stay as they
    // are.
    if (transition)
    {
        const int count = transition->GetParameterCount();
        for (int i = 0; i < 4 && i < count; ++i)
            if (WatchedVariable* v = output.FindVariable(VarID::OTP1 + (i << 24)))
                v->SetFloat(transition->GetPameterDefault(i));
    }
    // Done for a null transition too: the slot just filled or emptied becomes the one selected for
    // editing.
    output.SetCrossFaderTransEditSelection(slot);
    return true;
}

// --- Parameter panel ------------------------------------------------------------------------

void LXApplication::ShowCellParameters(LXv4::Cell& cell, bool refresh)
{
    // Set ahead of the early return: a cell being edited through its layer is already in
    // editedCell_, and asking for its own parameters then changes only this kind.
    editingParameter_ = Editing_Cell;
    if (editedCell_ == &cell)
        return;
    if (editedCell_ && refresh && hasFrame())
        frame_->RefreshCell(*editedCell_);
    if (Layer* layer = editedLayer_)
    {
        // Cleared before the refresh, so that a redraw asking for the edited layer no longer finds
        // this one.
        editedLayer_ = nullptr;
        if (hasFrame())
            frame_->RefreshLayer(*layer);
    }
    editedCell_ = &cell;
    editedLayer_ = nullptr;
    if (hasFrame())
        frame_->OnShowCellParameters(cell, refresh);
}

bool LXApplication::ShowLayerParameters(Layer& layer, bool force)
{
    // Another layer, or force, goes through the whole change. The same layer without force takes
    // the short way below.
    if (&layer != editedLayer_ || force)
    {
        editingParameter_ = Editing_Layer;
        if (Layer* previous = editedLayer_)
        {
            editedLayer_ = nullptr;
            if (hasFrame())
                frame_->RefreshLayer(*previous);
        }
    }
    else
    {
        // The kind can differ for the same layer, for instance after ShowOutputParameters, which
        // keeps the layer but sets the kind to output. Only when both agree is there nothing to
        // do.
        if (editingParameter_ == Editing_Layer)
            return true;
        editingParameter_ = Editing_Layer;
        if (hasFrame())
            frame_->RefreshLayer(layer);
    }
    if (LXv4::Cell* cell = editedCell_)
    {
        editedCell_ = nullptr;
        if (hasFrame())
            frame_->RefreshCell(*cell);
    }
    // At most one of the two pointers is set. A layer that plays a cell is edited through that
    // cell, so GetEditedLayer then returns null, and the next call for this layer takes the full
    // path again.
    editedCell_ = layer.GetCell();
    editedLayer_ = editedCell_ ? nullptr : &layer;
    // With no window there is nothing to show, which counts as success.
    return hasFrame() ? frame_->OnShowLayerParameters(layer, force) : true;
}

void LXApplication::ShowOutputParameters(Layer& layer)
{
    editingParameter_ = Editing_Output;
    editedCell_ = nullptr;
    // The layer is kept here even if it plays a cell, unlike in ShowLayerParameters, because the
    // output belongs to the layer.
    editedLayer_ = &layer;
    if (hasFrame())
        frame_->OnShowOutputParameters(layer);
}

void LXApplication::ResetParameterPanel()
{
    // Each pointer is taken into a local and cleared before its refresh, so the redraw no longer
    // finds the item being edited. Call this before edited cells or layers are removed or reset.
    if (LXv4::Cell* cell = editedCell_)
    {
        editedCell_ = nullptr;
        if (hasFrame())
            frame_->RefreshCell(*cell);
    }
    if (Layer* layer = editedLayer_)
    {
        editedLayer_ = nullptr;
        if (hasFrame())
            frame_->RefreshLayer(*layer);
    }
    if (hasFrame())
        frame_->OnResetParameterPanel();
}

void LXApplication::editFirstCell(bool refresh)
{
    // Needs an open project. A missing matrix set, no first bank or a bank without cells leaves
    // the panel alone.
    BankSet* matrix = Project::Instance()->GetBankSet(BankSetType_Matrix);
    Bank* first = matrix ? matrix->GetBank(0) : nullptr;
    if (first && first->GetCellCount() > 0)
        ShowCellParameters(first->GetCell(0), refresh);
}

void LXApplication::SelectLayer(Layer& layer, bool flag)
{
    if (hasFrame())
        frame_->OnSelectLayer(layer, flag);
}

// Tells the window and the controllers directly; the observers are not told here but by
// NotifyLayerChanged.
void LXApplication::OnLayerChanged(Layer* layer)
{
    if (hasFrame())
        frame_->OnLayerChanged(layer);
    layerContentChanged();
}

void LXApplication::NotifyLayerChanged(Layer* layer)
{
    LXApplicationEvent::LayerChange event(layer);
    notify(event, layer);
}

void LXApplication::RestoreDefaultInstantOutputParameters()
{
    // Index 0 stands when there is no render layer manager or no current list.
    int index = 0;
    if (renderLayerManager_)
        if (RenderLayerList* list = renderLayerManager_->GetCurrentList())
            index = list->GetRenderLayerIndex(kFullscreenRenderLayerId);
    // Taken only after the index is known, so the lock covers no more than the change to the
    // layers.
    ModelLock lock;
    LayerList::Instance()->SetRenderLayerIndexToAllLayers(index);
}

// --- Modes ----------------------------------------------------------------------------------

void LXApplication::SetMode(int mode)
{
    // Any other value, such as -1 or 7, becomes mixer mode, so once a mode is set the application
    // never returns to having none.
    if (mode != ApplicationMode_Live && mode != ApplicationMode_Mixer)
        mode = ApplicationMode_Mixer;
    if (mode == mode_)
        return;
    // Called while mode_ still has the old value, so the layout manager can still ask for the mode
    // being left.
    if (hasFrame())
        LayoutManager::Instance()->OnApplicationModeChanging();
    // Has to be read before mode_ is overwritten on the next line.
    const bool first = mode_ == ApplicationMode_None;
    mode_ = mode;
    if (Project::Exists())
        Project::Instance()->EnablePropertyMapping(mode_ == ApplicationMode_Live);
    // Comes before the layers are reset, because the panel may still point to one of them.
    ResetParameterPanel();
    // The first mode of a run finds nothing playing, so the layers need no reset; the dispatcher
    // still sets them up for the mode (in mixer mode every layer is locked).
    if (!first)
        LayerList::Instance()->Reset();
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->Reset();
    // The window follows once the project, layers and dispatcher are in the new mode, and the
    // observers are told last.
    if (hasFrame())
        frame_->OnModeChanged();
    ZelBackBufferWidget::ApplicationModeChanged();
    LXApplicationEvent::ModeChange event(mode_);
    notify(event);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Application mode %ls",
                   mode_ == ApplicationMode_Mixer ? L"mixer" : L"live");
}

void LXApplication::SetMappingEditionMode(int mode)
{
    // A repeated mode or one outside 0 to 3 is ignored, so neither the window nor the mapping
    // manager hears of it.
    if (mode == mappingEditionMode_ || mode < 0 || mode > 3)
        return;
    mappingEditionMode_ = mode;
    if (hasFrame())
        frame_->OnMappingEditionModeChanged();
    // Told last, when GetMappingEditionMode already returns the new mode.
    MappingManager::Instance()->OnMappingEditionModeChanged(mode);
}

void LXApplication::SetMappingOnSelectedLayer(bool on)
{
    // The setting cannot be changed in live mode; the request is dropped and the project keeps its
    // value.
    if (mode_ == ApplicationMode_Live)
        return;
    // Stored before the dispatcher updates the layer mapping, so that the update can work from the
    // new setting.
    Project::Instance()->SetMappingOnSelectedLayer(on);
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->UpdateLayerMapping();
    if (hasFrame())
        frame_->OnMappingOnSelectedLayerChanged();
}

void LXApplication::SetPropertyGroupActive(int group, bool active)
{
    // The core stores the switch and redraws the bank views for the display group.
    core().ApplicationHost::SetPropertyGroupActive(group, active);
    if (hasFrame())
        frame_->UpdateParameterPanel();
}

bool LXApplication::IsPropertyGroupActive(int group) const
{
    // Live mode only overrides the answer. The stored switch is untouched and counts again in
    // mixer mode: a group switched off reads as active in live mode and as inactive after the
    // return.
    return mode_ == ApplicationMode_Live || core().GetPropertyGroupSwitch(group);
}

// --- Mappings -------------------------------------------------------------------------------

void LXApplication::UpdateKeyboardMapping(LXv4::Cell& cell, const std::wstring& mapping)
{
    // Qualified like the other mapping calls below, since the program's override would lead
    // straight back here.
    core().ApplicationHost::UpdateKeyboardMapping(cell, mapping);
}

void LXApplication::UpdateMidiMapping(LXv4::Cell& cell, const std::wstring& mapping)
{
    core().ApplicationHost::UpdateMidiMapping(cell, mapping);
}

void LXApplication::UpdateOscMapping(LXv4::Cell& cell, const std::wstring& mapping)
{
    core().ApplicationHost::UpdateOscMapping(cell, mapping);
}

std::wstring LXApplication::GetKeyboardMapping(LXv4::Cell& cell)
{
    return core().ApplicationHost::GetKeyboardMapping(cell);
}

std::wstring LXApplication::GetMidiMapping(LXv4::Cell& cell)
{
    return core().ApplicationHost::GetMidiMapping(cell);
}

std::wstring LXApplication::GetOscMapping(LXv4::Cell& cell)
{
    return core().ApplicationHost::GetOscMapping(cell);
}

void LXApplication::ClearMappings()
{
    // The core clears the tree's, the bank sets' (but the keyboard's) and the cells' mappings,
    // raises the event through the program's host (which reaches notify) and resets feedback.
    core().ApplicationHost::ClearMappings();
}

void LXApplication::PurgeVisuals()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Purging unused visuals");
    VisualLibrary::Instance()->Purge();
    // Follows the purge so that anything the purge leaves pending is released in the same call.
    VisualLibrary::Instance()->ReleasePending();
}
