/*
 * Finds cell targets and reads runs of integer attributes for the action kinds.
 */
#include "ActionRecorder/ActionKinds.h"

#include "ActionRecorder/ActionTargetDirectory.h"
#include "ActionRecorder/ActionXml.h"

namespace ActionKinds
{
ActionTarget* CellTarget(int type, int bank, int cell)
{
    ActionTargetDirectory* directory = ActionTargetDirectory::Instance();
    // Null without an installed directory, so callers must test the result.
    return directory ? directory->FindCellTarget(type, bank, cell) : nullptr;
}

bool ReadInts(TiXmlElement& element, std::initializer_list<std::pair<const char*, int*>> fields)
{
    // Fields before the missing one have already been overwritten.
    for (const auto& field : fields)
        if (!ActionXml::GetInt(element, field.first, *field.second))
            return false;
    return true;
}
} // namespace ActionKinds
