#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Framework/Observer.h"

class Channel;
namespace LXv4
{
class Cell;
}

// The control part of the 30 ms UI tick: the OSC poll, then inside one hold of the model lock the
// controller service (queued MIDI, OSC, keyboard input into channels), the control tree's walk and
// the layers' tick through the dispatcher. The main window runs it from its timer; tools without
// a window call it in their own loop. UI thread.
class ControlTick
{
public:
    static void Run(double now);
};

// Triggers a cell when a controller channel crosses 0.5 upwards (a note-on, a button press, an
// OSC value of 1), never in a learn mode; the dispatcher starts it or kills the layer that plays
// it. For programs without bank views (the bank views bind the cells of the project themselves).
// UI thread; the channel's notifications come from the tick.
class CellTrigger : public Observer
{
public:
    // Null when the address does not resolve.
    static std::unique_ptr<CellTrigger> Create(const std::wstring& address, LXv4::Cell& cell);
    ~CellTrigger() override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    int GetTriggerCount() const { return triggers_; }

private:
    CellTrigger(Channel& channel, LXv4::Cell& cell);
    Channel& channel_;
    LXv4::Cell& cell_;
    float previous_ = 0.0f;
    int triggers_ = 0;
};
