/*
 * Keeps one layer's mixer output as a list of control variables plus ten transition slots, and
 * turns changes of those variables into movements of the layer's crossfader in MasterControl. A
 * variable change reaches TQOutput::ObserverUpdate, which drives the fader or writes the slot
 * selection. The slot being edited observes the four TXPARAM variables itself and copies their
 * values. The slots reach the variables through their owner, so the list has to exist before a
 * slot starts editing and until it has stopped. Saving writes the variables and then the slots;
 * restoring reads the slots first, with slot observation muted.
 */
#include "Model/TQOutput.h"

#include "Model/Persistency/VariableElement.h"
#include "Model/Persistency/XmlText.h"
#include "Model/FourCC.h"
#include "Model/MasterControl.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"
#include "Model/PropertyList.h"

#include <tinyxml.h>

#include <cstdio>

namespace
{
constexpr int kSelectDirect = MakeFourCC("OTS0"); // slot n: the first character advanced by n
// The constructor adds the slot number to this, so each slot's transition variable has its own ID.
constexpr int kSlotTransition = MakeFourCC("OXTR");

// These names count from 1 while slots count from 0, and the direct-select names below count from
// 0: slot 3 has CROSSFADERTRANSITION4 and CROSSTRANSSELD3.
const wchar_t* const kSlotVariableNames[TQOutput::kSlotCount] = {
    L"CROSSFADERTRANSITION1", L"CROSSFADERTRANSITION2", L"CROSSFADERTRANSITION3", L"CROSSFADERTRANSITION4",
    L"CROSSFADERTRANSITION5", L"CROSSFADERTRANSITION6", L"CROSSFADERTRANSITION7", L"CROSSFADERTRANSITION8",
    L"CROSSFADERTRANSITION9", L"CROSSFADERTRANSITION10"};
const wchar_t* const kSelectDirectNames[TQOutput::kSlotCount] = {
    L"CROSSTRANSSELD0", L"CROSSTRANSSELD1", L"CROSSTRANSSELD2", L"CROSSTRANSSELD3", L"CROSSTRANSSELD4",
    L"CROSSTRANSSELD5", L"CROSSTRANSSELD6", L"CROSSTRANSSELD7", L"CROSSTRANSSELD8", L"CROSSTRANSSELD9"};

// Gives six decimals, so 0.5 becomes 0.500000. The largest float needs 47 characters (sign, 39
// digits, point, 6 decimals), which fits the buffer.
std::wstring Decimal(float value)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%f", static_cast<double>(value));
    return buffer;
}
} // namespace

// ---- CrossfaderTransition ----

CrossfaderTransition::CrossfaderTransition(int slot, TQOutput& owner)
    : variable_(std::make_unique<LX4WatchedVariable>(kSlotVariableNames[slot], kSlotTransition + slot,
                                                     PropertyGroup_Transition, static_cast<void*>(nullptr))),
      slot_(slot), owner_(owner)
{
}

// Unregisters from the owner's variables, so the owner's list must still be alive here.
CrossfaderTransition::~CrossfaderTransition()
{
    StopTransitionEditing();
}

void CrossfaderTransition::SetDefaultValues()
{
    variable_->SetPointer(nullptr);
    for (float& p : params_)
        p = 0.0f;
}

// The variable holds an untyped pointer. The cast is valid only as long as whatever writes the
// variable stores a Transition* in it; null means an empty slot.
Transition* CrossfaderTransition::GetTransition() const
{
    return static_cast<Transition*>(variable_->GetPointer());
}

void CrossfaderTransition::SetTransition(Transition* transition)
{
    variable_->SetPointer(transition);
}

// Only starts listening: params_ keeps its values until one of the four variables notifies. The
// editing_ flag keeps a second call from registering again and pairs each registration with one
// removal.
void CrossfaderTransition::StartTransitionEditing()
{
    if (editing_)
        return;
    static const int ids[4] = {VarID::OTP1, VarID::OTP2, VarID::OTP3, VarID::OTP4};
    for (int id : ids)
        if (ControlVariable* v = owner_.FindVariable(id))
            v->AddObserver(*this);
    editing_ = true;
}

