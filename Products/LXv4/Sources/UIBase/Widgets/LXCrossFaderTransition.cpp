/*
 * Turns mouse gestures, drops and model updates into changes of the crossfader transition slots,
 * and shows the slots as skinned buttons in a row. A button holds no copy of the model: each time
 * it asks the host for the layer's output, writes the selection or transition there and picks its
 * skin from what it reads back. A press starts a one-shot timer, and the timer's handler decides
 * whether a drag or a menu follows; a flag common to the buttons closes the gesture. The row finds
 * and sets up its buttons in Init, so Init has to run before Update or UpdateAssignableWidgets can
 * reach them.
 */
#include "UIBase/Widgets/LXCrossFaderTransition.h"

#include <cmath>
#include <cwchar>

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/tooltip.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Application/MappingEvents.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/Mappings/MappingTarget.h"
#include "Model/Preferences.h"
#include "Model/TQOutput.h"
#include "Transitions/TransitionLibrary.h"
#include "UIBase/Browsers/BrowserSupport.h"
#include "UIBase/DnD/ZelCompositeDropTarget.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/DnD/ZelTransfer.h"
#include "UIBase/Menus/MenuHelper.h"
#include "UIBase/Widgets/CrossFaderHost.h"
#include "UIBase/Widgets/InformationManager.h"

// A left or right press clears the flag, and a started drag, a menu timer that runs out or a right
// release sets it. A left release leaves it alone and relies on stopping the timer.
bool LXCrossFaderTransition::fired_ = false;

wxIMPLEMENT_DYNAMIC_CLASS(LXCrossFaderTransition, RUDStaticBitmap);

// clang-format off
wxBEGIN_EVENT_TABLE(LXCrossFaderTransition, RUDStaticBitmap)
    EVT_LEFT_DOWN(LXCrossFaderTransition::OnMouseLeftDown)
    EVT_LEFT_DCLICK(LXCrossFaderTransition::OnMouseLeftDown)
    EVT_LEFT_UP(LXCrossFaderTransition::OnMouseLeftUp)
    EVT_RIGHT_DOWN(LXCrossFaderTransition::OnMouseRightDown)
    EVT_RIGHT_UP(LXCrossFaderTransition::OnMouseRightUp)
    EVT_TIMER(LXCrossFaderTransition::kDragTimerId, LXCrossFaderTransition::OnDnDTimer)
    EVT_TIMER(LXCrossFaderTransition::kMenuTimerId, LXCrossFaderTransition::OnMenuTimer)
    EVT_MENU(1, LXCrossFaderTransition::OnMenu)
    EVT_ENTER_WINDOW(LXCrossFaderTransition::OnEnter)
    EVT_LEAVE_WINDOW(LXCrossFaderTransition::OnLeave)
wxEND_EVENT_TABLE()
    // clang-format on

    LXCrossFaderTransition::LXCrossFaderTransition()
    : AssignableWidget(this), dragTimer_(this, kDragTimerId), menuTimer_(this, kMenuTimerId)
{
    BindLearnEvents(false);
}

// Looked up at each call, so a change of the host's layer is followed at once. Null before Init or
// while the host has no layer, which callers have to test.
TQOutput* LXCrossFaderTransition::output() const
{
    Layer* layer = host_ ? host_->GetLayer() : nullptr;
    return layer ? &layer->GetTQOutput() : nullptr;
}

// Slots count from 0 while the picture names count from 1: slot 0 loads
// trans_preset_1-disabled.png and its two companions.
void LXCrossFaderTransition::Init(int slot, CrossFaderHost* host)
{
    RUDStaticBitmap::Init();
    // The order is that of the state numbers, since updateTransitionBitmap uses the state as the
    // index into skins_.
    const wchar_t* const states[3] = {L"disabled", L"off", L"on"};
    for (int i = 0; i < 3; ++i)
    {
        wchar_t name[64];
        std::swprintf(name, 64, L"trans_preset_%d-%ls.png", slot + 1, states[i]);
        Path path(L"bitmap:buttons/transition/", true);
        if (path.DirectoryToFile(name))
            skins_[i] = BitmapResourceService::Instance()->GetBitmap(path);
    }
    // Both members must be set before updateTransitionBitmap below, which reads the output through
    // host_ and compares its selection with slot_.
    host_ = host;
    slot_ = slot;
    // The zone number reported by OnEnter and OnLeave: slot 0 is 158, slot 9 is 167.
    region_ = slot + 158;
    // The window takes ownership of the drop target, so it is not deleted here.
    SetDropTarget(new ZelCompositeDropTarget(this));
    // Relies on the selection ids of the slots following each other from OTS0 in slot order.
    slotSelectId_ = VarID::OTS0 + slot;
    updateTransitionBitmap();
}

// Being selected wins over being filled, so a selected empty slot still shows "on". "Disabled"
// covers both an unselected empty slot and the absence of an output.
void LXCrossFaderTransition::updateTransitionBitmap()
{
    int state = 0;
    if (TQOutput* out = output())
    {
        if (out->GetCrossFaderTransSelection() == slot_)
            state = 2;
        else if (out->GetCrossFaderTransition(slot_))
            state = 1;
    }
    shownState_ = state;
    SetBitmap(std::shared_ptr<const wxBitmap>(skins_[state]));
    RefreshBackground();
    Refresh(false);
}

