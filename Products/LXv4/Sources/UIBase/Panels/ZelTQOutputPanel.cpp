/*
 * Shows and edits the output of one layer: its crossfader, full A and full B buttons, surface
 * choice, and edit and delete buttons. Init must come first, as it ties the panel to its layer,
 * finds the widgets and starts observing control nodes and output variables. Input on the widgets
 * is written into the output's variables, and notifications from those variables come back through
 * ObserverUpdate to move the widgets. The crossfader's variable is picked up by UpdateState, so
 * the slider has no effect on the output before that has run. While the panel is shown, a tick
 * also lets onFrame follow the crossfader's value.
 */
#include "UIBase/Panels/ZelTQOutputPanel.h"
#include "Model/ApplicationModes.h"

#include <cstdio>

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
#include "Application/LayerHelper.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/ControlVariable.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Mappings/MappingTarget.h"
#include "Model/Preferences.h"
#include "Model/Project.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Model/TQOutput.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/InformationManager.h"
#include "UIBase/Widgets/LayerStripHost.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ResourceChild.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelTQOutputPanel, ZelTransparentPanel);

wxBEGIN_EVENT_TABLE(ZelTQOutputPanel, ZelTransparentPanel) EVT_LEFT_DOWN(ZelTQOutputPanel::onMouseDown)
    EVT_RIGHT_DOWN(ZelTQOutputPanel::onMouseDown) EVT_ENTER_WINDOW(ZelTQOutputPanel::OnEnter)
        EVT_LEAVE_WINDOW(ZelTQOutputPanel::OnLeave) EVT_MENU(1, ZelTQOutputPanel::onInsidePanelMenu)
            wxEND_EVENT_TABLE()

                namespace
{
    constexpr int kCrossfaderRegion = 156;
    constexpr int kFullARegion = 153;
    constexpr int kFullBRegion = 154;
    constexpr int kEditRegion = 147;
    constexpr int kEnableRegion = 151;
    constexpr int kDeleteRegion = 148;
    constexpr int kContainsColour = 20;
    constexpr int kOtherColour = 19;
    const Path kOutputFolder(L"bitmap:output/", false);

    template <class T> T* child(wxWindow & parent, const wchar_t* format, int number)
    {
        return FindResourceChild<T>(parent, format, number, L"layer output panel");
    }

    bool mixerMode()
    {
        return ApplicationHost::Get().GetMode() == ApplicationMode_Mixer;
    }
} // namespace

ZelTQOutputPanel::ZelTQOutputPanel() = default;

// Releases what the fields point to at this moment; watch and UpdateState keep each field equal to
// the variable really observed, which makes this complete.
ZelTQOutputPanel::~ZelTQOutputPanel()
{
    for (ControlVariable* variable : {renderLayer_, fullAVariable_, fullBVariable_, crossfaderVariable_})
        if (variable)
            UnregisterCallback(*variable);
    for (AssignableControlNode* node : {crossfaderNode_, fullANode_, fullBNode_})
        if (node)
            UnregisterCallback(*node);
    // The tick is observed only while the panel is shown, so it is released under the same
    // condition as in ShowOutput and SetTickNotifier.
    if (shown_ && tick_)
        UnregisterCallback(*tick_);
}

// Control paths number the outputs from the other end, starting at 1: index 0 with "FULLA" gives
// /layeroutput/8/FULLA, and index 7 gives /layeroutput/1/FULLA.
std::wstring ZelTQOutputPanel::ControlPath(int index, const wchar_t* action)
{
    wchar_t path[128];
    std::swprintf(path, 128, L"/layeroutput/%d/%ls", 8 - index, action);
    return path;
}

void ZelTQOutputPanel::Init(int index)
{
    index_ = index;
    layer_ = &LayerList::Instance()->GetLayer(index_);
    // Widgets come before mappings because initMappings gives them their targets, and the surface
    // list comes after both because it fills surface_ and then marks the layer's current choice.
    initWidgets();
    initMappings();
    region_ = kPanelRegion;
    RefreshSurfaceOutputs();
    // Mouse events do not travel up to a parent window, so the inner panel needs its own binding.
    // A right click there opens the menu, while one on the bare outer panel selects the output
    // through the event table.
    if (rounded_)
        rounded_->Bind(wxEVT_RIGHT_DOWN, &ZelTQOutputPanel::OnInsidePanelMouseRightDown, this);
}

