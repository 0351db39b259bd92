/*
 * Shows the transition of the slot a layer output has chosen for editing, and passes the user's
 * changes on to the model. Changes come in through update, which filters them by id, and through
 * ObserverUpdate, which asks for a full refresh; both read the edited slot anew. In the other
 * direction sliders write to variables cached by the host, the step buttons call
 * OutputCrossFaderHelper and drops go through ApplicationHost. The child windows are looked up by
 * resource id in Init and may be absent, so each pointer is tested before use.
 */
#include "UIBase/Widgets/LXCrossFaderTransitionEditPanel.h"

#include <cwchar>

#include <wx/dc.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Application/MasterCrossFaderHelper.h"
#include "Framework/Path.h"
#include "Model/FourCC.h"
#include "Model/LX4WatchedVariable.h"
#include "Model/Layer.h"
#include "Model/Mappings/MappingTarget.h"
#include "Model/TQOutput.h"
#include "Transitions/TransitionLibrary.h"
#include "UIBase/DnD/ZelCompositeDropTarget.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/CrossFaderHost.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelStaticText.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXCrossFaderTransitionEditPanel, ZelRoundedPanel);

namespace
{
// Position k belongs to slider k and label k, and must agree with the order of the leaves in
// UpdateAssignableWidgets.
const int kParameterIds[LXCrossFaderTransitionEditPanel::kParameters] = {VarID::OTP1, VarID::OTP2,
                                                                         VarID::OTP3, VarID::OTP4};
const wchar_t* const kNoTransition = L"-no transition-";

// The cast is unchecked, so the number has to be a value of ThemeColorDefinition.
wxColour theme(int number)
{
    return ThemeManager::Instance()->GetColor(static_cast<ThemeColorDefinition>(number));
}

// Gives null both when no window has the id and when the window found is of another class.
template <class T> T* child(wxWindow& parent, const wxString& id)
{
    return dynamic_cast<T*>(parent.FindWindow(wxXmlResource::GetXRCID(id)));
}
} // namespace

LXCrossFaderTransitionEditPanel::~LXCrossFaderTransitionEditPanel()
{
    // The observed variable holds a reference to this panel and would go on notifying it after its
    // destruction.
    stopTransitionObserving();
}

// Presets lie 24 pixels apart around the middle of the panel. For a width of 400, slot 0 gives 200
// - 67 = 133 and slot 9 gives 200 + 216 - 67 = 349. Any slot outside 0 to 9 gives the fixed 41,
// whatever the width.
int LXCrossFaderTransitionEditPanel::PointerX(int width, int editedSlot)
{
    return editedSlot >= 0 && editedSlot <= 9 ? width / 2 + 24 * editedSlot - 67 : 41;
}