void CrossfaderTransition::StopTransitionEditing()
{
    if (!editing_)
        return;
    static const int ids[4] = {VarID::OTP1, VarID::OTP2, VarID::OTP3, VarID::OTP4};
    for (int id : ids)
        if (ControlVariable* v = owner_.FindVariable(id))
            v->RemoveObserver(*this);
    editing_ = false;
}

// The position of the ID in the table is the parameter index, so a change of TXPARAM3 lands in
// params_[2]. Changes arriving while the owner restores are dropped, as they would overwrite the
// parameters just read from the slot's own element.
void CrossfaderTransition::ObserverUpdate(Observable& observable, ObservableData*)
{
    auto* v = dynamic_cast<ControlVariable*>(&observable);
    if (!v || owner_.IsRestoring())
        return;
    static const int ids[4] = {VarID::OTP1, VarID::OTP2, VarID::OTP3, VarID::OTP4};
    for (int i = 0; i < 4; ++i)
        if (v->GetID() == ids[i])
            params_[i] = v->GetFloat();
}

// An empty slot is written with an empty NAME, so it still takes its place in the sequence of
// slots.
void CrossfaderTransition::SaveState(TiXmlElement& parent) const
{
    TiXmlElement element("CROSSTRANSITION");
    TiXmlElement transition("TRANSITION");
    Transition* t = GetTransition();
    XmlText::SetAttribute(transition, "NAME", t ? ModelHost::Get().GetTransitionName(t) : std::wstring());
    // InsertEndChild stores a copy, so an element has to be complete before it is inserted.
    element.InsertEndChild(transition);
    TiXmlElement params("PARAMS");
    static const char* const names[4] = {"PARAM1", "PARAM2", "PARAM3", "PARAM4"};
    for (int i = 0; i < 4; ++i)
        XmlText::SetAttribute(params, names[i], Decimal(params_[i]));
    element.InsertEndChild(params);
    parent.InsertEndChild(element);
}

bool CrossfaderTransition::RestoreState(TiXmlElement& element)
{
    if (!XmlText::HasName(element, "CROSSTRANSITION"))
        return false;
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (XmlText::HasName(*child, "TRANSITION"))
        {
            std::wstring name;
            XmlText::GetAttribute(*child, "NAME", name);
            // An empty or unknown name leaves the slot's transition as it is; during
            // TQOutput::RestoreState that is the default set just before.
            if (Transition* t = name.empty() ? nullptr : ModelHost::Get().FindTransition(name))
                SetTransition(t);
        }
        else if (XmlText::HasName(*child, "PARAMS"))
        {
            static const char* const names[4] = {"PARAM1", "PARAM2", "PARAM3", "PARAM4"};
            for (int i = 0; i < 4; ++i)
            {
                std::wstring text;
                // A missing attribute gives 0, and so does text that does not start with a number.
                params_[i] =
                    XmlText::GetAttribute(*child, names[i], text) ? std::wcstof(text.c_str(), nullptr) : 0.0f;
            }
        }
    }
    return true;
}

// ---- TQOutput ----

