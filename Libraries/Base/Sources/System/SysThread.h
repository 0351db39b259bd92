#pragma once

#include <atomic>

// Work that runs on its own detached thread, started through the installed SysThreadExecuter.
// The owner keeps the object until IsFinished() is true; stopping is RequestTermination() and
// polling IsFinished(); nothing joins the thread.
class SysThread
{
public:
    explicit SysThread(const char* name = nullptr) : threadName_(name) {}
    virtual ~SysThread() = default;

    // The work of the thread; polls shouldTerminate().
    virtual bool Execute() = 0;
    // The thread body: runs Execute, turns an escaping exception into one log line and a crash
    // report, and marks the thread finished.
    virtual bool startExecution();
    virtual bool shouldTerminate() { return terminationRequested_.load(); }

    // False when there is no executer or the thread could not be created.
    bool Start();
    bool IsFinished() const { return finished_.load(); }
    void RequestTermination() { terminationRequested_.exchange(true); }
    const char* GetThreadName() const { return threadName_; }

private:
    std::atomic<bool> terminationRequested_{false}; // written by the owner, read by the worker
    std::atomic<bool> finished_{false};             // written by the worker
    const char* threadName_;                        // not owned
};
