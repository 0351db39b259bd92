#include "UI/LXApplication.h"
#include "Model/ApplicationModes.h"

#include <cerrno>
#include <clocale>
#include <exception>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <wx/app.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/tooltip.h>
#include <wx/xrc/xmlres.h>

#include "ActionRecorder/ActionFactory.h"
#include "Application/ApplicationHost.h"
#include "Application/CellActionTargets.h"
#include "Application/EngineAdapter.h"
#include "Application/LayerHelper.h"
#include "Application/MasterCrossFaderHelper.h"
#include "Application/MasterPreviewHelper.h"
#include "Application/Feedback/FeedbackManager.h"
#include "Application/Feedback/FeedbackModelHost.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Graph/RUDGraph.h"
#include "Application/StackLayerDispatcher.h"
#include "Model/Persistency/ProjectFile.h"
#include "Framework/Breakpad.h"
#include "Framework/Date.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "Display/DisplayServices.h"
#include "GL/GLContext.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RUDVisualSizer.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/Service.h"
#include "Model/Control/ControlRoom.h"
#include "Model/LayerList.h"
#include "Model/EventRecorderControl.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "Model/LXPreviewerControl.h"
#include "Model/MasterControl.h"
#include "Model/PresetManagers.h"
#include "Model/ModelLibrariesHost.h"
#include "Model/Preferences.h"
#include "Model/BankSet.h"
#include "Model/Project.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Model/TQIntegration/TQIntegrationService.h"
#include "Model/VisualLibrary.h"
#include "Controllers/AudioAnalyzer.h"
#include "Services/AudioMixer.h"
#include "Services/AudioService.h"
#include "Services/DMX/DMXInterfaces.h"
#include "UI/OpenModalDialogs.h"
#include "Services/DMX/EnttecProService.h"
#include "Services/DMX/RobeUSBService.h"
#include "Services/KeyboardService.h"
#include "Services/MidiDevice.h"
#include "Services/MidiService.h"
#include "UI/VersionAvailableDialog.h"
#include "Services/ReWire/ReWireDevice.h"
#include "Services/OscPort.h"
#include "Services/OscService.h"
#include "UIBase/Widgets/InformationManager.h"
#include "Services/TimeCode.h"
#include "Graph/TimeCodeReader.h"
#include "Services/VST/VSTinput.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "Startup/EngineRegistries.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/DatagramSocketService.h"
#include "System/DisplayProperties.h"
#include "System/MonitorService.h"
#include "System/StringService.h"
#include "Tools/AlphaBackgroundProvider.h"
#include "Transitions/Transition.h"
#include "Transitions/TransitionLibrary.h"
#include "UI/BankViewDialogs.h"
#include "UI/LXCommandLine.h"
#include "UI/LocateFileDialog.h"
#include "UI/LXFrame.h"
#include "UI/Panels/ParameterPanel.h"
#include "UI/LayoutManager.h"
#include "UI/Panels/BankViewNotebook.h"
#include "UI/LXLayerPreviewPane.h"
#include "UI/Panels/Panels.h"
#include "UI/LXSnapshotSizer.h"
#include "UI/LXSplashScreen.h"
#include "UI/StartupDialog.h"
#include "Controllers/AudioAnalyzer.h"
#include "Services/VisualSources/QuartzComposer/CompositionInputs.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "Application/MRUList.h"
#include "UI/ThemeManager.h"
#include "UIBase/Widgets/ZelBackBufferWidget.h"
#include "UIBase/Widgets/ZelStaticText.h"

#ifndef MRV_VERSION_MAJOR
#define MRV_VERSION_MAJOR 0
#define MRV_VERSION_MINOR 0
#define MRV_VERSION_PATCH 0
#endif
#ifndef MRV_SOURCE_REVISION
#define MRV_SOURCE_REVISION "0000000000000000000000000000000000000000"
#endif
#ifndef MRV_BUILD_DATE
#define MRV_BUILD_DATE "1970/01/01-00:00:00"
#endif

namespace
{

void splashLine(const wchar_t* text)
{
    if (LXSplashScreen::Exists() && LXSplashScreen::Instance()->widget)
        LXSplashScreen::Instance()->widget->Printf(L"%ls", text);
}

void notAvailable(const wchar_t* service)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: not available in this build", service);
}

// The program's host for the model: its mode, idle processing, questions and dispatcher (the
// libraries are its base's).
class LXModelHost : public FeedbackModelHost
{
public:
    int GetMode() override
    {
        LXApplication* application = LXApplication::Instance();
        return application && application->GetMode() == ApplicationMode_Mixer ? 1 : 0;
    }
    // In mixer mode the performer's group switches decide what a triggered cell copies.
    bool IsPropertyGroupActive(int group) override
    {
        LXApplication* application = LXApplication::Instance();
        return !application || application->IsPropertyGroupActive(group);
    }
    int GetMappingEditionMode() override
    {
        LXApplication* application = LXApplication::Instance();
        return application ? application->GetMappingEditionMode() : 0;
    }
    void DoIdle() override
    {
        if (LXApplication* application = LXApplication::Instance())
            application->DoIdle();
    }
    bool AskYesNo(const wchar_t* text, const wchar_t* caption) override
    {
        LXApplication* application = LXApplication::Instance();
        wxWindow* parent = application ? application->GetMainWindow() : nullptr;
        return wxMessageBox(wxString(text), wxString(caption), wxYES_NO | wxICON_WARNING, parent) == wxYES;
    }
    void KillLayer(Layer& layer) override
    {
        if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
            dispatcher->KillLayer(layer);
        else
            FeedbackModelHost::KillLayer(layer);
    }
};

// What the render-layer manager reads of the preferences.
class RenderLayerPreferencesOfTheProgram : public RenderLayerPreferences
{
public:
    int GetVideoMappingMode() override { return Preferences::Instance()->GetVideoMappingMode(); }
    GPU::Vector2DI GetMappingResolution() override
    {
        return Preferences::Instance()->GetVideoMappingRenderTargetResolution();
    }
    void SetMappingResolution(const GPU::Vector2DI& size) override
    {
        PreferenceParams params = Preferences::Instance()->GetParams();
        params.mappingWidth = size.x;
        params.mappingHeight = size.y;
        Preferences::Instance()->SetParams(params);
    }
    GPU::Vector2DI GetFullScreenSize() override
    {
        const PreferenceParams& params = Preferences::Instance()->GetParams();
        return GPU::Vector2DI(params.fullScreenWidth, params.fullScreenHeight);
    }
};

RenderLayerPreferencesOfTheProgram gRenderLayerPreferences;

