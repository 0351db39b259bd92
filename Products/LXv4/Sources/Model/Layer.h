#pragma once

#include <string>

#include "Model/Persistency/Persistent.h"
#include "Framework/FifoMessenger.h"
#include "Framework/ObservableBase.h"
#include "Framework/Observer.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"
#include "Model/LayerState.h"
#include "Model/PropertyList.h"
#include "Model/TQOutput.h"

class Effect;
class Transition;
class VisualSource;
namespace LXv4
{
class Cell;
}
namespace ReferenceElement
{
struct Found;
}

// One of the eight mixer layers. Everything it shows, its run state included, is in its property
// list. The UI thread starts, kills and edits it (starts and kills take the model lock); the engine
// thread never renders from it but copies it into its own Layer under the lock every frame.
class Layer : public ObservableBase<ObserverSmallVector>, public Observer, public Persistent
{
public:
    Layer(int index, bool engineCopy);
    ~Layer() override;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    int GetIndex() const { return index_; }
    const std::wstring& GetNodePath() const { return nodePath_; }

    // UI thread; each takes the model lock.
    void StartFromCell(LXv4::Cell& cell, bool lock);
    void StartEmpty();
    void StartEffect(Effect* effect);
    void StartVisualSource(VisualSource* source);
    void Kill();
    void Reset();
    void SetLock(bool lock);
    bool IsLocked() const { return state_->locked; }

    // Run state; no lock taken (callers hold it where the engine may read).
    bool IsRunning() const { return state_->running; }
    void SetPaused(bool paused) { state_->paused = paused; }
    bool IsPaused() const { return state_->paused; }
    void SetFrozen(bool frozen) { state_->frozen = frozen; }
    bool IsFrozen() const { return state_->frozen; }
    void SetTriggered() { state_->triggered = true; }
    void ClearTriggered() { state_->triggered = false; }
    bool IsTriggered() const { return state_->triggered; }
    void SetDeck(DeckSelector deck) { state_->deck = deck; }
    DeckSelector GetDeck() const { return state_->deck; }
    LXv4::Cell* GetCell() const { return state_->currentCell; }
    LXv4::Cell* GetSourceCell() const { return state_->sourceCell; }
    void SetFXInfo(void* info) { state_->fxInfo = info; }
    void* GetFXInfo() const { return state_->fxInfo; }
    void SetFXAltInfo(void* info) { state_->fxAltInfo = info; }
    void* GetFXAltInfo() const { return state_->fxAltInfo; }
    void SetTXInfo(void* info) { state_->txInfo = info; }
    void* GetTXInfo() const { return state_->txInfo; }

    PropertyList& GetPropertyList() { return *list_; }
    // Moves with every change of the layer's values or its output's (not of its run state).
    uint64_t GetRevision() { return list_->GetRevision() + output_.GetPropertyList().GetRevision(); }
    const LayerState& GetRunState() const { return *state_; }
    // Moves a list (with its run state) onto this layer; the layer dispatcher swaps lists with it.
    void SetPropertyList(PropertyList* list);
    WatchedVariable* FindVariable(int id) { return list_->FindVariable(id); }
    TQOutput& GetTQOutput() { return output_; }

