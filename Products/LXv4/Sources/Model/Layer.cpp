/*
 * Holds one layer's values in a property list and turns them into the figures playback uses. A
 * start copies the values of a cell, or fresh defaults, into that list. An unlocked layer then
 * follows its cell, as ObserverUpdate copies each edit across, while a locked one keeps its own
 * values and can be attached to a controller node. Methods reach variables through pointers cached
 * in `vars_` and the run state through `state_`, so both must be refreshed whenever the list is
 * replaced. Saving and restoring go through XML child elements, one per variable.
 */
#include "Model/Layer.h"
#include "Model/ApplicationModes.h"

#include "Framework/EngineThread.h"
#include "Model/Persistency/VariableElement.h"
#include "Model/Persistency/XmlText.h"
#include "Framework/Trace.h"
#include "Model/Cell.h"
#include "Model/CellObserverData.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"
#include "Model/ReferenceElement.h"
#include "Model/Vocabulary.h"

#include <tinyxml.h>

#include <cmath>
#include <cwchar>

namespace
{
// Entry v is the variable that refreshReferences caches in `vars_[v]`, so the order must match the
// V_ constants used as indexes. The static assertion in the constructor checks only the count: two
// swapped entries would still compile and make getters read each other's values.
const int kVarIds[] = {
    VarID::TRANSITION,
    VarID::EFFECT,
    VarID::VISUAL,
    VarID::TEXT,
    VarID::PRIORITY,
    VarID::LAYERASSIGN,
    VarID::LAYERPROPS,
    VarID::RENDERLAYEROUTPUTENABLED,
    VarID::MOVIESPEED,
    VarID::MOVIESCRATCH,
    VarID::MOVIESCRATCHSENSITIVITY,
    VarID::MOVIELOOPMODE,
    VarID::MOVIELOOPSTART,
    VarID::MOVIELOOPLENGTH,
    VarID::MOVIELOOPPOSITION,
    VarID::TIMECODEOFFSET,
    VarID::TRANSPARENCY,
    VarID::COPYMODE,
    VarID::MASKTYPE,
    VarID::MASKCENTER,
    VarID::MASKWIDTH,
    VarID::MASKSMOOTH,
    VarID::RED,
    VarID::GREEN,
    VarID::BLUE,
    VarID::FXPARAM1,
    VarID::FXPARAM2,
    VarID::FXPARAM3,
    VarID::FXPARAM4,
    VarID::TRIGGERED,
    VarID::FADE,
    VarID::TXPARAM1,
    VarID::TXPARAM2,
    VarID::TXPARAM3,
    VarID::TXPARAM4,
    VarID::POSITIONX,
    VarID::POSITIONY,
    VarID::POSITIONZ,
    VarID::ROTATIONX,
    VarID::ROTATIONY,
    VarID::ROTATIONZ,
    VarID::ROTATIONXMODE,
    VarID::ROTATIONYMODE,
    VarID::ROTATIONZMODE,
    VarID::SIZEX,
    VarID::SIZEY,
    VarID::TILING,
    VarID::SHAPE,
    VarID::RENDERLAYERIDX,
};
} // namespace

