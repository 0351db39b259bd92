/*
 * Assigns, replaces or clears the controller mapping of a cell trigger, a control path or a
 * property, with the same steps for MIDI, keyboard and OSC. A Kind table supplies the names and
 * lookups that differ, and the target's kind selects the execute and swap methods. Execute leaves
 * the former assignment as text in undoText_, with empty text for none. Each swap puts that text
 * back and stores what it replaced, so calling it again reverses it.
 */
#include "Application/Commands/AssignmentCommand.h"
#include "Model/ApplicationModes.h"

#include "Application/ApplicationHost.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/Mappings/NodeMappingList.h"
#include "Model/Mappings/PropertyMapping.h"
#include "Model/Mappings/PropertyMappingList.h"
#include "Services/ControllerService.h"

namespace
{
NodeMappingList& Nodes()
{
    return ControlRoom::Instance()->GetNodeMappingList();
}

// The initialisers are positional: assign name, clear name, node lookup, property lookup, then
// reading and updating a cell's address. The three tables must keep this order.
const AssignmentCommand::Kind kMidi = {
    L"MIDI Assignment",
    L"Clear MIDI Assignment",
    [](const std::wstring& path) { return Nodes().FindMIDIMapping(path.c_str()); },
    [](PropertyMappingList& list, int id) { return list.FindMIDIMapping(id); },
    [](LXv4::Cell& cell) { return ApplicationHost::Get().GetMidiMapping(cell); },
    [](LXv4::Cell& cell, const std::wstring& a) { ApplicationHost::Get().UpdateMidiMapping(cell, a); },
};
const AssignmentCommand::Kind kKeyboard = {
    L"Keyboard Assignment",
    L"Clear Keyboard Assignment",
    [](const std::wstring& path) { return Nodes().FindKeyboardMapping(path.c_str()); },
    [](PropertyMappingList& list, int id) { return list.FindKeyboardMapping(id); },
    [](LXv4::Cell& cell) { return ApplicationHost::Get().GetKeyboardMapping(cell); },
    [](LXv4::Cell& cell, const std::wstring& a) { ApplicationHost::Get().UpdateKeyboardMapping(cell, a); },
};
const AssignmentCommand::Kind kOsc = {
    L"OSC Assignment",
    L"Clear OSC Assignment",
    [](const std::wstring& path) { return Nodes().FindOscMapping(path.c_str()); },
    [](PropertyMappingList& list, int id) { return list.FindOscMapping(id); },
    [](LXv4::Cell& cell) { return ApplicationHost::Get().GetOscMapping(cell); },
    [](LXv4::Cell& cell, const std::wstring& a) { ApplicationHost::Get().UpdateOscMapping(cell, a); },
};

bool Resolves(const std::wstring& address)
{
    return ControllerService::Instance()->GetChannel(address) != nullptr;
}
} // namespace

AssignmentCommand::AssignmentCommand(const Kind& kind, const MappingTarget& target,
                                     const std::wstring& address, wxWindow* window)
    : kind_(kind), name_(kind.assignName), target_(target), address_(address), window_(window)
{
}

void AssignmentCommand::SetRange(const MappingRange& range)
{
    minimum_ = range.minimum;
    maximum_ = range.maximum;
    sensitivity_ = range.sensitivity;
}

// Compares exactly, so the smallest difference in a limit or in the sensitivity counts as a new
// range.
bool AssignmentCommand::sameRange(const ChannelMapping& mapping) const
{
    const MappingRange& r = mapping.GetRange();
    return r.minimum == minimum_ && r.maximum == maximum_ && r.sensitivity == sensitivity_;
}

void AssignmentCommand::Execute(CommandError& error)
{
    // An empty address means clearing the assignment, here and in the execute methods.
    name_ = address_.empty() ? kind_.clearName : kind_.assignName;
    bool changed = false;
    switch (target_.GetKind())
    {
    case MappingTarget::CellTrigger:
        changed = executeCell();
        break;
    case MappingTarget::ControlPath:
        changed = executeNode();
        break;
    case MappingTarget::Variable:
        changed = executeProperty();
        break;
    case MappingTarget::None:
        // Nothing to assign to: no change, so nothing is stacked.
        break;
    }
    // Without a change the project is not marked modified, and the false result keeps the command
    // off the undo stack.
    if (changed)
    {
        repaint();
        ApplicationHost::Get().SetModified(true);
    }
    error = CommandError(changed);
}

bool AssignmentCommand::executeCell()
{
    LXv4::Cell* cell = target_.GetCell();
    if (!cell)
        return false;
    const std::wstring current = kind_.getCell(*cell);
    // An address without a channel is refused before anything changes, so the cell keeps its
    // assignment.
    if (!address_.empty() && !Resolves(address_))
        return false;
    if (address_.empty() && current.empty())
        return false;
    // For cells this is the plain address, not a whole mapping as for nodes and properties. The
    // address is not compared with the current one, so assigning the same one again counts as a
    // change.
    undoText_ = current;
    kind_.updateCell(*cell, address_);
    return true;
}

bool AssignmentCommand::executeNode()
{
    const std::wstring& path = target_.GetControlPath();
    NodeMappingList& list = Nodes();
    NodeMapping* existing = kind_.findNode(path);
    if (address_.empty())
    {
        if (!existing)
            return false;
        // The text has to be taken while the mapping is still in the list.
        undoText_ = existing->ToString();
        list.Remove(*existing);
        return true;
    }
    // The same channel is no change unless a different range comes with it: going from 0..1 to
    // 0..0.5 on one address still replaces the mapping.
    if (existing && existing->GetChannelURL() == address_ && (!hasRange() || sameRange(*existing)))
        return false;
    // The new mapping is made first: when it cannot connect, the old assignment stays.
    auto* mapping = new NodeMapping();
    if (!mapping->Init(address_.c_str(), path.c_str()))
    {
        delete mapping;
        return false;
    }
    // Set before the insertion, so the list receives the mapping with its final range.
    if (hasRange())
        mapping->SetRange(MappingRange{minimum_, maximum_, sensitivity_}, true);
    undoText_ = existing ? existing->ToString() : std::wstring();
    // The old mapping goes before the new one is inserted, so the path does not hold two of this
    // kind.
    if (existing)
        list.Remove(*existing);
    list.Insert(*mapping);
    return true;
}

