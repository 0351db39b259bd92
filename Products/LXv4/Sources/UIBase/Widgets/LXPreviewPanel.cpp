/*
 * Connects one layer to the widgets of its strip. Init must run first: it fetches the layer, finds
 * the widgets by numbered resource names, binds their events and attaches the control paths.
 * Clicks go out through LayerHelper, ApplicationHost or the transparency control node, and
 * UpdateState brings the layer's state back to the widgets when it is called. Transparency also
 * has a live route, since ObserverUpdate listens to the control node and, while the layer is
 * locked, to the layer's own variable. Widgets are null-checked before use, so a layout may leave
 * some out.
 */
#include "UIBase/Widgets/LXPreviewPanel.h"
#include "Model/ApplicationModes.h"

#include <cstdio>

#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
#include "Application/LayerHelper.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/WatchedVariable.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Mappings/MappingTarget.h"
#include "Model/Preferences.h"
#include "Model/Project.h"
#include "Services/VisualSources/VisualSource.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/InformationManager.h"
#include "UIBase/Widgets/LXLayerPreview.h"
#include "UIBase/Widgets/LayerStripHost.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ResourceChild.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXPreviewPanel, ZelTransparentPanel);

// wx sends a double-click event in place of the second press, so both go to the same handler and a
// quick second click still selects the layer. Menu id 1 is the entry appended in
// showInsidePanelMenuContextMenu.
wxBEGIN_EVENT_TABLE(LXPreviewPanel, ZelTransparentPanel) EVT_LEFT_DOWN(LXPreviewPanel::onLeftDown)
    EVT_LEFT_DCLICK(LXPreviewPanel::onLeftDown) EVT_ENTER_WINDOW(LXPreviewPanel::OnEnter)
        EVT_LEAVE_WINDOW(LXPreviewPanel::OnLeave) EVT_MENU(1, LXPreviewPanel::onInsidePanelMenu)
            wxEND_EVENT_TABLE()

                namespace
{
    constexpr int kNumberRegion = 75;
    constexpr int kKillRegion = 24;
    constexpr int kPlayRegion = 23;
    constexpr int kEditRegion = 146;
    constexpr int kDeckARegion = 151;
    constexpr int kDeckBRegion = 152;
    constexpr int kTransparencyRegion = 82;
    constexpr int kSelectedColour = 15;
    constexpr int kUnselectedColour = 19;

    template <class T> T* child(wxWindow & parent, const wchar_t* format, int number)
    {
        return FindResourceChild<T>(parent, format, number, L"layer strip");
    }

    // The dark grey is the fallback handed to the theme manager along with the colour number.
    wxColour themeColour(int number)
    {
        return ThemeManager::Instance()->GetColorOr(static_cast<ThemeColorDefinition>(number),
                                                    wxColour(40, 42, 48));
    }
} // namespace

// Until Init runs, layer_ is null and UpdateState returns at once.
LXPreviewPanel::LXPreviewPanel() = default;

// Both registrations hold a callback into this panel, so they are removed before it goes away.
LXPreviewPanel::~LXPreviewPanel()
{
    unwatch();
    if (transparencyNode_)
        UnregisterCallback(*transparencyNode_);
}

// Paths count from the other end than the index: index 0 with "KILL" gives /layer/8/KILL, and
// index 7 gives /layer/1/KILL.
std::wstring LXPreviewPanel::ControlPath(int index, const wchar_t* action)
{
    wchar_t path[128];
    std::swprintf(path, 128, L"/layer/%d/%ls", 8 - index, action);
    return path;
}

// Pause mode 0 accepts whatever the running layer plays. Mode 1 accepts source types 1 and 3 only,
// so a layer without a source, passed as -1, gets false. Other modes give false.
bool LXPreviewPanel::PlayButtonActive(bool running, int pauseMode, int sourceType)
{
    if (!running)
        return false;
    if (pauseMode == 0)
        return true;
    // Freezing holds a picture only where there is a timeline: movies and Flash movies.
    return pauseMode == 1 && (sourceType == 1 || sourceType == 3);
}