Layer::Layer(int index, bool engineCopy)
    : Persistent(L"LAYER"), index_(index), output_(index, engineCopy), list_(new PropertyList(nullptr))
{
    static_assert(sizeof kVarIds / sizeof kVarIds[0] == V_COUNT, "one identifier per direct reference");
    PropertyList& l = *list_;
    // The cast makes the default a void pointer, as distinct from the string, int and float
    // defaults passed to the same method below.
    l.AddLX4WatchedVariable(L"TRANSITION", VarID::TRANSITION, PropertyGroup_Transition,
                            static_cast<void*>(nullptr));
    l.AddLX4WatchedVariable(L"EFFECT", VarID::EFFECT, PropertyGroup_Effect, static_cast<void*>(nullptr));
    l.AddLX4WatchedVariable(L"VISUAL", VarID::VISUAL, PropertyGroup_Visual, static_cast<void*>(nullptr));
    l.AddLX4WatchedVariable(L"TEXT", VarID::TEXT, PropertyGroup_Visual, L"TEXT");
    l.AddLX4WatchedVariable(L"PRIORITY", VarID::PRIORITY, PropertyGroup_Visual, 0);
    l.AddLX4WatchedVariable(L"LAYERASSIGN", VarID::LAYERASSIGN, PropertyGroup_Visual, 0);
    // The run state travels as a bare pointer inside this variable. refreshReferences reads it
    // back into `state_`, and the destructor deletes it from there.
    l.AddLX4WatchedVariable(L"LAYERPROPS", VarID::LAYERPROPS, PropertyGroup_LayerState,
                            static_cast<void*>(new LayerState()));
    const ControlVariableEntry* entries = Vocabulary::ControlVariables();
    const int* order = Vocabulary::LayerControlOrder();
    // `order[i]` is an index into `entries`, so the list gets its controls in the layer's order
    // and not in the table's. Int entries pass their range and a default cast to int; the others
    // pass a float default and a display name.
    for (int i = 0; i < Vocabulary::kControlCount; ++i)
    {
        const ControlVariableEntry& e = entries[order[i]];
        if (e.isInt)
            l.AddControlVariable(e.name, e.id, e.group, e.minimum, e.maximum,
                                 static_cast<int>(e.defaultValue));
        else
            l.AddControlVariable(e.name, e.id, e.group, e.defaultValue, e.displayName);
    }
    l.AddLX4WatchedVariable(L"RENDERLAYEROUTPUTENABLED", VarID::RENDERLAYEROUTPUTENABLED,
                            PropertyGroup_Routing, 0.0f);
    // Must come after the last variable is added, because a variable that is not yet in the list
    // would be cached as null.
    refreshReferences();
    wchar_t path[32];
    // Node numbers run against the index: layer 0 gets "/layer/8" and layer 7 gets "/layer/1". The
    // log line in RestoreState counts the other way, from `index_ + 1`.
    std::swprintf(path, 32, L"/layer/%d", 8 - index);
    nodePath_ = path;
    // Registered last, so that nothing done to the list above reaches ObserverUpdate.
    list_->AddObserver(*this);
}

Layer::~Layer()
{
    // Both registrations are undone while the list and the run state still exist: the followed
    // cell can outlive the layer and would otherwise keep a dangling observer.
    list_->RemoveObserver(*this);
    if (state_ && state_->currentCell)
        state_->currentCell->GetPropertyList().RemoveObserver(*this);
    delete state_;
    delete list_;
}

// Looks up every cached pointer again by identifier. A variable the list lacks becomes null, and
// without LAYERPROPS `state_` is null too.
void Layer::refreshReferences()
{
    for (int v = 0; v < V_COUNT; ++v)
        vars_[v] = list_->FindVariable(kVarIds[v]);
    state_ = vars_[V_LAYERPROPS] ? static_cast<LayerState*>(vars_[V_LAYERPROPS]->GetPointer()) : nullptr;
}

bool Layer::mapsSelectedLayerOnly() const
{
    return T_Singleton<Project>::Instance()->GetMappingOnSelectedLayer();
}

// Leaves `currentCell` pointing at the old cell, so setNewCell has to follow and overwrite it.
// Takes no lock itself; the callers hold the ModelLock across both calls.
void Layer::dropOldCell()
{
    LXv4::Cell* cell = state_->currentCell;
    if (!cell)
        return;
    cell->SetRunningStatus(false);
    cell->SetHeld(false);
    cell->GetPropertyList().RemoveObserver(*this);
}

void Layer::setNewCell(LXv4::Cell* cell, bool lock)
{
    // A start can set the lock but never lifts it: with `lock` false, a locked layer stays locked.
    if (!state_->locked && lock)
        state_->locked = true;
    if (state_->locked)
    {
        // A locked layer follows no cell, so later edits of the cell do not reach it. It is
        // attached to its own node here unless only the selected layer is mapped; in that mode
        // OnLayerSelected and UpdateLayerMapping do the attaching.
        state_->currentCell = nullptr;
        if (!mapsSelectedLayerOnly())
            list_->Attach(nodePath_);
    }
    else
    {
        state_->currentCell = cell;
        if (cell)
        {
            cell->SetRunningStatus(true);
            cell->GetPropertyList().AddObserver(*this);
        }
    }
    state_->running = true;
    state_->triggered = true;
    // Recorded for locked layers as well, so the cell a layer was started from stays known even
    // when `currentCell` is null.
    state_->sourceCell = cell;
    state_->paused = false;
    state_->frozen = false;
}