// What the application core asks of the program: the application object's facade and the main
// window.
class LXApplicationHost : public ApplicationHost
{
public:
    static LXApplication* app() { return LXApplication::Instance(); }
    static LXFrame* frame()
    {
        LXApplication* application = app();
        return application && application->GetMainWindow() ? application->GetFrame() : nullptr;
    }

    int GetMode() override
    {
        LXApplication* application = app();
        return application && application->GetMode() == ApplicationMode_Mixer ? 1 : 0;
    }
    bool IsPropertyGroupActive(int group) override
    {
        return app() ? app()->IsPropertyGroupActive(group) : true;
    }
    int GetMappingEditionMode() override { return app() ? app()->GetMappingEditionMode() : 0; }
    int GetActiveBank(int bankSetType) override { return ApplicationHost::GetActiveBank(bankSetType); }
    void SetActiveBank(int bankSetType, int bankIndex) override
    {
        if (app())
            app()->SetActiveBank(bankSetType, bankIndex);
        else
            ApplicationHost::SetActiveBank(bankSetType, bankIndex);
    }
    void OnLayerChanged(Layer* layer) override
    {
        if (app())
            app()->OnLayerChanged(layer);
        else
            ApplicationHost::OnLayerChanged(layer);
    }
    void NotifyApplicationEvent(int type, Layer* layer) override
    {
        if (app())
            app()->NotifyApplicationEvent(type, layer);
        else
            ApplicationHost::NotifyApplicationEvent(type, layer);
    }
    void SelectLayer(Layer* layer, bool flag) override
    {
        ApplicationHost::SelectLayer(layer, flag);
        if (app() && layer)
            app()->SelectLayer(*layer, flag);
    }
    void ShowLayerParameters(Layer* layer, bool force) override
    {
        if (app() && layer)
            app()->ShowLayerParameters(*layer, force);
    }
    void ShowCellParameters(LXv4::Cell& cell, bool refresh) override
    {
        if (app())
            app()->ShowCellParameters(cell, refresh);
    }
    void ShowOutputParameters(Layer* layer) override
    {
        if (app() && layer)
            app()->ShowOutputParameters(*layer);
    }
    LXv4::Cell* GetEditedCell() override { return app() ? app()->GetEditedCell() : nullptr; }
    Layer* GetEditedLayer() override { return app() ? app()->GetEditedLayer() : nullptr; }
    int GetEditingParameter() override { return app() ? app()->GetEditingParameter() : 0; }
    void SetMode(int mode) override
    {
        if (app())
            app()->SetMode(mode);
    }
    void SetMappingOnSelectedLayer(bool on) override
    {
        if (app())
            app()->SetMappingOnSelectedLayer(on);
        else
            ApplicationHost::SetMappingOnSelectedLayer(on);
    }
    void SetPropertyGroupActive(int group, bool active) override
    {
        if (app())
            app()->SetPropertyGroupActive(group, active);
        else
            ApplicationHost::SetPropertyGroupActive(group, active);
    }
    void RefreshCell(LXv4::Cell& cell) override
    {
        if (LXFrame* window = frame())
            window->RefreshCell(cell);
    }
    void RefreshBank(Bank&, bool) override { RefreshBankViews(); }
    void RefreshBankViews() override
    {
        if (LXFrame* window = frame())
            window->RefreshBankViews();
    }

    bool SetLayerVisual(Layer& layer, const std::wstring& path) override
    {
        return app()->SetLayerVisual(layer, path);
    }
    bool ClearLayerVisual(Layer& layer) override { return app()->ClearLayerVisual(layer); }
    bool SetLayerEffect(Layer& layer, const std::wstring& name) override
    {
        return app()->SetLayerEffect(layer, name);
    }
    bool ClearLayerEffect(Layer& layer) override { return app()->ClearLayerEffect(layer); }
    bool SetLayerTransition(Layer& layer, const std::wstring& name) override
    {
        return app()->SetLayerTransition(layer, name);
    }
    bool ClearLayerTransition(Layer& layer) override { return app()->ClearLayerTransition(layer); }
    bool SetLayerOutput(Layer& layer, int index) override { return app()->SetLayerOutput(layer, index); }
    bool SetCellVisual(LXv4::Cell& cell, const std::wstring& path) override
    {
        return app()->SetCellVisual(cell, path);
    }
    bool SetCellEffect(LXv4::Cell& cell, const std::wstring& name) override
    {
        return app()->SetCellEffect(cell, name);
    }
    bool SetCellTransition(LXv4::Cell& cell, const std::wstring& name) override
    {
        return app()->SetCellTransition(cell, name);
    }
    bool SetCellEffectProps(LXv4::Cell& cell, const std::wstring& text) override
    {
        return app()->SetCellEffectProps(cell, text);
    }
    bool SetCellProperties(LXv4::Cell& cell, const std::wstring& text) override
    {
        return app()->SetCellProperties(cell, text);
    }
    bool ClearCellVisual(LXv4::Cell& cell) override { return app()->ClearCellVisual(cell); }
    bool ClearCellEffect(LXv4::Cell& cell) override { return app()->ClearCellEffect(cell); }
    bool ClearCellTransition(LXv4::Cell& cell) override { return app()->ClearCellTransition(cell); }
    bool ClearCell(LXv4::Cell& cell) override { return app()->ClearCell(cell); }
    bool ImportBank(Bank& bank) override { return app()->ImportBank(bank); }
    bool ExportBank(Bank& bank) override { return app()->ExportBank(bank); }
    bool PasteBank(Bank& bank, const std::wstring& text) override { return app()->PasteBank(bank, text); }
    bool ClearBank(Bank& bank) override { return app()->ClearBank(bank); }
    void SetMatrixSize(int width, int height) override { app()->SetMatrixSize(width, height); }
    void SetCrossfaderTransition(int slot, Transition* transition, Layer& layer) override
    {
        app()->SetCrossfaderTransition(slot, transition, layer);
    }
    void ClearCrossfaderTransition(int slot, Layer& layer) override
    {
        app()->ClearCrossfaderTransition(slot, layer);
    }
    // The edits mark the application's project as modified: the question before a close or a new
    // project reads it there.
    void SetModified(bool modified) override
    {
        LXApplication* application = app();
        if (!application)
            return;
        if (modified && !application->IsModified())
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Project modified");
        application->SetModified(modified);
    }
    bool IsModified() const override { return app() && app()->IsModified(); }
    wxWindow* GetMainWindow() override { return frame(); }
    int GetBankLayout(int bankSetType) override
    {
        LayoutManager* layout = frame() ? LayoutManager::Instance() : nullptr;
        if (!layout)
            return 0;
        return bankSetType == BankSetType_Keyboard ? layout->GetKeyboardLayout() : layout->GetMatrixLayout();
    }
    void SetBankLayout(int bankSetType, int state) override
    {
        if (!frame() || state < 0 || state > 2)
            return;
        if (bankSetType == BankSetType_Keyboard)
            LayoutManager::Instance()->SetKeyboardLayout(static_cast<LayoutState>(state));
        else
            LayoutManager::Instance()->SetMatrixLayout(static_cast<LayoutState>(state));
    }
};

} // namespace

