// How the parameter panel shows the shown target's variables, and the mapping targets of its
// assignable controls.
#include <memory>
#include "Model/ApplicationModes.h"

#include <wx/choice.h>
#include <wx/xrc/xmlres.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Application/ApplicationHost.h"
#include "Effects/EffectLibrary.h"
#include "Framework/FourCC.h"
#include "Framework/Trace.h"
#include "Framework/WatchedVariable.h"
#include "Framework/ZelBitmap.h"
#include "Model/Cell.h"
#include "Model/Layer.h"
#include "Model/Mappings/MappingTarget.h"
#include "Model/Project.h"
#include "Model/PropertyList.h"
#include "Services/VisualSources/VisualSource.h"
#include "System/BlitterService.h"
#include "Tools/AlphaBackgroundProvider.h"
#include "Transitions/TransitionLibrary.h"
#include "UI/Panels/ParameterPanelControls.h"
#include "UI/ThemeManager.h"
#include "UIBase/Widgets/LXScratchWheelButton.h"
#include "UIBase/Widgets/RUDMaskingControl.h"
#include "UIBase/Widgets/RUDPlaybackControl.h"
#include "UIBase/Widgets/RUDPositionControl.h"
#include "UIBase/Widgets/RUDStaticBitmap.h"
#include "UIBase/Widgets/RUDTimeTextCtrl.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelPanel.h"
#include "UIBase/Widgets/ZelRadioGroup.h"
#include "UIBase/Widgets/ZelRotaryButton.h"
#include "UIBase/Widgets/ZelStaticText.h"

// Copies the state of the shown target into the panel's controls and ties the assignable ones to
// mapping targets. A refresh enters through update, which takes one snapshot of the host's mode
// and property groups and passes it to the refresh methods; these compare the changed variable's
// id with the ids they show, and write to a control only if its variable exists. The enumerated
// setters also serve edits: their write flag decides whether the value goes back into the
// variable. UpdateAssignableWidgets is a separate entry that picks targets by mode, layer and
// cell. Both entries do nothing until ready_ is set.
void RecursiveSetStaticTextColour(wxWindow& window, const wxColour& colour);

using namespace ParameterPages;

namespace
{
// The array type of length 5 means four characters plus the terminator, so a literal of another
// length does not compile. That is why the red variable is written "RED_", padded to four.
constexpr int id(const char (&code)[5])
{
    return MakeFourCC(code);
}

// Throughout this code number 22 is the colour given to text and fields that are inactive.
wxColour themeColour(int number)
{
    return ThemeManager::Instance()->GetColor(static_cast<ThemeColorDefinition>(number));
}

// A plain linear search; an empty list gives false.
bool oneOf(int value, std::initializer_list<int> ids)
{
    for (int i : ids)
        if (value == i)
            return true;
    return false;
}

// Bitmap widgets have an active state of their own, so they are told through SetActive, while
// other windows are enabled or disabled the usual way. A null window fails both tests and is
// ignored, which lets callers pass optional controls.
void setActive(wxWindow* window, bool active)
{
    if (auto* widget = dynamic_cast<ZelBitmapWidget*>(window))
        widget->SetActive(active);
    else if (window)
        window->Enable(active);
}

void showRow(wxWindow* window, bool show)
{
    if (!window)
        return;
    // A window inside a sizer is shown or hidden through that sizer, so that its space is released
    // as well. The new arrangement appears only after the page is laid out again, which
    // updateLayout does at its end.
    if (wxSizer* sizer = window->GetContainingSizer())
        sizer->Show(window, show);
    else
        window->Show(show);
}

void setPanelBackgroundColors(ZelPanel* panel, const wxColour& first, const wxColour& second)
{
    // Null is an expected input: updatePanelsBackground gets its panels from a dynamic_cast, which
    // yields null for a page that is absent or of another type.
    if (!panel)
        return;
    panel->RefreshBackground();
    panel->SetColors(first, second);
    panel->Refresh();
}

// The index of a ZelRadioGroup's value among its items (SetSelection takes the value).
void select(ZelRadioGroup* group, int value)
{
    if (group)
        group->SetSelection(value);
}
} // namespace

// One refresh: what changed, and the host's state the controls follow, read once at its start.
struct ParameterPanel::RefreshPass
{
    // When this is set, reaches is true for every list and changed no longer narrows the pass.
    bool full;
    int changed;
    // These are read once so that the steps using them agree within a pass. updateTransition,
    // updateLayout and the colour and tab methods ask the host themselves.
    bool mixer, effectGroup, displayGroup, geometryGroup;

    // The refresh reaches the controls that show one of `ids`.
    bool reaches(std::initializer_list<int> ids) const { return full || oneOf(changed, ids); }
};

