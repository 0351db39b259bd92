// The main window's file commands: new, open, save, save as, the recent projects, quit, the
// mapping templates, the preferences, the help documents and the web links. GUI thread.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/tooltip.h>
#include <wx/xrc/xmlres.h>

#include "Application/EngineAdapter.h"
#include "Application/MappingTemplateHelper.h"
#include "Application/MRUList.h"
#include "Model/Persistency/ProjectFile.h"
#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Model/Mappings/MappingTemplate.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "Model/Preferences.h"
#include "Model/Project.h"
#include "Services/KeyboardService.h"
#include "System/MonitorService.h"
#include "System/System.h"
#include "UI/ChooseMappingTemplateDialog.h"
#include "UI/FrameCommandRules.h"
#include "UI/LXApplication.h"
#include "UI/LXFrame.h"
#include "UI/LayoutManager.h"
#include "UI/Panels/BankViewNotebook.h"
#include "UI/Panels/Panels.h"
#include "UI/PreferencesDialog.h"
#include "UI/SaveMappingTemplateDialog.h"
#include "UI/VersionAvailableDialog.h"

namespace
{
// These defaults serve when the settings hold no address, an empty one, or one that is not a web
// address.
constexpr const wchar_t* kWebSite = L"https://www.zentil.com/";
constexpr const wchar_t* kShop = L"https://www.zentil.com/shop/";

// Without a monitor service the count is 0, so the rules that take it have to cope with 0 as well
// as with 1 and more.
int displayCount()
{
    const MonitorService* monitors = MonitorService::Instance();
    return monitors ? monitors->GetCount() : 0;
}

// A web address of the settings, or its default; only web addresses are opened.
std::wstring webAddress(const wchar_t* key, const wchar_t* fallback)
{
    // A missing or empty setting is normal and falls back without a word. A setting that is filled
    // in but is not a web address is logged before the default is used, so a mistyped entry can be
    // found.
    std::wstring address;
    if (!SetupData::Instance()->ReadString(key, address) || address.empty())
        return fallback;
    if (!VersionAvailableDialog::IsWebAddress(address))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"The setting %ls is not a web address: %ls", key,
                       address.c_str());
        return fallback;
    }
    return address;
}

// OpenUrl() reports success as 0. A missing System object takes the same path as a failed call;
// either way there is a log line but no message box.
void openWebAddress(const std::wstring& address)
{
    System* system = System::Instance();
    if (!system || system->OpenUrl(address) != 0)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"The web page %ls could not be opened", address.c_str());
}
} // namespace

// Returns true when the command must be given up, and has then already logged why; callers simply
// return. The command text is used for that log line only.
bool LXFrame::fullscreenOnTheOnlyDisplay(const wchar_t* command) const
{
    if (!FrameCommands::DialogCommandsBlocked(EngineAdapter::Instance()->IsFullscreen(), displayCount()))
        return false;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: not while the output is fullscreen on the only display",
                   command);
    return true;
}

