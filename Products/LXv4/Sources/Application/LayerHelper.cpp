/*
 * Binds the action leaves of the numbered and "selected" layers and layer outputs to handler
 * methods, and runs the bound handler when a leaf is announced. onLeaf resolves the leaf to a
 * layer and passes on its value and trigger source. Button handlers first put the value through
 * threshold or checkController, which record in triggerState_ whether it is a direct trigger, a
 * press or a release, so that check has to come before triggerState_ is read. Fader handlers skip
 * the check and turn the value into an index. The changes themselves go through the layer,
 * ApplicationHost or LayerDispatcher.
 */
#include "Application/LayerHelper.h"
#include "Model/ApplicationModes.h"

#include <cstdio>

#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
#include "Effects/EffectLibrary.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/ModelHost.h"
#include "Model/Preferences.h"
#include "Model/PresetManagers.h"
#include "Model/Project.h"
#include "Model/PropertyList.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Model/VisualLibrary.h"
#include "Transitions/TransitionLibrary.h"

namespace
{
// One line of a binding table: the last part of a leaf's path and the handler that Init binds to
// it under several path prefixes.
struct Row
{
    const wchar_t* leaf;
    LayerHelper::Handler handler;
};

void SetVariable(Layer& layer, int id, float value)
{
    // A layer without this variable is skipped, so one preset can be applied to layers that lack
    // some of its variables.
    if (WatchedVariable* variable = layer.FindVariable(id))
        variable->SetFloat(value);
}

// The preset a fader value picks among `presets`; null when presets do not apply or it picks none.
template <class Preset>
const Preset* PickPreset(bool applies, float value, const std::vector<Preset*>& presets)
{
    if (!applies || presets.empty())
        return nullptr;
    // The index is checked again below because a value outside 0 to 1 can leave the list: with 4
    // presets, 1.5 gives index 5 and -0.5 gives -1.
    const int index = LayerHelper::PresetIndexFromValue(value, static_cast<int>(presets.size()));
    if (index < 0 || index >= static_cast<int>(presets.size()))
        return nullptr;
    return presets[static_cast<size_t>(index)];
}
} // namespace

// Button, step and direction are template arguments, so each instantiation has the plain Handler
// signature that the tables in Init need. The button must match the direction, because its bit
// tells whether this very button is already held.
template <LayerHelper::LayerButtons button, LayerHelper::Step step, bool forward>
void LayerHelper::onStep(Layer& layer, float value, TriggerSource source)
{
    if (checkController(button, value, source))
        (this->*step)(layer, forward);
}

LayerHelper::~LayerHelper()
{
    Close();
}