void Layer::StartFromCell(LXv4::Cell& cell, bool lock)
{
    MRV_ASSERT_UI_THREAD();
    ModelLock guard;
    // Dropping first also covers a restart from the same cell: its observer is removed here and
    // added once again by setNewCell, and its running status ends up true.
    dropOldCell();
    list_->CopyFrom(cell.GetPropertyList(), false);
    setNewCell(&cell, lock);
}

// A null effect or source leaves the default in place. The layer always ends up locked, since
// there is no cell to follow and its own list is the only holder of the values.
void Layer::startDefault(Effect* effect, VisualSource* source)
{
    MRV_ASSERT_UI_THREAD();
    ModelLock guard;
    dropOldCell();
    // A fresh default list per start; it lives only for the copy.
    PropertyList defaults(nullptr);
    defaults.AddDefaultVariables();
    if (effect)
        defaults.SetEffect(effect);
    if (source)
        if (WatchedVariable* v = defaults.FindWatchedVariable(VarID::VISUAL, 0))
            v->SetPointer(source);
    list_->CopyFrom(defaults, false);
    setNewCell(nullptr, true);
}

void Layer::StartEmpty()
{
    startDefault(nullptr, nullptr);
}
void Layer::StartEffect(Effect* effect)
{
    startDefault(effect, nullptr);
}
void Layer::StartVisualSource(VisualSource* source)
{
    startDefault(nullptr, source);
}

// Stops the layer but keeps its lock, its controller node and the `triggered` flag of the run
// state; Reset clears those too.
void Layer::Kill()
{
    MRV_ASSERT_UI_THREAD();
    ModelLock guard;
    if (LXv4::Cell* cell = state_->currentCell)
    {
        // The observer goes first, so that setting the cell's fade to zero below is not copied
        // back into this layer.
        cell->GetPropertyList().RemoveObserver(*this);
        cell->SetRunningStatus(false);
        cell->SetHeld(false);
        if (WatchedVariable* fade = cell->FindVariable(VarID::FADE))
            fade->SetFloat(0.0f);
    }
    state_->currentCell = nullptr;
    state_->sourceCell = nullptr;
    vars_[V_EFFECT]->SetPointer(nullptr);
    vars_[V_TRANSITION]->SetPointer(nullptr);
    vars_[V_VISUAL]->SetPointer(nullptr);
    state_->paused = false;
    state_->running = false;
    vars_[V_FADE]->SetFloat(0.0f);
    vars_[V_TRIGGERED]->SetFloat(0.0f);
}

// Kill runs first and ends playback; the rest returns the layer to an unlocked state with no
// controller node.
void Layer::Reset()
{
    Kill();
    list_->Detach();
    state_->locked = false;
    state_->triggered = false;
    output_.Reset();
}

void Layer::SetLock(bool lock)
{
    // The followed cell is dropped either way, so the layer must stop hearing its edits.
    if (state_->currentCell)
        state_->currentCell->GetPropertyList().RemoveObserver(*this);
    // Reads the old `currentCell` and `locked`, so both are overwritten only afterwards. Unlocking
    // a layer that was not locked detaches nothing.
    if (lock && state_->currentCell)
        list_->Attach(nodePath_);
    else if (!lock && state_->locked)
        list_->Detach();
    state_->currentCell = nullptr;
    state_->locked = lock;
}

// The layer takes over the new list, which its destructor deletes. Null and the list already in
// use are ignored.
void Layer::SetPropertyList(PropertyList* list)
{
    if (!list || list == list_)
        return;
    // The old cell must be released before refreshReferences, which replaces `state_` with the run
    // state of the new list and so loses the way to that cell. The null tests cover a list without
    // LAYERPROPS.
    list_->RemoveObserver(*this);
    if (state_ && state_->currentCell)
        state_->currentCell->GetPropertyList().RemoveObserver(*this);
    list_ = list;
    refreshReferences();
    if (state_ && state_->currentCell)
        state_->currentCell->GetPropertyList().AddObserver(*this);
    list_->AddObserver(*this);
    SetChanged();
}

