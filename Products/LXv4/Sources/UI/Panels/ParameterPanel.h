#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/menu.h>

#include "Framework/Observer.h"
#include "UI/Panels/ParameterPages.h"
#include "UIBase/DnD/ZelDropWindow.h"
#include "UIBase/Widgets/ZelAUINoteBook.h"

class EditGesture;
class Layer;
class LXFrame;
class LXScratchWheelButton;
class PropertyList;
class RUDLabelToggleButton;
class RUDMaskingControl;
class RUDPlaybackControl;
class RUDPositionControl;
class RUDStaticBitmap;
class RUDTimeTextCtrl;
class RUDToggleButton;
class Variable;
class WatchedVariable;
class ZelHSlider;
class ZelPanel;
class ZelRadioGroup;
class ZelRotaryButton;
class ZelRoundedPanel;
class ZelStaticText;
class wxChoice;
class wxTextCtrl;
namespace LXv4
{
class Cell;
}

class ParameterPanel;

// What the cross-transition page's two panels (the crossfader panel and the transition editor of
// the edited preset) offer the parameter panel. A resource window that does not implement it is
// left alone.
class ParameterSubPanel
{
public:
    virtual ~ParameterSubPanel() = default;
    virtual void InitSubPanel(wxSizer* /*sizer*/, ParameterPanel* /*panel*/) {}
    virtual void Update(bool full, int id) = 0;
    virtual void UpdateAssignableWidgets() = 0;
};

// The tabbed parameter editor of the main window: it shows nothing, a cell, a layer or a layer's
// mixer output, and edits the variables of that target's property list through the Visual,
// Effect, Transition, Mixing, Position/Size, Output and Cross transition pages, which the window's
// resources lay out. Controls write their variables directly and mark the project modified; a
// change notification of the shown list refreshes only the controls that depend on the changed
// variable. GUI thread only.
class ParameterPanel : public ZelAUINoteBook, public Observer, public ZelDropWindow
{
public:
    // Refreshes by step, counted for whoever wants to know how much a change redrew.
    struct RefreshCounts
    {
        int full = 0, partial = 0, visual = 0, snapshot = 0, text = 0, timecode = 0, transparency = 0,
            fadeTime = 0, transition = 0, effect = 0, layout = 0, choices = 0, masking = 0, movie = 0,
            scratch = 0, colour = 0, position = 0, output = 0;
    };

    ParameterPanel(wxWindow* parent, LXFrame* frame, wxWindowID id, const wxPoint& position,
                   const wxSize& size, long style);
    ~ParameterPanel() override;

    // Targets.
    bool SetCell(LXv4::Cell& cell);
    bool SetLayer(Layer& layer);
    bool SetOutput(Layer& layer);
    void Reset();
    void UpdateAll() { update(true, 0); }
    void UpdateNotebookTabs();
    void UpdateAssignableWidgets();
    void RefreshSurfaceOutputs();
    void UpdatePlaybackCursor();
    void HideSpecialMappingParameters(bool hide);
    wxString SavePreviousPerspective() const { return perspectives_[0]; }
    // Stops observing the shown list.
    void Close();
    // The application mode changed (or was first set): the pages follow it.
    void OnModeChanged();

    LXv4::Cell* GetShownCell() const { return cell_; }
    Layer* GetShownLayer() const { return layer_; }
    PropertyList* GetShownList() const { return list_; }
    PropertyList* GetOutputList() const { return outputList_; }
    int GetView() const { return view_; }
    int GetPagesMode() const { return pagesMode_; }
    bool IsReady() const { return ready_; }
    const RefreshCounts& GetRefreshCounts() const { return counts_; }
    long GetCursorUpdates() const { return cursorUpdates_; }
    // The notebook's tab titles in order, and its tab arrangement as text ("Visual|Effect|...#1").
    std::vector<std::wstring> GetPageTitles() const;
    wxString SavePerspective() const;
    bool LoadPerspective(const wxString& perspective);
    wxMenu& GetCopyModeMenu() { return *copyModeMenu_; }
    wxWindow* GetPageWindow(ParameterPages::Page page) const { return pages_[page]; }
    Variable* GetCachedVariable(int id) const;
    // Every resource id the panel looked up, with the class it asked for.
    const std::vector<std::pair<std::string, std::string>>& GetResourceLookups() const { return lookups_; }

    // Drops of visuals, effects, transitions and files.
    void HandleDrop(ZelRecieverDataObject& data) override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    int SetSelection(size_t page) override;

