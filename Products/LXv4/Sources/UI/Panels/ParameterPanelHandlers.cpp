// What the parameter panel's controls write when the user moves them, the stepping buttons and
// the three popup menus.
#include <cstring>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/ParameterEditCommand.h"
#include "Model/PresetManagers.h"
#include "Effects/EffectLibrary.h"
#include "Framework/FourCC.h"
#include "Framework/WatchedVariable.h"
#include "Model/Cell.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Layer.h"
#include "Model/Project.h"
#include "Model/PropertyList.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Model/TQOutput.h"
#include "Model/VisualLibrary.h"
#include "Services/VisualSources/VisualSource.h"
#include "Transitions/TransitionLibrary.h"
#include "UI/LXFrame.h"
#include "UI/Panels/EditGesture.h"
#include "UI/Panels/ParameterPanelControls.h"
#include "UIBase/Widgets/LXScratchWheelButton.h"
#include "UIBase/Widgets/RUDMaskingControl.h"
#include "UIBase/Widgets/RUDPlaybackControl.h"
#include "UIBase/Widgets/RUDPositionControl.h"
#include "UIBase/Widgets/RUDTimeTextCtrl.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelRadioGroup.h"
#include "UIBase/Widgets/ZelRotaryButton.h"
#include "UIBase/Widgets/ZelStaticText.h"

using namespace ParameterPages;

namespace
{
// The array reference of five chars accepts just a four-character code plus its terminator, so a
// code of another length does not compile.
constexpr int id(const char (&code)[5])
{
    return MakeFourCC(code);
}

// The scroll types that bindScroll connects. One drag sends several of them, so a scroll handler
// runs many times per gesture and has to cope with repeated writes.
const wxEventType kScrollEvents[] = {
    wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
    wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
    wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};

// A null window is skipped, so a control that was not found simply gets no handler. The list
// stores plain wxEventType values; the cast gives Bind the typed tag it needs to match the
// handler's wxScrollEvent parameter.
template <class Handler> void bindScroll(wxWindow* window, ParameterPanel* panel, Handler handler)
{
    if (window)
        for (wxEventType type : kScrollEvents)
            window->Bind(static_cast<wxEventTypeTag<wxScrollEvent>>(type), handler, panel);
}

// Same null rule as bindScroll. The handlers read the button state from event.GetInt(): 1 on
// press, 0 on release.
template <class Handler> void bindToggle(wxWindow* window, ParameterPanel* panel, Handler handler)
{
    if (window)
        window->Bind(wxEVT_TOGGLEBUTTON, handler, panel);
}

// Same null rule again; the handlers take the chosen entry from event.GetInt().
template <class Handler> void bindRadio(wxWindow* window, ParameterPanel* panel, Handler handler)
{
    if (window)
        window->Bind(wxEVT_RADIOBUTTON, handler, panel);
}

// The value the control holds, 0..1.
float controlValue(wxObject* object)
{
    // The cast goes sideways from wxObject to the channel interface, so it must be dynamic; it
    // also yields null for a null object.
    if (auto* channel = dynamic_cast<UIControlChannel*>(object))
        return channel->GetValue();
    // An object that is no control channel reads as 0, and writeValue would store that 0.
    return 0.0f;
}
} // namespace

