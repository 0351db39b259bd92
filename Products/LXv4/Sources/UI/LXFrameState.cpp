// The main window following the model, the modes and the layout: the recent projects and the
// title, mode and learn-mode changes, the bank areas' menus, the routing to the panels and the
// project load.

#include <cwchar>
#include "Model/ApplicationModes.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "Application/EngineAdapter.h"
#include "Application/MRUList.h"
#include "Model/Persistency/ProjectFile.h"
#include "Framework/Path.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Model/BankSet.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "Model/Project.h"
#include "UI/FrameCommandRules.h"
#include "UI/LXApplication.h"
#include "UI/LXFrame.h"
#include "UI/OutputEditionDialog.h"
#include "UI/LXLayerPreviewPane.h"
#include "UI/LXSplashScreen.h"
#include "UI/LayoutManager.h"
#include "UI/MappingTemplateDialog.h"
#include "UI/Panels/Panels.h"
#include "UIBase/Browsers/LXMappingLibrary.h"
#include "UIBase/Widgets/RUDToggleButton.h"

namespace
{
// Keeps the main window in step with the model, the application mode and the pane layout, and
// carries out a project load. Calls are routed to the panels, whose pointers may be null and are
// tested before use. Changes that touch several panes run between FreezeAll and ThawAll of the
// layout manager. Menu items and tool-bar buttons mirror state held by the application and
// LayoutManager, so that state has to change before they are updated. LoadApplication joins these
// parts: it checks the file, stops the engine, resets and loads, refreshes the panels, then starts
// the engine again.
RUDToggleButton* toggle(wxWindow& frame, const char* id)
{
    // The cast gives null both for an id no window carries and for a window of another class, so
    // callers have to test the result.
    return dynamic_cast<RUDToggleButton*>(frame.FindWindow(wxXmlResource::GetXRCID(id)));
}

int appMode()
{
    // With no application object the mode counts as Mixer, so callers need no test of their own.
    LXApplication* application = LXApplication::Instance();
    return application ? application->GetMode() : ApplicationMode_Mixer;
}
} // namespace

// Rebuilds the recent projects in the first menu in two passes: the loop removes the old entries
// and leaves position on "Quit", then the new ones are inserted from there. Without a menu bar or
// a first menu nothing happens.
void LXFrame::updateMRU()
{
    wxMenuBar* bar = GetMenuBar();
    wxMenu* menu = bar && bar->GetMenuCount() > 0 ? bar->GetMenu(0) : nullptr;
    if (!menu)
        return;
    const int quit = XRCID("ID_QUIT");
    const int saveTemplate = XRCID("ID_SAVE_MAPPING_TEMPLATE");
    // The entries between the item after "Save Mapping Template" and "Quit" are the old list.
    bool templateSeen = false;
    // The item right after "Save Mapping Template" is not a project and has to survive. With the
    // template item at 8 and "Quit" at 13, item 9 sets keptOne, items 10 to 12 are destroyed, and
    // "Quit" ends up at 10.
    bool keptOne = false;
    size_t position = 0;
    while (position < menu->GetMenuItemCount())
    {
        wxMenuItem* item = menu->FindItemByPosition(position);
        if (item->GetId() == quit)
            break;
        if (templateSeen && keptOne)
        {
            // Destroying an item moves the following ones down by one, so position stays where it
            // is; advancing it here would skip every second entry.
            menu->Destroy(item);
            continue;
        }
        if (templateSeen)
            keptOne = true;
        if (item->GetId() == saveTemplate)
            templateSeen = true;
        ++position;
    }
    const std::vector<std::wstring> entries = MRUList::Instance()->GetEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const int id = LXFrame::kFirstRecentProjectId + static_cast<int>(i);
        // Each insertion pushes "Quit" down by one, so position + i keeps the order of the list:
        // with position 10, three entries land at 10, 11 and 12 and "Quit" at 13.
        menu->Insert(
            position + i,
            new wxMenuItem(menu, id, FrameCommands::RecentProjectLabel(id - 9, entries[i]), wxString()));
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Recent projects in the File menu: %zu", entries.size());
}

