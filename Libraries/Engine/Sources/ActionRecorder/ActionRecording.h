#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Action;
class TiXmlElement;

// A named, timed list of actions in recording order; owns its actions. The event recorder keeps
// the recordings and saves each as one "Recording" element. UI thread; AddAction takes the
// recording's mutex.
class ActionRecording
{
public:
    ActionRecording();
    virtual ~ActionRecording();
    ActionRecording(const ActionRecording&) = delete;
    ActionRecording& operator=(const ActionRecording&) = delete;

    bool Init() { return true; }
    // Reads "Name" and "StopRecordingTimeStamp" (each kept when missing) and one action per
    // "Action" child through the installed factory; unknown kinds are skipped.
    virtual bool Restore(TiXmlElement& element);
    // Appends a "Recording" child with every action and remembers it.
    virtual bool Save(TiXmlElement& parent);

    // Takes ownership.
    bool AddAction(Action& action);
    void Empty();

    void SetName(const wchar_t* name) { name_ = name ? name : L""; }
    const wchar_t* GetName() const { return name_.c_str(); }
    void SetStopTimeStamp(double seconds) { stopTimeStamp_ = seconds; }
    double GetStopTimeStamp() const { return stopTimeStamp_; }
    int GetActionCount() const { return static_cast<int>(actions_.size()); }
    Action* GetAction(int index) const
    {
        return index >= 0 && index < GetActionCount() ? actions_[index].get() : nullptr;
    }

protected:
    TiXmlElement* lastElement() const { return lastElement_; }

private:
    std::wstring name_ = L"<NO NAME>";
    // Appended under mutex_ on the UI thread; playback reads it on the same thread.
    std::vector<std::unique_ptr<Action>> actions_;
    double stopTimeStamp_ = 0.0;
    std::mutex mutex_;
    TiXmlElement* lastElement_ = nullptr; // belongs to the document last saved into
};