VisualSource* Layer::GetSource() const
{
    return vars_[V_VISUAL] ? static_cast<VisualSource*>(vars_[V_VISUAL]->GetPointer()) : nullptr;
}
Effect* Layer::GetEffect() const
{
    return vars_[V_EFFECT] ? static_cast<Effect*>(vars_[V_EFFECT]->GetPointer()) : nullptr;
}
Transition* Layer::GetTransition() const
{
    return vars_[V_TRANSITION] ? static_cast<Transition*>(vars_[V_TRANSITION]->GetPointer()) : nullptr;
}
std::wstring Layer::GetText() const
{
    return vars_[V_TEXT] ? vars_[V_TEXT]->GetString() : std::wstring();
}
float Layer::GetTransparency() const
{
    return f(V_TRANSPARENCY);
}
// Modes are kept in the list as floats, so getters and setters must both go through the matching
// PropertyList conversions; comparing the raw float with a mode number would be wrong.
int Layer::GetCopyMode() const
{
    return PropertyList::FloatToCopyMode(f(V_COPYMODE));
}
void Layer::SetCopyMode(int mode)
{
    vars_[V_COPYMODE]->SetFloat(PropertyList::CopyModeToFloat(mode));
}
int Layer::GetMaskingMode() const
{
    return PropertyList::FloatToMaskingMode(f(V_MASKTYPE));
}
void Layer::SetMaskingMode(int mode)
{
    vars_[V_MASKTYPE]->SetFloat(PropertyList::MaskingModeToFloat(mode));
}
int Layer::GetShape() const
{
    return PropertyList::FloatToShape(f(V_SHAPE));
}
void Layer::SetShape(int shape)
{
    vars_[V_SHAPE]->SetFloat(PropertyList::ShapeToFloat(shape));
}
int Layer::GetMovieLoopMode() const
{
    return PropertyList::FloatToPlaybackMode(f(V_MOVIELOOPMODE));
}
void Layer::SetMovieLoopMode(int mode)
{
    vars_[V_MOVIELOOPMODE]->SetFloat(PropertyList::PlaybackModeToFloat(mode));
}
float Layer::GetMaskCenter() const
{
    return f(V_MASKCENTER);
}
float Layer::GetMaskWidth() const
{
    return f(V_MASKWIDTH);
}
float Layer::GetMaskSmoothing() const
{
    return f(V_MASKSMOOTH);
}

// A stored 0.5 is the centre and 0 to 1 spans -1 to 1, with Z reversed: 0.75 gives 0.5 on X and Y
// but -0.5 on Z.
GPU::Vector3DF Layer::GetPosition() const
{
    return GPU::Vector3DF((f(V_POSITIONX) - 0.5f) * 2.0f, (f(V_POSITIONY) - 0.5f) * 2.0f,
                          (0.5f - f(V_POSITIONZ)) * 2.0f);
}

// Same scaling as the position but without the reversed Z: 0.25 gives -0.5 on all three axes.
GPU::Vector3DF Layer::GetRotation() const
{
    return GPU::Vector3DF((f(V_ROTATIONX) - 0.5f) * 2.0f, (f(V_ROTATIONY) - 0.5f) * 2.0f,
                          (f(V_ROTATIONZ) - 0.5f) * 2.0f);
}

// Exactly 0.5 counts as off, here and for the other two axes.
bool Layer::GetRotationModeX() const
{
    return f(V_ROTATIONXMODE) > 0.5f;
}
bool Layer::GetRotationModeY() const
{
    return f(V_ROTATIONYMODE) > 0.5f;
}
bool Layer::GetRotationModeZ() const
{
    return f(V_ROTATIONZMODE) > 0.5f;
}
GPU::Vector3DF Layer::GetRGB() const
{
    return GPU::Vector3DF(f(V_RED), f(V_GREEN), f(V_BLUE));
}
GPU::Vector2DF Layer::GetSize() const
{
    return GPU::Vector2DF(f(V_SIZEX), f(V_SIZEY));
}
// Maps 0 to 1 onto 1 to 11, so the factor never reaches zero within that range; 0.5 gives 6.
float Layer::GetTiling() const
{
    return f(V_TILING) * 10.0f + 1.0f;
}