LXApplication::LXApplication()
{
    // Wide text crosses to and from narrow text as UTF-8 whatever the user's locale names.
    if (!std::setlocale(LC_ALL, ""))
    {
        std::setlocale(LC_ALL, "C");
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Default locale generation failed - installed C locale.");
    }
}

LXApplication::~LXApplication() = default;

LXApplication* LXApplication::Instance()
{
    return dynamic_cast<LXApplication*>(ApplicationBase::Instance());
}

wxWindow* LXApplication::GetMainWindow()
{
    return windowDestroyed_ ? nullptr : frame_;
}

void LXApplication::startupLog(const wchar_t* text, bool onSplash)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
    if (onSplash)
        splashLine(text);
}

bool LXApplication::IsNewerVersion(const WebWrapper::SoftwareVersion& version)
{
    return version.major == kUpdateMajor && version.updateIndex > kUpdateIndex;
}

void LXApplication::CheckForUpdate()
{
    // Off unless the user turned it on: a stage machine does not reach the network at start.
    bool enabled = false;
    SetupData::Instance()->ReadBool(L"CHECKFORUPDATES", enabled);
    if (!enabled)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Update check: off in the preferences");
        return;
    }
    std::wstring endpoint = kUpdateEndpoint, stored;
    if (SetupData::Instance()->ReadString(L"UPDATECHECKURL", stored) && !stored.empty())
        endpoint = stored;
    std::string narrow;
    StringService::Native_to_MultiByte(endpoint, narrow);
    WebWrapper web(narrow, "MRV", kUpdateMajor, kUpdateMinor);
    WebWrapper::SoftwareVersion version;
    const WebWrapper::Result result = web.DoLatestVersion(version);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Update check: %d %ls", result.code, result.message.c_str());
    if (!IsNewerVersion(version))
        return;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Update check: Morvane %d.%d.%d is available", version.major,
                   version.minor, version.sub);
    VersionAvailableDialog dialog;
    dialog.Init(version);
    dialog.ShowModal();
}

bool LXApplication::Init(int argc, wchar_t** argv)
{
    arguments_.clear();
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        arguments_.push_back(argv[i]);
    startupLog(L"Initializing application", false);
    // Pango reads the font configuration on a thread it starts with its first font map. While the
    // GL driver's libraries are being loaded no thread can start (the dynamic loader's lock), and
    // the theme's fonts waited for that thread behind the whole load: the font map is made first.
    pango_cairo_font_map_get_default();
    // The GL driver loads while the preferences are read and the window is built; the monitors
    // are described from the strings it reads then.
    PlatformGL::OpenDisplayInBackground();
    PlatformDisplay::SetDefaultRendererSource(&PlatformGL::DescribeRenderer);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Build from commit %s on %s", MRV_SOURCE_REVISION,
                   MRV_BUILD_DATE);
    CheckForUpdate();
    ZelResourcesService::Boot();
    if (Path(L"res:resources.dat").IsFile())
        ZelResourcesService::Instance()->AddZipResourceFile(Path(L"res:resources.dat"));
    startupLog(L"Restoring/Init Preferences", false);
    restorePreferencesAndInstallHosts();
    LXSplashScreen::Instance()->Init(Path(L"bitmap:splash/image.jpg", true));
    splashLine(L"Loading Application");

    startupLog(L"Init Resources", true);
    if (!loadWindowResources())
        return false;
    BootVisualSources();
    if (MemoryManagedSourceService* memory = MemoryManagedSourceService::Instance())
        memory->InitOOMResources();
    startupLog(L"Reading arguments", true);
    const LXCommandLine line = readCommandLine();
    startupLog(L"Installing aliases", true);
    EngineRegistries::InstallAliases();
    startupLog(L"Initializing Reporting System", true);
    startReporting(line.forceCrash);
    listenForTermination();

    startupLog(L"Creating window frame", true);
    if (!createFrame())
        return false;
    startupLog(L"Initializing services", true);
    if (!InitServices(line.forcedLevel) || !buildFrame(argc, argv))
        return false;
    pendingFile_ = FirstStart(pendingFile_);
    frame_->PostStartEvent(pendingFile_, line.autoplaySeconds);
    startupLog(L"Restoring/Init MappingTemplateLibrary", true);
    MappingTemplateLibrary::Instance()->Init();
    SetMode(ReadApplicationMode());

    startupLog(L"Showing frame", true);
    showFrame();
    startupLog(L"Application initialized", true);
    LXSplashScreen::Instance()->Close();
    frame_->SetFocus();
    frame_->Update();
    if (pendingFile_.empty())
        RunStartupDialog(line.autoplaySeconds > 0);
    startupLog(L"Done Startup Dialog", false);
    restoreMixerAndOutputs();
    tellAudioDeviceNotice();
    TellOscPortState();
    startupLog(L"Done Init", false);
    started_ = true;
    if (terminationPending_ && wxTheApp)
        wxTheApp->CallAfter(
            []
            {
                if (LXApplication* application = LXApplication::Instance())
                    application->CloseForTermination();
            });
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Morvane %d.%d.%d started (build %d.%d.%d)", GetVersionMajor(),
                   GetVersionMinor(), GetSubVersion(), MRV_VERSION_MAJOR, MRV_VERSION_MINOR,
                   MRV_VERSION_PATCH);
    return true;
}

// The preferences (with the playback choice they depend on), the hosts the lower layers reach the
// program through, the theme and the tooltips.
void LXApplication::restorePreferencesAndInstallHosts()
{
    bool qtFirst = false;
    SetupData::Instance()->ReadBool(L"QTFIRST", qtFirst);
    Preferences::Instance()->SetAVFoundation(qtFirst);
    Preferences::Instance()->Restore();
    ModelHost::Install(new LXModelHost);
    ApplicationHost::Install(new LXApplicationHost);
    BankViewHost::Install(new BankViewDialogs);
    I_LocateFileDialog::Install(new LocateFileQuestion);
    LayerList::SetMainThread();
    ThemeManager::Instance()->Init(Preferences::Instance()->GetTheme());
    wxToolTip::Enable(Preferences::Instance()->GetDisplayContextualInfo());
}

bool LXApplication::loadWindowResources()
{
    wxXmlResource::Get()->InitAllHandlers();
    if (wxXmlResource::Get()->Load(wxString(Path(L"res:lx4.xrc").GetPath())) &&
        wxXmlResource::Get()->Load(wxString(Path(L"res:parameters.xrc").GetPath())))
        return true;
    wxMessageBox(wxS("Could not load .xrc file"), wxS("Zentil Morvane"), wxOK | wxICON_INFORMATION);
    return false;
}