// Connects the controls to their handlers. None of the handlers in this file calls Skip, so
// wxWidgets treats their events as handled and does not pass them on to parent windows.
void ParameterPanel::bindHandlers()
{
    Controls& c = *c_;
    // The plain value controls write their variable through one handler that knows them by window.
    for (wxWindow* w :
         {static_cast<wxWindow*>(c.speed), static_cast<wxWindow*>(c.scratch),
          static_cast<wxWindow*>(c.scratchSensitivity), static_cast<wxWindow*>(c.volume),
          static_cast<wxWindow*>(c.red), static_cast<wxWindow*>(c.green), static_cast<wxWindow*>(c.blue),
          static_cast<wxWindow*>(c.tiling), static_cast<wxWindow*>(c.rotation[0]),
          static_cast<wxWindow*>(c.rotation[1]), static_cast<wxWindow*>(c.rotation[2])})
        bindScroll(w, this, &ParameterPanel::onValueControl);
    // The parameter, transparency and fade time handlers are virtual, and a pointer to a virtual
    // member calls the override, so a subclass can replace one without binding anew.
    bindScroll(c.fxParam[0], this, &ParameterPanel::onEffectParam1Change);
    bindScroll(c.fxParam[1], this, &ParameterPanel::onEffectParam2Change);
    bindScroll(c.fxParam[2], this, &ParameterPanel::onEffectParam3Change);
    bindScroll(c.fxParam[3], this, &ParameterPanel::onEffectParam4Change);
    bindScroll(c.txParam[0], this, &ParameterPanel::onTransitionParam1Change);
    bindScroll(c.txParam[1], this, &ParameterPanel::onTransitionParam2Change);
    bindScroll(c.txParam[2], this, &ParameterPanel::onTransitionParam3Change);
    bindScroll(c.txParam[3], this, &ParameterPanel::onTransitionParam4Change);
    bindScroll(c.transparency, this, &ParameterPanel::onTransparencyChange);
    bindScroll(c.fadeTime, this, &ParameterPanel::onFadeTimeChange);
    bindRadio(c.priority, this, &ParameterPanel::onPriorityChange);
    bindRadio(c.layerAssignment, this, &ParameterPanel::onLayerAssignmentChange);
    bindToggle(c.copyMode, this, &ParameterPanel::onCopyMode);
    bindRadio(c.maskMode, this, &ParameterPanel::onMaskMode);
    bindScroll(c.mask, this, &ParameterPanel::onMaskChanged);
    bindToggle(c.createThumb, this, &ParameterPanel::onCreateThumb);
    // Not bound through bindScroll: this control uses PAGEDOWN for a moved loop start and PAGEUP
    // for a moved loop end, and the two need different handlers.
    if (c.playback)
    {
        c.playback->Bind(wxEVT_SCROLL_PAGEDOWN, &ParameterPanel::onChangePlayback_BeginFrame, this);
        c.playback->Bind(wxEVT_SCROLL_PAGEUP, &ParameterPanel::onChangePlayback_EndFrame, this);
    }
    bindRadio(c.play, this, &ParameterPanel::onPlayMode);
    bindRadio(c.shape, this, &ParameterPanel::onShapeChanged);
    bindScroll(c.positionControl, this, &ParameterPanel::onPositionAndSize);
    bindScroll(c.position[0], this, &ParameterPanel::onPositionX);
    bindScroll(c.position[1], this, &ParameterPanel::onPositionY);
    bindScroll(c.position[2], this, &ParameterPanel::onPositionZ);
    bindScroll(c.size[0], this, &ParameterPanel::onSizeX);
    bindScroll(c.size[1], this, &ParameterPanel::onSizeY);
    // The three buttons share a handler, which tells them apart by the event's object.
    for (RUDToggleButton* mode : c.rotationMode)
        bindToggle(mode, this, &ParameterPanel::onRotationMode);
    bindToggle(c.visualPrev, this, &ParameterPanel::onPrevVisual);
    bindToggle(c.visualNext, this, &ParameterPanel::onNextVisual);
    bindToggle(c.effectPrev, this, &ParameterPanel::onPrevEffect);
    bindToggle(c.effectNext, this, &ParameterPanel::onNextEffect);
    bindScroll(c.effectSelect, this, &ParameterPanel::onEffectSliderSelection);
    bindToggle(c.transitionPrev, this, &ParameterPanel::onPrevTransition);
    bindToggle(c.transitionNext, this, &ParameterPanel::onNextTransition);
    bindToggle(c.surfacePrev, this, &ParameterPanel::onPrevSurface);
    bindToggle(c.surfaceNext, this, &ParameterPanel::onNextSurface);
    bindToggle(c.editOutput, this, &ParameterPanel::onEditOutputClicked);
    // wxTextCtrl sends wxEVT_TEXT for SetValue from code as well as for typing, so the handler has
    // to check whether the field is editable.
    if (c.text)
        c.text->Bind(wxEVT_TEXT, &ParameterPanel::onTextChanged, this);
    if (c.timecode)
        c.timecode->Bind(wxEVT_TEXT, &ParameterPanel::onTimeCodeOffsetChanged, this);
    bindToggle(c.positionPreset, this, &ParameterPanel::onPositionPreset);
    bindToggle(c.mixingPreset, this, &ParameterPanel::onMixingPreset);
    if (c.outputChoice)
        c.outputChoice->Bind(wxEVT_CHOICE, &ParameterPanel::onOutputPresetSelected, this);
}

// Property updates ----------------------------------------------------------------------------

void ParameterPanel::updateFloatProperty(Variable* variable, float v)
{
    // The temporary Variable only carries the value; edit identifies the target through its first
    // argument.
    edit(variable, Variable(L"", 0, v));
}

// A null string is stored as an empty one, so the Variable constructor does not receive a null
// pointer.
void ParameterPanel::updateStringProperty(Variable* variable, const wchar_t* v)
{
    edit(variable, Variable(L"", 0, v ? v : L""));
}

