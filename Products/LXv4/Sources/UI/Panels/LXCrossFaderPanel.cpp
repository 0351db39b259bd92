/*
 * Connects the widgets of the cross-transition page to variables reached through a host. User
 * input goes from an event handler to the host's updateFloatProperty, and changed variables come
 * back through Update. The crossfader differs: its position is polled from the layer output in
 * onFrame. Init must run first, because it stores the host, looks up the widgets, gives them their
 * mapping targets and starts the ticks. Widgets missing from the layout stay null and are skipped.
 */
#include "UI/Panels/LXCrossFaderPanel.h"
#include "Model/ApplicationModes.h"

#include <cwchar>

#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Framework/Path.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/Mappings/MappingTarget.h"
#include "Model/TQOutput.h"
#include "UI/LXFrame.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/CrossFaderHost.h"
#include "UIBase/Widgets/LXCrossFaderTransition.h"
#include "UIBase/Widgets/LXCrossFaderTransitionEditPanel.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelStaticText.h"
#include "UIBase/Widgets/ZelTransparentPanel.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXCrossFaderPanel, ZelRoundedPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(LXCrossFaderPanel, ZelRoundedPanel)
    EVT_SIZE(LXCrossFaderPanel::onSize)
    EVT_TOGGLEBUTTON(XRCID("ID_FULLA"), LXCrossFaderPanel::onFullA)
    EVT_TOGGLEBUTTON(XRCID("ID_FULLB"), LXCrossFaderPanel::onFullB)
    EVT_COMMAND_SCROLL(XRCID("ID_CROSSFADER"), LXCrossFaderPanel::onCrossFaderChange)
    EVT_COMMAND_SCROLL(XRCID("ID_CROSSFADER_FADETIME"), LXCrossFaderPanel::onCrossFaderTimeChange)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{
    template <class T> T* child(wxWindow & parent, const wchar_t* id)
    {
        // The search covers nested children too. A missing window or one of another class gives
        // null, which is why the widgets are tested before use.
        return dynamic_cast<T*>(parent.FindWindow(wxXmlResource::GetXRCID(id)));
    }
} // namespace

namespace
{
// What the presets, the editor and this panel need of the parameter panel.
class ParameterPanelHost : public CrossFaderHost
{
public:
    // Keeps only a reference, so the parameter panel must outlive this adapter.
    explicit ParameterPanelHost(ParameterPanel& panel) : panel_(panel) {}
    Layer* GetLayer() override { return panel_.GetShownLayer(); }
    int GetCurrentView() override { return panel_.GetView(); }
    bool HasPropertyList() override { return panel_.GetShownList() != nullptr; }
    Variable* GetCachedVariable(int id) override { return panel_.GetCachedVariable(id); }
    void updateFloatProperty(Variable* variable, float value) override
    {
        panel_.updateFloatProperty(variable, value);
    }

private:
    ParameterPanel& panel_;
};
} // namespace

LXCrossFaderPanel::LXCrossFaderPanel() = default;

LXCrossFaderPanel::~LXCrossFaderPanel()
{
    // Drops the tick registration while the object is still whole, so no later tick can call into
    // a destroyed panel.
    SetFrameNotifier(nullptr);
}

void LXCrossFaderPanel::InitSubPanel(wxSizer* pageSizer, ParameterPanel* panel)
{
    // The adapter is stored in a member because Init, the presets and the editor receive only a
    // raw pointer to it. A null panel gives a null host, and the handlers then do nothing.
    parameterHost_ = panel ? std::make_unique<ParameterPanelHost>(*panel) : nullptr;
    Init(pageSizer, parameterHost_.get());
}

void LXCrossFaderPanel::SetFrameNotifier(Observable* notifier)
{
    // The old source is released before the new one is taken, so at most one drives onFrame.
    // Passing null just stops the ticks.
    if (notifier_)
        UnregisterCallback(*notifier_);
    notifier_ = notifier;
    if (notifier_)
        RegisterCallback(*notifier_, &LXCrossFaderPanel::onFrame);
}

Layer* LXCrossFaderPanel::GetLayer() const
{
    return panel_ ? panel_->GetLayer() : nullptr;
}

