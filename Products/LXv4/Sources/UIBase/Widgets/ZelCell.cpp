/*
 * Ties one model cell to its on-screen face: it observes the cell, caches the values it shows and
 * asks the owner window to repaint when they change. Mouse releases, controller values and
 * replayed actions end in CellTriggerRule, which acts on the model, and changes to the model come
 * back through ObserverUpdate. SetCell binds the cell and Reset lets it go; in between, the
 * pointer is borrowed, so the cell must stay alive. Init subscribes to the action recorder, and
 * while that records, a second subscription on the cell's property list passes parameter changes
 * on to it.
 */
#include "UIBase/Widgets/ZelCell.h"
#include "Model/ApplicationModes.h"

#include <cmath>
#include <cstdint>

#include <wx/event.h>
#include <wx/window.h>

#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/CellParameterAction.h"
#include "ActionRecorder/TriggerAction.h"
#include "Application/ApplicationHost.h"
#include "Application/CellActionTargets.h"
#include "Application/CellTriggerRule.h"
#include "Framework/WatchedVariable.h"
#include "Model/Bank.h"
#include "Model/Cell.h"
#include "Model/Mappings/BankTriggerMapping.h"
#include "Model/ControlVariable.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/PropertyList.h"
#include "Model/Vocabulary.h"

namespace
{
constexpr int kDisplayGroup = 3;

// Searches the control table from the start; an id it does not list gives 0.
float vocabularyDefault(int id)
{
    const ControlVariableEntry* entries = Vocabulary::ControlVariables();
    for (int i = 0; i < Vocabulary::kControlCount; ++i)
        if (entries[i].id == id)
            return entries[i].defaultValue;
    return 0.0f;
}

float floatOf(PropertyList& list, int id, float otherwise)
{
    WatchedVariable* v = list.FindVariable(id);
    return v ? v->GetFloat() : otherwise;
}

int intOf(PropertyList& list, int id)
{
    WatchedVariable* v = list.FindVariable(id);
    return v ? v->GetInt() : 0;
}
} // namespace

ZelCellState ZelCellState::Read(LXv4::Cell& cell)
{
    ZelCellState state;
    state.running = cell.IsRunning();
    PropertyList& list = cell.GetPropertyList();
    if (!list.HasVariables())
    {
        // An untouched cell: its defaults, without making its variables.
        state.copyMode = PropertyList::FloatToCopyMode(vocabularyDefault(VarID::COPYMODE));
        state.maskingMode = PropertyList::FloatToMaskingMode(vocabularyDefault(VarID::MASKTYPE));
        // The other fields keep their zero and null defaults, so content, priority, layer and fade
        // read as empty.
        return state;
    }
    // Once the list has variables, a missing one reads as 0 here, not as its vocabulary default.
    state.copyMode = PropertyList::FloatToCopyMode(floatOf(list, VarID::COPYMODE, 0.0f));
    state.maskingMode = PropertyList::FloatToMaskingMode(floatOf(list, VarID::MASKTYPE, 0.0f));
    state.visual = cell.GetVisual();
    state.effect = cell.GetEffect();
    state.transition = cell.GetTransition();
    state.priority = intOf(list, VarID::PRIORITY);
    state.layerAssignment = cell.GetLayerAssignment();
    state.fade = floatOf(list, VarID::FADE, 0.0f);
    state.fadeOutRequested = floatOf(list, VarID::TRIGGERED, 0.0f) == 1.0f;
    return state;
}

// Holds -1 until the first menu is built; AddMenuEntries then writes the ids that ProcessMenuEvent
// compares.
int ZelCell::ZelCellMenuArray[ZelCell::kMenuCount] = {-1, -1, -1, -1, -1, -1, -1};

ZelCell::ZelCell(wxWindow* owner) : AssignableWidget(owner), menuTimer_(*this), owner_(owner)
{
    initSkins();
    iconRowWidth_ = iconRowWidth();
}

ZelCell::~ZelCell()
{
    // The cell goes first, because its observer and property list registrations point at this
    // object.
    Reset();
    // Instance is reached only while the service exists, which allows for a cell that outlives the
    // recorder.
    if (recorderObserved_ && ActionRecorderService::Exists())
        UnregisterCallback(ActionRecorderService::Instance()->GetStatusNotifier());
    recorderObserved_ = false;
    menuTimer_.Stop();
    releaseSkins();
}

// May run more than once: the trigger rule starts afresh each time, while the flag keeps the
// recorder subscription single.
void ZelCell::Init()
{
    rule_ = CellTriggerRule();
    if (!recorderObserved_)
    {
        ActionRecorderService* recorder = ActionRecorderService::Instance();
        RegisterCallback(recorder->GetStatusNotifier(), &ZelCell::onRecorderStatusChange);
        recorderObserved_ = true;
        recorderStatus_ = recorder->GetStatus();
    }
}