// Follows the same order as executeNode, but works on the target's own list, and the new mapping
// is built on that list's property list. A target without a list changes nothing.
bool AssignmentCommand::executeProperty()
{
    PropertyMappingList* list = target_.GetPropertyMappingList();
    if (!list)
        return false;
    const int id = target_.GetVariableID();
    PropertyMapping* existing = kind_.findProperty(*list, id);
    if (address_.empty())
    {
        if (!existing)
            return false;
        undoText_ = existing->ToString();
        list->Remove(*existing);
        return true;
    }
    if (existing && existing->GetChannelURL() == address_ && (!hasRange() || sameRange(*existing)))
        return false;
    auto* mapping = new PropertyMapping(list->GetPropertyList());
    // A failed Init returns before the old mapping or undoText_ is touched.
    if (!mapping->Init(address_.c_str(), id))
    {
        delete mapping;
        return false;
    }
    if (hasRange())
        mapping->SetRange(MappingRange{minimum_, maximum_, sensitivity_}, true);
    undoText_ = existing ? existing->ToString() : std::wstring();
    if (existing)
        list->Remove(*existing);
    list->Insert(*mapping);
    return true;
}

void AssignmentCommand::Undo()
{
    switch (target_.GetKind())
    {
    case MappingTarget::CellTrigger:
        swapCell();
        break;
    case MappingTarget::ControlPath:
        swapNode();
        break;
    case MappingTarget::Variable:
        swapProperty();
        break;
    case MappingTarget::None:
        break;
    }
    repaint();
    // Undoing an assignment changes the project as much as making it did.
    ApplicationHost::Get().SetModified(true);
}

void AssignmentCommand::swapCell()
{
    LXv4::Cell* cell = target_.GetCell();
    if (!cell)
        return;
    const std::wstring current = kind_.getCell(*cell);
    // Empty text means the cell had no assignment. After assigning A to such a cell, the first
    // swap clears it and keeps A, and the next writes A back and leaves the text empty.
    if (undoText_.empty())
    {
        undoText_ = current;
        kind_.updateCell(*cell, std::wstring());
        return;
    }
    // If the old address no longer has a channel, a present assignment is kept and undoText_ stays
    // for a later try. A cell with no assignment has nothing to lose and skips the test.
    if (!current.empty() && !Resolves(undoText_))
        return;
    kind_.updateCell(*cell, undoText_);
    undoText_ = current;
}

void AssignmentCommand::swapNode()
{
    NodeMappingList& list = Nodes();
    NodeMapping* current = kind_.findNode(target_.GetControlPath());
    // Read before the removal below, and stored in undoText_ only at the end, because the old text
    // is still needed for the restore.
    std::wstring taken = current ? current->ToString() : std::wstring();
    if (!undoText_.empty())
    {
        auto* restored = new NodeMapping();
        // Parsed before the current mapping is removed: on failure both the list and undoText_
        // stay as they were.
        if (!restored->FromString(undoText_))
        {
            delete restored;
            return;
        }
        if (current)
            list.Remove(*current);
        list.Insert(*restored);
    }
    else if (current)
        list.Remove(*current);
    undoText_ = taken;
}

void AssignmentCommand::swapProperty()
{
    PropertyMappingList* list = target_.GetPropertyMappingList();
    if (!list)
        return;
    PropertyMapping* current = kind_.findProperty(*list, target_.GetVariableID());
    std::wstring taken = current ? current->ToString() : std::wstring();
    if (!undoText_.empty())
    {
        auto* restored = new PropertyMapping(list->GetPropertyList());
        // As in swapNode, a text that cannot be read back ends the swap with nothing changed.
        if (!restored->FromString(undoText_))
        {
            delete restored;
            return;
        }
        if (current)
            list->Remove(*current);
        list->Insert(*restored);
        // The restored mapping follows the present mode, enabled in live mode and disabled in any
        // other, whatever the mode was when its text was saved.
        restored->EnablePropertyMapping(ApplicationHost::Get().GetMode() == ApplicationMode_Live);
    }
    else if (current)
        list->Remove(*current);
    undoText_ = taken;
}

void AssignmentCommand::repaint()
{
    // The window is optional; without one the assignment still changes and only the repaint is
    // skipped.
    if (wxWindow* window = window_.get())
        window->Refresh(false, nullptr);
}

// The three subclasses differ only in the Kind table they pass on, so a further controller type
// needs a table and a constructor like this one.
MIDIAssignmentCommand::MIDIAssignmentCommand(const MappingTarget& target, const std::wstring& address,
                                             wxWindow* window)
    : AssignmentCommand(kMidi, target, address, window)
{
}

KeyboardAssignmentCommand::KeyboardAssignmentCommand(const MappingTarget& target, const std::wstring& address,
                                                     wxWindow* window)
    : AssignmentCommand(kKeyboard, target, address, window)
{
}

OscAssignmentCommand::OscAssignmentCommand(const MappingTarget& target, const std::wstring& address,
                                           wxWindow* window)
    : AssignmentCommand(kOsc, target, address, window)
{
}