void LXCrossFaderPanel::Init(wxSizer* pageSizer, CrossFaderHost* panel)
{
    ZelRoundedPanel::Init();
    // Set before the widgets are prepared, since UpdateAssignableWidgets below reaches the layer
    // through it.
    panel_ = panel;
    const wxColour text = ThemeManager::Instance()->GetColor(static_cast<ThemeColorDefinition>(12));
    pageSizer_ = pageSizer;
    const Path folder(L"bitmap:buttons/", true);

    // The child windows must already exist when Init runs, because they are looked up once here
    // and kept.
    fullA_ = child<RUDToggleButton>(*this, L"ID_FULLA");
    crossFader_ = child<ZelHSlider>(*this, L"ID_CROSSFADER");
    fullB_ = child<RUDToggleButton>(*this, L"ID_FULLB");
    fadeCaption_ = child<ZelStaticText>(*this, L"ID_CROSSFADER_TRANSTIMELABEL");
    fadeTime_ = child<ZelHSlider>(*this, L"ID_CROSSFADER_FADETIME");
    seconds_ = child<ZelStaticText>(*this, L"ID_CROSSFADER_TRANSSECLABEL");
    faderCaption_ = child<ZelStaticText>(*this, L"ID_CROSS_FADER_LABEL");
    presetsCaption_ = child<ZelStaticText>(*this, L"ID_CROSS_PRESETS_LABEL");
    editorFrame_ = child<ZelTransparentPanel>(*this, L"ID_CROSSFADER_TRANSITION_MAINPANEL");
    editor_ = child<LXCrossFaderTransitionEditPanel>(*this, L"ID_CROSSFADER_TRANSITION_PANEL");
    presets_ = child<LXCrossFaderTransitionPresetChooser>(*this, L"ID_CROSSFADER_TRANSITIONS");

    for (const auto& [button, skin, region] :
         {std::tuple{fullA_, L"gp_transition-a", 153}, std::tuple{fullB_, L"gp_transition-b", 154}})
        if (button)
        {
            button->Init(folder, skin, region);
            button->SetParentBackBuffer(this);
            button->SetButtonMode(true);
        }
    if (crossFader_)
    {
        crossFader_->Init(true, 156, ZelHSlider::NormalColor);
        crossFader_->SetParentBackBuffer(this);
        // The two ends are symmetric around 0, which is the middle of the travel.
        crossFader_->SetRange(-1.0f, 1.0f);
    }
    if (fadeTime_)
    {
        fadeTime_->Init(false, 157, ZelHSlider::NormalColor);
        fadeTime_->SetParentBackBuffer(this);
        fadeTime_->SetRange(0.0f, 10.0f);
    }
    for (ZelStaticText* label : {fadeCaption_, seconds_, faderCaption_, presetsCaption_})
        if (label)
        {
            label->SetTextColor(text);
            label->SetParentBackBuffer(this);
        }
    if (editorFrame_)
        editorFrame_->SetParentBackBuffer(this);
    if (editor_)
    {
        editor_->Init(panel);
        // The editor draws over its frame when there is one and otherwise directly over this
        // panel. The cast gives both branches of the conditional a common type.
        editor_->SetParentBackBuffer(editorFrame_ ? static_cast<ZelBackBufferWidget*>(editorFrame_) : this);
    }
    if (presets_)
        presets_->Init(panel);
    for (RUDToggleButton* button : {fullA_, fullB_})
        if (button)
            button->SetButtonMode(true);
    UpdateAssignableWidgets();
    // Under a top-level window of another class no ticks arrive until SetFrameNotifier is called.
    if (auto* frame = dynamic_cast<LXFrame*>(wxGetTopLevelParent(this)))
        SetFrameNotifier(frame->GetFrameNotifier());
}

void LXCrossFaderPanel::onSize(wxSizeEvent& event)
{
    event.Skip();
}

void LXCrossFaderPanel::onFullA(wxCommandEvent&)
{
    // Without a shown layer there is no output to write to, so the click changes no variable.
    if (!panel_ || !GetLayer() || !fullA_)
        return;
    // The toggle is stored as a float, 1 for pressed and 0 for released. Update reads it back
    // against 0.5, so both values return to the same button state.
    panel_->updateFloatProperty(panel_->GetCachedVariable(VarID::OFUA),
                                fullA_->GetToggleValue() ? 1.0f : 0.0f);
}

