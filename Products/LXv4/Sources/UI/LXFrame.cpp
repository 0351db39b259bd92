#include "UI/LXFrame.h"
#include "UI/OutputEditionDialog.h"
#include "Model/ApplicationModes.h"

#include <exception>

#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/tooltip.h>
#include <wx/xrc/xmlres.h>

#include "Application/EngineAdapter.h"
#include "Controllers/AudioAnalyzer.h"
#include "Controllers/AudioControllerSource.h"
#include "Model/Persistency/ProjectFile.h"
#include "Effects/EffectLibrary.h"
#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/ControlVariable.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Application/LayerDispatcher.h"
#include "Model/Preferences.h"
#include "Model/Project.h"
#include "Model/TQIntegration/TQIntegrationService.h"
#include "Model/VisualLibrary.h"
#include "Services/AudioMixer.h"
#include "Services/AudioService.h"
#include "Services/BeatDetection.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/KeyboardService.h"
#include "Services/OscService.h"
#include "Services/TempoService.h"
#include "Services/VST/VSTinput.h"
#include "Startup/EngineRegistries.h"
#include "System/System.h"
#include "Transitions/TransitionLibrary.h"
#include "UI/AboutDialog.h"
#include "UI/Displayers/DisplayerServiceWX.h"
#include "Graph/RUDPreviewGraph.h"
#include "Model/LXPreviewerControl.h"
#include "UIBase/Widgets/InformationManager.h"
#include "UIBase/Widgets/LXSourcePreviewPanel.h"
#include "UI/LXApplication.h"
#include "UI/LXSplashScreen.h"
#include "UI/ToolTipSwitch.h"
#include "UI/LayoutManager.h"
#include "UI/MappingDialogs.h"
#include "Application/MRUList.h"
#include "UI/LXLayerPreviewPane.h"
#include "UI/Panels/LXCrossFaderPanel.h"
#include "UI/Panels/Panels.h"
#include "UIBase/Widgets/LXLayerPreview.h"
#include "UI/ThemeManager.h"
#include "UIBase/BankViews/BankMappingPanel.h"
#include "UIBase/Browsers/LXMappingLibrary.h"
#include "UIBase/Browsers/ZelEffectLibrary.h"
#include "UIBase/Browsers/ZelFileBrowser.h"
#include "UIBase/Browsers/ZelSourceLibrary.h"
#include "UIBase/Browsers/ZelTransitionLibrary.h"
#include "UIBase/Browsers/ZelVisualLibrary.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelAudioMonitor.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelStatusText.h"
#include "UIBase/Widgets/ZelTimeCodeText.h"
#include "UIBase/Widgets/LXSplitterWindow.h"
#include "UIBase/Widgets/MappingEditionHost.h"
#include "UIBase/Widgets/RUDStaticBitmap.h"
#include "UIBase/Widgets/ZelPanel.h"

namespace
{
constexpr long kFullNotebookStyle = 0x200131; // top, tab split, tab move, scroll buttons, no border
constexpr long kGreyNotebookStyle = 0x200011; // top, tab split, no border

void log(const wchar_t* text)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}

void splash(const wchar_t* text)
{
    if (LXSplashScreen::Exists() && LXSplashScreen::Instance()->widget)
        LXSplashScreen::Instance()->widget->Printf(L"%ls", text);
}

void logged(const std::exception* e)
{
    if (e)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s]", e->what());
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Unknown exception");
    Breakpad::Dump();
}

// While controllers are learned the mapping list follows the control that has the focus; the
// controls' menus and the list's rows open the mapping dialogs of one target.
class FrameMappingEditionHost : public MappingEditionHost
{
public:
    explicit FrameMappingEditionHost(LXMappingLibrary& list) : list_(list) {}
    void ShowMappingDialog(int kind, MappingTarget& target, wxWindow* owner) override
    {
        ::ShowMappingDialog(kind, target, owner);
    }
    void SetCurrentEditedMapping(const MappingTarget& target) override
    {
        list_.SetCurrentEditedMapping(target);
    }

private:
    LXMappingLibrary& list_;
};

