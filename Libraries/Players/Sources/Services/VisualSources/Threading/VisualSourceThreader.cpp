#include "Services/VisualSources/Threading/VisualSourceThreader.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <pthread.h>

#include "Framework/Breakpad.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Services/VisualSources/VisualSource.h"
#include "System/System.h"

VisualSourceThreader::VisualSourceThreader(VisualSource* source) : source_(source)
{
    thread_ = std::thread(&VisualSourceThreader::Run, this);
}

VisualSourceThreader::~VisualSourceThreader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    posted_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void VisualSourceThreader::PostMessage(VisualThreaderMessage type, double time, bool wait)
{
    post(type, time, nullptr, wait);
}

void VisualSourceThreader::PostFrameRequest(VisualSourceFrame& frame, double position)
{
    post(VTM_FrameRequest, position, &frame, false);
}

void VisualSourceThreader::post(VisualThreaderMessage type, double time, VisualSourceFrame* frame, bool wait)
{
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return currentMessage_.load() == VTM_None; });
    currentMessage_.store(type);
    timeArgument_ = time;
    frameArgument_ = frame;
    posted_.notify_all();
    if (wait)
        done_.wait(lock, [this] { return currentMessage_.load() == VTM_None; });
}

bool VisualSourceThreader::IsProcessingMessage(VisualThreaderMessage& message) const
{
    const int current = currentMessage_.load();
    if (current == VTM_None)
        return false;
    message = static_cast<VisualThreaderMessage>(current);
    return true;
}

void VisualSourceThreader::WaitForMessageCompletion()
{
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return currentMessage_.load() == VTM_None; });
}

void VisualSourceThreader::Dispatch(VisualThreaderMessage message, double time, VisualSourceFrame* frame)
{
    switch (message)
    {
    case VTM_Start:
        lastStartResult_.store(source_->onStart());
        break;
    case VTM_Stop:
        source_->onStop();
        break;
    case VTM_Trigger:
        source_->onTrigger(time, nullptr);
        break;
    case VTM_TriggerAudio:
        source_->onTriggerAudio(time);
        break;
    case VTM_FrameRequest:
        if (frame)
            source_->onFrameRequest(*frame, time);
        break;
    default:
        break;
    }
}

void VisualSourceThreader::Run()
{
    // Named so that a debugger, top -H or a crash report tells the workers apart ("source 3").
    static std::atomic<unsigned> workers{0};
    char name[16];
    std::snprintf(name, sizeof(name), "source %u", (workers.fetch_add(1) + 1) % 100000);
    pthread_setname_np(pthread_self(), name);
    // Decoding yields to the threads that draw and show its pictures (the engine, the rasteriser's
    // threads, the user interface): with more layers than cores each of those would otherwise get
    // only its share as one thread among as many decoders. The decoder's own threads, made from
    // this one, inherit the level.
    if (System* system = System::Instance())
        system->SetCurrentThreadPriority(ThreadPriority_Low);
    bool finished = false;
    // The source asked for more work ahead while the mailbox stays empty.
    bool idleWork = false;
    while (!finished)
    {
        VisualThreaderMessage message;
        double time;
        VisualSourceFrame* frame;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!idleWork)
                posted_.wait(lock, [this] { return quit_ || currentMessage_.load() != VTM_None; });
            if (currentMessage_.load() == VTM_None)
            {
                if (quit_)
                    return; // told to quit with nothing pending
                lock.unlock();
                idleWork = false;
                Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { idleWork = source_->onIdle(); });
                continue;
            }
            message = static_cast<VisualThreaderMessage>(currentMessage_.load());
            time = timeArgument_;
            frame = frameArgument_;
        }
        TimeService* clock = TimeService::Instance();
        const double t0 = clock->GetTime();
        // A player's exception must not end the process through the thread: it is reported once
        // and the mailbox is emptied as after a normal message.
        Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { Dispatch(message, time, frame); });
        finished = message == VTM_Stop;
        // Every message may give the source work to do ahead (a frame request at a steady step).
        idleWork = !finished;
        const double t1 = clock->GetTime();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            currentMessage_.store(VTM_None);
            lastResolutionTime_.store(t1 - t0);
            done_.notify_all();
        }
    }
}