// Asks for the file to save to and returns its path after WithProjectExtension(), or an empty
// string when the user cancels, which both callers test for. Nothing is written and the current
// project path is not touched.
std::wstring LXFrame::askProjectSavePath()
{
    // wxFD_CHANGE_DIR makes the chosen folder the working directory of the process, which affects
    // every relative path used afterwards.
    wxFileDialog chooser(this, wxS("Choose a file"), wxString(), wxString(), wxS("*.lx"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR, wxDefaultPosition,
                         wxDefaultSize, wxS("filedlg"));
    if (chooser.ShowModal() != wxID_OK)
        return std::wstring();
    return FrameCommands::WithProjectExtension(chooser.GetPath().ToStdWstring());
}

// Makes a path the project's own, so that later saves go there. The title shows the file name
// only: "Shows/Tour.lx" gives "Tour.lx".
void LXFrame::adoptProjectPath(const std::wstring& path)
{
    currentProjectPath_ = path;
    updateTitle(wxFileName(path).GetFullName().wc_str());
    // The path has to be in the list before updateMRU() brings the menu up to date with it.
    MRUList::Instance()->Add(path);
    updateMRU();
}

bool LXFrame::saveProject()
{
    // The application writes the file whole or not at all and tells a failure itself; the project
    // then stays marked as modified.
    LXApplication* application = LXApplication::Instance();
    // Writes to currentProjectPath_, so callers must have set it first. The result is false both
    // without an application and after a failed write.
    if (!application || !application->Save(Path(currentProjectPath_.c_str())))
        return false;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Project saved to %ls", currentProjectPath_.c_str());
    return true;
}

void LXFrame::OnNew(wxCommandEvent&)
{
    // The fullscreen test comes first, so the user is not asked about saving for a command that
    // will not run. A false result from saveIfModified() also ends the command, with the open
    // project untouched.
    if (fullscreenOnTheOnlyDisplay(L"New") || !saveIfModified())
        return;
    // Timers and engine are halted before the project is replaced, so that no tick works on a
    // half-built project. From here on there must be no early return, because the end of the
    // method starts them again.
    timer1_.Stop();
    timer2_.Stop();
    // The window layout is saved while it still stands as the user left it, before Reset() and
    // New() run.
    LayoutManager::Instance()->SavePerspective();
    EngineAdapter* engine = EngineAdapter::Instance();
    engine->Stop();
    // The template's mode, layouts and matrix size carry over into the new project.
    if (ShowMappingTemplateSelectionDialog())
    {
        if (LXApplication* application = LXApplication::Instance())
        {
            application->Reset();
            application->New();
        }
        RefreshBankViews();
        // An empty path marks a project that has no file yet: the next Save sees it and asks for
        // one.
        currentProjectPath_.clear();
        updateTitle(L"Untitled");
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"New project");
    }
    // Also when no template was chosen: the open project plays on.
    if (!engine->Start())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Error: the engine could not be started");
    // Both timers are started for a single shot, and only after the engine's start has been tried,
    // so the first tick does not come in between.
    timer1_.StartOnce(LXHeartbeat::kPeriodMs);
    timer2_.StartOnce(LXHeartbeat::kTimeCodeStatusPeriodMs);
}

void LXFrame::OnLoad(wxCommandEvent&)
{
    if (fullscreenOnTheOnlyDisplay(L"Open") || !saveIfModified())
        return;
    wxFileDialog chooser(this, wxS("Choose a file"), wxString(), wxString(), wxS("*.lx"),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR, wxDefaultPosition, wxDefaultSize,
                         wxS("filedlg"));
    // A cancelled dialog leaves any pending request as it was.
    if (chooser.ShowModal() != wxID_OK)
        return;
    // Opened by the next heartbeat.
    pendingPath_ = Path(chooser.GetPath().ToStdWstring()).GetPath();
    // The handler only leaves a request in pendingPath_ and this flag; the open project is still
    // in place when it returns. OnMRUSelected() leaves the same pair.
    pendingOpen_ = true;
}

void LXFrame::OnSave(wxCommandEvent&)
{
    if (fullscreenOnTheOnlyDisplay(L"Save"))
        return;
    // Only a project without a file asks for a path. The path is adopted before the write because
    // saveProject() takes it from currentProjectPath_; a cancelled dialog ends the command with
    // nothing changed.
    if (currentProjectPath_.empty())
    {
        const std::wstring path = askProjectSavePath();
        if (path.empty())
            return;
        adoptProjectPath(path);
    }
    saveProject();
}

void LXFrame::OnSaveAs(wxCommandEvent&)
{
    if (fullscreenOnTheOnlyDisplay(L"Save As"))
        return;
    // Asks every time, even if the project already has a file. On cancel the old path stays in
    // force.
    const std::wstring path = askProjectSavePath();
    if (path.empty())
        return;
    adoptProjectPath(path);
    saveProject();
}

void LXFrame::OnMRUSelected(wxCommandEvent& event)
{
    if (!saveIfModified())
        return;
    wxMenuBar* menus = GetMenuBar();
    // The recent projects are looked for in the first menu of the bar only, so moving them to
    // another menu would make this command do nothing.
    wxMenu* first = menus && menus->GetMenuCount() > 0 ? menus->GetMenu(0) : nullptr;
    wxMenuItem* entry = first ? first->FindItem(event.GetId()) : nullptr;
    if (!entry)
        return;
    // The path is recovered from the entry's label, not from the recent list, so the way
    // updateMRU() writes the labels and the way RecentProjectPath() reads them have to match. An
    // empty result opens nothing.
    const std::wstring path = FrameCommands::RecentProjectPath(entry->GetItemLabelText().ToStdWstring());
    if (path.empty())
        return;
    pendingPath_ = Path(path).GetPath();
    pendingOpen_ = true;
}