float Layer::GetMovieSpeed() const
{
    // Tested before the freeze, so a layer in time code mode reports speed 1 even while frozen.
    if (PropertyList::FloatToPlaybackMode(f(V_MOVIELOOPMODE)) == LayerPlaybackMode_TimeCode)
        return 1.0f;
    if (state_->frozen)
        return 0.0f;
    // The middle is standstill and lower values run backwards: 0.5 gives 0, 0.625 gives 1, 1 gives
    // 4 and 0 gives -4.
    return (f(V_MOVIESPEED) - 0.5f) * 2.0f * 4.0f;
}

float Layer::GetMovieScratch() const
{
    return f(V_MOVIESCRATCH);
}
// Maps 0 to 1 onto 0.7 to 10.7.
float Layer::GetMovieScratchSensitivity() const
{
    return f(V_MOVIESCRATCHSENSITIVITY) * 10.0f + 0.7f;
}
float Layer::GetMovieLoopStart() const
{
    return f(V_MOVIELOOPSTART);
}
float Layer::GetMovieLoopLength() const
{
    return f(V_MOVIELOOPLENGTH);
}
float Layer::GetMovieLoopPosition() const
{
    return f(V_MOVIELOOPPOSITION);
}

float Layer::GetMovieLoopEnd() const
{
    float start = f(V_MOVIELOOPSTART);
    float length = f(V_MOVIELOOPLENGTH);
    if (length == 0.0f)
        return start;
    // The small step back keeps a full loop apart from an empty one: start 0.5 with length 1 ends
    // at 0.4999, where without it the end would equal the start, as for length zero. For a tiny
    // length at start 0 the result would drop below zero, hence the clamp.
    float e = start + length - 0.0001f;
    if (e < 0.0f)
        e = 0.0f;
    return e > 1.0f ? e - 1.0f : e;
}

float* Layer::GetEffectParamArray()
{
    params_[0] = f(V_FXPARAM1);
    params_[1] = f(V_FXPARAM2);
    params_[2] = f(V_FXPARAM3);
    params_[3] = f(V_FXPARAM4);
    return params_;
}

// Fills and returns the same array as GetEffectParamArray, so each call overwrites what the other
// returned. Use or copy the four values before calling the other one.
float* Layer::GetTransitionParamArray()
{
    params_[0] = f(V_TXPARAM1);
    params_[1] = f(V_TXPARAM2);
    params_[2] = f(V_TXPARAM3);
    params_[3] = f(V_TXPARAM4);
    return params_;
}

int Layer::GetRenderLayerIndex() const
{
    return vars_[V_RENDERLAYERIDX]->GetInt();
}
void Layer::SetRenderLayerIndex(int index)
{
    vars_[V_RENDERLAYERIDX]->SetInt(index);
}
bool Layer::IsRenderLayerOutputEnabled() const
{
    return vars_[V_RLEN]->GetInt() != 0;
}
void Layer::EnableRenderLayerOutput(bool enable)
{
    vars_[V_RLEN]->SetInt(enable ? 1 : 0);
}
int Layer::GetTimeCodeOffset() const
{
    return vars_[V_TIMECODEOFFSET]->GetInt();
}
void Layer::SetTimeCodeOffset(int offset)
{
    vars_[V_TIMECODEOFFSET]->SetInt(offset);
}

// Removes both pointers to a cell so that neither can dangle. The layer itself goes on with the
// values already in its list. A locked layer can match only on `sourceCell`.
void Layer::ForgetCell(LXv4::Cell& cell)
{
    if (state_->currentCell == &cell)
    {
        cell.GetPropertyList().RemoveObserver(*this);
        state_->currentCell = nullptr;
    }
    if (state_->sourceCell == &cell)
        state_->sourceCell = nullptr;
}

void Layer::OnLayerSelected(bool selected)
{
    // Selection matters only to a locked layer while just the selected one is mapped; otherwise a
    // locked layer keeps its own numbered node.
    if (!state_->locked || !mapsSelectedLayerOnly())
        return;
    if (selected)
        list_->Attach(L"/layer/selected");
    else
        list_->Detach();
}

void Layer::UpdateLayerMapping(bool selected)
{
    if (!state_->locked)
        return;
    // Detaches first whatever node applied before, then attaches by the current mode. A layer that
    // is not selected ends up with no node when only the selected one is mapped.
    list_->Detach();
    if (!mapsSelectedLayerOnly())
        list_->Attach(nodePath_);
    else if (selected)
        list_->Attach(L"/layer/selected");
}

