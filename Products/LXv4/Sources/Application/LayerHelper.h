#pragma once

#include <cstdint>
#include <string>

#include "Application/T_ControlLeafBindings.h"
#include "Framework/T_Singleton.h"
#include "Services/TriggerSource.h"

class Layer;

// Turns control-tree leaves into actions on layers and layer outputs: stepping a layer's visual,
// effect or transition, choosing an effect or a preset by a fader, selecting, killing, pausing,
// routing to deck A or B, stepping or selecting a layer's render-layer output. It observes its
// leaves; the tick's walk of the tree announces them, and the leaf's path names the layer ("/layer/
// 1" is the bottom, index 7; "selected" acts only while the project maps the selected layer).
// UI thread only, inside the tick's hold of the model lock.
class LayerHelper : public T_Singleton<LayerHelper>
{
public:
    using Handler = void (LayerHelper::*)(Layer&, float, TriggerSource);

    // The kind of the notification being handled.
    enum TriggerState
    {
        Direct = 0,
        Press = 1,
        Release = 2
    };
    // Bits of the stepping buttons, shared by all layers.
    enum LayerButtons
    {
        NextTransition = 0,
        PreviousTransition = 1,
        NextEffect = 2,
        PreviousEffect = 3,
        NextSurface = 4,
        PreviousSurface = 5,
        NextVisual = 6,
        PreviousVisual = 7
    };

    ~LayerHelper() override;
    bool Init();
    void Close();

    // The layer strips' and previews' own entry points.
    void DoSelect(Layer& layer) { onSelect(layer, 1.0f, TriggerSourceDiscrete); }
    void DoKill(Layer& layer) { onKill(layer, 1.0f, TriggerSourceDiscrete); }
    void DoPlayStop(Layer& layer) { onPlayStop(layer, 1.0f, TriggerSourceDiscrete); }
    void DoDeckAChange(Layer& layer) { onDeck(layer, 1.0f, TriggerSourceDiscrete, 0); }
    void DoDeckBChange(Layer& layer) { onDeck(layer, 1.0f, TriggerSourceDiscrete, 1); }
    void DoSelectOutput(Layer& layer);

    // In mapping output mode, the index of the nearest layer at or above `index` whose render-
    // layer output is enabled; 0 when none or outside that mode. GetOutputFromLayer: -1 for none.
    int GetOutputFromLayerID(int index);
    int GetOutputFromLayer(Layer* layer);

    // Set when an APC40 mkII opens: a deck button of the layer's own deck moves it to the other
    // deck, and the other deck's button sends it back to the master channel.
    void SetDeckCycling(bool on) { deckCycling_ = on; }
    int GetTriggerState() const { return triggerState_; }

    // The effect a fader value picks among `count` (-1: none), and the preset index.
    static int EffectIndexFromValue(float value, int count);
    static int PresetIndexFromValue(float value, int count);

private:
    // Runs the handler of an announced leaf on the layer the leaf acts on.
    void onLeaf(AssignableControlNode& leaf, Handler handler);
    // The threshold rule; true when the handler's body runs.
    bool threshold(float value, TriggerSource source);
    // The stepping-button rule; true when the step happens.
    bool checkController(int button, float value, TriggerSource source);
    bool isMixerMode();

    using Step = void (LayerHelper::*)(Layer& layer, bool forward);
    // A stepping button's leaf: the step in its direction, when the stepping-button rule lets it.
    template <LayerButtons button, Step step, bool forward>
    void onStep(Layer& layer, float value, TriggerSource source);
    void onSelectEffect(Layer& layer, float value, TriggerSource source);
    void onPositionPreset(Layer& layer, float value, TriggerSource source);
    void onMixingPreset(Layer& layer, float value, TriggerSource source);
    void onSelect(Layer& layer, float value, TriggerSource source);
    void onKill(Layer& layer, float value, TriggerSource source);
    void onPlayStop(Layer& layer, float value, TriggerSource source);
    void onDeckA(Layer& layer, float value, TriggerSource source) { onDeck(layer, value, source, 0); }
    void onDeckB(Layer& layer, float value, TriggerSource source) { onDeck(layer, value, source, 1); }
    void onDeck(Layer& layer, float value, TriggerSource source, int deck);
    void onSelectOutput(Layer& layer, float value, TriggerSource source);

    void stepVisual(Layer& layer, bool forward);
    void startEffect(Layer& layer, void* effect);
    void stepEffect(Layer& layer, bool forward);
    void stepTransition(Layer& layer, bool forward);
    void stepSurface(Layer& layer, bool forward);
    bool presetApplies(Layer& layer);

    T_ControlLeafBindings<LayerHelper, Handler> bindings_{*this, &LayerHelper::onLeaf};
    int triggerState_ = Direct;
    uint8_t pressedButtons_ = 0;
    bool deckCycling_ = false;
};
