#include "UI/ChooseMappingTemplateDialog.h"

#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "Model/Mappings/MappingTemplate.h"
#include "Model/Mappings/MappingTemplateLibrary.h"

void ChooseMappingTemplateDialog::Init()
{
    templates_ = XRCCTRL(*this, "ID_TEMPLATE_LIST", wxListBox);
    description_ = XRCCTRL(*this, "ID_TEMPLATE_DESCRIPTION", wxStaticText);
    if (!templates_)
        return;
    templates_->Clear();
    for (MappingTemplate* each : MappingTemplateLibrary::Instance()->GetTemplates())
        templates_->Append(wxString(each->GetName()));
    if (templates_->GetCount() > 0)
        templates_->SetSelection(0);
    templates_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { showDescription(); });
    templates_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    showDescription();
}

std::wstring ChooseMappingTemplateDialog::GetSelectedTemplateName() const
{
    if (!templates_ || templates_->GetSelection() == wxNOT_FOUND)
        return std::wstring();
    return templates_->GetStringSelection().ToStdWstring();
}

void ChooseMappingTemplateDialog::showDescription()
{
    if (!description_)
        return;
    const std::wstring name = GetSelectedTemplateName();
    const MappingTemplate* chosen =
        name.empty() ? nullptr : MappingTemplateLibrary::Instance()->GetByName(name.c_str());
    description_->SetLabel(chosen ? wxString(chosen->GetDescription()) : wxString());
    description_->Wrap(360);
    Layout();
}