// The options of the command line; the project it names is opened once the window is up.
LXCommandLine LXApplication::readCommandLine()
{
    LXCommandLine line = LXCommandLine::Parse(arguments_);
    for (const std::wstring& ignored : line.ignored)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Ignoring the argument \"%ls\"", ignored.c_str());
    if (!line.pendingFile.empty())
        pendingFile_ = line.pendingFile;
    return line;
}

// The previous start's date into the log, this one's into the settings, then the crash reporter;
// `forceCrash` crashes the program there, for the reporter's tests.
void LXApplication::startReporting(bool forceCrash)
{
    SetupData* settings = SetupData::Instance();
    std::wstring previous;
    if (settings->ReadString(L"LASTSTART", previous))
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Previous start: %ls", previous.c_str());
    settings->SaveString(L"LASTSTART", Date::Now().FormatDate(L"%Y/%m/%d-%H:%M:%S"));
    InitCrashReporterSpecific();
    if (forceCrash)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Crash forced from the command line");
        std::raise(SIGSEGV);
    }
}

// From here a termination request (a logout, a service stop, a show controller's shutdown) closes
// the program as an ending session does: the mixer state and preferences are saved, nothing is
// asked. The toolkit runs the handler from its event loop, not inside the signal. It is set before
// the window is built, since the first frame may be out before the window is done; a request that
// comes during the start is carried out once the start is done.
void LXApplication::listenForTermination()
{
    OpenModalDialogs::Instance();
    if (auto* console = wxAppConsole::GetInstance())
        console->SetSignalHandler(SIGTERM,
                                  [](int)
                                  {
                                      Trace::UserLog(
                                          __FILE_NAME__, __LINE__, L"%ls",
                                          L"Termination requested: closing as at the end of a session");
                                      if (LXApplication* application = LXApplication::Instance())
                                          application->CloseForTermination();
                                  });
}

// The master, the engine's settings and the source previewer, then the main window from its
// resource; false when the resource could not make it.
bool LXApplication::createFrame()
{
    MasterControl::Instance()->Init();
    Preferences::Instance()->InitEngineFromPreferences();
    auto* previewer = new LXPreviewerControl();
    PreviewerControl::Install(previewer);
    if (!previewer->Init())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"ERROR: Failed to initialize Source Preview Control!!");
    frame_ = new LXFrame();
    frame_->Bind(wxEVT_DESTROY,
                 [this](wxWindowDestroyEvent& event)
                 {
                     if (event.GetWindow() == frame_)
                         windowDestroyed_ = true;
                     event.Skip();
                 });
    if (frame_->IsLoaded())
        return true;
    wxMessageBox(wxS("Could not load .xrc file"), wxS("Zentil Morvane"), wxOK | wxICON_INFORMATION);
    return false;
}

// Once the services run: the window's title and icon, its Init, its fonts and the desktop's part.
bool LXApplication::buildFrame(int argc, wchar_t** argv)
{
    AlphaBackgroundProvider::Instance()->Init(Path(L"bitmap:AlphaBG.png", true));
    frame_->SetTitle(wxS("Morvane"));
    {
        wxLogNull quiet;
        const wxIcon icon(wxString(Path(L"res:Morvane.png").GetPath()), wxBITMAP_TYPE_PNG);
        if (icon.IsOk())
            frame_->SetIcon(icon);
    }
    if (!frame_->Init(argc, argv))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error: the main window could not be built; closing");
        return false;
    }
    UpdateControlFonts(*frame_);
    InitUISpecific();
    return true;
}

// Shows the main window at its own size.
void LXApplication::showFrame()
{
    PostInitSpecific();
    // The window's first show waits for the window manager to tell the frame's borders; the
    // toolkit then lays the window out at the allocation it has. Left at GTK's default of one
    // pixel (widened to 2 by the toolkit), the menu bar does not fit, which GTK reports as a
    // Gtk-CRITICAL on every start, and the window manager places a window of that size. The
    // window is given its own size first.
    if (GtkWidget* window = frame_->GetHandle(); window && !gtk_widget_get_realized(window))
    {
        const wxSize size = frame_->GetSize();
        GtkAllocation allocation{0, 0, size.x, size.y};
        gtk_widget_set_allocation(window, &allocation);
    }
    frame_->Show();
    const wxRect r = frame_->GetScreenRect();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Main window is %ls at [x:%d, y:%d, w:%d, h:%d].",
                   frame_->IsShownOnScreen() ? L"visible" : L"invisible", r.x, r.y, r.width, r.height);
}

// The crossfader's first transition, the layers' default transitions, the mixer state when the
// preferences keep it, the render zones and the layers' outputs; fullscreen when asked for.
void LXApplication::restoreMixerAndOutputs()
{
    MasterControl* master = MasterControl::Instance();
    if (Transition* first = TransitionLibrary::Instance()->FindByIndex(0))
        master->SetCrossFaderTransition(0, first);
    master->SetCrossFaderTransSelection(0);
    LayerList::Instance()->InitDefaultTransitions();
    if (mode_ == ApplicationMode_Mixer && Preferences::Instance()->SaveMixerState())
    {
        RestoreMixerState();
        modified_ = false;
    }
    if (renderLayerManager_)
        renderLayerManager_->ReconstructDefaultRenderZones(true);
    // On the program's own displays every layer starts on the fullscreen surface, whatever the
    // mixer state held.
    if (Preferences::Instance()->GetVideoMappingMode() == DisplayOutputMode_OwnDisplays)
        RestoreDefaultInstantOutputParameters();
    if (Preferences::Instance()->GetStartFullScreen())
        frame_->NeedToGoFullscreenOnEngineStart();
}

// A driver or device of the preferences that is missing or cannot be used is told once, in the
// window, once it is up.
void LXApplication::tellAudioDeviceNotice()
{
    if (terminationPending_)
        return;
    if (AudioService* audio = AudioService::Instance())
        if (const std::wstring notice = audio->TakeDeviceNotice(); !notice.empty())
            frame_->CallAfter(
                [frame = frame_, notice]
                { wxMessageBox(wxString(notice), wxS("Morvane - Audio"), wxOK | wxICON_WARNING, frame); });
}

// A port that could not be opened blocks nothing (the run that holds it may be the show): the
// notice lasts in the window until it is read or the port opens.
void LXApplication::TellOscPortState()
{
    OscPort* input = OscService::Exists() ? OscService::Instance()->GetPortAt(0) : nullptr;
    const std::wstring notice = input ? OscPortNotice(*input) : std::wstring();
    InformationManager* information = InformationManager::Instance();
    if (!notice.empty())
    {
        information->SetLastingNotice(notice);
        oscNoticeShown_ = true;
    }
    else if (oscNoticeShown_)
    {
        if (information->GetLastingNotice().rfind(L"OSC port ", 0) == 0)
            information->PutAwayLastingNotice();
        oscNoticeShown_ = false;
    }
}