// The slot's own id counts only while there is an output. A full update or OTED refreshes the skin
// even without one, which is how the button falls back to "disabled".
void LXCrossFaderTransition::Update(bool full, int id)
{
    if ((full || id == slotSelectId_) && output())
        updateTransitionBitmap();
    if (id == VarID::OTED || full)
        updateTransitionBitmap();
}

// Selects on the press, whether or not the slot holds a transition. Double clicks arrive here too,
// so the second press of a quick pair can also begin a drag.
void LXCrossFaderTransition::OnMouseLeftDown(wxMouseEvent& event)
{
    SetFocus();
    if (TQOutput* out = output())
        out->SetCrossFaderTransSelection(slot_);
    // Kept in screen coordinates, because OnDnDTimer compares it with wxGetMousePosition, which
    // reports those.
    pressPosition_ = ClientToScreen(event.GetPosition());
    fired_ = false;
    dragTimer_.StartOnce(kDragDelayMs);
}

void LXCrossFaderTransition::OnMouseLeftUp(wxMouseEvent&)
{
    dragTimer_.Stop();
}

// Measures once, when the delay has run out, and does not restart the timer: a pointer that has
// hardly moved by then makes no drag for this press. A move of 2 and 2 pixels is 2.83 and stays a
// click, 3 and 1 is 3.16 and drags.
void LXCrossFaderTransition::OnDnDTimer(wxTimerEvent&)
{
    if (fired_)
        return;
    const wxPoint now = wxGetMousePosition();
    const double distance = std::hypot(double(now.x - pressPosition_.x), double(now.y - pressPosition_.y));
    if (distance > 3.0)
    {
        fired_ = true;
        startDnD();
    }
}

// Focus is left alone while mappings are edited, but the slot is selected in either mode.
void LXCrossFaderTransition::OnMouseRightDown(wxMouseEvent&)
{
    if (ApplicationHost::Get().GetMappingEditionMode() == 0)
        SetFocus();
    fired_ = false;
    if (TQOutput* out = output())
        out->SetCrossFaderTransSelection(slot_);
    menuTimer_.StartOnce(kMenuDelayMs);
}

// A release before the delay ends cancels the menu. The flag also turns away a timer event that
// would still be delivered after the stop.
void LXCrossFaderTransition::OnMouseRightUp(wxMouseEvent&)
{
    menuTimer_.Stop();
    fired_ = true;
}

void LXCrossFaderTransition::OnMenuTimer(wxTimerEvent&)
{
    if (fired_)
        return;
    fired_ = true;
    showMenu();
}

void LXCrossFaderTransition::showMenu()
{
    TQOutput* out = output();
    // An empty slot has nothing to clear, so it gets no menu and the count stays as it was.
    if (!out || !out->GetCrossFaderTransition(slot_))
        return;
    ++menus_;
    wxMenu menu;
    menu.Append(1, _("Clear Transition"), wxEmptyString);
    // Tooltips stay off while the menu is open. PopupMenu returns only after the menu has closed,
    // so the setting below is applied afterwards; it comes from the preferences, not from the
    // earlier state, and without preferences tooltips remain off.
    wxToolTip::Enable(false);
    wxPoint at = ScreenToClient(wxGetMousePosition());
    at.x += 3;
    PopupMenu(&menu, at);
    const Preferences* preferences = Preferences::Instance();
    wxToolTip::Enable(preferences && preferences->GetDisplayContextualInfo());
}

void LXCrossFaderTransition::OnMenu(wxCommandEvent& event)
{
    if (event.GetId() == 1)
        ClearTransition();
}

void LXCrossFaderTransition::ClearTransition()
{
    if (Layer* layer = host_ ? host_->GetLayer() : nullptr)
        ApplicationHost::Get().ClearCrossfaderTransition(slot_, *layer);
    updateTransitionBitmap();
}

void LXCrossFaderTransition::startDnD()
{
    ++drags_;
    if (TQOutput* out = output())
    {
        Transition* transition = out->GetCrossFaderTransition(slot_);
        if (!transition)
            return;
        // The drag carries just the name, and HandleDrop looks the transition up again by it. The
        // local string keeps the text alive for the whole drag.
        const std::wstring name = transition->GetName();
        RunBrowserHandler(__FILE_NAME__,
                          [&] { ZelTransfer::StartDrag(*this, ZelTransferDataType_Transition, name); });
    }
    BrowserSupport::RefreshFrame(*this);
}

void LXCrossFaderTransition::HandleDrop(ZelRecieverDataObject& data)
{
    Layer* layer = host_ ? host_->GetLayer() : nullptr;
    if (data.GetTransferType() != ZelTransferDataType_Transition || !layer)
        return;
    ApplicationHost& host = ApplicationHost::Get();
    // A name the library does not know empties the slot instead of leaving its old transition.
    if (Transition* transition = TransitionLibrary::Instance()->FindByName(data.GetText().c_str()))
        host.SetCrossfaderTransition(slot_, transition, *layer);
    else
        host.ClearCrossfaderTransition(slot_, *layer);
    // Repaints with the present skin; the skin itself is chosen anew when Update receives a
    // matching id.
    RefreshBackground();
    Refresh(false);
}

