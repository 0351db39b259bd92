#include "Framework/EngineThread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

namespace
{
struct MarkedRole
{
    const char* name;
    void (*enter)();
    void (*leave)();
    bool (*mayRun)();
};

void PrintTo(const MarkedRole& role, std::ostream* os)
{
    *os << role.name;
}

const MarkedRole kRoles[] = {
    {"Engine", EngineThread::Enter, EngineThread::Leave, EngineThread::MayRunEngineCode},
    {"UI", UIThread::Enter, UIThread::Leave, UIThread::MayRunUICode},
};

class ThreadMarkTest : public ::testing::TestWithParam<MarkedRole>
{
};
} // namespace

// While a thread is marked only it may run the code of its role; before and after, any thread may.
TEST_P(ThreadMarkTest, OnlyTheMarkedThreadMayRunItsCodeWhileItIsMarked)
{
    const MarkedRole& role = GetParam();
    EXPECT_TRUE(role.mayRun());
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    bool markedMay = false;
    std::thread marked(
        [&]
        {
            role.enter();
            std::unique_lock<std::mutex> lock(mutex);
            markedMay = role.mayRun();
            step = 1;
            changed.notify_all();
            changed.wait(lock, [&] { return step == 2; });
            role.leave();
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step == 1; });
        EXPECT_TRUE(markedMay);
        EXPECT_FALSE(role.mayRun());
        // Another thread leaving does not end the marked thread's mark.
        role.leave();
        EXPECT_FALSE(role.mayRun());
        step = 2;
        changed.notify_all();
    }
    marked.join();
    EXPECT_TRUE(role.mayRun());
}

INSTANTIATE_TEST_SUITE_P(Roles, ThreadMarkTest, ::testing::ValuesIn(kRoles),
                         [](const ::testing::TestParamInfo<MarkedRole>& info) { return info.param.name; });

TEST(ThreadMarkTest, TheTwoRolesAreMarkedApart)
{
    EngineThread::Scope engine;
    EXPECT_TRUE(EngineThread::MayRunEngineCode());
    EXPECT_TRUE(UIThread::MayRunUICode());
}

#if defined(MRV_THREAD_CHECKS) && MRV_THREAD_CHECKS
// A checked call from a thread other than the marked one stops the program with its place.
TEST(ThreadCheckDeathTest, ACallFromTheWrongThreadAbortsNamingTheRuleAndThePlace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread([] { UIThread::Enter(); }).join();
            MRV_ASSERT_UI_THREAD();
        },
        "thread check failed: UI thread only: .* called at .*EngineThreadTest.cpp");
    EXPECT_DEATH(
        {
            std::thread([] { EngineThread::Enter(); }).join();
            MRV_ASSERT_ENGINE_THREAD();
        },
        "thread check failed: engine thread only");
    // On the marked thread, and with no thread marked, the checks pass.
    MRV_ASSERT_UI_THREAD();
    MRV_ASSERT_ENGINE_THREAD();
}
#endif
