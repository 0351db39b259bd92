/*
 * Arranges the main window's panes in seven nested splitters, with one tree for the mixer mode and
 * one for the live mode, and carries the arrangement to and from the settings store. Init records
 * both trees and restores the window's place; a mode change parks the panes and rebuilds the tree
 * from the outermost splitter inwards. Stored sashes fit just the final window size, so
 * ApplyPendingSashes has to be called again until it has set them. While a tree is being rebuilt,
 * ready_ is false and holds back the size handlers and the saves.
 */
#include "UI/LayoutManager.h"
#include "Model/ApplicationModes.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include <wx/display.h>
#include <wx/splitter.h>
#include <wx/xrc/xmlres.h>

#include "Framework/SetupData.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Model/ControlVariable.h"
#include "Model/FourCC.h"
#include "Model/MasterControl.h"
#include "Model/Preferences.h"
#include "UI/Displayers/DisplayerServiceWX.h"
#include "UI/LXApplication.h"
#include "UI/LXFrame.h"
#include "UI/NotebookPerspective.h"
#include "UI/Panels/Panels.h"
#include "UIBase/Widgets/LXSplitterWindow.h"

namespace
{
// Entry i names the control kept in splitters_[i], so this order decides which splitter S1 to S42
// refer to and which place each sash takes in the stored SPLITTERS text. Reordering it would give
// stored sashes to the wrong splitters.
const wchar_t* const kSplitterIds[LayoutManager::kSplitterCount] = {
    L"ID_SPLITTER_1",  L"ID_SPLITTER_21", L"ID_SPLITTER_22", L"ID_SPLITTER_31",
    L"ID_SPLITTER_32", L"ID_SPLITTER_41", L"ID_SPLITTER_42"};

// The bank strip stands over its bank notebook in every mode: its buttons choose the bank.
constexpr int kBankStripHeight = 58;

std::wstring readString(const wchar_t* key)
{
    std::wstring value;
    SetupData::Instance()->ReadString(key, value);
    return value;
}

// Null when the displayer service is of another class, so callers test the result before they use
// it.
DisplayerServiceWX* displayers()
{
    return dynamic_cast<DisplayerServiceWX*>(DisplayerService::Instance());
}

// Gives -1 without an application, the same value that mode_ holds before the first mode is known.
int applicationMode()
{
    LXApplication* application = LXApplication::Instance();
    return application ? application->GetMode() : -1;
}

// Gives 0 without an application, which callers take as "not learning".
int applicationMappingEditionMode()
{
    LXApplication* application = LXApplication::Instance();
    return application ? application->GetMappingEditionMode() : 0;
}

// A bank notebook's shown page is its bank set's active bank, which the project keeps: its
// perspective holds nothing of the pages.
std::wstring bankPerspective(BankViewNotebook&)
{
    return std::wstring();
}

// A perspective text that comes from the settings is accepted here and has no effect.
void loadBankPerspective(BankViewNotebook&, const std::wstring&) {}

// Parses "x,y,w,h"; numbers that do not parse count as 0. Returns how many parsed.
int parsePlacement(const std::wstring& text, int values[4])
{
    // swscanf leaves the targets it doesn't reach untouched, hence the zeros first. "10,20" gives
    // 10, 20, 0, 0 and returns 2; an empty text makes swscanf return a negative value, which
    // becomes 0.
    values[0] = values[1] = values[2] = values[3] = 0;
    const int n = std::swscanf(text.c_str(), L"%d,%d,%d,%d", &values[0], &values[1], &values[2], &values[3]);
    return n < 0 ? 0 : n;
}
} // namespace

// --- Detached bank window -------------------------------------------------------------------

LXBankViewFrame::LXBankViewFrame(LayoutManager& owner, int kind, wxWindow* parent, const wxString& title,
                                 const wxPoint& position, const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, position, size,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR),
      owner_(owner), kind_(kind)
{
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(parent))
        SetIcons(top->GetIcons());
    // Lets the window get idle events even when the application limits them to windows that ask
    // for them; onIdle depends on them to finish a resize.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    Bind(wxEVT_SIZE, &LXBankViewFrame::onSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &LXBankViewFrame::onClose, this);
    Bind(wxEVT_IDLE, &LXBankViewFrame::onIdle, this);
}

void LXBankViewFrame::onSize(wxSizeEvent& event)
{
    // Laid out once the size has settled: the bank views are many windows.
    pendingLayout_ = std::make_unique<wxSize>(event.GetSize());
    // Each size event restarts the wait, so a continuing drag keeps putting the layout off.
    pendingTime_ = TimeService::Instance()->GetTime();
}

void LXBankViewFrame::onIdle(wxIdleEvent& event)
{
    // Once more than 0.2 has passed since the last size event, the first child (the area's mapping
    // splitter while it floats here) is fitted to the client area. Until then more idle events are
    // requested, since none need come after the user stops dragging and the layout would stay
    // undone.
    if (pendingLayout_ && TimeService::Instance()->GetTime() - pendingTime_ > 0.2)
    {
        pendingLayout_.reset();
        if (wxWindow* child = GetChildren().empty() ? nullptr : GetChildren().front())
            child->SetSize(GetClientSize());
        Layout();
    }
    else if (pendingLayout_)
        event.RequestMore();
    event.Skip();
}

void LXBankViewFrame::onClose(wxCloseEvent& event)
{
    // A close that can't be refused goes on to the toolkit's own handler, which destroys the
    // window.
    if (!event.CanVeto())
    {
        event.Skip();
        return;
    }
    // The window is kept for the next time the area floats. The close becomes a change of state
    // instead, so that the area's panes are brought back into the main window before this one
    // disappears.
    event.Veto();
    if (kind_ == 0)
        owner_.SetMatrixLayout(LayoutState_Hidden);
    else
        owner_.SetKeyboardLayout(LayoutState_Hidden);
}

// --- Layout manager -------------------------------------------------------------------------

LayoutManager::LayoutManager() = default;
LayoutManager::~LayoutManager() = default;

// Returns null for an index outside 0 to kSplitterCount - 1.
wxSplitterWindow* LayoutManager::GetSplitter(int index) const
{
    return index >= 0 && index < kSplitterCount ? splitters_[index].splitter : nullptr;
}

