/*
 * Binds the global transition controls to the variables of MasterControl and follows them in both
 * directions. Handlers write a variable on user input, and ObserverUpdate sets the toggles when
 * one changes. The slider is instead polled on each frame tick in mixer mode. It is highlighted
 * when a layer's own fader reports a value away from the global one. Init makes these connections
 * once, and stopObserving undoes the observer registrations before the panel goes away.
 */
#include "UI/Panels/LXGlobalTransitionPanel.h"
#include "Model/ApplicationModes.h"

#include <cmath>

#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
#include "Framework/Path.h"
#include "Model/ControlVariable.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/Mappings/MappingTarget.h"
#include "Model/MasterControl.h"
#include "Model/TQOutput.h"
#include "UI/LXFrame.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXGlobalTransitionPanel, ZelPanel);

namespace
{
const int FULA = MakeFourCC("FULA");
const int FULB = MakeFourCC("FULB");
const int GXFA = MakeFourCC("GXFA");

template <class T> T* child(wxWindow& parent, const wchar_t* id)
{
    return dynamic_cast<T*>(parent.FindWindow(wxXmlResource::GetXRCID(id)));
}
} // namespace

LXGlobalTransitionPanel::~LXGlobalTransitionPanel()
{
    stopObserving();
}

void LXGlobalTransitionPanel::DetachFrameNotifier()
{
    // Clearing the pointer afterwards makes a second call do nothing, so this may run ahead of the
    // destructor, which calls it again.
    if (frameNotifier_)
        UnregisterCallback(*frameNotifier_);
    frameNotifier_ = nullptr;
}

void LXGlobalTransitionPanel::stopObserving()
{
    DetachFrameNotifier();
    // The list holds exactly what Init registered, so the observed variables must still exist
    // here. Emptying it prevents a second removal.
    for (Observable* observable : observed_)
        observable->RemoveObserver(*this);
    observed_.clear();
}

void LXGlobalTransitionPanel::Init()
{
    ZelPanel::Init();
    // A second pass would bind the handlers again and observe the variables twice. The base class
    // Init above still runs on each call.
    if (initialised_)
        return;
    initialised_ = true;
    const Path folder(L"bitmap:buttons/", true);
    fullA_ = child<RUDToggleButton>(*this, L"ID_GLOBAL_FULLA");
    fullB_ = child<RUDToggleButton>(*this, L"ID_GLOBAL_FULLB");
    crossFader_ = child<ZelHSlider>(*this, L"ID_GLOBAL_TRANSITION");
    insertOutput_ = child<RUDToggleButton>(*this, L"ID_INSERT_OUTPUT");
    for (const auto& [button, skin, region, handler] :
         {std::tuple{fullA_, L"g_transition-a", 153, &LXGlobalTransitionPanel::onFullA},
          std::tuple{fullB_, L"g_transition-b", 154, &LXGlobalTransitionPanel::onFullB},
          std::tuple{insertOutput_, L"output-insert", 155, &LXGlobalTransitionPanel::onInsertOutput}})
        if (button)
        {
            button->Init(folder, skin, region);
            button->Bind(wxEVT_TOGGLEBUTTON, handler, this);
            button->SetParentBackBuffer(this);
            button->SetButtonMode(true);
        }
    if (crossFader_)
    {
        crossFader_->Init(L"on-centre.png", L"on-cote-gauche.png", L"on-cote-droit.png",
                          L"on-slider-transp.png", L"hslider-caret-hilite-empty.png", L"off-centre.png",
                          L"off-cote-gauche.png", L"off-cote-droit.png", L"off-slider-transp.png", 156);
        crossFader_->Disable();
        crossFader_->SetParentBackBuffer(this);
        crossFader_->SetValue(0.0f, false);
        crossFader_->Bind(wxEVT_SCROLL_THUMBTRACK, &LXGlobalTransitionPanel::onGlobalCrossFader, this);
        crossFader_->Enable();
    }
    // Without a MasterControl the widgets are drawn but stay unconnected. As initialised_ is
    // already set, a later Init call doesn't connect them.
    if (!MasterControl::Exists())
        return;
    MasterControl& master = *MasterControl::Instance();
    fula_ = master.FindVariable(FULA);
    fulb_ = master.FindVariable(FULB);
    gxfa_ = master.FindVariable(GXFA);
    const auto observe = [this](Observable* observable)
    {
        // A variable that isn't found is skipped, which keeps null out of the list walked by
        // stopObserving.
        if (!observable)
            return;
        observable->AddObserver(*this);
        observed_.push_back(observable);
    };
    // Target and observer are set only when both the widget and its variable exist.
    if (fullA_ && fula_)
    {
        fullA_->SetMappingTarget(MappingTarget::ForControlPath(master.GetControlNodePath(FULA), FULA));
        observe(fula_);
    }
    if (fullB_ && fulb_)
    {
        fullB_->SetMappingTarget(MappingTarget::ForControlPath(master.GetControlNodePath(FULB), FULB));
        observe(fulb_);
    }
    if (crossFader_ && gxfa_)
    {
        crossFader_->SetMappingTarget(MappingTarget::ForControlPath(master.GetControlNodePath(GXFA), GXFA));
        observe(gxfa_);
    }
    // The output fader of each layer is watched so that ObserverUpdate can compare it with the
    // global value.
    if (LayerList::Exists())
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            observe(LayerList::Instance()->GetLayer(i).GetTQOutput().FindVariable(VarID::OXFD));
    if (auto* frame = dynamic_cast<LXFrame*>(wxGetTopLevelParent(this)))
        if (LXFrame::FrameNotifier* notifier = frame->GetFrameNotifier())
        {
            frameNotifier_ = notifier;
            RegisterCallback(*notifier, &LXGlobalTransitionPanel::onFrame);
        }
}

