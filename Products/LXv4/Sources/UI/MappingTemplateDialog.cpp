/*
 * Runs the template choice as a modal dialog: Init fills the list, preselects the stored latest
 * template and shows its description, and a confirmation stores the new choice before the dialog
 * ends. The list selection is the only state, read afresh whenever a name is needed. The list and
 * description work is done by MappingTemplateTexts.
 */
#include "UI/MappingTemplateDialog.h"

#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "Model/Mappings/MappingTemplate.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "UI/MappingTemplateTexts.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MappingTemplateDialog, FixedDPIFontDialog)
    EVT_BUTTON(wxID_OK, MappingTemplateDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, MappingTemplateDialog::OnCancel)
    EVT_LISTBOX(XRCID("ID_MAPPING_TEMPLATES_LIST"), MappingTemplateDialog::OnSelect)
    EVT_LISTBOX_DCLICK(XRCID("ID_MAPPING_TEMPLATES_LIST"), MappingTemplateDialog::OnTemplateDoubleClick)
wxEND_EVENT_TABLE()
    // clang-format on

    void MappingTemplateDialog::Init()
{
    description_ = XRCCTRL(*this, "ID_MAPPING_TEMPLATE_DESCRIPTION", wxTextCtrl);
    templates_ = XRCCTRL(*this, "ID_MAPPING_TEMPLATES_LIST", wxListBox);
    initList();
    updateDescription();
    if (templates_)
        MappingTemplateTexts::PreselectLatest(*templates_);
    // Selecting an entry from code sends no list event, so OnSelect does not run and the
    // description must be refreshed here for the preselected entry.
    updateDescription();
}

void MappingTemplateDialog::initList()
{
    if (templates_)
        MappingTemplateTexts::FillList(*templates_);
}

std::wstring MappingTemplateDialog::GetSelectedTemplateName() const
{
    return MappingTemplateTexts::SelectedName(templates_);
}

void MappingTemplateDialog::updateDescription()
{
    MappingTemplateTexts::ShowDescription(templates_, description_);
}

void MappingTemplateDialog::OnOK(wxCommandEvent&)
{
    // Holding Escape while confirming backs out, as at start-up.
    if (wxGetKeyState(WXK_ESCAPE))
    {
        // Returning here skips StoreLatest, so the stored latest template stays as it was.
        EndModal(wxID_CANCEL);
        return;
    }
    const std::wstring name = GetSelectedTemplateName();
    // With nothing selected the dialog still ends with OK, but the stored name is not overwritten
    // with an empty one.
    if (!name.empty())
        MappingTemplateTexts::StoreLatest(name);
    EndModal(wxID_OK);
}

void MappingTemplateDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void MappingTemplateDialog::OnSelect(wxCommandEvent&)
{
    updateDescription();
}

void MappingTemplateDialog::OnTemplateDoubleClick(wxCommandEvent&)
{
    const std::wstring name = GetSelectedTemplateName();
    // Unlike OK, a double click that hits no entry leaves the dialog open.
    if (name.empty())
        return;
    MappingTemplateTexts::StoreLatest(name);
    EndModal(wxID_OK);
}
