/*
 * Keeps the fixed tables that tie control identifiers to their names, groups, defaults and ranges,
 * and answers lookups from them. One table lists the shared control variables in cell order, and a
 * second holds positions into it, so the layer's order needs no copy of the rows. A third covers
 * identifiers that need nothing but a label. The name lookup searches the control table, then the
 * label table, then one identifier range, and ends in a fixed text. All of it is constant data, so
 * the pointers handed out stay valid while the program runs and are not to be freed.
 */
#include "Model/Vocabulary.h"

#include "Model/FourCC.h"

namespace
{
using namespace VarID;

// A row's position matters as much as its content, because kLayerOrder refers to rows by number: a
// row added or moved here needs the same change there and in kControlCount. Too many rows fail to
// compile, but missing ones would be filled with zeros and null names. The two rows flagged as
// integers, TIMECODEOFFSET and RENDERLAYERIDX, carry a real range; the others leave minimum and
// maximum at 0.
const ControlVariableEntry kControls[Vocabulary::kControlCount] = {
    {L"MOVIESPEED", MOVIESPEED, PropertyGroup_Visual, 0.625f, L"Movie Speed", false, 0, 0},
    {L"MOVIESCRATCH", MOVIESCRATCH, PropertyGroup_Visual, 0.5f, L"Movie Scratch", false, 0, 0},
    {L"MOVIESCRATCHSENSITIVITY", MOVIESCRATCHSENSITIVITY, PropertyGroup_Visual, 0.2f,
     L"Movie Scratch Sensitivity", false, 0, 0},
    {L"MOVIELOOPMODE", MOVIELOOPMODE, PropertyGroup_Visual, 0.01f, L"Loop Mode", false, 0, 0},
    {L"MOVIELOOPSTART", MOVIELOOPSTART, PropertyGroup_Visual, 0.0f, L"Loop Start", false, 0, 0},
    {L"MOVIELOOPLENGTH", MOVIELOOPLENGTH, PropertyGroup_Visual, 1.0f, L"Loop Length", false, 0, 0},
    {L"MOVIELOOPPOSITION", MOVIELOOPPOSITION, PropertyGroup_Visual, 0.0f, L"Loop Position", false, 0, 0},
    {L"MOVIEAUDIOVOLUME", MOVIEAUDIOVOLUME, PropertyGroup_Visual, 1.0f, L"Movie Audio Volume", false, 0, 0},
    {L"MOVIESNAPSHOTTIME", MOVIESNAPSHOTTIME, PropertyGroup_Visual, 0.5f, L"Snapshot Time", false, 0, 0},
    {L"TIMECODEOFFSET", TIMECODEOFFSET, PropertyGroup_Visual, 0.0f, L"Time code offset", true, 0, 2147483647},
    {L"TRANSPARENCY", TRANSPARENCY, PropertyGroup_Mixing, 1.0f, L"Transparency", false, 0, 0},
    {L"COPYMODE", COPYMODE, PropertyGroup_Mixing, 0.015748031f, L"Copy Mode", false, 0, 0},
    {L"MASKTYPE", MASKTYPE, PropertyGroup_Mixing, 0.01f, L"Mask Type", false, 0, 0},
    {L"MASKCENTER", MASKCENTER, PropertyGroup_Mixing, 0.0f, L"Mask Center", false, 0, 0},
    {L"MASKWIDTH", MASKWIDTH, PropertyGroup_Mixing, 0.2f, L"Mask Width", false, 0, 0},
    {L"MASKSMOOTH", MASKSMOOTH, PropertyGroup_Mixing, 0.1f, L"Mask Smooth", false, 0, 0},
    {L"RED", RED, PropertyGroup_Mixing, 1.0f, L"Red Level", false, 0, 0},
    {L"GREEN", GREEN, PropertyGroup_Mixing, 1.0f, L"Green Level", false, 0, 0},
    {L"BLUE", BLUE, PropertyGroup_Mixing, 1.0f, L"Blue Level", false, 0, 0},
    {L"FXPARAM1", FXPARAM1, PropertyGroup_Effect, 0.5f, L"FX Param 1", false, 0, 0},
    {L"FXPARAM2", FXPARAM2, PropertyGroup_Effect, 0.5f, L"FX Param 2", false, 0, 0},
    {L"FXPARAM3", FXPARAM3, PropertyGroup_Effect, 0.5f, L"FX Param 3", false, 0, 0},
    {L"FXPARAM4", FXPARAM4, PropertyGroup_Effect, 0.5f, L"FX Param 4", false, 0, 0},
    {L"TRIGGERED", TRIGGERED, PropertyGroup_Mixing, 0.0f, L"Triggered", false, 0, 0},
    {L"FADETIME", FADETIME, PropertyGroup_Mixing, 0.1f, L"Fade Time", false, 0, 0},
    {L"FADE", FADE, PropertyGroup_Mixing, 0.0f, L"Fade", false, 0, 0},
    {L"TXPARAM1", TXPARAM1, PropertyGroup_Transition, 0.5f, L"TX Param 1", false, 0, 0},
    {L"TXPARAM2", TXPARAM2, PropertyGroup_Transition, 0.5f, L"TX Param 2", false, 0, 0},
    {L"TXPARAM3", TXPARAM3, PropertyGroup_Transition, 0.5f, L"TX Param 3", false, 0, 0},
    {L"TXPARAM4", TXPARAM4, PropertyGroup_Transition, 0.5f, L"TX Param 4", false, 0, 0},
    {L"POSITIONX", POSITIONX, PropertyGroup_Position, 0.5f, L"Position X", false, 0, 0},
    {L"POSITIONY", POSITIONY, PropertyGroup_Position, 0.5f, L"Position Y", false, 0, 0},
    {L"POSITIONZ", POSITIONZ, PropertyGroup_Position, 0.5f, L"Position Z", false, 0, 0},
    {L"ROTATIONX", ROTATIONX, PropertyGroup_Position, 0.5f, L"Rotation X", false, 0, 0},
    {L"ROTATIONY", ROTATIONY, PropertyGroup_Position, 0.5f, L"Rotation Y", false, 0, 0},
    {L"ROTATIONZ", ROTATIONZ, PropertyGroup_Position, 0.5f, L"Rotation Z", false, 0, 0},
    {L"ROTATIONXMODE", ROTATIONXMODE, PropertyGroup_Position, 0.0f, L"Rotation Mode X", false, 0, 0},
    {L"ROTATIONYMODE", ROTATIONYMODE, PropertyGroup_Position, 0.0f, L"Rotation Mode Y", false, 0, 0},
    {L"ROTATIONZMODE", ROTATIONZMODE, PropertyGroup_Position, 0.0f, L"Rotation Mode Z", false, 0, 0},
    {L"SIZEX", SIZEX, PropertyGroup_Position, 1.0f, L"Size X", false, 0, 0},
    {L"SIZEY", SIZEY, PropertyGroup_Position, 1.0f, L"Size Y", false, 0, 0},
    {L"TILING", TILING, PropertyGroup_Position, 0.0f, L"Tiling", false, 0, 0},
    {L"SHAPE", SHAPE, PropertyGroup_Position, 0.01f, L"Shape", false, 0, 0},
    {L"RENDERLAYERIDX", RENDERLAYERIDX, PropertyGroup_Routing, 0.0f, L"Output Index", true, 0, 255},
};

// Cell positions (from 0) of the layer's control variables in the layer's order: the loop
// position comes before the loop mode, and the trigger, fade and transition parameters before
// the effect parameters.
const int kLayerOrder[Vocabulary::kControlCount] = {
    0,  1,  2,  6,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 23, 24, 25,
    26, 27, 28, 29, 19, 20, 21, 22, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
};

// Pairs an identifier with its label, for those that have no group, default or range in kControls.
struct NamedId
{
    int id;
    const wchar_t* name;
};

// Labels are not unique across the tables: OTP1 reads "TX Param 1" just as TXPARAM1 does, and ORLI
// shares "Output Index" with RENDERLAYERIDX. A label can therefore not be turned back into one
// identifier.
const NamedId kOtherNames[] = {
    {VISUAL, L"Visual"},
    {EFFECT, L"Effect"},
    {TRANSITION, L"Transition"},
    {TEXT, L"Text"},
    {PRIORITY, L"Priority"},
    {LAYERASSIGN, L"Layer Assignment"},
    {LAYERPROPS, L"Layer Properties"},
    {OTP1, L"TX Param 1"},
    {OTP2, L"TX Param 2"},
    {OTP3, L"TX Param 3"},
    {OTP4, L"TX Param 4"},
    {OFUA, L"Full A"},
    {OFUB, L"Full B"},
    {OTED, L"Edited Transition Preset"},
    {OXFD, L"Cross Fader"},
    {ORLI, L"Output Index"},
    {OTSL, L"Selected Transition Preset"},
    {OFAT, L"Cross Fader Time"},
};
} // namespace

namespace Vocabulary
{
// The pointer carries no length, so callers must stop at kControlCount entries.
const ControlVariableEntry* ControlVariables()
{
    return kControls;
}

// Each position from 0 to 43 occurs exactly once, so walking the order visits every variable. The
// layer's variable i is ControlVariables()[LayerControlOrder()[i]]: for i = 19 the order holds 23,
// which is the TRIGGERED row.
const int* LayerControlOrder()
{
    return kLayerOrder;
}

// Tries each source in turn and returns at the first match; the result is a string literal that
// the caller must not free.
const wchar_t* GetDisplayName(int id)
{
    // A linear search is enough for 44 rows, and it leaves them free to follow the list order
    // instead of being sorted by identifier.
    for (const auto& entry : kControls)
        if (entry.id == id)
            return entry.displayName;
    for (const auto& entry : kOtherNames)
        if (entry.id == id)
            return entry.name;
    // The ten crossfader preset slots differ only in their first letter.
    if (id >= OTS0 && id < OTS0 + 10)
        return L"CrossFader Transition Preset Direct";
    // Unknown identifiers get a printable text instead of null, so a caller can show the result
    // without a check.
    return L"Undefined";
}
} // namespace Vocabulary