// Runs one pass. For example, update(false, id("TRSP")) moves the transparency slider and skips
// the other id-tested blocks, yet still sets the time-code field's state, the effect arrows and
// the crossfader panel, which do not depend on the id.
void ParameterPanel::update(bool full, int changed)
{
    if (!ready_)
        return;
    ++(full ? counts_.full : counts_.partial);
    ApplicationHost& host = ApplicationHost::Get();
    const RefreshPass r{full,
                        changed,
                        host.GetMode() == ApplicationMode_Mixer,
                        host.IsPropertyGroupActive(2),
                        host.IsPropertyGroupActive(3),
                        host.IsPropertyGroupActive(6)};
    if (full)
        refreshPageColours();
    // This comes before the test of list_ because updateVisual also handles the case without a
    // list: it then shows the placeholder picture and deactivates the movie and text controls.
    if (r.reaches({id("VISU"), id("MLAS")}))
    {
        ++counts_.visual;
        updateVisual();
    }
    // The time-code field follows the playback mode.
    setTimeCodeEditable(list_ ? PropertyList::FloatToPlaybackMode(value(id("MLPM"))) : -1);
    // Without a property list there are no variables to show, so only the two sub-panels are
    // updated. The steps after this block rely on list_ being set.
    if (!list_)
    {
        if (r.mixer && crossTransitionEditor_)
            crossTransitionEditor_->Update(full, changed);
        if (crossfaderPanel_)
            crossfaderPanel_->Update(full, changed);
        return;
    }
    refreshTextAndTimeCodeOffset(r);
    refreshTransparencyAndFadeTime(r);
    refreshTransition(r);
    refreshEffect(r);
    refreshLayoutAndActivity(r);
    refreshChoicesAndMasking(r);
    refreshMovie(r);
    refreshColourShapeAndTiling(r);
    refreshPositionSizeAndRotation(r);
    if (r.reaches({id("RLID"), id("ORLI")}))
    {
        ++counts_.output;
        updateOutputSelectionChoice();
    }
    if (crossfaderPanel_)
        crossfaderPanel_->Update(full, changed);
}

void ParameterPanel::refreshPageColours()
{
    updatePanelsBackground();
    updateTabsIcons();
    if (pages_[OutputPage])
        RecursiveSetStaticTextColour(*pages_[OutputPage], textColour_);
}

// The Flash text and the time-code offset.
void ParameterPanel::refreshTextAndTimeCodeOffset(const RefreshPass& r)
{
    // The field is written only when its content differs, because setting a wxTextCtrl resets the
    // insertion point, which would disturb someone typing. ChangeValue is used since, unlike
    // SetValue, it sends no text event, so the refresh does not look like an edit.
    Controls& c = *c_;
    if (WatchedVariable* text = var(id("TEXT")); text && c.text && r.reaches({id("TEXT")}))
    {
        ++counts_.text;
        const wxString shown(text->GetString());
        if (c.text->GetValue() != shown)
            c.text->ChangeValue(shown);
    }
    if (WatchedVariable* offset = var(id("TCOF")); offset && c.timecode && r.reaches({id("TCOF")}))
    {
        ++counts_.timecode;
        // Compared first for the same reason as the text: an equal frame number leaves the field
        // untouched.
        if (c.timecode->GetFrameValue() != offset->GetInt())
            c.timecode->SetFrameValue(static_cast<long>(offset->GetInt()));
    }
}

void ParameterPanel::refreshTransparencyAndFadeTime(const RefreshPass& r)
{
    Controls& c = *c_;
    if (var(id("TRSP")) && r.reaches({id("TRSP")}))
    {
        ++counts_.transparency;
        c.transparency->SetValue(value(id("TRSP")), true);
    }
    if (var(id("FADT")) && r.reaches({id("FADT")}))
    {
        ++counts_.fadeTime;
        c.fadeTime->SetValue(value(id("FADT")), true);
        // The label beside the slider shows the same value as text, so both must be set together.
        updateFadeTimeLabel(value(id("FADT")));
    }
}

// The transition, or in mixer mode the cross-transition editor, which also follows the outputs'
// transition variables.
void ParameterPanel::refreshTransition(const RefreshPass& r)
{
    // This looks at the changed id alone and not at full, so a full pass without an output id
    // still takes the transition branch below. A partial pass for OTP1 skips that branch and
    // reaches the editor in mixer mode only.
    const bool outputIds = oneOf(r.changed, {id("OTP1"), id("OTP2"), id("OTP3"), id("OTP4"), id("OTED")});
    const bool transitionIds = r.reaches({id("TRST"), id("TXP1"), id("TXP2"), id("TXP3"), id("TXP4")});
    if (!outputIds && transitionIds)
    {
        ++counts_.transition;
        if (r.mixer)
        {
            if (crossTransitionEditor_)
                crossTransitionEditor_->Update(r.full, r.changed);
        }
        else
            updateTransition(r.full, r.changed);
    }
    if (r.mixer && crossTransitionEditor_ && (outputIds || transitionIds))
        crossTransitionEditor_->Update(r.full, r.changed);
}

