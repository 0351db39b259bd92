/*
 * Stores which bank became active in a notebook and replays it in two steps: resolveTarget looks
 * the notebook up in the installed directory, then trigger hands this action to the target found.
 */
#include "ActionRecorder/BankChangeAction.h"

#include <tinyxml.h>

#include "ActionRecorder/ActionKinds.h"
#include "ActionRecorder/ActionTargetDirectory.h"
#include "ActionRecorder/ActionXml.h"

BankChangeAction::BankChangeAction() : Action(L"Bank Change") {}

BankChangeAction::BankChangeAction(int notebookType, int bankIndex)
    : Action(L"Bank Change"), notebookType_(notebookType), bankIndex_(bankIndex)
{
}

bool BankChangeAction::Restore(TiXmlElement& element)
{
    Action::Restore(element);
    return ActionKinds::ReadInts(element,
                                 {{"BankViewNotebookType", &notebookType_}, {"BankIndex", &bankIndex_}});
}

bool BankChangeAction::Save(TiXmlElement& parent)
{
    Action::Save(parent);
    // The base Save has to run first, since these attributes go on the element lastElement() then
    // returns.
    TiXmlElement& element = *lastElement();
    ActionXml::SetInt(element, "BankViewNotebookType", notebookType_);
    ActionXml::SetInt(element, "BankIndex", bankIndex_);
    return true;
}

void BankChangeAction::resolveTarget()
{
    ActionTargetDirectory* directory = ActionTargetDirectory::Instance();
    target_ = directory ? directory->FindBankTarget(notebookType_) : nullptr;
}

void BankChangeAction::trigger()
{
    if (target_)
        target_->onAction(*this);
    // Dropped after one use: a second trigger without a new resolveTarget does nothing.
    target_ = nullptr;
}