// Builds the title as text, " - " and the application name, with a leading "*" while the project
// is modified. A null text is shown as an empty one.
void LXFrame::updateTitle(const wchar_t* text)
{
    LXApplication* app = LXApplication::Instance();
    const std::wstring application = app ? app->GetApplicationName(true) : std::wstring(L"Morvane");
    titleText_ = text ? text : L"";
    // The mark is remembered with the text so that UpdateActivityLamps can compare it with
    // IsModified and redo the title when the two differ.
    titleMarked_ = app && app->IsModified();
    wchar_t title[2048];
    std::swprintf(title, 2048, L"%ls%ls - %ls", titleMarked_ ? L"*" : L"", titleText_.c_str(),
                  application.c_str());
    SetTitle(wxString(title));
}

void LXFrame::OnProjectChanged()
{
    // The panes stay frozen while the panels take the new project in. A return added between
    // FreezeAll and ThawAll would leave them frozen.
    LayoutManager* layout = LayoutManager::Instance();
    layout->FreezeAll();
    if (parameterPanel_)
        parameterPanel_->Reset();
    if (matrixNotebook_)
        matrixNotebook_->OnProjectChanged();
    if (keyboardNotebook_)
        keyboardNotebook_->OnProjectChanged();
    if (mappingLibrary_)
        mappingLibrary_->OnProjectChanged();
    if (layerPreviewPane_)
        layerPreviewPane_->OnProjectChanged();
    layout->ThawAll();
}

// Brings the panels, the buttons and the menus to the application's current mode, which must
// already be set. The layout manager hears of it before the updateUIFrom calls, because those read
// the pane states back from it.
void LXFrame::OnModeChanged()
{
    const int mode = appMode();
    showParametersForMode(mode);
    LayoutManager* layout = LayoutManager::Instance();
    layout->OnApplicationModeChanged();
    if (mappingLibrary_)
        mappingLibrary_->OnApplicationModeChanged();
    layout->FreezeAll();
    if (layerPreviewPane_)
        layerPreviewPane_->OnModeChanged();
    if (masterPreviewPanel_)
        masterPreviewPanel_->OnModeChange(mode);
    layout->ThawAll();
    // Latch and hold can be used in Live mode alone; any other mode greys them out.
    if (latchButton_)
        latchButton_->Enable(mode == ApplicationMode_Live);
    if (holdButton_)
        holdButton_->Enable(mode == ApplicationMode_Live);
    showMode(mode);
    updateUIFromKeyboardBank();
    updateUIFromMatrixBank();
    updateUIFromBrowserLayout();
    Layout();
    Refresh();
    // The panes moved: their new places, unless a resize still to come tells them.
    LogSettledLayout();
}

// Shows one mode in both the menu and the tool bar. A value that is neither Mixer nor Live clears
// all four marks.
void LXFrame::showMode(int mode)
{
    if (wxMenuBar* bar = GetMenuBar())
    {
        if (wxMenuItem* item = bar->FindItem(XRCID("ID_MENU_MODE_MIXER")))
            if (item->IsCheckable())
                item->Check(mode == ApplicationMode_Mixer);
        if (wxMenuItem* item = bar->FindItem(XRCID("ID_MENU_MODE_LX")))
            if (item->IsCheckable())
                item->Check(mode == ApplicationMode_Live);
    }
    if (RUDToggleButton* mixer = toggle(*this, "ID_MODE_MIXER"))
        mixer->SetToggleValue(mode == ApplicationMode_Mixer);
    if (RUDToggleButton* live = toggle(*this, "ID_MODE_LX"))
        live->SetToggleValue(mode == ApplicationMode_Live);
}

void LXFrame::LogSettledLayout()
{
    // A little later: the toolkit places the panes, and the native windows inside them (the
    // previews) follow only after.
    if (!settledLayoutTimer_)
    {
        // One timer is made on first use and kept. Starting it again while it runs restarts the
        // delay, so several calls within 250 ms end in a single report.
        settledLayoutTimer_ = std::make_unique<wxTimer>();
        settledLayoutTimer_->Bind(wxEVT_TIMER,
                                  [this](wxTimerEvent&)
                                  {
                                      // Tested when the timer fires, not when it was started: a
                                      // resize that arrived in the meantime brings its own report,
                                      // and a closing window is no longer measured.
                                      if (!pendingResize_ && !closing_)
                                          logLayout();
                                  });
    }
    settledLayoutTimer_->StartOnce(250);
}

