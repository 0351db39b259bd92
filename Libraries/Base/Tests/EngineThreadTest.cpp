#include "Framework/EngineThread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

// While a thread is marked as the engine thread only it may run engine code; before and after,
// any thread may.
TEST(EngineThreadTest, OnlyTheMarkedThreadMayRunEngineCodeWhileItIsMarked)
{
    EXPECT_TRUE(EngineThread::MayRunEngineCode());
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    bool engineMay = false;
    std::thread engine(
        [&]
        {
            EngineThread::Scope scope;
            std::unique_lock<std::mutex> lock(mutex);
            engineMay = EngineThread::MayRunEngineCode();
            step = 1;
            changed.notify_all();
            changed.wait(lock, [&] { return step == 2; });
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step == 1; });
        EXPECT_TRUE(engineMay);
        EXPECT_FALSE(EngineThread::MayRunEngineCode());
        // Another thread leaving does not end the engine thread's mark.
        EngineThread::Leave();
        EXPECT_FALSE(EngineThread::MayRunEngineCode());
        step = 2;
        changed.notify_all();
    }
    engine.join();
    EXPECT_TRUE(EngineThread::MayRunEngineCode());
}
