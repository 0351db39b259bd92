// The main window's mode switches, toolbar toggles and view commands. Most only pass the control's
// new state to the model or the layout; the controls follow the model through the window's
// observers. GUI thread.
#include <wx/choice.h>
#include <wx/menu.h>
#include "Model/ApplicationModes.h"
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Framework/Trace.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/ControlVariable.h"
#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/MorvaneActionRecording.h"
#include "Model/EventRecorderControl.h"
#include "UI/EventRecorderDialog.h"
#include "Model/FourCC.h"
#include "Model/MasterControl.h"
#include "UI/LXApplication.h"
#include "UI/LXFrame.h"
#include "UI/FrameCommandRules.h"
#include "UI/LayoutManager.h"
#include "UI/MapperHelper.h"
#include "UIBase/BankViews/MatrixBankView.h"
#include "UIBase/Widgets/LXSplitterWindow.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelAUINoteBook.h"
#include "UIBase/Widgets/ZelHSlider.h"

// Both mode handlers end here, and showMode runs on each path, so the controls are set even when
// no mode was changed. While the host reports a non-zero mapping edition mode the request is
// dropped and the application's current mode takes the place of the one asked for. With no
// application object, the requested mode is simply displayed.
void LXFrame::switchMode(int mode)
{
    LXApplication* application = LXApplication::Instance();
    if (ApplicationHost::Get().GetMappingEditionMode() != 0)
    {
        Raise();
        wxMessageBox(wxS("Cannot change application mode while editing mapping..."), wxS("Zentil Morvane"),
                     wxOK | wxICON_INFORMATION);
        // The pressed button shows the mode that stays.
        if (application)
            mode = application->GetMode();
    }
    else if (application)
        application->SetMode(mode);
    // The toolkit has already flipped the chosen menu check; a refused switch, or the mode that
    // was already set, changes no mode, so nothing else would put it back.
    showMode(mode);
}

void LXFrame::onMixerMode(wxCommandEvent&)
{
    switchMode(ApplicationMode_Mixer);
}

void LXFrame::onLXMode(wxCommandEvent&)
{
    switchMode(ApplicationMode_Live);
}

// The id is a four-character code looked up in the master control; an id it does not know is
// ignored. Any non-zero event value counts as on. The handler does not touch the control that sent
// the event.
void LXFrame::setMasterSwitch(int id, const wxCommandEvent& event)
{
    if (ControlVariable* variable = MasterControl::Instance()->FindVariable(id))
        variable->SetBool(event.GetInt() != 0);
}

void LXFrame::onLatchChanged(wxCommandEvent& event)
{
    setMasterSwitch(MakeFourCC("LATC"), event);
}

void LXFrame::onHoldChanged(wxCommandEvent& event)
{
    setMasterSwitch(MakeFourCC("HOLD"), event);
}

void LXFrame::onClearChanged(wxCommandEvent& event)
{
    setMasterSwitch(MakeFourCC("CLER"), event);
    // A quick click may set and clear the switch between two ticks of the master control.
    onMasterSwitches();
}

void LXFrame::onBlackoutChanged(wxCommandEvent& event)
{
    setBlackout(event.GetInt() != 0);
}

// The toggles and the menu entries switch an area between hidden and docked, whatever state the
// toggle showed; the toggles then show the area's state again (a click on a toggle that was out of
// step would otherwise leave it so).
void LXFrame::onBrowserShow(wxCommandEvent&)
{
    ShowHideBrowser();
    updateUIFromBrowserLayout();
}

void LXFrame::onShowHideBrowser(wxCommandEvent&)
{
    ShowHideBrowser();
    updateUIFromBrowserLayout();
}

void LXFrame::onKeysShow(wxCommandEvent&)
{
    ShowHideKeyboardBank();
    updateUIFromKeyboardBank();
}

void LXFrame::onShowHideKeyboard(wxCommandEvent&)
{
    ShowHideKeyboardBank();
    updateUIFromKeyboardBank();
}