// The order matters: initWidgets hands layer_ to the preview, and initMappings needs the control
// pointers that initWidgets finds.
void LXPreviewPanel::Init(char index)
{
    index_ = static_cast<signed char>(index);
    layer_ = &LayerList::Instance()->GetLayer(index_);
    initWidgets();
    initMappings();
    region_ = kStripRegion;
    rounded_ = FindResourceChild<ZelRoundedPanel>(*this, L"ID_LAYER%d_PANEL", index_ + 1, L"layer strip");
    if (rounded_)
    {
        rounded_->Bind(wxEVT_LEFT_DOWN, &LXPreviewPanel::OnInsidePanelMouseLeftDown, this);
        rounded_->Bind(wxEVT_RIGHT_DOWN, &LXPreviewPanel::OnInsidePanelMouseRightDown, this);
    }
}

void LXPreviewPanel::initWidgets()
{
    // Resource names count up from 1, unlike the control paths: index 0 finds ID_LAYER1_PANEL but
    // its path and number image use 8.
    const int n = index_ + 1;
    rounded_ = FindResourceChild<ZelRoundedPanel>(*this, L"ID_LAYER%d_PANEL", n, L"layer strip");
    preview_ = FindResourceChild<LXLayerPreview>(*this, L"ID_LAYER%d_PREVIEW", n, L"layer strip");
    number_ = FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_NB_BITMAP", n, L"layer strip");
    edit_ = FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_EDIT", n, L"layer strip");
    kill_ = FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_RUN", n, L"layer strip");
    play_ = FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_PLAY", n, L"layer strip");
    deckA_ = FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_DECKA", n, L"layer strip");
    deckB_ = FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_DECKB", n, L"layer strip");
    transparency_ = FindResourceChild<ZelHSlider>(*this, L"ID_LAYER%d_TRANSPARENCY", n, L"layer strip");

    // The controls inside the rounded panel take it as their back buffer; without one they fall
    // back to the strip itself. The number button uses the strip in both cases.
    ZelBackBufferWidget* inside = rounded_ ? static_cast<ZelBackBufferWidget*>(rounded_) : this;
    if (rounded_)
        rounded_->SetParentBackBuffer(this);
    if (number_)
        number_->SetParentBackBuffer(this);
    for (RUDToggleButton* button : {edit_, kill_, play_, deckA_, deckB_})
        if (button)
            button->SetParentBackBuffer(inside);
    if (transparency_)
        transparency_->SetParentBackBuffer(inside);
    if (preview_)
        preview_->Init(layer_);

    if (number_)
        number_->Bind(wxEVT_TOGGLEBUTTON, &LXPreviewPanel::onNumberButton, this);
    if (kill_)
        kill_->Bind(wxEVT_TOGGLEBUTTON, &LXPreviewPanel::onRunButton, this);
    if (play_)
        play_->Bind(wxEVT_TOGGLEBUTTON, &LXPreviewPanel::onPlayButton, this);
    if (deckA_)
        deckA_->Bind(wxEVT_TOGGLEBUTTON, &LXPreviewPanel::onDeckAChange, this);
    if (deckB_)
        deckB_->Bind(wxEVT_TOGGLEBUTTON, &LXPreviewPanel::onDeckBChange, this);
    if (edit_)
        edit_->Bind(wxEVT_TOGGLEBUTTON, &LXPreviewPanel::onEditButton, this);
    if (transparency_)
    {
        // The skin's Init gives a slider its full width, which here would run under the deck and
        // edit buttons and hide the thumb at full opacity: the strip keeps the width its layout gives.
        const int laidOutWidth = transparency_->GetSize().x;
        // The width has to be read before this call, which replaces it.
        transparency_->Init(L"on-centre.png", L"on-cote-gauche.png", L"on-cote-droit.png",
                            L"on-slider-transp.png", nullptr, L"off-centre.png", L"off-cote-gauche.png",
                            L"off-cote-droit.png", L"off-slider-transp.png", kTransparencyRegion);
        // Only a real width below the full one is restored; a zero width, from a layout not yet
        // computed, leaves the slider as Init made it.
        if (laidOutWidth > 0 && laidOutWidth < ZelHSlider::kWidth)
        {
            transparency_->SetSize(wxSize(laidOutWidth, ZelHSlider::kHeight));
            transparency_->SetMinSize(wxSize(laidOutWidth, ZelHSlider::kHeight));
        }
        transparency_->Bind(wxEVT_SCROLL_THUMBTRACK, &LXPreviewPanel::onTransparency, this);
        // The slider stays at zero and disabled until UpdateState finds the layer locked.
        transparency_->SetValue(0.0f, false);
        transparency_->Enable(false);
    }
    // Also gives the buttons their first images, as they get their Init calls there.
    changeSize(true);
}

