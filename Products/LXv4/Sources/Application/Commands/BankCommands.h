#pragma once

#include <string>

#include "Application/Commands/Command.h"

class Bank;

// The edits of a whole bank. The text commands keep the bank's whole persistent text before the
// change; Undo and Redo swap the kept text with the bank's current one. The bank views are
// refreshed through the application host, so a command kept on the undo stack never holds a view
// that may have been destroyed since. UI thread only.
class BankTextCommand : public Command
{
public:
    void Execute(CommandError& error) override;
    bool CanUndo() const override { return true; }
    void Undo() override;
    void Redo() override { Undo(); }
    const wchar_t* GetName() const override { return name_.c_str(); }

protected:
    BankTextCommand(Bank& bank, const std::wstring& name, bool refreshName);
    // The facade operation; false when it changed nothing.
    virtual bool apply(Bank& bank) = 0;
    Bank& bank() { return *bank_; }

private:
    void refresh();

    std::wstring name_;
    Bank* bank_; // not owned
    std::wstring saved_;
    bool refreshName_;
};

// Loads a bank file chosen by the user into the bank; nothing is stacked when the user cancels or
// the file cannot be read.
class ImportBankCommand : public BankTextCommand
{
public:
    explicit ImportBankCommand(Bank& bank);

protected:
    bool apply(Bank& bank) override;
};

// Pastes a bank's text; the bank keeps its own name.
class PasteBankCommand : public BankTextCommand
{
public:
    PasteBankCommand(Bank& bank, const std::wstring& text, const std::wstring& menuName);

protected:
    bool apply(Bank& bank) override;

private:
    std::wstring text_;
};

// Empties every cell of the bank ("Reset Bank", "Cut Bank"); undo brings the cells back without
// restarting the layers the reset killed.
class ResetBankCommand : public BankTextCommand
{
public:
    ResetBankCommand(Bank& bank, const std::wstring& menuName);

protected:
    bool apply(Bank& bank) override;
};

// Renames a bank; every step marks the project modified and refreshes the bank views.
class RenameBankCommand : public Command
{
public:
    RenameBankCommand(Bank& bank, const std::wstring& newName, const std::wstring& menuName);

    void Execute(CommandError& error) override;
    bool CanUndo() const override { return true; }
    void Undo() override;
    void Redo() override { Undo(); }
    const wchar_t* GetName() const override { return name_.c_str(); }

private:
    std::wstring name_;
    std::wstring newName_;
    Bank* bank_; // not owned
    std::wstring saved_;
};
