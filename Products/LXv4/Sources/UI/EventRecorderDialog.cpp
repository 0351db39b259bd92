#include "UI/EventRecorderDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/MorvaneActionRecording.h"
#include "Model/EventRecorderControl.h"
#include "UI/LXFrame.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXEventRecorderDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(LXEventRecorderDialog, FixedDPIFontDialog)
    EVT_CLOSE(LXEventRecorderDialog::onCloseDialog)
    EVT_BUTTON(XRCID("ID_EVTDL_NEW"), LXEventRecorderDialog::onNew)
    EVT_BUTTON(XRCID("ID_EVTDL_DELETE"), LXEventRecorderDialog::onDelete)
    EVT_BUTTON(XRCID("ID_EVTDL_RENAME"), LXEventRecorderDialog::onRename)
    EVT_BUTTON(XRCID("ID_EVTDL_DUPLICATE"), LXEventRecorderDialog::onDuplicate)
    EVT_BUTTON(XRCID("ID_EVTDL_PLAY"), LXEventRecorderDialog::onPlay)
    EVT_BUTTON(XRCID("ID_EVTDL_RECORD"), LXEventRecorderDialog::onRecord)
    EVT_BUTTON(XRCID("ID_EVTDL_STOP"), LXEventRecorderDialog::onStop)
    EVT_CHECKBOX(XRCID("ID_EVTDL_RECONFIRSTEVENT"), LXEventRecorderDialog::onCheckBox)
    EVT_CHECKBOX(XRCID("ID_EVTDL_RECLUMACONTRAST"), LXEventRecorderDialog::onCheckBox)
    EVT_CHECKBOX(XRCID("ID_EVTDL_PLAYLOOP"), LXEventRecorderDialog::onCheckBox)
    EVT_LIST_BEGIN_LABEL_EDIT(XRCID("ID_EVTDL_RECORDINGLIST"), LXEventRecorderDialog::onRecordingList_Edit_Begin)
    EVT_LIST_END_LABEL_EDIT(XRCID("ID_EVTDL_RECORDINGLIST"), LXEventRecorderDialog::onRecordingList_Edit_End)
    EVT_LIST_ITEM_SELECTED(XRCID("ID_EVTDL_RECORDINGLIST"), LXEventRecorderDialog::onRecordingList_ItemSelected)
    EVT_LIST_ITEM_DESELECTED(XRCID("ID_EVTDL_RECORDINGLIST"), LXEventRecorderDialog::onRecordingList_ItemDeSelected)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{
    EventRecorderControl& Control()
    {
        return *EventRecorderControl::Instance();
    }

    // The current recording's index, or -1 when it is outside the list.
    int CurrentIndex()
    {
        const int k = Control().GetSelectedIndex();
        return k >= 0 && k < Control().GetRecordingCount() ? k : -1;
    }
} // namespace

LXEventRecorderDialog::~LXEventRecorderDialog()
{
    unregister();
}

bool LXEventRecorderDialog::Init()
{
    if (!list_)
        list_ = XRCCTRL(*this, "ID_EVTDL_RECORDINGLIST", wxListCtrl);
    if (!play_)
        play_ = XRCCTRL(*this, "ID_EVTDL_PLAY", wxButton);
    if (!record_)
        record_ = XRCCTRL(*this, "ID_EVTDL_RECORD", wxButton);
    if (!stop_)
        stop_ = XRCCTRL(*this, "ID_EVTDL_STOP", wxButton);
    if (!new_)
        new_ = XRCCTRL(*this, "ID_EVTDL_NEW", wxButton);
    if (!delete_)
        delete_ = XRCCTRL(*this, "ID_EVTDL_DELETE", wxButton);
    if (!rename_)
        rename_ = XRCCTRL(*this, "ID_EVTDL_RENAME", wxButton);
    if (!duplicate_)
        duplicate_ = XRCCTRL(*this, "ID_EVTDL_DUPLICATE", wxButton);
    if (!info_)
        info_ = XRCCTRL(*this, "ID_EVTDL_INFO", wxStaticText);
    if (!recordOnFirstEvent_)
        recordOnFirstEvent_ = XRCCTRL(*this, "ID_EVTDL_RECONFIRSTEVENT", wxCheckBox);
    if (!playLoop_)
        playLoop_ = XRCCTRL(*this, "ID_EVTDL_PLAYLOOP", wxCheckBox);
    // The master's luma and contrast are not among what a recording holds.
    if (wxCheckBox* lumaContrast = XRCCTRL(*this, "ID_EVTDL_RECLUMACONTRAST", wxCheckBox))
        lumaContrast->Disable();
    const ActionRecorderService& recorder = *ActionRecorderService::Instance();
    if (recordOnFirstEvent_)
        recordOnFirstEvent_->SetValue(recorder.GetStartOnFirstAction());
    if (playLoop_)
        playLoop_->SetValue(recorder.IsLooping());
    if (!registered_)
    {
        RegisterCallback(Control().GetGUINotifier(), &LXEventRecorderDialog::ObserverUpdate);
        registered_ = true;
    }
    Update();
    return true;
}