void LXCrossFaderTransition::OnEnter(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneEnter(*this, region_, -1.0f, true);
    // Skipped so that other handlers of the event still run.
    event.Skip();
}

void LXCrossFaderTransition::OnLeave(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneLeave(*this, region_);
    event.Skip();
}

void LXCrossFaderTransition::doPaintForeground(wxDC& dc)
{
    // The picture goes first, so that the mapping overlay lies on top of it.
    RUDStaticBitmap::doPaintForeground(dc);
    drawMappingOverlay(dc);
}

// ---- the row ----

wxIMPLEMENT_DYNAMIC_CLASS(LXCrossFaderTransitionPresetChooser, ZelRoundedPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(LXCrossFaderTransitionPresetChooser, ZelRoundedPanel)
    EVT_LEFT_DOWN(LXCrossFaderTransitionPresetChooser::OnMouseDown)
    EVT_LEFT_DCLICK(LXCrossFaderTransitionPresetChooser::OnMouseDown)
    EVT_RIGHT_DOWN(LXCrossFaderTransitionPresetChooser::OnRightMouseDown)
wxEND_EVENT_TABLE()
    // clang-format on

    LXCrossFaderTransitionPresetChooser::LXCrossFaderTransitionPresetChooser()
    : AssignableWidget(this)
{
    BindLearnEvents(false);
}

void LXCrossFaderTransitionPresetChooser::Init(CrossFaderHost* host)
{
    ZelRoundedPanel::Init();
    host_ = host;
    for (int i = 0; i < kSlots; ++i)
    {
        // Resource names count from 1: buttons_[0] is ID_CROSSFADER_TRANSITION1. A button not
        // found stays null, and the loops over buttons_ step past it.
        const wxString id = wxString::Format(wxS("ID_CROSSFADER_TRANSITION%d"), i + 1);
        buttons_[i] = dynamic_cast<LXCrossFaderTransition*>(FindWindow(wxXmlResource::GetXRCID(id)));
        if (!buttons_[i])
            continue;
        buttons_[i]->Init(i, host);
        buttons_[i]->SetParentBackBuffer(this);
    }
    SetColorPreset(ZelRoundedPanelDefault);
}

void LXCrossFaderTransitionPresetChooser::Update(bool full, int id)
{
    if (full || id == VarID::OTSL)
    {
        if (Layer* layer = host_ ? host_->GetLayer() : nullptr)
        {
            TQOutput& output = layer->GetTQOutput();
            // The edited slot follows the selected one, so choosing a preset also moves the editor
            // to it. A full update does the same.
            output.SetCrossFaderTransEditSelection(output.GetCrossFaderTransSelection());
        }
        RefreshBackground();
        Refresh(false);
    }
    for (LXCrossFaderTransition* button : buttons_)
        if (button)
            button->Update(full, id);
}

void LXCrossFaderTransitionPresetChooser::UpdateAssignableWidgets()
{
    Layer* layer = host_ ? host_->GetLayer() : nullptr;
    // Without a layer there is no path to build, and the buttons keep the targets they have.
    if (!layer)
        return;
    const std::wstring base = CrossFaderHost::OutputBasePath(layer);
    for (int i = 0; i < kSlots; ++i)
        if (buttons_[i])
        {
            wchar_t path[128];
            // Here the slot number is used as it is: the first button ends in CROSSTRANSSELD0,
            // although its resource name ends in 1.
            std::swprintf(path, 128, L"%ls/CROSSTRANSSELD%d", base.c_str(), i);
            buttons_[i]->SetMappingTarget(
                MappingTarget::ForControlPath(path, buttons_[i]->GetSlotSelectId()));
        }
}

void LXCrossFaderTransitionPresetChooser::doPaintBackground(wxDC& dc)
{
    const wxSize size = GetClientSize();
    // The gradient is inset by 4 pixels on each side, so 9 is the smallest size that leaves
    // something to fill: 9 - 8 = 1.
    if (size.x < 9 || size.y < 9)
        return;
    dc.GradientFillLinear(wxRect(4, 4, size.x - 8, size.y - 8), GetTopColour(), GetBottomColour(), wxSOUTH);
}

void LXCrossFaderTransitionPresetChooser::doPaintForeground(wxDC& dc)
{
    drawMappingOverlay(dc);
}

void LXCrossFaderTransitionPresetChooser::OnMouseDown(wxMouseEvent& event)
{
    // A click on the row takes the focus only in learn mode.
    if (GetLearnModeSeen() != 0)
        SetFocus();
    event.Skip();
}

void LXCrossFaderTransitionPresetChooser::OnRightMouseDown(wxMouseEvent&)
{
    MenuHelper menu(*this);
    menu.Show(*this);
}