void ZelTQOutputPanel::initWidgets()
{
    // Resource ids count from 1, in the same direction as the index: index 0 looks up
    // ID_LAYER1_TQOUT_SURFACE. This is not the reversed number ControlPath uses.
    const int n = index_ + 1;
    surface_ = FindResourceChild<wxChoice>(*this, L"ID_LAYER%d_TQOUT_SURFACE", n, L"layer output panel");
    delete_ = FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_TQOUT_DELETE", n, L"layer output panel");
    rounded_ = FindResourceChild<ZelRoundedPanel>(*this, L"ID_LAYER%d_TQOUT_PANEL", n, L"layer output panel");
    edit_ = FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_TQOUT_EDIT", n, L"layer output panel");
    enable_ =
        FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_TQOUT_ENABLED", n, L"layer output panel");
    fullA_ = FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_TQOUT_DECKA", n, L"layer output panel");
    fullB_ = FindResourceChild<RUDToggleButton>(*this, L"ID_LAYER%d_TQOUT_DECKB", n, L"layer output panel");
    crossfader_ =
        FindResourceChild<ZelHSlider>(*this, L"ID_LAYER%d_TQOUT_TRANSITION", n, L"layer output panel");

    // Buttons and slider take their background from the rounded panel they lie on, or from this
    // panel when the resources have no rounded one.
    ZelBackBufferWidget* inside = rounded_ ? static_cast<ZelBackBufferWidget*>(rounded_) : this;
    if (rounded_)
        rounded_->SetParentBackBuffer(this);
    const struct
    {
        RUDToggleButton* button;
        const wchar_t* skin;
        int region;
    } buttons[] = {{fullA_, L"output-trans-A", kFullARegion},
                   {fullB_, L"output-trans-B", kFullBRegion},
                   {edit_, L"output-edit", kEditRegion},
                   {enable_, L"output", kEnableRegion},
                   {delete_, L"output-delete", kDeleteRegion}};
    for (const auto& b : buttons)
        if (b.button)
        {
            b.button->Init(kOutputFolder, b.skin, b.region);
            b.button->SetButtonMode(true);
            b.button->SetParentBackBuffer(inside);
        }
    if (enable_)
        enable_->Hide();
    if (delete_)
        delete_->SetActive(index_ != 0);
    if (fullA_)
        fullA_->Bind(wxEVT_TOGGLEBUTTON, &ZelTQOutputPanel::onDeckAChange, this);
    if (fullB_)
        fullB_->Bind(wxEVT_TOGGLEBUTTON, &ZelTQOutputPanel::onDeckBChange, this);
    if (edit_)
        edit_->Bind(wxEVT_TOGGLEBUTTON, &ZelTQOutputPanel::onEditButton, this);
    if (delete_)
        delete_->Bind(wxEVT_TOGGLEBUTTON, &ZelTQOutputPanel::onDeleteButton, this);
    if (surface_)
    {
        surface_->SetInitialSize(wxSize(100, 22));
        surface_->Show(Preferences::Instance()->GetVideoMappingMode() == DisplayOutputMode_Mapping);
        surface_->Bind(wxEVT_CHOICE, &ZelTQOutputPanel::onOutputSelected, this);
    }
    if (crossfader_)
    {
        crossfader_->Init(L"on-centre.png", L"on-cote-gauche.png", L"on-cote-droit.png",
                          L"on-slider-transp.png", nullptr, L"off-centre.png", L"off-cote-gauche.png",
                          L"off-cote-droit.png", L"off-slider-transp.png", kCrossfaderRegion);
        crossfader_->SetParentBackBuffer(inside);
        crossfader_->Enable(false);
        crossfader_->SetValue(0.0f, false);
        crossfader_->Bind(wxEVT_SCROLL_THUMBTRACK, &ZelTQOutputPanel::onTransition, this);
        crossfader_->Enable(true);
        // Moves the slider 10 pixels to the right and makes it 69 wide with its height kept: one
        // at x = 4 then spans 4 + 10 = 14 to 14 + 69 = 83. The minimum size is set as well, so
        // that a sizer does not lay it out narrower.
        const wxPoint at = crossfader_->GetPosition();
        const int height = crossfader_->GetSize().y;
        crossfader_->Move(at.x + 10, at.y);
        crossfader_->SetSize(wxSize(69, height));
        crossfader_->SetMinSize(wxSize(69, height));
    }
    if (rounded_)
    {
        const wxSize size = rounded_->GetSize();
        rounded_->SetSize(wxSize(size.x, size.y + 3));
        rounded_->SetMinSize(wxSize(size.x, size.y + 3));
    }
}