bool LayerHelper::Init()
{
    // SELECT stands in both tables with different handlers: under "/layeroutput" it changes only
    // the output layer, under "/layer" it selects the layer and then its output.
    const Row outputRows[] = {
        {L"PREVSURFACE", &LayerHelper::onStep<PreviousSurface, &LayerHelper::stepSurface, false>},
        {L"NEXTSURFACE", &LayerHelper::onStep<NextSurface, &LayerHelper::stepSurface, true>},
        {L"SELECT", &LayerHelper::onSelectOutput},
    };
    const Row layerRows[] = {
        {L"PREVVISUAL", &LayerHelper::onStep<PreviousVisual, &LayerHelper::stepVisual, false>},
        {L"NEXTVISUAL", &LayerHelper::onStep<NextVisual, &LayerHelper::stepVisual, true>},
        {L"PREVEFFECT", &LayerHelper::onStep<PreviousEffect, &LayerHelper::stepEffect, false>},
        {L"NEXTEFFECT", &LayerHelper::onStep<NextEffect, &LayerHelper::stepEffect, true>},
        {L"SELECTEFFECT", &LayerHelper::onSelectEffect},
        {L"PREVTRANSITION", &LayerHelper::onStep<PreviousTransition, &LayerHelper::stepTransition, false>},
        {L"NEXTTRANSITION", &LayerHelper::onStep<NextTransition, &LayerHelper::stepTransition, true>},
        {L"POSITIONPRESET", &LayerHelper::onPositionPreset},
        {L"MIXINGPRESET", &LayerHelper::onMixingPreset},
        {L"SELECT", &LayerHelper::onSelect},
        {L"KILL", &LayerHelper::onKill},
        {L"PLAYSTOP", &LayerHelper::onPlayStop},
        {L"DECKA", &LayerHelper::onDeckA},
        {L"DECKB", &LayerHelper::onDeckB},
    };
    // The longest path built here, "/layeroutput/8/PREVSURFACE", has 26 characters, so 64 leaves
    // room; a longer leaf name has to fit as well.
    wchar_t path[64];
    for (int n = 8; n >= 1; --n)
    {
        for (const Row& row : outputRows)
        {
            std::swprintf(path, 64, L"/layeroutput/%d/%ls", n, row.leaf);
            bindings_.Add(path, row.handler);
        }
        for (const Row& row : layerRows)
        {
            std::swprintf(path, 64, L"/layer/%d/%ls", n, row.leaf);
            bindings_.Add(path, row.handler);
        }
    }
    // The "selected" paths use the same handlers as the numbered ones; which layer they mean is
    // decided in onLeaf at each notification, not at binding time.
    for (const Row& row : outputRows)
        bindings_.Add(std::wstring(L"/layeroutput/selected/") + row.leaf, row.handler);
    for (const Row& row : layerRows)
        bindings_.Add(std::wstring(L"/layer/selected/") + row.leaf, row.handler);
    return true;
}

void LayerHelper::Close()
{
    bindings_.Clear();
}

// The pick has no captures, so it converts to the plain function pointer that LayerOfControlLeaf
// takes. When no layer is found, the notification is dropped without touching triggerState_.
void LayerHelper::onLeaf(AssignableControlNode& leaf, Handler handler)
{
    // "/layer/selected" acts on the selected layer, "/layeroutput/selected" on the output layer.
    auto pick = [](const LayerDispatcher& dispatcher, const ControlNode* root) -> Layer*
    {
        if (root && root->GetName() == L"layer")
            return dispatcher.GetSelectedLayer();
        if (root && root->GetName() == L"layeroutput")
            return dispatcher.GetOutputLayer();
        return nullptr;
    };
    if (Layer* layer = LayerDispatcher::LayerOfControlLeaf(leaf, pick))
        (this->*handler)(*layer, leaf.GetValue(), leaf.GetTriggerSource());
}

// A discrete source has no release: a value of 0.5 or more acts and a lower one is ignored. Other
// sources pass both ways, and the handler must tell press from release by triggerState_. Exactly
// 0.5 is a trigger for a discrete source but a release for the others.
bool LayerHelper::threshold(float value, TriggerSource source)
{
    if (source == TriggerSourceDiscrete)
    {
        triggerState_ = Direct;
        return value >= 0.5f;
    }
    triggerState_ = value <= 0.5f ? Release : Press;
    return true;
}

// Lets a held button step once. A controller sending 0.6, 0.8, 0.3, 0.7 steps at 0.6, is ignored
// at 0.8 because the bit is set, clears the bit at 0.3 and steps again at 0.7. Discrete triggers
// neither read nor change the bits.
bool LayerHelper::checkController(int button, float value, TriggerSource source)
{
    // The mask has eight bits for button numbers 0 to 7; a ninth button would need a wider
    // pressedButtons_.
    const uint8_t bit = static_cast<uint8_t>(1u << button);
    if (source == TriggerSourceDiscrete)
    {
        triggerState_ = Direct;
        return value >= 0.5f;
    }
    if (value <= 0.5f)
    {
        triggerState_ = Release;
        pressedButtons_ &= static_cast<uint8_t>(~bit);
        return false;
    }
    triggerState_ = Press;
    // The old state has to be read before the bit is set, or no press would ever count as new.
    const bool wasClear = (pressedButtons_ & bit) == 0;
    pressedButtons_ |= bit;
    return wasClear;
}

bool LayerHelper::isMixerMode()
{
    return ApplicationHost::Get().GetMode() != ApplicationMode_Live;
}