std::wstring LXApplication::OscPortNotice(OscPort& input)
{
    if (input.IsRunning())
        return std::wstring();
    // Short: the information zone shows some nine lines of twenty characters.
    const std::wstring port = L"OSC port " + std::to_wstring(input.GetPort());
    const std::wstring process = std::to_wstring(input.GetHolder());
    const wchar_t* const retry = L": no OSC here. Once it has let go, press OK in the preferences, or choose "
                                 L"another port there. Click to hide.";
    if (input.IsHeldElsewhere())
        return port + L" is held by another Morvane" +
               (input.GetHolder() > 0 ? L" (process " + process + L")" : std::wstring()) + retry;
    if (input.GetStartError() == EADDRINUSE)
        return port + L" is used by another program" +
               (input.GetHolder() > 0 ? L" (" + StringService::Convert(input.GetHolderCommand()) +
                                            L", process " + process + L")"
                                      : std::wstring()) +
               retry;
    const int error = input.GetStartError();
    return port + L" could not be opened" +
           (error ? L" (" + StringService::Convert(std::strerror(error)) + L")" : std::wstring()) +
           L": no OSC here. Choose another port in the preferences. Click to hide.";
}

void LXApplication::BootVisualSources()
{
    EngineRegistries::BootSources();
    VisualSourceService::Instance()->SetSnapshotSizer(new LXSnapshotSizer());
}

void LXApplication::RunStartupDialog(bool unattended)
{
    Preferences* preferences = Preferences::Instance();
    // The window's own commands do the rest: the most recent project is the first recent-projects
    // entry, opening asks for a file.
    auto command = [this](int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame_);
        frame_->GetEventHandler()->ProcessEvent(event);
    };
    if (preferences->GetAlwaysStartLastProject())
    {
        command(LXFrame::kFirstRecentProjectId);
        return;
    }
    // A run that closes by itself is unattended: nobody would answer the dialog, and its modal
    // loop would outlive the automatic close.
    if (unattended)
    {
        startupLog(L"Unattended run: no start-up dialog", false);
        return;
    }
    if (terminationPending_)
        return;
    auto* dialog = new StartupDialog();
    if (!wxXmlResource::Get()->LoadDialog(dialog, nullptr, wxS("ID_STARTUPDIALOG")))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error: the dialog resource \"ID_STARTUPDIALOG\" could not be loaded");
        delete dialog;
        return;
    }
    startupDialog_ = dialog;
    dialog->Init();
    const int answer = dialog->ShowModal();
    PreferenceParams params = preferences->GetParams();
    params.alwaysStartLastProject = dialog->GetAlwaysLoadLastProjectChecked();
    preferences->SetParams(params);
    if (!preferences->Save())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Error: the preferences could not be saved");
    if (answer == wxXmlResource::GetXRCID(wxS("ID_STARTUP_OPEN")))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Start-up: open a project");
        command(wxXmlResource::GetXRCID(wxS("ID_LOAD")));
    }
    else if (answer == wxXmlResource::GetXRCID(wxS("ID_STARTUP_LAST")))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Start-up: the last project");
        command(LXFrame::kFirstRecentProjectId);
    }
    else if (answer == wxID_OK)
    {
        startupLog(L"Select new template", false);
        frame_->ShowMappingTemplateSelectionDialog();
        startupLog(L"Template selected", false);
    }
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Start-up: cancelled");
    startupDialog_ = nullptr;
    dialog->Destroy();
}

void LXApplication::ApplyStreamPreferences()
{
    if (!VSTinput::IsInitialised())
        return;
    const PreferenceParams& preferences = Preferences::Instance()->GetParams();
    const std::wstring& host = preferences.streamHost;
    // The announced names are compared byte for byte, so the name goes as UTF-8.
    std::string name;
    StringService::Native_to_MultiByte(host, name);
    VSTinput* input = VSTinput::Instance();
    input->SetServerNameAutoConnect(name);
    input->SetBufferSizeFactor(static_cast<unsigned short>(preferences.streamSpeed));
    const bool serverChosen = !host.empty() && host != L"<No Connection>";
    AudioAnalyzer* analyzer = AudioAnalyzer::Instance();
    if (preferences.streamAudio && serverChosen && !analyzer->IsVSTInputConnected())
        analyzer->ConnectVSTInput();
    else if (analyzer->IsVSTInputConnected() && (!preferences.streamAudio || !serverChosen))
        analyzer->DisconnectVSTInput();
    if (MidiService* midi = MidiService::Instance())
        midi->AddMidiInDevice(*input);
}

void LXApplication::CloseForTermination()
{
    // A request during the start is carried out once the start is done.
    if (!started_)
        terminationPending_ = true;
    // A dialog open now runs its own event loop, which this handler may be running in: the window
    // closes once every dialog has ended and their callers have returned, from the main loop. A
    // dialog of the start (the start-up dialog) holds the start itself until it is answered: it
    // ends as cancelled, and the start goes on to its end, asking nothing more.
    if (OpenModalDialogs::Instance().Any())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Termination: cancelling the open dialogs first");
        OpenModalDialogs::Instance().CancelAll();
        if (wxTheApp)
            wxTheApp->CallAfter(
                []
                {
                    if (LXApplication* application = LXApplication::Instance())
                        application->CloseForTermination();
                });
        return;
    }
    if (!started_)
        return;
    if (frame_)
    {
        frame_->SetSessionEnding(true);
        frame_->Close(true);
        // The closed frame is deleted, and the main loop ends, in the toolkit's next idle pass. A
        // signal's handler is no toolkit event, so nothing may start that pass on a quiet program
        // (the timers and the engine are stopped by now): the program then stayed open for good.
        wxWakeUpIdle();
    }
}

