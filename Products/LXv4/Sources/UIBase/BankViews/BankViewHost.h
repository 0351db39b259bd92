#pragma once

#include <string>

#include "Framework/T_Installable.h"

// The dialogs the bank views open, which belong to the windows above the kit. The program installs
// its own; without one a bank is not renamed and the matrix keeps its size. GUI thread only.
class BankViewHost : public T_Installable<BankViewHost>
{
public:
    ~BankViewHost() override = default;
    // The rename dialog, opened on the current name; true with the new name when confirmed.
    virtual bool AskBankName(const std::wstring& current, std::wstring& name) = 0;
    // The matrix-size dialog, opened on the current size; true with the new size when confirmed.
    virtual bool AskMatrixSize(int& width, int& height) = 0;
};