// The flag initialised_ is set by the last statement alone. With a null frame or a missing
// splitter the method returns before it, and on a first call the mode, save, load and reset
// methods then return at once. The frame's panes must already exist, because their pointers are
// copied here.
void LayoutManager::Init(LXFrame* frame)
{
    frame_ = frame;
    // The value -1 means that no mode has been arranged yet; OnApplicationModeChanged recognises
    // its first call by it and loads the stored layout then.
    mode_ = -1;
    mappingEditionMode_ = -1;
    browserPage_ = -1;
    ready_ = false;
    pendingActivation_ = false;
    if (!frame)
        return;
    browserNotebook_ = frame->browserNotebook_;
    infoBook_ = frame->infoZoneNotebook_;
    parameterPanel_ = frame->parameterPanel_;
    masterPreviewNotebook_ = frame->masterPreviewNotebook_;
    layerPreviewNotebook_ = frame->layerPreviewNotebook_;
    matrixNotebook_ = frame->matrixNotebook_;
    keyboardNotebook_ = frame->keyboardNotebook_;
    matrixMappingBook_ = frame->matrixMappingNotebook_;
    keyboardMappingBook_ = frame->keyboardMappingNotebook_;
    layerMappingBook_ = frame->layerMappingNotebook_;
    matrixMappingSplitter_ = frame->matrixMappingSplitter_;
    keyboardMappingSplitter_ = frame->keyboardMappingSplitter_;
    layerMappingSplitter_ = frame->layerMappingSplitter_;

    for (int i = 0; i < kSplitterCount; ++i)
    {
        auto* splitter =
            dynamic_cast<wxSplitterWindow*>(frame->FindWindow(wxXmlResource::GetXRCID(kSplitterIds[i])));
        if (!splitter)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the frame resource has no splitter \"%ls\"",
                           kSplitterIds[i]);
            return;
        }
        splitter->SetBackgroundColour(*wxBLACK);
        // Drops the configurations and sashes of an earlier Init before the new trees are
        // recorded.
        splitters_[i] = SplitterInfo();
        splitters_[i].splitter = splitter;
    }
    splitters_[S32].splitter->SetMinSize(wxSize(350, -1));
    // The sashes decide the panes' sizes: a pane's best size must not hold a sash back.
    for (wxWindow* pane : std::initializer_list<wxWindow*>{browserNotebook_, infoBook_, parameterPanel_,
                                                           masterPreviewNotebook_, matrixMappingSplitter_,
                                                           keyboardMappingSplitter_, layerMappingSplitter_})
        if (pane)
            pane->SetMinSize(wxSize(20, 20));

    // Records one splitter's content for one mode without touching a window; treatSplitter carries
    // it out later. The sash starts at 0 and gets its real value from loadSetupData, from the
    // settings or the defaults.
    auto set = [](Configuration& c, int orientation, wxWindow* first, wxWindow* second, double gravity)
    {
        c.orientation = orientation;
        c.sash = 0;
        c.first = first;
        c.second = second;
        c.gravity = gravity;
    };
    auto both = [&](int index, int orientation, wxWindow* first, wxWindow* second, double gravity)
    {
        set(splitters_[index].mixer, orientation, first, second, gravity);
        set(splitters_[index].live, orientation, first, second, gravity);
    };
    wxSplitterWindow* s21 = splitters_[S21].splitter;
    wxSplitterWindow* s22 = splitters_[S22].splitter;
    wxSplitterWindow* s31 = splitters_[S31].splitter;
    wxSplitterWindow* s32 = splitters_[S32].splitter;
    wxSplitterWindow* s41 = splitters_[S41].splitter;
    wxSplitterWindow* s42 = splitters_[S42].splitter;
    // In both modes S1 holds S21 beside S22, and S31 holds S41 over S42. Mixer: S22 sets S31
    // beside S32, S41 has the parameters over the matrix, S42 the keyboard, S32 the master preview
    // over the layers. Live: S22 sets S31 over S32, S41 has the parameters beside the master
    // preview, S42 the matrix, S32 the keyboard. The layer splitter has no place in the live tree
    // and stays parked and hidden there.
    both(S1, wxSPLIT_VERTICAL, s21, s22, 0.2);
    // Gravity is the share of a size change that goes to the first pane. With 1.0 the browser
    // takes all of it and the info zone below keeps its height; with 0.0, as in the mixer's S32,
    // the layers below the master preview take it.
    both(S21, wxSPLIT_HORIZONTAL, browserNotebook_, infoBook_, 1.0);
    set(splitters_[S22].mixer, wxSPLIT_VERTICAL, s31, s32, 0.5);
    set(splitters_[S22].live, wxSPLIT_HORIZONTAL, s31, s32, 0.5);
    both(S31, wxSPLIT_HORIZONTAL, s41, s42, 0.5);
    set(splitters_[S32].mixer, wxSPLIT_HORIZONTAL, masterPreviewNotebook_, layerMappingSplitter_, 0.0);
    set(splitters_[S32].live, wxSPLIT_HORIZONTAL, keyboardMappingSplitter_, nullptr, 0.5);
    set(splitters_[S41].mixer, wxSPLIT_HORIZONTAL, parameterPanel_, matrixMappingSplitter_, 0.5);
    set(splitters_[S41].live, wxSPLIT_VERTICAL, parameterPanel_, masterPreviewNotebook_, 0.5);
    set(splitters_[S42].mixer, wxSPLIT_HORIZONTAL, keyboardMappingSplitter_, nullptr, 0.5);
    set(splitters_[S42].live, wxSPLIT_HORIZONTAL, matrixMappingSplitter_, nullptr, 0.5);

    // The trees recorded above have every area in its place, so docked is the state that matches
    // them.
    matrixState_ = keyboardState_ = browserState_ = LayoutState_Docked;
    detached_[0] = detached_[1] = nullptr;

    s41->Bind(wxEVT_SIZE, &LayoutManager::onS41Size, this);
    s32->Bind(wxEVT_SIZE, &LayoutManager::onS32Size, this);
    s32->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, &LayoutManager::onS32SashChanging, this);
    s22->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, &LayoutManager::onS22SashChanging, this);
    (void)s31;
    // A sash the user moved moves the panes: the window tells their new places.
    for (SplitterInfo& entry : splitters_)
        if (entry.splitter)
            entry.splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED,
                                 [this](wxSplitterEvent& event)
                                 {
                                     // Lets the splitter and other handlers see the event too.
                                     event.Skip();
                                     if (frame_)
                                         frame_->LogSettledLayout();
                                 });

    restoreWindowPositionSize();
    initialised_ = true;
}

// Areas that have had a window of their own are hidden through the setters, which first bring a
// floating one back into the main window. The flag is cleared last, because without it the setters
// would just note the state and move nothing.
void LayoutManager::Close()
{
    if (!initialised_)
        return;
    if (detached_[0])
        SetMatrixLayout(LayoutState_Hidden);
    if (detached_[1])
        SetKeyboardLayout(LayoutState_Hidden);
    initialised_ = false;
}

// Gives the index into parameterPerspective_: the mixer mode adds 1 and the mapping output adds 2,
// so mixer with mapping is 3 and live on its own displays is 0. Any other output uses slot 0 in
// both modes.
int LayoutManager::GetCurrentGlobalMode() const
{
    const int output = Preferences::Instance()->GetVideoMappingMode();
    if (output != DisplayOutputMode_OwnDisplays && output != DisplayOutputMode_Mapping)
        return 0;
    return (mode_ == ApplicationMode_Mixer ? 1 : 0) + (output == DisplayOutputMode_Mapping ? 2 : 0);
}

// Anything but the mixer mode gets the live configuration, also the -1 from before the first mode.
LayoutManager::Configuration& LayoutManager::current(SplitterInfo& info)
{
    return mode_ == ApplicationMode_Mixer ? info.mixer : info.live;
}