void ParameterPanel::updateIntProperty(Variable* variable, int v)
{
    edit(variable, Variable(L"", 0, v));
}

// Finds which shown list owns the variable, trying list_ before outputList_. The addresses are
// compared, not just the ids: if both lists hold a variable with the same id, the result is still
// the list that owns this very object. Returns null when neither does.
PropertyList* ParameterPanel::listOf(const Variable& variable) const
{
    for (PropertyList* list : {list_, outputList_})
        if (list && list->FindVariable(variable.GetID()) == &variable)
            return list;
    return nullptr;
}

// The property writes of this file end here. A null variable makes the call do nothing, so callers
// can pass the result of var() untested when the shown target lacks that variable.
void ParameterPanel::edit(Variable* variable, const Variable& value)
{
    if (!variable)
        return;
    // Raised before anything is written and lowered after the last step, so code that runs inside
    // the write, such as a change notification, can tell that the panel itself is the source.
    updating_ = true;
    PropertyList* list = listOf(*variable);
    if (!list)
    {
        // Not one of the shown lists' variables: written as it is, not undone.
        ParameterEditCommand::Assign(*variable, value);
    }
    else
    {
        // Taken before the command runs and stored with it below; a later write with an equal mark
        // belongs to the same gesture.
        const unsigned long long mark = gesture_->Mark();
        CommandProcessor* commands = CommandProcessor::Instance();
        // The newest undo entry may be another kind of command or not exist; the cast then gives
        // null and a new command is made.
        auto* last = dynamic_cast<ParameterEditCommand*>(commands->GetLastUndoCommand());
        // Joining needs all three: the newest undo entry is a parameter edit, it is the one this
        // panel made last, and the gesture has not changed. For example, one mask movement writes
        // MSKC, MSKW and MSKS: the first write creates the command, the other two are added to it,
        // and a single undo takes back all three. If another command was executed in between, the
        // serial test fails and a new command starts.
        if (last && last->GetSerial() == editSerial_ && mark == editMark_)
            last->Add(*list, variable->GetID(), value);
        else
        {
            auto* command = new ParameterEditCommand(*list, variable->GetID(), value);
            // Read before the command is handed over, because the pointer is not touched after
            // Execute, whatever it returns.
            const unsigned serial = command->GetSerial();
            if (commands->Execute(*command))
            {
                // Recorded only for an accepted command. After a refusal both fields keep
                // describing the earlier edit, so no later write can join the refused one.
                editSerial_ = serial;
                editMark_ = mark;
            }
        }
        // Reported for joined and new edits alike, but not for a variable outside the shown lists,
        // which has no gesture to join.
        gesture_->Written();
    }
    updating_ = false;
    // Reached by both branches. The old and new values are not compared, so writing an equal value
    // marks the project modified too.
    ApplicationHost::Get().SetModified(true);
}

// Value controls ------------------------------------------------------------------------------

void ParameterPanel::writeValue(wxScrollEvent& event, int variable)
{
    // Stores the control's value unscaled. If the shown target has no such variable, var() gives
    // null and edit ignores the write.
    updateFloatProperty(var(variable), controlValue(event.GetEventObject()));
}

void ParameterPanel::onValueControl(wxScrollEvent& event)
{
    // Each event looks the table's controls up by resource id below parent_ until one is the
    // sender. A control bound to this handler therefore also needs an entry in ValueControls();
    // without one its moves write nothing.
    for (const ValueControl& control : ValueControls())
        if (event.GetEventObject() == parent_->FindWindow(wxXmlResource::GetXRCID(control.resource)))
        {
            writeValue(event, control.variable);
            return;
        }
}

void ParameterPanel::onEffectParam1Change(wxScrollEvent& event)
{
    writeValue(event, id("FXP1"));
}
void ParameterPanel::onEffectParam2Change(wxScrollEvent& event)
{
    writeValue(event, id("FXP2"));
}
void ParameterPanel::onEffectParam3Change(wxScrollEvent& event)
{
    writeValue(event, id("FXP3"));
}
void ParameterPanel::onEffectParam4Change(wxScrollEvent& event)
{
    writeValue(event, id("FXP4"));
}
// The transition slots hold OTP1 to OTP4 while a layer output is shown.
void ParameterPanel::onTransitionParam1Change(wxScrollEvent& event)
{
    writeValue(event, id("TXP1"));
}
void ParameterPanel::onTransitionParam2Change(wxScrollEvent& event)
{
    writeValue(event, id("TXP2"));
}
void ParameterPanel::onTransitionParam3Change(wxScrollEvent& event)
{
    writeValue(event, id("TXP3"));
}
void ParameterPanel::onTransitionParam4Change(wxScrollEvent& event)
{
    writeValue(event, id("TXP4"));
}
void ParameterPanel::onTransparencyChange(wxScrollEvent& event)
{
    writeValue(event, id("TRSP"));
}

