/*
 * Lets the user choose between naming a new mapping template and picking an existing one to
 * replace. The radio buttons hold the mode: enableActiveWidgets shows it by enabling one half of
 * the dialog, and confirm takes its branch from it. Init must run first, since it finds the
 * controls and fills the list. OK and a double click on a template both end in confirm, which
 * checks or asks, remembers the name and closes the dialog. The caller then reads the mode and the
 * texts through the getters.
 */
#include "UI/SaveMappingTemplateDialog.h"

#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Model/Mappings/MappingTemplate.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "UI/DialogQuestion.h"
#include "UI/MappingTemplateTexts.h"

namespace
{
// A field still showing its placeholder is selected whole as it takes the focus, so that typing
// replaces it.
void selectPlaceholderOnFocus(wxTextCtrl* field, const wchar_t* placeholder)
{
    if (!field)
        return;
    field->Bind(wxEVT_SET_FOCUS,
                [field, placeholder](wxFocusEvent& event)
                {
                    // The selection waits until the focus event has been handled, because the
                    // control may place its caret while taking the focus and so undo a selection
                    // made here.
                    if (field->GetValue() == placeholder)
                        field->CallAfter([field] { field->SelectAll(); });
                    // The native control needs the focus event too; without Skip it would not get
                    // its own focus handling.
                    event.Skip();
                });
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(SaveMappingTemplateDialog, FixedDPIFontDialog)
    EVT_BUTTON(wxID_OK, SaveMappingTemplateDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, SaveMappingTemplateDialog::OnCancel)
    EVT_LISTBOX(XRCID("ID_MAPPING_TEMPLATES_LIST"), SaveMappingTemplateDialog::OnSelect)
    EVT_LISTBOX_DCLICK(XRCID("ID_MAPPING_TEMPLATES_LIST"), SaveMappingTemplateDialog::OnDoubleClick)
    EVT_RADIOBUTTON(XRCID("ID_NEW_TEMPLATE"), SaveMappingTemplateDialog::OnRadioButton)
    EVT_RADIOBUTTON(XRCID("ID_UPDATE_EXISTING"), SaveMappingTemplateDialog::OnRadioButton)
wxEND_EVENT_TABLE()
    // clang-format on

    void SaveMappingTemplateDialog::Init()
{
    using namespace MappingTemplateTexts;
    newTemplate_ = XRCCTRL(*this, "ID_NEW_TEMPLATE", wxRadioButton);
    updateExisting_ = XRCCTRL(*this, "ID_UPDATE_EXISTING", wxRadioButton);
    name_ = XRCCTRL(*this, "ID_TEMPLATE_NAME", wxTextCtrl);
    description_ = XRCCTRL(*this, "ID_TEMPLATE_DESCRIPTION", wxTextCtrl);
    nameLabel_ = XRCCTRL(*this, "ID_NAME_LABEL", wxStaticText);
    descriptionLabel_ = XRCCTRL(*this, "ID_DESCRIPTION_LABEL", wxStaticText);
    templates_ = XRCCTRL(*this, "ID_MAPPING_TEMPLATES_LIST", wxListBox);
    // The dialog opens in the new-template mode, and enableActiveWidgets below relies on the
    // buttons being set by then.
    if (newTemplate_)
        newTemplate_->SetValue(true);
    if (updateExisting_)
        updateExisting_->SetValue(false);
    if (name_)
        name_->ChangeValue(kNamePlaceholder);
    if (description_)
        description_->ChangeValue(kDescriptionPlaceholder);
    selectPlaceholderOnFocus(name_, kNamePlaceholder);
    selectPlaceholderOnFocus(description_, kDescriptionPlaceholder);
    initList();
    enableActiveWidgets();
    // Comes after initList, as an entry can be selected only once the list is filled.
    if (templates_)
        PreselectLatest(*templates_);
}

void SaveMappingTemplateDialog::initList()
{
    if (templates_)
        MappingTemplateTexts::FillList(*templates_);
}

bool SaveMappingTemplateDialog::IsNewTemplate() const
{
    // Without the radio button the dialog counts as being in the new-template mode.
    return !newTemplate_ || newTemplate_->GetValue();
}

std::wstring SaveMappingTemplateDialog::GetNewTemplateName() const
{
    // Blanks around a name are dropped, and the library reads back names and descriptions up to
    // its limit only.
    return name_
               ? name_->GetValue().Strip(wxString::both).Left(MappingTemplate::kMaxTextLength).ToStdWstring()
               : std::wstring();
}

std::wstring SaveMappingTemplateDialog::GetNewTemplateDescription() const
{
    // Cut to the same limit as the name, but blanks around the text are kept.
    return description_ ? description_->GetValue().Left(MappingTemplate::kMaxTextLength).ToStdWstring()
                        : std::wstring();
}

std::wstring SaveMappingTemplateDialog::GetTemplateToUpdateName() const
{
    return MappingTemplateTexts::SelectedName(templates_);
}

void SaveMappingTemplateDialog::enableActiveWidgets()
{
    // Name, description and their labels follow the new-template mode, the list its opposite, so
    // just one half takes input at a time.
    const bool fresh = IsNewTemplate();
    for (wxWindow* part :
         std::initializer_list<wxWindow*>{name_, description_, nameLabel_, descriptionLabel_})
        if (part)
            part->Enable(fresh);
    if (templates_)
        templates_->Enable(!fresh);
    // The inactive half takes the dialog's own background colour and so looks disabled; the active
    // one is white.
    const wxColour background = GetBackgroundColour();
    if (description_)
        description_->SetBackgroundColour(fresh ? *wxWHITE : background);
    if (templates_)
        templates_->SetBackgroundColour(fresh ? background : *wxWHITE);
    Refresh();
}

std::wstring SaveMappingTemplateDialog::Refusal() const
{
    using namespace MappingTemplateTexts;
    // The name is tested as the getter returns it, stripped and cut, so the library is searched
    // for exactly the text the caller will read. A name of blanks only is therefore tested as an
    // empty one. The first failing check decides the notice: name, then description, then a name
    // already in use.
    const std::wstring name = GetNewTemplateName();
    if (IsEmptyName(name))
        return kNoName;
    if (IsEmptyDescription(GetNewTemplateDescription()))
        return kNoDescription;
    if (MappingTemplateLibrary::Instance()->GetByName(name.c_str()))
        return kNameTaken;
    return std::wstring();
}

bool SaveMappingTemplateDialog::confirm()
{
    std::wstring latest;
    if (IsNewTemplate())
    {
        const std::wstring refusal = Refusal();
        if (!refusal.empty())
        {
            DialogQuestion::Show(this, refusal, wxOK | wxICON_INFORMATION);
            // The dialog stays open with its entries, and the latest template isn't changed.
            return false;
        }
        latest = GetNewTemplateName();
    }
    else
    {
        latest = GetTemplateToUpdateName();
        const std::wstring question =
            wxString::Format(wxS("Do you really want to update template \"%ls\" with current mappings ?"),
                             latest.c_str())
                .ToStdWstring();
        if (DialogQuestion::Show(this, question, wxYES_NO | wxICON_WARNING) != wxYES)
            return false;
    }
    // Reached only after the checks passed or the question was answered with yes, so a refused
    // attempt doesn't alter which template is preselected next time.
    MappingTemplateTexts::StoreLatest(latest);
    EndModal(wxID_OK);
    return true;
}

void SaveMappingTemplateDialog::OnOK(wxCommandEvent&)
{
    confirm();
}

void SaveMappingTemplateDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void SaveMappingTemplateDialog::OnSelect(wxCommandEvent&)
{
    // SetValue sends no radio button event, so both buttons are set here and enableActiveWidgets
    // is called directly.
    if (newTemplate_)
        newTemplate_->SetValue(false);
    if (updateExisting_)
        updateExisting_->SetValue(true);
    enableActiveWidgets();
}

void SaveMappingTemplateDialog::OnDoubleClick(wxCommandEvent& event)
{
    // Switches to the update mode first; confirm would otherwise check the name fields instead of
    // asking about the selected template.
    OnSelect(event);
    // A double click replaces a template only after the same question as OK.
    if (!GetTemplateToUpdateName().empty())
        confirm();
}

void SaveMappingTemplateDialog::OnRadioButton(wxCommandEvent&)
{
    enableActiveWidgets();
}
