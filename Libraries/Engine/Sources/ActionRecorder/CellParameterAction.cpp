/*
 * Stores a new value for one variable of a cell, which is located by bank set, bank and cell
 * index. Save and Restore carry these fields as attributes. At playback resolveTarget looks up the
 * cell and trigger passes it this action. Apart from that, a static set holds the variable ids
 * that IsAllowed accepts.
 */
#include "ActionRecorder/CellParameterAction.h"

#include <cstdint>
#include <tinyxml.h>

#include "ActionRecorder/ActionKinds.h"
#include "ActionRecorder/ActionTargetDirectory.h"
#include "ActionRecorder/ActionXml.h"

std::set<int> CellParameterAction::allowedParameterIDs;

void CellParameterAction::InitAllowedParameterIDSet()
{
    if (!allowedParameterIDs.empty())
        return;
    // Each id is packed with its first character in the lowest byte: "TRSP" becomes 0x50535254,
    // which Save would write as 1347637844. Going through unsigned char keeps a character from
    // sign-extending into the higher bytes.
    for (const char* id :
         {"TRSP", "CPMD", "TXP1", "TXP2", "TXP3", "TXP4", "FXP1", "FXP2", "FXP3", "FXP4", "POSX",
          "POSY", "POSZ", "ROTX", "ROTY", "ROTZ", "SIZX", "SIZY", "RED_", "GREN", "BLUE", "FADT",
          "MSKC", "MSKW", "MSKS", "MSPD", "MLPM", "MLPS", "MLPE", "MLAV", "TILE", "TCOF"})
        allowedParameterIDs.insert(
            static_cast<int>(static_cast<uint32_t>(static_cast<unsigned char>(id[0])) |
                             (static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 8) |
                             (static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 16) |
                             (static_cast<uint32_t>(static_cast<unsigned char>(id[3])) << 24)));
}

CellParameterAction::CellParameterAction() : Action(L"Parameter Update") {}

CellParameterAction::CellParameterAction(int bankSetType, int bankIndex, int cellIndex, int variableId,
                                         float value)
    : Action(L"Parameter Update"), bankSetType_(bankSetType), bankIndex_(bankIndex), cellIndex_(cellIndex),
      variableId_(variableId), value_(value)
{
}

bool CellParameterAction::Restore(TiXmlElement& element)
{
    Action::Restore(element);
    // A failure here skips the id and the value, which then keep what they had.
    if (!ActionKinds::ReadInts(
            element,
            {{"BankSetType", &bankSetType_}, {"BankIndex", &bankIndex_}, {"CellIndex", &cellIndex_}}))
        return false;
    // Ids are written as unsigned decimals; the cast back to int keeps the same 32 bits.
    unsigned id = 0;
    if (!ActionXml::GetUnsigned(element, "ID", id))
        return false;
    variableId_ = static_cast<int>(id);
    double value = 0.0;
    if (!ActionXml::GetDouble(element, "Value", value))
        return false;
    value_ = static_cast<float>(value);
    return true;
}

bool CellParameterAction::Save(TiXmlElement& parent)
{
    Action::Save(parent);
    TiXmlElement& element = *lastElement();
    ActionXml::SetInt(element, "BankSetType", bankSetType_);
    ActionXml::SetInt(element, "BankIndex", bankIndex_);
    ActionXml::SetInt(element, "CellIndex", cellIndex_);
    ActionXml::SetUnsigned(element, "ID", static_cast<unsigned>(variableId_));
    // Six decimals are kept: 0.1f is written as 0.100000, and anything smaller than half a
    // millionth becomes zero.
    ActionXml::SetFloat(element, "Value", static_cast<double>(value_));
    return true;
}

void CellParameterAction::resolveTarget()
{
    target_ = ActionKinds::CellTarget(bankSetType_, bankIndex_, cellIndex_);
}

void CellParameterAction::trigger()
{
    if (target_)
        target_->onAction(*this);
    target_ = nullptr;
}