void Layer::CopyFrom(Layer& layer)
{
    LayerState* own = state_;
    // The run state is copied by value: the variable keeps pointing at this layer's own.
    list_->CopyFrom(*layer.list_, true, true, VarID::LAYERPROPS);
    *own = *layer.state_;
    // Puts the layer's own pointer back if copying the list replaced it. Two layers sharing one
    // run state would change each other and both delete it.
    if (vars_[V_LAYERPROPS]->GetPointer() != own)
        vars_[V_LAYERPROPS]->SetPointer(own);
    state_ = own;
    output_.CopyFrom(layer.output_);
}

// Only queues a message. The layer is killed later from OnTimerFrame, since Kill insists on the UI
// thread.
void Layer::OnFinishedVisual()
{
    finished_.PushMessage(&finishedMessage_);
}

void Layer::OnTimerFrame()
{
    if (finished_.PopMessage())
        ModelHost::Get().KillLayer(*this);
}

void Layer::ObserverUpdate(Observable&, ObservableData* data)
{
    auto* event = dynamic_cast<PropertyChangedEvent*>(data);
    // The layer observes both its own list and the followed cell's. Only events from the cell are
    // copied; the comparison keeps the layer's own changes, including those made by this copy,
    // from being copied onto themselves. Data of another type, or null, just marks the layer as
    // changed.
    if (event && &event->GetPropertyList() != list_)
    {
        ModelLock guard;
        if (WatchedVariable* mine = list_->FindVariable(event->GetVariable().GetID()))
            mine->CopyFrom(event->GetVariable());
    }
    SetChanged();
}

namespace
{
// Writes a watched variable of a layer the way the "LAYER" element stores it, when it has
// something to say.
void WriteWatched(TiXmlElement& element, const PropertyList& list, LX4WatchedVariable& v)
{
    // References are offered first, and a true result means nothing is left to write for this
    // variable.
    if (ReferenceElement::Write(element, list, v, false))
        return;
    switch (v.GetID())
    {
    case VarID::PRIORITY:
    case VarID::RENDERLAYEROUTPUTENABLED:
        // Zero is left out of the element. For PRIORITY that loses nothing, because
        // resetForRestore sets it to zero before the children are read.
        if (v.GetInt() != 0)
        {
            wchar_t buffer[16];
            std::swprintf(buffer, 16, L"%d", v.GetInt());
            VariableElement::Write(element, v, buffer);
        }
        break;
    default:
        break;
    }
}
} // namespace

void Layer::saveContent(TiXmlElement& element) const
{
    PropertyList& l = *list_;
    for (int i = 0; i < l.GetWatchedVariableCount(); ++i)
        WriteWatched(element, l, l.GetWatchedVariable(i));
    // Control values are stored only in mixer mode; in other modes the element ends with the
    // watched variables.
    if (ModelHost::Get().GetMode() != ApplicationMode_Mixer)
        return;
    for (int i = 0; i < l.GetControlVariableCount(); ++i)
    {
        ControlVariable& v = l.GetControlVariable(i);
        // Values at their default are skipped, with a tolerance for float rounding, and come back
        // through resetForRestore.
        if (std::fabs(v.GetFloat() - v.GetDefaultValue()) > 0.000001f)
            VariableElement::Write(element, v, v.GetString());
    }
}

// Elements may omit values, so a restore has to start from defaults or the layer would keep its
// earlier ones. The visual, effect and transition are not touched here; clearUnfound empties them
// after reading, and only if no child supplied them.
void Layer::resetForRestore()
{
    for (int i = 0; i < list_->GetControlVariableCount(); ++i)
        list_->GetControlVariable(i).ResetValue();
    vars_[V_TEXT]->SetString(L"TEXT");
    vars_[V_PRIORITY]->SetInt(0);
}

void Layer::notifyCleared(WatchedVariable* variable)
{
    variable->SetPointer(nullptr);
    SetChanged();
    // The data lives on the stack, so observers can use it only during the call.
    CellObserverData data;
    NotifyObservers(&data);
}

// Has to run after the last child is read, since only then is it known which references were
// supplied.
void Layer::clearUnfound(const ReferenceElement::Found& found)
{
    if (!found.visual)
        notifyCleared(vars_[V_VISUAL]);
    if (!found.effect)
        notifyCleared(vars_[V_EFFECT]);
    if (!found.transition)
        notifyCleared(vars_[V_TRANSITION]);
    ReferenceElement::KeepUnresolved(*list_, found);
}