// Moves the pages of a resource notebook into the new one, in order and with their texts, and puts
// the new notebook in its place in the splitter. Null when the resource has no notebook there.
template <class Book, class Make> Book* replaceNotebook(wxWindow& frame, const wchar_t* id, Make make)
{
    auto* old = dynamic_cast<wxNotebook*>(frame.FindWindow(wxXmlResource::GetXRCID(id ? id : L"")));
    if (!old)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the frame resource has no notebook \"%ls\"",
                       id ? id : L"");
        return nullptr;
    }
    wxWindow* parent = old->GetParent();
    Book* book = make(parent, old->GetPosition(), old->GetSize());
    while (old->GetPageCount() > 0)
    {
        wxWindow* page = old->GetPage(0);
        const wxString text = old->GetPageText(0);
        old->RemovePage(0);
        page->Reparent(book);
        book->AddPage(page, text, false);
    }
    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(parent))
        splitter->ReplaceWindow(old, book);
    old->Destroy();
    return book;
}

ZelAUINoteBook* ConvertNullNotebookGrey(const wchar_t* id, wxWindow* frame)
{
    return replaceNotebook<ZelAUINoteBook>(*frame, id,
                                           [](wxWindow* parent, const wxPoint& position, const wxSize& size)
                                           {
                                               auto* book = new ZelAUINoteBook(parent, wxID_ANY, position,
                                                                               size, kGreyNotebookStyle);
                                               book->SetZelStyle(NoteBookStyleDefault, true);
                                               return book;
                                           });
}

BankViewNotebook* ConvertBankNotebook(const wchar_t* id, wxWindow* frame)
{
    return replaceNotebook<BankViewNotebook>(*frame, id,
                                             [](wxWindow* parent, const wxPoint& position, const wxSize& size)
                                             {
                                                 auto* book = new BankViewNotebook(parent, wxID_ANY, position,
                                                                                   size, kFullNotebookStyle);
                                                 book->SetZelStyle(NoteBookStyleDefault, true);
                                                 return book;
                                             });
}

template <class T> T* find(wxWindow& frame, const wchar_t* id)
{
    T* found = dynamic_cast<T*>(frame.FindWindow(wxXmlResource::GetXRCID(id)));
    if (!found)
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error: the frame resource has no control \"%ls\" of the expected class", id);
    return found;
}

// The crossfader panels (in the parameter pages) follow the tick notifier: they let go of it
// before it goes with the frame.
void detachCrossFaderPanels(wxWindow& window)
{
    if (auto* panel = dynamic_cast<LXCrossFaderPanel*>(&window))
        panel->SetFrameNotifier(nullptr);
    for (wxWindow* child : window.GetChildren())
        detachCrossFaderPanels(*child);
}

} // namespace

LXFrame::LXFrame()
    : T_CallbackObserver<LXFrame>(*this), timer1_(this, 1), timer2_(this, 2), timer3_(this, 3),
      timer4_(this, 4), timer6_(this, 6), timer5_(this, 5)
{
    log(L"Loading Main UI Frame");
    pointerWatch_ = std::make_unique<ToolTipSwitch::PointerWatch>();
    ToolTipSwitch::Apply(false);
    InformationManager::Instance()->AllowToolTips(false);
    loaded_ = wxXmlResource::Get()->LoadFrame(this, nullptr, wxS("ID_FRAME"));
    if (!loaded_)
    {
        log(L"Error: the frame resource \"ID_FRAME\" could not be loaded");
        return;
    }
    toolbarPhaseOne();
    // The toolkit's own message boxes for its log would interrupt a show.
    static wxLogNull quiet;
    SetMinSize(wxSize(1024, 620));
}