void ParameterPanel::refreshEffect(const RefreshPass& r)
{
    Controls& c = *c_;
    // A layer's effect controls are always active; without a layer they depend on property group
    // 2. The two arrow buttons are set on every pass that has a list, whereas the name, icon and
    // parameters wait for one of the ids below.
    const bool effectActive = layer_ || r.effectGroup;
    setActive(c.effectPrev, effectActive);
    setActive(c.effectNext, effectActive);
    if (r.reaches({id("EFCT"), id("FXP1"), id("FXP2"), id("FXP3"), id("FXP4")}))
    {
        ++counts_.effect;
        updateEffect(r.full, r.changed, effectActive);
    }
}

// The pages' layout, and whether the mixing and geometry controls act on the shown target.
void ParameterPanel::refreshLayoutAndActivity(const RefreshPass& r)
{
    // Activity is recomputed only on a full pass or when the visual or effect changes, so a change
    // of property group alone needs a full pass to show up here.
    if (!r.reaches({id("VISU"), id("EFCT")}))
        return;
    Controls& c = *c_;
    ++counts_.layout;
    updateLayout();
    const bool displayActive = layer_ || r.displayGroup;
    // The element type is spelled out because the controls have different classes: a bare braced
    // list could not deduce one common type, while here each pointer converts to wxWindow*.
    for (wxWindow* w : std::initializer_list<wxWindow*>{c.transparency, c.copyMode, c.maskMode, c.mask, c.red,
                                                        c.green, c.blue, c.mixingPreset})
        setActive(w, displayActive);
    if (pages_[MixingPage])
        RecursiveSetStaticTextColour(*pages_[MixingPage], displayActive ? textColour_ : themeColour(22));
    // The same rule as for mixing, with property group 6 in place of 3: a set layer_ makes the
    // group flag irrelevant.
    const bool geometryActive = layer_ || r.geometryGroup;
    for (wxWindow* w : std::initializer_list<wxWindow*>{
             c.tiling, c.shape, c.positionControl, c.position[0], c.position[1], c.position[2], c.size[0],
             c.size[1], c.rotation[0], c.rotation[1], c.rotation[2], c.rotationMode[0], c.rotationMode[1],
             c.rotationMode[2], c.positionPreset})
        setActive(w, geometryActive);
    if (pages_[PositionSizePage])
        RecursiveSetStaticTextColour(*pages_[PositionSizePage],
                                     geometryActive ? textColour_ : themeColour(22));
}

// The priority, the layer assignment, the copy mode and the masking.
void ParameterPanel::refreshChoicesAndMasking(const RefreshPass& r)
{
    Controls& c = *c_;
    // Priority and layer assignment are stored as integers and go straight to the radio group,
    // unlike the copy and masking modes, which are stored as floats and must be converted first.
    if (var(id("PRTY")) && r.reaches({id("PRTY")}))
        select(c.priority, var(id("PRTY"))->GetInt());
    if (var(id("LRAS")) && r.reaches({id("LRAS")}))
        select(c.layerAssignment, var(id("LRAS"))->GetInt());
    if (var(id("CPMD")) && r.reaches({id("CPMD")}))
    {
        ++counts_.choices;
        // Passing false for write only displays the mode. With true, a refresh could write to the
        // variable it is reading from.
        setCopyMode(PropertyList::FloatToCopyMode(value(id("CPMD"))), false);
    }
    // A change to one masking variable refreshes all four values. Each is tested separately, since
    // a target may have only some of them.
    if (r.reaches({id("MSKT"), id("MSKC"), id("MSKW"), id("MSKS")}))
    {
        ++counts_.masking;
        if (var(id("MSKT")))
            setMaskingMode(PropertyList::FloatToMaskingMode(value(id("MSKT"))), false);
        if (var(id("MSKC")))
            c.mask->SetPosition(value(id("MSKC")));
        if (var(id("MSKW")))
            c.mask->SetWidth(value(id("MSKW")));
        if (var(id("MSKS")))
            c.mask->SetSmooth(value(id("MSKS")));
    }
}

// The movie's playback, speed, volume and scratching.
void ParameterPanel::refreshMovie(const RefreshPass& r)
{
    Controls& c = *c_;
    if (r.reaches({id("MLPM"), id("MLPS"), id("MLPE"), id("MSPD"), id("MLAV")}))
    {
        ++counts_.movie;
        // With write false this does not touch the time-code field, which update has already set
        // from the same variable earlier in the pass.
        if (var(id("MLPM")))
            setPlaybackMode(PropertyList::FloatToPlaybackMode(value(id("MLPM"))), false);
        if (var(id("MLPS")))
            c.playback->SetBeginFrame(value(id("MLPS")));
        if (var(id("MLPE")))
            c.playback->SetLoopLength(value(id("MLPE")));
        if (var(id("MSPD")))
            c.speed->SetValue(value(id("MSPD")), true);
        if (var(id("MLAV")))
            c.volume->SetValue(value(id("MLAV")), true);
    }
    if (var(id("MSCR")) && r.reaches({id("MSCR")}))
    {
        ++counts_.scratch;
        c.scratch->SetValue(value(id("MSCR")), true);
    }
    if (var(id("MSCS")) && r.reaches({id("MSCS")}))
        c.scratchSensitivity->SetValue(value(id("MSCS")), true);
}