void ParameterPanel::onFadeTimeChange(wxScrollEvent& event)
{
    writeValue(event, id("FADT"));
    // Takes the value from the slider rather than from FADT, so the label follows the slider even
    // when the variable is absent.
    updateFadeTimeLabel(controlValue(event.GetEventObject()));
}

void ParameterPanel::onPriorityChange(wxCommandEvent& event)
{
    // The index of the chosen radio entry is stored directly as an int, unlike the sliders, which
    // store floats.
    updateIntProperty(var(id("PRTY")), event.GetInt());
}

void ParameterPanel::onLayerAssignmentChange(wxCommandEvent& event)
{
    updateIntProperty(var(id("LRAS")), event.GetInt());
}

void ParameterPanel::onMaskMode(wxCommandEvent& event)
{
    // The write argument defaults to true, so the user's choice is stored and not merely shown.
    // The playback mode and shape handlers rely on the same default.
    setMaskingMode(event.GetInt());
}

void ParameterPanel::onPlayMode(wxCommandEvent& event)
{
    setPlaybackMode(event.GetInt());
}

void ParameterPanel::onShapeChanged(wxCommandEvent& event)
{
    setShape(event.GetInt());
}

// The event does not say which part of the mask moved, so all three values are read from the
// control and written. Within one gesture they form one undo step.
void ParameterPanel::onMaskChanged(wxScrollEvent&)
{
    RUDMaskingControl* mask = c_->mask;
    updateFloatProperty(var(id("MSKC")), mask->GetPosition());
    updateFloatProperty(var(id("MSKW")), mask->GetWidth());
    updateFloatProperty(var(id("MSKS")), mask->GetSmooth());
}

// The position control changes place and size together, so four variables are written on each
// event, whichever part the user dragged.
void ParameterPanel::onPositionAndSize(wxScrollEvent&)
{
    Controls& c = *c_;
    const GPU::Vector2DF position = c.positionControl->GetLayerPosition();
    const GPU::Vector2DF size = c.positionControl->GetLayerSize();
    updateFloatProperty(var(id("POSX")), position.x);
    updateFloatProperty(var(id("POSY")), position.y);
    updateFloatProperty(var(id("SIZX")), size.x);
    updateFloatProperty(var(id("SIZY")), size.y);
    const int ids[5] = {id("POSX"), id("POSY"), id("POSZ"), id("SIZX"), id("SIZY")};
    ZelHSlider* sliders[5] = {c.position[0], c.position[1], c.position[2], c.size[0], c.size[1]};
    // The sliders are set from the variables, not from the control, so they show what was actually
    // stored. A slider whose variable is missing keeps its value. POSZ is included although the
    // position control does not write it.
    for (int k = 0; k < 5; ++k)
        if (var(ids[k]))
            sliders[k]->SetValue(value(ids[k]), true);
}

void ParameterPanel::onPositionX(wxScrollEvent& event)
{
    writeValue(event, id("POSX"));
    // SetLayerPosition takes both coordinates, so this needs both variables: X as just written, Y
    // as it already was. With either one missing the position control is left as it is.
    if (var(id("POSX")) && var(id("POSY")))
        c_->positionControl->SetLayerPosition(GPU::Vector2DF(value(id("POSX")), value(id("POSY"))));
}

void ParameterPanel::onPositionY(wxScrollEvent& event)
{
    writeValue(event, id("POSY"));
    if (var(id("POSX")) && var(id("POSY")))
        c_->positionControl->SetLayerPosition(GPU::Vector2DF(value(id("POSX")), value(id("POSY"))));
}

void ParameterPanel::onPositionZ(wxScrollEvent& event)
{
    writeValue(event, id("POSZ"));
    // The position control takes only X and Y, so it receives the pair that this write left
    // unchanged.
    if (var(id("POSX")) && var(id("POSY")))
        c_->positionControl->SetLayerPosition(GPU::Vector2DF(value(id("POSX")), value(id("POSY"))));
}

