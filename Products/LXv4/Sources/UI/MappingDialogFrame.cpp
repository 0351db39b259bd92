#include "UI/MappingDialogFrame.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/xrc/xmlres.h>

// clang-format off
wxBEGIN_EVENT_TABLE(MappingDialogFrame, FixedDPIFontDialog)
    EVT_BUTTON(wxID_OK, MappingDialogFrame::onOK)
    EVT_BUTTON(wxID_APPLY, MappingDialogFrame::onApply)
    EVT_BUTTON(wxID_CANCEL, MappingDialogFrame::onCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    void MappingDialogFrame::findButtons(const char* learnName)
{
    learnButton_ = XRCCTRL(*this, learnName, wxButton);
    okButton_ = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
    applyButton_ = dynamic_cast<wxButton*>(FindWindow(wxID_APPLY));
    if (!window_ && applyButton_)
        applyButton_->Hide();
}

void MappingDialogFrame::enableButtons(bool on)
{
    for (wxButton* button : {learnButton_, okButton_, applyButton_})
        enable(button, on);
}

void MappingDialogFrame::startLearning()
{
    if (learning_)
        return;
    enableElements(false);
    learning_ = true;
    heard_.clear();
    listen(true);
    if (wxWindow* cancel = FindWindow(wxID_CANCEL))
        cancel->SetFocus();
}

void MappingDialogFrame::endLearning()
{
    if (learning_)
        listen(false);
    learning_ = false;
    heard_.clear();
    enableElements(true);
}

void MappingDialogFrame::hear(const std::wstring& learned)
{
    if (!learning_ || !heard_.empty() || learned.empty())
        return;
    heard_ = learned;
    CallAfter(&MappingDialogFrame::takeHeard);
}

void MappingDialogFrame::takeHeard()
{
    const std::wstring heard = heard_;
    if (!learning_ || heard.empty())
        return;
    stopSnitching();
    takeLearned(heard);
}

void MappingDialogFrame::takeLearned(const std::wstring&) {}

bool MappingDialogFrame::checked(const wxCheckBox* box)
{
    return box && box->GetValue();
}

bool MappingDialogFrame::enabledAndChecked(const wxCheckBox* box)
{
    return box && box->IsEnabled() && box->GetValue();
}

void MappingDialogFrame::onOK(wxCommandEvent&)
{
    applyValues();
    EndModal(wxID_OK);
}

void MappingDialogFrame::onApply(wxCommandEvent&)
{
    applyValues();
}

void MappingDialogFrame::onCancel(wxCommandEvent&)
{
    if (learning_)
    {
        stopSnitching();
        return;
    }
    EndModal(wxID_CANCEL);
}