// Called on a mode change and again by LoadApplication, where setting an unchanged mode would not
// bring the pages to the new project.
void LXFrame::showParametersForMode(int mode)
{
    if (!parameterPanel_)
        return;
    parameterPanel_->OnModeChanged();
    // Live mode starts on the first cell of the first matrix bank.
    if (mode == ApplicationMode_Live)
        if (LXApplication* application = LXApplication::Instance())
            application->editFirstCell(false);
}

void LXFrame::OnMappingEditionModeChanged()
{
    const int mode = LXApplication::Instance() ? LXApplication::Instance()->GetMappingEditionMode() : 0;
    if (wxMenuBar* bar = GetMenuBar())
    {
        // The order of the ids is the numbering of the modes, starting at 1. Mode 2 checks the
        // keyboard entry (i = 1) and clears the other two; mode 0 clears all three.
        const char* ids[3] = {"ID_EDIT_MIDI_MAPPING", "ID_EDIT_KEYBOARD_MAPPING", "ID_EDIT_OSC_MAPPING"};
        for (int i = 0; i < 3; ++i)
            if (wxMenuItem* item = bar->FindItem(wxXmlResource::GetXRCID(ids[i])))
                if (item->IsCheckable())
                    item->Check(mode == i + 1);
    }
    LayoutManager::Instance()->OnMappingEditionModeChanged();
    if (mappingLibrary_)
        mappingLibrary_->OnMappingEditionModeChanged();
}

// Hands the change to the notebook that shows this type of bank set. A set of another type, or one
// whose notebook does not exist, is ignored.
void LXFrame::OnActiveBankChanged(BankSet& bankSet)
{
    if (bankSet.GetType() == BankSetType_Matrix && matrixNotebook_)
        matrixNotebook_->OnActiveBankChanged();
    else if (bankSet.GetType() == BankSetType_Keyboard && keyboardNotebook_)
        keyboardNotebook_->OnActiveBankChanged();
}

void LXFrame::OnMappingOnSelectedLayerChanged()
{
    if (mappingLibrary_)
        mappingLibrary_->OnPreferencesChanged();
    if (parameterPanel_)
        parameterPanel_->UpdateAssignableWidgets();
}

namespace
{
// Derives an area's two menu labels and its button from one layout state. Docked gives "Hide
// Matrix" and "Extract Matrix", Floating gives "Hide Matrix" and "Dock Matrix", Hidden gives "Show
// Matrix" with a disabled "Extract Matrix". A control that is not found is left out.
void updateAreaUI(wxFrame& frame, LayoutState state, const char* showHideId, const char* extractId,
                  const char* toggleId, const wchar_t* word)
{
    wxMenuBar* bar = frame.GetMenuBar();
    wxMenuItem* showHide = bar ? bar->FindItem(wxXmlResource::GetXRCID(showHideId)) : nullptr;
    wxMenuItem* extract = bar ? bar->FindItem(wxXmlResource::GetXRCID(extractId)) : nullptr;
    RUDToggleButton* button = toggle(frame, toggleId);
    const bool hidden = state == LayoutState_Hidden;
    if (showHide)
        showHide->SetItemLabel(wxString(hidden ? L"Show " : L"Hide ") + word);
    if (extract)
    {
        extract->Enable(!hidden);
        extract->SetItemLabel(wxString(state == LayoutState_Floating ? L"Dock " : L"Extract ") + word);
    }
    if (button)
    {
        // The button is enabled when the area is in sight but is not disabled when it is hidden,
        // since it is also the way to bring the area back.
        if (!hidden)
            button->Enable(true);
        button->SetToggleValue(!hidden);
    }
}
} // namespace

void LXFrame::updateUIFromMatrixBank()
{
    updateAreaUI(*this, LayoutManager::Instance()->GetMatrixLayout(), "ID_MENU_SHOW_HIDE_MATRIX",
                 "ID_MENU_EXTRACT_MATRIX", "ID_BTN_SHOW_MATRIX", L"Matrix");
}