void ParameterPanel::refreshColourShapeAndTiling(const RefreshPass& r)
{
    // One change refreshes the whole group, so a partial pass for GREN also rewrites red, blue,
    // shape and tiling from their variables.
    if (!r.reaches({id("RED_"), id("GREN"), id("BLUE"), id("SHAP"), id("TILE")}))
        return;
    Controls& c = *c_;
    ++counts_.colour;
    if (var(id("RED_")))
        c.red->SetValue(value(id("RED_")), true);
    if (var(id("GREN")))
        c.green->SetValue(value(id("GREN")), true);
    if (var(id("BLUE")))
        c.blue->SetValue(value(id("BLUE")), true);
    if (var(id("SHAP")))
        setShape(PropertyList::FloatToShape(value(id("SHAP"))), false);
    if (var(id("TILE")))
        c.tiling->SetValue(value(id("TILE")), true);
}

void ParameterPanel::refreshPositionSizeAndRotation(const RefreshPass& r)
{
    if (!r.reaches({id("POSX"), id("POSY"), id("POSZ"), id("ROTX"), id("ROTY"), id("ROTZ"), id("RTMX"),
                    id("RTMY"), id("RTMZ"), id("SIZX"), id("SIZY")}))
        return;
    Controls& c = *c_;
    ++counts_.position;
    // The position control takes both coordinates as one vector, so it is moved only if both
    // variables exist. The separate sliders below need just their own variable.
    if (var(id("POSX")) && var(id("POSY")))
        c.positionControl->SetLayerPosition(GPU::Vector2DF(value(id("POSX")), value(id("POSY"))));
    if (var(id("SIZX")) && var(id("SIZY")))
        c.positionControl->SetLayerSize(GPU::Vector2DF(value(id("SIZX")), value(id("SIZY"))));
    // The three arrays share the index of the axis with c.position, c.rotation and c.rotationMode,
    // so their order must stay X, Y, Z.
    const int positions[3] = {id("POSX"), id("POSY"), id("POSZ")};
    const int rotations[3] = {id("ROTX"), id("ROTY"), id("ROTZ")};
    const int modes[3] = {id("RTMX"), id("RTMY"), id("RTMZ")};
    for (int k = 0; k < 3; ++k)
    {
        if (var(positions[k]))
            c.position[k]->SetValue(value(positions[k]), true);
        if (var(rotations[k]))
            c.rotation[k]->SetValue(value(rotations[k]), true);
        // The toggle is stored as a float and counts as on strictly above one half: 0.5 is off,
        // 0.6 is on.
        if (var(modes[k]))
            c.rotationMode[k]->SetToggleValue(value(modes[k]) > 0.5f);
    }
    // Size has two axes only, so it stays outside the loop.
    if (var(id("SIZX")))
        c.size[0]->SetValue(value(id("SIZX")), true);
    if (var(id("SIZY")))
        c.size[1]->SetValue(value(id("SIZY")), true);
}