// Binding the same cell again skips the observer work, so this object is not added twice, but the
// state is still read afresh and repainted.
void ZelCell::SetCell(LXv4::Cell& cell)
{
    if (cell_ != &cell)
    {
        releaseCell();
        cell_ = &cell;
        cell.AddObserver(*this);
    }
    toolTipStale_ = true;
    const ZelCellState state = ZelCellState::Read(cell);
    cacheState(state);
    shownFade_ = state.fade;
    RefreshCell();
}

void ZelCell::Reset()
{
    releaseCell();
    bank_ = nullptr;
}

void ZelCell::releaseCell()
{
    if (cell_)
    {
        // This has to happen while cell_ is still set, since the property list is reached through
        // it.
        if (propertyListObserved_)
            UnregisterCallback(cell_->GetPropertyList());
        propertyListObserved_ = false;
        cell_->RemoveObserver(*this);
    }
    cell_ = nullptr;
    cacheState(ZelCellState());
    picture_ = wxBitmap();
    pictureSource_ = nullptr;
    pictureSnapshot_ = nullptr;
    toolTipStale_ = true;
    // A press begun on the old cell must not toggle or drag the next one bound here.
    pressed_ = false;
}

// The fade is left out on purpose: shownFade_ follows it in coarser steps, set by SetCell and
// ObserverUpdate.
void ZelCell::cacheState(const ZelCellState& state)
{
    copyMode_ = state.copyMode;
    maskingMode_ = state.maskingMode;
    visual_ = state.visual;
    effect_ = state.effect;
    transition_ = state.transition;
    priority_ = state.priority;
    layerAssignment_ = state.layerAssignment;
    running_ = state.running;
}

void ZelCell::RefreshCell()
{
    if (owner_)
        owner_->Refresh(false);
}

void ZelCell::OnMappingChanged()
{
    toolTipStale_ = true;
    RefreshCell();
}

// Gaining the focus also makes this cell's target the current one; losing it leaves the current
// target alone.
void ZelCell::SetMappingFocus(bool focus)
{
    mappingFocus_ = focus;
    if (focus)
        AssignableWidget::SetCurrentMappingTarget(GetMappingTarget());
}

// The text is built on demand: changes to the cell or its mapping just raise the flag, and the
// work waits until somebody asks.
std::wstring ZelCell::getLastTooltip()
{
    if (toolTipStale_)
        updateToolTipText();
    return toolTip_;
}

bool ZelCell::isLearnMode() const
{
    return ApplicationHost::Get().GetMappingEditionMode() != 0;
}

bool ZelCell::isEditedCell() const
{
    return cell_ && ApplicationHost::Get().GetEditedCell() == cell_;
}

void ZelCell::showParameters()
{
    if (cell_)
        ApplicationHost::Get().ShowCellParameters(*cell_, true);
}

// Assignments count from 1 in the opposite direction to layer indices: 1 gives index kLayerCount -
// 1 and kLayerCount gives index 0. A value outside that range, such as 0, falls back to the
// selected layer, so the result is null when there is no dispatcher or no selection.
Layer* ZelCell::mixerTargetLayer()
{
    if (layerAssignment_ >= 1 && layerAssignment_ <= LayerList::kLayerCount)
        return &LayerList::Instance()->GetLayer(LayerList::kLayerCount - layerAssignment_);
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    return dispatcher ? dispatcher->GetSelectedLayer() : nullptr;
}

void ZelCell::refreshMixerSourceCell(LXv4::Cell* source)
{
    if (source)
        ApplicationHost::Get().RefreshCell(*source);
}

void ZelCell::Trigger(float value)
{
    // In mixer mode the selected layer's source cell may change with the trigger: it is redrawn.
    const bool mixer = ApplicationHost::Get().GetMode() == ApplicationMode_Mixer;
    LXv4::Cell* source = nullptr;
    if (mixer)
    {
        LayerDispatcher* dispatcher = LayerDispatcher::Instance();
        Layer* selected = dispatcher ? dispatcher->GetSelectedLayer() : nullptr;
        // Read before the rule runs, because afterwards the layer may already hold another cell
        // and the old one could no longer be found for its redraw.
        source = selected ? selected->GetSourceCell() : nullptr;
    }
    // An ignored value ends here, with no notice to observers and no redraw.
    if (rule_.OnValue(cell_, value) == CellTriggerRule::Outcome::Ignored)
        return;
    SetChanged();
    NotifyObservers(nullptr);
    if (mixer)
        refreshMixerSourceCell(source);
}

void ZelCell::toggle(bool activateBank, LayerAssignment assignment)
{
    if (cell_)
        CellTriggerRule::Toggle(*cell_, activateBank, assignment);
}

