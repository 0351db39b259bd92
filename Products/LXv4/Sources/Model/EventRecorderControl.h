#pragma once

#include <memory>
#include <vector>

#include "ActionRecorder/ActionRecording.h"
#include "Framework/FourCC.h"
#include "Framework/ObservableBase.h"
#include "Framework/ObservableData.h"
#include "Framework/Observer.h"
#include "Framework/T_CallbackObserver.h"
#include "Framework/T_SimpleList.h"
#include "Framework/T_Singleton.h"
#include "Model/ControlVariable.h"

class MorvaneActionRecording;

// Tells the window and the event-recorder dialog that the recordings or the recorder changed.
// Without data: the list of recordings changed; kind 1: the recorder's state (or the selection)
// changed; kind 2: only the list's texts.
class EventRecorderGUITriggerNotifier : public ObservableBase<ObserverSmallVector>
{
public:
    struct Data : ObservableData
    {
        explicit Data(int k) : kind(k) {}
        int kind;
    };
    void Notify(ObservableData* data)
    {
        SetChanged();
        NotifyObservers(data);
    }
};

// The front of the action recorder that buttons, the dialog, the toolbar and mapped controllers
// share: the recordings made while the program runs, the selected one, and three control
// variables on "/evtcontrol" (RECORD, PLAY, STOP) that act when their value falls below 0.5.
// UI thread only.
class EventRecorderControl : public T_Singleton<EventRecorderControl>,
                             public T_SimpleList<ControlVariable>,
                             public Observer,
                             public T_CallbackObserver<EventRecorderControl>
{
public:
    static constexpr int EVRE = MakeFourCC("EVRE"); // record
    static constexpr int EVPL = MakeFourCC("EVPL"); // play
    static constexpr int EVST = MakeFourCC("EVST"); // stop

    EventRecorderControl();
    ~EventRecorderControl() override;

    // Starts the action recorder and publishes the three variables; false when the recorder
    // failed to start (the variables exist all the same). A second call does nothing.
    bool Init();
    // Undoes Init and deletes every recording.
    void Close();
    bool IsInitialised() const { return initialised_; }

    ControlVariable* FindVariable(int id);

    void CreateNewRecord();
    void RemoveRecording(int index);
    // A copy of a recording (its actions, stop time, date and mode), named after it with " copy",
    // placed after it and selected; false for an index outside the list.
    bool DuplicateRecording(int index);
    // Any index is kept; one inside the list also becomes the recorder's current recording.
    void SelectRecording(int index);
    int GetSelectedIndex() const { return selected_; }
    int GetRecordingCount() const { return static_cast<int>(recordings_.size()); }
    MorvaneActionRecording* GetRecording(int index) const;

    // Record toggles recording (a new recording when none is selected); play stops recording and
    // plays the selected recording; stop ends whichever runs.
    void startRecording();
    void startPlayingCurrentRecord();
    void stopCurrentRecord();

    void onActionRecord_StatusChange(Observable& observable, ObservableData* data);
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    EventRecorderGUITriggerNotifier& GetGUINotifier() { return notifier_; }

private:
    bool selectionInList() const { return selected_ >= 0 && selected_ < GetRecordingCount(); }
    void notifyList();

    int selected_ = -1;
    std::vector<std::unique_ptr<MorvaneActionRecording>> recordings_;
    // Made current when the current recording is deleted, so the recorder never points at freed memory.
    ActionRecording placeholder_;
    EventRecorderGUITriggerNotifier notifier_;
    bool initialised_ = false;
    bool recorderObserved_ = false;
};
