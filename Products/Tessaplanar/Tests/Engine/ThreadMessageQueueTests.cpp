/*
 * Checks a bounded message queue that hands messages to dispatchers by category: order, merging,
 * refusal when full, registration and the release of references. Test messages carry a tag and
 * count themselves while alive, and recorders turn what they are handed into strings, so delivery
 * and lifetime are checked apart. PushMessage takes over the caller's reference even when it
 * refuses the message, so tests create messages inline and never release them after a push. A
 * dispatch sends ordinary messages in push order and then the newest mergeable one for each
 * category and type.
 */
#include "LibBase/System/Debug/TQLog.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "ThreadMessage/ThreadMessageQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace TQ;

namespace
{

// Counts live messages so that a test sees every release.
int gLive = 0;
// The tag tells apart messages of equal category and type, which is how a test sees which one
// survived a merge.
class CountedMessage : public ThreadMessage
{
public:
    CountedMessage(ETHM_CATEGORY c, unsigned t, bool m, int tag) : ThreadMessage(c, t, m), tag(tag)
    {
        ++gLive;
    }
    ~CountedMessage() override { --gLive; }
    int tag;
};

// Records what it is handed as (category, type, tag).
class Recorder : public ThreadMessageDispatcher
{
public:
    // Keeps a reference to the list and the bare name pointer, so both must outlive the recorder.
    // The name is a prefix that tells recorders apart when they share one list.
    explicit Recorder(std::vector<std::string>& out, const char* name = "") : out_(out), name_(name) {}
    void DispatchMessage(ThreadMessage* m) override
    {
        // A message of another class gives null here and is recorded with tag -1.
        auto* c = dynamic_cast<CountedMessage*>(m);
        out_.push_back(std::string(name_) + std::to_string(m->category) + "/" + std::to_string(m->type) +
                       "#" + std::to_string(c ? c->tag : -1));
    }

private:
    std::vector<std::string>& out_;
    const char* name_;
};

class QueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A message leaked by an earlier test must not upset the counts of this one.
        gLive = 0;
        previous = TQLog::SetSink([this](const char*, int, const std::wstring& m) { log.push_back(m); });
    }
    void TearDown() override { TQLog::SetSink(previous); }
    // The result carries one reference, which belongs to the caller until it is pushed.
    CountedMessage* make(ETHM_CATEGORY c, unsigned t, bool merge, int tag)
    {
        return new CountedMessage(c, t, merge, tag);
    }
    std::vector<std::string> seen;
    std::vector<std::wstring> log;
    TQLog::Sink previous;
};

TEST_F(QueueTest, FullRingReleasesTheNewestAndKeepsTheQueuedOnesInOrder)
{
    ThreadMessageQueue q(256);
    Recorder r(seen);
    q.AddMessageDispatcher(1, r);
    // All 256 places can be filled; none is kept free to tell a full ring from an empty one.
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 8, false, i)));
    EXPECT_FALSE(q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 8, false, 256)));
    EXPECT_EQ(256, gLive) << "the refused message is released at once";
    q.DispatchMessages();
    ASSERT_EQ(256u, seen.size());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ("1/8#" + std::to_string(i), seen[size_t(i)]);
    EXPECT_EQ(0, gLive);
    EXPECT_TRUE(log.empty()) << "a full ring drops silently";
}