// Shows the visual's picture and sets the state of the controls that depend on the kind of visual.
// It must work with no list and no visual, in which case the placeholder is shown and everything
// it governs becomes inactive.
void ParameterPanel::updateVisual()
{
    Controls& c = *c_;
    // The cast is unchecked: it relies on the VISU variable holding nothing but a VisualSource or
    // null.
    VisualSource* visual =
        list_ && var(id("VISU")) ? static_cast<VisualSource*>(var(id("VISU"))->GetPointer()) : nullptr;
    bool movieLike = false, shown = false;
    const wxSize iconSize = c.visualIcon->GetSize();
    // An icon without a drawable area cannot receive an image, so it falls through to the
    // placeholder below.
    if (visual && iconSize.x >= 1 && iconSize.y >= 1)
    {
        const int type = visual->GetType();
        // Types 1 and 3 are the ones that get the playback controls.
        movieLike = type == 1 || type == 3;
        ++counts_.snapshot;
        ZelBitmap* snapshot = visual->GetSnapshot(value(id("MLAS"), 0.5f));
        BlitterService* blitter = BlitterService::Instance();
        if (snapshot && snapshot->GetWidth() > 0 && snapshot->GetHeight() > 0 && blitter)
        {
            std::unique_ptr<ZelBitmap> composed;
            // picture points either at the snapshot or at the composed copy. The unique_ptr is
            // declared outside the alpha branch so that the copy lives until it has been blitted
            // into the image.
            ZelBitmap* picture = snapshot;
            if (visual->HasAlphaChannel())
            {
                composed.reset(ZelBitmap::CreateBitmap(iconSize.x, iconSize.y, ZBT_ARGB, true));
                // The snapshot goes into the new bitmap first, and the background is then added to
                // that copy, so the visual's own snapshot is not altered.
                blitter->Blit(*snapshot, *composed);
                if (AlphaBackgroundProvider::Exists())
                    AlphaBackgroundProvider::Instance()->AddBackgroundToBitmapARGB(*composed);
                picture = composed.get();
            }
            // With a 160 by 90 icon, a 320 by 180 snapshot gives a 160 by 90 image, while one of
            // 100 by 50 keeps its size. One side being too large is enough: 320 by 40 also gives
            // 160 by 90. A composed picture already has the icon's size.
            const bool larger = picture->GetWidth() > iconSize.x || picture->GetHeight() > iconSize.y;
            const wxSize target = larger ? iconSize : wxSize(picture->GetWidth(), picture->GetHeight());
            // The false argument leaves the pixels uninitialised, so the blit that follows has to
            // fill the whole image.
            wxImage image(target.x, target.y, false);
            blitter->Blit(*picture, image);
            c.visualIcon->SetBitmap(std::make_shared<const wxBitmap>(image));
            shown = true;
            if (pages_[VisualPage])
                RecursiveSetStaticTextColour(*pages_[VisualPage], textColour_);
        }
        else
            Trace::UserLog(__FILE_NAME__, __LINE__, L"VisualSource '%ls' has no snapshot",
                           visual->GetPath().GetPath());
    }
    // Reached with no visual, an icon without area, or a visual without a usable snapshot; shown
    // is set only after a bitmap has really been handed to the icon.
    if (!shown)
    {
        c.visualIcon->SetBitmap(noVisual_);
        if (pages_[VisualPage])
            RecursiveSetStaticTextColour(*pages_[VisualPage], themeColour(22));
    }
    // Audio counts only for the movie-like types, so the volume stays inactive for other visuals
    // even if they report audio. The leading null test protects the HasAudio call.
    setMovieActive(movieLike, visual && movieLike && visual->HasAudio());
    // Depends on the visual itself and not on its picture, so a visual without a snapshot still
    // has an active priority.
    setActive(c.priority, visual != nullptr);
    const bool editable = visual && visual->HasEditableText();
    if (c.text)
    {
        c.text->SetEditable(editable);
        c.text->Enable(editable);
        c.text->SetBackgroundColour(editable ? *wxWHITE : themeColour(22));
    }
    // The label is coloured after the page-wide colouring above, so its own state has the last
    // word.
    if (c.flashTextLabel)
    {
        c.flashTextLabel->Enable(editable);
        c.flashTextLabel->SetTextColor(editable ? textColour_ : themeColour(22));
    }
}

// Volume follows hasAudio alone, so a silent movie keeps its playback controls while volume and
// its label are inactive.
void ParameterPanel::setMovieActive(bool movieLike, bool hasAudio)
{
    Controls& c = *c_;
    for (wxWindow* w : std::initializer_list<wxWindow*>{c.play, c.speed, c.scratch, c.scratchSensitivity,
                                                        c.playback, c.createThumb})
        setActive(w, movieLike);
    if (c.volumeLabel)
        c.volumeLabel->Enable(hasAudio);
    setActive(c.volume, hasAudio);
}

void ParameterPanel::setTimeCodeEditable(int playbackMode)
{
    Controls& c = *c_;
    // Mode 9 is the only playback mode in which the field can be edited. update passes -1 when
    // there is no list, which therefore locks it.
    const bool editable = playbackMode == 9;
    if (c.timecode)
    {
        c.timecode->SetEditable(editable);
        c.timecode->Enable(editable);
        c.timecode->SetBackgroundColour(editable ? *wxWHITE : themeColour(22));
    }
    if (c.timecodeText)
    {
        c.timecodeText->Enable(editable);
        c.timecodeText->SetTextColor(editable ? textColour_ : themeColour(22));
    }
}

// Fills the four parameter rows for either a transition or an effect; Item only has to offer
// GetParameterCount and GetParameterName. Sliders, labels and ids are matched by index. With all
// set every row is redone, otherwise only the row whose id equals changed.
template <class Item>
void ParameterPanel::refreshParameterRows(Item* item, const std::array<ZelHSlider*, 4>& sliders,
                                          const std::array<ZelStaticText*, 4>& labels, const int (&ids)[4],
                                          bool active, bool all, int changed, bool keepLabelPlaces)
{
    // Without an item the sliders follow the visual's parameters instead. With a visual that has
    // two, sliders 0 and 1 are active, 2 and 3 are not, and all four labels read "--". This case
    // ignores all and changed and redoes every row.
    if (!item)
    {
        VisualSource* visual =
            var(id("VISU")) ? static_cast<VisualSource*>(var(id("VISU"))->GetPointer()) : nullptr;
        const int count = visual ? visual->GetParameterCount() : 0;
        for (int k = 0; k < 4; ++k)
        {
            labels[k]->SetLabel(wxS("--"));
            labels[k]->SetTextColor(themeColour(22));
            setActive(sliders[k], count > k);
            if (var(ids[k]))
                sliders[k]->SetValue(value(ids[k]), true);
        }
        return;
    }
    const int count = item->GetParameterCount();
    for (int k = 0; k < 4; ++k)
    {
        if (!all && changed != ids[k])
            continue;
        ZelStaticText* label = labels[k];
        // The position has to be taken before SetLabel, while the label still carries its old
        // text.
        if (keepLabelPlaces)
            label->SetOriginalPosition(label->GetPosition());
        // Rows beyond the item's parameter count are blanked: with a count of 2, rows 2 and 3
        // become inactive and show "--".
        if (count <= k)
        {
            setActive(sliders[k], false);
            label->SetLabel(wxS("--"));
            label->SetTextColor(themeColour(22));
            continue;
        }
        if (var(ids[k]))
            sliders[k]->SetValue(value(ids[k]), true);
        // A null name gives an empty label, which differs from the "--" of a row that has no
        // parameter.
        const wchar_t* name = item->GetParameterName(k);
        label->SetLabel(name ? wxString(name) : wxString());
        setActive(sliders[k], active);
        if (active)
            label->SetTextColor(textColour_);
    }
}

