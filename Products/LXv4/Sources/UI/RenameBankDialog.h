#pragma once

#include <string>

#include "UI/FixedDPIFontDialog.h"

class wxTextCtrl;

// Asks for a bank's new name. Loaded by the caller from "ID_DIALOG_RENAMEBANK"; the name is read
// after the modal loop. GUI thread only.
class RenameBankDialog : public FixedDPIFontDialog
{
public:
    explicit RenameBankDialog(std::wstring name = std::wstring());

    // Shows the name fully selected, so that typing replaces it.
    bool Init();
    const std::wstring& GetBankName() const { return name_; }

private:
    void onEnter(wxCommandEvent& event);
    void onOK(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void accept();

    std::wstring name_;
    wxTextCtrl* field_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