TQOutput::TQOutput(int layerIndex, bool engineCopy)
    : layerIndex_(layerIndex), engineCopy_(engineCopy), list_(std::make_unique<PropertyList>(nullptr))
{
    PropertyList& l = *list_;
    const PropertyGroup tx = PropertyGroup_Transition;
    l.AddControlVariable(L"CROSSTRANSSEL", VarID::OTSL, tx, 0.0f, L"Selected Transition Preset");
    l.AddControlVariable(L"CROSSTRANSEDITSEL", VarID::OTED, tx, 0.0f, L"Edited Transition Preset");
    l.AddControlVariable(L"TXPARAM1", VarID::OTP1, tx, 0.5f, L"TX Param 1");
    l.AddControlVariable(L"TXPARAM2", VarID::OTP2, tx, 0.5f, L"TX Param 2");
    l.AddControlVariable(L"TXPARAM3", VarID::OTP3, tx, 0.5f, L"TX Param 3");
    l.AddControlVariable(L"TXPARAM4", VarID::OTP4, tx, 0.5f, L"TX Param 4");
    l.AddControlVariable(L"CROSSFADER", VarID::OXFD, tx, 0.5f, L"Cross Fader");
    l.AddControlVariable(L"CROSSFADERTIME", VarID::OFAT, tx, 0.1f, L"Cross Fader Time");
    l.AddControlVariable(L"FULLA", VarID::OFUA, tx, 0.0f, L"Full A");
    l.AddControlVariable(L"FULLB", VarID::OFUB, tx, 0.0f, L"Full B");
    l.AddControlVariable(L"RENDERLAYERIDX", VarID::ORLI, PropertyGroup_Routing, 0, 255, 0, nullptr);
    for (int n = 0; n < kSlotCount; ++n)
        l.AddControlVariable(kSelectDirectNames[n], kSelectDirect + n, tx, 0.0f,
                             L"CrossFader Transition Preset Direct");

    // Looked up once, after the variables have been added. Most of the later uses dereference
    // these pointers without a check, so the IDs here must match those registered above.
    static const int params[4] = {VarID::OTP1, VarID::OTP2, VarID::OTP3, VarID::OTP4};
    for (int i = 0; i < 4; ++i)
        tp_[i] = l.FindControlVariable(params[i]);
    rli_ = l.FindControlVariable(VarID::ORLI);
    xfd_ = l.FindControlVariable(VarID::OXFD);
    fat_ = l.FindControlVariable(VarID::OFAT);
    fua_ = l.FindControlVariable(VarID::OFUA);
    fub_ = l.FindControlVariable(VarID::OFUB);
    tsl_ = l.FindControlVariable(VarID::OTSL);
    ted_ = l.FindControlVariable(VarID::OTED);

    // Registered after the lookups because ObserverUpdate dereferences xfd_, fua_ and fub_. The
    // engine copy stays unregistered, so refreshing it through CopyFrom does not move the fader a
    // second time.
    if (!engineCopy_)
        l.AddObserver(*this);
    // Node numbers run against the layer index: layer 0 is published as 8, layer 7 as 1.
    nodePath_ = L"/layeroutput/" + std::to_wstring(8 - layerIndex_);
    for (int n = 0; n < kSlotCount; ++n)
        slots_[n] = std::make_unique<CrossfaderTransition>(n, *this);
}

TQOutput::~TQOutput()
{
    // Slots go first: one still being edited finds its variables through list_ in order to
    // unregister.
    for (auto& slot : slots_)
        slot.reset();
    if (!engineCopy_)
        list_->RemoveObserver(*this);
    list_->Detach();
}

ControlVariable* TQOutput::FindVariable(int id)
{
    return list_->FindControlVariable(id);
}

// The factor is slightly above 10 so that truncation cannot drop a slot when a tenth is stored a
// little low: 0.7f is just under 0.7, yet gives about 7.007 and so slot 7. A value of 1.0 gives 10
// and is capped to 9; negative values give slot 0.
int TQOutput::SlotFromValue(float value)
{
    int slot = static_cast<int>(value * 10.01f);
    if (slot > 9)
        return 9;
    return slot < 0 ? 0 : slot;
}

void TQOutput::InitDefaultTransitions()
{
    for (auto& slot : slots_)
        slot->SetDefaultValues();
    std::vector<Transition*> transitions = ModelHost::Get().GetTransitions();
    int n = 1;
    // With three transitions a, b, c, slot 1 takes c, slot 2 takes b and slot 3 takes a; slots 4
    // to 9 stay empty from the loop above. With twelve, the first three registered get no slot.
    for (auto it = transitions.rbegin(); it != transitions.rend() && n < kSlotCount; ++it, ++n)
        slots_[n]->SetTransition(*it);
}