void LXCrossFaderTransitionEditPanel::Init(CrossFaderHost* host)
{
    ZelRoundedPanel::Init();
    host_ = host;
    textColour_ = theme(12);
    const Path folder(L"bitmap:buttons/", true);
    selection_ = child<ZelRoundedPanel>(*this, wxS("ID_CROSS_SELECTION_PANEL"));
    if (selection_)
    {
        selection_->Init();
        selection_->SetParentBackBuffer(this);
        selection_->SetColorPreset(ZelRoundedPanelTranslucent);
    }
    // The names and step buttons take their background from the selection panel, or from this
    // panel when there is none. The cast gives both branches of the conditional one common type.
    ZelBackBufferWidget* inner = selection_ ? static_cast<ZelBackBufferWidget*>(selection_) : this;
    caption_ = child<ZelStaticText>(*this, wxS("ID_CROSS_TRANS_LABEL"));
    if (caption_)
        caption_->SetParentBackBuffer(this);
    previous_ = child<ZelStaticText>(*this, wxS("ID_PREV_CROSS_TRANSITIONNAME"));
    if (previous_)
    {
        previous_->SetParentBackBuffer(inner);
        previous_->SetTextColor(theme(22));
        previous_->SetTextClipping(true);
    }
    name_ = child<ZelStaticText>(*this, wxS("ID_PARAM_CROSS_TRANSITIONNAME"));
    if (name_)
    {
        name_->SetOwnFont(ThemeManager::Instance()->controlFont);
        name_->SetTextClipping(true);
        name_->SetParentBackBuffer(inner);
    }
    next_ = child<ZelStaticText>(*this, wxS("ID_NEXT_CROSS_TRANSITIONNAME"));
    if (next_)
    {
        next_->SetParentBackBuffer(inner);
        next_->SetTextColor(theme(22));
        next_->SetTextClipping(true);
    }
    // Each row holds the address of a member, so one body can find and store both buttons. The
    // handler copies the direction, because the row no longer exists when a click arrives.
    for (const auto& [button, id, skin, region, forward] :
         {std::tuple{&prevButton_, L"ID_PARAM_CROSS_TRANSITION_PREV", L"btn_list-prev", 128, false},
          std::tuple{&nextButton_, L"ID_PARAM_CROSS_TRANSITION_NEXT", L"btn_list-next", 129, true}})
    {
        *button = child<RUDToggleButton>(*this, id);
        if (!*button)
            continue;
        (*button)->Init(folder, skin, region);
        (*button)->SetButtonMode(true);
        (*button)->SetParentBackBuffer(inner);
        (*button)->Bind(wxEVT_TOGGLEBUTTON,
                        [this, forward = forward](wxCommandEvent& event) { onStep(event, forward); });
    }
    for (int k = 0; k < kParameters; ++k)
    {
        // Resource names count from 1: k = 0 is ID_PARAM_CROSS_TXPARAM1, with region 95.
        sliders_[k] = child<ZelHSlider>(*this, wxString::Format(wxS("ID_PARAM_CROSS_TXPARAM%d"), k + 1));
        if (sliders_[k])
        {
            sliders_[k]->Init(true, 95 + k, ZelHSlider::NormalColor);
            sliders_[k]->SetMinSize(wxSize(250, 20));
            sliders_[k]->SetSize(wxSize(250, 20));
            sliders_[k]->SetParentBackBuffer(this);
            // k is captured by value, since the handler outlives the loop. Skipping the event lets
            // further handlers see it.
            sliders_[k]->Bind(wxEVT_SCROLL_THUMBTRACK,
                              [this, k](wxScrollEvent& event)
                              {
                                  onParameterChange(k);
                                  event.Skip();
                              });
        }
        labels_[k] = child<ZelStaticText>(*this, wxString::Format(wxS("ID_PARAM_CROSS_TXTEXT%d"), k + 1));
        if (labels_[k])
            labels_[k]->SetParentBackBuffer(this);
    }
    // Has to follow the lookups above: it gives targets only to sliders and buttons already found.
    UpdateAssignableWidgets();
    SetDropTarget(new ZelCompositeDropTarget(this));
    SetColorPreset(ZelRoundedPanelDefault);
    // Fills the labels at once if the host is in view 1; in another view they wait for a later
    // update.
    update(true, 0);
    Refresh(false);
}

void LXCrossFaderTransitionEditPanel::onParameterChange(int k)
{
    // Writes to the same cached variable from which update reads the slider's value back.
    if (host_ && sliders_[k])
        host_->updateFloatProperty(host_->GetCachedVariable(kParameterIds[k]), sliders_[k]->GetValue());
}

void LXCrossFaderTransitionEditPanel::onStep(wxCommandEvent& event, bool forward)
{
    // The push button announces its press (1) and its release (0): only the press steps.
    auto* button = dynamic_cast<RUDToggleButton*>(event.GetEventObject());
    // If the sender is not a RUDToggleButton, there is no state to ask and the event counts as a
    // press.
    if (button && !button->GetToggleValue())
        return;
    Layer* layer = host_ ? host_->GetLayer() : nullptr;
    if (!layer)
        return;
    OutputCrossFaderHelper* helper = OutputCrossFaderHelper::Instance();
    if (forward)
        helper->DoNextCrossFaderTransition(*layer);
    else
        helper->DoPreviousCrossFaderTransition(*layer);
}

// Null means either no layer or an empty slot; editedSlot tells them apart, as it is -1 without a
// layer and the output's edit selection otherwise.
Transition* LXCrossFaderTransitionEditPanel::shownTransition(int& editedSlot) const
{
    editedSlot = -1;
    Layer* layer = host_ ? host_->GetLayer() : nullptr;
    if (!layer)
        return nullptr;
    TQOutput& output = layer->GetTQOutput();
    editedSlot = output.GetCrossFaderTransEditSelection();
    return output.GetCrossFaderTransition(editedSlot);
}

