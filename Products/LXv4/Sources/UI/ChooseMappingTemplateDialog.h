#pragma once

#include <string>

#include "UI/FixedDPIFontDialog.h"

class wxCommandEvent;
class wxListBox;
class wxMouseEvent;
class wxTextCtrl;

// The mapping template library to pick a template to load from, each with its description; it
// also imports a template file, resets the library to the factory templates, and deletes, edits
// and exports a template from the list's context menu. Library changes are saved at once and
// survive Cancel; loading is the caller's work. Loaded by the caller from
// "ID_LOAD_MAPPING_TEMPLATE_DIALOG"; GUI thread only.
class ChooseMappingTemplateDialog : public FixedDPIFontDialog
{
public:
    // The context menu's commands.
    enum MenuCommand
    {
        DeleteCommand = 1,
        EditCommand = 2,
        ExportCommand = 3
    };

    ChooseMappingTemplateDialog() = default;

    void Init();
    // The selected template's name; empty when none is selected.
    std::wstring GetSelectedTemplateName() const;

    // What the import and export commands do once the user has chosen the file: false, after the
    // error notice, when it failed.
    bool ImportTemplateFile(const std::wstring& file);
    bool ExportSelectedTemplate(std::wstring file);
    // A context-menu command on the selected template, as chosen from the menu.
    void RunMenuCommand(int command);
    void ResetToFactorySettings();

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnImportTemplateFile(wxCommandEvent& event);
    void OnResetToFactorySettings(wxCommandEvent& event);
    void OnSelect(wxCommandEvent& event);
    void OnDoubleClick(wxCommandEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void initList();
    void updateDescription();

    wxListBox* templates_ = nullptr;
    wxTextCtrl* description_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
