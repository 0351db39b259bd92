#pragma once

#include <string>

#include "Model/Persistency/Persistent.h"
#include "Framework/T_SimpleList.h"
#include "Model/Bank.h"
#include "Model/Mappings/BankTriggerMapping.h"

// The 32 banks of the matrix or the keyboard, the active bank, and the cell-trigger mappings that
// fire cells of the active bank by position. UI thread only.
class BankSet : public T_SimpleList<Bank>, public Persistent
{
public:
    static constexpr int kBankCount = 32;
    static constexpr int kKeyboardCellCount = 128;

    explicit BankSet(BankSetType type);
    ~BankSet() override;

    BankSetType GetType() const { return type_; }
    void SetActiveBank(Bank* bank) { active_ = bank; }
    Bank* GetActiveBank() const { return active_; }
    // The bank at a position of the list, null outside it.
    Bank* GetBank(int index);

    BankTriggerMapping& GetMidiTriggerMapping() { return midi_; }
    BankTriggerMapping& GetKeyboardTriggerMapping() { return keyboard_; }
    BankTriggerMapping& GetOscTriggerMapping() { return osc_; }
    BankTriggerMapping& GetTriggerMapping(BankTriggerMappingType type);

    void UpdateMidiMapping(LXv4::Cell& cell, const std::wstring& channel);
    void UpdateKeyboardMapping(LXv4::Cell& cell, const std::wstring& channel);
    void UpdateOscMapping(LXv4::Cell& cell, const std::wstring& channel);
    std::wstring GetMidiMapping(LXv4::Cell& cell);
    std::wstring GetKeyboardMapping(LXv4::Cell& cell);
    std::wstring GetOscMapping(LXv4::Cell& cell);
    void ClearMappings();

    void EnablePropertyMapping(bool enable);
    void Trigger(double time);

    // Appends a bank with its cells (128 for the keyboard, the matrix size otherwise).
    Bank& AppendBank(int cellCount);
    // Cells per bank of this set for the project's current matrix size.
    int GetCellsPerBank() const;

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    int cellPosition(LXv4::Cell& cell);
    void updateMapping(BankTriggerMapping& set, LXv4::Cell& cell, const std::wstring& channel);
    std::wstring getMapping(BankTriggerMapping& set, LXv4::Cell& cell);
    // Drops restored mappings whose cell position lies outside the banks.
    void dropOutOfRangeMappings(BankTriggerMapping& set);

    BankSetType type_;
    Bank* active_ = nullptr;
    BankTriggerMapping midi_;
    BankTriggerMapping keyboard_;
    BankTriggerMapping osc_;
};

class MatrixBankSet : public BankSet
{
public:
    MatrixBankSet() : BankSet(BankSetType_Matrix) {}
};

class KeyboardBankSet : public BankSet
{
public:
    KeyboardBankSet() : BankSet(BankSetType_Keyboard) {}
    // One note mapping per key: "midi:all:omni:note:%d", or "midi:all:%d:note:%d" on one channel.
    void InstallMapping(bool omni, int channel);
};
