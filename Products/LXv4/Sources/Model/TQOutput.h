#pragma once

#include <memory>
#include <string>

#include "Framework/Observer.h"

class ControlVariable;
class LX4WatchedVariable;
class PropertyList;
class TiXmlElement;
class Transition;
class TQOutput;

// One crossfader transition slot of a mixer output: a transition and its four parameters. While
// it is the output's edited slot it follows the output's TXPARAM1..4.
class CrossfaderTransition : public Observer
{
public:
    CrossfaderTransition(int slot, TQOutput& owner);
    ~CrossfaderTransition() override;
    CrossfaderTransition(const CrossfaderTransition&) = delete;
    CrossfaderTransition& operator=(const CrossfaderTransition&) = delete;

    void SetDefaultValues();
    void StartTransitionEditing();
    void StopTransitionEditing();
    bool IsEditing() const { return editing_; }

    Transition* GetTransition() const;
    void SetTransition(Transition* transition);
    LX4WatchedVariable& GetTransitionVariable() { return *variable_; }
    float GetParameter(int index) const { return params_[index]; }
    int GetSlot() const { return slot_; }

    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    void SaveState(TiXmlElement& parent) const;
    bool RestoreState(TiXmlElement& element);

private:
    std::unique_ptr<LX4WatchedVariable> variable_;
    float params_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int slot_;
    bool editing_ = false;
    TQOutput& owner_;
};

// The mixer output of one layer: its crossfader (position, fade time, full A and B), the render
// layer it feeds and ten crossfader transition slots, as control variables published under
// "/layeroutput/<8 - layer index>" and saved with the layer in the mixer-state file.
//
// Threads: the outputs of the model layers belong to the UI thread. The engine copy (engineCopy
// true, never observing its list) is refreshed by CopyFrom on the engine thread under the model
// lock and then read by that thread alone: GetCrossFaderTransition(), GetTransitionParamArray and
// GetRenderLayerIndex. GetCrossFaderValue reads the master section's fader, which the engine
// thread itself advances.
class TQOutput : public Observer
{
public:
    static constexpr int kSlotCount = 10;

    TQOutput(int layerIndex, bool engineCopy);
    ~TQOutput() override;
    TQOutput(const TQOutput&) = delete;
    TQOutput& operator=(const TQOutput&) = delete;

    int GetLayerIndex() const { return layerIndex_; }
    const std::wstring& GetNodePath() const { return nodePath_; }
    PropertyList& GetPropertyList() { return *list_; }
    ControlVariable* FindVariable(int id);

    // Every slot back to its defaults; slot 0 stays empty and slots 1..9 take the transition
    // library's transitions from the last registered backwards, while there are any.
    void InitDefaultTransitions();
    void Reset();
    // Re-binds the list to the control tree: under the node path, or, when mappings act on the
    // selected layer only, under "/layeroutput/selected" for the edited output alone.
    void UpdateOutputMapping(bool edited);
    void OnOutputSelected(bool edited) { UpdateOutputMapping(edited); }

    int GetRenderLayerIndex() const;
    void SetRenderLayerIndex(int index);
    float GetCrossFaderValue() const;
    const float* GetTransitionParamArray();

    int GetCrossFaderTransSelection() const;
    void SetCrossFaderTransSelection(int slot);
    int GetCrossFaderTransEditSelection() const;
    void SetCrossFaderTransEditSelection(int slot);
    Transition* GetCrossFaderTransition() const;
    Transition* GetCrossFaderTransition(int slot) const;
    void SetCrossFaderTransition(int slot, Transition* transition);
    void SetCrossFaderTransition(Transition* transition);
    LX4WatchedVariable* GetCrossFaderTransVariable(int slot);
    CrossfaderTransition* GetSlot(int slot) const;

    void CopyFrom(TQOutput& other);
    void SaveState(TiXmlElement& parent) const;
    // Restoring edits no slot: the edited slot, if any, keeps its restored parameters while the
    // TXPARAM variables take theirs.
    bool RestoreState(TiXmlElement& element);
    bool IsRestoring() const { return restoring_; }

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // Slot selections are stored as slot / 10 and read back so that the tenths come back exactly.
    static int SlotFromValue(float value);

private:
    int layerIndex_;
    bool engineCopy_;
    std::wstring nodePath_;
    std::unique_ptr<PropertyList> list_;
    float params_[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    std::unique_ptr<CrossfaderTransition> slots_[kSlotCount];
    ControlVariable* tp_[4] = {};
    ControlVariable* rli_ = nullptr;
    ControlVariable* xfd_ = nullptr;
    ControlVariable* fat_ = nullptr;
    ControlVariable* fua_ = nullptr;
    ControlVariable* fub_ = nullptr;
    ControlVariable* tsl_ = nullptr;
    ControlVariable* ted_ = nullptr;
    bool restoring_ = false;
};