LXFrame::~LXFrame()
{
    try
    {
        MRUList::Instance()->Save();
        T_Singleton<LayoutManager>::Shutdown();
        log(L"Releasing GUI");
        MappingEditionHost::Uninstall();
        OnReset();
        log(L"Releasing Services");
        if (masterObserved_)
            MasterControl::Instance()->RemoveObserver(*this);
        masterObserved_ = false;
        EngineRegistries::Release();
        if (VSTinput::IsInitialised())
        {
            AudioMixer::Instance()->stopAudioTrack(*VSTinput::Instance());
            VSTinput::Instance()->StopRcvSound();
        }
        if (AudioService* audio = AudioService::Instance())
        {
            audio->Stop();
            audio->Close();
        }
        TempoService::Instance()->ClearSource();
        beatDetection_.reset();
        audioControllerSource_.reset();
        AudioAnalyzer::Instance()->Close();
        AudioMixer::Instance()->Close();
    }
    catch (const std::exception& e)
    {
        logged(&e);
    }
    catch (...)
    {
        logged(nullptr);
    }
    if (auto* displayers = dynamic_cast<DisplayerServiceWX*>(DisplayerService::Instance()))
    {
        displayers->SetMasterDisplayer(nullptr);
    }
    // The tick notifier goes with this object, before the child windows that follow it.
    if (layerPreviewPane_)
        layerPreviewPane_->SetTickNotifier(nullptr);
    if (globalTransitionPanel_)
        globalTransitionPanel_->DetachFrameNotifier();
    detachCrossFaderPanels(*this);
}

bool LXFrame::replaceNotebooks()
{
    browserNotebook_ = replaceNotebook<ZelAUINoteBook>(
        *this, L"ID_BROWSERBOOK",
        [](wxWindow* parent, const wxPoint& position, const wxSize& size)
        {
            auto* book = new ZelAUINoteBook(parent, wxID_ANY, position, size, kFullNotebookStyle);
            book->SetZelStyle(NoteBookStyleBrowser, true);
            return book;
        });
    if (browserNotebook_)
        // Another page shows, and a narrow column scrolls its tabs to keep the chosen one in sight.
        browserNotebook_->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED,
                               [this](wxAuiNotebookEvent& event)
                               {
                                   event.Skip();
                                   if (resizeLogged_)
                                       LogSettledLayout();
                               });
    masterPreviewNotebook_ = ConvertNullNotebookGrey(L"ID_MASTER_PREVIEW_NOTEBOOK", this);
    layerPreviewNotebook_ = ConvertNullNotebookGrey(L"ID_LAYER_PREVIEW_NOTEBOOK", this);
    infoZoneNotebook_ = replaceNotebook<InfoSourcePreviewBook>(
        *this, L"ID_INFO_ZONE_NOTEBOOK",
        [](wxWindow* parent, const wxPoint& position, const wxSize& size)
        {
            auto* book = new InfoSourcePreviewBook(parent, wxID_ANY, position, size, kFullNotebookStyle);
            book->SetZelStyle(NoteBookStyleDefault, true);
            return book;
        });
    if (infoZoneNotebook_)
    {
        infoZoneNotebook_->Init();
        // A page shown for the first time is laid out after the change.
        infoZoneNotebook_->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED,
                                [this](wxAuiNotebookEvent& event)
                                {
                                    event.Skip();
                                    CallAfter(
                                        [this]
                                        {
                                            if (resizeLogged_)
                                                logLayout();
                                        });
                                });
        // Its tabs have their places once they are drawn: the layout line is written again then.
        wxAuiTabCtrl* tabs = nullptr;
        int index = 0;
        if (infoZoneNotebook_->GetPageCount() > 0 &&
            infoZoneNotebook_->FindTab(infoZoneNotebook_->GetPage(0), &tabs, &index) && tabs)
            tabs->Bind(wxEVT_PAINT,
                       [this, tabs](wxPaintEvent& event)
                       {
                           // Checked after the drawing, which places the tabs.
                           event.Skip();
                           if (!infoTabsLogged_)
                               CallAfter(
                                   [this, tabs]
                                   {
                                       // Before the window has settled its toolbar and panes
                                       // the line would tell places about to change.
                                       if (infoTabsLogged_ || !resizeLogged_ || tabs->GetPageCount() == 0 ||
                                           tabs->GetPage(0).rect.IsEmpty())
                                           return;
                                       infoTabsLogged_ = true;
                                       logLayout();
                                   });
                       });
    }
    matrixNotebook_ = ConvertBankNotebook(L"ID_MATRIX_VIEWS_NOTEBOOK", this);
    keyboardNotebook_ = ConvertBankNotebook(L"ID_KEYBOARD_VIEWS_NOTEBOOK", this);
    return browserNotebook_ && masterPreviewNotebook_ && layerPreviewNotebook_ && infoZoneNotebook_ &&
           matrixNotebook_ && keyboardNotebook_;
}

