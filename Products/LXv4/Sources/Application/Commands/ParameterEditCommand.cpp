/*
 * Records parameter writes as entries holding a before and an after value, and replays them for
 * undo and redo. Execute and Add both go through write, which finds the variable, creates its
 * entry on first contact and updates the after value on each later write. Execute reports a change
 * only if some entry's two values differ. Undo and Redo share restore, which looks each variable
 * up again by list and identifier and skips those no longer found.
 */
#include "Application/Commands/ParameterEditCommand.h"

#include <cstring>

#include "Application/ApplicationHost.h"
#include "Framework/WatchedVariable.h"
#include "Model/PropertyList.h"
#include "Model/Vocabulary.h"

namespace
{
// Counts up from 1, so a new command that reuses a freed address still gets a different number.
unsigned nextSerial()
{
    static unsigned serial = 0;
    return ++serial;
}

// Types are compared first, so a getter is only used when both values have the matching type;
// types without a case of their own are compared as integers.
bool sameValue(const Variable& a, const Variable& b)
{
    if (a.GetType() != b.GetType())
        return false;
    switch (a.GetType())
    {
    case Variable::TYPE_FLOAT:
        return a.GetFloat() == b.GetFloat();
    case Variable::TYPE_STRING:
        return a.GetString() == b.GetString();
    case Variable::TYPE_POINTER:
        return a.GetPointer() == b.GetPointer();
    case Variable::TYPE_BOOL:
        return a.GetBool() == b.GetBool();
    default:
        return a.GetInt() == b.GetInt();
    }
}
} // namespace

void ParameterEditCommand::Assign(Variable& variable, const Variable& value)
{
    // The type of the value, not that of the variable, selects the setter.
    switch (value.GetType())
    {
    case Variable::TYPE_FLOAT:
        variable.SetFloat(value.GetFloat());
        break;
    case Variable::TYPE_STRING:
        variable.SetString(value.GetString().c_str());
        break;
    case Variable::TYPE_POINTER:
        variable.SetPointer(value.GetPointer());
        break;
    case Variable::TYPE_BOOL:
        variable.SetBool(value.GetBool());
        break;
    default:
        variable.SetInt(value.GetInt());
        break;
    }
}

ParameterEditCommand::ParameterEditCommand(PropertyList& list, int id, const Variable& value)
    : list_(&list), id_(id), value_(value), serial_(nextSerial())
{
}

void ParameterEditCommand::Execute(CommandError& error)
{
    const bool found = write(*list_, id_, value_);
    bool changed = false;
    // Writing 0.5 over 0.5 leaves before and after equal, so the result is false even though the
    // variable was found.
    for (const Entry& entry : entries_)
        changed = changed || !sameValue(entry.before, entry.after);
    error = CommandError(found && changed);
}

bool ParameterEditCommand::Add(PropertyList& list, int id, const Variable& value)
{
    return write(list, id, value);
}

bool ParameterEditCommand::write(PropertyList& list, int id, const Variable& value)
{
    WatchedVariable* variable = list.FindVariable(id);
    if (!variable)
        return false;
    Entry* entry = nullptr;
    for (Entry& e : entries_)
        if (e.list == &list && e.id == id)
            entry = &e;
    if (!entry)
    {
        // Both copies are taken before the assignment. If a fader goes from 0.2 through 0.5 to
        // 0.8, the first write fixes before at 0.2 and the second reuses the entry, ending with
        // after at 0.8.
        entries_.push_back(Entry{&list, id, Variable(*variable), Variable(*variable)});
        entry = &entries_.back();
        rename();
    }
    Assign(*variable, value);
    // Read back from the variable instead of copied from value, so Redo replays what the variable
    // actually held after the write.
    entry->after = Variable(*variable);
    return true;
}

void ParameterEditCommand::restore(bool after)
{
    // The last written first, so that values written twice end as they were.
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        if (WatchedVariable* variable = entry->list->FindVariable(entry->id))
            Assign(*variable, after ? entry->after : entry->before);
    ApplicationHost::Get().SetModified(true);
}

void ParameterEditCommand::Undo()
{
    restore(false);
}

void ParameterEditCommand::Redo()
{
    restore(true);
}

void ParameterEditCommand::rename()
{
    if (entries_.size() > 1)
    {
        name_ = L"Change Parameters";
        return;
    }
    // Reached with exactly one entry, because write adds the entry before calling this.
    const wchar_t* shown = Vocabulary::GetDisplayName(entries_.front().id);
    name_ = std::wcscmp(shown, L"Undefined") == 0 ? std::wstring(L"Change Parameter")
                                                  : std::wstring(L"Change ") + shown;
}
