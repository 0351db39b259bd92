/*
 * Keeps the banks of one set together with three trigger mapping sets, for MIDI, keyboard and OSC.
 * A mapping is keyed by cell position and not by bank, so cells at the same position in different
 * banks share it. The public update and get methods pick one of the three sets and pass through
 * common helpers that turn a cell into its position. Restoring appends banks from the file, drops
 * mappings that do not fit the bank size and then fills the set up to its full number of banks.
 */
#include "Model/BankSet.h"

#include "Model/Persistency/XmlText.h"
#include "Framework/Trace.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"

#include <tinyxml.h>

#include <cwchar>
#include <memory>
#include <vector>

BankSet::BankSet(BankSetType type)
    : T_SimpleList<Bank>(true, false), Persistent(L"BANKSET"), type_(type),
      midi_(type, BankTriggerMappingType_MIDI), keyboard_(type, BankTriggerMappingType_Keyboard),
      osc_(type, BankTriggerMappingType_OSC)
{
}

BankSet::~BankSet()
{
    // Cleared before the list lets go of the banks, so the pointer does not outlast the bank it
    // names.
    active_ = nullptr;
    Empty();
}

Bank* BankSet::GetBank(int index)
{
    if (index < 0)
        return nullptr;
    std::unique_ptr<I_Iterator<Bank>> it(GetIterator());
    for (int i = 0; !it->IsDone(); it->Next(), ++i)
        if (i == index)
            return it->CurrentItem();
    return nullptr;
}

int BankSet::GetCellsPerBank() const
{
    if (type_ == BankSetType_Keyboard)
        return kKeyboardCellCount;
    // A matrix of 8 by 4 gives 32 cells; the keyboard count above does not depend on the project.
    Project* project = T_Singleton<Project>::Instance();
    return project->GetMatrixWidth() * project->GetMatrixHeight();
}

Bank& BankSet::AppendBank(int cellCount)
{
    // The count before the insertion becomes the bank's index, so index and list position agree.
    // The cells are added first, so the list receives a bank that is already filled.
    auto* bank = new Bank(type_, GetCount());
    for (int j = 0; j < cellCount; ++j)
        bank->AppendCell();
    Insert(bank);
    return *bank;
}

BankTriggerMapping& BankSet::GetTriggerMapping(BankTriggerMappingType type)
{
    return type == BankTriggerMappingType_MIDI       ? midi_
           : type == BankTriggerMappingType_Keyboard ? keyboard_
                                                     : osc_;
}

int BankSet::cellPosition(LXv4::Cell& cell)
{
    // The bank is found by index but the cell by address, so a cell of another bank set gives -1
    // even if its indices match.
    Bank* bank = GetBank(cell.GetBankIndex());
    return bank ? bank->GetCellPosition(cell) : -1;
}

// An empty channel removes the mapping at the cell's position, and any other channel changes it or
// creates it. Cell 5 of bank 0 and cell 5 of bank 3 reach the same mapping. A cell that is not in
// this set changes nothing.
void BankSet::updateMapping(BankTriggerMapping& set, LXv4::Cell& cell, const std::wstring& channel)
{
    int p = cellPosition(cell);
    if (p < 0)
        return;
    CellTriggerMapping* mapping = set.FindByCellID(p);
    ModelHost& host = ModelHost::Get();
    if (mapping)
    {
        if (channel.empty())
        {
            // The host is told before the removal, while the old mapping string can still be read
            // from the mapping.
            host.OnCellTriggerMappingUpdate(&cell, mapping->GetMappingString(), false);
            set.Remove(*mapping);
        }
        else
        {
            mapping->UpdateChannel(channel);
            set.NotifyItemChanged(*mapping);
            host.OnCellTriggerMappingUpdate(&cell, channel, true);
        }
    }
    else if (!channel.empty())
    {
        auto* created = new CellTriggerMapping(p, channel);
        host.OnCellTriggerMappingUpdate(&cell, channel, true);
        set.Insert(created);
    }
}

std::wstring BankSet::getMapping(BankTriggerMapping& set, LXv4::Cell& cell)
{
    int p = cellPosition(cell);
    CellTriggerMapping* mapping = p >= 0 ? set.FindByCellID(p) : nullptr;
    return mapping ? mapping->GetMappingString() : std::wstring();
}

void BankSet::UpdateMidiMapping(LXv4::Cell& cell, const std::wstring& channel)
{
    updateMapping(midi_, cell, channel);
}
void BankSet::UpdateKeyboardMapping(LXv4::Cell& cell, const std::wstring& channel)
{
    updateMapping(keyboard_, cell, channel);
}
void BankSet::UpdateOscMapping(LXv4::Cell& cell, const std::wstring& channel)
{
    updateMapping(osc_, cell, channel);
}
std::wstring BankSet::GetMidiMapping(LXv4::Cell& cell)
{
    return getMapping(midi_, cell);
}
std::wstring BankSet::GetKeyboardMapping(LXv4::Cell& cell)
{
    return getMapping(keyboard_, cell);
}
std::wstring BankSet::GetOscMapping(LXv4::Cell& cell)
{
    return getMapping(osc_, cell);
}