// Its pages are many controls and pictures, which the engine's start does not wait for: it is made
// while the engine starts.
bool LXFrame::replaceParameterBook()
{
    parameterPanel_ = replaceNotebook<ParameterPanel>(
        *this, L"ID_PROPERTYBOOK",
        [this](wxWindow* parent, const wxPoint& position, const wxSize& size)
        {
            auto* book = new ParameterPanel(parent, this, wxID_ANY, position, size, kFullNotebookStyle);
            book->SetZelStyle(NoteBookStyleDefault, true);
            return book;
        });
    return parameterPanel_ != nullptr;
}

void LXFrame::registerBuiltInEffects()
{
    log(L"Initialize effect library");
    splash(L"Initializing effect library");
    EngineRegistries::BootEffects();
    log(L"Installing Quartz-Composer effects");
    EngineRegistries::BootCompositionEffects();

    log(L"Initialize transition library");
    splash(L"Initializing transition library");
    EngineRegistries::BootTransitions();
}

void LXFrame::disconnectToIntegrationService()
{
    if (integrationObserved_)
        if (TQIntegrationService* service = TQIntegrationService::Instance())
            UnregisterCallback(service->modeNotifier);
    integrationObserved_ = false;
}

void LXFrame::onIntegrationModeChanged(Observable&, ObservableData*)
{
    TQIntegrationService* service = TQIntegrationService::Instance();
    const bool linked = service && service->GetMode() == 1;
    if (mappingProgramToggle_ && mappingProgramToggle_->GetToggleValue() != linked)
        mappingProgramToggle_->SetToggleValue(linked);
    if (openMappingProgramItem_ && openMappingProgramItem_->IsChecked() != linked)
    {
        openMappingProgramItem_->Check(linked);
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Mapping program %ls",
                       linked ? L"linked" : L"gone: its toggle is off");
    }
}

bool LXFrame::Init(int, wchar_t**)
{
    if (!loaded_)
        return false;
    if (TQIntegrationService* service = TQIntegrationService::Instance())
    {
        service->RegisterMainWindow(this);
        RegisterCallback(service->modeNotifier, &LXFrame::onIntegrationModeChanged);
        integrationObserved_ = true;
    }
    frameNotifier_ = std::make_unique<FrameNotifier>();
    if (!replaceNotebooks() || !initLayerPanes() || !initMappingPanes())
        return false;
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    // No window here updates itself from update-UI events: without this, every idle pass (one
    // after each engine frame's repaint request) sent one to each of the window's thousands of
    // controls and kept the GUI thread busy the whole time.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    if (!toolbarPhaseTwo())
        return false;

    splash(L"Initializing skin");
    MRUList::Instance()->Restore();
    ControlRoom::Instance();
    project_ = Project::Instance();
    engineChanged_ = false;
    registerBuiltInEffects();
    startAudioAndTempo();
    log(L"Initialize generator library");
    splash(L"Initializing generator library");
    EngineRegistries::BootGenerators();

    // The engine starts as soon as what it draws with and onto is there: its start (renderer,
    // shaders, graph) runs on its own thread while the rest of the window is built.
    log(L"Initializing Displayers");
    splash(L"Firing up engine");
    if (!initMasterPreview() || !connectDisplayers())
        return false;
    log(L"Firing engine");
    startEngine();
    splash(L"Loading medias");
    splash(L"Wiring controls");

    splash(L"Creating parameter panel");
    if (!replaceParameterBook())
        return false;
    matrixNotebook_->SetType(BankViewNotebookType_Matrix);
    matrixNotebook_->CreateBankViews();
    keyboardNotebook_->SetType(BankViewNotebookType_Keyboard);
    keyboardNotebook_->CreateBankViews();
    parameterPanel_->Reset();

    splash(L"Initializing tree browsers");
    if (!initFileBrowser() || !initPanelsAndLibraries())
        return false;
    KeyboardService::Instance()->Start();
    finishStartup();
    return true;
}

