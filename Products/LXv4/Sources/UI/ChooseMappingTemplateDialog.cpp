/*
 * Lets the user pick a mapping template and maintain the library behind the list. The list shows
 * names only, so each action reads the selected name again and looks the template up in
 * MappingTemplateLibrary, which owns the data. Actions that change the library end in initList,
 * which refills the list and then the description. Button and menu handlers are thin wrappers
 * around public methods that do the work.
 */
#include "UI/ChooseMappingTemplateDialog.h"

#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/Mappings/MappingTemplate.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "Model/Persistency/FileExtension.h"
#include "Model/Preferences.h"
#include "UI/DialogQuestion.h"
#include "UI/EditMappingTemplateDialog.h"
#include "UI/MappingTemplateTexts.h"

// clang-format off
wxBEGIN_EVENT_TABLE(ChooseMappingTemplateDialog, FixedDPIFontDialog)
    EVT_BUTTON(wxID_OK, ChooseMappingTemplateDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, ChooseMappingTemplateDialog::OnCancel)
    EVT_BUTTON(XRCID("ID_IMPORT"), ChooseMappingTemplateDialog::OnImportTemplateFile)
    EVT_BUTTON(XRCID("ID_RESET"), ChooseMappingTemplateDialog::OnResetToFactorySettings)
    EVT_LISTBOX(XRCID("ID_MAPPING_TEMPLATES_LIST"), ChooseMappingTemplateDialog::OnSelect)
    EVT_LISTBOX_DCLICK(XRCID("ID_MAPPING_TEMPLATES_LIST"), ChooseMappingTemplateDialog::OnDoubleClick)
    EVT_MENU_RANGE(ChooseMappingTemplateDialog::DeleteCommand, ChooseMappingTemplateDialog::ExportCommand,
                   ChooseMappingTemplateDialog::OnMenu)
wxEND_EVENT_TABLE()
    // clang-format on

    void ChooseMappingTemplateDialog::Init()
{
    // The controls exist only once the dialog has been loaded from its resources, so Init comes
    // after the load. A control that is not found is null, hence the later checks.
    templates_ = XRCCTRL(*this, "ID_MAPPING_TEMPLATES_LIST", wxListBox);
    description_ = XRCCTRL(*this, "ID_MAPPING_TEMPLATE_DESCRIPTION", wxTextCtrl);
    if (templates_)
    {
        // The press is kept from the list, which would select the row under the pointer: the menu
        // acts on the selected template.
        templates_->Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
        templates_->Bind(wxEVT_RIGHT_UP, &ChooseMappingTemplateDialog::OnRightUp, this);
    }
    initList();
}

std::wstring ChooseMappingTemplateDialog::GetSelectedTemplateName() const
{
    return MappingTemplateTexts::SelectedName(templates_);
}

void ChooseMappingTemplateDialog::initList()
{
    if (!templates_)
        return;
    MappingTemplateTexts::FillList(*templates_);
    updateDescription();
}

void ChooseMappingTemplateDialog::updateDescription()
{
    MappingTemplateTexts::ShowDescription(templates_, description_);
}

void ChooseMappingTemplateDialog::OnOK(wxCommandEvent&)
{
    // OK closes the dialog even when no row is selected, so the caller must expect an empty name.
    EndModal(wxID_OK);
}

void ChooseMappingTemplateDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void ChooseMappingTemplateDialog::OnSelect(wxCommandEvent&)
{
    updateDescription();
}

void ChooseMappingTemplateDialog::OnDoubleClick(wxCommandEvent&)
{
    // Without a selected template a double click does nothing, and the dialog stays open.
    if (!GetSelectedTemplateName().empty())
        EndModal(wxID_OK);
}

void ChooseMappingTemplateDialog::OnImportTemplateFile(wxCommandEvent&)
{
    // wxFD_CHANGE_DIR makes the folder of the chosen file the working directory of the process, so
    // relative paths resolve there afterwards.
    wxFileDialog chooser(this, wxS("Select a mapping template file"), wxString(), wxString(), wxS("*.lxt"),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR);
    if (chooser.ShowModal() != wxID_OK)
        return;
    ImportTemplateFile(chooser.GetPath().ToStdWstring());
}

bool ChooseMappingTemplateDialog::ImportTemplateFile(const std::wstring& file)
{
    MappingTemplateLibrary* library = MappingTemplateLibrary::Instance();
    // Each template whose name is taken is asked about by the library.
    if (!library->ImportMappingTemplateFile(Path(file.c_str())))
    {
        // A failed import neither saves the library nor refills the list.
        DialogQuestion::Show(this, L"Failed importing the mapping template file.", wxOK | wxICON_ERROR);
        return false;
    }
    library->Save();
    initList();
    return true;
}

void ChooseMappingTemplateDialog::OnResetToFactorySettings(wxCommandEvent&)
{
    ResetToFactorySettings();
}

