#pragma once

#include <string>
#include <vector>

#include "Application/Commands/Command.h"
#include "Framework/Variable.h"

class PropertyList;

// An edit of parameter values made in a panel: each variable written, known by its list and
// identifier, with its value before and after. The writes of one gesture (a fader dragged, a
// preset that sets several values) are added to the command while it is the last one done (Add),
// so the whole gesture is one undo step. A command whose values all stayed as they were reports
// no change and is dropped. Undo writes the values before, Redo those after, each marking the
// project modified. The lists are those of cells, layers and layer outputs, which live as long as
// the project; the processor is reset with it. UI thread only.
class ParameterEditCommand : public Command
{
public:
    // The value to write into the variable `id` of `list` when the command executes.
    ParameterEditCommand(PropertyList& list, int id, const Variable& value);
    void Execute(CommandError& error) override;
    // Writes one more value of the same gesture; a variable already in the command keeps the
    // value it had before the gesture. False when the list has no such variable.
    bool Add(PropertyList& list, int id, const Variable& value);
    bool CanUndo() const override { return true; }
    void Undo() override;
    void Redo() override;
    // "Change " and the parameter's name; "Change Parameters" for several.
    const wchar_t* GetName() const override { return name_.c_str(); }
    // Writes `value` into `variable` as the variable's own type takes it.
    static void Assign(Variable& variable, const Variable& value);
    // Tells this command from a later one made at the same address.
    unsigned GetSerial() const { return serial_; }

private:
    struct Entry
    {
        PropertyList* list;
        int id;
        Variable before;
        Variable after;
    };
    bool write(PropertyList& list, int id, const Variable& value);
    void restore(bool after);
    void rename();

    std::vector<Entry> entries_;
    PropertyList* list_;
    int id_;
    Variable value_;
    std::wstring name_;
    unsigned serial_;
};
