#pragma once

#include <string>

#include <wx/weakref.h>
#include <wx/window.h>

#include "Application/Commands/Command.h"
#include "Model/Mappings/ChannelMapping.h"
#include "Model/Mappings/MappingTarget.h"

class ChannelMapping;
class NodeMapping;
class PropertyMapping;

// Replaces the mapping of one input kind (MIDI, keyboard or OSC) of a mapping target by a new
// one (an empty address clears it), keeping the replaced mapping's text so that Undo and Redo
// swap the two. The control that asked is repainted; it is held weakly, so a closed window is
// simply not repainted. UI thread only.
class AssignmentCommand : public Command
{
public:
    // What differs between the three input kinds.
    struct Kind
    {
        const wchar_t* assignName;
        const wchar_t* clearName;
        NodeMapping* (*findNode)(const std::wstring& path);
        PropertyMapping* (*findProperty)(PropertyMappingList& list, int id);
        std::wstring (*getCell)(LXv4::Cell& cell);
        void (*updateCell)(LXv4::Cell& cell, const std::wstring& address);
    };

    AssignmentCommand(const Kind& kind, const MappingTarget& target, const std::wstring& address,
                      wxWindow* window);

    // The range the new mapping gets (from the mapping dialogs); none by default.
    void SetRange(const MappingRange& range);

    void Execute(CommandError& error) override;
    bool CanUndo() const override { return true; }
    void Undo() override;
    void Redo() override { Undo(); }
    const wchar_t* GetName() const override { return name_.c_str(); }

    const std::wstring& GetUndoText() const { return undoText_; }
    const MappingTarget& GetTarget() const { return target_; }

private:
    bool hasRange() const { return minimum_ >= 0.0f; }
    bool sameRange(const ChannelMapping& mapping) const;
    bool executeNode();
    bool executeProperty();
    bool executeCell();
    void swapNode();
    void swapProperty();
    void swapCell();
    void repaint();

    const Kind& kind_;
    std::wstring name_;
    MappingTarget target_;
    float minimum_ = -1.0f;
    float maximum_ = -1.0f;
    float sensitivity_ = 1.0f;
    std::wstring address_;
    wxWeakRef<wxWindow> window_;
    std::wstring undoText_;
};

class MIDIAssignmentCommand : public AssignmentCommand
{
public:
    MIDIAssignmentCommand(const MappingTarget& target, const std::wstring& address, wxWindow* window);
};

class KeyboardAssignmentCommand : public AssignmentCommand
{
public:
    KeyboardAssignmentCommand(const MappingTarget& target, const std::wstring& address, wxWindow* window);
};

class OscAssignmentCommand : public AssignmentCommand
{
public:
    OscAssignmentCommand(const MappingTarget& target, const std::wstring& address, wxWindow* window);
};
