/*
 * Applies edits to a whole bank and makes them reversible by exchanging state. For the text edits,
 * Execute saves the bank's text, lets the subclass's apply make the change through the application
 * host, and refreshes the views only if apply reports a change. Undo exchanges saved and current
 * text, so the same call also serves as Redo. Renaming follows the same pattern with just the
 * name.
 */
#include "Application/Commands/BankCommands.h"

#include "Application/ApplicationHost.h"
#include "Model/Bank.h"

BankTextCommand::BankTextCommand(Bank& bank, const std::wstring& name, bool refreshName)
    : name_(name), bank_(&bank), refreshName_(refreshName)
{
}

void BankTextCommand::Execute(CommandError& error)
{
    saved_ = bank_->ToString();
    error = CommandError(apply(*bank_));
    if (error)
        refresh();
}

void BankTextCommand::Undo()
{
    // Must be read before PasteBank overwrites the bank, or the state needed by the next swap is
    // lost.
    std::wstring current = bank_->ToString();
    ApplicationHost::Get().PasteBank(*bank_, saved_);
    saved_ = std::move(current);
    refresh();
}

void BankTextCommand::refresh()
{
    ApplicationHost::Get().RefreshBank(*bank_, refreshName_);
}

ImportBankCommand::ImportBankCommand(Bank& bank) : BankTextCommand(bank, L"Import Bank", true) {}

bool ImportBankCommand::apply(Bank& bank)
{
    return ApplicationHost::Get().ImportBank(bank);
}

PasteBankCommand::PasteBankCommand(Bank& bank, const std::wstring& text, const std::wstring& menuName)
    : BankTextCommand(bank, menuName, false), text_(text)
{
}

bool PasteBankCommand::apply(Bank& bank)
{
    // Taken before the paste and put back after it, so a name carried by the pasted text does not
    // stick.
    const std::wstring name = bank.GetName();
    ApplicationHost::Get().PasteBank(bank, text_);
    bank.SetName(name);
    return true;
}

ResetBankCommand::ResetBankCommand(Bank& bank, const std::wstring& menuName)
    : BankTextCommand(bank, menuName, true)
{
}

bool ResetBankCommand::apply(Bank& bank)
{
    return ApplicationHost::Get().ClearBank(bank);
}

RenameBankCommand::RenameBankCommand(Bank& bank, const std::wstring& newName, const std::wstring& menuName)
    : name_(menuName), newName_(newName), bank_(&bank)
{
}

void RenameBankCommand::Execute(CommandError& error)
{
    saved_ = bank_->GetName();
    bank_->SetName(newName_);
    ApplicationHost::Get().SetModified(true);
    error = CommandError(true);
}

void RenameBankCommand::Undo()
{
    // With a bank renamed from "A" to "B", Undo sets "A" and keeps "B"; the next call sets "B"
    // again.
    std::wstring current = bank_->GetName();
    bank_->SetName(saved_);
    saved_ = std::move(current);
    ApplicationHost& host = ApplicationHost::Get();
    host.SetModified(true);
    host.RefreshBankViews();
}
