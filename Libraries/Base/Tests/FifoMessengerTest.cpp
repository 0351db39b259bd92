/*
 * Checks a bounded ring that passes message pointers in order, first on one thread and then
 * between a producer and a consumer. The ring hands back the very pointer it was given, so a
 * message must stay alive until it is popped. A full ring refuses a push instead of waiting, which
 * leaves any retry to the caller.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Framework/FifoMessenger.h"

namespace
{
struct Numbered : Message
{
    explicit Numbered(int v) : value(v) {}
    int value;
};
} // namespace

TEST(FifoMessengerTest, FullRingRefusesUntilOneMessageIsTakenAndKeepsOrder)
{
    FifoMessenger ring(4);
    std::vector<Numbered> messages;
    // All messages are created before any address is taken, because a growing vector may move its
    // elements.
    for (int i = 0; i < 6; ++i)
        messages.emplace_back(i);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ring.PushMessage(&messages[i]));
    EXPECT_FALSE(ring.PushMessage(&messages[4]));
    // Looking at the first message does not remove it; the pop that follows returns the same one.
    EXPECT_EQ(ring.GetFirstMessage(), &messages[0]);
    EXPECT_EQ(ring.PopMessage(), &messages[0]);
    EXPECT_TRUE(ring.PushMessage(&messages[4]));
    // One pop freed one slot, and message 4 took it. The ring now holds 1 to 4, so 5 is refused.
    EXPECT_FALSE(ring.PushMessage(&messages[5]));
    std::vector<int> out;
    while (Message* m = ring.PopMessage())
        out.push_back(static_cast<Numbered*>(m)->value);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ring.PopMessage(), nullptr);
    EXPECT_EQ(ring.GetFirstMessage(), nullptr);
}

TEST(FifoMessengerTest, HandsEveryMessageOverBetweenTwoThreadsInOrder)
{
    FifoMessenger ring(16);
    const int count = 20000;
    std::thread producer(
        [&]
        {
            for (int i = 0; i < count; ++i)
            {
                auto* m = new Numbered(i);
                while (!ring.PushMessage(m))
                    std::this_thread::yield();
            }
        });
    int expected = 0;
    while (expected < count)
    {
        Message* m = ring.PopMessage();
        if (!m)
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(static_cast<Numbered*>(m)->value, expected);
        // Ownership travels with the pointer: the producer allocates and the consumer deletes.
        delete m;
        ++expected;
    }
    producer.join();
}

TEST(FifoMessengerTest, NullMessageIsRefusedAndZeroCountMeansOneSlot)
{
    FifoMessenger ring(0);
    EXPECT_EQ(ring.GetCount(), 1);
    EXPECT_FALSE(ring.PushMessage(nullptr));
    Numbered m(1);
    EXPECT_TRUE(ring.PushMessage(&m));
    EXPECT_FALSE(ring.PushMessage(&m));
}