bool LXApplication::InitServices(int forcedLevel)
{
    splashLine(L"Booting services");
    startupLog(L"Booting GPU Service", false);
    if (!bootGPUService())
        return false;
    KeyboardService::Instance()->Init();
    startupLog(L"Booting VisualSource Service", false);
    LayerDispatcher::Install(new StackLayerDispatcher);
    startOscInput();
    addTransportLink();
    startupLog(L"Initializing Audio", false);
    startAudioAndTimeCode();
    startupLog(L"Initializing VST Plug-in", false);
    startPluginStream();
    if (!initDisplaysAndGPULevel(forcedLevel))
        return false;
    startupLog(L"Initializing GPU Resources", false);
    GPUResourceService::Instance()->Initialize();
    startupLog(L"Installing sizers", false);
    RUDVisualSizer::Instance()->Install();
    startupLog(L"Starting midi service", false);
    MultiMIDIInputAdapter* midi = MultiMIDIInputAdapter::Instance();
    midi->SetEnabledFilter([](MidiDevice& device)
                           { return Preferences::Instance()->IsMIDIDeviceChecked(device.GetName()); });
    midi->Init();
    // The ports answer on a thread of their own; the project's "dmx:" mappings bind meanwhile.
    startupLog(L"Starting DMX services", false);
    StartDMXInterfaces(Preferences::Instance()->GetDMXSerialPorts());
    if (!initProject())
        return false;
    splashLine(L"Initializing presets");
    loadPresetsRecorderAndFeedback();
    startupLog(L"Initializing Quartz-Composer Sources Service", false);
    InitCompositionSources();
    notAvailable(L"DMX output");
    return true;
}

bool LXApplication::bootGPUService()
{
    bool first = false, second = false, third = false;
    const int gpu = GPU::Service::Boot(first, second, third);
    if (gpu == 0)
        return true;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the GPU service failed to start (%d)", gpu);
    Breakpad::Dump();
    wxMessageBox(wxS("Fatal error. Closing the application now"), wxS("Zentil Morvane"), wxOK | wxICON_ERROR);
    return false;
}

// The OSC input on the preferences' port and bind address; a port it cannot open is logged.
void LXApplication::startOscInput()
{
    OscService::Instance()->Init();
    ApplyBindAddress();
    const int port = Preferences::Instance()->GetOSCPort();
    OscService::Instance()->AddPort(port);
    OscPort* input = OscService::Instance()->GetPortAt(0);
    if (input && input->IsRunning())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"OSC: listening on port %u, address %s",
                       input->GetBoundPort(),
                       DatagramSocketService::Instance()->GetBindAddressText().c_str());
    else if (input && input->IsHeldElsewhere() && input->GetHolder() > 0)
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"OSC: port %d is held by another Morvane (process %ld), which keeps its OSC input",
                       port, input->GetHolder());
    else if (input && input->IsHeldElsewhere())
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"OSC: port %d is held by another Morvane, which keeps its OSC input", port);
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"OSC: could not open port %d", port);
}

// The transport device's link is listed only while a music host (a JACK server) runs; the MIDI
// service owns it from then on.
void LXApplication::addTransportLink()
{
    auto* link = new ReWireDevice();
    MidiService* midi = MidiService::Instance();
    if (midi && link->IsReWireMixerRunning())
    {
        midi->AddMidiInDevice(*link);
        startupLog(L"ReWire: a music host runs, the transport link is a MIDI input", false);
    }
    else
        delete link;
}

// The audio devices of the preferences and the master volume, then the time code.
void LXApplication::startAudioAndTimeCode()
{
    if (AudioService* audio = AudioService::Instance())
    {
        Preferences* preferences = Preferences::Instance();
        audio->Init(preferences->GetAudioDriverType(), preferences->GetAudioInputDevice(),
                    preferences->GetAudioOutputDevice(), preferences->GetAudioBufferSize());
        AudioMixer::Instance()->SetMasterVolume(preferences->GetMasterVolume());
    }
    startupLog(L"Initialize time code", false);
    timeCode_ = std::make_unique<TimeCode>();
    if (!timeCode_->Init())
    {
        // Time code is one input among many: the program runs on without it.
        startupLog(L"Initializing time code failed!", false);
    }
    // Layers in time-code mode follow this time code.
    TimeCodeReader::Install(timeCode_.get());
}

// The plug-in stream at the audio service's frame count and rate, following the preferences.
void LXApplication::startPluginStream()
{
    AudioService* audio = AudioService::Instance();
    if (audio && VSTinput::Instance()->Init(audio->GetFrameCount(), audio->GetSampleRate()))
    {
        VSTinput::Instance()->StartRcvSound();
        ApplyStreamPreferences();
    }
    else
        startupLog(L"ERROR: Initializing VST Plug-in", false);
}

// The monitors, then the GPU level they allow (or the one the command line forces); false, told,
// when either is missing.
bool LXApplication::initDisplaysAndGPULevel(int forcedLevel)
{
    startupLog(L"Initializing monitor service", false);
    MonitorService* monitors = MonitorService::Instance();
    if (!monitors || !monitors->Initialize())
    {
        wxMessageBox(wxS("Failed to initialize monitor services"), wxS("Zentil Morvane"),
                     wxOK | wxICON_INFORMATION);
        return false;
    }
    startupLog(L"Catching GPU Level", false);
    DisplayProperties* properties = monitors->CreateFromWx(frame_);
    GPULevelService::Instance()->Init(properties);
    if (properties)
        ZelBackBufferWidget::PrepareFinalBackBufferWidgets(*properties);
    delete properties;
    if (forcedLevel >= 0)
        GPULevelService::Instance()->SetLevel(static_cast<GPULevel>(forcedLevel));
    if (GPULevelService::Instance()->GetLevel() != -1)
        return true;
    wxMessageBox(wxS("Failed to initialize Graphical Engine: insufficient hardware"), wxS("Zentil Morvane"),
                 wxOK | wxICON_INFORMATION);
    return false;
}

// The project with the mapping program's link and the render layers, then the helpers of its
// control tree.
bool LXApplication::initProject()
{
    Project::Instance();
    splashLine(L"Initializing project");
    if (!InitTQIntegrationAndRenderLayerManager() && !renderLayerManager_)
        return false;
    Project::Instance()->Init();
    // The layer, master-preview and crossfader leaves of the control tree act through these: a
    // controller, a key or the parameter panel's stepping buttons reach the layers only once
    // they observe their leaves.
    LayerHelper::Instance()->Init();
    MasterPreviewHelper::Instance()->Init();
    OutputCrossFaderHelper::Instance()->Init();
    return true;
}

void LXApplication::loadPresetsRecorderAndFeedback()
{
    Presets::LoadFile(L"res:presets.xml");
    if (Path(L"userres:presets.xml").IsFile())
        Presets::LoadFile(L"userres:presets.xml");
    // Recorded performances play onto the project's cells and banks; the event recorder's
    // variables exist before the window's buttons can be used.
    ActionTargetDirectory::Install(new CellActionTargets);
    EventRecorderControl::Instance()->Init();
    // Controller feedback: the devices the preferences list get their lamps and displays from here.
    if (!FeedbackManager::Instance()->Init())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Controller feedback: some devices could not be opened");
}