void ParameterPanel::updateTransition(bool full, int changed)
{
    Controls& c = *c_;
    ::Transition* transition =
        var(id("TRST")) ? static_cast<::Transition*>(var(id("TRST"))->GetPointer()) : nullptr;
    const bool group = ApplicationHost::Get().IsPropertyGroupActive(4);
    const bool active = transition && group;
    // The whole page is coloured first and the neighbours' names afterwards, so those stay in the
    // inactive colour even when the page is active.
    if (pages_[TransitionPage])
        RecursiveSetStaticTextColour(*pages_[TransitionPage], active ? textColour_ : themeColour(22));
    c.prevTransitionName->SetTextColor(themeColour(22));
    c.nextTransitionName->SetTextColor(themeColour(22));
    wxString previous, next;
    // Called with null too when no transition is set, so the two neighbour names are refreshed in
    // either case.
    TransitionLibrary::Instance()->GetAdjacentTransitionNames(transition, previous, next);
    c.prevTransitionName->SetLabel(previous);
    c.nextTransitionName->SetLabel(next);
    if (transition)
    {
        if (std::shared_ptr<wxBitmap> icon = transition->GetIcon(EIT_Own))
            c.transitionIcon->SetBitmap(std::shared_ptr<const wxBitmap>(icon));
        c.transitionName->SetLabel(transition->GetName());
    }
    else
    {
        c.transitionIcon->SetBitmap(noTransition_);
        c.transitionName->SetLabel(wxS("-no transition-"));
    }
    const int slots[4] = {id("TXP1"), id("TXP2"), id("TXP3"), id("TXP4")};
    // A change of TRST redoes all four rows, because another transition can have other parameter
    // names and another count. A change of TXP2 alone redoes only the second row.
    refreshParameterRows(transition, c.txParam, c.txText, slots, group, full || changed == id("TRST"),
                         changed, true);
    // Fade time needs a transition but, unlike the parameters, does not depend on property group
    // 4.
    setActive(c.fadeTime, transition != nullptr);
}

void ParameterPanel::updateEffect(bool full, int changed, bool effectActive)
{
    Controls& c = *c_;
    ::Effect* effect = var(id("EFCT")) ? static_cast<::Effect*>(var(id("EFCT"))->GetPointer()) : nullptr;
    // The name has the normal colour only if an effect is set and the target may act on it; the
    // "no effect" text is always shown as inactive.
    c.effectName->SetTextColor(effectActive && effect ? textColour_ : themeColour(22));
    const wchar_t* previous = L"";
    const wchar_t* next = L"";
    EffectLibrary::Instance()->GetAdjacentEffectNames(effect, previous, next);
    // Both pointers start as empty strings, and a null coming back from the library is also turned
    // into an empty label.
    c.prevEffectName->SetLabel(previous ? previous : L"");
    c.nextEffectName->SetLabel(next ? next : L"");
    if (effect)
    {
        if (std::shared_ptr<wxBitmap> icon = effect->GetIcon(EIT_Own))
            c.effectIcon->SetBitmap(std::shared_ptr<const wxBitmap>(icon));
        else
            Trace::UserLog(__FILE_NAME__, __LINE__, L"!!! Icon missing for %ls", effect->GetName());
        c.effectName->SetLabel(effect->GetName());
    }
    else
    {
        c.effectIcon->SetBitmap(noEffect_);
        c.effectName->SetLabel(wxS("no effect"));
    }
    const int params[4] = {id("FXP1"), id("FXP2"), id("FXP3"), id("FXP4")};
    refreshParameterRows(effect, c.fxParam, c.fxText, params, effectActive, full || changed == id("EFCT"),
                         changed, false);
}