// The layer previews' pane and the global transition panel, hidden on the program's own displays.
bool LXFrame::initLayerPanes()
{
    layerPreviewPane_ = find<LXLayerPreviewPane>(*this, L"ID_LAYERPREVIEW_PANE");
    globalTransitionPanel_ = find<LXGlobalTransitionPanel>(*this, L"ID_GLOBAL_TRANSITION_PANEL");
    if (!layerPreviewPane_ || !globalTransitionPanel_)
        return false;
    layerPreviewPane_->SetTickNotifier(frameNotifier_.get());
    layerPreviewPane_->Init();
    globalTransitionPanel_->Init();
    if (Preferences::Instance()->GetVideoMappingMode() == DisplayOutputMode_OwnDisplays)
    {
        globalTransitionPanel_->Hide();
        if (globalTransitionPanel_->GetParent())
            globalTransitionPanel_->GetParent()->Layout();
    }
    return true;
}

// The splitters of the matrix, keyboard and layer mapping areas (their sashes fixed) and their
// grey notebooks.
bool LXFrame::initMappingPanes()
{
    matrixMappingSplitter_ = find<LXSplitterWindow>(*this, L"ID_MATRIX_MAPPING_SPLITTER");
    keyboardMappingSplitter_ = find<LXSplitterWindow>(*this, L"ID_KEYBOARD_MAPPING_SPLITTER");
    layerMappingSplitter_ = find<LXSplitterWindow>(*this, L"ID_LAYER_MAPPING_SPLITTER");
    for (LXSplitterWindow* splitter :
         {matrixMappingSplitter_, keyboardMappingSplitter_, layerMappingSplitter_})
    {
        if (!splitter)
            return false;
        splitter->SetBackgroundColour(*wxBLACK);
        splitter->sashMovable = false;
    }
    matrixMappingNotebook_ = ConvertNullNotebookGrey(L"ID_MATRIX_MAPPING_BOOK", this);
    keyboardMappingNotebook_ = ConvertNullNotebookGrey(L"ID_KEYBOARD_MAPPING_BOOK", this);
    layerMappingNotebook_ = ConvertNullNotebookGrey(L"ID_LAYER_MAPPING_BOOK", this);
    return matrixMappingNotebook_ && keyboardMappingNotebook_ && layerMappingNotebook_;
}

// The beat detection that drives the tempo, the audio analyser and its controller source, the
// mixer, then the audio service's stream.
void LXFrame::startAudioAndTempo()
{
    log(L"Initialize audio input");
    log(L"Initialize beat detection and tempo services");
    beatDetection_ = std::make_unique<BeatDetection>();
    beatDetection_->Init();
    TempoService::Instance()->SetSource(*beatDetection_);
    log(L"Initialize audio analyser and controller source");
    // The analyzer goes before the mixer, so that it sees each output buffer as it was last played.
    AudioAnalyzer::Instance()->Init();
    audioControllerSource_ = std::make_unique<AudioControllerSource>(*AudioAnalyzer::Instance());
    AudioMixer::Instance()->Init();
    if (AudioService* audio = AudioService::Instance())
        audio->Start();
}