void ParameterPanel::onSizeX(wxScrollEvent& event)
{
    writeValue(event, id("SIZX"));
    // The size is passed as a pair as well, so both variables must exist before the position
    // control follows the slider.
    if (var(id("SIZX")) && var(id("SIZY")))
        c_->positionControl->SetLayerSize(GPU::Vector2DF(value(id("SIZX")), value(id("SIZY"))));
}

void ParameterPanel::onSizeY(wxScrollEvent& event)
{
    writeValue(event, id("SIZY"));
    if (var(id("SIZX")) && var(id("SIZY")))
        c_->positionControl->SetLayerSize(GPU::Vector2DF(value(id("SIZX")), value(id("SIZY"))));
}

void ParameterPanel::onRotationMode(wxCommandEvent& event)
{
    const int ids[3] = {id("RTMX"), id("RTMY"), id("RTMZ")};
    // Only the sender's axis is written. The mode is a float variable, so pressed becomes 1.0 and
    // released 0.0.
    for (int k = 0; k < 3; ++k)
        if (event.GetEventObject() == c_->rotationMode[k])
            updateFloatProperty(var(ids[k]), event.GetInt() ? 1.0f : 0.0f);
}

void ParameterPanel::onChangePlayback_BeginFrame(wxScrollEvent&)
{
    // MLPE receives the loop length, not an end position. Moving the start can change the length,
    // so both variables are written here.
    updateFloatProperty(var(id("MLPS")), c_->playback->GetBeginFrame());
    updateFloatProperty(var(id("MLPE")), c_->playback->GetLoopLength());
}

void ParameterPanel::onChangePlayback_EndFrame(wxScrollEvent&)
{
    // Moving the end leaves the start alone, so the length is enough.
    updateFloatProperty(var(id("MLPE")), c_->playback->GetLoopLength());
}

void ParameterPanel::onCreateThumb(wxCommandEvent& event)
{
    // On the release: the thumbnail is taken at the loop start.
    if (event.GetInt() != 0)
        return;
    // No picture is taken in this handler: it stores the loop start in MLAS, and does nothing when
    // the shown target has no such variable.
    if (WatchedVariable* snapshot = var(id("MLAS")))
        updateFloatProperty(snapshot, c_->playback->GetBeginFrame());
}

void ParameterPanel::onTextChanged(wxCommandEvent&)
{
    // While the field is read-only, text that code puts into it is not written back. The pointer
    // from wc_str() refers to a temporary string that lives until the call has returned, so it
    // must not be kept.
    if (c_->text && c_->text->IsEditable())
        updateStringProperty(var(id("TEXT")), c_->text->GetValue().wc_str());
}

void ParameterPanel::onTimeCodeOffsetChanged(wxCommandEvent&)
{
    // The same guard as for the text; the offset is stored as a whole number of frames.
    if (c_->timecode && c_->timecode->IsEditable())
        updateIntProperty(var(id("TCOF")), c_->timecode->GetFrameValue());
}

void ParameterPanel::onOutputPresetSelected(wxCommandEvent&)
{
    const int entry = c_->outputChoice->GetSelection();
    // Positions in the choice are not render layer indices. With a map of 0 to 2 and 1 to 5,
    // choosing entry 1 gives index 5. No selection is -1 and must be caught before the cast, which
    // would turn it into a huge unsigned key.
    auto found =
        entry < 0 ? entryToRenderLayer_.end() : entryToRenderLayer_.find(static_cast<unsigned>(entry));
    if (found == entryToRenderLayer_.end())
        return;
    const int index = static_cast<int>(found->second);
    // A shown layer takes precedence over a cell. The index goes into the model object first and
    // into RLID afterwards; with neither target nothing is written.
    if (layer_)
        layer_->GetTQOutput().SetRenderLayerIndex(index);
    else if (cell_)
        cell_->SetRenderLayerIndex(index);
    else
        return;
    updateIntProperty(var(id("RLID")), index);
}

void ParameterPanel::onEditOutputClicked(wxCommandEvent&)
{
    if (frame_)
        frame_->ShowOutputEditionDialog();
    // Outside the condition, so the button springs back even when there is no frame to open the
    // dialog.
    c_->editOutput->SetValue(0.0f, true);
}

// Stepping ------------------------------------------------------------------------------------