void LXCrossFaderTransitionEditPanel::RecursiveSetStaticTextColour(wxWindow& window, const wxColour& colour)
{
    // Compares the exact class, so a class derived from ZelStaticText is not coloured itself,
    // though its children are still visited.
    if (window.GetClassInfo() == wxCLASSINFO(ZelStaticText))
    {
        static_cast<ZelStaticText&>(window).SetTextColor(colour);
        return;
    }
    for (wxWindow* child : window.GetChildren())
        RecursiveSetStaticTextColour(*child, colour);
}

// Works in three steps: decide whether the id matters here, set colours and neighbour names, then
// fill the parameter rows. An id that does not concern the panel costs only a repaint.
void LXCrossFaderTransitionEditPanel::update(bool full, int id)
{
    // Outside view 1 the labels and sliders keep what they show until an update gets past this
    // test.
    if (!host_ || host_->GetCurrentView() != 1)
    {
        Refresh(false);
        return;
    }
    int edited = -1;
    Transition* t = shownTransition(edited);
    Variable* transitionSlot = host_->GetCachedVariable(VarID::TRANSITION);
    // A change of the host's TRANSITION variable refreshes everything below, as a full update
    // does; -1 stands for no such variable.
    const int r = transitionSlot ? transitionSlot->GetID() : -1;
    bool parameterChange = false;
    for (int id4 : kParameterIds)
        parameterChange = parameterChange || id == id4;
    if (full || id == VarID::OTED)
    {
        // The edited slot has moved, so the observer has to move to the variable of the new slot.
        if (id == VarID::OTED)
            startTransitionObserving();
        RefreshBackground();
        Refresh(false);
    }
    else if (id != r && !parameterChange)
    {
        Refresh(false);
        return;
    }
    const wxColour dim = theme(22);
    const wxColour colour = t ? textColour_ : dim;
    if (name_)
        name_->SetTextColor(colour);
    // Reaches the two neighbour names as well, which is why they are set back to the dim colour
    // right after it.
    RecursiveSetStaticTextColour(*this, colour);
    if (previous_)
        previous_->SetTextColor(dim);
    if (next_)
        next_->SetTextColor(dim);
    wxString before, after;
    TransitionLibrary::Instance()->GetAdjacentTransitionNames(t, before, after);
    if (previous_)
        previous_->SetLabel(before);
    if (next_)
        next_->SetLabel(after);
    if (t)
    {
        if (caption_)
            caption_->SetLabel(wxS("transition"));
        if (name_)
            name_->SetLabel(t->GetName() ? wxString(t->GetName()) : wxString());
        const int n = t->GetParameterCount();
        for (int k = 0; k < kParameters; ++k)
        {
            // A parameter's id refreshes its own row alone, while a full update or the TRANSITION
            // id goes through all four.
            if (!full && id != kParameterIds[k] && id != r)
                continue;
            // With two parameters, rows 0 and 1 go on to the code below, while rows 2 and 3 show
            // "--" with an inactive slider.
            if (n < k + 1)
            {
                if (sliders_[k])
                    sliders_[k]->SetActive(false);
                if (labels_[k])
                {
                    labels_[k]->SetTextColor(dim);
                    labels_[k]->SetLabel(wxS("--"));
                }
                continue;
            }
            if (sliders_[k])
            {
                // Without a cached variable the slider keeps its value but is still made active.
                if (Variable* v = host_->GetCachedVariable(kParameterIds[k]))
                    sliders_[k]->SetValue(v->GetFloat(), true);
                sliders_[k]->SetActive(true);
            }
            if (labels_[k])
            {
                const wchar_t* parameter = t->GetParameterName(k);
                labels_[k]->SetLabel(parameter ? wxString(parameter) : wxString());
                labels_[k]->SetTextColor(textColour_);
            }
        }
    }
    else
    {
        if (caption_)
            caption_->SetLabel(wxS("--"));
        if (name_)
            name_->SetLabel(kNoTransition);
        // An empty slot blanks all four rows, whichever id led here.
        for (int k = 0; k < kParameters; ++k)
        {
            if (labels_[k])
                labels_[k]->SetLabel(wxS("--"));
            if (sliders_[k])
                sliders_[k]->SetActive(false);
        }
    }
    Refresh(false);
}

