/*
 * Supplies the parameter panel's fixed tables and small conversions, and keeps no state beyond
 * constant data. Each table is a function-local static, built at the first call and then handed
 * out by reference, so callers may keep pointers into it for the life of the program. The tables
 * are joined by resource id: a control found under an id is matched to its variable code, its path
 * name or its stepping entry by the same string. The remaining functions turn a mode, layer index
 * or control value into a page list, label, path or list index, and most answer a value outside
 * their range with a fallback.
 */
#include "UI/Panels/ParameterPages.h"
#include "Model/ApplicationModes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Framework/FourCC.h"

namespace ParameterPages
{
// The names stand in the order of the Page enum, since the page number is the index. A page added
// to the enum needs its name at the same place here. A number outside the enum gives an empty name
// rather than a read past the table.
const char* PageResource(Page page)
{
    static const char* const kResources[kPageCount] = {
        "ID_PANEL_VISUAL",   "ID_PANEL_EFFECTS", "ID_PANEL_TRANSITION",      "ID_PANEL_MIXING",
        "ID_PANEL_POSITION", "ID_PANEL_OUTPUT",  "ID_PANEL_CROSS_TRANSITION"};
    return page >= 0 && page < kPageCount ? kResources[page] : "";
}

// The position in the result is the tab's place in the notebook, so the order of the pushes
// matters. Titles must stay unique within one result because a saved tab order is restored by
// title. Both transition pages are titled "Transition", which works as they sit in opposite
// branches and cannot appear together.
std::vector<ShownPage> PagesFor(View view, int pagesMode, int displayOutputMode, int applicationMode)
{
    std::vector<ShownPage> pages;
    // A layer output starts with the cross transition page alone. ViewNone takes the other branch
    // and gets the same pages as a cell or layer.
    if (view == ViewLayerOutput)
        pages.push_back({CrossTransitionPage, L"Transition"});
    else
    {
        pages.push_back({VisualPage, L"Visual"});
        pages.push_back({EffectPage, L"Effect"});
        // With pagesMode 0 this gives Visual, Effect, Transition, Mixing, Position/Size; with 1
        // the Transition tab is left out and Mixing moves up from place 3 to place 2.
        if (pagesMode == 0)
            pages.push_back({TransitionPage, L"Transition"});
        pages.push_back({MixingPage, L"Mixing"});
        pages.push_back({PositionSizePage, L"Position/Size"});
    }
    // Output comes last and needs the mapping mode first of all. A layer output then has it in
    // every application mode, a cell or layer just in mode 0.
    if (displayOutputMode == DisplayOutputMode_Mapping && (view == ViewLayerOutput || applicationMode == 0))
        pages.push_back({OutputPage, L"Output"});
    return pages;
}

// One row ties a control to the four-character code of its variable. The four transition sliders
// carry a second code, used in place of the first when the layer output's list is the source; a 0
// there means the control has no output counterpart.
const std::vector<ValueControl>& ValueControls()
{
    static const std::vector<ValueControl> kControls = {
        {"ID_PARAM_FXPARAM1", MakeFourCC("FXP1"), 0, "onEffectParam1Change"},
        {"ID_PARAM_FXPARAM2", MakeFourCC("FXP2"), 0, "onEffectParam2Change"},
        {"ID_PARAM_FXPARAM3", MakeFourCC("FXP3"), 0, "onEffectParam3Change"},
        {"ID_PARAM_FXPARAM4", MakeFourCC("FXP4"), 0, "onEffectParam4Change"},
        {"ID_PARAM_TXPARAM1", MakeFourCC("TXP1"), MakeFourCC("OTP1"), "onTransitionParam1Change"},
        {"ID_PARAM_TXPARAM2", MakeFourCC("TXP2"), MakeFourCC("OTP2"), "onTransitionParam2Change"},
        {"ID_PARAM_TXPARAM3", MakeFourCC("TXP3"), MakeFourCC("OTP3"), "onTransitionParam3Change"},
        {"ID_PARAM_TXPARAM4", MakeFourCC("TXP4"), MakeFourCC("OTP4"), "onTransitionParam4Change"},
        {"ID_PARAM_TRANSPARENCY", MakeFourCC("TRSP"), 0, "onTransparencyChange"},
        {"ID_PARAM_FADETIME", MakeFourCC("FADT"), 0, "onFadeTimeChange"},
        {"ID_PARAM_SPEED", MakeFourCC("MSPD"), 0, "onSpeed"},
        {"ID_PARAM_SCRATCH", MakeFourCC("MSCR"), 0, "onScratch"},
        {"ID_PARAM_SCRATCH_SENSITIVITY", MakeFourCC("MSCS"), 0, "onScratchSensitivity"},
        {"ID_PARAM_VOLUME", MakeFourCC("MLAV"), 0, "onAudioVolume"},
        {"ID_PARAM_RED", MakeFourCC("RED_"), 0, "onRedChange"},
        {"ID_PARAM_GREEN", MakeFourCC("GREN"), 0, "onGreenChange"},
        {"ID_PARAM_BLUE", MakeFourCC("BLUE"), 0, "onBlueChange"},
        {"ID_PARAM_TILING", MakeFourCC("TILE"), 0, "onTilingChange"},
        {"ID_PARAM_ROTATIONX", MakeFourCC("ROTX"), 0, "onRotationX"},
        {"ID_PARAM_ROTATIONY", MakeFourCC("ROTY"), 0, "onRotationY"},
        {"ID_PARAM_ROTATIONZ", MakeFourCC("ROTZ"), 0, "onRotationZ"},
        {"ID_PARAM_ROTATIONXMODE", MakeFourCC("RTMX"), 0, "onRotationModeX"},
        {"ID_PARAM_ROTATIONYMODE", MakeFourCC("RTMY"), 0, "onRotationModeY"},
        {"ID_PARAM_ROTATIONZMODE", MakeFourCC("RTMZ"), 0, "onRotationModeZ"},
    };
    return kControls;
}

// The rows are in the order the buttons are added to the group, which is not the order of the
// values: 2 stands before 1 and 10 before 9. The value is what identifies the choice, so rows can
// be moved for looks but their values must stay.
const std::vector<RadioItem>& PlaybackModeItems()
{
    static const std::vector<RadioItem> kItems = {
        {0, L"loop-lfwd", 66},  {2, L"loop-lbwd", 67}, {1, L"loop-ofwd", 62}, {3, L"loop-obwd", 63},
        {4, L"loop-ping", 68},  {5, L"loop-inf", 69},  {6, L"loop-outf", 70}, {7, L"loop-offwd", 64},
        {8, L"loop-ofbwd", 65}, {10, L"loop-rj", 72},  {9, L"loop-tc", 71}};
    return kItems;
}

// Background, none, foreground is the order of the buttons, so the neutral value 0 sits in the
// middle.
const std::vector<RadioItem>& PriorityItems()
{
    static const std::vector<RadioItem> kItems = {
        {1, L"priority-background", 113}, {0, L"priority-none", 111}, {2, L"priority-foreground", 112}};
    return kItems;
}

// Value 0 is no assignment and 1 to 8 name a layer, so here the value equals the row's position.
const std::vector<RadioItem>& LayerAssignmentItems()
{
    static const std::vector<RadioItem> kItems = {
        {0, L"layer-assign-none", 130}, {1, L"layer-assign-1", 131}, {2, L"layer-assign-2", 132},
        {3, L"layer-assign-3", 133},    {4, L"layer-assign-4", 134}, {5, L"layer-assign-5", 135},
        {6, L"layer-assign-6", 136},    {7, L"layer-assign-7", 137}, {8, L"layer-assign-8", 138}};
    return kItems;
}

// The values 0 to 4 are also the range MaskEditorMode accepts; a new masking mode needs an entry
// in both tables.
const std::vector<RadioItem>& MaskingModeItems()
{
    static const std::vector<RadioItem> kItems = {{0, L"msk-none", 57},
                                                  {1, L"msk-lum-br", 59},
                                                  {2, L"msk-lum-bp", 58},
                                                  {3, L"msk-chro-br", 61},
                                                  {4, L"msk-chro-bp", 60}};
    return kItems;
}

const std::vector<RadioItem>& ShapeItems()
{
    static const std::vector<RadioItem> kItems = {
        {0, L"shape-plane", 114}, {1, L"shape-cube", 115}, {2, L"shape-sphere", 116}};
    return kItems;
}

// Identifiers are the copy mode plus one, so the first real entry is 1 and not 0. Both lines share
// the separator identifier, which means an entry must not be looked up by that number. Entries can
// be regrouped freely because lookups go by identifier and not by position.
const std::vector<CopyModeEntry>& CopyModeMenu()
{
    static const std::vector<CopyModeEntry> kEntries = {
        {1, L"Replace", L"blnd-mix-on.png"},
        {2, L"Invert", L"blnd-inv-on.png"},
        {kCopyModeSeparatorId, L"---------------", nullptr},
        {3, L"Multiply", L"blnd-mult-on.png"},
        {4, L"Addition", L"blnd-add-on.png"},
        {5, L"Substraction", L"blnd-subs-on.png"},
        {6, L"Difference", L"blnd_transparent.png"},
        {7, L"Exclusion", L"blnd_transparent.png"},
        {8, L"Darken", L"blnd_transparent.png"},
        {9, L"Lighten", L"blnd_transparent.png"},
        {kCopyModeSeparatorId, L"---------------", nullptr},
        {10, L"Invert Multiply", L"blnd_transparent.png"},
        {11, L"Pin Light", L"blnd_transparent.png"},
        {12, L"Hard Mix", L"blnd_transparent.png"},
        {13, L"Min Luminosity", L"blnd-min-on.png"},
        {14, L"Max Luminosity", L"blnd-max-on.png"},
    };
    return kEntries;
}

// Searches by identifier since the separators shift the rows: mode 3 looks for identifier 4 and
// finds "Addition", although that entry is at index 4 of the table and not 3. The returned text
// belongs to the static table and must not be freed.
const wchar_t* CopyModeLabel(int mode)
{
    for (const CopyModeEntry& entry : CopyModeMenu())
        if (entry.id == mode + 1)
            return entry.label;
    return L"Replace";
}

// The editor numbers its displays differently, so the masking mode is an index into a translation
// table: 0 gives 4, 1 stays 1, 2 gives 0, 3 stays 3 and 4 gives 2.
int MaskEditorMode(int maskingMode)
{
    static const int kModes[] = {4, 1, 0, 3, 2};
    return maskingMode >= 0 && maskingMode < 5 ? kModes[maskingMode] : -1;
}

namespace
{
// Shared by both public path functions, which differ in the root alone. No slash is added at the
// end, so a name appended to the result needs one in front.
std::wstring basePath(const wchar_t* root, int layerIndex, bool selectedLayer)
{
    // The selected form names no layer, so layerIndex is ignored here.
    if (selectedLayer)
        return std::wstring(root) + L"/selected";
    wchar_t buffer[64];
    // Layers are counted from the other end in paths: index 0 becomes "/layer/8" and index 7
    // becomes "/layer/1". The buffer has ample room for either root and any int.
    std::swprintf(buffer, 64, L"%ls/%d", root, 8 - layerIndex);
    return buffer;
}
} // namespace

std::wstring LayerBasePath(int layerIndex, bool selectedLayer)
{
    return basePath(L"/layer", layerIndex, selectedLayer);
}

std::wstring LayerOutputBasePath(int layerIndex, bool selectedLayer)
{
    return basePath(L"/layeroutput", layerIndex, selectedLayer);
}

// These names are relative and become full paths after LayerBasePath. Looking up a repeated
// resource such as the loop or mask editor must collect all its rows in sequence, as stopping at
// the first would lose two of its three parts.
const std::vector<PathTarget>& LayerPathTargets()
{
    static const std::vector<PathTarget> kTargets = {
        {"ID_PARAM_FXPARAM1", L"FXPARAM1"},
        {"ID_PARAM_FXPARAM2", L"FXPARAM2"},
        {"ID_PARAM_FXPARAM3", L"FXPARAM3"},
        {"ID_PARAM_FXPARAM4", L"FXPARAM4"},
        {"ID_PARAM_SPEED", L"MOVIESPEED"},
        {"ID_PARAM_SCRATCH", L"MOVIESCRATCH"},
        {"ID_PARAM_SCRATCH_SENSITIVITY", L"MOVIESCRATCHSENSITIVITY"},
        {"ID_PARAM_VOLUME", L"MOVIEAUDIOVOLUME"},
        {"ID_PARAM_PLAY", L"MOVIELOOPMODE"},
        {"ID_PARAM_PLAYBACKCONTROL", L"MOVIELOOPSTART"},
        {"ID_PARAM_PLAYBACKCONTROL", L"MOVIELOOPLENGTH"},
        {"ID_PARAM_PLAYBACKCONTROL", L"MOVIELOOPPOSITION"},
        {"ID_PARAM_TRANSPARENCY", L"TRANSPARENCY"},
        {"ID_PARAM_COPY_MODE", L"COPYMODE"},
        {"ID_PARAM_MASK_MODE", L"MASKTYPE"},
        {"ID_PARAM_MASK", L"MASKCENTER"},
        {"ID_PARAM_MASK", L"MASKWIDTH"},
        {"ID_PARAM_MASK", L"MASKSMOOTH"},
        {"ID_PARAM_TILING", L"TILING"},
        {"ID_PARAM_POSITIONX", L"POSITIONX"},
        {"ID_PARAM_POSITIONY", L"POSITIONY"},
        {"ID_PARAM_POSITIONZ", L"POSITIONZ"},
        {"ID_PARAM_SIZEX", L"SIZEX"},
        {"ID_PARAM_SIZEY", L"SIZEY"},
        {"ID_PARAM_ROTATIONX", L"ROTATIONX"},
        {"ID_PARAM_ROTATIONY", L"ROTATIONY"},
        {"ID_PARAM_ROTATIONZ", L"ROTATIONZ"},
        {"ID_PARAM_ROTATIONXMODE", L"ROTATIONXMODE"},
        {"ID_PARAM_ROTATIONYMODE", L"ROTATIONYMODE"},
        {"ID_PARAM_ROTATIONZMODE", L"ROTATIONZMODE"},
        {"ID_PARAM_SHAPE", L"SHAPE"},
        {"ID_PARAM_RED", L"RED"},
        {"ID_PARAM_GREEN", L"GREEN"},
        {"ID_PARAM_BLUE", L"BLUE"},
        {"ID_PARAM_VISUAL_PREV", L"PREVVISUAL"},
        {"ID_PARAM_VISUAL_NEXT", L"NEXTVISUAL"},
        {"ID_PARAM_EFFECT_PREV", L"PREVEFFECT"},
        {"ID_PARAM_EFFECT_NEXT", L"NEXTEFFECT"},
        {"ID_PARAM_EFFECT_SELECT", L"SELECTEFFECT"},
        {"ID_PARAM_TRANSITION_PREV", L"PREVTRANSITION"},
        {"ID_PARAM_TRANSITION_NEXT", L"NEXTTRANSITION"},
        {"ID_POSITION_PRESET", L"POSITIONPRESET"},
        {"ID_MIXING_PRESET", L"MIXINGPRESET"},
    };
    return kTargets;
}

// The counterpart of LayerPathTargets with variable codes in place of names. The three rows of the
// loop editor and of the mask editor are again told apart by order alone, so they must not be
// sorted or merged.
const std::vector<VariableTarget>& CellVariableTargets()
{
    static const std::vector<VariableTarget> kTargets = {
        {"ID_PARAM_TXPARAM1", MakeFourCC("TXP1")},
        {"ID_PARAM_TXPARAM2", MakeFourCC("TXP2")},
        {"ID_PARAM_TXPARAM3", MakeFourCC("TXP3")},
        {"ID_PARAM_TXPARAM4", MakeFourCC("TXP4")},
        {"ID_PARAM_FXPARAM1", MakeFourCC("FXP1")},
        {"ID_PARAM_FXPARAM2", MakeFourCC("FXP2")},
        {"ID_PARAM_FXPARAM3", MakeFourCC("FXP3")},
        {"ID_PARAM_FXPARAM4", MakeFourCC("FXP4")},
        {"ID_PARAM_TRANSPARENCY", MakeFourCC("TRSP")},
        {"ID_PARAM_SPEED", MakeFourCC("MSPD")},
        {"ID_PARAM_SCRATCH", MakeFourCC("MSCR")},
        {"ID_PARAM_SCRATCH_SENSITIVITY", MakeFourCC("MSCS")},
        {"ID_PARAM_VOLUME", MakeFourCC("MLAV")},
        {"ID_PARAM_PLAY", MakeFourCC("MLPM")},
        {"ID_PARAM_PLAYBACKCONTROL", MakeFourCC("MLPS")},
        {"ID_PARAM_PLAYBACKCONTROL", MakeFourCC("MLPE")},
        {"ID_PARAM_PLAYBACKCONTROL", MakeFourCC("MLPO")},
        {"ID_PARAM_COPY_MODE", MakeFourCC("CPMD")},
        {"ID_PARAM_MASK_MODE", MakeFourCC("MSKT")},
        {"ID_PARAM_MASK", MakeFourCC("MSKC")},
        {"ID_PARAM_MASK", MakeFourCC("MSKW")},
        {"ID_PARAM_MASK", MakeFourCC("MSKS")},
        {"ID_PARAM_TILING", MakeFourCC("TILE")},
        {"ID_PARAM_POSITIONX", MakeFourCC("POSX")},
        {"ID_PARAM_POSITIONY", MakeFourCC("POSY")},
        {"ID_PARAM_POSITIONZ", MakeFourCC("POSZ")},
        {"ID_PARAM_SIZEX", MakeFourCC("SIZX")},
        {"ID_PARAM_SIZEY", MakeFourCC("SIZY")},
        {"ID_PARAM_ROTATIONX", MakeFourCC("ROTX")},
        {"ID_PARAM_ROTATIONY", MakeFourCC("ROTY")},
        {"ID_PARAM_ROTATIONZ", MakeFourCC("ROTZ")},
        {"ID_PARAM_ROTATIONXMODE", MakeFourCC("RTMX")},
        {"ID_PARAM_ROTATIONYMODE", MakeFourCC("RTMY")},
        {"ID_PARAM_ROTATIONZMODE", MakeFourCC("RTMZ")},
        {"ID_PARAM_SHAPE", MakeFourCC("SHAP")},
        {"ID_PARAM_RED", MakeFourCC("RED_")},
        {"ID_PARAM_GREEN", MakeFourCC("GREN")},
        {"ID_PARAM_BLUE", MakeFourCC("BLUE")},
    };
    return kTargets;
}

// Unlike the layer names, these are complete paths from the root and take no base in front. They
// use the same resource ids, so the caller has to know which table it is reading.
const std::vector<PathTarget>& ApplicationPathTargets()
{
    static const std::vector<PathTarget> kTargets = {
        {"ID_PARAM_VISUAL_NEXT", L"/control/NEXT_VISUAL"},
        {"ID_PARAM_VISUAL_PREV", L"/control/PREV_VISUAL"},
        {"ID_PARAM_EFFECT_NEXT", L"/control/NEXT_EFFECT"},
        {"ID_PARAM_EFFECT_PREV", L"/control/PREV_EFFECT"},
        {"ID_PARAM_TRANSITION_NEXT", L"/control/NEXT_TRANSITION"},
        {"ID_PARAM_TRANSITION_PREV", L"/control/PREV_TRANSITION"},
        {"ID_PARAM_EFFECT_SELECT", L"/control/SELECT_EFFECT"},
        {"ID_MIXING_PRESET", L"/control/MIXING_PRESET"},
    };
    return kTargets;
}

// The flag chooses the base: entries with false go after LayerBasePath, the two surface buttons
// with true go after LayerOutputBasePath.
const std::vector<SteppingPath>& SteppingPaths()
{
    static const std::vector<SteppingPath> kPaths = {
        {"ID_PARAM_VISUAL_PREV", L"PREVVISUAL", false},
        {"ID_PARAM_VISUAL_NEXT", L"NEXTVISUAL", false},
        {"ID_PARAM_EFFECT_PREV", L"PREVEFFECT", false},
        {"ID_PARAM_EFFECT_NEXT", L"NEXTEFFECT", false},
        {"ID_PARAM_EFFECT_SELECT", L"SELECTEFFECT", false},
        {"ID_PARAM_TRANSITION_PREV", L"PREVTRANSITION", false},
        {"ID_PARAM_TRANSITION_NEXT", L"NEXTTRANSITION", false},
        {"ID_PARAM_SURFACE_PREV", L"PREVSURFACE", true},
        {"ID_PARAM_SURFACE_NEXT", L"NEXTSURFACE", true},
    };
    return kPaths;
}

// Compares the text and not the pointer, so an id built at run time matches too. The argument must
// not be null. The result points into the static table, or is null for a control that does not
// step.
const SteppingPath* FindSteppingPath(const char* resource)
{
    for (const SteppingPath& path : SteppingPaths())
        if (std::strcmp(path.resource, resource) == 0)
            return &path;
    return nullptr;
}

// The scale runs backwards, so 1 picks the first entry. With four entries, 0.75 gives trunc(1.0) =
// 1, 0.5 gives 2, and 0 gives 4, which is past the end and becomes -1.
int PickFromMasterValue(float value, int count)
{
    // A NaN is the one value that differs from itself. It is turned away here because converting
    // it to int would be undefined.
    if (count <= 0 || !(value == value))
        return -1;
    // The range is tested while the index is still a double, so a value far outside 0..1 cannot
    // overflow the int conversion.
    const double index = std::trunc((1.0 - static_cast<double>(value)) * count);
    return index >= 0.0 && index < count ? static_cast<int>(index) : -1;
}

// A stored 0.25 reads "2.50 seconds". The value is not clamped, so one above 1 shows more than ten
// seconds.
std::wstring FadeTimeText(float value)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%2.2f seconds", static_cast<double>(value) * 10.0);
    return buffer;
}
} // namespace ParameterPages
