/*
 * Translates change notices from the document model into thread messages for the engine. Init
 * registers one handler per notifier; each handler casts the notice to the data type it expects,
 * builds at most one message and hands it to the EngineAdapter. The flag blocked_ silences the
 * handlers while a mapping loads, except for the bookkeeping that observes and forgets groups, and
 * the unblocking call then requests a resync in place of the notices that were dropped. Groups
 * come and go, so their callbacks are added and removed at run time, while the others stay from
 * Init until Destroy. Destroy has to run while the manager, the pool and the selection controller
 * still exist, because it reaches their notifiers through them.
 */
#include "Model/TQCanvas.h"
#include "Model/TQDisplays.h"
#include "Model/TQOutputEditor.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/TQSamplingEditor.h"
#include "Model/VirtScreenGridNotifier.h"
#include "Model/VirtualScreen/VSManagementNotifier.h"
#include "Model/VisualSources/TQSourcePool.h"

#include "EngineAdapterMessageGlue.h"

#include "EngineAdapter.h"
#include "GPU/Service/GPULayout.h"
#include "TQSelectionController.h"
#include "ThreadMessage/Messages/ThreadMessages.h"

#include <cstdio>
#include <set>

namespace TQ
{

namespace
{
// Passes on the reference that came with new, so callers must not touch the message afterwards.
// The result is ignored: a message pushed while the engine isn't running is simply dropped.
void push(EngineAdapter& engine, ThreadMessage* message)
{
    engine.PushThreadMessage(*message);
}
} // namespace

// Builds a new engine output from the document's description on each call, so the engine never
// shares an object with the model. The kind of identifier decides whether the output is drawn into
// an existing view or sent to an adapter output.
boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>
EngineAdapterMessageGlue::ToEngineOutput(const TQDisplaySettingsOutput& in)
{
    boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput> out(new TQ::GPU::DisplaySettingsOutput());
    out->enabled = in.enabled ? 1 : 0;
    out->outputType = in.usage;
    out->width = in.width;
    out->height = in.height;
    out->refreshRate = in.refreshRate;
    if (in.identifierKind == TQDisplaySettingsOutput::IdentifierKind_View)
    {
        auto id = std::make_unique<TQ::GPU::DispSet_UniqueIdentifier_GUIX11>();
        unsigned long view = 0;
        // The text must start with a decimal view number: "4711" gives view 4711 with isSet true,
        // while "abc" leaves view at 0 and isSet false.
        id->isSet = std::sscanf(in.uniqueIdentifier.c_str(), "%lu", &view) == 1;
        id->view = view;
        out->uniqueIdentifier = std::move(id);
        out->widgetOutput = 1;
        out->window = std::make_unique<TQ::GPU::X11ViewOutputWindow>(view);
    }
    else
    {
        // Here isSet reports whether the text could be parsed. No window object is made and
        // widgetOutput keeps its default, unlike in the view case above.
        auto id = std::make_unique<TQ::GPU::DispSet_UniqueIdentifier_AdapterOutput>();
        id->isSet = id->LoadFromString(in.uniqueIdentifier);
        out->uniqueIdentifier = std::move(id);
    }
    return out;
}

// Registers for everything that exists at this moment. The canvas, the pool and both editors are
// optional, and one that is null is skipped; an editor created later would not be observed. Each
// registration here needs its counterpart in Destroy.
void EngineAdapterMessageGlue::Init()
{
    if (!manager_)
        return;
    if (TQCanvas* canvas = manager_->GetCanvas())
        RegisterCallback(canvas->notifier, &EngineAdapterMessageGlue::onCanvas);
    RegisterCallback(manager_->groupManagementNotifier, &EngineAdapterMessageGlue::onGroupManagement);
    RegisterCallback(manager_->generalOptionsNotifier, &EngineAdapterMessageGlue::onGeneralOptions);
    if (pool_)
        RegisterCallback(pool_->notifier, &EngineAdapterMessageGlue::onSourceManagement);
    if (TQOutputEditor* e = manager_->GetOutputEditor())
    {
        // Both editors' view notifiers lead to the same handler, which tells them apart by the
        // editorId in the notice.
        RegisterCallback(e->viewNotifier, &EngineAdapterMessageGlue::onEditorView);
        RegisterCallback(e->outputEditorNotifier, &EngineAdapterMessageGlue::onOutputEditor);
        RegisterCallback(e->rubberBandNotifier, &EngineAdapterMessageGlue::onOutputRubberBand);
        RegisterCallback(e->editorSpaceNotifier, &EngineAdapterMessageGlue::onOutputEditorSpace);
        RegisterCallback(e->mouseNotifier, &EngineAdapterMessageGlue::onOutputMouse);
    }
    if (TQSamplingEditor* e = manager_->GetSamplingEditor())
    {
        RegisterCallback(e->viewNotifier, &EngineAdapterMessageGlue::onEditorView);
        RegisterCallback(e->samplingEditorNotifier, &EngineAdapterMessageGlue::onSamplingEditor);
        RegisterCallback(e->rubberBandNotifier, &EngineAdapterMessageGlue::onSamplingRubberBand);
        RegisterCallback(e->editorSpaceNotifier, &EngineAdapterMessageGlue::onSamplingEditorSpace);
    }
    // Groups that exist already (a glue made after a mapping was loaded) are observed at once.
    for (const auto& [id, g] : manager_->GetOutputGroups())
        if (g && !g->IsRemoved())
            observeGroup(*g);
}

// Observes one controller at a time: the previous one is unregistered first, otherwise its
// selections would keep reaching the engine. The pointer is kept and used again on the next call
// and in Destroy, so the controller must live until then.
void EngineAdapterMessageGlue::SetSelectionController(TQSelectionController& controller)
{
    if (selection_)
        UnregisterCallback(selection_->selectionNotifier);
    selection_ = &controller;
    RegisterCallback(controller.selectionNotifier, &EngineAdapterMessageGlue::onSelection);
}

// Ends the blocked phase and asks the engine to resync, since notices that arrived while blocked
// were discarded, not stored. Returns true when the resync message itself was dropped because the
// engine isn't running.
bool EngineAdapterMessageGlue::UnBlockSomeModelMessagesWhileLoadAMappingAndSync()
{
    blocked_ = false;
    auto* m = new ThreadMessage_General_Options;
    m->option = ThreadMessage_General_Options::Option_Resync;
    m->value = true;
    return engine_.PushThreadMessage(*m);
}

// The list must match the one in forgetGroup. A notifier registered only here would keep its
// callback after the group is removed.
void EngineAdapterMessageGlue::observeGroup(TQOutputGroup& g)
{
    RegisterCallback(g.outputManagementNotifier, &EngineAdapterMessageGlue::onOutputManagement);
    RegisterCallback(g.groupDisplaySettingsNotifier, &EngineAdapterMessageGlue::onGroupDisplaySettings);
    RegisterCallback(g.vsManagementNotifier, &EngineAdapterMessageGlue::onVirtualScreenManagement);
    RegisterCallback(g.gridNotifier, &EngineAdapterMessageGlue::onGrid);
    RegisterCallback(g.propertyNotifier, &EngineAdapterMessageGlue::onGroupProperty);
}

void EngineAdapterMessageGlue::forgetGroup(TQOutputGroup& g)
{
    UnregisterCallback(g.outputManagementNotifier);
    UnregisterCallback(g.groupDisplaySettingsNotifier);
    UnregisterCallback(g.vsManagementNotifier);
    UnregisterCallback(g.gridNotifier);
    UnregisterCallback(g.propertyNotifier);
}

// The cast yields null both for missing data and for data of another type, so either is ignored.
// The other handlers rely on the same check.
void EngineAdapterMessageGlue::onCanvas(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQCanvas::CanvasNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    auto* m = new ThreadMessage_Canvas_General;
    m->kind = d->type;
    m->groupResolution = d->groupResolution;
    push(engine_, m);
}

// Creation and removal only change which groups are observed and send no message from here; other
// kinds ask the engine for a group update.
void EngineAdapterMessageGlue::onGroupManagement(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQOutputManager::GroupManagementNotifier::Data*>(data);
    if (!d || !manager_)
        return;
    using K = TQOutputManager::GroupManagementNotifier;
    // Groups are observed and forgotten even while blocked: a load creates them.
    if (d->kind == K::Kind_Created || d->kind == K::Kind_Removed)
    {
        // The group is looked up by id, so on removal the manager must still know it when the
        // notice goes out. If it doesn't, the callbacks stay registered until Destroy.
        if (TQOutputGroup* g = manager_->GetOutputGroup(d->targetGroup))
        {
            if (d->kind == K::Kind_Created)
                observeGroup(*g);
            else
                forgetGroup(*g);
        }
        return;
    }
    if (blocked_)
        return;
    push(engine_, new ThreadMessage_General_OutputGroupUpdate);
}

void EngineAdapterMessageGlue::onGeneralOptions(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQOutputManager::GeneralOptionsNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    auto* m = new ThreadMessage_General_Options;
    m->option = d->option;
    m->value = d->flag;
    m->value2 = d->value;
    push(engine_, m);
}

// A content change matters only for the source in use: with source 5 current, a change in source 7
// sends nothing, but selecting 7 does. The message carries no id.
void EngineAdapterMessageGlue::onSourceManagement(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQSourcePool::SourceManagementNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    using T = TQSourcePool::SourceManagementNotifier;
    if (d->type == T::Type_Select ||
        (d->type == T::Type_ContentChanged && pool_ && d->sourceId == pool_->GetCurrentSourceId()))
        push(engine_, new ThreadMessage_Source_General);
}

void EngineAdapterMessageGlue::onEditorView(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQEditor::ViewNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    // A notice without a view is still sent, with output left as the message's constructor set it,
    // so the engine learns of the editor's change either way.
    auto* m = new ThreadMessage_General_OutputUpdate;
    if (d->view)
        m->output = ToEngineOutput(*d->view);
    m->editorId = d->editorId;
    push(engine_, m);
}

void EngineAdapterMessageGlue::onOutputEditor(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQOutputEditor::OutputEditorNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    auto* m = new ThreadMessage_OutputEditor_General;
    m->groupId = d->groupId;
    push(engine_, m);
}

// Shared by both editors, where editor is 1 for the output editor and 0 for the sampling editor.
// Kind 1 becomes a selection box and any other kind a rubber band.
void EngineAdapterMessageGlue::postRubberBand(ObservableData* data, int32_t editor)
{
    auto* d = dynamic_cast<TQEditor::RubberBandNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    auto* m = new ThreadMessage_General_RubberBand(d->kind == 1 ? ETHM_GENERAL_SELECTIONBOX
                                                                : ETHM_GENERAL_RUBBERBAND);
    m->editor = editor;
    m->rubberBand = d->band;
    push(engine_, m);
}

// Uses the same editor numbers as postRubberBand. The settings are dereferenced below, so a notice
// without them is dropped.
void EngineAdapterMessageGlue::postEditorSpace(ObservableData* data, int32_t editor)
{
    auto* d = dynamic_cast<TQEditor::EditorSpaceNotifier::Data*>(data);
    if (blocked_ || !d || !d->settings)
        return;
    auto* m = new ThreadMessage_General_EditorSpace;
    m->editor = editor;
    m->settings = *d->settings;
    push(engine_, m);
}

void EngineAdapterMessageGlue::onOutputRubberBand(Observable&, ObservableData* data)
{
    postRubberBand(data, 1);
}

void EngineAdapterMessageGlue::onSamplingRubberBand(Observable&, ObservableData* data)
{
    postRubberBand(data, 0);
}

void EngineAdapterMessageGlue::onOutputEditorSpace(Observable&, ObservableData* data)
{
    postEditorSpace(data, 1);
}

void EngineAdapterMessageGlue::onSamplingEditorSpace(Observable&, ObservableData* data)
{
    postEditorSpace(data, 0);
}

void EngineAdapterMessageGlue::onOutputMouse(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQOutputEditor::OutputMousePos::Data*>(data);
    if (blocked_ || !d)
        return;
    auto* m = new ThreadMessage_General_OutputMouse;
    m->groupId = d->groupId;
    m->position = d->position;
    push(engine_, m);
}

void EngineAdapterMessageGlue::onSamplingEditor(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQSamplingEditor::SamplingEditorNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    // Kind 0 reports which group, sampling and output the editor shows, kind 1 the switch for
    // showing all virtual screens. Other kinds send nothing.
    if (d->kind == 0)
    {
        auto* m = new ThreadMessage_SamplingEditor_General;
        m->groupId = d->groupId;
        m->samplingId = d->samplingId;
        m->outputId = d->outputId;
        push(engine_, m);
    }
    else if (d->kind == 1)
    {
        auto* m = new ThreadMessage_SamplingEditor_ShowAllVS;
        m->showAll = d->showAll;
        push(engine_, m);
    }
}

void EngineAdapterMessageGlue::onSelection(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQSelectionController::SelectionNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    using T = TQSelectionController::SelectionNotifier;
    // Selection types outside these four say nothing about virtual screens, so they leave the
    // engine's selection as it is.
    if (d->type != T::Type_OutputScreens && d->type != T::Type_SamplingScreens &&
        d->type != T::Type_Nothing && d->type != T::Type_OtherItems)
        return;
    auto* m = new ThreadMessage_VirtualScreen_General;
    m->action = ThreadMessage_VirtualScreen_General::Action_Selection;
    // A selection can span several groups, so the message names no group of its own and each entry
    // below carries its group id.
    m->groupId = kNoId;
    // A selection of other items deselects every virtual screen.
    if (d->type != T::Type_OtherItems)
    {
        for (const auto& i : d->outputs)
            m->outputs.push_back({i.groupId, i.virtualScreenId});
        for (const auto& i : d->samplings)
            m->samplings.push_back({i.groupId, i.virtualScreenId});
    }
    push(engine_, m);
}

// Only a change of arrangement is passed on from here; other kinds of output management notices
// are ignored.
void EngineAdapterMessageGlue::onOutputManagement(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQOutputGroup::OutputManagementNotifier::Data*>(data);
    if (blocked_ || !d || d->kind != TQOutputGroup::OutputManagementNotifier::Kind_Arrangement)
        return;
    push(engine_, new ThreadMessage_General_OutputGroupUpdate);
}

void EngineAdapterMessageGlue::onGroupDisplaySettings(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQOutputGroup::GroupDisplaySettingsNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    // Null outputs are kept as null entries so that positions still match the group's list:
    // outputs A, null, C arrive as three entries, not two.
    auto* m = new ThreadMessage_General_OutputGroupDisplaySettingsUpdate;
    for (const auto& o : d->outputs)
        m->outputs.push_back(o ? ToEngineOutput(*o) : nullptr);
    push(engine_, m);
}

// The range check protects the table lookup below, which uses the kind as its index. A new kind
// needs both a higher limit and a new table entry.
void EngineAdapterMessageGlue::onVirtualScreenManagement(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<VSManagementNotifier::Data*>(data);
    if (blocked_ || !d || d->kind < 0 || d->kind > 15)
        return;
    using A = ThreadMessage_VirtualScreen_General;
    // The position is the notice's kind, so the order must not change: 4 maps to Created, 5 to
    // Removed, 6 to Destroyed and 10 to Mask, while 0 to 3 and 11 to 15 all count as Changed.
    static const int32_t kAction[16] = {
        A::Action_Changed,      A::Action_Changed,     A::Action_Changed,   A::Action_Changed,
        A::Action_Created,      A::Action_Removed,     A::Action_Destroyed, A::Action_ZOrderMoved,
        A::Action_ZOrderResync, A::Action_KindChanged, A::Action_Mask,      A::Action_Changed,
        A::Action_Changed,      A::Action_Changed,     A::Action_Changed,   A::Action_Changed};
    auto* m = new ThreadMessage_VirtualScreen_General;
    m->action = kAction[d->kind];
    m->groupId = d->groupId;
    // The notice names one group for all its ids, so each id is paired with it: group 2 with
    // output ids 7 and 9 gives {2, 7} and {2, 9}.
    for (uint32_t id : d->outputIds)
        m->outputs.push_back({d->groupId, id});
    for (uint32_t id : d->samplingIds)
        m->samplings.push_back({d->groupId, id});
    push(engine_, m);
}

void EngineAdapterMessageGlue::onGrid(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<VirtScreenGridNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    auto* m = new ThreadMessage_VirtualScreen_Grid;
    m->kind = d->updateKind;
    m->first = {d->groupId, d->virtualScreenId};
    // The document names one side; the engine looks the id up on both.
    push(engine_, m);
}

// Sends which property of which group changed, but not the new value.
void EngineAdapterMessageGlue::onGroupProperty(Observable&, ObservableData* data)
{
    auto* d = dynamic_cast<TQOutputGroup::TQOutputGroupPropertyNotifier::Data*>(data);
    if (blocked_ || !d)
        return;
    auto* m = new ThreadMessage_General_Group_Property;
    m->property = d->property;
    m->groupId = d->groupId;
    push(engine_, m);
}

// Undoes Init, SetSelectionController and the group registrations. Clearing manager_ at the end
// turns a second call into a no-op, and Init does nothing afterwards either.
void EngineAdapterMessageGlue::Destroy()
{
    if (!manager_)
        return;
    if (TQCanvas* canvas = manager_->GetCanvas())
        UnregisterCallback(canvas->notifier);
    if (TQOutputEditor* e = manager_->GetOutputEditor())
    {
        UnregisterCallback(e->viewNotifier);
        UnregisterCallback(e->outputEditorNotifier);
        UnregisterCallback(e->rubberBandNotifier);
        UnregisterCallback(e->editorSpaceNotifier);
        UnregisterCallback(e->mouseNotifier);
    }
    if (TQSamplingEditor* e = manager_->GetSamplingEditor())
    {
        UnregisterCallback(e->viewNotifier);
        UnregisterCallback(e->samplingEditorNotifier);
        UnregisterCallback(e->rubberBandNotifier);
        UnregisterCallback(e->editorSpaceNotifier);
    }
    // The notifiers are reached through manager_, so this and the group loop below must come
    // before the pointer is cleared.
    UnregisterCallback(manager_->groupManagementNotifier);
    UnregisterCallback(manager_->generalOptionsNotifier);
    if (selection_)
        UnregisterCallback(selection_->selectionNotifier);
    if (pool_)
        UnregisterCallback(pool_->notifier);
    for (const auto& [id, g] : manager_->GetOutputGroups())
        if (g)
            forgetGroup(*g);
    // What is left belongs to groups destroyed without a removal notice: their notifiers are gone,
    // so the callbacks are only freed.
    for (auto& [source, callback] : registrations)
        delete callback;
    // The callbacks were just deleted, so the entries must go too, or a later pass over the list
    // would meet dangling pointers.
    registrations.clear();
    manager_ = nullptr;
    selection_ = nullptr;
}

} // namespace TQ