// Gives the controls a mapping target built from the same paths that name the control nodes. The
// edit button is left out and so has no mapping target here.
void LXPreviewPanel::initMappings()
{
    const std::pair<AssignableWidget*, const wchar_t*> assigned[] = {
        {number_, L"SELECT"}, {kill_, L"KILL"},   {play_, L"PLAYSTOP"},
        {deckA_, L"DECKA"},   {deckB_, L"DECKB"}, {transparency_, L"TRANSPARENCY"}};
    for (const auto& [control, action] : assigned)
        if (control)
            control->SetMappingTarget(MappingTarget::ForControlPath(ControlPath(index_, action)));
    // Kept for the panel's lifetime, because onTransparency writes to this node and ObserverUpdate
    // reads it. The destructor ends the registration.
    transparencyNode_ = ControlRoom::Instance()->GetControlNode(ControlPath(index_, L"TRANSPARENCY"));
    if (transparencyNode_)
        RegisterCallback(*transparencyNode_, &LXPreviewPanel::ObserverUpdate);
}

// Can be called again at any time to switch size: it reloads the button images from the folder for
// that size and resizes the rounded panel. The transparency slider is not touched.
void LXPreviewPanel::changeSize(bool small)
{
    const Path layers(small ? L"bitmap:layers/small/" : L"bitmap:layers/", false);
    const Path buttons(small ? L"bitmap:buttons/small/" : L"bitmap:buttons/", false);
    const int height = small ? kSmallHeight : kLargeHeight;
    wchar_t number[16];
    // Same reversed numbering as ControlPath: index 0 shows layer-8.
    std::swprintf(number, 16, L"layer-%d", 8 - index_);
    if (number_)
        number_->Init(layers, number, kNumberRegion);
    if (kill_)
        kill_->Init(layers, L"layer-x", kKillRegion);
    if (play_)
        play_->Init(layers, L"layer-play", kPlayRegion);
    if (edit_)
        edit_->Init(layers, L"layer-edit", kEditRegion);
    if (deckA_)
        deckA_->Init(buttons, L"preview-deck-a", kDeckARegion);
    if (deckB_)
        deckB_->Init(buttons, L"preview-deck-b", kDeckBRegion);
    if (rounded_)
    {
        const wxSize size = rounded_->GetSize();
        rounded_->SetSize(wxSize(size.x, height));
        // Equal minimum and maximum heights stop a sizer from stretching the panel vertically,
        // while -1 leaves the width free.
        rounded_->SetMinSize(wxSize(-1, height));
        rounded_->SetMaxSize(wxSize(-1, height));
    }
}

