#include "UI/SaveMappingTemplateDialog.h"

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Model/Mappings/MappingTemplate.h"
#include "Model/Mappings/MappingTemplateLibrary.h"

void SaveMappingTemplateDialog::Init()
{
    newTemplate_ = XRCCTRL(*this, "ID_NEW_TEMPLATE", wxRadioButton);
    updateTemplate_ = XRCCTRL(*this, "ID_UPDATE_TEMPLATE", wxRadioButton);
    name_ = XRCCTRL(*this, "ID_TEMPLATE_NAME", wxTextCtrl);
    description_ = XRCCTRL(*this, "ID_TEMPLATE_DESCRIPTION", wxTextCtrl);
    toUpdate_ = XRCCTRL(*this, "ID_TEMPLATE_TO_UPDATE", wxChoice);
    if (toUpdate_)
    {
        toUpdate_->Clear();
        for (MappingTemplate* each : MappingTemplateLibrary::Instance()->GetTemplates())
            toUpdate_->Append(wxString(each->GetName()));
        if (toUpdate_->GetCount() > 0)
            toUpdate_->SetSelection(0);
    }
    if (newTemplate_)
        newTemplate_->SetValue(true);
    if (updateTemplate_ && (!toUpdate_ || toUpdate_->GetCount() == 0))
        updateTemplate_->Disable();
    for (wxRadioButton* choice : {newTemplate_, updateTemplate_})
        if (choice)
            choice->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { enableFields(); });
    Bind(wxEVT_BUTTON, &SaveMappingTemplateDialog::onOk, this, wxID_OK);
    enableFields();
}

bool SaveMappingTemplateDialog::IsNewTemplate() const
{
    return !updateTemplate_ || !updateTemplate_->GetValue();
}

std::wstring SaveMappingTemplateDialog::GetNewTemplateName() const
{
    // The library reads back names and descriptions up to its limit only.
    return name_
               ? name_->GetValue().Strip(wxString::both).Left(MappingTemplate::kMaxTextLength).ToStdWstring()
               : std::wstring();
}

std::wstring SaveMappingTemplateDialog::GetNewTemplateDescription() const
{
    return description_ ? description_->GetValue().Left(MappingTemplate::kMaxTextLength).ToStdWstring()
                        : std::wstring();
}

std::wstring SaveMappingTemplateDialog::GetTemplateToUpdateName() const
{
    if (!toUpdate_ || toUpdate_->GetSelection() == wxNOT_FOUND)
        return std::wstring();
    return toUpdate_->GetStringSelection().ToStdWstring();
}

void SaveMappingTemplateDialog::enableFields()
{
    const bool fresh = IsNewTemplate();
    if (name_)
        name_->Enable(fresh);
    if (description_)
        description_->Enable(fresh);
    if (toUpdate_)
        toUpdate_->Enable(!fresh);
}

void SaveMappingTemplateDialog::onOk(wxCommandEvent& event)
{
    if (IsNewTemplate() && GetNewTemplateName().empty())
    {
        if (name_)
            name_->SetFocus();
        return;
    }
    event.Skip();
}
