/*
 * Exercises the life cycle of VisualSource and its worker thread: initialising, counted starts and
 * stops, triggers, work ahead and closing. A test source overrides the hooks to record calls,
 * threads and times, and can be made to fail, throw or wait at a gate. Holding a hook at a gate
 * lets a test look at the state in the middle of a message without guessing at timing. Results
 * written on the worker are checked after a synchronous start or stop, or after a wait for the
 * frame. Nearly all tests go through the source; one drives the mailbox directly.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "Framework/ZelBitmap.h"
#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/Threading/VisualSourceThreader.h"
#include "Services/VisualSources/VisualSource.h"
#include "System/MemoryTrimmer.h"
#include "SystemAdapters/OSX/OSXSystem.h"
#include "Testing/ThreadNames.h"

namespace
{
using namespace std::chrono_literals;

// A gate a hook waits at until the test opens it.
class Gate
{
public:
    // Nothing closes the gate again, so later hooks pass straight through; a test can open it once
    // and let the remaining triggers or idle pieces run.
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Announces the arrival before waiting, under the same lock, so WaitArrived can't miss it.
    // There is no time limit here: the test must call Open before it makes a call that waits for
    // the held hook.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_ = true;
        // Both sides wait on one condition variable with different conditions, so everyone is
        // woken and checks its own.
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Waits until a hook has reached the gate.
    bool WaitArrived()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The limit turns a hook that never comes into a false result and a failed assertion
        // instead of a hang.
        return changed_.wait_for(lock, 5s, [this] { return arrived_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool arrived_ = false;
};

// Counts its hooks and remembers the thread each ran on.
class CountingSource : public VisualSource
{
public:
    // The tests expect a source built with true to get a worker when started, and one built with
    // false to run its hooks on the caller's thread.
    explicit CountingSource(bool threadSafe = false) : threadSafe_(threadSafe) {}

    int GetWidth() override { return 4; }
    // The even height matters to the de-interlacing test, and 4x2 is the size expected in the test
    // info line.
    int GetHeight() override { return 2; }
    bool CanUnload() override { return true; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    VisualSourceType GetType() override { return VST_Movie; }
    bool IsThreadSafe() override { return threadSafe_; }
    ZelBitmap* GetSnapshot(float) override { return snapshot_; }
    const wchar_t* GetPlayerName() override { return L"Counting Player"; }
    const wchar_t* GetInfo() override { return L"counting"; }

    // Atomic because the test reads the counters while a worker may be running, for example while
    // a hook is held at a gate.
    std::atomic<int> inits{0}, closes{0}, starts{0}, stops{0}, triggers{0}, audioTriggers{0};
    std::atomic<int> beforeCalls{0}, afterCalls{0};
    bool initResult = true;
    std::atomic<bool> startResult{true};
    // Plain fields, unlike the counters: read them only after a call that has waited for the hook
    // that writes them, such as Stop or WaitForFrame.
    std::thread::id startThread, stopThread, triggerThread;
    int startNice = 0;
    // No test triggers with a negative time, so -1 means that no trigger has been recorded yet.
    double lastTime = -1.0;
    bool sawProperties = false;
    Gate* startGate = nullptr;
    Gate* triggerGate = nullptr;
    bool throwOnTrigger = false;
    // Handed out as it is by GetSnapshot and not deleted here; the test that sets it keeps
    // ownership.
    ZelBitmap* snapshot_ = nullptr;
    // Work ahead: the pieces the source still has to do, the pieces done, a gate for each piece.
    std::atomic<int> idleBudget{0}, idleCalls{0};
    std::atomic<bool> idleAfterStop{false};
    Gate* idleGate = nullptr;

protected:
    // Records its arguments before the gate and counts only at the end. While it is held, triggers
    // therefore keeps its old value, and a trigger that throws is not counted at all.
    void onTrigger(double& time, const RenderTargetProperties* properties) override
    {
        triggerThread = std::this_thread::get_id();
        lastTime = time;
        sawProperties = properties != nullptr;
        if (triggerGate)
            triggerGate->Wait();
        if (throwOnTrigger)
            throw std::runtime_error("decoder gave up");
        ++triggers;
    }
    void onTriggerAudio(double& time) override
    {
        // Shares lastTime with the frame trigger but has its own counter, so a test can tell which
        // hook ran.
        lastTime = time;
        ++audioTriggers;
    }
    bool onInit() override
    {
        ++inits;
        return initResult;
    }
    void onClose() override { ++closes; }
    bool onStart() override
    {
        startThread = std::this_thread::get_id();
        // On Linux a nice value belongs to a thread, so passing the thread id reads the priority
        // of the thread running this hook, not that of the whole process.
        startNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        if (startGate)
            startGate->Wait();
        // Counted after the gate, so zero means the start has not finished. It also counts starts
        // whose startResult is false.
        ++starts;
        return startResult;
    }
    void onStop() override
    {
        stopThread = std::this_thread::get_id();
        ++stops;
    }
    bool onIdle() override
    {
        // Checked before the budget, so even an idle call that finds no work is noticed once the
        // source has stopped.
        if (stops > 0)
            idleAfterStop = true;
        if (idleBudget <= 0)
            return false;
        ++idleCalls;
        if (idleGate)
            idleGate->Wait();
        // Returns true while pieces remain. With a budget of 3 the calls leave 2, 1 and 0 and
        // return true, true and false.
        return --idleBudget > 0;
    }
    void onBeforeSynchronousCrossThreadCall() override { ++beforeCalls; }
    void onAfterSynchronousCrossThreadCall() override { ++afterCalls; }

private:
    bool threadSafe_;
};

// Adds nothing to its base, which supplies trace_ and folder_; it only gives these tests a common
// name.
class VisualSourceLifecycleTest : public PlayersTest
{
};

TEST_F(VisualSourceLifecycleTest, CountsStartsAndStopsTheHooksOnlyAtTheEdges)
{
    CountingSource source;
    EXPECT_TRUE(source.Start(true));
    EXPECT_TRUE(source.Start(true));
    EXPECT_EQ(source.starts, 1);
    EXPECT_EQ(source.GetStartCount(), 2);
    source.Stop();
    EXPECT_EQ(source.stops, 0);
    source.Stop();
    EXPECT_EQ(source.stops, 1);
    EXPECT_EQ(source.GetStartCount(), 0);
}

TEST_F(VisualSourceLifecycleTest, StopAtZeroDrivesTheCountNegativeAndTheNextStartOnlyRaisesIt)
{
    CountingSource source;
    ASSERT_TRUE(source.Init());
    // A stop without a start takes the count from 0 to -1. The next start brings it to 0, not 1,
    // so the edge that calls onStart is not reached.
    source.Stop();
    EXPECT_EQ(source.GetStartCount(), -1);
    EXPECT_EQ(source.stops, 0);
    EXPECT_TRUE(source.Start(true));
    EXPECT_EQ(source.GetStartCount(), 0);
    EXPECT_EQ(source.starts, 0);
}

TEST_F(VisualSourceLifecycleTest, InitialisesOnceAndAgainAfterClose)
{
    CountingSource source;
    EXPECT_TRUE(source.Init());
    EXPECT_TRUE(source.Init());
    EXPECT_EQ(source.inits, 1);
    source.Close();
    EXPECT_FALSE(source.IsInitialised());
    EXPECT_EQ(source.closes, 1);
    source.Close();
    EXPECT_EQ(source.closes, 1) << "closing a closed source calls no hook";
    EXPECT_TRUE(source.Init());
    EXPECT_EQ(source.inits, 2);
}

TEST_F(VisualSourceLifecycleTest, StartInitialisesAndStillStartsWhenInitialisationFails)
{
    CountingSource source;
    source.initResult = false;
    EXPECT_FALSE(source.Init());
    EXPECT_TRUE(source.Start(true));
    // The failed Init leaves the source uninitialised, so Start tries again: two calls to onInit,
    // both failing, and onStart still runs.
    EXPECT_EQ(source.inits, 2);
    EXPECT_EQ(source.starts, 1);
    EXPECT_FALSE(source.IsInitialised());
    source.Stop();
}

TEST_F(VisualSourceLifecycleTest, UnthreadedSourceReportsItsStartResultAndTriggersWithProperties)
{
    CountingSource source;
    source.startResult = false;
    EXPECT_FALSE(source.Start(false));
    EXPECT_FALSE(source.HasWorker());
    double time = 1.5;
    source.setUpdated(true);
    // Any non-null address will do for the properties: the hook only compares the pointer with
    // null and never reads through it.
    source.Trigger(time, reinterpret_cast<const RenderTargetProperties*>(&time));
    EXPECT_EQ(source.triggers, 1);
    EXPECT_TRUE(source.sawProperties);
    EXPECT_FALSE(source.Updated()) << "a trigger clears the updated flag";
    EXPECT_EQ(source.GetLastTriggerTime(), 1.5);
    EXPECT_FALSE(source.IsWaitingForFrame());
    EXPECT_EQ(source.GetLastResolutionTime(), 0.0);
    source.Stop();
}

TEST_F(VisualSourceLifecycleTest, SynchronousStartOfAThreadedSourceReportsTheWorkersResult)
{
    for (bool result : {true, false})
    {
        CountingSource source(true);
        source.startResult = result;
        EXPECT_EQ(source.Start(true), result);
        EXPECT_EQ(source.starts, 1);
        EXPECT_NE(source.startThread, std::this_thread::get_id());
        // The pair of cross-thread hooks surrounds the one synchronous post, the start; the stop
        // has not happened yet.
        EXPECT_EQ(source.beforeCalls, 1);
        EXPECT_EQ(source.afterCalls, 1);
        source.Stop();
    }
}

TEST_F(VisualSourceLifecycleTest, AsynchronousStartReturnsBeforeTheWorkerHasStarted)
{
    CountingSource source(true);
    Gate gate;
    source.startGate = &gate;
    EXPECT_TRUE(source.Start(false));
    ASSERT_TRUE(gate.WaitArrived());
    EXPECT_EQ(source.starts, 0);
    // Open before Stop: the stop waits for the worker, which would otherwise stay in onStart at
    // the closed gate for good.
    gate.Open();
    source.Stop();
    EXPECT_EQ(source.starts, 1);
    EXPECT_EQ(source.beforeCalls, 1) << "only the stop was a synchronous post";
}

TEST_F(VisualSourceLifecycleTest, WorkerExistsExactlyWhileTheThreadedSourceIsStarted)
{
    CountingSource source(true);
    EXPECT_FALSE(source.HasWorker());
    source.Start(true);
    EXPECT_TRUE(source.HasWorker());
    source.Stop();
    EXPECT_FALSE(source.HasWorker());
    EXPECT_EQ(source.stops, 1);
    EXPECT_NE(source.stopThread, std::this_thread::get_id());
    source.Start(true);
    EXPECT_TRUE(source.HasWorker());
    source.Stop();
}

// The worker decodes below the priority of the threads that draw and show its pictures.
TEST_F(VisualSourceLifecycleTest, TheWorkerRunsAtALowerPriorityThanTheThreadsShowingItsPictures)
{
    const bool installed = System::Instance() != nullptr;
    if (!installed)
        System::Install(new OSXSystem());
    const int caller = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    CountingSource source(true);
    source.Start(true);
    source.Stop();
    EXPECT_GE(source.startNice, std::max(5, caller));
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), caller);
    if (!installed)
        System::Uninstall();
}

// A cell that swaps its movie stops one source and starts another: each worker thread ("source N")
// is gone when its source's stop returns, however many swaps, with several sources playing at once.
TEST_F(VisualSourceLifecycleTest, EveryWorkerThreadEndsWithItsSourceAcrossManySwaps)
{
    // Counts are compared with this baseline, so threads of that name left from elsewhere don't
    // upset the test.
    const int before = CountThreadsNamed("source ");
    std::vector<std::unique_ptr<CountingSource>> playing;
    for (int i = 0; i < 8; ++i)
    {
        playing.push_back(std::make_unique<CountingSource>(true));
        ASSERT_TRUE(playing.back()->Start(true));
    }
    EXPECT_EQ(CountThreadsNamed("source "), before + 8) << "one named worker a started source";
    for (int swap = 0; swap < 200; ++swap)
    {
        // With eight cells and 200 swaps each cell is replaced 25 times. Even swaps start
        // synchronously and odd ones don't, so cells 0, 2, 4 and 6 cover one way and the others
        // the other.
        std::unique_ptr<CountingSource>& cell = playing[swap % playing.size()];
        cell->Stop();
        cell = std::make_unique<CountingSource>(true);
        ASSERT_TRUE(cell->Start(swap % 2 == 0)) << "swap " << swap;
        double time = swap;
        // After an asynchronous start this may be posted while the worker is still starting, which
        // is part of what the loop tries out.
        cell->Trigger(time, nullptr);
    }
    // Waits until each worker has handled its last trigger, so the count is not taken while one is
    // still starting up.
    for (auto& cell : playing)
        cell->WaitForFrame();
    EXPECT_EQ(CountThreadsNamed("source "), before + 8) << "the swapped-out sources' workers ended";
    for (auto& cell : playing)
        cell->Stop();
    EXPECT_EQ(CountThreadsNamed("source "), before) << "nothing lingers after the last stop";
    playing.clear();
    EXPECT_EQ(CountThreadsNamed("source "), before);
}

// A source that stops or closes, with or without a worker, has what it freed given back: each asks
// the program's trimmer, which a movie swap would otherwise never reach.
TEST_F(VisualSourceLifecycleTest, StopAndCloseAskForTheFreedMemoryToBeGivenBack)
{
    MemoryTrimmer& trimmer = MemoryTrimmer::Process();
    for (bool threaded : {true, false})
    {
        CountingSource source(threaded);
        ASSERT_TRUE(source.Start(true));
        // Read after the start and again before the close, so each comparison covers one call
        // alone. Only a rise is required, since the trimmer is shared by the process and others
        // may ask too.
        std::uint64_t before = trimmer.Requests();
        source.Stop();
        EXPECT_GT(trimmer.Requests(), before) << "stop, threaded " << threaded;
        before = trimmer.Requests();
        source.Close();
        EXPECT_GT(trimmer.Requests(), before) << "close, threaded " << threaded;
    }
}

TEST_F(VisualSourceLifecycleTest, TriggerReturnsAtOnceAndIsWaitingForFrameHoldsWhileTheWorkerTriggers)
{
    CountingSource source(true);
    source.Start(true);
    Gate gate;
    source.triggerGate = &gate;
    double time = 2.25;
    source.Trigger(time, reinterpret_cast<const RenderTargetProperties*>(&time));
    ASSERT_TRUE(gate.WaitArrived());
    EXPECT_TRUE(source.IsWaitingForFrame());
    EXPECT_EQ(source.triggers, 0);
    gate.Open();
    // Returns only when the held trigger has finished, which makes the plain fields below fit to
    // read.
    source.WaitForFrame();
    EXPECT_FALSE(source.IsWaitingForFrame());
    EXPECT_EQ(source.triggers, 1);
    EXPECT_EQ(source.lastTime, 2.25);
    EXPECT_FALSE(source.sawProperties) << "the worker triggers without render-target properties";
    EXPECT_NE(source.triggerThread, std::this_thread::get_id());
    // The gate is declared after the source and is destroyed first, so the worker has to end here,
    // while the gate still exists.
    source.Stop();
}

TEST_F(VisualSourceLifecycleTest, AudioTriggerRunsOnTheWorker)
{
    CountingSource source(true);
    source.Start(true);
    double time = 3.0;
    source.TriggerAudio(time);
    source.WaitForFrame();
    EXPECT_EQ(source.audioTriggers, 1);
    EXPECT_FALSE(source.IsWaitingForFrame()) << "only frame requests count as waiting for a frame";
    source.Stop();
}

TEST_F(VisualSourceLifecycleTest, ExceptionInAWorkerHookIsLoggedAndTheSourceGoesOn)
{
    CountingSource source(true);
    source.Start(true);
    source.throwOnTrigger = true;
    double time = 1.0;
    source.Trigger(time, nullptr);
    source.WaitForFrame();
    // The text of the exception reaches the trace once, and WaitForFrame returns even though the
    // hook threw.
    EXPECT_EQ(trace_->Count(L"Exception [decoder gave up]"), 1);
    source.throwOnTrigger = false;
    source.Trigger(time, nullptr);
    source.WaitForFrame();
    // Two triggers were posted, but the one that threw left before the counter.
    EXPECT_EQ(source.triggers, 1);
    source.Stop();
    EXPECT_EQ(source.stops, 1);
}

TEST_F(VisualSourceLifecycleTest, DestroyingAStartedThreadedSourceDoesNotHang)
{
    // Runs on a thread of its own so that the wait can be limited. The source leaves its scope
    // without a Stop, so its destruction has to end the worker.
    auto done = std::async(std::launch::async,
                           []
                           {
                               CountingSource source(true);
                               source.Start(true);
                           });
    EXPECT_EQ(done.wait_for(5s), std::future_status::ready);
}

TEST_F(VisualSourceLifecycleTest, TestInfoLineNamesThePathPlayerInfoSizeAndChecksum)
{
    CountingSource source;
    source.SetPath(Path(Wide(File("clips/a.mov"))));
    // The folder passed in is taken off the front of the path, leaving clips/a.mov.
    EXPECT_EQ(source.GetTestInfo(Path(Wide(folder_ + "/"))),
              L"Name [clips/a.mov] Player [Counting Player] Info [counting] Size [4x2]  (no snapshot) ");

    // Two ARGB pixels make 8 bytes, filled with 1 to 8. They add up to 36, the 0x24 in the
    // expected checksum.
    ZelBitmap* snapshot = ZelBitmap::CreateBitmap(2, 1, ZBT_ARGB, true);
    for (int i = 0; i < 8; ++i)
        snapshot->GetDataPtr()[i] = static_cast<unsigned char>(i + 1);
    source.snapshot_ = snapshot;
    EXPECT_EQ(
        source.GetTestInfo(Path(Wide(folder_ + "/"))),
        L"Name [clips/a.mov] Player [Counting Player] Info [counting] Size [4x2] Checksum [0x00000024] ");
    delete snapshot;
}

TEST_F(VisualSourceLifecycleTest, DeInterlacingIsOfferedForMoviesOfEvenHeight)
{
    CountingSource source;
    EXPECT_TRUE(source.CanDeInterlace());
    EXPECT_FALSE(source.GetDeInterlace());
    source.SetDeInterlace(true);
    EXPECT_TRUE(source.GetDeInterlace());
}

// The mailbox on its own, with a source whose trigger hook waits at a gate.
TEST_F(VisualSourceLifecycleTest, SecondPostWaitsUntilTheFirstHasBeenHandled)
{
    CountingSource source(true);
    Gate gate;
    source.triggerGate = &gate;
    {
        // The inner scope destroys the worker before the gate and the source it uses.
        VisualSourceThreader worker(&source);
        EXPECT_EQ(worker.GetLastResolutionTime(), 0.0);
        worker.PostMessage(VTM_Trigger, 1.0, false);
        ASSERT_TRUE(gate.WaitArrived());
        // Starts as VTM_None, so finding VTM_Trigger below shows that the call filled it in.
        VisualThreaderMessage current = VTM_None;
        EXPECT_TRUE(worker.IsProcessingMessage(current));
        EXPECT_EQ(current, VTM_Trigger);

        std::atomic<bool> secondPosted{false};
        // The second post blocks its caller while the first message is being handled, so it needs
        // a thread other than the one that opens the gate.
        std::thread poster(
            [&]
            {
                worker.PostMessage(VTM_Trigger, 2.0, false);
                secondPosted = true;
            });
        // Gives the poster time to reach its post; without the pause the flag could be false
        // merely because the thread had not run yet.
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(secondPosted) << "the second post must wait for the first";
        gate.Open();
        poster.join();
        EXPECT_TRUE(secondPosted);
        worker.WaitForMessageCompletion();
        EXPECT_FALSE(worker.IsProcessingMessage(current));
        EXPECT_EQ(source.triggers, 2);
        EXPECT_EQ(source.lastTime, 2.0);
        // The second trigger passes an open gate and may take next to no time, so this only asks
        // that the measured time is not negative.
        EXPECT_GT(worker.GetLastResolutionTime(), -1e-9);

        worker.PostMessage(VTM_Stop, 0.0, true);
        EXPECT_EQ(source.stops, 1) << "a waiting stop returns after onStop has run";
    }
}

// With its mailbox empty the worker lets the source work ahead, piece after piece, until the
// source has nothing more; a message posted meanwhile is taken as soon as the piece in hand is
// done, a wait for the last request does not wait for the work ahead, and nothing runs after the
// stop.
TEST_F(VisualSourceLifecycleTest, TheWorkerWorksAheadBetweenMessagesAndNeverAfterTheStop)
{
    CountingSource source(true);
    ASSERT_TRUE(source.Start(true));
    double time = 1.0;
    source.idleBudget = 5;
    source.Trigger(time, nullptr);
    // The limit ends the polling if the idle calls never come, and the check after the loop then
    // fails.
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (source.idleCalls < 5 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(source.idleCalls, 5);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(source.idleCalls, 5) << "the worker sleeps once the source has no more to do";

    Gate gate;
    // The gate is set before the budget: the hook looks at the budget first, so a worker that sees
    // work also finds the gate.
    source.idleGate = &gate;
    source.idleBudget = 3;
    source.Trigger(time, nullptr);
    ASSERT_TRUE(gate.WaitArrived());
    // The trigger itself is done although the worker is still busy with an idle piece at the gate.
    EXPECT_FALSE(source.IsWaitingForFrame());
    auto waited = std::async(std::launch::async, [&] { source.WaitForFrame(); });
    EXPECT_EQ(waited.wait_for(2s), std::future_status::ready) << "the wait held on the work ahead";
    // Posted while a piece runs: taken once it is done, before the pieces left.
    time = 2.0;
    auto posted = std::async(std::launch::async, [&] { source.Trigger(time, nullptr); });
    EXPECT_EQ(posted.wait_for(2s), std::future_status::ready) << "the post held on the work ahead";
    std::this_thread::sleep_for(50ms);
    // The new trigger has been accepted but not run: the piece in hand holds the worker, so the
    // count is still the two earlier triggers.
    EXPECT_EQ(source.triggers, 2);
    gate.Open();
    source.WaitForFrame();
    EXPECT_EQ(source.triggers, 3);
    EXPECT_EQ(source.lastTime, 2.0);

    // Far more work than the worker is likely to finish before the stop, so work ahead that
    // carried on past onStop would set idleAfterStop.
    source.idleBudget = 100;
    source.idleGate = nullptr;
    source.Stop();
    EXPECT_FALSE(source.HasWorker());
    EXPECT_FALSE(source.idleAfterStop);
}

TEST_F(VisualSourceLifecycleTest, ResolutionTimeMeasuresTheLastMessage)
{
    CountingSource source(true);
    Gate gate;
    source.triggerGate = &gate;
    source.Start(true);
    double time = 0.0;
    source.Trigger(time, nullptr);
    ASSERT_TRUE(gate.WaitArrived());
    std::this_thread::sleep_for(60ms);
    gate.Open();
    source.WaitForFrame();
    // The hook was held for at least 60 ms; asking for 0.04 seconds leaves a margin for the clock.
    EXPECT_GE(source.GetLastResolutionTime(), 0.04);
    source.Stop();
}
} // namespace