void LayoutManager::restoreWindowPositionSize()
{
    SetupData* settings = SetupData::Instance();
    // Used when a stored value is missing: a 1000 x 750 window that asks to be maximised.
    // maximizeAsked_ makes ApplyPendingSashes wait for the maximised size.
    auto maximizeDefault = [this]()
    {
        frame_->SetMinSize(wxSize(1000, 750));
        frame_->SetSize(wxSize(1000, 750));
        frame_->Maximize(true);
        maximizeAsked_ = true;
        frame_->Layout();
    };
    maximizeAsked_ = false;
    int px = 0, py = 0;
    if (!settings->ReadInt(L"FRAMEPOSITIONX", px) || !settings->ReadInt(L"FRAMEPOSITIONY", py))
    {
        maximizeDefault();
        return;
    }
    bool onScreen = false;
    int widths = 0;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
    {
        const wxRect d = wxDisplay(i).GetGeometry();
        widths += d.width;
        // The window's corner may lie up to 20 outside a display's left or top edge and must keep
        // 100 from the right and bottom ones. On a display at 0,0 of 1920 x 1080, x from -20 to
        // 1820 and y from -20 to 980 pass.
        if (d.x - 20 <= px && px <= d.x + d.width - 100 && d.y - 20 <= py && py <= d.y + d.height - 100)
            onScreen = true;
    }
    unsigned char bytes[8] = {};
    unsigned size = 8;
    std::wstring state;
    // The size is eight bytes, the width and then the height; a block of another length counts as
    // missing.
    if (!settings->Read(L"FRAMESIZE", bytes, size) || size != 8 ||
        !settings->ReadString(L"FRAMESTATE", state))
    {
        maximizeDefault();
        return;
    }
    auto int32 = [&bytes](int at)
    {
        // Puts four bytes together, lowest first, as saveSetupData takes them apart: E8 03 00 00
        // gives 1000. The casts come before the shifts, because a byte promoted to int and shifted
        // by 24 could reach the sign bit.
        return static_cast<int>(static_cast<unsigned>(bytes[at]) | static_cast<unsigned>(bytes[at + 1]) << 8 |
                                static_cast<unsigned>(bytes[at + 2]) << 16 |
                                static_cast<unsigned>(bytes[at + 3]) << 24);
    };
    // The size is used in any case, the position just when it lies on a display that is present
    // now; a window last seen on a removed display stays where the toolkit puts it.
    frame_->SetSize(wxSize(int32(0), int32(4)));
    if (onScreen)
        frame_->Move(px, py);
    if (state == L"MAXIMIZED")
    {
        frame_->SetMinSize(wxSize(1000, 750));
        frame_->SetSize(frame_->GetMinSize());
        // The window is moved first so that it is maximised on the display it was on. With
        // displays 3840 wide together, a stored x of 1920 gives 1940; with 1920 in all, 1920 + 100
        // is too far right and the present x stays.
        frame_->Move(widths > px + 100 ? px + 20 : frame_->GetPosition().x, 0);
        frame_->Maximize(true);
        maximizeAsked_ = true;
    }
    frame_->Layout();
}

// Has to run before the mode changes: mode_ still names the old mode here, so the sashes, states
// and perspectives go into that mode's slots. A layout that isn't ready has nothing worth keeping.
void LayoutManager::OnApplicationModeChanging()
{
    if (ready_)
        saveWindowState();
}

void LayoutManager::OnApplicationModeChanged()
{
    if (!initialised_)
        return;
    // From here to the end of the method the splitters pass through sizes and sashes that belong
    // to no layout. With the flag down, the size handlers don't correct them and setAreaLayout
    // doesn't save them.
    ready_ = false;
    if (DisplayerServiceWX* d = displayers())
    {
        // The displays are off while their windows change parents; Trigger switches them on again
        // after the rebuild.
        d->ActivateMaster(false);
        d->ActivatePreviews(false);
        d->ActivateVisualPreview(false);
    }
    if (mode_ == -1)
    {
        // First arrangement: the perspectives are taken as the window was built, before the
        // settings can alter them, so that ResetPerspective can return to them. The mode must be
        // known before the stored data is read and the mapping splitters are filled.
        saveDefaultPerspectives();
        mode_ = applicationMode();
        loadSetupData();
        sashesPending_ = true;
        OnMappingEditionModeChanged();
    }
    else
    {
        mode_ = applicationMode();
        SetChanged();
        NotifyObservers(nullptr);
    }
    // The minimum sizes are set before the splitters are split, since a splitter limits its sash
    // by them. In the live mode S41 is split side by side, so 360 is a width; S31 is split one
    // over the other, so 220 is a height.
    const int minimum = mode_ == ApplicationMode_Live ? 360 : 100;
    splitters_[S41].splitter->SetMinimumPaneSize(minimum);
    splitters_[S31].splitter->SetMinimumPaneSize(mode_ == ApplicationMode_Live ? 220 : 100);

    // The rebuild below makes a tree with everything docked, so the states are set to match.
    // restoreWindowState then goes through the setters, which move windows just where the stored
    // state differs from docked.
    matrixState_ = keyboardState_ = browserState_ = LayoutState_Docked;
    if (detached_[0])
        detached_[0]->Hide();
    if (detached_[1])
        detached_[1]->Hide();

    // Every pane and inner splitter is parked, hidden, beside the outer splitter and placed anew.
    wxWindow* park = splitters_[S1].splitter->GetParent();
    for (wxWindow* pane : std::initializer_list<wxWindow*>{browserNotebook_, infoBook_, parameterPanel_,
                                                           matrixMappingSplitter_, keyboardMappingSplitter_,
                                                           masterPreviewNotebook_, layerMappingSplitter_})
        if (pane)
        {
            pane->Hide();
            pane->Reparent(park);
        }
    // Starts after S1, which is the root in both modes and stays where it is. Unsplitting and
    // parking the others first means that no splitter still holds a pane that another one is about
    // to claim.
    for (int i = S21; i <= S42; ++i)
    {
        wxSplitterWindow* splitter = splitters_[i].splitter;
        if (splitter->IsSplit())
            splitter->Unsplit();
        splitter->Hide();
        splitter->Reparent(park);
    }
    for (SplitterInfo& info : splitters_)
        treatSplitter(info);
    // Runs while ready_ is still false, so a stored hidden or floating state is applied without
    // saving the half-built layout over the stored one.
    restoreWindowState(false);
    for (SplitterInfo& info : splitters_)
        info.splitter->UpdateSize();
    // Leaves the displays to the next Trigger instead of starting them amid the rebuild.
    pendingActivation_ = true;
    ready_ = true;
}

// Makes one splitter show what its configuration for the current mode says, whatever it held
// before. In any other mode the empty configuration applies and the splitter is just unsplit. Used
// for the whole tree on a mode change and for single splitters when an area is docked again.
void LayoutManager::treatSplitter(SplitterInfo& info)
{
    static Configuration none{wxSPLIT_VERTICAL, 0, nullptr, nullptr, 0.5};
    const Configuration& c =
        mode_ == ApplicationMode_Mixer ? info.mixer : (mode_ == ApplicationMode_Live ? info.live : none);
    wxSplitterWindow* splitter = info.splitter;
    if (splitter->IsSplit())
        splitter->Unsplit();
    if (!c.first)
        return;
    // A pane this splitter showed before goes out of sight, unless another splitter has already
    // taken it for the new mode (the keyboard area moves from one to another between the modes).
    if (wxWindow* old = splitter->GetWindow1();
        old && old != c.first && old != c.second && old->GetParent() == splitter)
        old->Hide();
    // A splitter can manage just its own children, so each pane is reparented before the split.
    c.first->Reparent(splitter);
    c.first->Show();
    if (c.second)
    {
        c.second->Reparent(splitter);
        c.second->Show();
        // A sash of 0, as Init records it, makes the toolkit split in the middle. The gravity is
        // set after the split, so that it governs later size changes.
        if (c.orientation == wxSPLIT_VERTICAL)
            splitter->SplitVertically(c.first, c.second, c.sash);
        else
            splitter->SplitHorizontally(c.first, c.second, c.sash);
        splitter->SetSashGravity(c.gravity);
    }
    else
        splitter->Initialize(c.first);
    splitter->Show();
}

// Slot 0 is the matrix, 1 the keyboard and 2 the browser, the order in which ResetPerspective
// reads them.
void LayoutManager::saveDefaultPerspectives()
{
    if (matrixNotebook_)
        defaultPerspective_[0] = bankPerspective(*matrixNotebook_);
    if (keyboardNotebook_)
        defaultPerspective_[1] = bankPerspective(*keyboardNotebook_);
    if (browserNotebook_)
        defaultPerspective_[2] = NotebookPerspective::Save(*browserNotebook_);
}