// The cast cuts toward zero, so with 10 effects a value of 0 gives -1 (none), 0.05 gives -0.5 and
// so index 0, 0.25 gives 1, and 1.0 gives 9, the last effect. A count of 0 gives -1 for any value.
int LayerHelper::EffectIndexFromValue(float value, int count)
{
    return static_cast<int>(value * count - 1.0f);
}

// The factor 0.99 keeps a full fader inside the list: with 4 presets, 1.0 gives 3.96 and so index
// 3, where a plain product would give 4. A value of 0.5 gives 1.98 and so index 1.
int LayerHelper::PresetIndexFromValue(float value, int count)
{
    return static_cast<int>(value * (count * 0.99f));
}

// A null neighbour from the library counts as the empty choice and clears the visual. A stopped
// layer is started with the visual, while a running one gets it through the host by path.
void LayerHelper::stepVisual(Layer& layer, bool forward)
{
    VisualLibrary& library = *VisualLibrary::Instance();
    VisualSource* next =
        forward ? library.GetNextVisual(layer.GetSource()) : library.GetPreviousVisual(layer.GetSource());
    ApplicationHost& host = ApplicationHost::Get();
    if (!next)
        host.ClearLayerVisual(layer);
    else
    {
        const std::wstring path = ModelHost::Get().GetVisualPath(next);
        if (!layer.IsRunning())
            layer.StartVisualSource(ModelHost::Get().GetVisual(path));
        else
            host.SetLayerVisual(layer, path);
    }
    host.OnLayerChanged(&layer);
}

// The pointer comes as void* and is cast straight back, so callers may pass nothing but an Effect
// pointer or null. Null clears the effect.
void LayerHelper::startEffect(Layer& layer, void* effect)
{
    ApplicationHost& host = ApplicationHost::Get();
    if (!effect)
        host.ClearLayerEffect(layer);
    else if (!layer.IsRunning())
        layer.StartEffect(static_cast<Effect*>(effect));
    else
        host.SetLayerEffect(layer, ModelHost::Get().GetEffectName(static_cast<Effect*>(effect)));
    host.OnLayerChanged(&layer);
}

void LayerHelper::stepEffect(Layer& layer, bool forward)
{
    EffectLibrary& library = *EffectLibrary::Instance();
    startEffect(layer, forward ? library.GetNextEffect(layer.GetEffect())
                               : library.GetPreviousEffect(layer.GetEffect()));
}

void LayerHelper::stepTransition(Layer& layer, bool forward)
{
    // While the project maps onto the selected layer, the transition of the output layer is
    // stepped, whichever layer the leaf named. Without a dispatcher or an output layer the named
    // layer is kept.
    Layer* target = &layer;
    if (Project::Instance()->GetMappingOnSelectedLayer())
        if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
            if (dispatcher->GetOutputLayer())
                target = dispatcher->GetOutputLayer();
    TransitionLibrary& library = *TransitionLibrary::Instance();
    Transition* current = target->GetTransition();
    Transition* next = forward ? library.GetNextEffect(current) : library.GetPreviousEffect(current);
    ApplicationHost& host = ApplicationHost::Get();
    if (next)
        host.SetLayerTransition(*target, ModelHost::Get().GetTransitionName(next));
    else
        host.ClearLayerTransition(*target);
    host.OnLayerChanged(target);
}

void LayerHelper::stepSurface(Layer& layer, bool forward)
{
    RenderLayerManagerService& service = *RenderLayerManagerService::Instance();
    const int current = layer.GetTQOutput().GetRenderLayerIndex();
    const int index =
        forward ? service.GetNextRenderLayerIndex(current) : service.GetPrevRenderLayerIndex(current);
    ApplicationHost& host = ApplicationHost::Get();
    // A negative index means there is no output to step to: the layer keeps its own, but the
    // change notice below still goes out.
    if (index >= 0)
        host.SetLayerOutput(layer, index);
    host.OnLayerChanged(&layer);
}

