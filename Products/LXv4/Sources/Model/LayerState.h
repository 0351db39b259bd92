#pragma once

namespace LXv4
{
class Cell;
}

// Which deck a layer feeds in mixer mode.
enum DeckSelector
{
    DeckSelector_A = 0,
    DeckSelector_B = 1,
    DeckSelector_Master = 2
};

// The run state of a layer. It travels inside the layer's property list (the LAYERPROPS
// variable), so moving a list to another layer moves the state with it.
struct LayerState
{
    LXv4::Cell* currentCell = nullptr; // the cell whose list the layer follows
    LXv4::Cell* sourceCell = nullptr;  // the cell the current content came from (kept while locked)
    bool running = false;
    bool locked = false;
    bool triggered = false; // set at start; the engine clears it on the UI layer under the lock
    bool paused = false;
    bool frozen = false;
    DeckSelector deck = DeckSelector_Master;
    void* fxInfo = nullptr;    // owned by the engine's deck A effect element
    void* fxAltInfo = nullptr; // owned by the engine's deck B effect element
    void* txInfo = nullptr;    // owned by the engine's blender
};
