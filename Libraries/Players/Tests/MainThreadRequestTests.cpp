/*
 * Checks how a request reaches the main thread and how its answer comes back in the message
 * itself. The test body plays the main thread: another thread calls Post, the test calls DoIdle
 * until it reports work done, and the handler given to the mailbox writes the result into the
 * posted message. The fixture counts how often the mailbox asks for an idle pass, which tells
 * requests run in place from those that had to wait.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Services/VisualSources/Threading/MainThreadRequestMailbox.h"
#include "Services/VisualSources/Threading/MovieThreaderMessage.h"

namespace
{
using namespace std::chrono_literals;

TEST(MovieThreaderMessageTest, ArgumentAndResultAreEachOneStoragePlace)
{
    MovieThreaderMessage message(MTM_GrabFrame);
    EXPECT_EQ(message.GetType(), MTM_GrabFrame);
    EXPECT_EQ(message.GetSource(), nullptr);
    message.SetTimeArgument(12.5);
    EXPECT_EQ(message.GetTimeArgument(), 12.5);
    message.SetBoolArgument(true);
    EXPECT_TRUE(message.GetBoolArgument());
    EXPECT_NE(message.GetTimeArgument(), 12.5) << "the bool argument overwrites the time";
    message.SetFloatArgument(0.25f);
    EXPECT_EQ(message.GetFloatArgument(), 0.25f);

    message.SetTimeResult(3.0);
    // 3.0 as a little-endian double begins with zero bytes, so a lone false byte laid over it
    // would leave 3.0 readable. The last expectation holds when the setter changes more than that
    // byte.
    message.SetBoolResult(false);
    EXPECT_FALSE(message.GetBoolResult());
    EXPECT_NE(message.GetTimeResult(), 3.0);
}

TEST(MovieThreaderMessageTest, TextsStartEmptyAndAnEmptyTextResultIsNull)
{
    MovieThreaderMessage message(MTM_Init);
    EXPECT_STREQ(message.GetTextArgument(), L"");
    EXPECT_EQ(message.GetTextResult(), nullptr);
    message.SetTextArgument(L"card 1");
    // The pair is kept apart from the single text: "card 1" is still there after this call.
    message.SetTextArguments(L"a", L"b");
    message.SetTextResult(L"ok");
    std::wstring first, second;
    message.GetTextArguments(first, second);
    EXPECT_STREQ(message.GetTextArgument(), L"card 1");
    EXPECT_EQ(first, L"a");
    EXPECT_EQ(second, L"b");
    EXPECT_STREQ(message.GetTextResult(), L"ok");
}

class MainThreadRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The requester is static and captures this fixture, so TearDown has to clear it before
        // the fixture is destroyed.
        MainThreadRequestMailbox::SetIdleRequester([this] { ++idleRequests_; });
    }
    void TearDown() override { MainThreadRequestMailbox::SetIdleRequester(nullptr); }

    std::atomic<int> idleRequests_{0};
};

TEST_F(MainThreadRequestTest, RequestOnTheMainThreadRunsAtOnceWithoutAnIdlePass)
{
    std::thread::id handledOn;
    MainThreadRequestMailbox mailbox(
        [&](MovieThreaderMessage& request)
        {
            handledOn = std::this_thread::get_id();
            request.SetBoolResult(true);
        });
    MovieThreaderMessage request(MTM_Start);
    mailbox.Post(request);
    EXPECT_TRUE(request.GetBoolResult());
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    EXPECT_EQ(idleRequests_, 0);
    EXPECT_FALSE(mailbox.DoIdle()) << "nothing was left pending";
}

TEST_F(MainThreadRequestTest, RequestFromAnotherThreadWaitsForTheMainThreadsIdlePass)
{
    std::thread::id handledOn;
    MainThreadRequestMailbox mailbox(
        [&](MovieThreaderMessage& request)
        {
            handledOn = std::this_thread::get_id();
            // The result depends on the type, so a true answer also shows that the handler saw the
            // posted message.
            request.SetBoolResult(request.GetType() == MTM_Init);
        });
    std::atomic<bool> answered{false};
    MovieThreaderMessage request(MTM_Init);
    std::thread player(
        [&]
        {
            mailbox.Post(request);
            answered = true;
        });
    // The main thread's idle loop, driven by hand.
    while (!mailbox.DoIdle())
        std::this_thread::sleep_for(1ms);
    // The thread uses the mailbox and the request by reference, so it must end before either goes
    // out of scope.
    player.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(request.GetBoolResult());
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    EXPECT_EQ(idleRequests_, 1);
}

TEST_F(MainThreadRequestTest, PosterThatHandlesInPlaceNeedsNoIdlePass)
{
    int handled = 0;
    MainThreadRequestMailbox mailbox([&](MovieThreaderMessage&) { ++handled; });
    MovieThreaderMessage request(MTM_Stop);
    // With true as second argument the handler runs on the posting thread. The plain int is
    // enough, since join puts the increment before the read.
    std::thread card([&] { mailbox.Post(request, true); });
    card.join();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(mailbox.DoIdle());
}

TEST_F(MainThreadRequestTest, EveryPosterOfAFamilyIsAnsweredInTurn)
{
    std::atomic<int> handled{0};
    MainThreadRequestMailbox mailbox(
        [&](MovieThreaderMessage& request)
        {
            request.SetBoolResult(true);
            ++handled;
        });
    MovieThreaderMessage requests[4] = {
        MovieThreaderMessage(MTM_GrabFrame), MovieThreaderMessage(MTM_GrabFrame),
        MovieThreaderMessage(MTM_GrabFrame), MovieThreaderMessage(MTM_GrabFrame)};
    std::thread posters[4];
    // i is captured by value; by reference, a thread could see the counter after the loop had
    // moved on.
    for (int i = 0; i < 4; ++i)
        posters[i] = std::thread([&, i] { mailbox.Post(requests[i]); });
    // A pass that found work is followed by another at once, and the sleep comes in when nothing
    // was pending.
    while (handled < 4)
        if (!mailbox.DoIdle())
            std::this_thread::sleep_for(1ms);
    for (std::thread& poster : posters)
        poster.join();
    for (const MovieThreaderMessage& request : requests)
        EXPECT_TRUE(request.GetBoolResult());
    EXPECT_EQ(idleRequests_, 4) << "one idle pass asked for per request";
    EXPECT_FALSE(mailbox.DoIdle());
}
} // namespace