// There is no press check, so each announced value chooses an effect. At 0 the index is -1, which
// clears the effect.
void LayerHelper::onSelectEffect(Layer& layer, float value, TriggerSource)
{
    EffectLibrary& library = *EffectLibrary::Instance();
    const int index = EffectIndexFromValue(value, library.GetCount());
    startEffect(layer, index < 0 ? nullptr : library.FindByIndex(index));
}

// Without mapping onto the selected layer, a preset fader works only for the layer that is
// currently selected; the faders of other layers do nothing.
bool LayerHelper::presetApplies(Layer& layer)
{
    if (Project::Instance()->GetMappingOnSelectedLayer())
        return true;
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    return dispatcher && dispatcher->GetSelectedLayer() == &layer;
}

void LayerHelper::onPositionPreset(Layer& layer, float value, TriggerSource)
{
    // The vector is a local copy of the manager's pointers. PickPreset returns one of those
    // pointers and not an address inside the vector.
    const std::vector<PositionPreset*> presets = PositionPresetManager::Instance()->GetPresets();
    const PositionPreset* preset = PickPreset(presetApplies(layer), value, presets);
    if (!preset)
        return;
    const PositionPreset& p = *preset;
    SetVariable(layer, VarID::POSITIONX, p.positionX);
    SetVariable(layer, VarID::POSITIONY, p.positionY);
    SetVariable(layer, VarID::POSITIONZ, p.positionZ);
    SetVariable(layer, VarID::SIZEX, p.sizeX);
    SetVariable(layer, VarID::SIZEY, p.sizeY);
    // Rotation is not taken from the preset: these fixed values overwrite whatever rotation the
    // layer had, so a preset gives the same placement each time.
    SetVariable(layer, VarID::ROTATIONX, 0.5f);
    SetVariable(layer, VarID::ROTATIONY, 0.5f);
    SetVariable(layer, VarID::ROTATIONZ, 0.5f);
    SetVariable(layer, VarID::ROTATIONXMODE, 0.0f);
    SetVariable(layer, VarID::ROTATIONYMODE, 0.0f);
    SetVariable(layer, VarID::ROTATIONZMODE, 0.0f);
}

void LayerHelper::onMixingPreset(Layer& layer, float value, TriggerSource)
{
    const std::vector<MixingPreset*> presets = MixingPresetManager::Instance()->GetPresets();
    const MixingPreset* preset = PickPreset(presetApplies(layer), value, presets);
    if (!preset)
        return;
    const MixingPreset& p = *preset;
    SetVariable(layer, VarID::MASKCENTER, p.maskCenter);
    SetVariable(layer, VarID::MASKWIDTH, p.maskWidth);
    SetVariable(layer, VarID::MASKSMOOTH, p.maskSmooth);
    // Layer variables hold floats, so the two modes are converted by PropertyList and not written
    // as raw numbers.
    SetVariable(layer, VarID::MASKTYPE, PropertyList::MaskingModeToFloat(p.maskingMode));
    SetVariable(layer, VarID::COPYMODE, PropertyList::CopyModeToFloat(p.copyMode));
    SetVariable(layer, VarID::RED, p.red);
    SetVariable(layer, VarID::GREEN, p.green);
    SetVariable(layer, VarID::BLUE, p.blue);
}

// Selecting a layer also selects the output it is shown on. The value and source are handed on
// unchanged, so they pass the threshold in onSelectOutput just as they did here.
void LayerHelper::onSelect(Layer& layer, float value, TriggerSource source)
{
    if (!threshold(value, source) || triggerState_ == Release || !isMixerMode())
        return;
    // The held-button bits are shared by all layers, so they are forgotten on a select press, even
    // when the layer is already selected. A step button still held down can then step again at its
    // next value above 0.5.
    pressedButtons_ = 0;
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    if (dispatcher && dispatcher->GetSelectedLayer() &&
        dispatcher->GetSelectedLayer()->GetIndex() == layer.GetIndex())
        return;
    const int output = GetOutputFromLayerID(layer.GetIndex());
    ApplicationHost::Get().SelectLayer(&layer, false);
    onSelectOutput(LayerList::Instance()->GetLayer(output), value, source);
}