// Does nothing in learn mode. Unlike Trigger, it looks for the old source on the layer the cell is
// assigned to, and on the selected layer only without a valid assignment.
void ZelCell::TriggerCell(bool activateBank, LayerAssignment assignment)
{
    if (isLearnMode() || !cell_)
        return;
    const bool mixer = ApplicationHost::Get().GetMode() == ApplicationMode_Mixer;
    LXv4::Cell* source = nullptr;
    if (mixer)
        if (Layer* layer = mixerTargetLayer())
            source = layer->GetSourceCell();
    toggle(activateBank, assignment);
    if (mixer)
    {
        refreshMixerSourceCell(source);
        RefreshCell();
    }
}

// Has no learn-mode check, unlike TriggerCell, so a replayed action gets through in that mode too.
void ZelCell::FadeIn(bool activateBank, LayerAssignment assignment)
{
    if (cell_)
        CellTriggerRule::FadeIn(*cell_, activateBank, assignment);
}

void ZelCell::FadeOut()
{
    if (cell_)
        CellTriggerRule::FadeOut(*cell_);
}

void ZelCell::ObserverUpdate(Observable&, ObservableData*)
{
    if (!cell_)
        return;
    toolTipStale_ = true;
    const ZelCellState state = ZelCellState::Read(*cell_);
    // Ending a fade-out can change the cell, so the state is read a second time below for the
    // comparison; the first reading serves the fade.
    CellTriggerRule::EndFinishedFadeOut(*cell_);

    bool refresh = false;
    const float f = state.fade;
    // The shown fade moves in steps of at least 0.1 to save repaints, but the two ends are always
    // reached. With 0.93 shown, 0.97 is ignored, while 1.0 is taken although it is just 0.07 away.
    if (f == 1.0f && shownFade_ != 1.0f)
        shownFade_ = 1.0f, refresh = true;
    else if (f == 0.0f && shownFade_ != 0.0f)
        shownFade_ = 0.0f, refresh = true;
    else if (std::fabs(f - shownFade_) >= 0.1f)
        shownFade_ = f, refresh = true;

    ApplicationHost& host = ApplicationHost::Get();
    const bool live = host.GetMode() != ApplicationMode_Mixer;
    // What counts as a visible change depends on the mode. Outside mixer mode the priority and
    // both display modes count; in mixer mode the layer assignment counts, and the display modes
    // only while their property group is active. Content and running state count in either.
    const bool modes = live || host.IsPropertyGroupActive(kDisplayGroup);
    const ZelCellState now = ZelCellState::Read(*cell_);
    const bool differs = (modes && (now.copyMode != copyMode_ || now.maskingMode != maskingMode_)) ||
                         (live && now.priority != priority_) ||
                         (!live && now.layerAssignment != layerAssignment_) || now.visual != visual_ ||
                         now.effect != effect_ || now.transition != transition_ || now.running != running_;
    if (differs)
    {
        cacheState(now);
        refresh = true;
    }
    if (refresh)
        RefreshCell();
}

void ZelCell::OnLeftMouseDown(wxMouseEvent& event)
{
    if (isLearnMode())
    {
        showParameters();
        return;
    }
    pressPoint_ = event.GetPosition();
    if (GetEditButtonRect().Contains(pressPoint_))
    {
        showParameters();
        return;
    }
    // Armed only by a press outside learn mode and outside the edit corner; without it neither a
    // drag nor a toggle follows.
    pressed_ = true;
}

void ZelCell::OnMouseMove(wxMouseEvent& event)
{
    if (!pressed_ || !event.LeftIsDown())
        return;
    const double dx = event.GetX() - pressPoint_.x;
    const double dy = event.GetY() - pressPoint_.y;
    // The distance is cut to a whole number before the test: a move of 4 by 5 pixels is 6.4, cut
    // to 6, and starts nothing, while 5 by 5 is 7.07, cut to 7, and starts the drag.
    if (static_cast<int>(std::sqrt(dx * dx + dy * dy)) > kDragDistance)
    {
        // Disarmed before the drag starts, so that a release reaching the cell afterwards does not
        // toggle it as well.
        pressed_ = false;
        startDnD();
    }
}

void ZelCell::OnLeftMouseUp(wxMouseEvent&)
{
    if (!pressed_ || isLearnMode())
        return;
    pressed_ = false;
    if (!cell_)
        return;
    ApplicationHost& host = ApplicationHost::Get();
    const bool mixer = host.GetMode() == ApplicationMode_Mixer;
    // Layer and source are noted before the toggle, which may replace the source; the cell that
    // lost its place is then redrawn too.
    Layer* layer = mixer ? mixerTargetLayer() : nullptr;
    LXv4::Cell* source = layer ? layer->GetSourceCell() : nullptr;
    toggle(true, 0);
    if (mixer)
    {
        // The layer that now plays the cell, or the cell itself while no layer is selected.
        if (layer)
            host.ShowLayerParameters(layer, false);
        else
            showParameters();
        refreshMixerSourceCell(source);
        RefreshCell();
    }
    else
        showParameters();
}

