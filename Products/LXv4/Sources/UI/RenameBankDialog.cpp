/*
 * Puts the bank's name in a text field and, on OK or Enter, copies the field back into name_
 * before the modal loop ends; Cancel leaves name_ as it was passed in.
 */
#include "UI/RenameBankDialog.h"

#include <utility>

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

// clang-format off
wxBEGIN_EVENT_TABLE(RenameBankDialog, FixedDPIFontDialog)
    EVT_TEXT_ENTER(XRCID("ID_RENAMEBANK_NAME"), RenameBankDialog::onEnter)
    EVT_BUTTON(wxID_OK, RenameBankDialog::onOK)
    EVT_BUTTON(wxID_CANCEL, RenameBankDialog::onCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    RenameBankDialog::RenameBankDialog(std::wstring name)
    : name_(std::move(name))
{
}

bool RenameBankDialog::Init()
{
    field_ = XRCCTRL(*this, "ID_RENAMEBANK_NAME", wxTextCtrl);
    if (field_)
    {
        // ChangeValue sets the text without sending a text event.
        field_->ChangeValue(wxString(name_));
        field_->SelectAll();
        field_->SetFocus();
    }
    return true;
}

void RenameBankDialog::accept()
{
    // Without the field, the dialog still ends with OK and keeps the name it was given.
    if (field_)
        name_ = field_->GetValue().ToStdWstring();
    EndModal(wxID_OK);
}

void RenameBankDialog::onEnter(wxCommandEvent&)
{
    accept();
}

void RenameBankDialog::onOK(wxCommandEvent&)
{
    accept();
}

void RenameBankDialog::onCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