void LayoutManager::loadSetupData()
{
    SetupData* settings = SetupData::Instance();
    settings->ReadInt(L"LAYOUT_VERSION", version_);
    // This test just logs. The reset comes from the next one, which uses the stored layout for
    // exactly kLayoutVersion and takes the defaults for any other version.
    if (version_ <= 5)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Stored layout version is too old, layout will be reset");
    std::wstring sashes;
    if (version_ == kLayoutVersion && settings->ReadString(L"SPLITTERS", sashes))
    {
        int values[14];
        // A short text fills just the first n sashes and the others keep their values; a failed
        // scan gives a negative n and fills none.
        const int n =
            std::swscanf(sashes.c_str(), L"%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &values[0], &values[1],
                         &values[2], &values[3], &values[4], &values[5], &values[6], &values[7], &values[8],
                         &values[9], &values[10], &values[11], &values[12], &values[13]);
        // The first seven numbers belong to the mixer tree and the next seven to the live one, so
        // i = 9 is the live sash of splitters_[2].
        for (int i = 0; i < n && i < 14; ++i)
            (i < kSplitterCount ? splitters_[i].mixer : splitters_[i - kSplitterCount].live).sash = values[i];
        // Slot 1 takes the MIXER keys and slot 0 the SYNTH ones, which serve the live mode. The
        // floating perspectives and window placements are shared by both modes. The four parameter
        // perspectives follow the numbering of GetCurrentGlobalMode.
        store_[1].matrixDocked = readString(L"MIXERMATRIXVIEWDOCKEDPERSPECTIVE");
        store_[1].keyboardDocked = readString(L"MIXERKEYBOARDVIEWDOCKEDPERSPECTIVE");
        store_[1].browser = readString(L"MIXERBROWSERPERSPECTIVE_2");
        store_[0].matrixDocked = readString(L"SYNTHMATRIXVIEWDOCKEDPERSPECTIVE");
        store_[0].keyboardDocked = readString(L"SYNTHKEYBOARDVIEWDOCKEDPERSPECTIVE");
        store_[0].browser = readString(L"SYNTHBROWSERPERSPECTIVE_2");
        floatingPerspective_[0] = readString(L"MATRIXVIEWFLOATINGPERSPECTIVE");
        floatingPerspective_[1] = readString(L"KEYBOARDVIEWFLOATINGPERSPECTIVE");
        placement_[0] = readString(L"MATRIXDIALOGPARAMS");
        placement_[1] = readString(L"KEYBOARDDIALOGPARAMS");
        parameterPerspective_[0] = readString(L"INSTANT_SYNTH_PARAMETERPERSPECTIVE");
        parameterPerspective_[1] = readString(L"INSTANT_MIXER_PARAMETERPERSPECTIVE");
        parameterPerspective_[2] = readString(L"TESSAPLANAR_SYNTH_PARAMETERPERSPECTIVE");
        parameterPerspective_[3] = readString(L"TESSAPLANAR_MIXER_PARAMETERPERSPECTIVE");
        // Starts at false, so that an absent entry switches the variable off.
        bool latch = false;
        settings->ReadBool(L"LATCHMODE", latch);
        if (ControlVariable* variable = MasterControl::Instance()->FindVariable(MakeFourCC("LATC")))
            variable->SetFloat(latch ? 1.0f : 0.0f);
        // The audio devices are the preferences' alone: the AUDIO_* entries an earlier run left here
        // are not read (they undid the preferences a moment after the start).
        auto state = [settings](const wchar_t* key)
        {
            int value = 0;
            settings->ReadInt(key, value);
            return value;
        };
        store_[1].matrixState = state(L"MIXERMATRIXLAYOUT");
        store_[1].keyboardState = state(L"MIXERKEYBOARDLAYOUT");
        store_[0].matrixState = state(L"SYNTHMATRIXLAYOUT");
        store_[0].keyboardState = state(L"SYNTHKEYBOARDLAYOUT");
        store_[0].browserState = state(L"SYNTHBROWSERLAYOUT");
        store_[1].browserState = state(L"MIXERBROWSERLAYOUT");
        // Values below 0, and those of the other states, are left to the clamp in
        // restoreWindowState.
        if (store_[1].matrixState >= 3)
            store_[1].matrixState = LayoutState_Docked;
    }
    else
    {
        // The layout runs first, so that the default sashes are computed from the present client
        // size. They are provisional: the flag makes ApplyPendingSashes compute them again from
        // the final size.
        frame_->Layout();
        initDefaultSashPositions();
        defaultSashesPending_ = true;
        for (ModeStore& s : store_)
            s.matrixState = s.keyboardState = s.browserState = LayoutState_Docked;
    }
    version_ = kLayoutVersion;
}

// Example for a client area of 1600 x 900: L = 266, V = 185 (900 / 5 = 180 is too small), R = 715,
// half = 357, W2 = 1334 and Q = 333. The mixer then gets 266 for S1, 680 for S21, 1001 for S22,
// 715 for S31, 274 for S32 and 357 for S41.
void LayoutManager::initDefaultSashPositions()
{
    const wxSize client = splitters_[S1].splitter->GetClientSize();
    const int W = client.x, H = client.y;
    const int L = std::max(W / 6, 100);
    const int V = std::max(H / 5, 185);
    const int R = H - V;
    const int half = R / 2;
    const int W2 = W - L;
    const int Q = std::max(W2 / 4, 100);
    SplitterInfo* s = splitters_;
    s[S1].mixer.sash = L;
    s[S21].mixer.sash = H - 220;
    s[S22].mixer.sash = W2 - Q;
    s[S31].mixer.sash = R;
    // Three quarters of the column's width plus 25, the same height that onS32Size allows the
    // upper pane.
    s[S32].mixer.sash = (3 * Q) / 4 + 25;
    s[S41].mixer.sash = half;
    s[S1].live.sash = L;
    s[S21].live.sash = H - 220;
    s[S22].live.sash = R;
    s[S31].live.sash = half;
    // The pane on the right gets four thirds of the row's height, but at most about a third of the
    // width. With W2 = 1334 and half = 357 that is max(858, 889) = 889, leaving 445 for it.
    s[S41].live.sash = std::max(W2 - (4 * half) / 3, (2 * W2) / 3);
    s[S42].live.sash = (4 * half - 100) / 3;
}

