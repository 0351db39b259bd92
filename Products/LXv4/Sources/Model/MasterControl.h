#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <boost/container/static_vector.hpp>

#include "Framework/ObservableBase.h"
#include "Framework/Observer.h"
#include "Framework/T_Singleton.h"
#include "Model/ControlVariable.h"
#include "Model/FadeControl.h"
#include "Model/LayerState.h"

class ControlNode;
class CrossfaderTransition;
class LX4WatchedVariable;
class TiXmlElement;
class Transition;
class VisualSource;

// The four corners of the master keystone, in the order the keystone element reads them.
struct RUDKeyStoneSettings
{
    float topLeftX = 0.0f, topLeftY = 0.0f;
    float bottomLeftX = 0.0f, bottomLeftY = 0.0f;
    float bottomRightX = 0.0f, bottomRightY = 0.0f;
    float topRightX = 0.0f, topRightY = 0.0f;
};

// The master soft edge over several projected screens.
struct RUDSoftEdgeSettings
{
    int screensAcross = 1;
    int screensDown = 1;
    float width = 0.2f;
    float curve = 0.0f;
    bool testPattern = false;
};

// The master section of the mixer: the controls that act on the whole output, published under
// "/control/<name>", the fixed skeleton of the control tree, and the crossfade faders the engine
// advances every frame (one per layer, one global).
//
// Threads: the variables, ObserverUpdate, Trigger, the persistence and the fader targets belong to
// the UI thread (Trigger runs under the model lock, as the whole control phase of the UI tick
// does). The engine thread calls CrossfaderIdle once per frame without a lock and reads, without
// a lock, the faders' values, the keystone, soft-edge, contrast, brightness and preview-deck
// variables and the preview render-zone id: each a single 32-bit value written whole by one
// thread; a reading one frame late is harmless.
class MasterControl : public T_Singleton<MasterControl>,
                      public ObservableBase<ObserverSmallVector>,
                      public Observer
{
public:
    static constexpr int kMaxVariables = 50;
    static constexpr int kLayerFaders = 8;

    MasterControl();
    ~MasterControl() override;

    // Creates the "control" node with the master variables and the control-tree skeleton of the
    // layers, the layer outputs and both bank sets; once, after the layer list exists.
    bool Init();
    void Close();

    ControlVariable* FindVariable(int id);
    ControlVariable* FindVariable(const wchar_t* name);
    std::wstring GetControlNodePath(int id);
    int GetVariableCount() const { return static_cast<int>(variables_.size()); }
    ControlVariable& GetVariable(int index) { return variables_[index]; }

    // UI tick: notifies the observers once when a master variable changed since the last call.
    void Trigger(double& time);
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // Engine thread, once per frame: advances the layer faders in order, then the global one.
    void CrossfaderIdle();
    // No range check: the caller passes a layer index 0..7.
    FadeControl& GetCrossFadeControl(int layer) { return *layerFaders_[layer]; }
    FadeControl& GetGlobalCrossFadeControl() { return *globalFader_; }
    float GetGlobalCrossFaderValueFromController() const { return globalFader_->GetValue(); }
    // Mean fade time of the faders of layers whose render-layer output is enabled; 0 with none.
    float GetAverageFadeTime();

    void GetKeyStoneSettings(RUDKeyStoneSettings& settings);
    void GetSoftEdgeSettings(RUDSoftEdgeSettings& settings);
    float GetContrast();
    float GetBrightness();
    DeckSelector GetPreviewDeck();
    void SetPreviewDeck(DeckSelector deck);
    unsigned GetPreviewRenderZoneID() const { return previewZone_.load(std::memory_order_relaxed); }
    // Written by the master preview panel.
    void SetPreviewRenderZoneID(unsigned id) { previewZone_.store(id, std::memory_order_relaxed); }
    // There is no global mask visual.
    VisualSource* GetMask() const { return nullptr; }

    int GetCrossFaderTransSelection();
    void SetCrossFaderTransSelection(int slot);
    int GetCrossFaderTransEditSelection();
    void SetCrossFaderTransEditSelection(int slot);
    void SetCrossFaderTransition(Transition* transition);
    void SetCrossFaderTransition(int slot, Transition* transition);
    LX4WatchedVariable* GetCrossFaderTransVariable(int slot);
    int GetCrossFaderTransitionCount() const { return static_cast<int>(slots_.size()); }

    void SaveCrossFaderTransitionStates(TiXmlElement& root);
    bool RestoreCrossFaderTransitionStates(TiXmlElement& root);

    // A span of screens from the soft-edge variable (value x 32), within 1..32.
    static int SpanFromValue(float value);

private:
    ControlVariable& addVariable(const wchar_t* name, int id, float defaultValue, const wchar_t* label,
                                 ControlNode& node);
    void buildSkeleton(ControlNode& root);
    float value(int id);
    CrossfaderTransition* slot(int index);

    // The master slots: the list starts empty and nothing adds to it.
    std::vector<std::unique_ptr<CrossfaderTransition>> slots_;
    // UI thread writes, engine thread reads (one aligned 32-bit value).
    std::atomic<unsigned> previewZone_{0};
    std::unique_ptr<FadeControl> layerFaders_[kLayerFaders];
    std::unique_ptr<FadeControl> globalFader_;
    boost::container::static_vector<ControlVariable, kMaxVariables> variables_;
    bool initialised_ = false;
};
