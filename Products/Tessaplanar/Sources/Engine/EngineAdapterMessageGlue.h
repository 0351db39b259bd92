#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include "GPU/Service/DisplaySettings.h"

#include <memory>

namespace TQ
{

class EngineAdapter;
class TQOutputGroup;
class TQOutputManager;
class TQSelectionController;
class TQSourcePool;
struct TQDisplaySettingsOutput;

// The one bridge from the document's notifications to the engine: every change of the canvas, the
// general options, the source pool, the two editors, the selection and each output group becomes a
// thread message for the engine. While a mapping loads it posts nothing and asks for one
// resynchronisation afterwards. Qt main thread, synchronously from the model's setters.
class EngineAdapterMessageGlue : public T_CallbackObserver<EngineAdapterMessageGlue>
{
public:
    EngineAdapterMessageGlue(TQOutputManager& manager, TQSourcePool* pool, EngineAdapter& engine)
        : manager_(&manager), pool_(pool), engine_(engine)
    {
    }
    ~EngineAdapterMessageGlue() override { Destroy(); }

    void Init();
    void SetSelectionController(TQSelectionController& controller);
    void BlockSomeModelMessagesWhileLoadAMapping() { blocked_ = true; }
    // Posts the resynchronisation; what PushThreadMessage answered (true: dropped).
    bool UnBlockSomeModelMessagesWhileLoadAMappingAndSync();
    void Destroy();
    bool IsBlocked() const { return blocked_; }

    // The engine's form of a view or display output of the document. Displays are named by the
    // decimal display id the layout saves, views by the decimal X11 window of their widget.
    static boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>
    ToEngineOutput(const TQDisplaySettingsOutput& output);

    void onCanvas(Observable&, ObservableData* data);
    void onGroupManagement(Observable&, ObservableData* data);
    void onGeneralOptions(Observable&, ObservableData* data);
    void onSourceManagement(Observable&, ObservableData* data);
    void onEditorView(Observable&, ObservableData* data);
    void onOutputEditor(Observable&, ObservableData* data);
    void onOutputRubberBand(Observable&, ObservableData* data);
    void onOutputEditorSpace(Observable&, ObservableData* data);
    void onOutputMouse(Observable&, ObservableData* data);
    void onSamplingEditor(Observable&, ObservableData* data);
    void onSamplingRubberBand(Observable&, ObservableData* data);
    void onSamplingEditorSpace(Observable&, ObservableData* data);
    void onSelection(Observable&, ObservableData* data);
    void onOutputManagement(Observable&, ObservableData* data);
    void onGroupDisplaySettings(Observable&, ObservableData* data);
    void onVirtualScreenManagement(Observable&, ObservableData* data);
    void onGrid(Observable&, ObservableData* data);
    void onGroupProperty(Observable&, ObservableData* data);

private:
    void observeGroup(TQOutputGroup& group);
    void forgetGroup(TQOutputGroup& group);
    void postRubberBand(ObservableData* data, int32_t editor);
    void postEditorSpace(ObservableData* data, int32_t editor);

    TQOutputManager* manager_; // null after Destroy
    TQSourcePool* pool_;
    EngineAdapter& engine_;
    TQSelectionController* selection_ = nullptr;
    bool blocked_ = false;
};

} // namespace TQ