void LXEventRecorderDialog::unregister()
{
    if (!registered_)
        return;
    if (EventRecorderControl* control = EventRecorderControl::Instance())
        UnregisterCallback(control->GetGUINotifier());
    registered_ = false;
}

bool LXEventRecorderDialog::Hide()
{
    unregister();
    return FixedDPIFontDialog::Hide();
}

void LXEventRecorderDialog::Update()
{
    Update_RecordingListOnly();
    Update_WidgetsOnly();
}

void LXEventRecorderDialog::Update_RecordingListOnly()
{
    if (!list_)
        return;
    refreshing_ = true;
    list_->ClearAll();
    list_->InsertColumn(0, wxString());
    wxListItem first;
    first.SetId(0);
    first.SetText(wxS("New Recording"));
    first.SetFont(*wxITALIC_FONT);
    list_->InsertItem(first);
    for (int i = 0; i < Control().GetRecordingCount(); ++i)
    {
        const MorvaneActionRecording* recording = Control().GetRecording(i);
        list_->InsertItem(i + 1,
                          recording && recording->GetName() ? wxString(recording->GetName()) : wxString());
    }
    list_->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    refreshing_ = false;
}

void LXEventRecorderDialog::Update_WidgetsOnly()
{
    ActionRecorderService* recorder = ActionRecorderService::Instance();
    if (!recorder->IsEnabled() || !list_ || !play_ || !record_ || !stop_ || !new_ || !delete_ || !rename_ ||
        !duplicate_)
        return;
    const int k = CurrentIndex();
    refreshing_ = true;
    list_->SetItemState(k + 1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    const bool current = k >= 0;
    switch (recorder->GetStatus())
    {
    case ActionRecorderService::Status_Idle:
        play_->SetLabel(wxS("Play"));
        play_->Enable(current);
        record_->SetLabel(wxS("Record"));
        record_->Enable();
        stop_->Disable();
        list_->Enable();
        new_->Enable();
        for (wxButton* b : {delete_, rename_, duplicate_})
            b->Enable(current);
        break;
    case ActionRecorderService::Status_Recording:
        play_->SetLabel(wxS("Play"));
        play_->Disable();
        record_->SetLabel(wxS("Stop Rec."));
        record_->Enable();
        stop_->Disable();
        list_->Disable();
        for (wxButton* b : {new_, delete_, rename_, duplicate_})
            b->Disable();
        break;
    case ActionRecorderService::Status_Playing:
        play_->SetLabel(wxS("Pause"));
        play_->Enable();
        record_->SetLabel(wxS("Record"));
        record_->Disable();
        stop_->Enable();
        list_->Disable();
        for (wxButton* b : {new_, delete_, rename_, duplicate_})
            b->Disable();
        break;
    }
    fillEventRecorderInfoText(k);
    refreshing_ = false;
}

void LXEventRecorderDialog::fillEventRecorderInfoText(int current)
{
    if (!info_)
        return;
    const MorvaneActionRecording* recording = current >= 0 ? Control().GetRecording(current) : nullptr;
    if (!recording)
    {
        info_->SetLabel(wxString());
        info_->Disable();
        return;
    }
    info_->SetLabel(wxString(recording->GetCreationDate().FormatDate(MorvaneActionRecording::kDateFormat)));
    info_->Enable();
}

void LXEventRecorderDialog::ObserverUpdate(Observable&, ObservableData* data)
{
    const auto* change = dynamic_cast<EventRecorderGUITriggerNotifier::Data*>(data);
    const int kind = change ? change->kind : 0;
    if (kind == 0)
        Update();
    else if (kind == 1)
        Update_WidgetsOnly();
    else if (kind == 2)
        Update_RecordingListOnly();
}

std::wstring LXEventRecorderDialog::AcceptedName(const std::wstring& text)
{
    const size_t end = text.find_last_not_of(L" \t\r\n\f\v");
    if (end == std::wstring::npos)
        return std::wstring();
    std::wstring name = text.substr(0, end + 1);
    if (name.find_first_of(L"/?<>\\^:*|\"'") != std::wstring::npos)
        return std::wstring();
    return name;
}

void LXEventRecorderDialog::enableButtons(bool enable)
{
    for (wxButton* b : {play_, record_, stop_, new_, delete_, rename_, duplicate_})
        if (b)
            b->Enable(enable);
}

// A button here has the effect of a controller button on the same node: pressed, then released.
void LXEventRecorderDialog::press(int variable)
{
    if (ControlVariable* v = Control().FindVariable(variable))
    {
        v->SetBool(true);
        v->SetBool(false);
    }
}

int LXEventRecorderDialog::firstSelectedRow() const
{
    return list_ ? static_cast<int>(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

void LXEventRecorderDialog::onCloseDialog(wxCloseEvent&)
{
    Hide();
    if (auto* frame = dynamic_cast<LXFrame*>(GetParent()))
        frame->UpdateActionRecorderSettingsButton();
}

void LXEventRecorderDialog::onNew(wxCommandEvent&)
{
    Control().CreateNewRecord();
}

void LXEventRecorderDialog::onDelete(wxCommandEvent&)
{
    const int row = firstSelectedRow();
    if (row >= 1)
        Control().RemoveRecording(row - 1);
}

void LXEventRecorderDialog::onRename(wxCommandEvent&)
{
    const int row = firstSelectedRow();
    if (row < 1 || !list_)
        return;
    list_->SetFocus();
    list_->EditLabel(row);
}

void LXEventRecorderDialog::onDuplicate(wxCommandEvent&)
{
    const int row = firstSelectedRow();
    if (row >= 1)
        Control().DuplicateRecording(row - 1);
}

void LXEventRecorderDialog::onPlay(wxCommandEvent&)
{
    // The recorder has no paused state: "Pause" during playback ends it.
    if (ActionRecorderService::Instance()->GetStatus() == ActionRecorderService::Status_Playing)
        press(EventRecorderControl::EVST);
    else
        press(EventRecorderControl::EVPL);
}

void LXEventRecorderDialog::onRecord(wxCommandEvent&)
{
    press(EventRecorderControl::EVRE);
}

void LXEventRecorderDialog::onStop(wxCommandEvent&)
{
    press(EventRecorderControl::EVST);
}

void LXEventRecorderDialog::onCheckBox(wxCommandEvent& event)
{
    ActionRecorderService& recorder = *ActionRecorderService::Instance();
    if (event.GetId() == XRCID("ID_EVTDL_RECONFIRSTEVENT"))
        recorder.SetStartOnFirstAction(event.IsChecked());
    else if (event.GetId() == XRCID("ID_EVTDL_PLAYLOOP"))
        recorder.SetLooping(event.IsChecked());
}

void LXEventRecorderDialog::onRecordingList_Edit_Begin(wxListEvent& event)
{
    if (event.GetIndex() == 0)
    {
        event.Veto();
        return;
    }
    enableButtons(false);
}

void LXEventRecorderDialog::onRecordingList_Edit_End(wxListEvent& event)
{
    const long row = event.GetIndex();
    MorvaneActionRecording* recording =
        row >= 1 ? Control().GetRecording(static_cast<int>(row - 1)) : nullptr;
    if (recording && !event.IsEditCancelled())
    {
        const std::wstring name = AcceptedName(event.GetLabel().ToStdWstring());
        if (name.empty())
            event.Veto();
        else
        {
            recording->SetName(name.c_str());
            // After the edit ends, so that the list is not rebuilt under its own editor.
            CallAfter([] { Control().GetGUINotifier().Notify(nullptr); });
        }
    }
    else if (recording)
        event.Veto();
    // The buttons come back as the recorder's state wants them.
    enableButtons(true);
    CallAfter([this] { Update_WidgetsOnly(); });
}

void LXEventRecorderDialog::onRecordingList_ItemSelected(wxListEvent& event)
{
    if (refreshing_)
        return;
    Control().SelectRecording(static_cast<int>(event.GetIndex()) - 1);
    EventRecorderGUITriggerNotifier::Data changed(1);
    Control().GetGUINotifier().Notify(&changed);
}

void LXEventRecorderDialog::onRecordingList_ItemDeSelected(wxListEvent&) {}
