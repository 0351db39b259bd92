#pragma once

#include <string>

#include "UI/FixedDPIFontDialog.h"

class MappingTemplate;
class wxCommandEvent;
class wxTextCtrl;

// Renames a mapping template and changes its description; OK only with a name and a description,
// and a name no other template has. The chooser applies the texts. Loaded by the chooser from
// "ID_EDIT_MAPPING_TEMPLATE_DIALOG"; GUI thread only.
class EditMappingTemplateDialog : public FixedDPIFontDialog
{
public:
    EditMappingTemplateDialog() = default;

    void Init(MappingTemplate* edited);
    std::wstring GetTemplateName() const;
    std::wstring GetTemplateDescription() const;

    // The check of OK: the notice to show, or empty when the texts may be taken.
    std::wstring Refusal() const;

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    MappingTemplate* edited_ = nullptr; // the library's
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* description_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
