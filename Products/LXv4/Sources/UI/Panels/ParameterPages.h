#pragma once

#include <string>
#include <vector>

// What the parameter panel is built from, kept apart from its windows: the pages it shows for a
// kind of target and mode, the value controls and the variables they write, the radio items and
// the copy-mode menu, and the mapping targets of its assignable controls. Plain data, any thread.
namespace ParameterPages
{
// The pages of the panel, by resource id.
enum Page
{
    VisualPage,
    EffectPage,
    TransitionPage,
    MixingPage,
    PositionSizePage,
    OutputPage,
    CrossTransitionPage,
    kPageCount
};
const char* PageResource(Page page);

// What the panel shows: 0 a cell or layer, 1 a layer output, 2 nothing yet.
enum View
{
    ViewCellOrLayer = 0,
    ViewLayerOutput = 1,
    ViewNone = 2
};

struct ShownPage
{
    Page page;
    const wchar_t* title;
    bool operator==(const ShownPage& other) const { return page == other.page; }
};
// The pages in tab order for a view, the mode the pages are arranged for (0 live, 1 mixer), the
// display-output mode preference (1: outputs through the mapping program) and the application
// mode.
std::vector<ShownPage> PagesFor(View view, int pagesMode, int displayOutputMode, int applicationMode);

// A value control and the variable it writes, 0..1 as the control holds it.
struct ValueControl
{
    const char* resource;
    int variable;        // of the shown list
    int outputVariable;  // of the layer output's list when one is shown, else 0
    const char* handler; // for the reader
};
const std::vector<ValueControl>& ValueControls();

// Radio items of a choice: value, skin base name, help region.
struct RadioItem
{
    int value;
    const wchar_t* skin;
    int region;
};
const std::vector<RadioItem>& PlaybackModeItems();
const std::vector<RadioItem>& PriorityItems();
const std::vector<RadioItem>& LayerAssignmentItems();
const std::vector<RadioItem>& MaskingModeItems();
const std::vector<RadioItem>& ShapeItems();

// The copy-mode menu in order: identifier (copy mode + 1, or 99 for a line that selects nothing),
// label and icon file (null for none).
struct CopyModeEntry
{
    int id;
    const wchar_t* label;
    const wchar_t* icon;
};
constexpr int kCopyModeSeparatorId = 99;
const std::vector<CopyModeEntry>& CopyModeMenu();
// The label of a copy mode (0..13); "Replace" for any other.
const wchar_t* CopyModeLabel(int mode);

// The masking editor's display mode for a masking mode (0..4), or -1 to keep the editor's mode.
int MaskEditorMode(int maskingMode);

// "/layer/%d" (8 - the layer's index) or "/layer/selected"; the same under "/layeroutput".
std::wstring LayerBasePath(int layerIndex, bool selectedLayer);
std::wstring LayerOutputBasePath(int layerIndex, bool selectedLayer);

// The control path names after the layer's base path, by resource id (mixer mode, a layer shown).
// A control with three parts (loop and masking editors) has three entries, in the order of the
// editor's targets, with the same resource.
struct PathTarget
{
    const char* resource;
    const wchar_t* name;
};
const std::vector<PathTarget>& LayerPathTargets();
// The variables of a shown cell in live mode, by resource id, and the application paths.
struct VariableTarget
{
    const char* resource;
    int variable;
};
const std::vector<VariableTarget>& CellVariableTargets();
const std::vector<PathTarget>& ApplicationPathTargets();

// The stepping buttons and the effect-selection slider with their paths after the layer or
// layer-output base.
struct SteppingPath
{
    const char* resource;
    const wchar_t* name;
    bool output; // under "/layeroutput"
};
const std::vector<SteppingPath>& SteppingPaths();
const SteppingPath* FindSteppingPath(const char* resource);

// The entry picked by a master value v (0..1) in a list of n: trunc((1 - v) * n), -1 when it is
// out of the list (v = 0 picks none).
int PickFromMasterValue(float value, int count);

// "%2.2f seconds" of a fade time variable (0..1 spans 0 to 10 seconds).
std::wstring FadeTimeText(float value);
} // namespace ParameterPages
