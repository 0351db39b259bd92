#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Services/VisualSources/Threading/VisualThreaderMessage.h"

class VisualSource;
class VisualSourceFrame;

// The worker thread of one started, thread-safe source. Requests go through a mailbox of one
// slot: a post waits until the previous request has been handled, so requests never queue up.
// The source's hooks run on the worker thread without the mailbox mutex held. With the mailbox
// empty the worker lets the source work ahead (VisualSource::onIdle) one short piece at a time,
// looking for a message between pieces, until the source has nothing more to do.
class VisualSourceThreader
{
public:
    // Starts the thread; a thread that cannot be created is a std::system_error.
    explicit VisualSourceThreader(VisualSource* source);
    // Joins the thread. Normally the stop message has already ended the loop; otherwise the
    // loop is told to quit without calling any more hooks.
    ~VisualSourceThreader();
    VisualSourceThreader(const VisualSourceThreader&) = delete;
    VisualSourceThreader& operator=(const VisualSourceThreader&) = delete;

    void PostMessage(VisualThreaderMessage type, double time, bool wait);
    // A frame request travels whole: the frame to fill and the position it is asked for.
    void PostFrameRequest(VisualSourceFrame& frame, double position);
    bool IsProcessingMessage(VisualThreaderMessage& message) const;
    void WaitForMessageCompletion();
    double GetLastResolutionTime() const { return lastResolutionTime_.load(); }
    // What the worker's last onStart returned (false until one has run).
    bool GetLastStartResult() const { return lastStartResult_.load(); }

private:
    void Run();
    void Dispatch(VisualThreaderMessage message, double time, VisualSourceFrame* frame);
    void post(VisualThreaderMessage type, double time, VisualSourceFrame* frame, bool wait);

    VisualSource* source_; // not owned; outlives the worker
    std::mutex mutex_;     // guards the arguments and quit_, and orders the two signals
    std::condition_variable posted_;
    std::condition_variable done_;
    double timeArgument_ = 0.0;                   // guarded by mutex_
    VisualSourceFrame* frameArgument_ = nullptr;  // guarded by mutex_; not owned
    bool quit_ = false;                           // guarded by mutex_
    std::atomic<double> lastResolutionTime_{0.0}; // written by the worker, read by anyone
    std::atomic<bool> lastStartResult_{false};    // written by the worker
    std::atomic<int> currentMessage_{VTM_None};   // written under mutex_, read without it
    std::thread thread_;                          // last: starts once the fields above exist
};