// Copies the shown layout into the fields for the current mode; saveSetupData writes them to the
// settings. It has to run while mode_ and the area states still describe what is on the screen,
// because they choose the slots.
void LayoutManager::saveWindowState()
{
    if (mode_ != ApplicationMode_Live && mode_ != ApplicationMode_Mixer)
        return;
    // The host is the splitter that loses its split when the area leaves, chosen as in
    // setAreaLayout. Its sash was noted when it was unsplit, so for an area that isn't docked it
    // is skipped below and the noted value stands.
    const int matrixHost = mode_ == ApplicationMode_Mixer ? S41 : S31;
    const int keyboardHost = mode_ == ApplicationMode_Mixer ? S31 : S22;
    for (int i = 0; i < kSplitterCount; ++i)
    {
        if ((i == keyboardHost && keyboardState_ != LayoutState_Docked) ||
            (i == matrixHost && matrixState_ != LayoutState_Docked))
            continue;
        // An unsplit splitter has no sash of its own to keep.
        if (i == S1 && browserState_ != LayoutState_Docked)
            continue;
        if (splitters_[i].splitter->IsSplit())
            current(splitters_[i]).sash = splitters_[i].splitter->GetSashPosition();
    }
    if (parameterPanel_)
    {
        const std::wstring perspective = parameterPanel_->SavePerspective().ToStdWstring();
        // An empty answer doesn't replace the perspective stored earlier.
        if (!perspective.empty())
            parameterPerspective_[GetCurrentGlobalMode()] = perspective;
    }
    ModeStore& s = store();
    // A floating area's perspective goes to the slot shared by both modes, a docked one's to this
    // mode's store. A hidden area changes neither, so what was kept before it was hidden survives.
    if (matrixNotebook_)
    {
        if (matrixState_ == LayoutState_Floating)
            floatingPerspective_[0] = bankPerspective(*matrixNotebook_);
        else if (matrixState_ == LayoutState_Docked)
            s.matrixDocked = bankPerspective(*matrixNotebook_);
    }
    if (keyboardNotebook_)
    {
        if (keyboardState_ == LayoutState_Floating)
            floatingPerspective_[1] = bankPerspective(*keyboardNotebook_);
        else if (keyboardState_ == LayoutState_Docked)
            s.keyboardDocked = bankPerspective(*keyboardNotebook_);
    }
    if (browserNotebook_ && browserState_ == LayoutState_Docked)
        s.browser = NotebookPerspective::Save(*browserNotebook_);
    s.matrixState = matrixState_;
    s.keyboardState = keyboardState_;
    s.browserState = browserState_;
    // A window that is hidden at the moment is covered too, so its place is known when the area
    // floats again. The text has the form that parsePlacement reads: "100,100,600,300" is a window
    // at 100,100 of 600 x 300.
    for (int kind = 0; kind < 2; ++kind)
        if (detached_[kind])
        {
            const wxPoint p = detached_[kind]->GetPosition();
            const wxSize z = detached_[kind]->GetSize();
            wchar_t text[2048];
            std::swprintf(text, 2048, L"%d,%d,%d,%d", p.x, p.y, z.x, z.y);
            placement_[kind] = text;
        }
}

// Applies the current mode's stored state. With setSashes, for a window at its final size, each
// sash is set from the outside in and fitted; without it, the freshly split splitters simply take
// their stored sashes. The area states come first in both cases, because they decide which
// splitters are split at all.
void LayoutManager::restoreWindowState(bool setSashes)
{
    ModeStore& s = store();
    // A number outside 0 to 2 from the settings counts as docked.
    auto clamp = [](int state)
    { return state >= 0 && state <= 2 ? static_cast<LayoutState>(state) : LayoutState_Docked; };
    SetMatrixLayout(clamp(s.matrixState));
    SetKeyboardLayout(clamp(s.keyboardState));
    SetBrowserLayout(clamp(s.browserState));
    if (setSashes)
    {
        for (int i = 0; i < kSplitterCount; ++i)
        {
            wxSplitterWindow* splitter = splitters_[i].splitter;
            if (i == S21)
            {
                splitter->UpdateSize();
                // S21 doesn't use its stored sash here: the info zone below it gets 220 whatever
                // the window's height. A client height of 900 puts the sash at 680.
                splitter->SetSashPosition(splitter->GetClientSize().y - 220);
                continue;
            }
            int sash = current(splitters_[i]).sash;
            if (mode_ == ApplicationMode_Mixer && i == S22)
            {
                // Keeps at least 320 for the mixer's right column when the window is narrower than
                // at the last save. With F = 1600, s1 = 266, g = 10 and a stored sash of 1100,
                // just 224 would be left, so the sash becomes 1004. If even that would be
                // negative, the stored value stays.
                const int F = frame_->GetSize().x;
                const int s1 = splitters_[S1].splitter->GetSashPosition();
                const int g = splitters_[S1].splitter->GetSashSize() + splitter->GetSashSize();
                if (F - s1 - g - sash <= 319)
                {
                    const int fitted = F - 320 - s1 - g;
                    if (fitted >= 0)
                        sash = fitted;
                }
            }
            // Outer splitters come first: each inner one has its new size before its sash is set,
            // so that its gravity does not move the sash again.
            splitter->UpdateSize();
            if (splitter->IsSplit())
                splitter->SetSashPosition(sash);
            // Gives the panes their new sizes now, so that the next splitter inwards starts from
            // them.
            splitter->UpdateSize();
        }
    }
    else
    {
        // The splitters were placed anew: they take their stored sashes.
        for (int i = 0; i < kSplitterCount; ++i)
            if (splitters_[i].splitter->IsSplit())
                splitters_[i].splitter->SetSashPosition(
                    i == S21 ? splitters_[i].splitter->GetClientSize().y - 220 : current(splitters_[i]).sash);
    }
    if (parameterPanel_)
    {
        parameterPanel_->UpdateNotebookTabs();
        const std::wstring& perspective = parameterPerspective_[GetCurrentGlobalMode()];
        if (!perspective.empty())
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Load Perspective... ");
            parameterPanel_->LoadPerspective(wxString(perspective));
        }
    }
    // Without a stored perspective the browser keeps the pages as they are.
    if (browserNotebook_ && !s.browser.empty())
        NotebookPerspective::Load(*browserNotebook_, s.browser);
    if (matrixNotebook_)
    {
        const std::wstring& p =
            matrixState_ == LayoutState_Floating ? floatingPerspective_[0] : s.matrixDocked;
        if (matrixState_ != LayoutState_Hidden && !p.empty())
            loadBankPerspective(*matrixNotebook_, p);
    }
    if (keyboardNotebook_)
    {
        const std::wstring& p =
            keyboardState_ == LayoutState_Floating ? floatingPerspective_[1] : s.keyboardDocked;
        if (keyboardState_ != LayoutState_Hidden && !p.empty())
            loadBankPerspective(*keyboardNotebook_, p);
    }
}

void LayoutManager::SetMatrixLayout(LayoutState state)
{
    setAreaLayout(0, state);
}

void LayoutManager::SetKeyboardLayout(LayoutState state)
{
    setAreaLayout(1, state);
}