// Priority and layer assignment are never shown together: outside mixer mode the priority row
// appears, in mixer mode without a layer the assignment row does, and in mixer mode with a layer
// neither.
void ParameterPanel::updateLayout()
{
    Controls& c = *c_;
    const bool mixer = ApplicationHost::Get().GetMode() == ApplicationMode_Mixer;
    showRow(c.priority, !mixer);
    showRow(c.priorityLabel, !mixer);
    showRow(c.layerAssignment, mixer && !layer_);
    showRow(c.layerAssignmentLabel, mixer && !layer_);
    if (mixer)
        setActive(c.layerAssignment, cell_ != nullptr);
    // Needed after the rows were shown or hidden, so that the sizer closes or reopens their space.
    if (pages_[VisualPage])
        pages_[VisualPage]->Layout();
}

void ParameterPanel::updatePanelsBackground()
{
    const wxColour first(5, 0, 0);
    // Layers and other targets get different second colours, 26 and 27. The visual page alone
    // falls back to 28 when property group 1 is inactive.
    const wxColour shown = themeColour(layer_ ? 26 : 27);
    auto panel = [this](Page page) { return dynamic_cast<ZelPanel*>(pages_[page]); };
    setPanelBackgroundColors(panel(VisualPage), first,
                             ApplicationHost::Get().IsPropertyGroupActive(1) ? shown : themeColour(28));
    for (Page page : {EffectPage, MixingPage, PositionSizePage, OutputPage})
        setPanelBackgroundColors(panel(page), first, shown);
    // pagesMode_ decides which of the two transition pages is coloured; the other is left alone.
    if (pagesMode_ == 0)
        setPanelBackgroundColors(panel(TransitionPage), first, themeColour(27));
    else
        setPanelBackgroundColors(panel(CrossTransitionPage), first, themeColour(26));
}

void ParameterPanel::updateTabsIcons()
{
    ApplicationHost& host = ApplicationHost::Get();
    // Icons mark active property groups only in mixer mode and outside the layer output view. Tabs
    // 1, 2 and 3 stand for groups 2, 3 and 6, so the order of the pages matters here.
    const bool plain = view_ == ViewLayerOutput || host.GetMode() != ApplicationMode_Mixer;
    for (size_t i = 0; i < GetPageCount(); ++i)
    {
        std::shared_ptr<wxBitmap> icon;
        if (!plain && i == 1 && host.IsPropertyGroupActive(2))
            icon = tabIcons_[0];
        else if (!plain && i == 2 && host.IsPropertyGroupActive(3))
            icon = tabIcons_[1];
        else if (!plain && i == 3 && host.IsPropertyGroupActive(6))
            icon = tabIcons_[2];
        // The bitmap is set on every tab, with an empty bundle where none applies, which removes
        // an icon left by an earlier state.
        SetPageBitmap(i, icon ? wxBitmapBundle(*icon) : wxBitmapBundle());
    }
}

void ParameterPanel::updateFadeTimeLabel(float v)
{
    if (ZelStaticText* label = c_->fadeTimeLabel)
    {
        // As in the parameter rows, the position is taken before the text changes.
        label->SetOriginalPosition(label->GetPosition());
        label->SetLabel(FadeTimeText(v));
    }
}

// The enumerated variables ----------------------------------------------------------------------

void ParameterPanel::setCopyMode(int mode, bool write)
{
    // With write false the pointer is null, so the variable is left alone and only the button is
    // updated. When writing, the mode is converted to its float first and an equal value is not
    // written again.
    if (WatchedVariable* copy = write ? var(id("CPMD")) : nullptr;
        copy && PropertyList::CopyModeToFloat(mode) != copy->GetFloat())
        updateFloatProperty(copy, PropertyList::CopyModeToFloat(mode));
    // Menu labels are numbered one above the modes, so mode 0 uses label 1.
    wxString label = menuLabel(mode + 1);
    c_->copyMode->SetLabelText(label);
    c_->copyMode->Refresh();
}

void ParameterPanel::setMaskingMode(int mode, bool write)
{
    if (WatchedVariable* type = write ? var(id("MSKT")) : nullptr;
        type && PropertyList::MaskingModeToFloat(mode) != type->GetFloat())
        updateFloatProperty(type, PropertyList::MaskingModeToFloat(mode));
    select(c_->maskMode, mode);
    // A negative result means the mask editor has no mode for this masking mode. The radio group
    // still shows the choice, while the editor keeps its previous mode.
    const int editorMode = MaskEditorMode(mode);
    if (editorMode >= 0)
        c_->mask->SetMode(static_cast<RUDMaskingControl::Mode>(editorMode));
}

void ParameterPanel::setPlaybackMode(int mode, bool write)
{
    if (WatchedVariable* play = write ? var(id("MLPM")) : nullptr;
        play && PropertyList::PlaybackModeToFloat(mode) != play->GetFloat())
    {
        updateFloatProperty(play, PropertyList::PlaybackModeToFloat(mode));
        // The mode is read back from the variable after the write, so the time-code field follows
        // what the variable really holds. This is needed here because update is not what made the
        // change.
        setTimeCodeEditable(PropertyList::FloatToPlaybackMode(play->GetFloat()));
    }
    select(c_->play, mode);
}