void TQOutput::Reset()
{
    list_->Detach();
}

// Detaching first drops the previous binding whichever mode applied. With mapping on the selected
// layer, an output that is not the edited one stays detached.
void TQOutput::UpdateOutputMapping(bool edited)
{
    list_->Detach();
    if (!T_Singleton<Project>::Instance()->GetMappingOnSelectedLayer())
        list_->Attach(nodePath_);
    else if (edited)
        list_->Attach(L"/layeroutput/selected");
}

int TQOutput::GetRenderLayerIndex() const
{
    return rli_->GetInt();
}

void TQOutput::SetRenderLayerIndex(int index)
{
    rli_->SetInt(index);
}

// This is the fader's actual position, which can differ from the CROSSFADER variable, for example
// while FULLA or FULLB holds it at an end.
float TQOutput::GetCrossFaderValue() const
{
    return T_Singleton<MasterControl>::Instance()->GetCrossFadeControl(layerIndex_).GetValue();
}

// Returns the output's own TXPARAM values, not those stored in a slot. The pointer refers to a
// member that the next call overwrites.
const float* TQOutput::GetTransitionParamArray()
{
    for (int i = 0; i < 4; ++i)
        params_[i] = tp_[i]->GetFloat();
    return params_;
}

int TQOutput::GetCrossFaderTransSelection() const
{
    return SlotFromValue(tsl_->GetFloat());
}

// Negative slots are ignored. There is no upper check here; reading back through SlotFromValue
// caps the result at 9.
void TQOutput::SetCrossFaderTransSelection(int slot)
{
    if (slot < 0)
        return;
    tsl_->SetFloat(static_cast<float>(slot) / 10.0f);
}

int TQOutput::GetCrossFaderTransEditSelection() const
{
    return ted_ ? SlotFromValue(ted_->GetFloat()) : -1;
}

// The old slot must stop before ted_ is written, because ted_ is what identifies it. A slot out of
// range, such as -1, only ends the editing and leaves ted_ unchanged.
void TQOutput::SetCrossFaderTransEditSelection(int slot)
{
    if (CrossfaderTransition* current = GetSlot(GetCrossFaderTransEditSelection()))
        current->StopTransitionEditing();
    if (CrossfaderTransition* next = GetSlot(slot))
    {
        ted_->SetFloat(static_cast<float>(slot) / 10.0f);
        next->StartTransitionEditing();
    }
}

// Null for an index out of range; the callers that take a slot number rely on this as their range
// check.
CrossfaderTransition* TQOutput::GetSlot(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? slots_[slot].get() : nullptr;
}

Transition* TQOutput::GetCrossFaderTransition() const
{
    return GetCrossFaderTransition(GetCrossFaderTransSelection());
}

Transition* TQOutput::GetCrossFaderTransition(int slot) const
{
    CrossfaderTransition* s = GetSlot(slot);
    return s ? s->GetTransition() : nullptr;
}

void TQOutput::SetCrossFaderTransition(int slot, Transition* transition)
{
    if (CrossfaderTransition* s = GetSlot(slot))
        s->SetTransition(transition);
}

void TQOutput::SetCrossFaderTransition(Transition* transition)
{
    SetCrossFaderTransition(GetCrossFaderTransSelection(), transition);
}

LX4WatchedVariable* TQOutput::GetCrossFaderTransVariable(int slot)
{
    CrossfaderTransition* s = GetSlot(slot);
    return s ? &s->GetTransitionVariable() : nullptr;
}

// Copies the variables and the slots' transitions, but not the slots' own parameters; the copy's
// GetTransitionParamArray reads the TXPARAM variables from the list.
void TQOutput::CopyFrom(TQOutput& other)
{
    list_->CopyFrom(*other.list_, true, true);
    // The engine copies every layer's output each frame: a slot whose transition is the same
    // already tells its observers nothing new.
    for (int n = 0; n < kSlotCount; ++n)
        if (Transition* transition = other.slots_[n]->GetTransition();
            transition != slots_[n]->GetTransition())
            slots_[n]->SetTransition(transition);
}