    VisualSource* GetSource() const;
    Effect* GetEffect() const;
    Transition* GetTransition() const;
    std::wstring GetText() const;
    float GetTransparency() const;
    int GetCopyMode() const;
    void SetCopyMode(int mode);
    int GetMaskingMode() const;
    void SetMaskingMode(int mode);
    int GetShape() const;
    void SetShape(int shape);
    int GetMovieLoopMode() const;
    void SetMovieLoopMode(int mode);
    float GetMaskCenter() const;
    float GetMaskWidth() const;
    float GetMaskSmoothing() const;
    GPU::Vector3DF GetPosition() const;
    GPU::Vector3DF GetRotation() const;
    bool GetRotationModeX() const;
    bool GetRotationModeY() const;
    bool GetRotationModeZ() const;
    GPU::Vector3DF GetRGB() const;
    GPU::Vector2DF GetSize() const;
    float GetTiling() const;
    float GetMovieSpeed() const;
    float GetMovieScratch() const;
    float GetMovieScratchSensitivity() const;
    float GetMovieLoopStart() const;
    float GetMovieLoopLength() const;
    float GetMovieLoopPosition() const;
    float GetMovieLoopEnd() const;
    float* GetEffectParamArray();
    float* GetTransitionParamArray();
    int GetRenderLayerIndex() const;
    void SetRenderLayerIndex(int index);
    bool IsRenderLayerOutputEnabled() const;
    void EnableRenderLayerOutput(bool enable);
    int GetTimeCodeOffset() const;
    void SetTimeCodeOffset(int offset);

    // Drops every reference to a cell that is being destroyed; the content stays.
    void ForgetCell(LXv4::Cell& cell);

    void OnLayerSelected(bool selected);
    void UpdateLayerMapping(bool selected);

    // Engine thread, under LayerList::Lock(false).
    void CopyFrom(Layer& layer);
    void OnFinishedVisual();
    // UI tick, under the model lock.
    void OnTimerFrame();

    void SaveState(TiXmlElement& parent) const;
    bool RestoreState(TiXmlElement& element);
    void InitDefaultTransitions() { output_.InitDefaultTransitions(); }

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    enum Var
    {
        V_TRANSITION,
        V_EFFECT,
        V_VISUAL,
        V_TEXT,
        V_PRIORITY,
        V_LAYERASSIGN,
        V_LAYERPROPS,
        V_RLEN,
        V_MOVIESPEED,
        V_MOVIESCRATCH,
        V_MOVIESCRATCHSENSITIVITY,
        V_MOVIELOOPMODE,
        V_MOVIELOOPSTART,
        V_MOVIELOOPLENGTH,
        V_MOVIELOOPPOSITION,
        V_TIMECODEOFFSET,
        V_TRANSPARENCY,
        V_COPYMODE,
        V_MASKTYPE,
        V_MASKCENTER,
        V_MASKWIDTH,
        V_MASKSMOOTH,
        V_RED,
        V_GREEN,
        V_BLUE,
        V_FXPARAM1,
        V_FXPARAM2,
        V_FXPARAM3,
        V_FXPARAM4,
        V_TRIGGERED,
        V_FADE,
        V_TXPARAM1,
        V_TXPARAM2,
        V_TXPARAM3,
        V_TXPARAM4,
        V_POSITIONX,
        V_POSITIONY,
        V_POSITIONZ,
        V_ROTATIONX,
        V_ROTATIONY,
        V_ROTATIONZ,
        V_ROTATIONXMODE,
        V_ROTATIONYMODE,
        V_ROTATIONZMODE,
        V_SIZEX,
        V_SIZEY,
        V_TILING,
        V_SHAPE,
        V_RENDERLAYERIDX,
        V_COUNT
    };
    class FinishedMessage : public Message
    {
    };

    float f(Var v) const { return vars_[v] ? vars_[v]->GetFloat() : 0.0f; }
    void refreshReferences();
    void dropOldCell();
    void setNewCell(LXv4::Cell* cell, bool lock);
    void startDefault(Effect* effect, VisualSource* source);
    void resetForRestore();
    bool mapsSelectedLayerOnly() const;
    void notifyCleared(WatchedVariable* variable);
    // Clears, with a notification each, the references a restore did not find.
    void clearUnfound(const ReferenceElement::Found& found);

    int index_;
    TQOutput output_;
    PropertyList* list_; // owned; moves between layers with SetPropertyList
    LayerState* state_;  // the run state held by list_'s LAYERPROPS
    WatchedVariable* vars_[V_COUNT] = {};
    float params_[4] = {};
    std::wstring nodePath_;
    FifoMessenger finished_{16}; // engine pushes, UI tick pops
    FinishedMessage finishedMessage_;
};
