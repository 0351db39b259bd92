/*
 * Manages the column of layer strips and output panels and keeps the selected layer in step with
 * the control nodes. Init finds the child windows and nodes, so it has to run before selection can
 * work. A selection request only writes a value to a node; when that node notifies, ObserverUpdate
 * turns the value back into an index and selectLayer updates the dispatcher, the host and the
 * strips. Notifications are ignored outside mixer mode. Mode and project changes bypass the nodes
 * and set the first strip directly.
 */
#include "UI/LXLayerPreviewPane.h"
#include "Model/ApplicationModes.h"

#include <cmath>
#include <cstdio>

#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Application/DisplayerService.h"
#include "Application/LayerDispatcher.h"
#include "Application/LayerHelper.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Preferences.h"
#include "UIBase/Panels/ZelTQOutputPanel.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/LXPreviewPanel.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ResourceChild.h"
#include "UIBase/Widgets/ZelStaticText.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXLayerPreviewPane, ZelPanel);

wxBEGIN_EVENT_TABLE(LXLayerPreviewPane, ZelPanel) EVT_SIZE(LXLayerPreviewPane::onSize) wxEND_EVENT_TABLE()

    namespace
{
    constexpr int kEffectGroup = 2;
    constexpr int kMixingGroup = 3;
    constexpr int kPositionGroup = 6;
    constexpr int kPanelColour = 4;
    constexpr int kLabelColour = 12;

    wxColour themeColour(int number, const wxColour& otherwise)
    {
        return ThemeManager::Instance()->GetColorOr(static_cast<ThemeColorDefinition>(number), otherwise);
    }

    bool mixerMode()
    {
        return ApplicationHost::Get().GetMode() == ApplicationMode_Mixer;
    }

    int displayOutputMode()
    {
        return Preferences::Instance()->GetVideoMappingMode();
    }
} // namespace

LXLayerPreviewPane::LXLayerPreviewPane() = default;

// The nodes would otherwise go on notifying a destroyed pane. A node can be null when Init never
// ran or its address was not found.
LXLayerPreviewPane::~LXLayerPreviewPane()
{
    for (AssignableControlNode* node : {previousNode_, nextNode_, selectNode_, outputSelectNode_})
        if (node)
            node->RemoveObserver(*this);
}

// Works before or after Init: the pointer is kept for panels still to be created and handed at
// once to those that exist.
void LXLayerPreviewPane::SetTickNotifier(Observable* tick)
{
    tick_ = tick;
    for (ZelTQOutputPanel* output : outputs_)
        output->SetTickNotifier(tick);
}

// Looked up on each call and null when the resource has no such window, so callers test the
// result.
wxScrolledWindow* LXLayerPreviewPane::scrolledWindow()
{
    return dynamic_cast<wxScrolledWindow*>(FindWindow(wxXmlResource::GetXRCID(L"ID_SCROLLEDWINDOW")));
}

// Spreads the eight layers over 0 to 1 in reverse: index 0 gives 1.0, index 3 gives 4/7 or about
// 0.571, and index 7 gives 0.
float LXLayerPreviewPane::SelectionValue(int index)
{
    return static_cast<float>(7 - index) / 7.0f;
}

// Inverse of SelectionValue, rounding to the nearest layer: 0.6 × 7 + 0.5 = 4.7, floored to 4,
// gives index 3. A value outside the stack gives -1: 1.2 becomes 8 and then 7 - 8 = -1.
int LXLayerPreviewPane::IndexOfSelectionValue(float value)
{
    // NaN and infinity must be caught first, because converting them to int is undefined.
    if (!std::isfinite(value))
        return -1;
    const int index = 7 - static_cast<int>(std::floor(value * 7.0f + 0.5f));
    return index >= 0 && index < kLayerCount ? index : -1;
}

// Previous means one index higher: 3 gives 4, and 7 gives 8 % 8 = 0.
int LXLayerPreviewPane::PreviousIndex(int selected)
{
    // A true modulo: the index wraps from the bottom of the stack to its top.
    return ((selected + 1) % kLayerCount + kLayerCount) % kLayerCount;
}