void LXFrame::updateUIFromKeyboardBank()
{
    updateAreaUI(*this, LayoutManager::Instance()->GetKeyboardLayout(), "ID_MENU_SHOW_HIDE_KEYBOARD",
                 "ID_MENU_EXTRACT_KEYBOARD", "ID_BTN_SHOW_KEYS", L"Keyboard");
}

void LXFrame::updateUIFromBrowserLayout()
{
    if (RUDToggleButton* button = toggle(*this, "ID_BTN_SHOW_BROWSER"))
        button->SetToggleValue(LayoutManager::Instance()->GetBrowserLayout() == LayoutState_Docked);
}

void LXFrame::ShowHideMatrixBank()
{
    LayoutManager* layout = LayoutManager::Instance();
    // A floating area is hidden like a docked one, and a hidden one comes back docked: the
    // floating state is not remembered here.
    layout->SetMatrixLayout(layout->GetMatrixLayout() == LayoutState_Hidden ? LayoutState_Docked
                                                                            : LayoutState_Hidden);
}

void LXFrame::ShowHideKeyboardBank()
{
    LayoutManager* layout = LayoutManager::Instance();
    layout->SetKeyboardLayout(layout->GetKeyboardLayout() == LayoutState_Hidden ? LayoutState_Docked
                                                                                : LayoutState_Hidden);
}

void LXFrame::ShowHideBrowser()
{
    LayoutManager* layout = LayoutManager::Instance();
    layout->SetBrowserLayout(layout->GetBrowserLayout() == LayoutState_Hidden ? LayoutState_Docked
                                                                              : LayoutState_Hidden);
}

void LXFrame::OnResetParameterPanel()
{
    if (parameterPanel_)
        parameterPanel_->Reset();
}

void LXFrame::OnShowOutputParameters(Layer& layer)
{
    if (parameterPanel_)
        parameterPanel_->SetOutput(layer);
    for (BankViewNotebook* book : {matrixNotebook_, keyboardNotebook_})
        if (book)
            book->RefreshCells();
}

void LXFrame::OnShowCellParameters(LXv4::Cell& cell, bool refresh)
{
    if (!parameterPanel_)
        return;
    // In Mixer mode the special mapping parameters are hidden before the panel receives the cell.
    if (appMode() == ApplicationMode_Mixer)
        parameterPanel_->HideSpecialMappingParameters(true);
    parameterPanel_->SetCell(cell);
    if (refresh)
        RefreshCell(cell);
}

// Returns whether the parameter panel took a different layer. With force the preview pane is told
// even if the panel reports no change, but the result stays false then.
bool LXFrame::OnShowLayerParameters(Layer& layer, bool force)
{
    const bool changed = parameterPanel_ && parameterPanel_->SetLayer(layer);
    if ((changed || force) && layerPreviewPane_)
        layerPreviewPane_->OnLayerChanged(&layer);
    return changed;
}

void LXFrame::OnSelectLayer(Layer& layer, bool flag)
{
    if (layerPreviewPane_)
        layerPreviewPane_->SelectLayer(&layer, flag);
}

void LXFrame::RefreshCell(LXv4::Cell& cell)
{
    // The matrix notebook answers whether it dealt with the cell; the keyboard notebook is asked
    // only when it did not or does not exist.
    if (matrixNotebook_ && matrixNotebook_->RefreshCell(cell))
        return;
    if (keyboardNotebook_)
        keyboardNotebook_->RefreshCell(cell);
}

void LXFrame::RefreshLayer(Layer& layer)
{
    if (layerPreviewPane_)
        layerPreviewPane_->OnLayerChanged(&layer);
}

void LXFrame::OnLayerChanged(Layer* layer)
{
    if (layerPreviewPane_)
        layerPreviewPane_->OnLayerChanged(layer);
}