void LXGlobalTransitionPanel::onFullA(wxCommandEvent&)
{
    if (fula_ && fullA_)
        fula_->SetFloat(fullA_->GetValue());
}

void LXGlobalTransitionPanel::onFullB(wxCommandEvent&)
{
    if (fulb_ && fullB_)
        fulb_->SetFloat(fullB_->GetValue());
}

void LXGlobalTransitionPanel::onGlobalCrossFader(wxScrollEvent& event)
{
    if (gxfa_ && crossFader_)
        gxfa_->SetFloat(crossFader_->GetValue());
    // Moving the global fader clears the highlight after the write, so it ends off whatever
    // notices the write itself brings.
    setHilite(false);
    // Lets the scroll event go on to other handlers.
    event.Skip();
}

void LXGlobalTransitionPanel::onInsertOutput(wxCommandEvent&)
{
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    Layer* layer = dispatcher ? dispatcher->GetSelectedLayer() : nullptr;
    if (!layer)
        return;
    {
        // The inner block limits the lock to the write, so it is released before the application
        // is told of the change.
        ModelLock lock;
        if (Variable* enabled = layer->FindVariable(VarID::RENDERLAYEROUTPUTENABLED))
            enabled->SetBool(true);
    }
    ApplicationHost::Get().OnLayerChanged(layer);
}

void LXGlobalTransitionPanel::onFrame(Observable&, ObservableData*)
{
    if (ApplicationHost::Get().GetMode() != ApplicationMode_Mixer || !crossFader_ || !MasterControl::Exists())
        return;
    // The position comes from the controller's value and not from gxfa_, and is written to the
    // slider only when it differs.
    const float value = MasterControl::Instance()->GetGlobalCrossFaderValueFromController();
    if (value != crossFader_->GetValue())
        crossFader_->SetValue(value, true);
}

void LXGlobalTransitionPanel::setHilite(bool on)
{
    highlighted_ = on;
    if (crossFader_)
        crossFader_->SetHilite(on);
}

void LXGlobalTransitionPanel::ObserverUpdate(Observable& observable, ObservableData* data)
{
    // Only plain change notices, those without data, are handled.
    if (data)
        return;
    if (&observable == static_cast<Observable*>(fula_) && fullA_)
        fullA_->SetToggleValue(fula_->GetFloat() > 0.5f);
    else if (&observable == static_cast<Observable*>(fulb_) && fullB_)
        fullB_->SetToggleValue(fulb_->GetFloat() > 0.5f);
    else if (auto* variable = dynamic_cast<ControlVariable*>(&observable);
             variable && variable->GetID() == VarID::OXFD && gxfa_)
        setHilite(std::fabs(variable->GetFloat() - gxfa_->GetFloat()) > 0.01f);
}
