/*
 * Stores the fade in or fade out of one cell, adds it to the XML as four integer attributes, and
 * at playback hands itself to the cell that resolveTarget has looked up.
 */
#include "ActionRecorder/TriggerAction.h"

#include <tinyxml.h>

#include "ActionRecorder/ActionKinds.h"
#include "ActionRecorder/ActionTargetDirectory.h"
#include "ActionRecorder/ActionXml.h"

TriggerAction::TriggerAction() : Action(L"Trigger") {}

TriggerAction::TriggerAction(int bankSetType, int bankIndex, int cellIndex, Mode mode)
    : Action(L"Trigger"), bankSetType_(bankSetType), bankIndex_(bankIndex), cellIndex_(cellIndex), mode_(mode)
{
}

bool TriggerAction::Restore(TiXmlElement& element)
{
    Action::Restore(element);
    // mode_ is held as an int, so it can be filled through the same list of int pointers as the
    // indices.
    return ActionKinds::ReadInts(element, {{"BankSetType", &bankSetType_},
                                           {"BankIndex", &bankIndex_},
                                           {"CellIndex", &cellIndex_},
                                           {"Mode", &mode_}});
}

bool TriggerAction::Save(TiXmlElement& parent)
{
    Action::Save(parent);
    // This is the element left by the base Save, so that call has to come first.
    TiXmlElement& element = *lastElement();
    ActionXml::SetInt(element, "BankSetType", bankSetType_);
    ActionXml::SetInt(element, "BankIndex", bankIndex_);
    ActionXml::SetInt(element, "CellIndex", cellIndex_);
    ActionXml::SetInt(element, "Mode", mode_);
    return true;
}

void TriggerAction::resolveTarget()
{
    target_ = ActionKinds::CellTarget(bankSetType_, bankIndex_, cellIndex_);
}

void TriggerAction::trigger()
{
    if (target_)
        target_->onAction(*this);
    // Cleared so that no pointer is kept past the playback it was resolved for.
    target_ = nullptr;
}