void LXApplication::InitCompositionSources()
{
    // The compositions' audio inputs follow the analyser of the audio input.
    CompositionInputs::SetSpectrumSource(
        [](std::vector<unsigned char>& spectrum)
        {
            int count = 0;
            return AudioAnalyzer::Exists() && AudioAnalyzer::Instance()->GetInputSpectrum(spectrum, count);
        });
    QuartzComposerService* compositions = QuartzComposerService::Instance();
    compositions->Init();
    const Path userFolder(L"userres:Quartz Composer/Visuals/");
    compositions->CopyDefaultCompositionsInFolder(Path(L"res:QuartzComposerVisuals.dat"), userFolder);
    compositions->LoadCompositionsFromFolder(userFolder);
    compositions->LoadCompositionsFromResources(Path(L"res:QuartzComposerVisualLibrary.xml", true));
}

bool LXApplication::InitTQIntegrationAndRenderLayerManager()
{
    auto* service = new TQIntegrationMRVService();
    TQIntegrationService::Install(service);
    integration_ = TQIntegrationService::instance_();
    bool noGraphics = false, tooOld = false, other = false;
    int x = 0, y = 0;
    if (LXSplashScreen::Exists() && LXSplashScreen::Instance()->widget)
        LXSplashScreen::Instance()->widget->GetScreenPosition(&x, &y);
    const int result =
        service->Init(T_Installable<Trace>::instance_(), T_Installable<StringService>::instance_(),
                      T_Installable<System>::instance_(), T_Installable<Breakpad>::instance_(), x, y,
                      noGraphics, tooOld, other);
    if (result != 0)
    {
        const wchar_t* message = L"Fatal error. Closing Morvane now";
        if (result == -201)
            message =
                noGraphics
                    ? L"Invalid graphic driver. Looks like you run on a laptop with switchable graphics "
                      L"and the extra graphic card is not used."
                    : L"Invalid graphic driver. Install proper driver for your system. Closing Morvane now";
        else if (result == -200)
            message = L"Failed to load the graphics runtime. Closing Morvane now";
        else
        {
            startupLog(L"Project: Failed to initialize Integration Service!", false);
            Breakpad::Dump();
        }
        wxMessageBox(wxString(message), wxS("Zentil Morvane"), wxOK | wxICON_INFORMATION);
        return false;
    }
    renderLayerManager_ = std::make_unique<RenderLayerManager>();
    if (!renderLayerManager_->Init(service, &gRenderLayerPreferences))
    {
        startupLog(L"Project: Failed to initialize Render Layer Manager!", false);
        return false;
    }
    RenderLayerManagerService::Instance()->Init(renderLayerManager_.get());
    // The layer output panels list the mapping's render layers: they are filled again whenever
    // the table of render layers changes. The service outlives any one application, so the
    // callback is registered once per service and finds the running window each time.
    static RenderLayerManagerService* surfaceListObserved = nullptr;
    if (surfaceListObserved != RenderLayerManagerService::Instance())
    {
        surfaceListObserved = RenderLayerManagerService::Instance();
        surfaceListObserved->AddObserver(
            []
            {
                LXApplication* app = LXApplication::Instance();
                LXFrame* frame = app && app->GetMainWindow() ? app->GetFrame() : nullptr;
                if (LXLayerPreviewPane* pane = frame ? frame->GetLayerPreviewPane() : nullptr)
                    pane->UpdateSurfaceList();
            });
    }
    // The engine's graph mirrors the manager's current list of render layers and zones each frame:
    // without it the graph has no zone to render the layers into.
    RUDGraph::Instance()->SetRenderLayerManager(renderLayerManager_.get());
    return renderLayerManager_->InitialUpdate() ||
           Preferences::Instance()->GetVideoMappingMode() == DisplayOutputMode_OwnDisplays;
}

void LXApplication::UpdateControlFonts(wxWindow& root)
{
    const wxFont& font = ThemeManager::Instance()->controlFont;
    if (!font.IsOk())
        return;
    const int paramText = XRCID("ID_PARAM_TEXT");
    const int timeCode = XRCID("ID_TIMECODE");
    for (wxWindow* child : root.GetChildren())
    {
        auto* text = dynamic_cast<ZelStaticText*>(child);
        const bool keeps =
            (text && text->HasOwnFont()) || child->GetId() == paramText || child->GetId() == timeCode;
        if (!keeps && !child->IsTopLevel())
            child->SetFont(font);
        UpdateControlFonts(*child);
    }
}

int LXApplication::ReadApplicationMode()
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    unsigned size = 4;
    if (!SetupData::Instance()->Read(L"APPLICATIONMODE", bytes, size) || size != 4)
        return ApplicationMode_Mixer;
    const int mode =
        static_cast<int>(static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8 |
                         static_cast<unsigned>(bytes[2]) << 16 | static_cast<unsigned>(bytes[3]) << 24);
    return mode == ApplicationMode_Live || mode == ApplicationMode_Mixer ? mode : ApplicationMode_Mixer;
}

void LXApplication::StoreApplicationMode(int mode)
{
    if (mode != ApplicationMode_Live && mode != ApplicationMode_Mixer)
        return;
    unsigned char bytes[4] = {
        static_cast<unsigned char>(mode & 0xff), static_cast<unsigned char>((mode >> 8) & 0xff),
        static_cast<unsigned char>((mode >> 16) & 0xff), static_cast<unsigned char>((mode >> 24) & 0xff)};
    SetupData::Instance()->Save(L"APPLICATIONMODE", bytes, 4);
}

std::wstring LXApplication::FirstStart(const std::wstring& pendingFile)
{
    bool first = true;
    SetupData* settings = SetupData::Instance();
    settings->ReadBool(L"FIRSTSTART", first);
    if (!first)
        return pendingFile;
    std::wstring pending = pendingFile;
    if (pending.empty())
    {
        settings->SaveBool(L"FIRSTSTART", false);
        Path demo(L"bin:Content/Demo Mixer.lx");
        if (demo.IsFile())
            pending = demo.GetPath();
        else
            Trace::UserLog(__FILE_NAME__, __LINE__, L"unable to load default demo file: \"%ls\"",
                           demo.GetPath());
    }
    MRUList* recent = MRUList::Instance();
    recent->Restore();
    recent->Add(Path(L"bin:Content/Demo Synth.lx").GetPath());
    recent->Save();
    return pending;
}