// Kind 0 is the matrix and 1 the keyboard. Before Init, or outside the two modes, the state is
// just noted, since there is no tree to change. Otherwise a change first saves what is shown, then
// takes the area out of its own window if it has one, and then builds the new state. The frame is
// told in each case, even when the state stays the same.
void LayoutManager::setAreaLayout(int kind, LayoutState state)
{
    if (!initialised_ || (mode_ != ApplicationMode_Live && mode_ != ApplicationMode_Mixer))
    {
        (kind == 0 ? matrixState_ : keyboardState_) = state;
        if (frame_)
            kind == 0 ? frame_->updateUIFromMatrixBank() : frame_->updateUIFromKeyboardBank();
        return;
    }
    LayoutState& currentState = kind == 0 ? matrixState_ : keyboardState_;
    // An area hidden from its own window goes back into the main window first: its splitters are
    // then as when a docked area is hidden. (Straight from the window, the area's home splitter was
    // shown again out of its host's sight: the area stayed on screen, marked hidden.)
    if (currentState == LayoutState_Floating && state == LayoutState_Hidden)
        setAreaLayout(kind, LayoutState_Docked);
    LXSplitterWindow* mapping = kind == 0 ? matrixMappingSplitter_ : keyboardMappingSplitter_;
    BankViewNotebook* notebook = kind == 0 ? matrixNotebook_ : keyboardNotebook_;
    // Home holds the area's mapping splitter; unsplitting the host hides the area.
    const int home = kind == 0 ? (mode_ == ApplicationMode_Mixer ? S41 : S42)
                               : (mode_ == ApplicationMode_Mixer ? S42 : S32);
    // In the live mode the matrix has S42 as home and S31 as host: unsplitting S31 takes S42 out
    // of sight with the matrix in it, and S41 fills the space. In the mixer mode S41 is both, and
    // the parameters fill it.
    const int host = kind == 0 ? (mode_ == ApplicationMode_Mixer ? S41 : S31)
                               : (mode_ == ApplicationMode_Mixer ? S31 : S22);
    if (state != currentState)
    {
        // Has to come before currentState changes: the old state decides which perspective slot
        // and which sashes are saved.
        if (ready_)
            saveWindowState();
        if (currentState == LayoutState_Floating)
        {
            // Brings the mapping splitter back from the area's own window into its home before
            // that window is hidden; as its child it would go out of sight too.
            treatSplitter(splitters_[home]);
            if (detached_[kind])
                detached_[kind]->Hide();
        }
        currentState = state;
        wxSplitterWindow* hostSplitter = splitters_[host].splitter;
        // The host keeps the sash it had and lets the area's side go (in the mixer-mode matrix
        // host, which is also its home, that side is the mapping splitter itself).
        auto unsplitHost = [&]()
        {
            if (!hostSplitter->IsSplit())
                return;
            // Noted now, because an unsplit splitter has no sash to read; docking sets this value
            // again.
            current(splitters_[host]).sash = hostSplitter->GetSashPosition();
            const Configuration& c = current(splitters_[host]);
            wxWindow* areaSide = host == home ? static_cast<wxWindow*>(mapping) : splitters_[home].splitter;
            // The toolkit can take away just a window that the splitter really holds, so the
            // second pane is used if the expected one isn't in the configuration.
            if (areaSide != c.first && areaSide != c.second)
                areaSide = c.second;
            hostSplitter->Unsplit(areaSide);
        };
        const std::wstring& docked = kind == 0 ? store().matrixDocked : store().keyboardDocked;
        switch (state)
        {
        case LayoutState_Docked:
            treatSplitter(splitters_[host]);
            if (host != home && splitters_[host].splitter->GetWindow1() != splitters_[home].splitter &&
                splitters_[host].splitter->GetWindow2() != splitters_[home].splitter)
                treatSplitter(splitters_[home]);
            // The size is brought up to date first, since the splitter limits a new sash by the
            // size it has.
            hostSplitter->UpdateSize();
            if (hostSplitter->IsSplit())
                hostSplitter->SetSashPosition(current(splitters_[host]).sash);
            if (!docked.empty() && notebook)
                loadBankPerspective(*notebook, docked);
            if (kind == 1 && notebook)
                notebook->Refresh();
            break;
        case LayoutState_Hidden:
            unsplitHost();
            break;
        case LayoutState_Floating:
        {
            // Read while the area is still laid out in the main window; it serves as the size of
            // the new window if no placement is stored.
            const wxSize size = mapping->GetClientSize();
            unsplitHost();
            // Made at the first floating and then kept, shown and hidden as the state changes.
            if (!detached_[kind])
                detached_[kind] = new LXBankViewFrame(*this, kind, frame_,
                                                      kind == 0 ? wxS("Matrix Banks") : wxS("Keyboard Banks"),
                                                      wxPoint(100, 100), size);
            LXBankViewFrame* window = detached_[kind];
            // Taken out before it gets another parent, or the splitter would go on managing a pane
            // that is no longer its child.
            if (splitters_[home].splitter->IsSplit() && splitters_[home].splitter->GetWindow2() == mapping)
                splitters_[home].splitter->Unsplit(mapping);
            mapping->Reparent(window);
            mapping->Show();
            int values[4];
            const int parsed = parsePlacement(placement_[kind], values);
            // Without a complete placement the keyboard also starts from its docked perspective
            // rather than the floating one.
            if (kind == 1 && parsed != 4)
                floatingPerspective_[1] = store().keyboardDocked;
            if (!placement_[kind].empty() && (kind == 0 || parsed == 4))
                window->SetSize(values[0], values[1], values[2], values[3]);
            else
            {
                // Reached with an empty placement, as ResetPerspective leaves it: the window takes
                // the size the area had when docked.
                window->SetClientSize(size);
                window->Centre();
            }
            if (kind == 1 && !floatingPerspective_[1].empty() && notebook)
                loadBankPerspective(*notebook, floatingPerspective_[1]);
            window->Show();
            // The window's own size handler fits its child after a delay; this gives the area its
            // size right away.
            mapping->SetSize(window->GetClientSize());
            if (kind == 0 && !floatingPerspective_[0].empty() && notebook)
                loadBankPerspective(*notebook, floatingPerspective_[0]);
            break;
        }
        }
    }
    if (frame_)
        kind == 0 ? frame_->updateUIFromMatrixBank() : frame_->updateUIFromKeyboardBank();
}

// The state is noted even before Init, and the windows follow just in the two modes. S21, which
// holds the browser and the info zone, leaves or returns to S1 as a whole, so the info zone goes
// with the browser.
void LayoutManager::SetBrowserLayout(LayoutState state)
{
    if (state == browserState_)
        return;
    browserState_ = state;
    if (!initialised_ || (mode_ != ApplicationMode_Live && mode_ != ApplicationMode_Mixer))
        return;
    wxSplitterWindow* s1 = splitters_[S1].splitter;
    wxSplitterWindow* s21 = splitters_[S21].splitter;
    wxSplitterWindow* s22 = splitters_[S22].splitter;
    wxSplitterWindow* s31 = splitters_[S31].splitter;
    if (state == LayoutState_Hidden)
    {
        // Both values are read before S1 is unsplit, when they still describe the layout; the sash
        // is what docking uses to split S1 again.
        sashPosition_ = s1->GetSashPosition();
        outputPanelSize_ = s31->GetSize().x - s31->GetSashPosition();
        if (s1->IsSplit())
            s1->Unsplit(s21);
        s21->Hide();
        s1->Initialize(s22);
        s1->UpdateSize();
        if (s31->GetSplitMode() == wxSPLIT_VERTICAL)
            s31->SetSashPosition(s31->GetSize().x - outputPanelSize_);
    }
    else if (state == LayoutState_Docked)
    {
        // S21 may have another parent by now, for example after a mode change, and must be a child
        // of S1 before the split.
        s21->Reparent(s1);
        s21->Show();
        if (!s1->IsSplit())
            s1->SplitVertically(s21, s22, sashPosition_);
        s1->UpdateSize();
        // The same fixed 220 for the info zone as in restoreWindowState.
        s21->SetSashPosition(s21->GetClientSize().y - 220);
    }
    if (frame_)
        frame_->updateUIFromBrowserLayout();
}