void ParameterPanel::mirror(const char* resource, float v)
{
    // Passes a button's or slider's value on to the control node that stands for it on the shown
    // layer. It needs a layer, a stepping path for the resource and an existing ControlRoom;
    // otherwise it does nothing, and the step functions act on the cell alone.
    const SteppingPath* path = FindSteppingPath(resource);
    if (!layer_ || !path || !ControlRoom::Exists())
        return;
    const bool selected = Project::Exists() && Project::Instance()->GetMappingOnSelectedLayer();
    // The node's full path is this base, a slash and path->name. The path's output flag picks
    // between the layer output's base and the layer's own, and both depend on whether mapping
    // follows the selected layer.
    const std::wstring base = path->output ? LayerOutputBasePath(layer_->GetIndex(), selected)
                                           : LayerBasePath(layer_->GetIndex(), selected);
    if (AssignableControlNode* node = ControlRoom::Instance()->GetControlNode(base + L"/" + path->name))
        node->SetValue(v, true);
}

void ParameterPanel::stepVisual(bool next, int press)
{
    // Mirrored before the early return so that the release gets through too: press 1 sets the node
    // to 1.0 and steps the cell, press 0 only sets the node back to 0.0.
    mirror(next ? "ID_PARAM_VISUAL_NEXT" : "ID_PARAM_VISUAL_PREV", static_cast<float>(press));
    if (!cell_ || press == 0)
        return;
    VisualLibrary* library = VisualLibrary::Instance();
    VisualSource* current = cell_->GetVisual();
    VisualSource* visual =
        library ? (next ? library->GetNextVisual(current) : library->GetPreviousVisual(current)) : nullptr;
    // No neighbour, or no library at all, clears the cell's visual instead of keeping the current
    // one.
    if (visual)
        ApplicationHost::Get().SetCellVisual(*cell_, visual->GetPath().GetPath());
    else
        ApplicationHost::Get().ClearCellVisual(*cell_);
}

void ParameterPanel::stepEffect(bool next, int press)
{
    mirror(next ? "ID_PARAM_EFFECT_NEXT" : "ID_PARAM_EFFECT_PREV", static_cast<float>(press));
    ApplicationHost& host = ApplicationHost::Get();
    // Stepping also requires the property group to be active. This is a condition rather than an
    // early return because the label loop below has to run in every case.
    if (cell_ && press != 0 && host.IsPropertyGroupActive(2))
    {
        EffectLibrary* effects = EffectLibrary::Instance();
        ::Effect* current = cell_->GetEffect();
        ::Effect* effect = next ? effects->GetNextEffect(current) : effects->GetPreviousEffect(current);
        if (effect)
            host.SetCellEffect(*cell_, effect->GetName());
        else
            host.ClearCellEffect(*cell_);
    }
    // Puts the parameter labels back at their original places on press and release alike, even
    // without a cell.
    for (ZelStaticText* label : c_->fxText)
        if (label)
            label->Move(label->GetOriginalPosition());
}

void ParameterPanel::stepTransition(bool next, int press)
{
    // Follows stepVisual: mirror both states, step on the press only, and clear the transition
    // when the library returns none.
    mirror(next ? "ID_PARAM_TRANSITION_NEXT" : "ID_PARAM_TRANSITION_PREV", static_cast<float>(press));
    if (!cell_ || press == 0)
        return;
    // GetNextEffect and GetPreviousEffect of this library return transitions, despite their names.
    TransitionLibrary* transitions = TransitionLibrary::Instance();
    ::Transition* current = cell_->GetTransition();
    ::Transition* transition =
        next ? transitions->GetNextEffect(current) : transitions->GetPreviousEffect(current);
    if (transition)
        ApplicationHost::Get().SetCellTransition(*cell_, transition->GetName());
    else
        ApplicationHost::Get().ClearCellTransition(*cell_);
}

void ParameterPanel::stepSurface(bool next, int press)
{
    mirror(next ? "ID_PARAM_SURFACE_NEXT" : "ID_PARAM_SURFACE_PREV", static_cast<float>(press));
    if (!cell_ || press == 0)
        return;
    const int current = cell_->GetRenderLayerIndex();
    // Stays -1 when there is no render layer service, and that value is then passed to
    // SetCellOutput.
    int index = -1;
    if (RenderLayerManagerService::Exists())
    {
        RenderLayerManagerService* service = RenderLayerManagerService::Instance();
        index = next ? service->GetNextRenderLayerIndex(current) : service->GetPrevRenderLayerIndex(current);
    }
    // Uses render layer indices throughout, so the choice's entry map is not needed here.
    ApplicationHost::Get().SetCellOutput(*cell_, index);
}

