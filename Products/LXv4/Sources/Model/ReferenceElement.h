#pragma once

#include "Application/Persistency/VariableElement.h"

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
};

// Writes an effect, transition or visual reference when one is set, and the text when it is not
// the default "TEXT". True when the variable is one of these (written or not); false for others.
bool Write(TiXmlElement& element, const Variable& variable, bool withUserResources);
// Points an effect, transition or visual variable at what the stored name or path resolves to
// (left as it is when the host knows none); any other variable takes its stored text.
void Restore(Variable& variable, const VariableElement::Entry& entry, Found& found);
} // namespace ReferenceElement
