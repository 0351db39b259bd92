#pragma once

#include <string>

class PropertyMappingList;
namespace LXv4
{
class Cell;
}

// What an assignable control drives: nothing, a variable of a cell's property mapping list, a
// control path, or a cell's trigger.
class MappingTarget
{
public:
    enum Kind
    {
        None = 0,
        Variable = 1,
        ControlPath = 2,
        CellTrigger = 3
    };

    MappingTarget() = default;
    static MappingTarget ForVariable(PropertyMappingList& list, int id);
    // A control reached by its path; `variableId` names the variable the control stands for, when
    // it has one (kept with the target, not used to find its mappings).
    static MappingTarget ForControlPath(const std::wstring& path, int variableId = 0);
    static MappingTarget ForCell(LXv4::Cell& cell);

    Kind GetKind() const { return kind_; }
    PropertyMappingList* GetPropertyMappingList() const { return list_; }
    int GetVariableID() const { return id_; }
    const std::wstring& GetControlPath() const { return path_; }
    LXv4::Cell* GetCell() const { return cell_; }

    // The channel address of the target's MIDI mapping; empty when it has none.
    std::wstring GetSourceURL() const;

    bool operator==(const MappingTarget& other) const;
    bool operator!=(const MappingTarget& other) const { return !(*this == other); }

private:
    Kind kind_ = None;
    PropertyMappingList* list_ = nullptr;
    int id_ = 0;
    std::wstring path_;
    LXv4::Cell* cell_ = nullptr;
};
