/*
 * Keeps a cell's content in a property list and its controller mappings beside it, and saves only
 * what differs from the defaults. Getters and saving check HasVariables first, so a cell nobody
 * touched stays cheap and writes next to nothing. A change in the list only marks the cell;
 * Trigger, called on the UI tick, passes the news on. Restoring relies on the same rule as saving:
 * whatever the file leaves out goes back to its default or is cleared.
 */
#include "Model/Cell.h"

#include "Model/Persistency/VariableElement.h"
#include "Model/Persistency/XmlText.h"
#include "Model/CellObserverData.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/ModelHost.h"
#include "Model/ReferenceElement.h"
#include "Model/Vocabulary.h"

#include <tinyxml.h>

#include <cmath>

namespace LXv4
{
Cell::Cell(BankSetType type, int bankIndex, int cellIndex)
    : Persistent(L"CELL"), list_(this), mappings_(list_), type_(type), bankIndex_(bankIndex),
      cellIndex_(cellIndex)
{
    // The defaults are added before the cell starts observing, so adding them does not mark the
    // cell as changed.
    list_.AddDefaultVariables();
    list_.AddObserver(*this);
}

Cell::~Cell()
{
    // Cells go when a bank set is closed or the matrix shrinks; a layer may still name them.
    if (T_Singleton<LayerList>::Exists())
        T_Singleton<LayerList>::Instance()->ForgetCell(*this);
    // The cell stops listening before its mappings are emptied, so nothing the list announces from
    // here on reaches a half-destroyed cell.
    list_.RemoveObserver(*this);
    mappings_.Empty();
}

VisualSource* Cell::GetVisual()
{
    // Untouched defaults: nothing there.
    if (!list_.HasVariables())
        return nullptr;
    WatchedVariable* v = list_.FindWatchedVariable(VarID::VISUAL, 0);
    // The cast is not checked at run time, so the VISUAL variable must hold nothing but a
    // VisualSource.
    return v ? static_cast<VisualSource*>(v->GetPointer()) : nullptr;
}

Effect* Cell::GetEffect()
{
    // Untouched defaults: nothing there.
    if (!list_.HasVariables())
        return nullptr;
    WatchedVariable* v = list_.FindWatchedVariable(VarID::EFFECT, 1);
    return v ? static_cast<Effect*>(v->GetPointer()) : nullptr;
}

Transition* Cell::GetTransition()
{
    // Untouched defaults: nothing there.
    if (!list_.HasVariables())
        return nullptr;
    WatchedVariable* v = list_.FindWatchedVariable(VarID::TRANSITION, 2);
    return v ? static_cast<Transition*>(v->GetPointer()) : nullptr;
}

void Cell::SetVisual(VisualSource* visual)
{
    if (WatchedVariable* v = list_.FindWatchedVariable(VarID::VISUAL, 0))
        v->SetPointer(visual);
}

void Cell::SetEffect(Effect* effect)
{
    list_.SetEffect(effect);
}

void Cell::SetTransition(Transition* transition)
{
    if (WatchedVariable* v = list_.FindWatchedVariable(VarID::TRANSITION, 2))
        v->SetPointer(transition);
    // Without a transition there are no defaults to load, and the parameters keep their last
    // values.
    if (!transition)
        return;
    ModelHost& host = ModelHost::Get();
    int n = host.GetTransitionParameterCount(transition);
    // The cell has four transition parameters: of a transition with six, the first four are
    // loaded; one with two leaves TXPARAM3 and TXPARAM4 as they were.
    if (n > 4)
        n = 4;
    static const int params[4] = {VarID::TXPARAM1, VarID::TXPARAM2, VarID::TXPARAM3, VarID::TXPARAM4};
    for (int i = 0; i < n; ++i)
        if (ControlVariable* p = list_.FindControlVariable(params[i]))
            p->SetFloat(host.GetTransitionParameterDefault(transition, i));
}

void Cell::ClearVisual()
{
    SetVisual(nullptr);
}
void Cell::ClearEffect()
{
    list_.SetEffect(nullptr);
}

void Cell::ClearTransition()
{
    if (WatchedVariable* v = list_.FindWatchedVariable(VarID::TRANSITION, 2))
        v->SetPointer(nullptr);
}

int Cell::GetLayerAssignment()
{
    // A result of 0 stands for an untouched cell as well as for a stored 0.
    if (!list_.HasVariables())
        return 0;
    WatchedVariable* v = list_.FindWatchedVariable(VarID::LAYERASSIGN, 5);
    return v ? v->GetInt() : 0;
}

int Cell::GetRenderLayerIndex()
{
    WatchedVariable* v = list_.FindControlVariable(VarID::RENDERLAYERIDX, 43);
    return v ? v->GetInt() : 0;
}

void Cell::SetRenderLayerIndex(int index)
{
    if (WatchedVariable* v = list_.FindControlVariable(VarID::RENDERLAYERIDX, 43))
        v->SetInt(index);
}

void Cell::SetRunningStatus(bool running)
{
    // Marked and announced at once, without waiting for the next Trigger.
    running_ = running;
    SetChanged();
    CellObserverData data;
    NotifyObservers(&data);
}

void Cell::EnablePropertyMapping(bool enable)
{
    mappings_.EnablePropertyMapping(enable);
}

void Cell::Trigger(double)
{
    // The list goes first: its announcement calls ObserverUpdate, which marks the cell, so the
    // cell's own observers hear of the change in the same tick. In the other order they would hear
    // one tick later.
    list_.NotifyObservers(nullptr);
    CellObserverData data;
    NotifyObservers(&data);
}

bool Cell::FromString(const std::wstring& text)
{
    return Persistent::FromString(text);
}

void Cell::ObserverUpdate(Observable&, ObservableData*)
{
    // Only marks the cell, so several changes between two ticks reach its observers as one.
    SetChanged();
}

const wchar_t* Cell::GetParameterDisplayName(int id)
{
    return Vocabulary::GetDisplayName(id);
}

void Cell::saveContent(TiXmlElement& element) const
{
    auto& list = const_cast<PropertyList&>(list_);
    // Untouched defaults write nothing but what a file named and nothing here resolved.
    const bool untouched = !list_.HasVariables() && !list_.GetUnresolved(VarID::VISUAL) &&
                           !list_.GetUnresolved(VarID::EFFECT) && !list_.GetUnresolved(VarID::TRANSITION);
    if (untouched)
    {
        // Mappings can exist on a cell whose variables were never touched, so they are saved even
        // here.
        if (const_cast<PropertyMappingList&>(mappings_).GetCount() > 0)
            mappings_.Save(element);
        return;
    }
    for (int i = 0; i < list.GetWatchedVariableCount(); ++i)
    {
        LX4WatchedVariable& v = list.GetWatchedVariable(i);
        if (ReferenceElement::Write(element, list_, v, true))
            continue;
        // Of the variables that are not references, only these two are stored, and a 0 is left
        // out.
        if ((v.GetID() == VarID::PRIORITY || v.GetID() == VarID::LAYERASSIGN) && v.GetInt() != 0)
            VariableElement::Write(element, v, v.GetString());
    }
    for (int i = 0; i < list.GetControlVariableCount(); ++i)
    {
        ControlVariable& v = list.GetControlVariable(i);
        // Values within 0.000001 of the default are left out; restoreContent brings them back by
        // resetting the variables first.
        if (std::fabs(v.GetFloat() - v.GetDefaultValue()) <= 0.000001f)
            continue;
        TiXmlElement child(XmlText::ToUtf8(v.GetName()));
        if (v.GetID() == VarID::COPYMODE)
        {
            // VERSION tells restoreContent that VALUE is a blend mode name and not a number on the
            // old scale.
            child.SetAttribute("VERSION", "1");
            XmlText::SetAttribute(
                child, "VALUE",
                PropertyList::GetBlendingModeString(PropertyList::FloatToCopyMode(v.GetFloat())));
        }
        else
        {
            XmlText::SetAttribute(child, "VALUE", v.GetString());
        }
        XmlText::SetIntAttribute(child, "ID", v.GetID());
        element.InsertEndChild(child);
    }
    if (const_cast<PropertyMappingList&>(mappings_).GetCount() > 0)
        mappings_.Save(element);
}

bool Cell::restoreContent(TiXmlElement& element)
{
    // A list still at its untouched defaults needs no reset; it makes its variables only if the
    // file sets one.
    if (list_.HasVariables())
    {
        // Saving leaves out defaults, so without this reset a value from the previous content
        // would survive a file that does not mention it.
        for (int i = 0; i < list_.GetControlVariableCount(); ++i)
            list_.GetControlVariable(i).ResetValue();
        if (WatchedVariable* text = list_.FindWatchedVariable(VarID::TEXT, 3))
            text->SetString(L"TEXT");
        if (WatchedVariable* priority = list_.FindWatchedVariable(VarID::PRIORITY, 4))
            priority->SetInt(0);
    }
    // Emptied even if the file holds no mapping list, so the old mappings do not stay with the new
    // content.
    mappings_.Empty();

    ReferenceElement::Found found;
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        VariableElement::Entry entry;
        if (!VariableElement::Read(*child, entry))
            continue;
        // Variables are found by the stored ID; an entry whose ID is not known here is skipped.
        WatchedVariable* v = list_.FindVariable(entry.id);
        if (!v)
            continue;
        if (!XmlText::HasName(*child, "COPYMODE"))
        {
            // The stored FADE entry is passed over. For the rest, found collects which references
            // the file supplied, which decides below what gets cleared.
            if (entry.id != VarID::FADE)
                ReferenceElement::Restore(*v, entry, found);
            continue;
        }
        // Blend modes are stored by name since VERSION 1; older files hold the old float scale.
        std::wstring version;
        bool hasVersion = XmlText::GetAttribute(*child, "VERSION", version);
        if (hasVersion && !version.empty())
        {
            v->SetFloat(PropertyList::CopyModeToFloat(PropertyList::GetBlendingModeFromString(entry.value)));
        }
        else if (!hasVersion)
        {
            // The text is assigned first so that GetFloat returns it as a number; that old number
            // is then converted and written back to the same variable.
            VariableElement::Assign(*v, entry.value);
            v->SetFloat(PropertyList::CopyModeToFloat(PropertyList::OldFloatToCopyMode(v->GetFloat())));
        }
    }
    // References the file did not supply are cleared. The check keeps a list that is still
    // untouched out of these calls.
    if (list_.HasVariables())
    {
        if (!found.visual)
            SetVisual(nullptr);
        if (!found.effect)
            if (WatchedVariable* v = list_.FindWatchedVariable(VarID::EFFECT, 1))
                v->SetPointer(nullptr);
        if (!found.transition)
            ClearTransition();
    }
    // Names that could not be resolved stay with the list, so the next save can write them again.
    ReferenceElement::KeepUnresolved(list_, found);
    if (TiXmlElement* mappings = element.FirstChildElement("PROPERTYMAPPINGLIST"))
        mappings_.Restore(*mappings);
    return true;
}
} // namespace LXv4