void LXApplication::Close()
{
    if (closed_)
        return;
    closed_ = true;
    ZelBackBufferWidget::CleanupFinalBackBufferWidgets();
    RenderLayerManagerService::Instance()->Destroy();
    if (renderLayerManager_)
    {
        // The engine has stopped with the frame; the graph lets go of the manager before it goes.
        RUDGraph::Instance()->SetRenderLayerManager(nullptr);
        renderLayerManager_->Destroy();
        renderLayerManager_.reset();
    }
    integration_.reset();
    StoreApplicationMode(mode_);
    TimeCodeReader::Install(nullptr);
    if (timeCode_)
        timeCode_->Close();
    if (AudioService* audio = AudioService::Instance())
    {
        audio->Stop();
        audio->Close();
    }
    T_Singleton<FeedbackManager>::Shutdown();
    if (EventRecorderControl::Exists())
        EventRecorderControl::Instance()->Close();
    ActionTargetDirectory::Uninstall();
    ActionFactory::Uninstall();
    if (T_Singleton<Project>::Exists())
    {
        T_Singleton<Project>::Shutdown();
        T_Singleton<Project>::Reset();
    }
    GPUResourceService::Instance()->Destroy();
    // The helpers stop observing their leaves before the control tree goes.
    T_Singleton<LayerHelper>::Shutdown();
    T_Singleton<MasterPreviewHelper>::Shutdown();
    T_Singleton<OutputCrossFaderHelper>::Shutdown();
    if (auto* previewer = dynamic_cast<LXPreviewerControl*>(PreviewerControl::Instance()))
        previewer->Close();
    PreviewerControl::Uninstall();
    T_Singleton<MasterControl>::Shutdown();
    T_Singleton<ControlRoom>::Shutdown();
    T_Singleton<OscService>::Shutdown();
    // The mappings that observed their channels are gone: stop the listeners and give the ports
    // their settings back while the log still writes.
    RobeUSBService::Uninstall();
    EnttecProService::Uninstall();
    I_LocateFileDialog::Uninstall();
    BankViewHost::Uninstall();
    T_Singleton<LXSplashScreen>::Shutdown();
    if (auto* service = TQIntegrationService::Instance())
        service->Destroy();
    TQIntegrationService::Uninstall();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"LXApplication::Close");
}

void LXApplication::ReportFileOpen(const wchar_t* path)
{
    if (!path || !*path)
        return;
    if (std::wcslen(path) > LXCommandLine::kMaxPendingFile)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Ignoring a document path longer than 2047 characters");
        return;
    }
    if (!frame_ || windowDestroyed_)
    {
        pendingFile_ = path;
        return;
    }
    // The document takes the place of the start-up dialog's answer, which then counts as cancelled.
    if (startupDialog_)
    {
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, startupDialog_->GetId());
        close.SetEventObject(startupDialog_);
        startupDialog_->GetEventHandler()->AddPendingEvent(close);
    }
    frame_->OnLoadFile(path);
}

void LXApplication::PostRequestForIdle()
{
    if (frame_ && !windowDestroyed_)
        frame_->PostRequestForIdle();
    else
        wxWakeUpIdle();
}

void LXApplication::EndSession()
{
    if (!frame_ || windowDestroyed_)
        return;
    frame_->SetSessionEnding(true);
    frame_->Close(true);
}

bool LXApplication::SendIdleEvents(wxWindow* window, wxIdleEvent& event)
{
    if (!window)
        return false;
    window->OnInternalIdle();
    bool any = false;
    // Only the windows that ask for idle events get one (a detached bank view lays itself out
    // once its size has settled).
    if (window->HasExtraStyle(wxWS_EX_PROCESS_IDLE))
    {
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
        any = event.MoreRequested();
    }
    if (windowDestroyed_)
        return any;
    // The banks' cells in the two bank notebooks have no idle work: the walk stops there. Before
    // the main window exists the few windows of the start-up dialogs are all walked.
    if (frame_ && (window == static_cast<wxWindow*>(frame_->GetMatrixNotebook()) ||
                   window == static_cast<wxWindow*>(frame_->GetKeyboardNotebook())))
        return any;
    // A hidden window and everything in it has none either until it is shown again (the mapping
    // panes hold a quarter of the main window's windows): the next pass after the show reaches it.
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown() && SendIdleEvents(child, event))
            any = true;
    return any;
}

void LXApplication::ApplyBindAddress()
{
    DatagramSocketService* sockets = DatagramSocketService::Instance();
    if (!sockets)
        return;
    const std::wstring& wanted = Preferences::Instance()->GetBindAddress();
    std::string dotted;
    StringService::Native_to_MultiByte(wanted, dotted);
    if (!sockets->SetBindAddress(dotted.c_str()))
    {
        Trace::UserLog(
            __FILE_NAME__, __LINE__,
            L"Error: the bind address \"%ls\" is not an IPv4 address: listening on every interface",
            wanted.c_str());
        sockets->SetBindAddress(std::uint32_t{0});
    }
}

std::vector<std::wstring> LXApplication::GetArguments()
{
    if (arguments_.empty())
        return arguments_;
    const LXCommandLine line = LXCommandLine::Parse(arguments_);
    std::vector<std::wstring> arguments;
    for (std::size_t i = 0; i < arguments_.size(); ++i)
        if (i == 0 || arguments_[i].find(L".lx") == std::wstring::npos)
            arguments.push_back(arguments_[i]);
    std::wstring project = Project::Exists() ? Project::Instance()->GetProjectPath() : std::wstring();
    if (project.empty() || !Path(project).IsFile())
        project = line.pendingFile;
    if (!project.empty())
        arguments.push_back(project);
    return arguments;
}

void LXApplication::OnPreferencesChanged()
{
    Preferences* preferences = Preferences::Instance();
    if (renderLayerManager_)
        renderLayerManager_->ReconstructDefaultRenderZones(true);
    MultiMIDIInputAdapter::Instance()->OnPreferencesChanged();
    ApplyBindAddress();
    if (!OscService::Instance()->Reset(preferences->GetOSCPort()))
        Trace::UserLog(__FILE_NAME__, __LINE__, L"OSC: could not open port %d", preferences->GetOSCPort());
    if (Project::Exists())
        if (auto* keyboard = dynamic_cast<KeyboardBankSet*>(Project::Instance()->GetBankSet(1)))
            keyboard->InstallMapping(preferences->GetKeyboardBanksOmni(),
                                     preferences->GetKeyboardBanksChannel());
}

void LXApplication::OnMappingChanged()
{
    RenderLayerManagerService::Instance()->Reset();
    TQIntegrationService* integration = TQIntegrationService::Instance();
    if (integration && renderLayerManager_)
    {
        integration->ReloadMappingFile();
        renderLayerManager_->ReconstructDefaultRenderZones(true);
    }
}

const char* LXApplication::GetSourceRevision()
{
    return MRV_SOURCE_REVISION;
}

const char* LXApplication::GetBuildDate()
{
    return MRV_BUILD_DATE;
}

std::wstring LXApplication::GetApplicationName(bool withVersion)
{
    if (!withVersion)
        return GetProductName();
    wchar_t text[1024];
    std::swprintf(text, 1024, L"%ls %d.%d.%d%ls", GetProductName(), GetVersionMajor(), GetVersionMinor(),
                  GetSubVersion(), GetVersionRemark());
    return text;
}
