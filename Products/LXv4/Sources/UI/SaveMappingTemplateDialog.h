#pragma once

#include <string>

#include "UI/FixedDPIFontDialog.h"

class wxCommandEvent;
class wxListBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// Saves the present controller set-up as a new mapping template (a name and a description) or in
// place of one of the library's templates, after a question. The dialog itself changes only the
// "LATEST_MAPPING_TEMPLATE" key; the caller saves the template. Loaded by the caller from
// "ID_SAVE_MAPPING_TEMPLATE_DIALOG"; GUI thread only.
class SaveMappingTemplateDialog : public FixedDPIFontDialog
{
public:
    SaveMappingTemplateDialog() = default;

    void Init();
    bool IsNewTemplate() const;
    std::wstring GetNewTemplateName() const;
    std::wstring GetNewTemplateDescription() const;
    // The template chosen to be replaced; empty when none.
    std::wstring GetTemplateToUpdateName() const;

    // The check of OK in the new-template mode: the notice to show, or empty.
    std::wstring Refusal() const;

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSelect(wxCommandEvent& event);
    void OnDoubleClick(wxCommandEvent& event);
    void OnRadioButton(wxCommandEvent& event);
    void initList();
    void enableActiveWidgets();
    // OK: the checks or the update question; true when the dialog ended.
    bool confirm();

    wxRadioButton* newTemplate_ = nullptr;
    wxRadioButton* updateExisting_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* description_ = nullptr;
    wxStaticText* nameLabel_ = nullptr;
    wxStaticText* descriptionLabel_ = nullptr;
    wxListBox* templates_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