// Made here rather than with the window's resource: its icons and the file types behind them take
// a long while to load, and this runs beside the engine's start instead of before it.
bool LXFrame::initFileBrowser()
{
    auto* page = find<wxPanel>(*this, L"ID_DIRCTRL_PAGE");
    if (!page)
        return false;
    auto* files = new ZelFileBrowser();
    if (!files->Create(page, wxXmlResource::GetXRCID(L"ID_DIRCTRL"), wxS("/"), wxDefaultPosition,
                       wxDefaultSize, wxDIRCTRL_3D_INTERNAL, wxEmptyString, 0, wxS("ID_DIRCTRL")) ||
        !files->GetTreeCtrl())
        return false;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(files, 1, wxEXPAND);
    page->SetSizer(sizer);
    page->Layout();
    wxTreeCtrl* fileTree = files->GetTreeCtrl();
    fileTree->Bind(wxEVT_TREE_BEGIN_DRAG, &ZelFileBrowser::OnFileStartDrag, files);
    fileTree->Bind(wxEVT_TREE_END_DRAG, &ZelFileBrowser::OnFileEndDrag, files);
    fileTree->Bind(wxEVT_TREE_SEL_CHANGED, &ZelFileBrowser::OnSelect, files);
    // The folder (or file) used last, or the user's home folder on a first start or when that has
    // gone: the tree opens there, unfolded, rather than at the file system's root.
    std::wstring lastPath;
    if (!SetupData::Instance()->ReadString(L"LASTPATH", lastPath) || lastPath.empty() ||
        !(wxDirExists(wxString(lastPath)) || wxFileExists(wxString(lastPath))))
        lastPath = wxGetHomeDir().ToStdWstring();
    files->SetPath(wxString(lastPath));
    Trace::UserLog(__FILE_NAME__, __LINE__, L"File browser at %ls", files->GetPath().ToStdWstring().c_str());
    return true;
}

// The master preview, on the bank notebooks.
bool LXFrame::initMasterPreview()
{
    masterPreviewPanel_ = find<LXMasterPreviewPanel>(*this, L"ID_MASTER_PREVIEW_PANEL");
    if (!masterPreviewPanel_)
        return false;
    masterPreviewPanel_->Init(matrixNotebook_, keyboardNotebook_);
    return true;
}

// The bank and layer mapping panels and the libraries' trees.
bool LXFrame::initPanelsAndLibraries()
{
    auto* matrixPanel = find<BankMappingPanel>(*this, L"ID_MATRIX_MAPPING_PANEL");
    auto* keyboardPanel = find<BankMappingPanel>(*this, L"ID_KEYBOARD_MAPPING_PANEL");
    auto* layerPanel = find<LayerMappingPanel>(*this, L"ID_LAYER_MAPPING_PANEL");
    auto* effectTree = find<ZelEffectLibrary>(*this, L"ID_EFFECT_TREE");
    auto* transitionTree = find<ZelTransitionLibrary>(*this, L"ID_TRANSITION_TREE");
    auto* sourceTree = find<ZelSourceLibrary>(*this, L"ID_SOURCE_TREE");
    auto* visualTree = find<ZelVisualLibrary>(*this, L"ID_VISUAL_TREE");
    mappingLibrary_ = find<LXMappingLibrary>(*this, L"ID_MAPPING_LIBRARY");
    if (!matrixPanel || !keyboardPanel || !layerPanel || !effectTree || !transitionTree || !sourceTree ||
        !visualTree || !mappingLibrary_)
        return false;
    matrixPanel->Init(0);
    keyboardPanel->Init(1);
    layerPanel->Init();
    // The effect tree is filled once the engine's effects are known (retireFailedEffects).
    transitionTree->Init(TransitionLibrary::Instance());
    sourceTree->Init();
    visualTree->Init();
    mappingLibrary_->Init();
    mappingLibrary_->OnProjectChanged();
    MappingEditionHost::Install(new FrameMappingEditionHost(*mappingLibrary_));
    return true;
}

// The displayers of the master preview, the eight layer previews and the source previewer, whose
// page's window shows the preview graph's picture.
bool LXFrame::connectDisplayers()
{
    auto* displayers = dynamic_cast<DisplayerServiceWX*>(DisplayerService::Instance());
    if (displayers)
        displayers->SetMasterDisplayer(masterPreviewPanel_->GetDisplayWindow());
    for (int n = 8; n >= 1; --n)
    {
        auto* preview = find<LXLayerPreview>(*this, wxString::Format(wxS("ID_LAYER%d_PREVIEW"), n).wc_str());
        if (!preview)
            return false;
        if (displayers)
            displayers->AddPreviewDisplayer(preview);
    }
    auto* previewer = dynamic_cast<LXPreviewerControl*>(PreviewerControl::Instance());
    if (displayers)
        if (auto* window = find<LXSourcePreview>(*this, L"ID_SOURCE_PREVIEW_BITMAP"))
            displayers->SetVisualPreviewDisplayer(window);
    if (previewer)
    {
        RUDPreviewGraph::Instance()->SetPreviewerData(&previewer->GetData());
        EngineAdapter::Instance()->SetPreviewGraph(RUDPreviewGraph::Instance());
        previewer->EnablePreviewerControl(true);
    }
    return true;
}