void LXFrame::RefreshBankViews()
{
    LayoutManager* layout = LayoutManager::Instance();
    layout->FreezeAll();
    for (BankViewNotebook* book : {matrixNotebook_, keyboardNotebook_})
        if (book)
            book->RefreshCells();
    for (BankViewNotebook* book : {matrixNotebook_, keyboardNotebook_})
        if (book)
            book->RefreshBankNames();
    layout->ThawAll();
}

void LXFrame::UpdateParameterPanel()
{
    if (parameterPanel_)
        parameterPanel_->UpdateAll();
}

void LXFrame::UpdateSurfaceList()
{
    if (layerPreviewPane_)
        layerPreviewPane_->UpdateSurfaceList();
}

namespace
{
// What a load puts up for its length (the splash, the disabled window, the busy cursor) comes down
// at every end of it, a thrown exception included; End takes it down before then.
class LoadInProgress
{
public:
    // The splash is a member, so it is already built when the constructor's body disables the
    // window.
    LoadInProgress(wxWindow& window, const std::wstring& name) : window_(window), splash_(name)
    {
        window_.Disable();
    }
    ~LoadInProgress() { End(); }
    LoadInProgress(const LoadInProgress&) = delete;
    LoadInProgress& operator=(const LoadInProgress&) = delete;
    void Busy()
    {
        // The toolkit counts nested busy cursors, so busy_ allows one begin per load and End gives
        // back exactly that one.
        if (!busy_)
            wxBeginBusyCursor();
        busy_ = true;
    }
    void CloseSplash() { splash_.Close(); }
    // May run more than once: LoadApplication calls it before the destructor does, and twice when
    // a load fails. Clearing busy_ keeps the later calls from ending a cursor that is no longer
    // theirs.
    void End()
    {
        splash_.Close();
        window_.Enable();
        if (busy_)
            wxEndBusyCursor();
        busy_ = false;
    }

private:
    wxWindow& window_;
    LoadingSplash splash_;
    bool busy_ = false;
};
} // namespace