void LXFrame::onQuit(wxCommandEvent&)
{
    // The rules weigh three things: whether the output is fullscreen, whether the session is
    // ending, and how many displays there are.
    switch (FrameCommands::QuitActionFor(EngineAdapter::Instance()->IsFullscreen(), sessionEnding_,
                                         displayCount()))
    {
    case FrameCommands::QuitAction::Close:
        // With true, the close event cannot be vetoed by its handler.
        Close(true);
        break;
    case FrameCommands::QuitAction::Nothing:
        // No message: it could not be seen.
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Quit: not while the output is fullscreen on the only display");
        break;
    case FrameCommands::QuitAction::Refuse:
        // The main window is brought to the front first, so that the message does not appear
        // behind other windows.
        Raise();
        wxMessageBox(
            wxS("Cannot exit application while fullscreen is activated. Please leave fullscreen first."),
            wxS("Zentil Morvane"), wxOK | wxICON_INFORMATION);
        break;
    }
}

void LXFrame::OnLoadMappingTemplate(wxCommandEvent&)
{
    if (fullscreenOnTheOnlyDisplay(L"Load Mapping Template"))
        return;
    ChooseMappingTemplateDialog chooser;
    if (!FixedDPIFontDialog::LoadFromResources(chooser, nullptr, L"ID_LOAD_MAPPING_TEMPLATE_DIALOG"))
        return;
    // Init() has to wait until LoadFromResources() has succeeded, because the dialog object has no
    // window or controls before that.
    chooser.Init();
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring name = chooser.GetSelectedTemplateName();
    // An empty selection is not looked up at all. A name that the library does not know ends the
    // command as well, before the user is asked to confirm anything.
    MappingTemplate* chosen =
        name.empty() ? nullptr : MappingTemplateLibrary::Instance()->GetByName(name.c_str());
    if (!chosen)
        return;
    wxMessageDialog question(this,
                             wxS("This operation will erase all midi, keyboard and OSC mappings. This "
                                 "operation is not undoable. Proceed anyway ?"),
                             wxS("Zentil Morvane"), wxYES_NO | wxICON_WARNING);
    if (question.ShowModal() != wxID_YES)
        return;
    // Reached only after a Yes; up to this point the present mappings are untouched.
    if (LXApplication* application = LXApplication::Instance())
        application->LoadMappingTemplate(chosen);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Mapping template %ls loaded", name.c_str());
}

void LXFrame::OnSaveMappingTemplate(wxCommandEvent&)
{
    if (fullscreenOnTheOnlyDisplay(L"Save Mapping Template"))
        return;
    SaveMappingTemplateDialog dialog;
    if (!FixedDPIFontDialog::LoadFromResources(dialog, nullptr, L"ID_SAVE_MAPPING_TEMPLATE_DIALOG"))
        return;
    dialog.Init();
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Both ways through the dialog fill the same two variables: a new template takes them from
    // what was typed, an update takes the chosen name and the description already stored.
    std::wstring name;
    std::wstring description;
    if (dialog.IsNewTemplate())
    {
        name = dialog.GetNewTemplateName();
        description = dialog.GetNewTemplateDescription();
    }
    else
    {
        name = dialog.GetTemplateToUpdateName();
        // The template to update must still be found in the library, since its description comes
        // from there; otherwise nothing is saved.
        const MappingTemplate* old =
            name.empty() ? nullptr : MappingTemplateLibrary::Instance()->GetByName(name.c_str());
        if (!old)
            return;
        description = old->GetDescription();
    }
    // Catches a new template left without a name; the update branch has already returned in that
    // case.
    if (name.empty())
        return;
    // The library replaces a template of the same name and keeps its description.
    if (MappingTemplateHelper::StoreCurrentState(name, description))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Mapping template %ls saved", name.c_str());
        return;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the mapping template %ls could not be saved",
                   name.c_str());
    wxMessageBox(wxS("The mapping template could not be saved."), wxS("Zentil Morvane"), wxOK | wxICON_ERROR,
                 this);
}

