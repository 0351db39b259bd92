#pragma once

#include <memory>
#include "Model/ApplicationModes.h"
#include <string>

#include <boost/container/small_vector.hpp>

#include <wx/frame.h>

#include "Framework/ObservableBase.h"
#include "Framework/T_Singleton.h"

class BankViewNotebook;
class InfoSourcePreviewBook;
class LXFrame;
class LXSplitterWindow;
class LayoutManager;
class ParameterPanel;
class ZelAUINoteBook;
class wxSplitterEvent;
class wxSplitterWindow;
class wxWindow;

// Where a bank area or the browser column is.
enum LayoutState : int
{
    LayoutState_Docked = 0,
    LayoutState_Floating = 1, // bank areas only
    LayoutState_Hidden = 2
};

// The detached window of a bank area. Lays itself out only once its size has settled, and
// closing it hides the area (the window stays for the next time the area floats).
class LXBankViewFrame : public wxFrame
{
public:
    LXBankViewFrame(LayoutManager& owner, int kind, wxWindow* parent, const wxString& title,
                    const wxPoint& position, const wxSize& size);
    int GetKind() const { return kind_; }

private:
    void onSize(wxSizeEvent& event);
    void onClose(wxCloseEvent& event);
    void onIdle(wxIdleEvent& event);

    LayoutManager& owner_;
    int kind_; // 0 matrix, 1 keyboard
    std::unique_ptr<wxSize> pendingLayout_;
    double pendingTime_ = 0.0;
};

// Arranges the panes of the main window in the seven splitters for the live and mixer modes,
// shows, hides or detaches the bank areas and the browser column, makes room for the mapping
// books in learn mode, limits some sash moves and keeps all of it (with the window's place and the
// latch) in the settings; the audio devices are the preferences'. Notifies its observers (without data) when
// the application mode changes after the first time. UI thread only.
class LayoutManager : public T_Singleton<LayoutManager>,
                      public ObservableBase<boost::container::small_vector<Observer*, 16>>
{
public:
    LayoutManager();
    ~LayoutManager() override;

    void Init(LXFrame* frame);
    void Close();

    void OnApplicationModeChanging();
    void OnApplicationModeChanged();
    void OnMappingEditionModeChanged();

    void SetMatrixLayout(LayoutState state);
    void SetKeyboardLayout(LayoutState state);
    void SetBrowserLayout(LayoutState state);
    LayoutState GetMatrixLayout() const { return matrixState_; }
    LayoutState GetKeyboardLayout() const { return keyboardState_; }
    LayoutState GetBrowserLayout() const { return browserState_; }

    void SavePerspective();
    void LoadPerspective();
    void ResetPerspective();
    void Trigger();
    // Once the main window has its size on the screen: the sashes of the first arrangement
    // (stored or computed) are set in pixels of that size. The window calls it after laying out;
    // true when it moved sashes (the window then lays out again once the toolkit placed them).
    bool ApplyPendingSashes();
    void FreezeAll() {}
    void ThawAll() {}

    bool IsInitialised() const { return initialised_; }
    bool IsReady() const { return ready_; }
    int GetLayoutVersion() const { return version_; }
    // A splitter by its place in the persisted order (S1, S21, S22, S31, S32, S41, S42).
    wxSplitterWindow* GetSplitter(int index) const;

    static constexpr int kSplitterCount = 7;
    static constexpr int kLayoutVersion = 6;

private:
    struct Configuration
    {
        int orientation = 0; // wxSPLIT_VERTICAL or wxSPLIT_HORIZONTAL
        int sash = 0;
        wxWindow* first = nullptr;
        wxWindow* second = nullptr;
        double gravity = 0.5;
    };
    struct SplitterInfo
    {
        wxSplitterWindow* splitter = nullptr;
        Configuration mixer;
        Configuration live;
    };
    // Everything kept per mode (0 live, 1 mixer).
    struct ModeStore
    {
        std::wstring matrixDocked;
        std::wstring keyboardDocked;
        std::wstring browser;
        int matrixState = LayoutState_Docked;
        int keyboardState = LayoutState_Docked;
        int browserState = LayoutState_Docked;
    };

    enum SplitterIndex
    {
        S1 = 0,
        S21,
        S22,
        S31,
        S32,
        S41,
        S42
    };

    void saveWindowState();
    void restoreWindowState(bool setSashes);
    void restoreWindowPositionSize();
    void loadSetupData();
    void saveSetupData();
    void initDefaultSashPositions();
    void treatSplitter(SplitterInfo& info);
    void saveDefaultPerspectives();
    int GetCurrentGlobalMode() const;
    Configuration& current(SplitterInfo& info);
    ModeStore& store() { return store_[mode_ == ApplicationMode_Mixer ? 1 : 0]; }
    void setAreaLayout(int kind, LayoutState state);
    void onS41Size(wxSizeEvent& event);
    void onS32Size(wxSizeEvent& event);
    void onS32SashChanging(wxSplitterEvent& event);
    void onS22SashChanging(wxSplitterEvent& event);

    LXFrame* frame_ = nullptr;
    SplitterInfo splitters_[kSplitterCount];
    ZelAUINoteBook* browserNotebook_ = nullptr;
    InfoSourcePreviewBook* infoBook_ = nullptr;
    ParameterPanel* parameterPanel_ = nullptr;
    ZelAUINoteBook* masterPreviewNotebook_ = nullptr;
    ZelAUINoteBook* layerPreviewNotebook_ = nullptr;
    BankViewNotebook* matrixNotebook_ = nullptr;
    BankViewNotebook* keyboardNotebook_ = nullptr;
    ZelAUINoteBook* matrixMappingBook_ = nullptr;
    ZelAUINoteBook* keyboardMappingBook_ = nullptr;
    ZelAUINoteBook* layerMappingBook_ = nullptr;
    LXSplitterWindow* matrixMappingSplitter_ = nullptr;
    LXSplitterWindow* keyboardMappingSplitter_ = nullptr;
    LXSplitterWindow* layerMappingSplitter_ = nullptr;

    int mode_ = -1;
    int mappingEditionMode_ = -1;
    int version_ = 0;
    LayoutState matrixState_ = LayoutState_Docked;
    LayoutState keyboardState_ = LayoutState_Docked;
    LayoutState browserState_ = LayoutState_Docked;
    ModeStore store_[2];
    LXBankViewFrame* detached_[2] = {nullptr, nullptr}; // children of the main window
    std::wstring parameterPerspective_[4];
    std::wstring floatingPerspective_[2];
    std::wstring placement_[2];
    std::wstring defaultPerspective_[3]; // matrix, keyboard, browser
    int browserPage_ = -1;
    bool initialised_ = false;
    bool ready_ = false;
    bool pendingActivation_ = false;
    bool sashesPending_ = false;
    // The stored layout has reached the shown window. Before that (on a busy machine the window
    // manager maximises the window seconds after the project opened) the window's place, size and
    // sashes are passing ones, and a save keeps the stored ones.
    bool layoutApplied_ = false;
    bool defaultSashesPending_ = false;
    // The window asked the window manager to maximise it: the stored sashes wait for the maximised
    // size, at most kMaximizeWait seconds from when the window was first seen on the screen.
    bool maximizeAsked_ = false;
    double shownAt_ = -1.0;
    static constexpr double kMaximizeWait = 5.0;
    // How long, from the same moment, the stored sashes wait for the panes to have a size.
    static constexpr double kPaneSizeWait = 30.0;
    int sashPosition_ = 0;
    int outputPanelSize_ = 0;
};