void ZelTQOutputPanel::initMappings()
{
    const std::pair<AssignableWidget*, const wchar_t*> assigned[] = {
        {crossfader_, L"CROSSFADER"}, {fullA_, L"FULLA"}, {fullB_, L"FULLB"}};
    for (const auto& [control, action] : assigned)
        if (control)
            control->SetMappingTarget(MappingTarget::ForControlPath(ControlPath(index_, action)));
    // The nodes are observed besides the variables because, with mapping on the selected layer,
    // ObserverUpdate itself carries their values into the output.
    ControlRoom* room = ControlRoom::Instance();
    crossfaderNode_ = room->GetControlNode(ControlPath(index_, L"CROSSFADER"));
    fullANode_ = room->GetControlNode(ControlPath(index_, L"FULLA"));
    fullBNode_ = room->GetControlNode(ControlPath(index_, L"FULLB"));
    for (AssignableControlNode* node : {crossfaderNode_, fullANode_, fullBNode_})
        if (node)
            RegisterCallback(*node, &ZelTQOutputPanel::ObserverUpdate);
    TQOutput& output = layer_->GetTQOutput();
    watch(renderLayer_, output.FindVariable(VarID::ORLI));
    watch(fullAVariable_, output.FindVariable(VarID::OFUA));
    watch(fullBVariable_, output.FindVariable(VarID::OFUB));
}

// Moves the observation held in field over to another variable. A null or unchanged variable is
// ignored, so field keeps what it had and a repeated call does not register twice.
void ZelTQOutputPanel::watch(ControlVariable*& field, ControlVariable* variable)
{
    if (!variable || variable == field)
        return;
    if (field)
        UnregisterCallback(*field);
    field = variable;
    RegisterCallback(*field, &ZelTQOutputPanel::ObserverUpdate);
}

// Brings the panel in line with the dispatcher, the host and the layer. Callable at any time:
// before Init it does nothing, and the colours and background are redone only when one of the
// three remembered values changed.
void ZelTQOutputPanel::UpdateState()
{
    if (!layer_)
        return;
    ApplicationHost& host = ApplicationHost::Get();
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    LayerHelper* helper = LayerHelper::Instance();
    const bool edited = dispatcher && dispatcher->GetEditedOutput() == layer_;
    const int mine = helper->GetOutputFromLayer(layer_);
    const int selected = helper->GetOutputFromLayer(dispatcher ? dispatcher->GetSelectedLayer() : nullptr);
    // -1 stands for no output, so two layers without one do not count as a match: 3 and 3 match,
    // -1 and -1 do not.
    const bool contains = mine != -1 && selected != -1 && mine == selected;
    const int editing = host.GetEditingParameter();
    if (edited != edited_ || contains != contains_ || editing != editing_)
    {
        edited_ = edited;
        contains_ = contains;
        editing_ = editing;
        if (rounded_)
        {
            rounded_->SetColorPreset(edited && editing == 2 ? ZelRoundedPanelGrey : ZelRoundedPanelWhite);
            wxColour centre = ThemeManager::Instance()->GetColorOr(
                static_cast<ThemeColorDefinition>(contains ? kContainsColour : kOtherColour),
                wxColour(40, 42, 48));
            wxColour bottom = centre;
            rounded_->SetCenterColors(centre, bottom);
        }
        RefreshBackground();
        Refresh();
    }
    // Set on every call, outside the change check above, so the button is put right even when none
    // of the remembered values moved.
    if (edit_)
        edit_->SetToggleValue(edited && editing == 2);
    if (Preferences::Instance()->GetVideoMappingMode() == DisplayOutputMode_Mapping)
    {
        // In mapping mode the layer's own setting decides visibility. The change goes through the
        // pane, and only when it differs from what is shown; in other modes this step leaves the
        // panel alone.
        const bool enabled = layer_->IsRenderLayerOutputEnabled();
        if (IsShown() != enabled && pane_)
            pane_->ShowOutput(index_, enabled);
    }
    // Looked up afresh each time, and the observation follows if the output now has another
    // variable. Unlike in watch, null is taken over too: the field is then cleared and
    // onTransition ignores the slider.
    ControlVariable* crossfader = layer_->GetTQOutput().FindVariable(VarID::OXFD);
    if (crossfader != crossfaderVariable_)
    {
        if (crossfaderVariable_)
            UnregisterCallback(*crossfaderVariable_);
        crossfaderVariable_ = crossfader;
        if (crossfaderVariable_)
            RegisterCallback(*crossfaderVariable_, &ZelTQOutputPanel::ObserverUpdate);
    }
}