void LXCrossFaderTransitionEditPanel::startTransitionObserving()
{
    // Dropping the old variable first keeps the panel registered with one variable at most.
    // Without a layer it then observes nothing.
    stopTransitionObserving();
    Layer* layer = host_ ? host_->GetLayer() : nullptr;
    if (!layer)
        return;
    TQOutput& output = layer->GetTQOutput();
    observed_ = output.GetCrossFaderTransVariable(output.GetCrossFaderTransEditSelection());
    if (observed_)
        observed_->AddObserver(*this);
}

// May be called repeatedly, since null marks that nothing is observed. The pointer is not owned:
// the variable must still exist when the observer is removed.
void LXCrossFaderTransitionEditPanel::stopTransitionObserving()
{
    if (observed_)
        observed_->RemoveObserver(*this);
    observed_ = nullptr;
}

void LXCrossFaderTransitionEditPanel::ObserverUpdate(Observable&, ObservableData*)
{
    // A full refresh, because another transition in the slot can change the name, the neighbours
    // and the parameter rows together.
    update(true, -1);
}

void LXCrossFaderTransitionEditPanel::UpdateAssignableWidgets()
{
    Layer* layer = host_ ? host_->GetLayer() : nullptr;
    // Without a layer the controls keep their present targets.
    if (!layer)
        return;
    const std::wstring base = CrossFaderHost::OutputBasePath(layer);
    // Joins the output's path and a leaf, as in base + "/TXPARAM1". Capturing base by reference is
    // enough, as the lambda is used only within this call.
    const auto target = [&base](const wchar_t* leaf)
    {
        wchar_t path[128];
        std::swprintf(path, 128, L"%ls/%ls", base.c_str(), leaf);
        return MappingTarget::ForControlPath(path);
    };
    const wchar_t* const leaves[kParameters] = {L"TXPARAM1", L"TXPARAM2", L"TXPARAM3", L"TXPARAM4"};
    for (int k = 0; k < kParameters; ++k)
        if (sliders_[k])
            sliders_[k]->SetMappingTarget(target(leaves[k]));
    if (nextButton_)
        nextButton_->SetMappingTarget(target(L"NEXTCROSSTRANSITION"));
    if (prevButton_)
        prevButton_->SetMappingTarget(target(L"PREVCROSSTRANSITION"));
}

void LXCrossFaderTransitionEditPanel::HandleDrop(ZelRecieverDataObject& data)
{
    if (data.GetTransferType() != ZelTransferDataType_Transition)
        return;
    Layer* layer = host_ ? host_->GetLayer() : nullptr;
    if (!layer)
        return;
    const int edited = layer->GetTQOutput().GetCrossFaderTransEditSelection();
    // Only the slots 0 to 9 can take a drop; with any other edit selection it is ignored.
    if (edited < 0 || edited > 9)
        return;
    ApplicationHost& host = ApplicationHost::Get();
    // A name not found in the library clears the edited slot.
    if (Transition* transition = TransitionLibrary::Instance()->FindByName(data.GetText().c_str()))
        host.SetCrossfaderTransition(edited, transition, *layer);
    else
        host.ClearCrossfaderTransition(edited, *layer);
}

void LXCrossFaderTransitionEditPanel::doPaintBackground(wxDC& dc)
{
    const int w = GetClientSize().x;
    Layer* layer = host_ ? host_->GetLayer() : nullptr;
    // Without a layer the peak is drawn as for slot 0.
    const int edited = layer ? layer->GetTQOutput().GetCrossFaderTransEditSelection() : 0;
    const int x = PointerX(w, edited);
    // The line runs from the left edge to the right one at height 8, with slanted ends and a peak
    // 20 pixels wide. For a width of 400 and slot 2, x is 181: the line leaves height 8 at 171,
    // touches the top at 181 and is back at 191.
    const wxPoint points[9] = {{0, 13},     {0, 10},    {2, 8},      {x - 10, 8}, {x, 0},
                               {x + 10, 8}, {w - 3, 8}, {w - 1, 10}, {w - 1, 13}};
    dc.SetPen(wxPen(theme(24), 1));
    dc.DrawLines(9, points);
}
