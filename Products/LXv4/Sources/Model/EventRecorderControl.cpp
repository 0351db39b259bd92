/*
 * Keeps the recordings and their selection, and turns presses of three control variables into
 * calls on the action recorder. A variable's change arrives in ObserverUpdate, which picks
 * startRecording, startPlayingCurrentRecord or stopCurrentRecord by identifier; the recorder's
 * answer comes back through onActionRecord_StatusChange and goes on to the GUI notifier. The
 * recorder works on a plain pointer to a recording owned here. Any code that frees a recording
 * must therefore first stop the recorder and give it another pointer.
 */
#include "Model/EventRecorderControl.h"

#include <string>

#include <tinyxml.h>

#include "ActionRecorder/ActionFactory.h"
#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/CellParameterAction.h"
#include "ActionRecorder/MorvaneActionRecording.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/ModelHost.h"

#include <cstdio>

namespace
{
struct Entry
{
    const wchar_t* name;
    int id;
    const wchar_t* displayName;
};

// One row for each variable that Init creates; the name is also the name of its leaf in the
// control tree.
constexpr Entry kVariables[] = {
    {L"RECORD", EventRecorderControl::EVRE, L"Record"},
    {L"PLAY", EventRecorderControl::EVPL, L"Play"},
    {L"STOP", EventRecorderControl::EVST, L"Stop"},
};

double Now()
{
    return TimeService::Instance()->GetTime();
}

ActionRecorderService& Recorder()
{
    return *ActionRecorderService::Instance();
}
} // namespace

EventRecorderControl::EventRecorderControl() : T_SimpleList<ControlVariable>(true) {}

EventRecorderControl::~EventRecorderControl()
{
    Close();
}

bool EventRecorderControl::Init()
{
    if (initialised_)
        return true;
    // Set before the recorder starts, so that Close still undoes everything when that start fails.
    initialised_ = true;
    bool started = Recorder().Init();
    if (!started)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"ERROR: Failed to initialize ActionRecorderService!");
    CellParameterAction::InitAllowedParameterIDSet();
    ActionFactory::Install(new MorvaneActionFactory());

    ControlNode& root = ControlRoom::Instance()->GetRoot();
    ControlNode* node = root.FindChild(L"evtcontrol", false);
    if (!node)
        node = new ControlNode(L"evtcontrol", &root, L"Event Recorder Control");
    for (const Entry& e : kVariables)
    {
        auto* variable = new ControlVariable(e.name, e.id, PropertyGroup_LayerState, 0.0f, e.displayName);
        // Reset before this object observes the variable: the default of 0 lies below 0.5 and
        // would otherwise count as a command.
        variable->ResetValue();
        Insert(*variable);
        variable->AddObserver(*this);
        // A second Init after Close finds the leaves of the first.
        auto* leaf = dynamic_cast<AssignableControlNode*>(node->FindChild(e.name, false));
        if (!leaf)
            leaf = new AssignableControlNode(e.name, node, e.displayName);
        // Written before Attach, so the variable does not yet follow the leaf.
        leaf->SetDefaultValue(0.0f);
        variable->Attach(*leaf);
    }
    RegisterCallback(Recorder().GetStatusNotifier(), &EventRecorderControl::onActionRecord_StatusChange);
    recorderObserved_ = true;
    return started;
}

void EventRecorderControl::Close()
{
    if (!initialised_)
        return;
    initialised_ = false;
    if (recorderObserved_ && ActionRecorderService::Exists())
    {
        // Unregistered first, so that the stops below do not come back as status changes.
        UnregisterCallback(Recorder().GetStatusNotifier());
        // The recorder must not keep pointing at a recording deleted below.
        Recorder().StopPlaying();
        Recorder().StopRecording(Now());
        Recorder().SetCurrentRecording(nullptr);
    }
    recorderObserved_ = false;
    I_Iterator<ControlVariable>* it = GetIterator();
    // The variables must let go of this observer and of their channels before the list is emptied.
    // The leaves stay in the tree for a later Init.
    for (it->Begin(); !it->IsDone(); it->Next())
    {
        it->CurrentItem()->RemoveObserver(*this);
        it->CurrentItem()->Detach();
    }
    delete it;
    Empty();
    if (ActionRecorderService::Exists())
        T_Singleton<ActionRecorderService>::Reset();
    // Freed only now that the recorder has been stopped and no longer holds a current recording.
    recordings_.clear();
    selected_ = -1;
    notifyList();
}

ControlVariable* EventRecorderControl::FindVariable(int id)
{
    ControlVariable* found = nullptr;
    I_Iterator<ControlVariable>* it = GetIterator();
    // The loop ends through found instead of a return, so the iterator is deleted on every path.
    for (it->Begin(); !it->IsDone() && !found; it->Next())
        if (it->CurrentItem()->GetID() == id)
            found = it->CurrentItem();
    delete it;
    return found;
}

MorvaneActionRecording* EventRecorderControl::GetRecording(int index) const
{
    return index >= 0 && index < GetRecordingCount() ? recordings_[static_cast<size_t>(index)].get()
                                                     : nullptr;
}

void EventRecorderControl::notifyList()
{
    notifier_.Notify(nullptr);
}

void EventRecorderControl::CreateNewRecord()
{
    auto recording = std::make_unique<MorvaneActionRecording>();
    // On failure the list and the selection stay as they were; startRecording checks for this
    // case.
    if (!recording->Init())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"ERROR: Failed to initialize new recording!");
        return;
    }
    recording->SetApplicationMode(ModelHost::Get().GetMode());
    wchar_t name[64];
    // The number is the count plus one: with two recordings in the list the new one is "My
    // Recording 3". Names are labels, not keys.
    std::swprintf(name, 64, L"My Recording %d", GetRecordingCount() + 1);
    recording->SetName(name);
    recordings_.push_back(std::move(recording));
    // Must follow push_back, because only an index inside the list reaches the recorder.
    SelectRecording(GetRecordingCount() - 1);
    notifyList();
}