void ParameterPanel::onPrevVisual(wxCommandEvent& event)
{
    stepVisual(false, event.GetInt());
}
void ParameterPanel::onNextVisual(wxCommandEvent& event)
{
    stepVisual(true, event.GetInt());
}
void ParameterPanel::onPrevEffect(wxCommandEvent& event)
{
    stepEffect(false, event.GetInt());
}
void ParameterPanel::onNextEffect(wxCommandEvent& event)
{
    stepEffect(true, event.GetInt());
}
void ParameterPanel::onPrevTransition(wxCommandEvent& event)
{
    // Goes through the public method, so the button and outside callers take the same path.
    DoPrevTransition(event.GetInt());
}
void ParameterPanel::onNextTransition(wxCommandEvent& event)
{
    DoNextTransition(event.GetInt());
}
void ParameterPanel::DoPrevTransition(int press)
{
    stepTransition(false, press);
}
void ParameterPanel::DoNextTransition(int press)
{
    stepTransition(true, press);
}
void ParameterPanel::onPrevSurface(wxCommandEvent& event)
{
    stepSurface(false, event.GetInt());
}
void ParameterPanel::onNextSurface(wxCommandEvent& event)
{
    stepSurface(true, event.GetInt());
}

void ParameterPanel::onEffectSliderSelection(wxScrollEvent& event)
{
    // Only the control node is set; no variable is written, and without a shown layer the move has
    // no effect.
    mirror("ID_PARAM_EFFECT_SELECT", controlValue(event.GetEventObject()));
}

// Popup menus ---------------------------------------------------------------------------------

void ParameterPanel::showPopup(wxMenu& menu)
{
    // The mouse position is in screen coordinates while PopupMenu expects client ones. PopupMenu
    // returns only after the menu has closed; the callers depend on this, since they pass local
    // menus and unbind their handler right afterwards.
    PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));
}

void ParameterPanel::onCopyMode(wxCommandEvent& event)
{
    // Only the press opens the menu; the release is ignored.
    if (event.GetInt() != 1)
        return;
    // Reset before the menu opens, because showPopup does not return until it is closed.
    c_->copyMode->SetValue(0.0f, true);
    // Bound only while this menu is open. The three popup menus all use small ids counted from 1,
    // so a lasting binding would let one menu's choice reach another menu's handler.
    Bind(wxEVT_MENU, &ParameterPanel::onMenuCopyMode, this);
    showPopup(*copyModeMenu_);
    // Needed when the menu is dismissed without a choice. After a choice the handler has already
    // removed itself, and this Unbind finds nothing to remove.
    Unbind(wxEVT_MENU, &ParameterPanel::onMenuCopyMode, this);
}

void ParameterPanel::onMenuCopyMode(wxCommandEvent& event)
{
    Unbind(wxEVT_MENU, &ParameterPanel::onMenuCopyMode, this);
    // Item ids are the mode plus one, so id 3 selects mode 2. The separator's id must be excluded,
    // since it would otherwise be turned into a mode.
    if (event.GetId() != kCopyModeSeparatorId)
        setCopyMode(event.GetId() - 1);
}

void ParameterPanel::onPositionPreset(wxCommandEvent& event)
{
    if (event.GetInt() != 1)
        return;
    c_->positionPreset->SetValue(0.0f, true);
    wxMenu menu;
    // Ids count from 1 in the order of GetPresets(); the handler subtracts 1 to get the index
    // back, so both must use the same order.
    int entry = 1;
    for (const PositionPreset* preset : PositionPresetManager::Instance()->GetPresets())
        menu.Append(entry++, wxString(preset->name), wxEmptyString);
    Bind(wxEVT_MENU, &ParameterPanel::onMenuPositionPreset, this);
    showPopup(menu);
    Unbind(wxEVT_MENU, &ParameterPanel::onMenuPositionPreset, this);
}