void LXFrame::onMatrixShow(wxCommandEvent&)
{
    ShowHideMatrixBank();
    updateUIFromMatrixBank();
}

void LXFrame::onShowHideMatrix(wxCommandEvent&)
{
    ShowHideMatrixBank();
    updateUIFromMatrixBank();
}

// The target comes from the layout's present state and not from the event, so the command works
// the same whichever control sent it. The keyboard version below follows the same rule.
void LXFrame::onExtractMatrix(wxCommandEvent&)
{
    LayoutManager* layout = LayoutManager::Instance();
    layout->SetMatrixLayout(
        static_cast<LayoutState>(FrameCommands::ToggledExtractState(layout->GetMatrixLayout())));
}

void LXFrame::onExtractKeyboard(wxCommandEvent&)
{
    LayoutManager* layout = LayoutManager::Instance();
    layout->SetKeyboardLayout(
        static_cast<LayoutState>(FrameCommands::ToggledExtractState(layout->GetKeyboardLayout())));
}

void LXFrame::onResetPerspective(wxCommandEvent&)
{
    LayoutManager::Instance()->ResetPerspective();
}

// Starts the mapping program when the control is switched on; a non-zero result from
// EditTessaplanarFile means failure. With an event value of 0 the && stops before the call,
// nothing is started, and both controls are put back on at the end.
void LXFrame::onOpenTessaplanar(wxCommandEvent& event)
{
    if (event.GetInt() != 0 && MapperHelper::EditTessaplanarFile() != 0)
    {
        // Both controls are reset before the message box because the box is modal: otherwise they
        // would show the program as running until the user closed it.
        if (mappingProgramToggle_)
            mappingProgramToggle_->SetToggleValue(false);
        if (openMappingProgramItem_)
            openMappingProgramItem_->Check(false);
        // The caption needs a fallback, since the product name can only be read when an
        // application object exists.
        wxMessageBox(
            wxS("Tessaplanar application couldn't be found at the same location as Morvane."),
            wxString(LXApplication::Instance() ? LXApplication::Instance()->GetProductName() : L"Morvane"),
            wxOK | wxICON_ERROR);
        return;
    }
    // The toggle stays on while the mapping program runs; the integration service switches it off.
    if (mappingProgramToggle_)
        mappingProgramToggle_->SetToggleValue(true);
    if (openMappingProgramItem_)
        openMappingProgramItem_->Check(true);
}

// The value is read from the slider itself, not from the scroll event, and nothing is written
// unless both the node and the slider exist. Skip lets the event go on to further handlers.
void LXFrame::onVolumeSlider(wxScrollEvent& event)
{
    if (inputVolumeNode_ && inputVolumeSlider_)
        inputVolumeNode_->SetValue(inputVolumeSlider_->GetValue(), true);
    event.Skip();
}

void LXFrame::onVolumeOutputSlider(wxScrollEvent& event)
{
    if (outputVolumeNode_ && outputVolumeSlider_)
        outputVolumeNode_->SetValue(outputVolumeSlider_->GetValue(), true);
    event.Skip();
}

// The button is refreshed from the dialog's real visibility and not from the request. If the
// dialog cannot be loaded, the toggle that was just pressed therefore goes back to off.
void LXFrame::onEventRecorder(wxCommandEvent& event)
{
    // The toggle says whether to show; the menu entry always opens.
    const bool show = event.GetEventType() == wxEVT_MENU ? true : event.GetInt() != 0;
    ShowEventDialog(show);
    UpdateActionRecorderSettingsButton();
}

// The dialog is created on the first call, even one that asks to hide it, and is afterwards hidden
// rather than destroyed. The result is false only when loading fails; the pointer then stays null,
// so the next call tries again.
bool LXFrame::ShowEventDialog(bool show)
{
    if (!eventRecorderDialog_)
    {
        auto* dialog = new LXEventRecorderDialog;
        if (!FixedDPIFontDialog::LoadFromResources(*dialog, this, L"ID_EVENTRECORDERDIALOG"))
        {
            // The dialog is stored in the member only once it has loaded, so it has to be deleted
            // here. No half-built window is ever left for the other methods to find.
            delete dialog;
            return false;
        }
        eventRecorderDialog_ = dialog;
    }
    if (!show)
    {
        eventRecorderDialog_->Hide();
        return true;
    }
    // An open dialog is left as it is: Init runs only on the way from hidden to shown, so asking
    // again does not initialise it under the user's hands.
    if (eventRecorderDialog_->IsShown())
        return true;
    eventRecorderDialog_->Init();
    eventRecorderDialog_->Show();
    return true;
}