// The window observes the master and the engine, which starts in the window.
void LXFrame::startEngine()
{
    MasterControl::Instance()->AddObserver(*this);
    masterObserved_ = true;
    EngineAdapter* engine = EngineAdapter::Instance();
    engine->AddObserver(*this);
    engineObserved_ = true;
    engine->SetMode(false, nullptr);
    if (!engine->Start())
    {
        // The window runs on without output; the user is told once, here.
        log(L"Error: the engine could not be started");
        wxMessageBox(wxS("The engine failed to start, please check the display preferences."),
                     wxS("Zentil Morvane"), wxOK | wxICON_ERROR);
    }
}

// The title, the recent projects, the layout, the activity channels, the UI timers and the output
// presets dialog.
void LXFrame::finishStartup()
{
    currentProjectPath_.clear();
    updateTitle(L"Untitled");
    updateMRU();
    // Redo answers Ctrl+Shift+Z as well as its own Ctrl+Y.
    if (wxMenuBar* menus = GetMenuBar())
        if (wxMenuItem* redo = menus->FindItem(XRCID("ID_MENU_REDO")))
            redo->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'Z'));
    LayoutManager::Instance()->Init(this);
    if (ControllerService* controllers = ControllerService::Instance())
    {
        midiActivity_ = controllers->GetChannel(L"midi:all:omni:activity");
        oscActivity_ = controllers->GetChannel(L"osc:0:activity");
    }
    timer1_.StartOnce(LXHeartbeat::kPeriodMs);
    timer2_.StartOnce(LXHeartbeat::kTimeCodeStatusPeriodMs);
    initialised_ = true;

    outputEditionDialog_ = new ZelOutputEditionDialog;
    if (!FixedDPIFontDialog::LoadFromResources(*outputEditionDialog_, this, L"ID_OUTPUT_DIALOG") ||
        !outputEditionDialog_->Init())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error: the output presets dialog could not be made from its resource");
}

void LXFrame::OnReset()
{
    if (!parameterPanel_)
        return;
    Freeze();
    if (layerPreviewPane_)
        layerPreviewPane_->OnLayerChanged(nullptr);
    parameterPanel_->Reset();
    if (matrixNotebook_)
        matrixNotebook_->Reset();
    if (keyboardNotebook_)
        keyboardNotebook_->Reset();
    if (mappingLibrary_)
        mappingLibrary_->Reset();
    Thaw();
}