void EventRecorderControl::RemoveRecording(int index)
{
    if (index < 0 || index >= GetRecordingCount())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Invalid Selection!");
        return;
    }
    const int count = GetRecordingCount();
    // Keeps the selection on the same recording when an earlier one goes: with 2 selected,
    // removing 0 leaves 1.
    if (index < selected_)
        --selected_;
    // The last valid index after the removal is count - 2. With three recordings and 2 selected,
    // removing 2 selects 1; removing the only recording gives -1, no selection.
    if (selected_ > count - 2)
        selected_ = count - 2;
    // SelectRecording keeps any index, so a value below -1 can stand here.
    if (selected_ < -1)
        selected_ = -1;
    MorvaneActionRecording* removed = recordings_[static_cast<size_t>(index)].get();
    // Must come before the erase, since the recorder may be in the middle of using this recording.
    if (ActionRecorderService::Exists() && Recorder().GetCurrentRecording() == removed)
    {
        Recorder().StopPlaying();
        Recorder().StopRecording(Now());
        Recorder().SetCurrentRecording(&placeholder_);
    }
    recordings_.erase(recordings_.begin() + index);
    notifyList();
}

bool EventRecorderControl::DuplicateRecording(int index)
{
    MorvaneActionRecording* original = GetRecording(index);
    if (!original)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Invalid Selection!");
        return false;
    }
    // The copy is made from the recording's saved form, as the recorder's document brings it back.
    TiXmlElement parent("Recordings");
    // The saved element belongs to the local parent, which lives until Restore has read it.
    original->Save(parent);
    auto copy = std::make_unique<MorvaneActionRecording>();
    TiXmlElement* saved = parent.FirstChildElement();
    // Leaves before the list is touched, so a failed copy changes nothing.
    if (!copy->Init() || !saved)
        return false;
    copy->Restore(*saved);
    // Set after Restore, so that nothing restored can replace the new name.
    copy->SetName((std::wstring(original->GetName()) + L" copy").c_str());
    recordings_.insert(recordings_.begin() + index + 1, std::move(copy));
    SelectRecording(index + 1);
    notifyList();
    return true;
}

void EventRecorderControl::SelectRecording(int index)
{
    // For an index outside the list the recorder keeps the recording it had; code that uses
    // selected_ has to check it first.
    selected_ = index;
    if (selectionInList())
        Recorder().SetCurrentRecording(recordings_[static_cast<size_t>(index)].get());
}

void EventRecorderControl::startRecording()
{
    ActionRecorderService& recorder = Recorder();
    // A second press ends the recording and does not begin another.
    if (recorder.GetStatus() == ActionRecorderService::Status_Recording)
    {
        recorder.StopRecording(Now());
        return;
    }
    if (recorder.GetStatus() == ActionRecorderService::Status_Playing)
        recorder.StopPlaying();
    if (!selectionInList())
    {
        CreateNewRecord();
        // CreateNewRecord reports failure only by leaving the selection outside the list.
        if (!selectionInList())
            return;
    }
    // Set again because RemoveRecording can leave the recorder on the placeholder while selected_
    // already names another recording.
    recorder.SetCurrentRecording(recordings_[static_cast<size_t>(selected_)].get());
    recorder.StartRecordingNow(Now());
}

void EventRecorderControl::startPlayingCurrentRecord()
{
    ActionRecorderService& recorder = Recorder();
    // Pressing play during playback does not restart it.
    if (recorder.GetStatus() == ActionRecorderService::Status_Playing)
        return;
    if (recorder.GetStatus() == ActionRecorderService::Status_Recording)
        recorder.StopRecording(Now());
    if (selectionInList())
        recorder.StartPlaying(Now());
}

void EventRecorderControl::stopCurrentRecord()
{
    ActionRecorderService& recorder = Recorder();
    if (recorder.GetStatus() == ActionRecorderService::Status_Playing)
        recorder.StopPlaying();
    else if (recorder.GetStatus() == ActionRecorderService::Status_Recording)
        recorder.StopRecording(Now());
}

void EventRecorderControl::onActionRecord_StatusChange(Observable&, ObservableData* status)
{
    // Other data, or none, skips the log line but still reaches the GUI notifier below.
    if (const auto* change = dynamic_cast<const ActionRecorderService::StatusNotifier::Data*>(status))
    {
        const wchar_t* state = change->status == ActionRecorderService::Status_Recording ? L"recording"
                               : change->status == ActionRecorderService::Status_Playing ? L"playing"
                                                                                         : L"idle";
        const MorvaneActionRecording* recording = GetRecording(selected_);
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Event recorder: %ls \"%ls\" (%d actions)", state,
                       recording && recording->GetName() ? recording->GetName() : L"",
                       recording ? recording->GetActionCount() : 0);
    }
    // Lives on the stack, so observers may use it only during the call.
    EventRecorderGUITriggerNotifier::Data data(1);
    notifier_.Notify(&data);
}

void EventRecorderControl::ObserverUpdate(Observable& observable, ObservableData*)
{
    auto* variable = dynamic_cast<ControlVariable*>(&observable);
    // A press to 1.0 returns here and the following 0.0 goes on, so a button acts on release.
    if (!variable || variable->GetFloat() >= 0.5f)
        return;
    switch (variable->GetID())
    {
    case EVRE:
        startRecording();
        break;
    case EVPL:
        startPlayingCurrentRecord();
        break;
    case EVST:
        stopCurrentRecord();
        break;
    default:
        break;
    }
}
