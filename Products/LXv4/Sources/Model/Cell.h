#pragma once

#include "Model/Persistency/Persistent.h"
#include "Framework/ObservableBase.h"
#include "Framework/Observer.h"
#include "Model/Mappings/BankTriggerMapping.h"
#include "Model/Mappings/PropertyMappingList.h"
#include "Model/PropertyList.h"

class Effect;
class Transition;
class VisualSource;

namespace LXv4
{
// One trigger slot of a bank: what a layer shows when the cell starts, with the controller
// mappings of its parameters. UI thread only; the engine reads the layers' copies instead.
class Cell : public Observer, public Persistent, public ObservableBase<ObserverSmallVector>
{
public:
    Cell(BankSetType type, int bankIndex, int cellIndex);
    ~Cell() override;
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    PropertyList& GetPropertyList() { return list_; }
    PropertyMappingList& GetPropertyMappingList() { return mappings_; }
    WatchedVariable* FindVariable(int id) { return list_.FindVariable(id); }

    VisualSource* GetVisual();
    Effect* GetEffect();
    Transition* GetTransition();
    void SetVisual(VisualSource* visual);
    void SetEffect(Effect* effect);
    void SetTransition(Transition* transition);
    void ClearVisual();
    void ClearEffect();
    void ClearTransition();

    int GetLayerAssignment();
    int GetRenderLayerIndex();
    void SetRenderLayerIndex(int index);
    bool IsRenderLayerOutputEnabled() const { return true; }

    void SetRunningStatus(bool running);
    bool IsRunning() const { return running_; }
    bool IsHeld() const { return held_; }
    void SetHeld(bool held) { held_ = held; }
    void EnablePropertyMapping(bool enable);

    BankSetType GetBankSetType() const { return type_; }
    int GetBankIndex() const { return bankIndex_; }
    int GetCellIndex() const { return cellIndex_; }

    // UI tick: delivers the pending notifications of the list and of the cell.
    void Trigger(double time);

    bool FromString(const std::wstring& text) override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    static const wchar_t* GetParameterDisplayName(int id);

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    PropertyList list_;
    PropertyMappingList mappings_;
    bool running_ = false;
    bool held_ = false;
    BankSetType type_;
    int bankIndex_;
    int cellIndex_;
};
} // namespace LXv4