void LayerHelper::onKill(Layer& layer, float value, TriggerSource source)
{
    if (!threshold(value, source) || triggerState_ == Release || !isMixerMode() || !layer.IsRunning())
        return;
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->KillLayer(layer);
}

// A direct trigger toggles, while a controller button sets the state outright: pressed lets the
// layer run, released stops it. Release must therefore not be filtered out here, as it is in
// onKill.
void LayerHelper::onPlayStop(Layer& layer, float value, TriggerSource source)
{
    if (!threshold(value, source) || !isMixerMode() || !layer.IsRunning())
        return;
    // Mode 0 stops by pausing and mode 1 by freezing. Any other mode leaves the layer as it is and
    // only sends the change notice.
    const int mode = Preferences::Instance()->GetMixerPauseMode();
    if (mode == 0 || mode == 1)
    {
        const bool stopped = mode == 0 ? layer.IsPaused() : layer.IsFrozen();
        bool next = stopped;
        if (triggerState_ == Direct)
            next = !stopped;
        else if (triggerState_ == Press)
            next = false;
        else
            next = true;
        if (mode == 0)
            layer.SetPaused(next);
        else
            layer.SetFrozen(next);
    }
    ApplicationHost::Get().OnLayerChanged(&layer);
}

// A direct trigger counts as press and release at once, but only one branch runs per call. With
// cycling off, a held controller button for deck 0 moves a layer from master to deck 0 and its
// release sends it back to master; direct triggers do the same in two separate calls.
void LayerHelper::onDeck(Layer& layer, float value, TriggerSource source, int deck)
{
    if (!threshold(value, source) || !isMixerMode())
        return;
    const int current = layer.GetDeck();
    const int other = deck == 0 ? 1 : 0;
    const bool press = triggerState_ == Direct || triggerState_ == Press;
    const bool release = triggerState_ == Direct || triggerState_ == Release;
    if (current == DeckSelector_Master)
    {
        if (press)
            layer.SetDeck(static_cast<DeckSelector>(deck));
    }
    else if (current == deck)
    {
        if (release)
            layer.SetDeck(deckCycling_ ? static_cast<DeckSelector>(other) : DeckSelector_Master);
    }
    else if (press)
        layer.SetDeck(deckCycling_ ? DeckSelector_Master : static_cast<DeckSelector>(deck));
    ApplicationHost::Get().OnLayerChanged(&layer);
}

// Unlike onSelect, this works in live mode too.
void LayerHelper::onSelectOutput(Layer& layer, float value, TriggerSource source)
{
    if (!threshold(value, source) || triggerState_ == Release)
        return;
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->SetOutputLayer(&layer);
}

void LayerHelper::DoSelectOutput(Layer& layer)
{
    // This entry skips threshold, so it sets the state itself; otherwise GetTriggerState would
    // still report the previous notification.
    triggerState_ = Direct;
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->SetOutputLayer(&layer);
}

// With outputs enabled on layers 0 and 3, index 5 gives 3 and index 2 gives 0. An index past the
// end starts at the last layer, and a negative one gives 0.
int LayerHelper::GetOutputFromLayerID(int index)
{
    if (Preferences::Instance()->GetVideoMappingMode() == DisplayOutputMode_OwnDisplays)
        return 0;
    ModelLock lock;
    LayerList& layers = *LayerList::Instance();
    for (int i = index < LayerList::kLayerCount ? index : LayerList::kLayerCount - 1; i >= 0; --i)
        if (layers.GetLayer(i).IsRenderLayerOutputEnabled())
            return i;
    return 0;
}

// Same search, but -1 lets the caller tell "no output" from an output on layer 0.
int LayerHelper::GetOutputFromLayer(Layer* layer)
{
    if (!layer || Preferences::Instance()->GetVideoMappingMode() == DisplayOutputMode_OwnDisplays)
        return -1;
    ModelLock lock;
    LayerList& layers = *LayerList::Instance();
    for (int i = layer->GetIndex(); i >= 0; --i)
        if (layers.GetLayer(i).IsRenderLayerOutputEnabled())
            return i;
    return -1;
}