bool LXFrame::saveIfModified()
{
    LXApplication* application = LXApplication::Instance();
    if (!application || !application->IsModified())
        return true;
    Raise();
    wxMessageDialog question(
        this, wxS("Your current set has not been saved. Do you want to save it before continuing ?"),
        wxS("Zentil Morvane"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
    const int answer = question.ShowModal();
    if (answer == wxID_CANCEL)
        return false;
    if (answer == wxID_NO)
        return true;
    if (currentProjectPath_.empty())
    {
        const std::wstring path = askProjectSavePath();
        if (path.empty())
            return false;
        adoptProjectPath(path);
    }
    return saveProject();
}

void LXFrame::ObserverUpdate(Observable& observable, ObservableData*)
{
    if (&observable == static_cast<Observable*>(EngineAdapter::Instance()))
    {
        // Possibly the engine thread: the next heartbeat reacts.
        engineChanged_ = true;
        return;
    }
    if (blackoutNode_ && &observable == static_cast<Observable*>(blackoutNode_))
    {
        // A click has set the blackout already; a mapped controller moves only the node.
        const bool on = blackoutNode_->GetValue() > 0.5f;
        const ControlVariable* blackout = MasterControl::Instance()->FindVariable(MakeFourCC("BLAK"));
        if (!blackout || blackout->GetBool() != on)
            setBlackout(on);
        return;
    }
    if (inputVolumeNode_ && &observable == static_cast<Observable*>(inputVolumeNode_))
    {
        // The slider's middle is unity gain.
        const float volume = inputVolumeNode_->GetValue();
        if (AudioService* audio = AudioService::Instance())
            audio->SetInputGain(2.0f * volume);
        // The streamed audio reaches the analysis at the slider's own value.
        if (VSTinput::IsInitialised())
            VSTinput::Instance()->SetAnalysisGain(volume);
        if (inputVolumeSlider_)
            inputVolumeSlider_->SetValue(volume, false);
        return;
    }
    if (outputVolumeNode_ && &observable == static_cast<Observable*>(outputVolumeNode_))
    {
        const float volume = outputVolumeNode_->GetValue();
        AudioMixer::Instance()->SetMasterVolume(volume);
        if (outputVolumeSlider_)
            outputVolumeSlider_->SetValue(volume, false);
        return;
    }
    if (MasterControl::Exists() && &observable == static_cast<Observable*>(MasterControl::Instance()))
        onMasterSwitches();
}

void LXFrame::onMasterSwitches()
{
    // The master switches, whether a click, a key or a mapped controller moved them.
    MasterControl& master = *MasterControl::Instance();
    const auto on = [&master](int id)
    {
        const ControlVariable* v = master.FindVariable(id);
        return v && v->GetBool();
    };
    const bool latch = on(MakeFourCC("LATC")), hold = on(MakeFourCC("HOLD")), clear = on(MakeFourCC("CLER"));
    if (latchButton_)
        latchButton_->SetValue(latch ? 1.0f : 0.0f, false);
    if (holdButton_)
        holdButton_->SetValue(hold ? 1.0f : 0.0f, false);
    if (clearButton_)
        clearButton_->SetValue(clear ? 1.0f : 0.0f, false);
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    if (!dispatcher)
        return;
    if (hold)
        dispatcher->HoldCurrent();
    if (clear && !clearing_)
    {
        // Every layer at once; the switch is a push button, so this runs once per press.
        clearing_ = true;
        {
            ModelLock lock;
            for (int i = 0; i < LayerList::kLayerCount; ++i)
                dispatcher->KillLayer(LayerList::Instance()->GetLayer(i));
        }
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Clear: every layer stopped");
    }
    else if (!clear)
        clearing_ = false;
}

void LXFrame::setBlackout(bool on)
{
    if (ControlVariable* blackout = MasterControl::Instance()->FindVariable(MakeFourCC("BLAK")))
        blackout->SetFloat(on ? 1.0f : 0.0f);
    if (blackoutButton_)
        blackoutButton_->SetValue(on ? 1.0f : 0.0f, false);
    // Outputs through the mapping program black out there (or in the standalone mapping).
    if (TQIntegrationService* integration = TQIntegrationService::Instance())
        integration->OnBlackoutStateChange(on);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Blackout %ls", on ? L"on" : L"off");
}

void LXFrame::PostStartEvent(const std::wstring& path, long autoplaySeconds)
{
    auto* event = new wxCommandEvent(wxEVT_START);
    event->SetString(wxString(path));
    event->SetInt(static_cast<int>(autoplaySeconds));
    QueueEvent(event);
}

void LXFrame::PostRequestForIdle()
{
    QueueEvent(new wxCommandEvent(wxEVT_DO_IDLE));
}

void LXFrame::OnLoadFile(const std::wstring& path)
{
    if (path.empty())
        return;
    pendingOpen_ = true;
    pendingPath_ = path;
}

void LXFrame::NeedToGoFullscreenOnEngineStart()
{
    timer5_.Start(200);
}

void LXFrame::onAbout(wxCommandEvent&)
{
    AboutDialog dialog;
    if (!FixedDPIFontDialog::LoadFromResources(dialog, this, L"ID_ABOUT_DIALOG"))
        return;
    dialog.Init();
    dialog.ShowModal();
}