// Next means one index lower: 3 gives 2, and 0 gives -1 + 8 = 7.
int LXLayerPreviewPane::NextIndex(int selected)
{
    // C++'s -1 % 8 is -1: the sum keeps the index within the stack.
    return ((selected - 1) % kLayerCount + kLayerCount) % kLayerCount;
}

// The index is a position among the strips Init found, which matches the layer index as long as
// none was missing. Out-of-range indexes give null, which selectLayer accepts.
LXPreviewPanel* LXLayerPreviewPane::GetStrip(int index) const
{
    return index >= 0 && index < static_cast<int>(strips_.size()) ? strips_[static_cast<size_t>(index)]
                                                                  : nullptr;
}

ZelTQOutputPanel* LXLayerPreviewPane::GetOutputPanel(int index) const
{
    return index >= 0 && index < static_cast<int>(outputs_.size()) ? outputs_[static_cast<size_t>(index)]
                                                                   : nullptr;
}

void LXLayerPreviewPane::Init()
{
    ZelPanel::Init();
    for (int i = 0; i < kLayerCount; ++i)
    {
        // Resource names count from 1 and layers from 0, so ID_LAYER1_TQ_OUTPUT belongs to layer
        // 0. A panel missing from the resource is left out of the list, so the loops over it need
        // no null test.
        auto* output =
            FindResourceChild<ZelTQOutputPanel>(*this, L"ID_LAYER%d_TQ_OUTPUT", i + 1, L"layer preview pane");
        if (!output)
            continue;
        output->SetLXPreviewPanel(this);
        output->SetTickNotifier(tick_);
        output->SetParentBackBuffer(this);
        output->Init(i);
        // Panels start hidden; ShowOutput reveals them.
        output->Show(false);
        outputs_.push_back(output);
    }
    for (int i = 0; i < kLayerCount; ++i)
    {
        auto* strip =
            FindResourceChild<LXPreviewPanel>(*this, L"ID_PREVIEWPANEL_%d", i + 1, L"layer preview pane");
        if (!strip)
            continue;
        strip->SetLXPreviewPanel(this);
        strip->Init(static_cast<char>(i));
        strip->SetParentBackBuffer(this);
        strips_.push_back(strip);
    }
    ControlRoom* room = ControlRoom::Instance();
    previousNode_ = room->GetControlNode(L"/layer/PREVIOUS");
    nextNode_ = room->GetControlNode(L"/layer/NEXT");
    selectNode_ = room->GetControlNode(L"/layer/SELECT");
    outputSelectNode_ = room->GetControlNode(L"/layeroutput/SELECT");
    // The output node is observed as well, but ObserverUpdate has no branch for it: its
    // notification only refreshes the group toggles.
    for (AssignableControlNode* node : {previousNode_, nextNode_, selectNode_, outputSelectNode_})
        if (node)
            node->AddObserver(*this);

    if (auto* scrolled =
            FindResourceChild<wxScrolledWindow>(*this, L"ID_SCROLLEDWINDOW", L"layer preview pane"))
    {
        // The pane scrolls vertically only.
        scrolled->EnableScrolling(false, true);
        scrolled->SetBackgroundColour(themeColour(kPanelColour, wxColour(27, 28, 32)));
        // Keeps the window's background painting off the areas its children cover.
        scrolled->SetWindowStyleFlag(scrolled->GetWindowStyleFlag() | wxCLIP_CHILDREN);
        scrolled->Bind(wxEVT_SCROLLWIN_THUMBTRACK, &LXLayerPreviewPane::onLayerPreviewPaneScroll, this);
        scrolled->Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &LXLayerPreviewPane::onLayerPreviewPaneScroll, this);
        scrolled->Bind(wxEVT_SCROLLWIN_PAGEDOWN, &LXLayerPreviewPane::onLayerPreviewPaneScroll, this);
        scrolled->Bind(wxEVT_SCROLLWIN_PAGEUP, &LXLayerPreviewPane::onLayerPreviewPaneScroll, this);
    }
    // With own displays, the first output panel is shown; in the other output modes the host
    // enables the first layer's output instead.
    if (displayOutputMode() != DisplayOutputMode_OwnDisplays)
        ApplicationHost::Get().SetLayerOutputEnabled(LayerList::Instance()->GetLayer(0), true);
    else
        ShowOutput(0, true);
    if (auto* label = FindResourceChild<ZelStaticText>(*this, L"ID_COPYPARAM_LABEL", L"layer preview pane"))
    {
        label->SetParentBackBuffer(this);
        label->SetTextColor(themeColour(kLabelColour, wxColour(201, 204, 211)));
        // Text that came with the resource is kept; the translated default fills only an empty
        // label.
        if (label->GetLabel().empty())
            label->SetLabel(_("Copy"));
    }
    const Path buttons(L"bitmap:buttons/", false);
    // Each row holds the address of a member pointer, so the loop can store the button it finds.
    // The member is null when the button is missing, which is why the handlers and
    // refreshGroupToggles test it.
    const struct
    {
        RUDToggleButton** field;
        const wchar_t* id;
        const wchar_t* skin;
        int region;
        void (LXLayerPreviewPane::*handler)(wxCommandEvent&);
    } toggles[] = {
        {&effectActive_, L"ID_EFFECT_ACTIVE", L"lock-effect", 88, &LXLayerPreviewPane::onEffectActiveChange},
        {&blendingActive_, L"ID_BLENDING_ACTIVE", L"lock-mixing", 89,
         &LXLayerPreviewPane::onBlendingActiveChange},
        {&mappingActive_, L"ID_MAPPING_ACTIVE", L"lock-position", 90,
         &LXLayerPreviewPane::onMappingActiveChange}};
    for (const auto& t : toggles)
    {
        *t.field = FindResourceChild<RUDToggleButton>(*this, t.id, L"layer preview pane");
        if (!*t.field)
            continue;
        (*t.field)->Init(buttons, t.skin, t.region);
        (*t.field)->SetParentBackBuffer(this);
        (*t.field)->Bind(wxEVT_TOGGLEBUTTON, t.handler, this);
    }
    refreshGroupToggles();
}