bool Layer::restoreContent(TiXmlElement& element)
{
    resetForRestore();
    ReferenceElement::Found found;
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        VariableElement::Entry entry;
        // LAYERPROPS is skipped because that variable holds the pointer to the run state, which a
        // stored value must not replace. Children that cannot be read are passed over, as are
        // identifiers the list does not have.
        if (!VariableElement::Read(*child, entry) || entry.id == VarID::LAYERPROPS)
            continue;
        if (WatchedVariable* v = list_->FindVariable(entry.id))
            ReferenceElement::Restore(*v, entry, found);
    }
    clearUnfound(found);
    return true;
}

void Layer::SaveState(TiXmlElement& parent) const
{
    ModelHost& host = ModelHost::Get();
    TiXmlElement element("LAYER");
    PropertyList& l = *list_;
    for (int i = 0; i < l.GetWatchedVariableCount(); ++i)
    {
        LX4WatchedVariable& v = l.GetWatchedVariable(i);
        // Of the run state only the deck is saved; playing, lock and cell pointers are not.
        if (v.GetID() == VarID::LAYERPROPS)
        {
            TiXmlElement props("LAYERPROPS");
            XmlText::SetIntAttribute(props, "ID", VarID::LAYERPROPS);
            TiXmlElement deck("DECK");
            XmlText::SetIntAttribute(deck, "VALUE", state_->deck);
            // TinyXML inserts a copy, so each element must be filled before it goes into its
            // parent, and the local ones may end with their scope.
            props.InsertEndChild(deck);
            element.InsertEndChild(props);
            continue;
        }
        PropertyGroup group = v.GetPropertyGroup();
        // Writes the groups the host reports as inactive, plus layer state and routing whatever
        // the host reports. Unlike saveContent, the control values below are written even when
        // they equal their default.
        if (!host.IsPropertyGroupActive(group) || group == PropertyGroup_LayerState ||
            group == PropertyGroup_Routing)
            WriteWatched(element, l, v);
    }
    for (int i = 0; i < l.GetControlVariableCount(); ++i)
    {
        ControlVariable& v = l.GetControlVariable(i);
        if (!host.IsPropertyGroupActive(v.GetPropertyGroup()))
            VariableElement::Write(element, v, v.GetString());
    }
    output_.SaveState(element);
    parent.InsertEndChild(element);
}

bool Layer::RestoreState(TiXmlElement& element)
{
    if (!XmlText::HasName(element, "LAYER"))
        return false;
    // Comes after the name test, so an element of another kind leaves the layer unchanged.
    resetForRestore();
    ReferenceElement::Found found;
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        VariableElement::Entry entry;
        // The deck element carries its value in a child, so "LAYERPROPS" needs only its "ID".
        if (XmlText::HasName(*child, "LAYERPROPS") && XmlText::GetIntAttribute(*child, "ID", entry.id) &&
            entry.id == VarID::LAYERPROPS)
        {
            int deck = 0;
            TiXmlElement* deckElement = child->FirstChildElement();
            if (deckElement && XmlText::GetIntAttribute(*deckElement, "VALUE", deck))
            {
                // A number outside the deck range is logged and the layer keeps the deck it had;
                // the rest of the element is still read.
                if (deck >= DeckSelector_A && deck <= DeckSelector_Master)
                    state_->deck = static_cast<DeckSelector>(deck);
                else
                    Trace::UserLog(__FILE_NAME__, __LINE__, L"Layer %d: deck %d refused", index_ + 1, deck);
            }
            continue;
        }
        // A mixer state keeps no visual: the layer comes back without one.
        if (!VariableElement::Read(*child, entry) || entry.id == VarID::LAYERPROPS ||
            entry.id == VarID::VISUAL)
            continue;
        if (WatchedVariable* v = list_->FindVariable(entry.id))
            ReferenceElement::Restore(*v, entry, found);
    }
    clearUnfound(found);
    TiXmlElement* output = element.FirstChildElement("LAYEROUTPUT");
    // The result depends on the output alone: without a LAYEROUTPUT child it is false, although
    // the variables and the deck have already been restored.
    return output ? output_.RestoreState(*output) : false;
}