TEST_F(QueueTest, MergeableMessagesGoOutAfterTheOthersNewestPerKeyInKeyOrder)
{
    ThreadMessageQueue q(16);
    // Both write to the same list, so the order across categories can be seen as well.
    Recorder general(seen), canvas(seen);
    q.AddMessageDispatcher(1, general);
    q.AddMessageDispatcher(6, canvas);
    // Mouse moves (mergeable) mixed with options and a mergeable kind of a higher key.
    q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 7, true, 1));
    q.PushMessage(*make(ETHM_CATEGORY_CANVAS, 0, true, 10));
    q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 8, false, 2));
    q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 7, true, 3));
    q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 8, false, 4));
    q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 7, true, 5));
    q.DispatchMessages();
    // Tags 2 and 4 go first although 1 and 10 were pushed before them. Of tags 1, 3 and 5, which
    // share the key 1/7, only 5 is left, and 1/7 comes before 6/0 although tag 10 was pushed
    // earlier than tag 5.
    EXPECT_EQ((std::vector<std::string>{"1/8#2", "1/8#4", "1/7#5", "6/0#10"}), seen);
    EXPECT_EQ(0, gLive) << "the older mouse messages are released undelivered";

    // The next frame starts clean: no stale merge is delivered again.
    seen.clear();
    q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 8, false, 6));
    q.DispatchMessages();
    EXPECT_EQ((std::vector<std::string>{"1/8#6"}), seen);
}

TEST_F(QueueTest, OnlyTheMouseMessageOfTheCatalogueIsMergeable)
{
    std::vector<ThreadMessage*> all = {new ThreadMessage_General_OutputUpdate,
                                       new ThreadMessage_General_OutputGroupDisplaySettingsUpdate,
                                       new ThreadMessage_General_Group_Property,
                                       new ThreadMessage_General_RubberBand(ETHM_GENERAL_SELECTIONBOX),
                                       new ThreadMessage_General_EditorSpace,
                                       new ThreadMessage_General_OutputMouse,
                                       new ThreadMessage_General_Options,
                                       new ThreadMessage_General_OutputGroupUpdate,
                                       new ThreadMessage_VirtualScreen_General,
                                       new ThreadMessage_VirtualScreen_Grid,
                                       new ThreadMessage_OutputEditor_General,
                                       new ThreadMessage_SamplingEditor_General,
                                       new ThreadMessage_SamplingEditor_ShowAllVS,
                                       new ThreadMessage_Source_General,
                                       new ThreadMessage_Canvas_General};
    // Category and type of the message at the same index in the list above. The loop runs over
    // that list, so a message added there needs a row here at the same place.
    const int expected[][2] = {{1, 0}, {1, 2}, {1, 3}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9},
                               {2, 0}, {2, 1}, {3, 0}, {4, 0}, {4, 1}, {5, 0}, {6, 0}};
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ(expected[i][0], all[i]->category) << i;
        EXPECT_EQ(expected[i][1], all[i]->type) << i;
        // Index 5 is the mouse message, the row {1, 7}.
        EXPECT_EQ(i == 5, all[i]->mergeable) << i;
        // Release returns the references left, so zero shows that a fresh message has exactly one,
        // and it frees the message too.
        EXPECT_EQ(0, all[i]->Release());
    }
}

TEST_F(QueueTest, DispatcherRegistrationRules)
{
    ThreadMessageQueue q(8);
    std::vector<std::string> first, second;
    Recorder a(seen, "a:"), b(seen, "b:");
    q.AddMessageDispatcher(1, a);
    q.AddMessageDispatcher(1, a); // twice under one category: logged, delivered once
    q.AddMessageDispatcher(1, b);
    q.AddMessageDispatcher(2, a);
    q.AddMessageDispatcher(6, a);
    // Only the repeated registration writes a line; a second dispatcher for a category and the
    // same dispatcher under other categories are accepted silently.
    EXPECT_EQ(1u, log.size());
    q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 0, false, 1));
    q.PushMessage(*make(ETHM_CATEGORY_VIRTUALSCREEN, 0, false, 2));
    q.PushMessage(*make(ETHM_CATEGORY_SOURCE, 0, false, 3)); // nobody listens
    q.DispatchMessages();
    EXPECT_EQ((std::vector<std::string>{"a:1/0#1", "b:1/0#1", "a:2/0#2"}), seen);
    // The source message reached no dispatcher but is released like the others.
    EXPECT_EQ(0, gLive);

    seen.clear();
    q.RemoveMessageDispatcher(a); // every category at once
    q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 0, false, 4));
    // Only a was registered for this category, so this message now goes nowhere, while b still
    // gets the general one.
    q.PushMessage(*make(ETHM_CATEGORY_CANVAS, 0, false, 5));
    q.DispatchMessages();
    EXPECT_EQ((std::vector<std::string>{"b:1/0#4"}), seen);
    log.clear();
    q.RemoveMessageDispatcher(a);
    EXPECT_EQ(1u, log.size()) << "removing a dispatcher that is not registered is logged";
}