void TQOutput::SaveState(TiXmlElement& parent) const
{
    TiXmlElement element("LAYEROUTPUT");
    PropertyList& l = *list_;
    for (int i = 0; i < l.GetControlVariableCount(); ++i)
    {
        ControlVariable& v = l.GetControlVariable(i);
        VariableElement::Write(element, v, v.GetString());
    }
    // No slot number is written, so the order of these elements is what assigns them to slots on
    // restore.
    for (const auto& slot : slots_)
        slot->SaveState(element);
    parent.InsertEndChild(element);
}

// A wrong element name returns false with nothing changed. An element without any CROSSTRANSITION
// also returns false, but by then the slots and variables are already back at their defaults.
bool TQOutput::RestoreState(TiXmlElement& element)
{
    if (!XmlText::HasName(element, "LAYEROUTPUT"))
        return false;
    // Clears the flag on every way out, including the early return below.
    struct Restoring
    {
        bool& flag;
        explicit Restoring(bool& f) : flag(f) { flag = true; }
        ~Restoring() { flag = false; }
    } restoring(restoring_);
    // Defaults come first so that slots and variables the element does not mention do not keep
    // their earlier state.
    InitDefaultTransitions();
    for (int i = 0; i < list_->GetControlVariableCount(); ++i)
        list_->GetControlVariable(i).ResetValue();
    int n = 0;
    bool any = false;
    for (TiXmlElement* child = element.FirstChildElement("CROSSTRANSITION"); child;
         child = child->NextSiblingElement("CROSSTRANSITION"))
    {
        any = true;
        // Elements beyond the tenth are ignored.
        if (n >= kSlotCount)
            break;
        slots_[n++]->RestoreState(*child);
    }
    if (!any)
        return false;
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        VariableElement::Entry entry;
        if (!VariableElement::Read(*child, entry))
            continue;
        if (ControlVariable* v = FindVariable(entry.id))
            VariableElement::Assign(*v, entry.value);
    }
    return true;
}

// Only property changes matter here; other notifications fail the cast. Unlike the slots'
// observer, this one does not test restoring_, so a change notified during a restore still acts on
// the fader.
void TQOutput::ObserverUpdate(Observable&, ObservableData* data)
{
    auto* event = dynamic_cast<PropertyChangedEvent*>(data);
    if (!event)
        return;
    WatchedVariable& v = event->GetVariable();
    const int id = v.GetID();
    MasterControl& master = *T_Singleton<MasterControl>::Instance();
    FadeControl& fader = master.GetCrossFadeControl(layerIndex_);
    // FULLA fades to 0 and FULLB to 1; switching one off fades back to the CROSSFADER value. With
    // CROSSFADER at 0.3, pressing FULLB fades to 1 and releasing it returns to 0.3.
    if (id == VarID::OFUA)
        fader.FadeToValue(v.GetFloat() > 0.5f ? 0.0f : xfd_->GetFloat());
    else if (id == VarID::OFUB)
        fader.FadeToValue(v.GetFloat() > 0.5f ? 1.0f : xfd_->GetFloat());
    else if (id == VarID::OXFD)
    {
        // While FULLA or FULLB is on, a moved CROSSFADER leaves the fader alone; its new value is
        // picked up as the target when the button is released.
        if (fua_->GetFloat() < 0.5f && fub_->GetFloat() < 0.5f)
            fader.GoToValue(v.GetFloat());
    }
    else if (id == VarID::OFAT)
        fader.SetFadeTime(v.GetFloat() * 10.0f);
    else if (id >= kSelectDirect && id < kSelectDirect + kSlotCount && v.GetFloat() > 0.5f)
        // A press selects the slot; releases and restored values select nothing, or restoring
        // the ten buttons would always end on the last slot.
        SetCrossFaderTransSelection(id - kSelectDirect);
}