// Works like setCopyMode: an equal value is not written, and the radio group is updated in either
// case.
void ParameterPanel::setShape(int shape, bool write)
{
    if (WatchedVariable* v = write ? var(id("SHAP")) : nullptr;
        v && PropertyList::ShapeToFloat(shape) != v->GetFloat())
        updateFloatProperty(v, PropertyList::ShapeToFloat(shape));
    select(c_->shape, shape);
}

// Mapping targets -------------------------------------------------------------------------------

void ParameterPanel::UpdateAssignableWidgets()
{
    if (!ready_)
        return;
    ApplicationHost& host = ApplicationHost::Get();
    const bool mixer = host.GetMode() == ApplicationMode_Mixer;
    // Passed to the path builders along with the layer's index; it is false when no project
    // exists.
    const bool selected = Project::Exists() && Project::Instance()->GetMappingOnSelectedLayer();
    auto widget = [this](const char* resource) -> wxWindow*
    { return parent_->FindWindow(wxXmlResource::GetXRCID(resource)); };
    // A control's target, or the n-th target of a three-part editor.
    std::map<std::string, int> parts;
    // Playback and masking editors take three targets under one resource name, so parts counts the
    // calls per name. The first call for a playback control sets the loop start, the second its
    // length and later ones its position; the order of entries in the target tables therefore
    // matters. The counts start afresh on each update. A name without a window matches no cast and
    // is skipped.
    auto assign = [&](const char* resource, const MappingTarget& target)
    {
        wxWindow* window = widget(resource);
        if (auto* playback = dynamic_cast<RUDPlaybackControl*>(window))
        {
            const int part = parts[resource]++;
            if (part == 0)
                playback->SetMappingTarget_LoopStart(target);
            else if (part == 1)
                playback->SetMappingTarget_LoopLength(target);
            else
                playback->SetMappingTarget_LoopPosition(target);
        }
        else if (auto* mask = dynamic_cast<RUDMaskingControl*>(window))
        {
            const int part = parts[resource]++;
            if (part == 0)
                mask->SetMappingTarget_Center(target);
            else if (part == 1)
                mask->SetMappingTarget_Width(target);
            else
                mask->SetMappingTarget_Smooth(target);
        }
        else if (auto* assignable = dynamic_cast<AssignableWidget*>(window))
            assignable->SetMappingTarget(target);
    };

    // Must be tested before the general layer case, whose condition is also true in this view.
    if (mixer && layer_ && view_ == ViewLayerOutput)
    {
        const std::wstring base = LayerOutputBasePath(layer_->GetIndex(), selected);
        assign("ID_PARAM_SURFACE_PREV", MappingTarget::ForControlPath(base + L"/PREVSURFACE"));
        assign("ID_PARAM_SURFACE_NEXT", MappingTarget::ForControlPath(base + L"/NEXTSURFACE"));
    }
    else if (mixer && layer_)
    {
        const std::wstring base = LayerBasePath(layer_->GetIndex(), selected);
        for (const PathTarget& target : LayerPathTargets())
            assign(target.resource, MappingTarget::ForControlPath(base + L"/" + target.name));
    }
    else if (!mixer && cell_)
    {
        // Outside the mixer, most targets are variables in the cell's own mapping list, while the
        // application's path targets are the same for every cell.
        PropertyMappingList& mappings = cell_->GetPropertyMappingList();
        for (const VariableTarget& target : CellVariableTargets())
            assign(target.resource, MappingTarget::ForVariable(mappings, target.variable));
        for (const PathTarget& target : ApplicationPathTargets())
            assign(target.resource, MappingTarget::ForControlPath(target.name));
        // These controls have no target for a cell, so they get an empty one, which replaces a
        // target left by a layer shown earlier.
        for (const char* none : {"ID_POSITION_PRESET", "ID_PARAM_SURFACE_PREV", "ID_PARAM_SURFACE_NEXT"})
            assign(none, MappingTarget());
    }
    else
    {
        // Reached in mixer mode without a layer, or outside it without a cell. Walking the same
        // table as the cell case calls assign equally often per resource, so the parts of the
        // three-part editors are cleared in the order in which they were set.
        for (const VariableTarget& target : CellVariableTargets())
            assign(target.resource, MappingTarget());
        for (const char* none :
             {"ID_PARAM_VISUAL_PREV", "ID_PARAM_VISUAL_NEXT", "ID_PARAM_EFFECT_PREV", "ID_PARAM_EFFECT_NEXT",
              "ID_PARAM_TRANSITION_PREV", "ID_PARAM_TRANSITION_NEXT", "ID_PARAM_EFFECT_SELECT",
              "ID_POSITION_PRESET", "ID_MIXING_PRESET", "ID_PARAM_SURFACE_PREV", "ID_PARAM_SURFACE_NEXT"})
            assign(none, MappingTarget());
    }
    // The two sub-panels manage their own controls and are told in every case, whichever branch
    // ran above.
    if (crossTransitionEditor_)
        crossTransitionEditor_->UpdateAssignableWidgets();
    if (crossfaderPanel_)
        crossfaderPanel_->UpdateAssignableWidgets();
}