void LXLayerPreviewPane::refreshGroupToggles()
{
    ApplicationHost& host = ApplicationHost::Get();
    if (effectActive_)
        effectActive_->SetToggleValue(host.IsPropertyGroupActive(kEffectGroup));
    if (blendingActive_)
        blendingActive_->SetToggleValue(host.IsPropertyGroupActive(kMixingGroup));
    if (mappingActive_)
        mappingActive_->SetToggleValue(host.IsPropertyGroupActive(kPositionGroup));
}

// The sender is recognised by address. The nodes are cast to Observable first so that both sides
// compare the same base part of the object.
void LXLayerPreviewPane::ObserverUpdate(Observable& observable, ObservableData*)
{
    if (!mixerMode())
        return;
    Observable* const from = &observable;
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    if (selectNode_ && from == static_cast<Observable*>(selectNode_))
    {
        const int index = IndexOfSelectionValue(selectNode_->GetValue());
        // A value that matches no layer leaves the selection as it was.
        if (index >= 0)
            selectLayer(GetStrip(index));
    }
    else if (previousNode_ && from == static_cast<Observable*>(previousNode_))
    {
        // Only a value above one half counts as a press, so the return to 0 on release does not
        // step a second time.
        if (previousNode_->GetValue() > 0.5f && dispatcher && dispatcher->GetSelectedLayer())
            stepSelection(PreviousIndex(dispatcher->GetSelectedLayer()->GetIndex()), false);
    }
    else if (nextNode_ && from == static_cast<Observable*>(nextNode_))
    {
        if (nextNode_->GetValue() > 0.5f && dispatcher && dispatcher->GetSelectedLayer())
            stepSelection(NextIndex(dispatcher->GetSelectedLayer()->GetIndex()), true);
    }
    refreshGroupToggles();
}