void ParameterPanel::onMenuPositionPreset(wxCommandEvent& event)
{
    Unbind(wxEVT_MENU, &ParameterPanel::onMenuPositionPreset, this);
    const std::vector<PositionPreset*> presets = PositionPresetManager::Instance()->GetPresets();
    // Id 3 means presets[2]. An id outside the list is dropped before anything is written.
    const int index = event.GetId() - 1;
    if (index < 0 || index >= static_cast<int>(presets.size()))
        return;
    // Copied, so the writes below do not depend on the manager's entry staying unchanged.
    const PositionPreset p = *presets[index];
    updateFloatProperty(var(id("POSX")), p.positionX);
    updateFloatProperty(var(id("POSY")), p.positionY);
    updateFloatProperty(var(id("POSZ")), p.positionZ);
    updateFloatProperty(var(id("SIZX")), p.sizeX);
    updateFloatProperty(var(id("SIZY")), p.sizeY);
    // The preset's rotation is not consulted: the three angles go to 0.5, the middle of the
    // control range, and the modes below to off.
    for (int rotation : {id("ROTX"), id("ROTY"), id("ROTZ")})
        updateFloatProperty(var(rotation), 0.5f);
    for (int mode : {id("RTMX"), id("RTMY"), id("RTMZ")})
        updateFloatProperty(var(mode), 0.0f);
    Controls& c = *c_;
    // The controls are set from the preset itself rather than read back, so they show it even
    // where the target lacks a variable.
    c.position[0]->SetValue(p.positionX, true);
    c.position[1]->SetValue(p.positionY, true);
    c.position[2]->SetValue(p.positionZ, true);
    for (ZelHSlider* rotation : c.rotation)
        rotation->SetValue(0.5f, true);
    for (RUDToggleButton* mode : c.rotationMode)
        mode->SetToggleValue(false);
    c.size[0]->SetValue(p.sizeX, true);
    c.size[1]->SetValue(p.sizeY, true);
    c.positionControl->SetLayerPosition(GPU::Vector2DF(p.positionX, p.positionY));
    c.positionControl->SetLayerSize(GPU::Vector2DF(p.sizeX, p.sizeY));
    Refresh();
}

void ParameterPanel::onMixingPreset(wxCommandEvent& event)
{
    if (event.GetInt() != 1)
        return;
    c_->mixingPreset->SetValue(0.0f, true);
    wxMenu menu;
    // The same numbering as in the position menu: id 1 is the preset at index 0.
    int entry = 1;
    for (const MixingPreset* preset : MixingPresetManager::Instance()->GetPresets())
        menu.Append(entry++, wxString(preset->name), wxEmptyString);
    Bind(wxEVT_MENU, &ParameterPanel::onMenuMixingPreset, this);
    showPopup(menu);
    Unbind(wxEVT_MENU, &ParameterPanel::onMenuMixingPreset, this);
}

void ParameterPanel::onMenuMixingPreset(wxCommandEvent& event)
{
    Unbind(wxEVT_MENU, &ParameterPanel::onMenuMixingPreset, this);
    const int index = event.GetId() - 1;
    // applyMixingPreset indexes the list without a check of its own, so the range has to be tested
    // here.
    if (index >= 0 && index < static_cast<int>(MixingPresetManager::Instance()->GetPresets().size()))
        applyMixingPreset(index, true);
}

// The index must lie within GetPresets(). The two ways in differ only in how the copy mode is set;
// masking and colours are treated alike.
void ParameterPanel::applyMixingPreset(int index, bool throughMenu)
{
    const MixingPreset p = *MixingPresetManager::Instance()->GetPresets()[index];
    if (throughMenu)
        setCopyMode(p.copyMode);
    else if (WatchedVariable* copy = var(id("CPMD"));
             copy && PropertyList::CopyModeToFloat(p.copyMode) != copy->GetFloat())
    {
        // Reached only when CPMD exists and differs from the preset's mode, so an equal mode adds
        // no edit. Both sides of that exact comparison are in the float form that CopyModeToFloat
        // produces.
        updateFloatProperty(copy, PropertyList::CopyModeToFloat(p.copyMode));
        // The button's label is looked up by item id, which is the mode plus one: mode 2 reads
        // item 3.
        wxString label = menuLabel(p.copyMode + 1);
        c_->copyMode->SetLabelText(label);
    }
    setMaskingMode(p.maskingMode);
    updateFloatProperty(var(id("MSKC")), p.maskCenter);
    updateFloatProperty(var(id("MSKW")), p.maskWidth);
    updateFloatProperty(var(id("MSKS")), p.maskSmooth);
    updateFloatProperty(var(id("RED_")), p.red);
    updateFloatProperty(var(id("GREN")), p.green);
    updateFloatProperty(var(id("BLUE")), p.blue);
    Controls& c = *c_;
    // The variables are written first, then the controls are set to the same preset values, so the
    // page shows the preset even where a variable is missing.
    c.mask->SetPosition(p.maskCenter);
    c.mask->SetWidth(p.maskWidth);
    c.mask->SetSmooth(p.maskSmooth);
    c.red->SetValue(p.red, true);
    c.green->SetValue(p.green, true);
    c.blue->SetValue(p.blue, true);
    Refresh();
}

wxString ParameterPanel::menuLabel(int id) const
{
    // If the menu has no item with this id, the label comes from CopyModeLabel, which takes the
    // mode and hence the id minus one.
    wxMenuItem* item = copyModeMenu_->FindItem(id);
    return item ? wxMenuItem::GetLabelText(item->GetItemLabel()) : wxString(CopyModeLabel(id - 1));
}