// A dialog that has not been created yet counts as hidden.
void LXFrame::UpdateActionRecorderSettingsButton()
{
    if (recorderSettingsButton_)
        recorderSettingsButton_->SetToggleValue(eventRecorderDialog_ && eventRecorderDialog_->IsShown());
}

// The list must be rebuilt first. Clear drops its selection, and the widget update then selects an
// entry by position, which has to exist by that time.
void LXFrame::updateEventRecorderToolbar()
{
    updateEventRecorderToolbar_RecordingListOnly();
    updateEventRecorderToolbar_WidgetsOnly();
}

// Entry 0 is the new recording and recording i stands at entry i + 1; onEventRecordingList and the
// widget update rely on this offset. A missing or nameless recording still gets an empty entry, so
// later ones keep their place: with three recordings, index 2 is at entry 3 even if index 1 has no
// name.
void LXFrame::updateEventRecorderToolbar_RecordingListOnly()
{
    if (!recordingList_)
        return;
    EventRecorderControl* recorder = EventRecorderControl::Instance();
    recordingList_->Clear();
    recordingList_->Append(wxS("New Recording"));
    for (int i = 0; i < recorder->GetRecordingCount(); ++i)
    {
        const MorvaneActionRecording* recording = recorder->GetRecording(i);
        recordingList_->Append(recording && recording->GetName() ? wxString(recording->GetName())
                                                                 : wxString());
    }
}

// An index outside the recorder's range becomes -1, which selects entry 0. With three recordings,
// index 2 selects entry 3, while index 5 falls back to -1 and selects the new recording.
void LXFrame::updateEventRecorderToolbar_WidgetsOnly()
{
    EventRecorderControl* recorder = EventRecorderControl::Instance();
    int current = recorder->GetSelectedIndex();
    if (current < 0 || current >= recorder->GetRecordingCount())
        current = -1;
    // The buttons are set only when all four controls exist; the selection after the switch needs
    // the list alone.
    if (playPauseButton_ && recordButton_ && stopButton_ && recordingList_)
        switch (ActionRecorderService::Instance()->GetStatus())
        {
        case ActionRecorderService::Status_Idle:
            playPauseButton_->SetBitmapChoice(0);
            // Playing needs an existing recording, so the button is off while the new recording
            // entry is chosen.
            playPauseButton_->Enable(current >= 0);
            recordButton_->Enable();
            recordButton_->SetBlinking(false);
            stopButton_->Disable();
            recordingList_->Enable();
            break;
        case ActionRecorderService::Status_Recording:
            playPauseButton_->SetBitmapChoice(0);
            playPauseButton_->Disable();
            // The record button stays usable while recording, because stop and play are both
            // disabled in this state. The list is locked here and during playback, so the user
            // cannot choose another recording midway.
            recordButton_->Enable();
            recordButton_->SetBlinking(true);
            stopButton_->Disable();
            recordingList_->Disable();
            break;
        case ActionRecorderService::Status_Playing:
            playPauseButton_->SetBitmapChoice(1);
            playPauseButton_->Enable();
            recordButton_->Disable();
            recordButton_->SetBlinking(false);
            stopButton_->Enable();
            recordingList_->Disable();
            break;
        }
    // The list can be shorter than the recorder's count when only the widgets are refreshed, so
    // the position is checked against the entries really present.
    if (recordingList_ && current + 1 < static_cast<int>(recordingList_->GetCount()))
        recordingList_->SetSelection(current + 1);
}