TEST_F(QueueTest, DiscardAndDestructionReleaseEverything)
{
    {
        // The inner block ends the queue's life before the last check, which is about its
        // destructor.
        ThreadMessageQueue q(4);
        q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 8, false, 1));
        q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 7, true, 2));
        q.DiscardAllMessages();
        EXPECT_EQ(0, gLive);
        EXPECT_EQ(nullptr, q.PopMessage());
        // The ring wraps: indexes keep going round after the discard.
        for (int round = 0; round < 3; ++round)
        {
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 8, false, i)));
            // Twelve messages pass through four places in these rounds, so each round can fill up
            // only if the discard before it gave every place back.
            EXPECT_EQ(4u, q.GetQueuedCount());
            q.DiscardAllMessages();
        }
        // Left in the queue on purpose, so that the destructor has something to release.
        q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 8, false, 9));
    }
    EXPECT_EQ(0, gLive) << "the destructor releases what is still queued";
}

// A receiver that throws ends the dispatch (the frame catches it); the message it was handed is
// released all the same, and the messages behind it wait in the ring for the next dispatch.
TEST_F(QueueTest, AThrowingReceiverLosesNoMessage)
{
    struct Thrower : ThreadMessageDispatcher
    {
        void DispatchMessage(ThreadMessage* m) override
        {
            // The cast needs no check because this test pushes nothing but CountedMessage objects.
            if (static_cast<CountedMessage*>(m)->tag == 2)
                throw std::runtime_error("receiver failed");
        }
    } thrower;
    Recorder recorder(seen);
    ThreadMessageQueue q(8);
    q.AddMessageDispatcher(ETHM_CATEGORY_GENERAL, recorder);
    // Registered after the recorder, so the recorder has already noted tag 2 when this one throws.
    q.AddMessageDispatcher(ETHM_CATEGORY_GENERAL, thrower);
    for (int tag : {1, 2, 3})
        q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 8, false, tag));
    q.PushMessage(*make(ETHM_CATEGORY_GENERAL, 7, true, 4));
    EXPECT_THROW(q.DispatchMessages(), std::runtime_error);
    // Tag 1 was delivered and released and tag 2 was released during the throw, which leaves tags
    // 3 and 4.
    EXPECT_EQ(2, gLive) << "the thrown-on message is released";
    q.DispatchMessages();
    // Tag 2 appears once: the second dispatch goes on with tag 3 and does not repeat the message
    // that failed.
    EXPECT_EQ((std::vector<std::string>{"1/8#1", "1/8#2", "1/8#3", "1/7#4"}), seen);
    EXPECT_EQ(0, gLive);
}

// A message that a receiver keeps (AddRef) outlives the dispatch; payloads go with the last release.
TEST_F(QueueTest, PayloadReferencesAreReleasedWithTheMessage)
{
    boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput> output(new TQ::GPU::DisplaySettingsOutput);
    auto* m = new ThreadMessage_General_OutputGroupDisplaySettingsUpdate;
    m->outputs.push_back(output);
    m->outputs.push_back(output);
    // Taken after both entries were added, so it already includes the two references held by the
    // message.
    const int before = int(output->GetRefCount());
    m->AddRef();
    // One reference to the message is left, so its payload must still be held.
    EXPECT_EQ(1, m->Release());
    EXPECT_EQ(before, int(output->GetRefCount()));
    EXPECT_EQ(0, m->Release());
    // The same output was listed twice and each entry held its own reference, so the count falls
    // by two.
    EXPECT_EQ(before - 2, int(output->GetRefCount()));
}

} // namespace
