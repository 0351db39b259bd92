/*
 * Turns the pointers held by effect, transition and visual variables into names or paths for XML,
 * and back into pointers by asking the model host. A reference the host can't resolve travels as
 * text: Restore collects it in a Found, KeepUnresolved hands it to the property list, and a later
 * Write reads it from there while the pointer is still null.
 */
#include "Model/ReferenceElement.h"

#include "Model/Persistency/PathTokens.h"
#include "Framework/Variable.h"
#include "Model/FourCC.h"
#include "Model/ModelHost.h"
#include "Model/PropertyList.h"

namespace ReferenceElement
{
bool Write(TiXmlElement& element, const PropertyList& list, const Variable& v, bool withUserResources)
{
    ModelHost& host = ModelHost::Get();
    switch (v.GetID())
    {
    case VarID::EFFECT:
    case VarID::TRANSITION:
    case VarID::VISUAL:
        // A set pointer wins over kept text, which is consulted only when the pointer is null.
        if (!v.GetPointer())
        {
            if (const std::wstring* kept = list.GetUnresolved(v.GetID()))
                VariableElement::Write(element, v, *kept);
            return true;
        }
        break;
    default:
        break;
    }
    switch (v.GetID())
    {
    // The variable holds an untyped pointer, so the id alone decides which type it is cast to.
    case VarID::EFFECT:
        if (v.GetPointer())
            VariableElement::Write(element, v, host.GetEffectName(static_cast<Effect*>(v.GetPointer())));
        return true;
    case VarID::TRANSITION:
        if (v.GetPointer())
            VariableElement::Write(element, v,
                                   host.GetTransitionName(static_cast<Transition*>(v.GetPointer())));
        return true;
    case VarID::TEXT:
        // An emptied text differs from "TEXT" and is still passed on for writing; only the default
        // is left out.
        if (v.GetString() != L"TEXT")
            VariableElement::Write(element, v, v.GetString());
        return true;
    case VarID::VISUAL:
        if (v.GetPointer())
            VariableElement::Write(
                element, v,
                PathTokens::ToStoredPath(host.GetVisualPath(static_cast<VisualSource*>(v.GetPointer())),
                                         withUserResources));
        return true;
    default:
        return false;
    }
}

void Restore(Variable& v, const VariableElement::Entry& entry, Found& found)
{
    ModelHost& host = ModelHost::Get();
    // The entry's id picks the lookup, not the variable's, so the caller must pair them correctly.
    // Flags in found are only ever set, so one Found can gather several entries.
    switch (entry.id)
    {
    case VarID::EFFECT:
        if (Effect* effect = host.FindEffect(entry.value))
        {
            v.SetPointer(effect);
            found.effect = true;
        }
        else
            found.unresolved.emplace_back(entry.id, entry.value);
        break;
    case VarID::TRANSITION:
        if (Transition* transition = host.FindTransition(entry.value))
        {
            v.SetPointer(transition);
            found.transition = true;
        }
        else
            found.unresolved.emplace_back(entry.id, entry.value);
        break;
    case VarID::VISUAL:
        if (VisualSource* visual = host.GetVisual(entry.value))
        {
            v.SetPointer(visual);
            found.visual = true;
        }
        else
            found.unresolved.emplace_back(entry.id, entry.value);
        break;
    default:
        VariableElement::Assign(v, entry.value);
        break;
    }
}
void KeepUnresolved(PropertyList& list, const Found& found)
{
    // Restore also notes empty texts that resolve to nothing; they are dropped here.
    for (const auto& [id, text] : found.unresolved)
        if (!text.empty())
            list.KeepUnresolved(id, text);
}
} // namespace ReferenceElement
