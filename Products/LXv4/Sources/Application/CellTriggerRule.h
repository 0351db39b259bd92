#pragma once

#include "Application/LayerDispatcher.h"

namespace LXv4
{
class Cell;
}

// How a cell plays, whatever triggers it: the trigger cell of a bank view (a click, a learned
// controller), a controller trigger of the tools, a key. A press fades the cell in on a layer, or
// fades a playing one out, or cancels a fade-out under way; the fade itself runs in the render
// engine through the cell's FADE and TRIG variables, and the layer goes once the engine ran a
// requested fade-out to its end (EndFinishedFadeOut, from the cell's notification). UI thread;
// the dispatcher takes the model lock for layer starts and kills.
class CellTriggerRule
{
public:
    // What one value or toggle did.
    enum class Outcome
    {
        Ignored,      // no crossing, learn mode, no cell
        Held,         // the release of a latched cell: it plays on
        FadeIn,       // the cell was started (or asked to be: an empty cell starts nothing)
        FadeOut,      // the engine was asked for the fade-out
        CancelFadeOut // a fade-out under way was cancelled: the cell plays on
    };

    // Values above this are pressed.
    static constexpr float kThreshold = 0.5f;

    // A controller value (a key: 1 on its press, 0 on its release). It acts only when it crosses
    // the threshold. Upwards: a latched cell fades out, any other toggles and is latched when the
    // master latch is on (never in mixer mode); downwards: a cell that is not latched fades out.
    // A learn mode keeps the value and acts on nothing.
    Outcome OnValue(LXv4::Cell* cell, float value);
    float GetLastValue() const { return last_; }

    // A running cell fades out, or its fade-out under way is cancelled; any other fades in.
    static Outcome Toggle(LXv4::Cell& cell, bool activateBank, LayerAssignment assignment);
    // False when the cell has nothing to play (no visual, no effect) or there is no dispatcher.
    static bool FadeIn(LXv4::Cell& cell, bool activateBank, LayerAssignment assignment);
    static void FadeOut(LXv4::Cell& cell);
    // Kills the cell's layer when the engine ran the fade-out it was asked for to its end; true
    // when it did. The cell's observers call it on every notification.
    static bool EndFinishedFadeOut(LXv4::Cell& cell);

private:
    float last_ = 0.0f;
};
