#pragma once

#include <string>

class TiXmlElement;

// One recorded performance action: its kind name (the XML "Name", which selects the kind when a
// recording is read) and its time from the start of the recording. UI thread only.
class Action
{
public:
    Action() = default;
    explicit Action(const wchar_t* name) : name_(name) {}
    virtual ~Action() = default;

    // Reads "Name" and "TimeStamp"; always succeeds. Kinds read their own attributes after it and
    // report failure at the first one missing.
    virtual bool Restore(TiXmlElement& element);
    // Appends an "Action" child with "Name" and "TimeStamp" and remembers it, so that a kind adds
    // its attributes to the same element.
    virtual bool Save(TiXmlElement& parent);
    // Playback: find what the action acts on, then act on it. Nothing for the base.
    virtual void trigger() {}
    virtual void resolveTarget() {}

    const std::wstring& GetName() const { return name_; }
    double GetTimeStamp() const { return timeStamp_; }
    void SetTimeStamp(double seconds) { timeStamp_ = seconds; }

protected:
    TiXmlElement* lastElement() const { return lastElement_; }

private:
    std::wstring name_;
    double timeStamp_ = 0.0;
    TiXmlElement* lastElement_ = nullptr; // belongs to the document last saved into
};

// What a played action acts on: a cell of a bank view or a bank notebook.
class ActionTarget
{
public:
    virtual ~ActionTarget() = default;
    virtual void onAction(Action const& action) = 0;
};
