#pragma once

#include <string>

#include "UI/FixedDPIFontDialog.h"

class wxCommandEvent;
class wxListBox;
class wxTextCtrl;

// The choice of the mapping template a new project starts from: the library's templates with
// their descriptions, the latest one chosen preselected. Ends with OK (the template to start from,
// possibly none) or Cancel (no new project); OK while Escape is held counts as Cancel. Loaded by
// the caller from "ID_MAPPING_TEMPLATE_DIALOG"; GUI thread only.
class MappingTemplateDialog : public FixedDPIFontDialog
{
public:
    MappingTemplateDialog() = default;

    void Init();
    // The selected entry; empty when none is selected.
    std::wstring GetSelectedTemplateName() const;

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSelect(wxCommandEvent& event);
    void OnTemplateDoubleClick(wxCommandEvent& event);
    void initList();
    void updateDescription();

    wxListBox* templates_ = nullptr;
    wxTextCtrl* description_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