void ChooseMappingTemplateDialog::ResetToFactorySettings()
{
    // Any answer but Yes leaves the library alone.
    if (DialogQuestion::Show(
            this,
            L"Do you really want to reset the mapping template library to factory settings ? "
            L"This operation is not undoable. Proceed anyway ?",
            wxYES_NO | wxICON_WARNING) != wxYES)
        return;
    MappingTemplateLibrary::Instance()->ResetToFactorySettings();
    initList();
}

void ChooseMappingTemplateDialog::OnRightUp(wxMouseEvent&)
{
    // The menu's commands need a template to act on, so no menu opens without a selection.
    if (!templates_ || templates_->GetSelection() == wxNOT_FOUND)
        return;
    // The mouse position comes in screen coordinates, while PopupMenu expects those of the window
    // it is called on, here the dialog and not the list.
    wxPoint at = ScreenToClient(wxGetMousePosition());
    at.x += 3;
    wxMenu menu;
    menu.Append(DeleteCommand, wxGetTranslation(wxS("Delete...")), wxString());
    menu.Append(EditCommand, wxGetTranslation(wxS("Edit...")), wxString());
    menu.Append(ExportCommand, wxGetTranslation(wxS("Export..")), wxString());
    // Tooltips are off while the menu is open. PopupMenu returns after the menu has closed, and
    // the state then comes from the user's preference, so tooltips that were turned off there stay
    // off.
    wxToolTip::Enable(false);
    PopupMenu(&menu, at);
    wxToolTip::Enable(Preferences::Instance()->GetDisplayContextualInfo());
}

// The event table catches the range from DeleteCommand to ExportCommand, so the ids must stay
// consecutive (1 to 3) with these two at the ends. A command added outside the range would not get
// here.
void ChooseMappingTemplateDialog::OnMenu(wxCommandEvent& event)
{
    RunMenuCommand(event.GetId());
}

void ChooseMappingTemplateDialog::RunMenuCommand(int command)
{
    MappingTemplateLibrary* library = MappingTemplateLibrary::Instance();
    const std::wstring name = GetSelectedTemplateName();
    // A null template, from an empty or unknown name, ends the command before any dialog opens.
    MappingTemplate* chosen = name.empty() ? nullptr : library->GetByName(name.c_str());
    if (!chosen)
        return;
    switch (command)
    {
    case DeleteCommand:
    {
        const std::wstring question =
            wxString::Format(
                wxS("Do you really want to delete mapping template \"%ls\" ? This operation is not "
                    "undoable."),
                name.c_str())
                .ToStdWstring();
        if (DialogQuestion::Show(this, question, wxYES_NO | wxICON_WARNING) != wxYES)
            return;
        // The chosen pointer is not used after this call, since the template has left the library.
        library->Remove(*chosen);
        library->Save();
        initList();
        break;
    }
    case EditCommand:
    {
        // The row is noted first because initList refills the list after an edit.
        const int selected = templates_->GetSelection();
        EditMappingTemplateDialog editor;
        if (FixedDPIFontDialog::LoadFromResources(editor, this, L"ID_EDIT_MAPPING_TEMPLATE_DIALOG"))
        {
            editor.Init(chosen);
            if (editor.ShowModal() == wxID_OK)
            {
                // The edited texts reach the template only on OK; Cancel skips the save and the
                // refill too.
                chosen->SetName(editor.GetTemplateName());
                chosen->SetDescription(editor.GetTemplateDescription());
                library->Save();
                initList();
            }
        }
        // The bound check covers a list that came back shorter. SetSelection sends no selection
        // event, so the description has to be refreshed by hand below.
        if (selected != wxNOT_FOUND && selected < static_cast<int>(templates_->GetCount()))
            templates_->SetSelection(selected);
        updateDescription();
        break;
    }
    case ExportCommand:
    {
        // The file dialog asks before an existing file is replaced; the export then replaces it.
        wxFileDialog chooser(this, wxS("Choose a file"), wxString(), wxString(), wxS("*.lxt"),
                             wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
        if (chooser.ShowModal() == wxID_OK)
            ExportSelectedTemplate(chooser.GetPath().ToStdWstring());
        break;
    }
    default:
        break;
    }
}

bool ChooseMappingTemplateDialog::ExportSelectedTemplate(std::wstring file)
{
    const std::wstring name = GetSelectedTemplateName();
    // The path is taken by value so that the extension can be put right on a local copy, which the
    // export and the log line then both use.
    fixFileExtension(file, L".lxt");
    // The empty name is tested first, so the library is not called without a selection; both cases
    // end in the same notice.
    if (name.empty() ||
        !MappingTemplateLibrary::Instance()->ExportMappingTemplateFile(name.c_str(), Path(file.c_str())))
    {
        DialogQuestion::Show(this, L"Failed exporting the mapping template file.", wxOK | wxICON_ERROR);
        return false;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Mapping template %ls exported to %ls", name.c_str(),
                   file.c_str());
    return true;
}