void LayoutManager::OnMappingEditionModeChanged()
{
    const int mode = applicationMappingEditionMode();
    // The user switched learning on or off (not the first arrangement of a mode).
    const bool switched = mappingEditionMode_ >= 0 && mappingEditionMode_ != mode;
    // The page with index 4 is selected below, so at least five pages are needed.
    if (browserNotebook_ && browserNotebook_->GetPageCount() > 4)
    {
        // Going from no learning to learning notes the shown page and selects page 4; going back
        // selects the noted one. From mode 0 to 2 and back with page 1 open, the pages are 1, 4
        // and 1. A change between two learning modes leaves the page alone. The -1 of the first
        // arrangement counts as no learning.
        if (mappingEditionMode_ <= 0 && mode != 0)
        {
            browserPage_ = browserNotebook_->GetSelection();
            browserNotebook_->SetSelection(4);
        }
        else if (mappingEditionMode_ > 0 && mode == 0 && browserPage_ >= 0)
            browserNotebook_->SetSelection(browserPage_);
    }
    mappingEditionMode_ = mode;
    if (!matrixMappingSplitter_ || !keyboardMappingSplitter_ || !layerMappingSplitter_)
        return;
    // The bank strips always stand over their notebooks: their buttons choose the bank. The
    // layer mapping book shows only while learning.
    auto strip = [](LXSplitterWindow* splitter, wxWindow* book, wxWindow* notebook)
    {
        if (!book || !notebook)
            return;
        book->Reparent(splitter);
        notebook->Reparent(splitter);
        book->Show();
        notebook->Show();
        // A splitter that is already split refuses another split, and this method runs again at
        // each change of the mode.
        if (splitter->IsSplit())
            splitter->Unsplit();
        splitter->SplitHorizontally(book, notebook, kBankStripHeight);
        splitter->UpdateSize();
    };
    strip(matrixMappingSplitter_, matrixMappingBook_, matrixNotebook_);
    strip(keyboardMappingSplitter_, keyboardMappingBook_, keyboardNotebook_);
    if (layerMappingBook_ && layerPreviewNotebook_)
    {
        // The layer splitter is taken apart first and refilled with one pane or two, so the result
        // doesn't depend on the mode before.
        if (layerMappingSplitter_->IsSplit())
            layerMappingSplitter_->Unsplit();
        layerPreviewNotebook_->Reparent(layerMappingSplitter_);
        layerPreviewNotebook_->Show();
        if (mode != 0)
        {
            layerMappingBook_->Reparent(layerMappingSplitter_);
            layerMappingBook_->Show();
            layerMappingSplitter_->SplitHorizontally(layerMappingBook_, layerPreviewNotebook_, 70);
        }
        else
        {
            // Parked beside the outer splitter: the main window keeps its one child.
            layerMappingBook_->Hide();
            layerMappingBook_->Reparent(splitters_[S1].splitter ? splitters_[S1].splitter->GetParent()
                                                                : frame_);
            layerMappingSplitter_->Initialize(layerPreviewNotebook_);
        }
        layerMappingSplitter_->UpdateSize();
    }
    if (parameterPanel_)
        parameterPanel_->HideSpecialMappingParameters(mode == 0);
    // The layer mapping book came or went and the browser shows another page.
    if (switched && frame_)
        frame_->LogSettledLayout();
}

// Until the sashes have been applied the splitters show passing sizes, so nothing is read from
// them. The settings are then written from the fields, which still hold what was loaded.
void LayoutManager::SavePerspective()
{
    if (!initialised_)
        return;
    if (layoutApplied_)
        saveWindowState();
    saveSetupData();
}

void LayoutManager::saveSetupData()
{
    SetupData* settings = SetupData::Instance();
    // Default sashes that have not reached the shown window yet are those of a passing size (the
    // window's normal size before the window manager maximised it), not a layout: they are not
    // stored, and a run that reads the store before this one stores a layout it showed (a second
    // run beside this one, or the next one after a crash) lays out the default one as well.
    const bool sashesKnown = layoutApplied_ || !defaultSashesPending_;
    if (sashesKnown)
        settings->SaveInt(L"LAYOUT_VERSION", kLayoutVersion);
    // The window's own place follows the same rule: before the layout is applied, the size may be
    // the one from before maximising.
    if (layoutApplied_)
    {
        settings->SaveString(L"FRAMESTATE", frame_->IsMaximized() ? L"MAXIMIZED" : L"NORMAL");
        const wxPoint position = frame_->GetPosition();
        const wxSize size = frame_->GetSize();
        settings->SaveInt(L"FRAMEPOSITIONX", position.x);
        settings->SaveInt(L"FRAMEPOSITIONY", position.y);
        unsigned char bytes[8];
        for (int i = 0; i < 4; ++i)
        {
            // Lowest byte first, the width in bytes 0 to 3 and the height in 4 to 7: 1000 becomes
            // E8 03 00 00. restoreWindowPositionSize reads this order whatever the machine's own
            // is.
            bytes[i] = static_cast<unsigned char>((static_cast<unsigned>(size.x) >> (8 * i)) & 0xff);
            bytes[4 + i] = static_cast<unsigned char>((static_cast<unsigned>(size.y) >> (8 * i)) & 0xff);
        }
        settings->Save(L"FRAMESIZE", bytes, 8);
    }
    if (sashesKnown)
    {
        wchar_t sashes[1024];
        const SplitterInfo* s = splitters_;
        // The order is part of the stored format: the seven mixer sashes and then the seven live
        // ones, as loadSetupData reads them. A change here needs one there and another
        // kLayoutVersion, or old texts would be misread.
        std::swprintf(sashes, 1024, L"%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", s[0].mixer.sash,
                      s[1].mixer.sash, s[2].mixer.sash, s[3].mixer.sash, s[4].mixer.sash, s[5].mixer.sash,
                      s[6].mixer.sash, s[0].live.sash, s[1].live.sash, s[2].live.sash, s[3].live.sash,
                      s[4].live.sash, s[5].live.sash, s[6].live.sash);
        settings->SaveString(L"SPLITTERS", sashes);
    }
    settings->SaveString(L"MIXERMATRIXVIEWDOCKEDPERSPECTIVE", store_[1].matrixDocked);
    settings->SaveString(L"SYNTHMATRIXVIEWDOCKEDPERSPECTIVE", store_[0].matrixDocked);
    settings->SaveString(L"MIXERKEYBOARDVIEWDOCKEDPERSPECTIVE", store_[1].keyboardDocked);
    settings->SaveString(L"SYNTHKEYBOARDVIEWDOCKEDPERSPECTIVE", store_[0].keyboardDocked);
    settings->SaveString(L"MIXERBROWSERPERSPECTIVE_2", store_[1].browser);
    settings->SaveString(L"SYNTHBROWSERPERSPECTIVE_2", store_[0].browser);
    settings->SaveString(L"MATRIXVIEWFLOATINGPERSPECTIVE", floatingPerspective_[0]);
    settings->SaveString(L"KEYBOARDVIEWFLOATINGPERSPECTIVE", floatingPerspective_[1]);
    settings->SaveString(L"MATRIXDIALOGPARAMS", placement_[0]);
    settings->SaveString(L"KEYBOARDDIALOGPARAMS", placement_[1]);
    settings->SaveString(L"INSTANT_SYNTH_PARAMETERPERSPECTIVE", parameterPerspective_[0]);
    settings->SaveString(L"INSTANT_MIXER_PARAMETERPERSPECTIVE", parameterPerspective_[1]);
    settings->SaveString(L"TESSAPLANAR_SYNTH_PARAMETERPERSPECTIVE", parameterPerspective_[2]);
    settings->SaveString(L"TESSAPLANAR_MIXER_PARAMETERPERSPECTIVE", parameterPerspective_[3]);
    settings->SaveInt(L"MIXERMATRIXLAYOUT", store_[1].matrixState);
    settings->SaveInt(L"MIXERKEYBOARDLAYOUT", store_[1].keyboardState);
    settings->SaveInt(L"MIXERBROWSERLAYOUT", store_[1].browserState);
    settings->SaveInt(L"SYNTHMATRIXLAYOUT", store_[0].matrixState);
    settings->SaveInt(L"SYNTHKEYBOARDLAYOUT", store_[0].keyboardState);
    settings->SaveInt(L"SYNTHBROWSERLAYOUT", store_[0].browserState);
    bool latch = false;
    // The variable holds a float; anything above 0.5 is stored as on.
    if (ControlVariable* variable = MasterControl::Instance()->FindVariable(MakeFourCC("LATC")))
        latch = variable->GetFloat() > 0.5f;
    settings->SaveBool(L"LATCHMODE", latch);
}

void LayoutManager::LoadPerspective()
{
    if (!initialised_)
        return;
    // The window gets its size before the data is loaded, because default sashes would be computed
    // from that size.
    restoreWindowPositionSize();
    loadSetupData();
    restoreWindowState(false);
}

