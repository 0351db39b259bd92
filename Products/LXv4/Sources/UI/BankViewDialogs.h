#pragma once

#include <string>

#include "UIBase/BankViews/BankViewHost.h"

// The bank views' dialogs: the rename-bank and matrix-size dialogs of the resources, over the main
// window. Installed by the application for the life of the window. GUI thread only.
class BankViewDialogs : public BankViewHost
{
public:
    bool AskBankName(const std::wstring& current, std::wstring& name) override;
    bool AskMatrixSize(int& width, int& height) override;
};