// Moves the selection and also makes the output that belongs to the target layer current. The
// strip does not change here but in selectLayer, when the select node notifies. For target 2 the
// node receives 5/7, which is read back as index 2.
void LXLayerPreviewPane::stepSelection(int target, bool notifyNow)
{
    const int output = LayerHelper::Instance()->GetOutputFromLayerID(target);
    if (selectNode_)
        selectNode_->SetValue(SelectionValue(target), true);
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->SetOutputLayer(&LayerList::Instance()->GetLayer(output));
    if (outputSelectNode_)
        outputSelectNode_->SetValue(SelectionValue(output), true);
    if (notifyNow && selectNode_)
        selectNode_->Trigger();
}

// Only writes the node; the visible change follows through ObserverUpdate. A null layer is
// ignored.
void LXLayerPreviewPane::SelectLayer(Layer* layer, bool output)
{
    if (!layer)
        return;
    if (AssignableControlNode* node = output ? outputSelectNode_ : selectNode_)
        node->SetValue(SelectionValue(layer->GetIndex()), true);
}

// Choosing the current strip again does nothing, so a repeated node value causes no second round
// of updates. The dispatcher receives the new layer before the old strip refreshes, and selected_
// moves before the new one does.
void LXLayerPreviewPane::selectLayer(LXPreviewPanel* strip)
{
    if (!strip || strip == selected_)
        return;
    Layer* layer = strip->GetLayer();
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->SetSelectedLayer(layer);
    LXPreviewPanel* previous = selected_;
    if (previous)
        previous->UpdateState();
    selected_ = strip;
    ApplicationHost::Get().ShowLayerParameters(layer, true);
    strip->UpdateState();
    OnLayerChanged(layer);
    ApplicationHost::Get().NotifyLayerChanged(layer);
}

void LXLayerPreviewPane::selectOutputLayer(Layer* layer)
{
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->SetOutputLayer(layer);
    ApplicationHost::Get().ShowOutputParameters(layer);
    // A null layer makes OnLayerChanged refresh every strip, since the output mark may leave one
    // strip and appear on another.
    OnLayerChanged(nullptr);
    if (selected_)
        selected_->UpdateState();
}

// Null stands for all strips. Output panels are all refreshed in mapping mode, but otherwise only
// the first is.
void LXLayerPreviewPane::OnLayerChanged(Layer* layer)
{
    for (LXPreviewPanel* strip : strips_)
        if (!layer || strip->GetLayer() == layer)
            strip->UpdateState();
    if (displayOutputMode() == DisplayOutputMode_Mapping)
    {
        for (ZelTQOutputPanel* output : outputs_)
            output->UpdateState();
    }
    else if (ZelTQOutputPanel* first = GetOutputPanel(0))
        first->UpdateState();
}

void LXLayerPreviewPane::changePreviewPanelSize(bool small)
{
    if (small == small_)
        return;
    small_ = small;
    for (LXPreviewPanel* strip : strips_)
        strip->changeSize(small);
    // An artificial size event with width 0 reuses onSize: the maximum widths stay as they are,
    // while the layout, the displayers and the scroll step adapt to the new strip height.
    wxSizeEvent event(wxSize(0, 0), GetId());
    event.SetEventObject(this);
    onSize(event);
}

// An output layer already chosen is kept. Otherwise the search runs from the highest index down:
// with layers 2 and 5 enabled it picks 5, and with none enabled it picks layer 0 and enables it.
void LXLayerPreviewPane::autoSelectLayerOutput()
{
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    if (dispatcher && dispatcher->GetOutputLayer())
        return;
    LayerList* layers = LayerList::Instance();
    Layer* chosen = &layers->GetLayer(0);
    for (int i = kLayerCount - 1; i >= 0; --i)
        if (layers->GetLayer(i).IsRenderLayerOutputEnabled())
        {
            chosen = &layers->GetLayer(i);
            break;
        }
    ApplicationHost::Get().SetLayerOutputEnabled(*chosen, true);
    ApplicationHost::Get().OnLayerChanged(chosen);
    selectOutputLayer(chosen);
}