// Copies the layer's current state to the widgets. It reads everything afresh, so it can be called
// repeatedly; the recolouring and the variable's registration are redone only when something has
// changed.
void LXPreviewPanel::UpdateState()
{
    if (!layer_)
        return;
    const bool running = layer_->IsRunning();
    if (kill_)
        kill_->SetToggleValue(running);
    if (number_)
        number_->SetToggleValue(running);

    const int pauseMode = Preferences::Instance()->GetMixerPauseMode();
    // Stays true for pause modes other than 0 and 1, so the play button then shows as off.
    bool paused = true;
    if (pauseMode == 1)
        paused = layer_->IsFrozen();
    else if (pauseMode == 0)
        paused = layer_->IsPaused();
    VisualSource* source = layer_->GetSource();
    // -1 stands for no source; it matches none of the types PlayButtonActive accepts.
    const int type = source ? static_cast<int>(source->GetType()) : -1;
    if (play_)
    {
        play_->SetActive(PlayButtonActive(running, pauseMode, type));
        play_->SetToggleValue(!paused);
    }

    ApplicationHost& host = ApplicationHost::Get();
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    // Without a dispatcher no layer counts as selected.
    const bool selected = dispatcher && dispatcher->GetSelectedLayer() == layer_;
    const bool edited = host.GetEditedLayer() == layer_;
    const int editing = host.GetEditingParameter();
    // Recolouring and repainting happen only when one of the three values differs from the last
    // pass. The first call always gets in, because editing_ starts at a value the application does
    // not use.
    if (selected != selected_ || edited != edited_ || editing != editing_)
    {
        selected_ = selected;
        edited_ = edited;
        editing_ = editing;
        ++recolours_;
        if (rounded_)
        {
            // Editing target 2 cancels the edited look: the edited layer then gets the white
            // preset and its edit button is off, as if it were not being edited. The selection
            // colour is independent of this.
            rounded_->SetColorPreset(edited && editing != 2 ? ZelRoundedPanelGrey : ZelRoundedPanelWhite);
            wxColour centre = themeColour(selected ? kSelectedColour : kUnselectedColour);
            wxColour bottom = centre;
            rounded_->SetCenterColors(centre, bottom);
        }
        if (edit_)
            edit_->SetToggleValue(edited && editing != 2);
        Refresh(true);
    }

    const bool locked = layer_->IsLocked();
    // The slider can be moved only while the layer is locked.
    if (transparency_)
        transparency_->Enable(locked);
    if (locked)
    {
        WatchedVariable* variable = layer_->FindVariable(VarID::TRANSPARENCY);
        // A locked layer can hand out a different variable than on the last pass, or none. The old
        // registration must go before watched_ is overwritten, or unwatch could no longer reach
        // it.
        if (variable != watched_)
        {
            unwatch();
            watched_ = variable;
            if (watched_)
            {
                RegisterCallback(*watched_, &LXPreviewPanel::ObserverUpdate);
                // Loads the starting value once; later changes arrive through ObserverUpdate.
                if (transparency_)
                    transparency_->SetValue(watched_->GetFloat(), true);
            }
        }
    }
    else
        unwatch();

    const DeckSelector deck = layer_->GetDeck();
    // A deck value that is neither A nor B leaves both buttons off.
    if (deckA_)
        deckA_->SetToggleValue(deck == DeckSelector_A);
    if (deckB_)
        deckB_->SetToggleValue(deck == DeckSelector_B);
}

// Clearing the pointer makes a second call harmless and tells ObserverUpdate that there is no
// variable to follow. The slider keeps the last value it showed.
void LXPreviewPanel::unwatch()
{
    if (watched_)
        UnregisterCallback(*watched_);
    watched_ = nullptr;
}

// Shared by the number button and by clicks on the strip and its rounded panel. The selection is
// made first, then the parameters are shown, and the pane, if one was set, is told last.
void LXPreviewPanel::selectAndEditLayer()
{
    if (!layer_)
        return;
    // This button's toggle shows whether the layer runs, not whether it is selected, so a click
    // must not leave it in another state.
    if (number_)
        number_->SetToggleValue(layer_->IsRunning());
    LayerHelper::Instance()->DoSelect(*layer_);
    ApplicationHost::Get().ShowLayerParameters(layer_, true);
    if (pane_)
        pane_->OnLayerChanged(layer_);
}