// Opens a project in place of the current one. RunPendingOpen must first have stored the new path
// in currentProjectPath_ and the old one in previousProjectPath_, as both are used here. Returns
// false when the window is closing or there is no application; a file that fails to load still
// gives true, since the program goes on.
bool LXFrame::LoadApplication(const Path& path)
{
    LXApplication* application = LXApplication::Instance();
    if (closing_ || !application)
        return false;
    const std::wstring file = path.GetPath();
    // A path without a slash works too: find_last_of gives npos, adding 1 wraps to 0, and the
    // whole string is the name.
    const std::wstring name = file.substr(file.find_last_of(L'/') + 1);
    // A file that would not open leaves the open project, its path and its title as they were.
    const ProjectFile::LoadResult checked = ProjectFile::Check(file);
    if (checked != ProjectFile::Loaded)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the project %ls could not be opened (%d)",
                       file.c_str(), static_cast<int>(checked));
        // The message box runs its own event loop, in which the timers would still fire; they stay
        // stopped until it is answered.
        timer1_.Stop();
        timer2_.Stop();
        Raise();
        const wxString message = checked == ProjectFile::IncompatibleVersion
                                     ? wxS("The file could not be loaded. \n\nThe file has been created "
                                           "using a version of the software "
                                           "that's not compatible with the currently running version.")
                                     : wxS("The file could not be loaded.");
        wxMessageBox(message, wxS("Zentil Morvane"), wxOK | wxICON_ERROR, this);
        MRUList::Instance()->Delete(file);
        updateMRU();
        currentProjectPath_ = previousProjectPath_;
        const std::wstring shown =
            currentProjectPath_.empty()
                ? std::wstring(L"Untitled")
                : currentProjectPath_.substr(currentProjectPath_.find_last_of(L'/') + 1);
        updateTitle(shown.c_str());
        timer1_.StartOnce(LXHeartbeat::kPeriodMs);
        timer2_.StartOnce(LXHeartbeat::kTimeCodeStatusPeriodMs);
        // The window may have been closed while the message was up, so closing_ is looked at
        // again.
        return !closing_;
    }

    LoadInProgress load(*this, name);
    // The pane layout is saved before Reset and Load can alter it.
    LayoutManager::Instance()->SavePerspective();
    if (frameNotifier_)
        frameNotifier_->SetActive(false);
    EngineAdapter* engine = EngineAdapter::Instance();
    // The engine is stopped before the project it draws is reset, and starts again only after the
    // panels have been refreshed.
    engine->Stop();
    application->Reset();
    load.Busy();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Load project %ls", file.c_str());
    const bool loaded = application->Load(path);
    if (closing_)
        return false;
    if (loaded)
    {
        MRUList::Instance()->Add(currentProjectPath_);
        Project* project = Project::Instance();
        application->SetMode(project->GetDataMode());
        application->SetMappingOnSelectedLayer(project->GetMappingOnSelectedLayer());
        // The mode is read back from the application rather than from the project, so the property
        // mapping follows the mode really in force.
        project->EnablePropertyMapping(application->GetMode() == ApplicationMode_Live);
        // The same mode again changes nothing: the pages still show the new project.
        showParametersForMode(application->GetMode());
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Project %ls opened", file.c_str());
    }
    else
    {
        timer1_.Stop();
        timer2_.Stop();
        // The message is the only thing left on screen: the splash, the busy cursor and the
        // disabled window of the load go first.
        load.End();
        Raise();
        wxMessageBox(wxS("The file could not be loaded."), wxS("Zentil Morvane"), wxOK | wxICON_ERROR, this);
        MRUList::Instance()->Delete(file);
        // The open project was reset for this load, so the window holds an empty one: it is
        // untitled, so that a save asks where instead of writing it over the file it came from.
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"The project %ls was not loaded: the window holds an empty project", file.c_str());
        currentProjectPath_.clear();
        updateTitle(L"Untitled");
        timer1_.StartOnce(LXHeartbeat::kPeriodMs);
        timer2_.StartOnce(LXHeartbeat::kTimeCodeStatusPeriodMs);
    }
    load.CloseSplash();
    OnProjectChanged();
    RefreshBankViews();
    if (!engine->Start())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Error: the engine could not be started");
    if (frameNotifier_)
        frameNotifier_->SetActive(true);
    updateMRU();
    // What the panels did while taking the project in is not a change of it.
    if (loaded)
        application->SetModified(false);
    load.End();
    Refresh();
    SetFocus();
    // The project's layers change the panes' layout, which the window may have logged before: it
    // is laid out again, and logged, as after a resize (one still pending does it).
    if (!pendingResize_)
    {
        pendingResize_ = std::make_unique<wxSize>(GetSize());
        lastResizeTime_ = TimeService::Instance()->GetTime();
    }
    return true;
}

void LXFrame::ShowOutputEditionDialog()
{
    if (!outputEditionDialog_)
        return;
    outputEditionDialog_->Update();
    outputEditionDialog_->Centre(wxBOTH);
    outputEditionDialog_->ShowModal();
    outputEditionDialog_->Close();
    Refresh();
}

bool LXFrame::ShowMappingTemplateSelectionDialog()
{
    // Only OK and Cancel end the choice; any other ending shows the dialog again.
    int answer = wxID_NONE;
    std::wstring name;
    while (answer != wxID_OK && answer != wxID_CANCEL)
    {
        // A new dialog is built for each round, and it goes away at the end of it; the chosen name
        // is therefore copied out before the round ends.
        MappingTemplateDialog dialog;
        if (!wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_MAPPING_TEMPLATE_DIALOG")))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"Error: the dialog resource \"ID_MAPPING_TEMPLATE_DIALOG\" could not be loaded");
            // Leaving here matters: answer would stay wxID_NONE, and the loop would try the same
            // missing resource for ever.
            return false;
        }
        dialog.Init();
        answer = dialog.ShowModal();
        name = dialog.GetSelectedTemplateName();
    }
    MappingTemplate* chosen = answer == wxID_OK && !name.empty()
                                  ? MappingTemplateLibrary::Instance()->GetByName(name.c_str())
                                  : nullptr;
    if (!chosen)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"No mapping template chosen");
        return false;
    }
    if (LXApplication* application = LXApplication::Instance())
        application->LoadMappingTemplate(chosen);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Mapping template %ls chosen", name.c_str());
    return true;
}