void LayoutManager::ResetPerspective()
{
    if (!initialised_)
        return;
    version_ = kLayoutVersion;
    // Docking comes before the default sashes: each setter that changes a matrix or keyboard state
    // first saves the shown sashes into the fields and would overwrite the defaults. The last call
    // finds the fields reset and sets the sashes by them.
    SetMatrixLayout(LayoutState_Docked);
    SetKeyboardLayout(LayoutState_Docked);
    SetBrowserLayout(LayoutState_Docked);
    initDefaultSashPositions();
    for (ModeStore& s : store_)
    {
        s.matrixDocked = defaultPerspective_[0];
        s.keyboardDocked = defaultPerspective_[1];
        s.browser = defaultPerspective_[2];
        s.matrixState = s.keyboardState = LayoutState_Docked;
    }
    floatingPerspective_[0] = defaultPerspective_[0];
    floatingPerspective_[1] = defaultPerspective_[1];
    // An empty placement makes the next floating window open centred at the docked size.
    placement_[0].clear();
    placement_[1].clear();
    restoreWindowState(true);
}

// Returns false just when nothing is pending. It returns true while it still waits and also on the
// call that applies the sashes, so a caller that repeats it gets false one call later.
bool LayoutManager::ApplyPendingSashes()
{
    if (!sashesPending_)
        return false;
    // Until the window is on the screen its sizes are not the ones the sashes are meant for.
    if (!ready_ || !frame_->IsShownOnScreen())
        return true;
    // A window that asked to be maximised shows at its normal size first, until the window manager
    // (on a busy machine a while later) maximises it: sashes set before would then move with
    // their gravity. A window manager that keeps it at its normal size gets them after a while.
    const double now = TimeService::Instance()->GetTime();
    // A negative value means the window hasn't been seen on the screen yet; both waits below are
    // counted from this first sight.
    if (shownAt_ < 0.0)
        shownAt_ = now;
    if (maximizeAsked_ && !frame_->IsMaximized() && now - shownAt_ < kMaximizeWait)
        return true;
    // Nor until the maximised size has come: the toolkit may know the window maximised before its
    // new size reaches it (a notice box shown at the start and answered at once leaves it so), and
    // sashes set at the normal size would then be pushed about by their gravity. A maximised
    // window fills the work area of its display, or nearly.
    if (maximizeAsked_ && now - shownAt_ < kMaximizeWait)
    {
        const wxRect area = wxDisplay(frame_).GetClientArea();
        const wxSize size = frame_->GetSize();
        // For a work area of 1920 x 1040 the window must have reached 1728 x 936.
        if (size.x < area.width * 9 / 10 || size.y < area.height * 9 / 10)
            return true;
    }
    // Nor while the panes have no size yet: on its way to the maximised size the window may pass
    // through a layout where they have none, and sashes (or the default ones, computed from the
    // sizes) set then would be nonsense. The window's minimum size keeps a settled layout larger;
    // a toolkit that never gives the panes a size gets the sashes after a while all the same.
    if (wxSplitterWindow* outer = splitters_[S1].splitter)
    {
        const wxSize size = outer->GetClientSize();
        if ((size.x < 200 || size.y < 200) && now - shownAt_ < kPaneSizeWait)
            return true;
    }
    sashesPending_ = false;
    // From now on SavePerspective reads the layout from the windows.
    layoutApplied_ = true;
    // The first defaults came from a passing size, so they are computed again now that the size is
    // final. Stored sashes are left as loaded.
    if (defaultSashesPending_)
        initDefaultSashPositions();
    defaultSashesPending_ = false;
    restoreWindowState(true);
    std::wstring text;
    for (SplitterInfo& info : splitters_)
    {
        info.splitter->UpdateSize();
        const wxSize size = info.splitter->GetClientSize();
        wchar_t one[96];
        // One entry is the sash, the client size and the wanted sash, as in " 266/1600x900(266)",
        // with -1 as the first number for an unsplit splitter. A difference between the two sashes
        // shows that a limit or a fit moved it.
        std::swprintf(one, 96, L" %d/%dx%d(%d)",
                      info.splitter->IsSplit() ? info.splitter->GetSashPosition() : -1, size.x, size.y,
                      current(info).sash);
        text += one;
    }
    const wxSize window = frame_->GetSize();
    Trace::UserLog(__FILE_NAME__, __LINE__,
                   L"Layout of the %ls mode: matrix %d, keyboard %d, browser %d, sashes%ls, window %dx%d%ls",
                   mode_ == ApplicationMode_Mixer ? L"mixer" : L"live", matrixState_, keyboardState_,
                   browserState_, text.c_str(), window.x, window.y,
                   frame_->IsMaximized() ? L" maximised" : L"");
    return true;
}

// The displayers are notified at each call, but the activation happens once after each mode
// change: the flag is cleared before the displays are switched on. The previews are switched on in
// the mixer mode alone.
void LayoutManager::Trigger()
{
    if (DisplayerServiceWX* d = displayers())
        d->NotifyShownOnScreen();
    if (!pendingActivation_)
        return;
    pendingActivation_ = false;
    if (DisplayerServiceWX* d = displayers())
    {
        d->ActivateMaster(true);
        d->ActivatePreviews(mode_ == ApplicationMode_Mixer);
        d->ActivateVisualPreview(true);
    }
}

void LayoutManager::onS41Size(wxSizeEvent& event)
{
    // Without Skip the splitter's own size handler wouldn't run and its panes would keep their old
    // sizes.
    event.Skip();
    if (!ready_ || mode_ != ApplicationMode_Live)
        return;
    wxSplitterWindow* s = splitters_[S41].splitter;
    if (!s->IsSplit())
        return;
    const wxSize size = event.GetSize();
    // Caps the width of the master preview on the right by the height. For 1200 x 400 the limit is
    // 500; a sash at 600 leaves 600, so it moves to 700. A narrower preview is left alone.
    const int limit = (4 * size.y - 100) / 3;
    if (limit < size.x - s->GetSashPosition())
        s->SetSashPosition(size.x - limit);
}

void LayoutManager::onS32Size(wxSizeEvent& event)
{
    event.Skip();
    if (!ready_ || mode_ != ApplicationMode_Mixer)
        return;
    wxSplitterWindow* s = splitters_[S32].splitter;
    if (!s->IsSplit())
        return;
    const wxSize size = event.GetSize();
    // For a size of 400 x 600 this gives 325, then 280 so that 320 remain for the layers; a sash
    // at 300 moves up to 280. The floor of 80 comes last and wins in a short window. The sash is
    // never moved down here.
    int a = (3 * size.x) / 4 + 25;
    a = std::min(a, std::max(size.y - 320, 1));
    a = std::max(a, 80);
    if (a < s->GetSashPosition())
        s->SetSashPosition(a);
}

void LayoutManager::onS32SashChanging(wxSplitterEvent& event)
{
    event.Skip();
    if (!ready_ || mode_ != ApplicationMode_Mixer)
        return;
    const int h = splitters_[S32].splitter->GetSize().y;
    // Holds a drag to the range that onS32Size keeps. At a height of 600, 350 becomes 280 and 30
    // becomes 80. At a height of 350 the upper limit would be 30, and the floor of 80 wins.
    int position = std::min(event.GetSashPosition(), std::max(h - 320, 1));
    if (position <= 79)
        position = 80;
    event.SetSashPosition(position);
}

void LayoutManager::onS22SashChanging(wxSplitterEvent& event)
{
    event.Skip();
    if (!ready_ || mode_ != ApplicationMode_Mixer)
        return;
    const int width = splitters_[S22].splitter->GetSize().x;
    // Keeps 320 for the right column during a drag, as restoreWindowState does for a stored sash:
    // at a width of 1000, a sash dragged to 750 is held at 680.
    if (width - event.GetSashPosition() <= 319)
        event.SetSashPosition(width - 320);
}
