#pragma once

#include <string>

#include "Framework/T_CallbackObserver.h"
#include "UI/FixedDPIFontDialog.h"

class Observable;
class ObservableData;
class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

// The modeless window of the event recorder: row 0 "New Recording", then one row per recording of
// the recorder control; creates, deletes and renames (in place) recordings, selects the current one
// and starts recording, playback and stop. Listens to the recorder control while shown (Init ..
// Hide). Loaded from "ID_EVENTRECORDERDIALOG". GUI thread only.
class LXEventRecorderDialog : public FixedDPIFontDialog, public T_CallbackObserver<LXEventRecorderDialog>
{
public:
    LXEventRecorderDialog() = default;
    ~LXEventRecorderDialog() override;

    bool Init();
    // Stops listening, then hides.
    bool Hide();
    void Update() override;
    void Update_RecordingListOnly();
    void Update_WidgetsOnly();
    void ObserverUpdate(Observable& observable, ObservableData* data);

    // The name a recording takes from an in-place edit: trailing white space removed; empty when
    // refused (nothing left, or one of / ? < > \ ^ : * | " ').
    static std::wstring AcceptedName(const std::wstring& text);

private:
    void fillEventRecorderInfoText(int current);
    void unregister();
    void enableButtons(bool enable);
    void press(int variable);
    int firstSelectedRow() const;

    void onCloseDialog(wxCloseEvent& event);
    void onNew(wxCommandEvent& event);
    void onDelete(wxCommandEvent& event);
    void onRename(wxCommandEvent& event);
    void onDuplicate(wxCommandEvent& event);
    void onPlay(wxCommandEvent& event);
    void onRecord(wxCommandEvent& event);
    void onStop(wxCommandEvent& event);
    void onCheckBox(wxCommandEvent& event);
    void onRecordingList_Edit_Begin(wxListEvent& event);
    void onRecordingList_Edit_End(wxListEvent& event);
    void onRecordingList_ItemSelected(wxListEvent& event);
    void onRecordingList_ItemDeSelected(wxListEvent& event);

    wxListCtrl* list_ = nullptr;
    wxButton* play_ = nullptr;
    wxButton* record_ = nullptr;
    wxButton* stop_ = nullptr;
    wxButton* new_ = nullptr;
    wxButton* delete_ = nullptr;
    wxButton* rename_ = nullptr;
    wxButton* duplicate_ = nullptr;
    wxStaticText* info_ = nullptr;
    wxCheckBox* recordOnFirstEvent_ = nullptr;
    wxCheckBox* playLoop_ = nullptr;
    bool registered_ = false;
    bool refreshing_ = false;

    wxDECLARE_DYNAMIC_CLASS(LXEventRecorderDialog);
    wxDECLARE_EVENT_TABLE();
};