    // Value handlers (scroll events of the sliders).
    virtual void onEffectParam1Change(wxScrollEvent& event);
    virtual void onEffectParam2Change(wxScrollEvent& event);
    virtual void onEffectParam3Change(wxScrollEvent& event);
    virtual void onEffectParam4Change(wxScrollEvent& event);
    virtual void onTransparencyChange(wxScrollEvent& event);
    virtual void onTransitionParam1Change(wxScrollEvent& event);
    virtual void onTransitionParam2Change(wxScrollEvent& event);
    virtual void onTransitionParam3Change(wxScrollEvent& event);
    virtual void onTransitionParam4Change(wxScrollEvent& event);
    virtual void onFadeTimeChange(wxScrollEvent& event);
    // Each writes when the variable is there: the update guard set, the value stored, the project
    // marked modified.
    virtual void updateFloatProperty(Variable* variable, float value);
    virtual void updateStringProperty(Variable* variable, const wchar_t* value);
    virtual void updateIntProperty(Variable* variable, int value);

    // Stepping (press 1, release 0) and presets; public for the master requests and the tests.
    void DoPrevTransition(int press);
    void DoNextTransition(int press);
    // Show a choice; with write, also store it in the variable (a refresh only shows).
    void setCopyMode(int mode, bool write = true);
    void setMaskingMode(int mode, bool write = true);
    void setPlaybackMode(int mode, bool write = true);
    void setShape(int shape, bool write = true);

protected:
    // Shows a popup menu at the mouse; the tests replace it to choose an entry.
    virtual void showPopup(wxMenu& menu);
    // The pages are wider and taller than the window's zone for them: they scroll and clip there
    // rather than push the window's other parts off the screen.
    wxSize DoGetBestSize() const override { return wxSize(200, 100); }

private:
    struct Controls;
    struct Builder;
    // One step per page, then the placeholder pictures; a missing control leaves ready_ false.
    void buildPages();
    void buildVisualPage(Builder& builder);
    void buildEffectPage(Builder& builder);
    void buildTransitionPage(Builder& builder);
    void buildMixingPage(Builder& builder);
    void buildPositionPage(Builder& builder);
    void buildOutputPage(Builder& builder);
    void buildCrossTransitionPage(Builder& builder);
    void setPlaceholders();
    void bindHandlers();
    void cacheVariables();
    void setPropertyList(PropertyList* list, bool refresh);
    void setOutputPropertyList(PropertyList* list);
    void storePerspective();
    // Logs what is shown and where its tabs and speed slider lie on the screen (for support and
    // the window tests), once the window has laid the pages out.
    void logLayout();
    void showTab(wxWindow* page, const wxString& title, bool show, int index);
    void updateOutputTab();
    void updateOutputSelectionChoice();
    void setRecursiveDropTarget(wxWindow& window, ZelDropWindow* dropWindow);
    void onPanelResize(wxSizeEvent& event);
    void onTabDrag(wxAuiNotebookEvent& event);

    // Refresh: update runs the steps after it in their order, each on the controls of its
    // variables.
    struct RefreshPass;
    void update(bool full, int id);
    void refreshPageColours();
    void refreshTextAndTimeCodeOffset(const RefreshPass& r);
    void refreshTransparencyAndFadeTime(const RefreshPass& r);
    void refreshTransition(const RefreshPass& r);
    void refreshEffect(const RefreshPass& r);
    void refreshLayoutAndActivity(const RefreshPass& r);
    void refreshChoicesAndMasking(const RefreshPass& r);
    void refreshMovie(const RefreshPass& r);
    void refreshColourShapeAndTiling(const RefreshPass& r);
    void refreshPositionSizeAndRotation(const RefreshPass& r);
    void updateVisual();
    void updateTransition(bool full, int id);
    void updateEffect(bool full, int id, bool effectActive);
    // The four parameter rows of the cell's effect or transition (`item`): a row past its
    // parameters reads "--" and is off, the others show the variable's value and the parameter's
    // name, on while `active`; only the row of `changed` unless `all`. Without an item every row
    // reads "--" and the rows within the visual's parameter count stay on.
    template <class Item>
    void refreshParameterRows(Item* item, const std::array<ZelHSlider*, 4>& sliders,
                              const std::array<ZelStaticText*, 4>& labels, const int (&ids)[4], bool active,
                              bool all, int changed, bool keepLabelPlaces);
    void updateLayout();
    void updatePanelsBackground();
    void updateTabsIcons();
    void updateFadeTimeLabel(float value);
    void setMovieActive(bool movieLike, bool hasAudio);
    void setTimeCodeEditable(int playbackMode);