// Kind 0 refreshes everything, 1 the widgets and 2 the list; other kinds do nothing. Null data, or
// data of another type, makes the cast give null and is treated as kind 0, the full refresh.
void LXFrame::updateEventRecorder(Observable&, ObservableData* data)
{
    const auto* change = dynamic_cast<EventRecorderGUITriggerNotifier::Data*>(data);
    const int kind = change ? change->kind : 0;
    if (kind == 0)
        updateEventRecorderToolbar();
    else if (kind == 1)
        updateEventRecorderToolbar_WidgetsOnly();
    else if (kind == 2)
        updateEventRecorderToolbar_RecordingListOnly();
}

void LXFrame::setRecorderSwitch(int id, const wxCommandEvent& event)
{
    if (ControlVariable* variable = EventRecorderControl::Instance()->FindVariable(id))
        variable->SetBool(event.GetInt() != 0);
}

void LXFrame::onEventRecorderRecord(wxCommandEvent& event)
{
    setRecorderSwitch(EventRecorderControl::EVRE, event);
}

void LXFrame::onEventRecorderPlay(wxCommandEvent& event)
{
    setRecorderSwitch(EventRecorderControl::EVPL, event);
}

void LXFrame::onEventRecorderStop(wxCommandEvent& event)
{
    setRecorderSwitch(EventRecorderControl::EVST, event);
}

// Entry 3 selects recording 2, and entry 0 gives -1, which the widget update reads as no
// recording.
void LXFrame::onEventRecordingList(wxCommandEvent& event)
{
    // The first entry stands for a new recording.
    EventRecorderControl* recorder = EventRecorderControl::Instance();
    recorder->SelectRecording(event.GetSelection() - 1);
    // Kind 1 refreshes the widgets without rebuilding the list, whose own event is still being
    // handled. The data lives on the stack, so observers may use the pointer only during Notify.
    EventRecorderGUITriggerNotifier::Data changed(1);
    recorder->GetGUINotifier().Notify(&changed);
}

void LXFrame::onMatrixSize(wxCommandEvent&)
{
    if (fullscreenOnTheOnlyDisplay(L"Matrix Size"))
        return;
    MatrixBankView::ShowMatrixSizeDialog();
}

// Entry 1 is MIDI, 2 the computer keyboard and 3 OSC. Zero means no edition, which is the value
// switchMode requires before it changes the mode.
void LXFrame::toggleMappingEditionMode(int entry)
{
    // The same entry again leaves the learn mode.
    if (LXApplication* application = LXApplication::Instance())
        application->SetMappingEditionMode(
            FrameCommands::ToggledMappingEditionMode(application->GetMappingEditionMode(), entry));
}

void LXFrame::onEditMidiMapping(wxCommandEvent&)
{
    toggleMappingEditionMode(1);
}

void LXFrame::onEditKeyboardMapping(wxCommandEvent&)
{
    toggleMappingEditionMode(2);
}

void LXFrame::onEditOscMapping(wxCommandEvent&)
{
    toggleMappingEditionMode(3);
}

void LXFrame::onMapSelectedLayer(wxCommandEvent& event)
{
    // Through the application: the dispatcher, the mapping list and the parameter controls follow.
    if (LXApplication* application = LXApplication::Instance())
        application->SetMappingOnSelectedLayer(event.IsChecked());
}

// Nothing is cleared unless the answer is Yes, so closing the question another way also keeps the
// mappings. The final Refresh repaints the window without erasing its background first.
void LXFrame::onClearMapping(wxCommandEvent&)
{
    if (fullscreenOnTheOnlyDisplay(L"Clear All Mappings"))
        return;
    Raise();
    wxMessageDialog question(this,
                             wxS("This operation will clear all midi, keyboard and OSC mappings. This "
                                 "operation is not undoable. Would you like to proceed ?"),
                             wxS("Zentil Morvane"), wxYES_NO | wxICON_QUESTION);
    if (question.ShowModal() != wxID_YES)
        return;
    ApplicationHost::Get().ClearMappings();
    Refresh(false);
}