// The selection is cleared first, so outside mixer mode no strip remains selected.
void LXLayerPreviewPane::OnModeChanged()
{
    selected_ = nullptr;
    if (mixerMode() && !strips_.empty())
    {
        selected_ = strips_[0];
        ApplicationHost::Get().SelectLayer(selected_->GetLayer(), false);
        ApplicationHost::Get().ShowLayerParameters(selected_->GetLayer(), true);
    }
    for (ZelTQOutputPanel* output : outputs_)
        output->UpdateState();
}

void LXLayerPreviewPane::OnProjectChanged()
{
    // Must be cleared before autoSelectLayerOutput, which can reach selectOutputLayer and would
    // refresh the strip selected in the previous project.
    selected_ = nullptr;
    if (!mixerMode() || strips_.empty())
        return;
    autoSelectLayerOutput();
    selected_ = strips_[0];
    Layer* layer = selected_->GetLayer();
    LayerHelper::Instance()->DoSelect(*layer);
    ApplicationHost::Get().SelectLayer(layer, false);
    ApplicationHost::Get().ShowLayerParameters(layer, true);
    OnLayerChanged(layer);
}

void LXLayerPreviewPane::UpdateSurfaceList()
{
    for (ZelTQOutputPanel* output : outputs_)
        output->RefreshSurfaceOutputs();
}

void LXLayerPreviewPane::ShowOutput(int index, bool show)
{
    if (ZelTQOutputPanel* output = GetOutputPanel(index))
        output->ShowOutput(show);
    // Showing or hiding a panel changes the height of the content, so the scrollable area has to
    // be measured again or the scroll range would no longer fit.
    if (auto* scrolled = scrolledWindow())
        if (wxSizer* sizer = scrolled->GetSizer())
            sizer->FitInside(scrolled);
    if (DisplayerService* displayers = DisplayerService::Instance())
        displayers->NotifyScrollPreview();
}

// Limits strips, and in mapping mode the output panels, to the pane's width; -1 leaves their
// height free.
void LXLayerPreviewPane::onSize(wxSizeEvent& event)
{
    event.Skip();
    Layout();
    const int width = event.GetSize().x;
    if (!strips_.empty() && width > 0)
    {
        for (LXPreviewPanel* strip : strips_)
            strip->SetMaxSize(wxSize(width, -1));
        if (displayOutputMode() == DisplayOutputMode_Mapping)
            for (ZelTQOutputPanel* output : outputs_)
                output->SetMaxSize(wxSize(width, -1));
    }
    if (DisplayerService* displayers = DisplayerService::Instance())
        displayers->NotifyResize();
    Refresh();
    if (auto* scrolled = scrolledWindow())
        scrolled->SetScrollRate(0, strips_.empty() ? 0 : strips_[0]->GetSize().y);
}

// Skip leaves the scrolling itself to the window; this handler only tells the displayers that the
// previews have moved.
void LXLayerPreviewPane::onLayerPreviewPaneScroll(wxScrollWinEvent& event)
{
    event.Skip();
    if (DisplayerService* displayers = DisplayerService::Instance())
        displayers->NotifyScrollPreview();
    Refresh();
}

// The three toggle handlers carry the button's state to the host; refreshGroupToggles brings it
// back the other way.
void LXLayerPreviewPane::onEffectActiveChange(wxCommandEvent&)
{
    if (effectActive_)
        ApplicationHost::Get().SetPropertyGroupActive(kEffectGroup, effectActive_->GetToggleValue());
}

void LXLayerPreviewPane::onBlendingActiveChange(wxCommandEvent&)
{
    if (blendingActive_)
        ApplicationHost::Get().SetPropertyGroupActive(kMixingGroup, blendingActive_->GetToggleValue());
}

void LXLayerPreviewPane::onMappingActiveChange(wxCommandEvent&)
{
    if (mappingActive_)
        ApplicationHost::Get().SetPropertyGroupActive(kPositionGroup, mappingActive_->GetToggleValue());
}