// A right press is first pending and then, once the timer fires, due. The two flags are never set
// together, and the release decides by them what to do.
void ZelCell::OnRightMouseDown(wxMouseEvent& event)
{
    menuDue_ = false;
    menuPending_ = true;
    rightPressTime_ = event.GetTimestamp();
    menuTimer_.StartOnce(kMenuDelayMs);
}

void ZelCell::OnRightMouseUp(wxMouseEvent& event)
{
    // The menu opens at the release of a held press: GTK closes a menu that pops up under a held
    // button when the button comes up outside it.
    if (menuDue_)
    {
        menuDue_ = false;
        showMenu();
        return;
    }
    if (!menuPending_)
        return;
    menuTimer_.Stop();
    menuPending_ = false;
    showParameters();
    // A busy window may see the release before its timer ran out: the times the events carry say
    // whether the press was held (X times are 32-bit milliseconds that wrap).
    const uint32_t held =
        static_cast<uint32_t>(event.GetTimestamp()) - static_cast<uint32_t>(rightPressTime_);
    // The unsigned difference stays right across the wrap: a press at 4294967200 released at 104
    // was held 200 ms, too short for the menu. A time of 0 counts as unknown and opens no menu.
    if (rightPressTime_ != 0 && event.GetTimestamp() != 0 && held >= static_cast<uint32_t>(kMenuDelayMs))
        showMenu();
}

// Shows the parameters at once but leaves the menu to the release. A timer event that arrives
// after the release finds nothing pending and is dropped.
void ZelCell::OnMenuTimer()
{
    if (!menuPending_)
        return;
    menuPending_ = false;
    menuDue_ = true;
    showParameters();
}

// The remembered status tells the end of a recording from other moves to idle. A notice that
// carries no status makes the cell ask the service instead.
void ZelCell::onRecorderStatusChange(Observable&, ObservableData* data)
{
    const auto* change = dynamic_cast<ActionRecorderService::StatusNotifier::Data*>(data);
    const int status = change ? change->status : ActionRecorderService::Instance()->GetStatus();
    if (status == ActionRecorderService::Status_Recording && cell_)
    {
        // A repeated recording notice must not register the callback a second time.
        if (!propertyListObserved_)
        {
            RegisterCallback(cell_->GetPropertyList(), &ZelCell::onCellPropertyListChanged);
            propertyListObserved_ = true;
        }
        recorderStatus_ = status;
        // A recording starts from the cell's parameters as they are.
        if (visual_ || effect_)
        {
            PropertyList& list = cell_->GetPropertyList();
            for (int i = 0; i < list.GetControlVariableCount(); ++i)
            {
                ControlVariable& v = list.GetControlVariable(i);
                CellActionTargets::RecordParameter(*cell_, v.GetID(), v.GetFloat());
            }
        }
    }
    else if (status == ActionRecorderService::Status_Idle &&
             recorderStatus_ == ActionRecorderService::Status_Recording)
    {
        if (cell_ && propertyListObserved_)
            UnregisterCallback(cell_->GetPropertyList());
        propertyListObserved_ = false;
    }
    recorderStatus_ = status;
}

// Changes are dropped outside a recording even if the subscription is still in place, and so is
// event data of another type.
void ZelCell::onCellPropertyListChanged(Observable&, ObservableData* data)
{
    if (recorderStatus_ != ActionRecorderService::Status_Recording || !cell_)
        return;
    if (const auto* change = dynamic_cast<PropertyChangedEvent*>(data))
        CellActionTargets::RecordParameter(*cell_, change->GetVariable().GetID(),
                                           change->GetVariable().GetFloat());
}

// Replays a recorded action on the bound cell. Any trigger mode other than fade-out fades the cell
// in, and a parameter whose id the cell does not have is skipped.
void ZelCell::onAction(const Action& action)
{
    if (const auto* trigger = dynamic_cast<const TriggerAction*>(&action))
    {
        if (trigger->GetMode() == TriggerAction::Mode_FadeOut)
            FadeOut();
        else
            FadeIn(true, 0);
    }
    else if (const auto* parameter = dynamic_cast<const CellParameterAction*>(&action))
    {
        if (!cell_)
            return;
        if (WatchedVariable* v = cell_->FindVariable(parameter->GetVariableId()))
            v->SetFloat(parameter->GetValue());
    }
}
