/*
 * Names something a controller can drive, as a small value whose kind decides which of its fields
 * count. The factory functions set those fields, and both the address lookup and the comparison
 * switch on the kind.
 */
#include "Model/Mappings/MappingTarget.h"

#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Mappings/PropertyMappingList.h"
#include "Model/Project.h"

MappingTarget MappingTarget::ForVariable(PropertyMappingList& list, int id)
{
    MappingTarget t;
    t.kind_ = Variable;
    t.list_ = &list;
    t.id_ = id;
    return t;
}

// The variable id is only carried along: lookup and comparison go by the path.
MappingTarget MappingTarget::ForControlPath(const std::wstring& path, int variableId)
{
    MappingTarget t;
    t.kind_ = ControlPath;
    t.path_ = path;
    t.id_ = variableId;
    return t;
}

MappingTarget MappingTarget::ForCell(LXv4::Cell& cell)
{
    MappingTarget t;
    t.kind_ = CellTrigger;
    // Keeps a pointer, not a copy, so the cell must outlive any GetSourceURL call on this target.
    t.cell_ = &cell;
    return t;
}

// Looks the mapping up afresh on each call. An unset target, a null list or cell, and a target
// without a mapping or matrix bank set all end in the empty string.
std::wstring MappingTarget::GetSourceURL() const
{
    switch (kind_)
    {
    case ControlPath:
        if (NodeMapping* m = T_Singleton<ControlRoom>::Instance()->FindMIDIMapping(path_.c_str()))
            return m->GetChannelURL();
        break;
    case Variable:
        if (PropertyMapping* m = list_ ? list_->FindMIDIMapping(id_) : nullptr)
            return m->GetChannelURL();
        break;
    case CellTrigger:
        if (BankSet* matrix =
                cell_ ? T_Singleton<Project>::Instance()->GetBankSet(BankSetType_Matrix) : nullptr)
            return matrix->GetMidiMapping(*cell_);
        break;
    case None:
        break;
    }
    return std::wstring();
}

bool MappingTarget::operator==(const MappingTarget& other) const
{
    if (kind_ != other.kind_)
        return false;
    // Compares just the fields the shared kind uses; two unset targets are equal.
    switch (kind_)
    {
    case Variable:
        return list_ == other.list_ && id_ == other.id_;
    case ControlPath:
        return path_ == other.path_;
    case CellTrigger:
        return cell_ == other.cell_;
    case None:
        break;
    }
    return true;
}
