#pragma once

#include <initializer_list>
#include <utility>

class ActionTarget;
class TiXmlElement;

// What the program's action kinds share: the cell target the installed directory names, and
// reading integer attributes in order up to the first missing one.
namespace ActionKinds
{
ActionTarget* CellTarget(int bankSetType, int bankIndex, int cellIndex);
// The fields not read keep their values; false at the first missing attribute.
bool ReadInts(TiXmlElement& element, std::initializer_list<std::pair<const char*, int*>> fields);
} // namespace ActionKinds
