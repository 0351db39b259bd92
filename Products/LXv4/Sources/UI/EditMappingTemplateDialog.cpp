#include "UI/EditMappingTemplateDialog.h"

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Model/Mappings/MappingTemplate.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "UI/DialogQuestion.h"
#include "UI/MappingTemplateTexts.h"

// clang-format off
wxBEGIN_EVENT_TABLE(EditMappingTemplateDialog, FixedDPIFontDialog)
    EVT_BUTTON(wxID_OK, EditMappingTemplateDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, EditMappingTemplateDialog::OnCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    void EditMappingTemplateDialog::Init(MappingTemplate* edited)
{
    edited_ = edited;
    name_ = XRCCTRL(*this, "ID_TEMPLATE_NAME", wxTextCtrl);
    description_ = XRCCTRL(*this, "ID_TEMPLATE_DESCRIPTION", wxTextCtrl);
    if (name_ && edited_)
        name_->ChangeValue(wxString(edited_->GetName()));
    if (description_ && edited_)
        description_->ChangeValue(wxString(edited_->GetDescription()));
}

std::wstring EditMappingTemplateDialog::GetTemplateName() const
{
    // The library reads back names and descriptions up to its limit only.
    return name_ ? name_->GetValue().Left(MappingTemplate::kMaxTextLength).ToStdWstring() : std::wstring();
}

std::wstring EditMappingTemplateDialog::GetTemplateDescription() const
{
    return description_ ? description_->GetValue().Left(MappingTemplate::kMaxTextLength).ToStdWstring()
                        : std::wstring();
}

std::wstring EditMappingTemplateDialog::Refusal() const
{
    using namespace MappingTemplateTexts;
    const std::wstring name = GetTemplateName();
    if (IsEmptyName(name))
        return kNoName;
    if (IsEmptyDescription(GetTemplateDescription()))
        return kNoDescription;
    const bool renamed = !edited_ || name != edited_->GetName();
    if (renamed && MappingTemplateLibrary::Instance()->GetByName(name.c_str()))
        return kNameTaken;
    return std::wstring();
}

void EditMappingTemplateDialog::OnOK(wxCommandEvent&)
{
    const std::wstring refusal = Refusal();
    if (!refusal.empty())
    {
        DialogQuestion::Show(this, refusal, wxOK | wxICON_INFORMATION);
        return;
    }
    EndModal(wxID_OK);
}

void EditMappingTemplateDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
