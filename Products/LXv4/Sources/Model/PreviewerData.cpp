/*
 * Moves the values of what is previewed between three places: a cell, the UI thread's record and
 * the engine thread's copy of it. A previewed cell is first flattened into plain values, the
 * engine then takes these over as a whole, and its results travel back the other way. None of the
 * copying methods, nor Reset, takes the mutex itself, so the caller must hold Lock around them and
 * pair it with one Unlock.
 */
#include "Model/PreviewerData.h"

#include <algorithm>
#include <mutex>

#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Model/PropertyList.h"

namespace
{
std::mutex& PreviewerMutex()
{
    // Never destroyed: the engine thread may still take it while the singletons go at exit.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// The array reference accepts exactly four characters and their terminator, so an identifier of
// another length does not compile. A variable the list lacks yields the fallback instead of an
// error.
float FloatOf(PropertyList& list, const char (&id)[5], float fallback)
{
    ControlVariable* v = list.FindControlVariable(MakeFourCC(id));
    return v ? v->GetFloat() : fallback;
}
} // namespace

void PreviewerData::Lock()
{
    PreviewerMutex().lock();
}

void PreviewerData::Unlock()
{
    PreviewerMutex().unlock();
}

void PreviewerData::Reset()
{
    SourceController* main = mainController;
    SourceController* second = secondController;
    visual = nullptr;
    contentKind = CK_None;
    cell = nullptr;
    playbackMode = 0;
    speed = 1.0f;
    loopStart = 0.0f;
    loopEnd = 1.0f;
    volume = 0.0f;
    timeCodeOffset = 0;
    position = 0.0;
    ended = false;
    effect = nullptr;
    std::fill(std::begin(effectParameters), std::end(effectParameters), 0.0f);
    transition = nullptr;
    std::fill(std::begin(transitionParameters), std::end(transitionParameters), 0.0f);
    secondVisual = nullptr;
    copyMode = 0;
    transparency = 1.0f;
    red = green = blue = 1.0f;
    maskCentre = maskWidth = maskSmoothing = 0.0f;
    maskingMode = 0;
    restartRequest = false;
    wantedPosition = 0.0f;
    positionChanged = false;
    state = ST_NothingLoaded;
    mainController = main;
    secondController = second;
}

// The restart and position requests are copied but not cleared in the source, so they come across
// again with the next copy until someone clears them there.
void PreviewerData::CopyFrom(PreviewerData& o)
{
    visual = o.visual;
    contentKind = o.contentKind;
    cell = o.cell;
    playbackMode = o.playbackMode;
    speed = o.speed;
    loopStart = o.loopStart;
    loopEnd = o.loopEnd;
    volume = o.volume;
    timeCodeOffset = o.timeCodeOffset;
    effect = o.effect;
    std::copy(std::begin(o.effectParameters), std::end(o.effectParameters), effectParameters);
    transition = o.transition;
    std::copy(std::begin(o.transitionParameters), std::end(o.transitionParameters), transitionParameters);
    secondVisual = o.secondVisual;
    secondController = o.secondController;
    copyMode = o.copyMode;
    transparency = o.transparency;
    red = o.red;
    green = o.green;
    blue = o.blue;
    maskCentre = o.maskCentre;
    maskWidth = o.maskWidth;
    maskSmoothing = o.maskSmoothing;
    maskingMode = o.maskingMode;
    restartRequest = o.restartRequest;
    wantedPosition = o.wantedPosition;
    positionChanged = o.positionChanged;
    state = o.state;
}

// Two fields are written and nothing else, so whatever the UI changed in its record since the
// engine last copied it survives.
void PreviewerData::CopySomeDataBackFromEngineThread(PreviewerData& o)
{
    position = o.position;
    ended = o.ended;
}

// Volume, second visual, requests and state are left as they were, so the same cell can be read
// again on each tick without touching them.
void PreviewerData::CopyFrom(LXv4::Cell& c)
{
    PropertyList& list = c.GetPropertyList();
    contentKind = CK_Cell;
    cell = &c;
    visual = c.GetVisual();
    transition = c.GetTransition();
    effect = c.GetEffect();
    speed = FloatOf(list, "MSPD", 1.0f);
    loopStart = FloatOf(list, "MLPS", 0.0f);
    loopEnd = FloatOf(list, "MLPE", 1.0f);
    playbackMode = PropertyList::FloatToPlaybackMode(FloatOf(list, "MLPM", 0.0f));
    // Without this variable the earlier offset stays, unlike the values read through FloatOf,
    // which fall back to a default. The effect and transition parameters below behave the same
    // way.
    if (ControlVariable* offset = list.FindControlVariable(MakeFourCC("TCOF")))
        timeCodeOffset = offset->GetInt();
    constexpr int fx[4] = {MakeFourCC("FXP1"), MakeFourCC("FXP2"), MakeFourCC("FXP3"), MakeFourCC("FXP4")};
    constexpr int tx[4] = {MakeFourCC("TXP1"), MakeFourCC("TXP2"), MakeFourCC("TXP3"), MakeFourCC("TXP4")};
    for (int i = 0; i < 4; ++i)
    {
        if (ControlVariable* v = list.FindControlVariable(fx[i]))
            effectParameters[i] = v->GetFloat();
        if (ControlVariable* v = list.FindControlVariable(tx[i]))
            transitionParameters[i] = v->GetFloat();
    }
    // The cell holds its modes as floats, the record as enumeration values. A missing variable
    // gives 0.0, which converts to mode 0.
    copyMode = PropertyList::FloatToCopyMode(FloatOf(list, "CPMD", 0.0f));
    transparency = FloatOf(list, "TRSP", 1.0f);
    red = FloatOf(list, "RED_", 1.0f);
    green = FloatOf(list, "GREN", 1.0f);
    blue = FloatOf(list, "BLUE", 1.0f);
    maskCentre = FloatOf(list, "MSKC", 0.0f);
    maskWidth = FloatOf(list, "MSKW", 0.0f);
    maskSmoothing = FloatOf(list, "MSKS", 0.0f);
    maskingMode = PropertyList::FloatToMaskingMode(FloatOf(list, "MSKT", 0.0f));
}