void LXFrame::onPreferences(wxCommandEvent&)
{
    if (fullscreenOnTheOnlyDisplay(L"Preferences"))
        return;
    // The dialog lives on the heap because it is ended through Destroy(). If loading fails, it is
    // deleted directly instead, and the keyboard service has not been stopped yet.
    auto* dialog = new PreferencesDialog();
    if (!FixedDPIFontDialog::LoadFromResources(*dialog, this, L"ID_PREFERENCES"))
    {
        delete dialog;
        return;
    }
    dialog->Init();
    // Keys typed into the dialog trigger nothing.
    KeyboardService::Instance()->Stop();
    // The keyboard service is stopped for exactly as long as the dialog is open. A return placed
    // between Stop() and Start() would leave the keyboard dead.
    const int answer = dialog->ShowModal();
    KeyboardService::Instance()->Start();
    LXApplication* application = LXApplication::Instance();
    // OK tried the OSC port again, or moved it.
    if (application)
        application->TellOscPortState();
    // Everything in this block needs OK. Mappings, stream preferences and tooltips are applied in
    // place; the engine and the whole application are restarted only if the dialog asks for it.
    if (answer == wxID_OK && application)
    {
        if (dialog->HasMappingChanged())
            application->OnMappingChanged();
        LXApplication::ApplyStreamPreferences();
        wxToolTip::Enable(Preferences::Instance()->GetDisplayContextualInfo());
        if (dialog->IsEngineRestartNeeded())
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Preferences changed: the engine restarts");
            // The same order as in OnNew(): timers, then engine, then the change, then engine and
            // timers again. OnPreferencesChanged() therefore runs while the engine stands still.
            timer1_.Stop();
            timer2_.Stop();
            EngineAdapter* engine = EngineAdapter::Instance();
            engine->Stop();
            application->OnPreferencesChanged();
            engine->Start();
            timer1_.StartOnce(LXHeartbeat::kPeriodMs);
            timer2_.StartOnce(LXHeartbeat::kTimeCodeStatusPeriodMs);
            if (masterPreviewPanel_)
            {
                // The preview panel may not exist. When it does, it is laid out again after the
                // engine restart.
                masterPreviewPanel_->Layout();
                masterPreviewPanel_->RefreshLayout();
            }
        }
        if (dialog->IsApplicationRestartNeeded())
        {
            // Set before Close(), because Close() runs the close handler before it returns, and a
            // flag set later would come too late for it.
            restartNeeded_ = true;
            Close(true);
        }
    }
    try
    {
        // The dialog's answers are read up to this point, so destroying it has to stay the last
        // step. An exception thrown here is logged and does not leave the handler.
        dialog->Destroy();
    }
    catch (const std::exception& e)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s]", e.what());
        Breakpad::Dump();
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Unknown exception");
        Breakpad::Dump();
    }
}

// Path turns the program's own notation, such as the "bin:" prefix of the callers, into a path
// that the system can open. As with the web pages, 0 means success and a failure is only logged.
void LXFrame::openHelpDocument(const wchar_t* path)
{
    const std::wstring document = Path(path).GetPath();
    System* system = System::Instance();
    if (!system || system->OpenDocument(document) != 0)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"The document %ls could not be opened", document.c_str());
}

void LXFrame::OnTessaplanarGettingStarted(wxCommandEvent&)
{
    openHelpDocument(L"bin:Documentation/Tessaplanar/QuickStart.pdf");
}

void LXFrame::OnReferenceManual(wxCommandEvent&)
{
    openHelpDocument(L"bin:Documentation/Morvane/Documentation.pdf");
}

void LXFrame::OnReleaseNotes(wxCommandEvent&)
{
    openHelpDocument(L"bin:Documentation/Morvane/ReleaseNotes.pdf");
}

void LXFrame::OnZentilConnectQuickstartGuide(wxCommandEvent&)
{
    openHelpDocument(L"bin:Documentation/Zentil Connect/Quickstart.pdf");
}

void LXFrame::OnGotoWebSite(wxCommandEvent&)
{
    // The WEBSITEURL setting, when it holds a web address, takes the place of the built-in page.
    openWebAddress(webAddress(L"WEBSITEURL", kWebSite));
}

void LXFrame::OnGotoShop(wxCommandEvent&)
{
    // Works like the web site entry, with its own setting and its own default.
    openWebAddress(webAddress(L"SHOPURL", kShop));
}
