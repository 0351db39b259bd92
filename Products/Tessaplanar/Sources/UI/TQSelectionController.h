#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"
#include "Engine/TQSelectionController.h"
#include "Model/TQEditor.h"
#include "UI/ItemIDInfo.h"

#include <list>
#include <map>
#include <vector>

class ScreenArrangementController;
class TQDisplaySelectionController;
class TQOutputInspectorController;

namespace TQ
{
class TQOutputManager;
} // namespace TQ

// The one record of what the user has selected: output groups, outputs, output and sampling
// virtual screens. Views hand it whole lists of items; it derives the selected sets, classifies
// the selection, announces each change once, keeps both editors on the selection and computes the
// editors' multi-selection boxes. Qt main thread.
class TQSelectionController : public TQ::TQSelectionController,
                              public TQ::T_CallbackObserver<TQSelectionController>
{
public:
    // What the selection holds (the kinds the engine's selection record uses for 0, 1, 2 and 5).
    enum Kind : int32_t
    {
        Kind_OutputScreens = 0,   // the last item an output virtual screen
        Kind_SamplingScreens = 1, // the last item a sampling virtual screen
        Kind_OutputGroups = 2,
        Kind_Outputs = 3,
        Kind_Mixed = 4,
        Kind_Nothing = 5,
    };
    // The notification record (built on the stack; observers copy what they keep).
    class Data : public TQ::TQSelectionController::SelectionNotifier::Data
    {
    public:
        int32_t selectionKind = Kind_Nothing;
        std::list<ItemIDInfo> items;
        std::list<ItemIDInfo> virtualScreenOutputs;
        std::list<ItemIDInfo> virtualScreenSamplings;
    };

    TQSelectionController();
    ~TQSelectionController() override;

    int Init(TQOutputInspectorController* outputInspector, ScreenArrangementController* screenArrangement,
             TQDisplaySelectionController* displaySelection, TQ::TQOutputManager* outputManager);
    void Destroy();

    void GraphicalEditorSelectionChanged(const std::list<ItemIDInfo>& outputs,
                                         const std::list<ItemIDInfo>& samplings);
    void TreeSelectionChanged(std::list<ItemIDInfo>& items);
    void IdentifierWidgetSelectionChanged(std::list<ItemIDInfo>& items);
    void SelectAllVirtualScreens(unsigned int groupId);
    void SelectionChanged(const std::list<ItemIDInfo>& items, bool addSamplingPartners);
    void RecalcMultiSelectionBoxes();

    unsigned int GetCurrentOutputGroup() const;
    std::list<ItemIDInfo> GetSelectedItems() const { return selectedItems; }
    std::list<unsigned int> GetSelectedOutputGroups() const { return selectedOutputGroups; }
    std::map<unsigned int, ItemIDInfo> GetSelectedVirtualScreenOutputsInfo() const
    {
        return selectedVirtualScreenOutputs;
    }
    std::map<unsigned int, ItemIDInfo> GetSelectedVirtualScreenSamplingInfo() const
    {
        return selectedVirtualScreenSamplings;
    }
    void GetPossibleZorderOperationsForSelection(bool& canBringForward, bool& canSendBackward) const;
    // Fits box around the counted screens of items (visible, unlocked, not removed, of the filter's
    // group when given); the number counted.
    int recalcMultiSelAABBBox(TQ::SRubberBand& box, std::map<unsigned int, ItemIDInfo>& items,
                              const unsigned int* groupFilter) const;
    int32_t GetSelectionKind() const { return selectionKind; }

    // What the engine asks: the selected screens as (group, id) pairs.
    std::vector<Item> GetSelectedVirtualScreenOutputs() const override;
    std::vector<Item> GetSelectedVirtualScreenSampling() const override;

    void OutputEditorNotification(TQ::Observable&, TQ::ObservableData*);
    void externalSelectionChangedForEditors(TQ::Observable&, TQ::ObservableData* data);

private:
    void externalSelectionChangedForEditors_SamplingEditor(const Data& data);
    void externalSelectionChangedForEditors_OutputEditor(const Data& data);

    TQOutputInspectorController* outputInspector = nullptr;
    ScreenArrangementController* screenArrangement = nullptr;
    TQDisplaySelectionController* displaySelection = nullptr;
    TQ::TQOutputManager* outputManager = nullptr;
    std::list<unsigned int> selectedOutputGroups;
    std::map<unsigned int, ItemIDInfo> selectedVirtualScreenOutputs;
    std::map<unsigned int, ItemIDInfo> selectedVirtualScreenSamplings;
    std::list<ItemIDInfo> selectedItems;
    int32_t selectionKind = Kind_Nothing;
};