// Serves both registrations and tells them apart by address. Notifications that carry data are
// ignored, and so is everything while no variable is watched, that is, while the layer is not
// locked.
void LXPreviewPanel::ObserverUpdate(Observable& observable, ObservableData* data)
{
    if (data || !watched_)
        return;
    if (&observable == static_cast<Observable*>(watched_))
    {
        // Variable to slider: this keeps the thumb in step when the value is changed from
        // elsewhere.
        if (transparency_)
            transparency_->SetValue(watched_->GetFloat(), true);
        return;
    }
    // In that setting a locked layer's variables follow the control tree only while it is the
    // selected layer: the strip carries its own node's value into the variable.
    if (transparencyNode_ && &observable == static_cast<Observable*>(transparencyNode_) &&
        Project::Instance()->GetMappingOnSelectedLayer())
        watched_->SetFloat(transparencyNode_->GetValue());
}

void LXPreviewPanel::showInsidePanelMenuContextMenu()
{
    wxMenu menu;
    menu.Append(1, _("Insert output above"));
    // PopupMenu expects client coordinates, while the mouse position is in screen coordinates.
    wxPoint at = ScreenToClient(wxGetMousePosition());
    at.x += 3;
    // Returns only after the menu has closed, so the menu can live on the stack.
    PopupMenu(&menu, at);
}

void LXPreviewPanel::OnInsidePanelMouseLeftDown(wxMouseEvent&)
{
    selectAndEditLayer();
}

// The menu's single entry concerns outputs, so it is offered only in the mapping output mode.
void LXPreviewPanel::OnInsidePanelMouseRightDown(wxMouseEvent&)
{
    if (Preferences::Instance()->GetVideoMappingMode() == DisplayOutputMode_Mapping)
        showInsidePanelMenuContextMenu();
}

void LXPreviewPanel::onLeftDown(wxMouseEvent&)
{
    selectAndEditLayer();
}

void LXPreviewPanel::onInsidePanelMenu(wxCommandEvent&)
{
    if (!layer_)
        return;
    ApplicationHost& host = ApplicationHost::Get();
    // The output is enabled before the host is notified and before the selection is redone, so
    // both work with the new output.
    host.SetLayerOutputEnabled(*layer_, true);
    host.OnLayerChanged(layer_);
    // The output selection is recomputed with the new output.
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        if (Layer* selected = dispatcher->GetSelectedLayer())
            LayerHelper::Instance()->DoSelect(*selected);
}

// Clicks on a layer that is not running kill nothing; the button is set back to off so that it
// keeps matching the layer.
void LXPreviewPanel::onRunButton(wxCommandEvent&)
{
    if (layer_ && layer_->IsRunning())
        LayerHelper::Instance()->DoKill(*layer_);
    else if (kill_)
        kill_->SetToggleValue(false);
}

// Passed on without checking the pause mode here; UpdateState later sets the toggle from the
// layer's paused or frozen state.
void LXPreviewPanel::onPlayButton(wxCommandEvent&)
{
    if (layer_)
        LayerHelper::Instance()->DoPlayStop(*layer_);
}

void LXPreviewPanel::onDeckAChange(wxCommandEvent&)
{
    if (layer_)
        LayerHelper::Instance()->DoDeckAChange(*layer_);
}

void LXPreviewPanel::onDeckBChange(wxCommandEvent&)
{
    if (layer_)
        LayerHelper::Instance()->DoDeckBChange(*layer_);
}

void LXPreviewPanel::onEditButton(wxCommandEvent&)
{
    ApplicationHost::Get().ShowLayerParameters(layer_, true);
}

void LXPreviewPanel::onNumberButton(wxCommandEvent&)
{
    selectAndEditLayer();
}

// The slider writes to the control node, not to the watched variable. A mapped controller
// addresses the same path, so both enter at the same point. ObserverUpdate copies the node's value
// into the variable when mapping on the selected layer is set.
void LXPreviewPanel::onTransparency(wxScrollEvent&)
{
    if (transparencyNode_ && transparency_)
        transparencyNode_->SetValue(transparency_->GetValue(), true);
}

void LXPreviewPanel::OnEnter(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneEnter(*this, region_, -1.0f, true);
    // Skipping lets wx go on with its own handling of the event, here and in OnLeave.
    event.Skip();
}

void LXPreviewPanel::OnLeave(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneLeave(*this, region_);
    event.Skip();
}
