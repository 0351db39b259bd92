#pragma once

#include <string>

#include "UI/FixedDPIFontDialog.h"

class wxChoice;
class wxRadioButton;
class wxTextCtrl;

// Saves the present controller set-up as a new mapping template (a name and a description) or in
// place of one of the library's templates. Loaded by the caller from
// "ID_SAVE_MAPPING_TEMPLATE_DIALOG"; GUI thread only.
class SaveMappingTemplateDialog : public FixedDPIFontDialog
{
public:
    SaveMappingTemplateDialog() = default;

    // Lists the library's templates to update; a new template is chosen when there are none.
    void Init();
    bool IsNewTemplate() const;
    std::wstring GetNewTemplateName() const;
    std::wstring GetNewTemplateDescription() const;
    // The template chosen to be replaced; empty when none.
    std::wstring GetTemplateToUpdateName() const;

private:
    void enableFields();
    // A new template needs a name; the dialog stays open without one.
    void onOk(wxCommandEvent& event);

    wxRadioButton* newTemplate_ = nullptr;
    wxRadioButton* updateTemplate_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* description_ = nullptr;
    wxChoice* toUpdate_ = nullptr;
};
