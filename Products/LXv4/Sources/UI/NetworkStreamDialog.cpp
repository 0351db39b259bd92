/*
 * Edits a stream address held in url_, apart from the text field. applyValues is the one way from
 * field to url_, so typed text counts only after OK or Apply.
 */
#include "UI/NetworkStreamDialog.h"

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

// clang-format off
wxBEGIN_EVENT_TABLE(NetworkStreamDialog, FixedDPIFontDialog)
    EVT_BUTTON(wxID_OK, NetworkStreamDialog::onOK)
    EVT_BUTTON(wxID_APPLY, NetworkStreamDialog::onApply)
    EVT_BUTTON(wxID_CANCEL, NetworkStreamDialog::onCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    bool NetworkStreamDialog::Init(const std::wstring& title)
{
    field_ = XRCCTRL(*this, "ID_NETWORK_STREAM_URL", wxTextCtrl);
    SetTitle(wxString(title));
    // SetURL may have run before the field was found; the address it stored is shown now.
    if (field_)
        field_->ChangeValue(wxString(url_));
    return true;
}

void NetworkStreamDialog::SetURL(const std::wstring& url)
{
    url_ = url;
    if (field_)
        field_->ChangeValue(wxString(url_));
}

void NetworkStreamDialog::applyValues()
{
    // Without a field the stored address is kept.
    if (field_)
        url_ = field_->GetValue().ToStdWstring();
}

void NetworkStreamDialog::onOK(wxCommandEvent&)
{
    applyValues();
    EndModal(wxID_OK);
}

void NetworkStreamDialog::onApply(wxCommandEvent&)
{
    // Takes the text over but leaves the dialog open, so a later Cancel does not undo it.
    applyValues();
}

void NetworkStreamDialog::onCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