void LXCrossFaderPanel::onFullB(wxCommandEvent&)
{
    if (!panel_ || !GetLayer() || !fullB_)
        return;
    panel_->updateFloatProperty(panel_->GetCachedVariable(VarID::OFUB),
                                fullB_->GetToggleValue() ? 1.0f : 0.0f);
}

void LXCrossFaderPanel::onCrossFaderChange(wxScrollEvent&)
{
    if (panel_ && crossFader_)
        panel_->updateFloatProperty(panel_->GetCachedVariable(VarID::OXFD), crossFader_->GetValue());
}

void LXCrossFaderPanel::onCrossFaderTimeChange(wxScrollEvent&)
{
    if (!panel_ || !fadeTime_)
        return;
    const float value = fadeTime_->GetValue();
    panel_->updateFloatProperty(panel_->GetCachedVariable(VarID::OFAT), value);
    // The caption is refreshed at once and doesn't wait for a later Update call.
    updateFadeTimeLabel(value);
}

void LXCrossFaderPanel::updateFadeTimeLabel(float value)
{
    if (!seconds_)
        return;
    seconds_->SetOriginalPosition(seconds_->GetPosition());
    seconds_->SetLabel(wxString::Format(wxS("%2.2f sec."), value * 10.0f));
}

void LXCrossFaderPanel::onFrame(Observable&, ObservableData*)
{
    Layer* layer = GetLayer();
    // Outside mixer mode, or without a layer, the slider keeps its last position.
    if (ApplicationHost::Get().GetMode() != ApplicationMode_Mixer || !layer || !crossFader_)
        return;
    const float value = layer->GetTQOutput().GetCrossFaderValue();
    // Writing only on a difference leaves a resting slider untouched from tick to tick.
    if (value != crossFader_->GetValue())
        crossFader_->SetValue(value, true);
}

void LXCrossFaderPanel::Update(bool full, int id)
{
    // Without a property list nothing is refreshed, the presets and the editor included.
    if (!panel_ || !panel_->HasPropertyList())
        return;
    // A full update refreshes the widgets whatever the id; otherwise only the one whose variable
    // changed. The crossfader has no branch here because onFrame keeps it current.
    if (full || id == VarID::OFUA)
        if (Variable* v = panel_->GetCachedVariable(VarID::OFUA); v && fullA_)
            fullA_->SetToggleValue(v->GetFloat() > 0.5f);
    if (full || id == VarID::OFUB)
        if (Variable* v = panel_->GetCachedVariable(VarID::OFUB); v && fullB_)
            fullB_->SetToggleValue(v->GetFloat() > 0.5f);
    if (full || id == VarID::OFAT)
        if (Variable* v = panel_->GetCachedVariable(VarID::OFAT); v && fadeTime_)
        {
            fadeTime_->SetValue(v->GetFloat(), true);
            updateFadeTimeLabel(v->GetFloat());
        }
    // Presets and editor receive each id, even one handled above, and choose for themselves what
    // to refresh.
    if (presets_)
        presets_->Update(full, id);
    if (editor_)
        editor_->Update(full, id);
}

void LXCrossFaderPanel::UpdateAssignableWidgets()
{
    // The targets depend on the layer, so this has to run again when another one is shown. With no
    // layer the four widgets keep their earlier targets, while the presets and the editor are
    // still told.
    if (Layer* layer = GetLayer())
    {
        const std::wstring base = CrossFaderHost::OutputBasePath(layer);
        const auto target = [&base](const wchar_t* leaf)
        {
            wchar_t path[128];
            // The leaf is joined to the output's base path with a slash, so a base of X and the
            // leaf FULLA give X/FULLA.
            std::swprintf(path, 128, L"%ls/%ls", base.c_str(), leaf);
            return MappingTarget::ForControlPath(path);
        };
        if (crossFader_)
            crossFader_->SetMappingTarget(target(L"CROSSFADER"));
        if (fadeTime_)
            fadeTime_->SetMappingTarget(target(L"CROSSFADERTIME"));
        if (fullA_)
            fullA_->SetMappingTarget(target(L"FULLA"));
        if (fullB_)
            fullB_->SetMappingTarget(target(L"FULLB"));
    }
    if (presets_)
        presets_->UpdateAssignableWidgets();
    if (editor_)
        editor_->UpdateAssignableWidgets();
}