void BankSet::ClearMappings()
{
    midi_.Empty();
    keyboard_.Empty();
    osc_.Empty();
}

void BankSet::EnablePropertyMapping(bool enable)
{
    std::unique_ptr<I_Iterator<Bank>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        it->CurrentItem()->EnablePropertyMapping(enable);
}

void BankSet::Trigger(double time)
{
    std::unique_ptr<I_Iterator<Bank>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        it->CurrentItem()->Trigger(time);
}

void BankSet::saveContent(TiXmlElement& element) const
{
    // ACTIVE stops at 15, the last position written as a plain BANK, while ACTIVE_EXT holds the
    // real index: bank 20 is saved as 15 and 20. With no active bank both are 0.
    int active = active_ ? active_->GetIndex() : 0;
    XmlText::SetIntAttribute(element, "TYPE", type_);
    XmlText::SetIntAttribute(element, "ACTIVE", active < 15 ? active : 15);
    XmlText::SetIntAttribute(element, "ACTIVE_EXT", active);
    auto& self = const_cast<BankSet&>(*this);
    std::unique_ptr<I_Iterator<Bank>> it(self.GetIterator());
    // Positions 0 to 15 are written as BANK, and those from 16 on as BANK_EXT.
    for (int i = 0; !it->IsDone(); it->Next(), ++i)
        it->CurrentItem()->SaveBank(element, i >= 16);
    midi_.Save(element);
    keyboard_.Save(element);
    osc_.Save(element);
}

void BankSet::dropOutOfRangeMappings(BankTriggerMapping& set)
{
    int cells = GetCellsPerBank();
    // Collected first and removed after the walk, so the list does not change under its iterator.
    std::vector<CellTriggerMapping*> refused;
    std::unique_ptr<I_Iterator<CellTriggerMapping>> it(set.GetIterator());
    for (; !it->IsDone(); it->Next())
    {
        int id = it->CurrentItem()->GetCellID();
        if (id < 0 || id >= cells)
            refused.push_back(it->CurrentItem());
    }
    for (CellTriggerMapping* mapping : refused)
    {
        // Logged before the removal because the message reads the cell position from the mapping.
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Cell trigger mapping refused: cell %d is outside the %d cells of a bank",
                       mapping->GetCellID(), cells);
        set.Remove(*mapping);
    }
}

bool BankSet::restoreContent(TiXmlElement& element)
{
    const int n = GetCellsPerBank();
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (XmlText::HasName(*child, "BANK") || XmlText::HasName(*child, "BANK_EXT"))
        {
            // Restoring appends to the list and does not refill it, so banks already present count
            // towards the limit.
            if (GetCount() >= kBankCount)
            {
                Trace::UserLog(__FILE_NAME__, __LINE__,
                               L"Bank set holds %d banks already: extra bank ignored", kBankCount);
                continue;
            }
            // The cells must exist before RestoreBank, which only fills those it finds.
            AppendBank(n).RestoreBank(*child);
        }
        else if (XmlText::HasName(*child, "TRIGGERMAPPINGS"))
        {
            std::wstring type;
            if (!XmlText::GetAttribute(*child, "TYPE", type))
                continue;
            BankTriggerMappingType kind;
            if (BankTriggerMapping::TypeFromName(type, kind))
            {
                GetTriggerMapping(kind).Restore(*child);
                // The check uses the present matrix size: with 32 cells per bank, a mapping for
                // position 40 is logged and dropped.
                dropOutOfRangeMappings(GetTriggerMapping(kind));
            }
        }
    }
    // A file with 16 banks gets 16 more with default names, so a restored set has at least
    // kBankCount banks.
    while (GetCount() < kBankCount)
        AppendBank(n);
    return true;
}

// Replaces all MIDI mappings of the set, so mappings assigned by hand are lost. The loop number is
// both cell position and note. The channel counts from 1 but is written from 0: channel 1 and note
// 60 give "midi:all:0:note:60". With omni the channel is ignored.
void KeyboardBankSet::InstallMapping(bool omni, int channel)
{
    BankTriggerMapping& midi = GetMidiTriggerMapping();
    midi.Empty();
    for (int i = 0; i < kKeyboardCellCount; ++i)
    {
        wchar_t buffer[63];
        if (omni)
            std::swprintf(buffer, 63, L"midi:all:omni:note:%d", i);
        else
            std::swprintf(buffer, 63, L"midi:all:%d:note:%d", channel - 1, i);
        midi.Insert(new CellTriggerMapping(i, buffer));
    }
}
