/*
 * Checks that requests posted to the messenger run on a separate thread, one at a time, with the
 * answer left in the poster's own message object. A fake client is handed to each message and
 * records thread, nesting and overlap as the requests reach it. Results are read straight after
 * PostMessage returns, so the tests rest on that call blocking until the request has run. The
 * first three tests share the messenger from OSXFlashThreader::Thread(); the last one builds its
 * own, because it destroys it.
 */
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Breakpad.h"
#include "Services/VisualSources/FlashPlayers/OSXFlashThreadMessenger.h"
#include "Services/VisualSources/FlashPlayers/OSXFlashThreader.h"
#include "Testing/CapturingTrace.h"

using MozillaHost::OSXMovieThreaderMessage;

namespace
{
// A hosted movie stand-in that records on which thread and in which order its requests ran.
class RecordingClient : public MozillaHost::FlashThreadClient
{
public:
    bool t_Init() override
    {
        thread = std::this_thread::get_id();
        return true;
    }
    void t_Close() override {}
    // Throws a std::exception type, whose text the report can quote, unlike the bare int thrown
    // for the variable "broken" below.
    bool t_Start() override { throw std::runtime_error("start broke"); }
    void t_Stop() override {}
    // Counts how many grabs are inside at once. The 20 ms sleep holds the request open long enough
    // for the other posters to arrive, so a messenger that ran two together would raise busy to 2
    // and set overlap. The nested request does not touch busy.
    void t_GrabFrame(double time) override
    {
        const int inside = ++busy;
        overlap = overlap || inside > 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lastTime = time;
        // A push from inside a request runs at once, nested.
        OSXMovieThreaderMessage nested(*this, MozillaHost::OMTM_SetVariable);
        nested.SetTextArguments(L"position", L"1.000");
        messenger->PostMessage(nested);
        nestedAnswer = nested.GetBoolResult();
        --busy;
    }
    bool t_HasVariable(const wchar_t* name) override { return std::wstring(name) == L"statement"; }
    bool t_GetVariableValue(const wchar_t* name, std::wstring& value) override
    {
        if (std::wstring(name) == L"broken")
            throw 42;
        value = L"value of " + std::wstring(name);
        return true;
    }
    bool t_SetVariableValue(const wchar_t*, const wchar_t*) override { return true; }
    // The false matters: the test presets the message's result to true, so reading false
    // afterwards shows that the preset was overwritten.
    bool t_SetFlashVars(const wchar_t*) override { return false; }

    OSXFlashThreadMessenger* messenger = nullptr;
    std::thread::id thread;
    std::atomic<int> busy{0};
    std::atomic<bool> overlap{false};
    double lastTime = 0;
    bool nestedAnswer = false;
};

class FlashThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        trace_ = new CapturingTrace();
        Trace::Install(trace_);
        // RecordingClient posts its nested request through this pointer, so it must be set before
        // the first grab.
        client_.messenger = OSXFlashThreader::Thread();
    }
    void TearDown() override { Trace::Uninstall(); }

    RecordingClient client_;
    CapturingTrace* trace_ = nullptr;
};
} // namespace

TEST_F(FlashThreadTest, RunsEveryRequestOnTheOneFlashThread)
{
    OSXFlashThreadMessenger* messenger = client_.messenger;
    EXPECT_EQ(messenger, OSXFlashThreader::Thread());
    OSXMovieThreaderMessage init(client_, MozillaHost::OMTM_Init);
    messenger->PostMessage(init);
    EXPECT_TRUE(init.GetBoolResult());
    EXPECT_NE(client_.thread, std::this_thread::get_id());

    OSXMovieThreaderMessage has(client_, MozillaHost::OMTM_HasVariable);
    has.SetTextArgument(L"statement");
    messenger->PostMessage(has);
    EXPECT_TRUE(has.GetBoolResult());

    OSXMovieThreaderMessage get(client_, MozillaHost::OMTM_GetVariable);
    get.SetTextArgument(L"text");
    messenger->PostMessage(get);
    // ASSERT stops here on a null text, which std::wstring below must not be given.
    ASSERT_NE(get.GetTextResult(), nullptr);
    EXPECT_EQ(std::wstring(get.GetTextResult()), L"value of text");

    OSXMovieThreaderMessage vars(client_, MozillaHost::OMTM_SetFlashVars);
    vars.SetBoolResult(true);
    messenger->PostMessage(vars);
    EXPECT_FALSE(vars.GetBoolResult());

    // Value 6 is no request: answered with the defaults.
    OSXMovieThreaderMessage unknown(client_, static_cast<MozillaHost::OSXMovieThreaderMessageType>(6));
    messenger->PostMessage(unknown);
    EXPECT_FALSE(unknown.GetBoolResult());
}

TEST_F(FlashThreadTest, PostersAreServedOneAfterAnotherAndNestedRequestsRunAtOnce)
{
    OSXFlashThreadMessenger* messenger = client_.messenger;
    std::vector<std::thread> posters;
    // Each thread gets its own copy of i, since the loop changes it while they run; the times are
    // 0, 0.5, 1.0 and 1.5. The rest is captured by reference and outlives the threads through the
    // joins below.
    for (int i = 0; i < 4; ++i)
        posters.emplace_back(
            [&, i]
            {
                OSXMovieThreaderMessage grab(client_, MozillaHost::OMTM_GrabFrame);
                grab.SetTimeArgument(0.5 * i);
                messenger->PostMessage(grab);
            });
    for (std::thread& t : posters)
        t.join();
    EXPECT_FALSE(client_.overlap.load());
    EXPECT_TRUE(client_.nestedAnswer);
}

TEST_F(FlashThreadTest, AnExceptionInARequestGivesTheDefaultAnswerAndOneReport)
{
    OSXFlashThreadMessenger* messenger = client_.messenger;
    OSXMovieThreaderMessage start(client_, MozillaHost::OMTM_Start);
    start.SetBoolResult(false);
    messenger->PostMessage(start);
    EXPECT_FALSE(start.GetBoolResult());
    OSXMovieThreaderMessage get(client_, MozillaHost::OMTM_GetVariable);
    get.SetTextArgument(L"broken");
    messenger->PostMessage(get);
    // After the exception no text was stored, and the default answer to a text request is a null
    // pointer.
    EXPECT_EQ(get.GetTextResult(), nullptr);
    EXPECT_TRUE(trace_->Contains(L"Exception [start broke]"));
    EXPECT_TRUE(trace_->Contains(L"Unknown exception"));
    // The thread goes on serving.
    OSXMovieThreaderMessage init(client_, MozillaHost::OMTM_Init);
    messenger->PostMessage(init);
    EXPECT_TRUE(init.GetBoolResult());
}

TEST_F(FlashThreadTest, QuitEndsTheLoopWithoutWaiting)
{
    auto* messenger = new OSXFlashThreadMessenger();
    OSXMovieThreaderMessage init(client_, MozillaHost::OMTM_Init);
    messenger->PostMessage(init);
    EXPECT_TRUE(init.GetBoolResult());
    // The destructor posts a quit and joins: it returns, so the loop ended.
    const auto t0 = std::chrono::steady_clock::now();
    delete messenger;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}
