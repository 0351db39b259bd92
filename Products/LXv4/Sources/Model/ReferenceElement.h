#pragma once

#include "Model/Persistency/VariableElement.h"

#include <string>
#include <utility>
#include <vector>

class PropertyList;
class TiXmlElement;
class Variable;

// The variables of cells and layers that point at an effect, a transition or a visual are stored
// by name or path and looked up again through the installed host; these helpers keep that one way.
namespace ReferenceElement
{
// Which references a restore found in the host.
struct Found
{
    bool visual = false;
    bool effect = false;
    bool transition = false;
    // References the host knew nothing of, by variable id, with the text as stored.
    std::vector<std::pair<int, std::wstring>> unresolved;
};

// Writes an effect, transition or visual reference when one is set (or, when none is, the
// reference the list keeps unresolved), and the text when it is not the default "TEXT". True when
// the variable is one of these (written or not); false for others.
bool Write(TiXmlElement& element, const PropertyList& list, const Variable& variable, bool withUserResources);
// Points an effect, transition or visual variable at what the stored name or path resolves to
// (left as it is, and noted in found, when the host knows none); any other variable takes its
// stored text.
void Restore(Variable& variable, const VariableElement::Entry& entry, Found& found);
// After a restore has cleared what it did not find: the list keeps the unresolved references, so
// that saving writes them back as they were read.
void KeepUnresolved(PropertyList& list, const Found& found);
} // namespace ReferenceElement
