/*
 * Runs the two bank view questions as modal dialogs: load from the resources, Init with the
 * current value, show, then read the answer. A failed load and a cancel both return false and
 * leave the caller's variables untouched.
 */
#include "UI/BankViewDialogs.h"

#include "Application/ApplicationHost.h"
#include "UI/MatrixSizeDialog.h"
#include "UI/RenameBankDialog.h"

bool BankViewDialogs::AskBankName(const std::wstring& current, std::wstring& name)
{
    RenameBankDialog dialog(current);
    if (!FixedDPIFontDialog::LoadFromResources(dialog, ApplicationHost::Get().GetMainWindow(),
                                               L"ID_DIALOG_RENAMEBANK"))
        return false;
    dialog.Init();
    if (dialog.ShowModal() != wxID_OK)
        return false;
    name = dialog.GetBankName();
    return true;
}

bool BankViewDialogs::AskMatrixSize(int& width, int& height)
{
    MatrixSizeDialog dialog;
    if (!FixedDPIFontDialog::LoadFromResources(dialog, ApplicationHost::Get().GetMainWindow(),
                                               L"ID_MATRIX_SIZE_DIALOG"))
        return false;
    // Init needs the controls, so it follows the load.
    dialog.Init(width, height);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    width = dialog.GetWidth();
    height = dialog.GetHeight();
    return true;
}
