#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Application/CellTriggerRule.h"
#include "Framework/Observer.h"

class Channel;
namespace LXv4
{
class Cell;
}

// The control part of the 30 ms UI tick: the OSC poll, then inside one hold of the model lock the
// controller service (queued MIDI, OSC, keyboard input into channels), the control tree's walk (the
// one place where its leaves announce their changes) and the layers' tick through the dispatcher.
// The main window's heartbeat runs these same steps, with its own between the control tree and the
// layers; tools without a window call Run in their own loop. UI thread.
class ControlTick
{
public:
    // The steps of one tick. The defaults are the program's; a window adds its own in
    // AfterControlTree, tests replace any of them.
    class Steps
    {
    public:
        virtual ~Steps() = default;
        virtual void PollOsc();
        virtual void LockModel();
        virtual void TriggerControllers(double now);
        virtual void TriggerControlTree();
        virtual void AfterControlTree(double) {}
        virtual void TriggerLayers();
        virtual void UnlockModel();
    };

    // One whole tick with the default steps.
    static void Run(double now);
    // The locked part: the model lock is let go whatever a step throws.
    static void RunLocked(Steps& steps, double now);
};

// Plays a cell from a controller channel through the cell-trigger rule, as a learned trigger cell
// of a bank view does: a press (a note-on, a button, an OSC value of 1) fades it in, its release
// fades it out, and so on; nothing in a learn mode. It also watches the cell so that the layer
// goes once the engine ran a fade-out to its end. For programs without bank views (the bank views
// bind the cells of the project themselves). UI thread; the notifications come from the tick.
class CellTrigger : public Observer
{
public:
    // Null when the address does not resolve.
    static std::unique_ptr<CellTrigger> Create(const std::wstring& address, LXv4::Cell& cell);
    CellTrigger(Channel& channel, LXv4::Cell& cell);
    ~CellTrigger() override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    // The presses that started the cell.
    int GetTriggerCount() const { return triggers_; }

private:
    Channel& channel_;
    LXv4::Cell& cell_;
    CellTriggerRule rule_;
    int triggers_ = 0;
};