    // Handlers.
    void writeValue(wxScrollEvent& event, int id);
    // Writes a value into a shown variable as an undoable edit through the command processor: the
    // writes of one gesture (a drag, or one input event) join the edit its first write made.
    void edit(Variable* variable, const Variable& value);
    PropertyList* listOf(const Variable& variable) const;
    void onValueControl(wxScrollEvent& event);
    void onPriorityChange(wxCommandEvent& event);
    void onLayerAssignmentChange(wxCommandEvent& event);
    void onMaskMode(wxCommandEvent& event);
    void onMaskChanged(wxScrollEvent& event);
    void onPlayMode(wxCommandEvent& event);
    void onShapeChanged(wxCommandEvent& event);
    void onCreateThumb(wxCommandEvent& event);
    void onChangePlayback_BeginFrame(wxScrollEvent& event);
    void onChangePlayback_EndFrame(wxScrollEvent& event);
    void onPositionAndSize(wxScrollEvent& event);
    void onPositionX(wxScrollEvent& event);
    void onPositionY(wxScrollEvent& event);
    void onPositionZ(wxScrollEvent& event);
    void onSizeX(wxScrollEvent& event);
    void onSizeY(wxScrollEvent& event);
    void onRotationMode(wxCommandEvent& event);
    void onTextChanged(wxCommandEvent& event);
    void onTimeCodeOffsetChanged(wxCommandEvent& event);
    void onOutputPresetSelected(wxCommandEvent& event);
    void onEditOutputClicked(wxCommandEvent& event);
    void onPrevVisual(wxCommandEvent& event);
    void onNextVisual(wxCommandEvent& event);
    void onPrevEffect(wxCommandEvent& event);
    void onNextEffect(wxCommandEvent& event);
    void onPrevTransition(wxCommandEvent& event);
    void onNextTransition(wxCommandEvent& event);
    void onPrevSurface(wxCommandEvent& event);
    void onNextSurface(wxCommandEvent& event);
    void onEffectSliderSelection(wxScrollEvent& event);
    void onCopyMode(wxCommandEvent& event);
    void onMenuCopyMode(wxCommandEvent& event);
    void onPositionPreset(wxCommandEvent& event);
    void onMenuPositionPreset(wxCommandEvent& event);
    void onMixingPreset(wxCommandEvent& event);
    void onMenuMixingPreset(wxCommandEvent& event);
    void mirror(const char* resource, float value);
    void stepVisual(bool next, int press);
    void stepEffect(bool next, int press);
    void stepTransition(bool next, int press);
    void stepSurface(bool next, int press);
    void applyMixingPreset(int index, bool throughMenu);
    void serveMasterRequests();

    // The label of the copy-mode menu's item, without accelerators.
    wxString menuLabel(int id) const;
    WatchedVariable* var(int id) const;
    float value(int id, float otherwise = 0.0f) const;

    LXFrame* frame_;
    wxWindow* parent_;
    std::unique_ptr<Controls> c_;
    std::array<wxWindow*, ParameterPages::kPageCount> pages_{};
    ParameterSubPanel* crossTransitionEditor_ = nullptr;
    ParameterSubPanel* crossfaderPanel_ = nullptr;
    PropertyList* list_ = nullptr;
    PropertyList* outputList_ = nullptr;
    std::unique_ptr<wxMenu> copyModeMenu_;
    LXv4::Cell* cell_ = nullptr;
    Layer* layer_ = nullptr;
    std::shared_ptr<const wxBitmap> noVisual_, noEffect_, noTransition_;
    bool updating_ = false;
    // The gesture that the last parameter edit belongs to, and that edit's serial.
    std::unique_ptr<EditGesture> gesture_;
    unsigned long long editMark_ = 0;
    unsigned editSerial_ = 0;
    wxColour textColour_;
    std::map<unsigned, unsigned> entryToRenderLayer_, renderLayerToEntry_;
    std::array<wxString, 2> perspectives_;
    int view_ = ParameterPages::ViewNone;
    int pagesMode_ = 0;
    std::map<int, Variable*> cached_;
    std::array<std::shared_ptr<wxBitmap>, 3> tabIcons_;
    float lastEffectSelection_ = 0.0f;
    float lastMixingPreset_ = 0.0f;
    bool ready_ = false;
    bool masterObserved_ = false;
    RefreshCounts counts_;
    std::vector<std::pair<std::string, std::string>> lookups_;
    long cursorUpdates_ = 0;

    wxDECLARE_ABSTRACT_CLASS(ParameterPanel);
};