// Rebuilds the surface list and the two maps between list positions and slots. Empty slots are
// left out, so the two numberings drift apart: with slots 0, 2 and 5 in use the positions are 0, 1
// and 2, and picking position 1 selects slot 2. Without the service the list and both maps end up
// empty.
void ZelTQOutputPanel::RefreshSurfaceOutputs()
{
    choiceToLayer_.clear();
    layerToChoice_.clear();
    if (surface_)
        surface_->Clear();
    if (RenderLayerManagerService::Exists())
    {
        RenderLayerManagerService* table = RenderLayerManagerService::Instance();
        for (int index = 0; index < RenderLayerManagerService::kSlotCount; ++index)
        {
            RenderLayer* renderLayer = table->GetSlot(index);
            if (!renderLayer)
                continue;
            const uint32_t position = static_cast<uint32_t>(choiceToLayer_.size());
            if (surface_)
                surface_->Append(wxString(renderLayer->GetName()));
            choiceToLayer_[position] = static_cast<uint32_t>(index);
            layerToChoice_[static_cast<uint32_t>(index)] = position;
        }
    }
    // Clearing the list dropped its selection, so it is set again from the output.
    if (layer_)
        UpdateOutputSelectionChoice();
}

// A negative index, or a slot that is not in the list, shows as no selection. SetSelection raises
// no choice event, so this does not loop back into onOutputSelected.
void ZelTQOutputPanel::UpdateOutputSelectionChoice()
{
    if (!surface_ || !layer_)
        return;
    const int index = layer_->GetTQOutput().GetRenderLayerIndex();
    auto found = index >= 0 ? layerToChoice_.find(static_cast<uint32_t>(index)) : layerToChoice_.end();
    surface_->SetSelection(found == layerToChoice_.end() ? wxNOT_FOUND : static_cast<int>(found->second));
}

void ZelTQOutputPanel::SetTickNotifier(Observable* notifier)
{
    if (notifier == tick_)
        return;
    // The old notifier must be released before tick_ is overwritten, as the pointer is needed for
    // it. A hidden panel only stores the new one, and ShowOutput registers later.
    if (shown_ && tick_)
        UnregisterCallback(*tick_);
    tick_ = notifier;
    if (shown_ && tick_)
        RegisterCallback(*tick_, &ZelTQOutputPanel::onFrame);
}

// shown_ still holds the previous state during the tests, so showing twice registers once and
// hiding twice unregisters once.
void ZelTQOutputPanel::ShowOutput(bool show)
{
    Show(show);
    if (tick_ && show && !shown_)
        RegisterCallback(*tick_, &ZelTQOutputPanel::onFrame);
    else if (tick_ && !show && shown_)
        UnregisterCallback(*tick_);
    // Kept up to date even without a notifier, because SetTickNotifier reads it to decide whether
    // to register at once.
    shown_ = show;
}

void ZelTQOutputPanel::selectAndEditOutput()
{
    // Comes first because UpdateState, at the end, compares the dispatcher's edited output with
    // this layer to choose the colours and the edit button's state.
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->SetEditedOutput(layer_);
    if (mixerMode())
        ApplicationHost::Get().ShowOutputParameters(layer_);
    if (pane_)
        pane_->OnLayerChanged(nullptr);
    UpdateState();
}

// Works in two directions. The first chain takes a changed output variable to its widget; the
// second, only with mapping on the selected layer, takes a changed control node to its variable.
// Notifications that carry data are ignored.
void ZelTQOutputPanel::ObserverUpdate(Observable& observable, ObservableData* data)
{
    if (data)
        return;
    if (crossfaderVariable_ && &observable == static_cast<Observable*>(crossfaderVariable_))
    {
        if (crossfader_)
            crossfader_->SetValue(crossfaderVariable_->GetFloat(), true);
    }
    else if (renderLayer_ && &observable == static_cast<Observable*>(renderLayer_))
    {
        // Another render layer can change whether this output matches the selected layer's, so the
        // colours are checked as well as the list.
        UpdateState();
        UpdateOutputSelectionChoice();
    }
    else if (fullAVariable_ && &observable == static_cast<Observable*>(fullAVariable_))
    {
        if (fullA_)
            fullA_->SetValue(fullAVariable_->GetFloat(), true);
    }
    else if (fullBVariable_ && &observable == static_cast<Observable*>(fullBVariable_))
    {
        if (fullB_)
            fullB_->SetValue(fullBVariable_->GetFloat(), true);
    }
    if (!Project::Instance()->GetMappingOnSelectedLayer())
        return;
    // In that setting an output's variables follow the control tree only while it is the selected
    // one: the panel carries its own nodes' values into them.
    if (crossfaderNode_ && crossfaderVariable_ && &observable == static_cast<Observable*>(crossfaderNode_))
        crossfaderVariable_->SetFloat(crossfaderNode_->GetValue());
    else if (fullANode_ && fullAVariable_ && &observable == static_cast<Observable*>(fullANode_))
        fullAVariable_->SetFloat(fullANode_->GetValue());
    else if (fullBNode_ && fullBVariable_ && &observable == static_cast<Observable*>(fullBNode_))
        fullBVariable_->SetFloat(fullBNode_->GetValue());
}

// Polls the crossfader's value on each tick, in mixer mode only, and touches the slider only when
// the value differs, which spares an update on every frame.
void ZelTQOutputPanel::onFrame(Observable&, ObservableData*)
{
    if (!mixerMode() || !layer_ || !crossfader_)
        return;
    const float value = layer_->GetTQOutput().GetCrossFaderValue();
    if (value != crossfader_->GetValue())
        crossfader_->SetValue(value, true);
}

// Bound to thumb tracking alone, so the variable follows the thumb during a drag.
void ZelTQOutputPanel::onTransition(wxScrollEvent&)
{
    if (crossfaderVariable_ && crossfader_)
        crossfaderVariable_->SetFloat(crossfader_->GetValue());
}

// The variable is a float, so the button's state is stored as 1 for pressed and 0 for released.
void ZelTQOutputPanel::onDeckAChange(wxCommandEvent&)
{
    if (fullAVariable_ && fullA_)
        fullAVariable_->SetFloat(fullA_->GetToggleValue() ? 1.0f : 0.0f);
}

void ZelTQOutputPanel::onDeckBChange(wxCommandEvent&)
{
    if (fullBVariable_ && fullB_)
        fullBVariable_->SetFloat(fullB_->GetToggleValue() ? 1.0f : 0.0f);
}

void ZelTQOutputPanel::onEditButton(wxCommandEvent&)
{
    selectAndEditOutput();
}

void ZelTQOutputPanel::onDeleteButton(wxCommandEvent&)
{
    // Deleting switches the layer's output off and leaves the layer itself. It applies in mapping
    // mode only, the mode in which UpdateState hides the panel of a disabled output.
    if (!layer_ || Preferences::Instance()->GetVideoMappingMode() != DisplayOutputMode_Mapping)
        return;
    // Disabled before the host is told of the change, so that whatever reacts to it already reads
    // the new state.
    ApplicationHost::Get().SetLayerOutputEnabled(*layer_, false);
    ApplicationHost::Get().OnLayerChanged(layer_);
}

void ZelTQOutputPanel::onOutputSelected(wxCommandEvent&)
{
    if (!layer_ || !surface_)
        return;
    const int position = surface_->GetSelection();
    // GetSelection gives -1 when nothing is selected, and the output then keeps its render layer;
    // otherwise the list position is translated back to a slot.
    auto found = position >= 0 ? choiceToLayer_.find(static_cast<uint32_t>(position)) : choiceToLayer_.end();
    if (found != choiceToLayer_.end())
        layer_->GetTQOutput().SetRenderLayerIndex(static_cast<int>(found->second));
}

// The menu can live on the stack because PopupMenu returns only once it has closed. Its entry's
// id, 1, must match the EVT_MENU line of the event table, which leads to onInsidePanelMenu.
void ZelTQOutputPanel::showMenuContextMenu()
{
    wxMenu menu;
    menu.Append(1, _("Remove Output"));
    wxPoint at = ScreenToClient(wxGetMousePosition());
    at.x += 3;
    PopupMenu(&menu, at);
}

void ZelTQOutputPanel::onInsidePanelMenu(wxCommandEvent&)
{
    if (!layer_)
        return;
    ApplicationHost::Get().SetLayerOutputEnabled(*layer_, false);
    ApplicationHost::Get().OnLayerChanged(layer_);
}

void ZelTQOutputPanel::OnInsidePanelMouseRightDown(wxMouseEvent&)
{
    showMenuContextMenu();
}

// Serves both the left and the right button on the panel's own area.
void ZelTQOutputPanel::onMouseDown(wxMouseEvent&)
{
    selectAndEditOutput();
}

// Enter and leave must name the same region, so both use region_, which Init sets. Skip lets other
// handlers see the event too.
void ZelTQOutputPanel::OnEnter(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneEnter(*this, region_, -1.0f, true);
    event.Skip();
}

void ZelTQOutputPanel::OnLeave(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneLeave(*this, region_);
    event.Skip();
}
