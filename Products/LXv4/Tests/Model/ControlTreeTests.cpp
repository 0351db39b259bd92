/*
 * Checks how values travel from source channels to the leaves of the control tree and on to
 * observers, and how a control variable and its channel keep each other up to date. Setting a
 * value with notification marks a leaf or channel, and observers hear of it at the next Trigger,
 * which for the tree is a walk from the root. A leaf that follows a source takes the value as soon
 * as the source is triggered, but announces it in the next walk. Learn mode holds back both steps.
 */
#include "ModelTestSupport.h"

#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/ControlVariable.h"
#include "Model/Mappings/NodeMapping.h"

namespace
{
using namespace modeltest;

// Lets a test switch learn mode on and off in mid-run; 0 means off.
class LearnHost : public TestHost
{
public:
    int GetMappingEditionMode() override { return learn; }
    int learn = 0;
};

// Counts calls from any observable, but keeps a value only when the caller is a channel. The start
// value -2 lies outside the values used here, including the -1 of a reset without default, so it
// shows that no channel has called.
class Counter : public Observer
{
public:
    void ObserverUpdate(Observable& observable, ObservableData*) override
    {
        ++calls;
        if (auto* channel = dynamic_cast<Channel*>(&observable))
            last = channel->GetValue();
    }
    int calls = 0;
    float last = -2.0f;
};

class ControlTreeTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Installed after the base SetUp, so that this host is the one the tests run with.
        host = new LearnHost();
        ModelHost::Install(host);
    }
    ControlRoom& room() { return *ControlRoom::Instance(); }
    void Walk() { room().GetRoot().Trigger(); }
    LearnHost* host = nullptr;
};

TEST_F(ControlTreeTest, GetControlNodeMakesEveryLevelAndOneLeafAtItsPath)
{
    // Makes the plain branch first, so that the cases can meet an existing parent and existing
    // plain nodes.
    room().GetRoot().FindChild(L"/layer/3", true);
    struct Case
    {
        const wchar_t* path;
        bool leaf;
    };
    const Case cases[] = {
        {L"/layer/3/PLAYSTOP", true},    // parent exists
        {L"/newbranch/a/b/LEAF", true},  // three missing levels
        {L"/layer/3/PLAYSTOP/X", false}, // below a leaf
        {L"/layer", false},              // an existing plain node
        {L"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Narrow(c.path));
        AssignableControlNode* node = room().GetControlNode(c.path);
        ASSERT_EQ(node != nullptr, c.leaf);
        if (!node)
            continue;
        EXPECT_EQ(node->GetPath(), c.path);
        // Looking up with false makes nothing, so finding the node proves that it hangs in the
        // tree at its own path.
        EXPECT_EQ(room().GetRoot().FindChild(c.path, false), node);
        EXPECT_EQ(room().GetControlNode(c.path), node);
        EXPECT_EQ(node->GetKind(), 1);
        EXPECT_EQ(node->GetParent()->GetKind(), 0);
    }
    // The missing levels were made once each, not again by the second lookup.
    EXPECT_EQ(room().GetRoot().FindChild(L"/newbranch/a", false)->GetChildCount(), 1);
}

TEST_F(ControlTreeTest, WalkAnnouncesEachMarkedLeafOnceWithItsLatestValue)
{
    AssignableControlNode* leaf = room().GetControlNode(L"/layer/8/TRANSPARENCY");
    Counter counter;
    leaf->AddObserver(counter);
    // Two changes before a walk are merged: observers get one call with 0.75 and never see 0.25.
    // The walk also clears the mark, so the second one is silent.
    leaf->SetValue(0.25f, true);
    leaf->SetValue(0.75f, true);
    EXPECT_EQ(counter.calls, 0);
    Walk();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_FLOAT_EQ(counter.last, 0.75f);
    Walk();
    EXPECT_EQ(counter.calls, 1);

    // A followed source reaches the leaf at once and its observers in the next walk.
    TestSource source;
    Channel* knob = source.GetChannel(L"knob");
    knob->SetValue(0.5f, true);
    // Following a source takes over its present value at once, without waiting for a trigger.
    ASSERT_EQ(leaf->SetSourceChannel(L"test:0:knob"), knob);
    EXPECT_FLOAT_EQ(leaf->GetValue(), 0.5f);
    knob->SetValue(0.9f, true);
    knob->SetTriggerSource(TriggerSourceContinuous);
    knob->Trigger();
    EXPECT_FLOAT_EQ(leaf->GetValue(), 0.9f);
    EXPECT_EQ(leaf->GetTriggerSource(), TriggerSourceContinuous);
    // The leaf has already gone through 0.5 and 0.9, yet its observer has heard nothing new; the
    // walk below reports both changes in one call.
    EXPECT_EQ(counter.calls, 1);
    Walk();
    EXPECT_EQ(counter.calls, 2);
    // Only the first two colons separate class and number from the name, so "nothing:here:" is one
    // channel name. An unknown class gives null and also drops the source followed until then.
    EXPECT_EQ(leaf->SetSourceChannel(L"test:0:nothing:here:"), source.GetChannel(L"nothing:here:"));
    EXPECT_EQ(leaf->SetSourceChannel(L"nosuchclass:0:x"), nullptr);
    EXPECT_EQ(leaf->GetSourceChannel(), nullptr);
    leaf->RemoveObserver(counter);
}

TEST_F(ControlTreeTest, LearnModeDropsSourceUpdatesAndAnnouncesNothing)
{
    AssignableControlNode* leaf = room().GetControlNode(L"/layer/1/PLAYSTOP");
    Counter counter;
    leaf->AddObserver(counter);
    TestSource source;
    Channel* pad = source.GetChannel(L"pad");
    leaf->SetSourceChannel(L"test:0:pad");
    // Marks the leaf before learn mode begins. The mark survives the silent walk and is announced
    // once the mode is off, with 0.3; the pad's 1.0 is lost and not made up for later.
    leaf->SetValue(0.3f, true);
    host->learn = 1;
    pad->SetValue(1.0f, true);
    pad->Trigger();
    EXPECT_FLOAT_EQ(leaf->GetValue(), 0.3f);
    Walk();
    EXPECT_EQ(counter.calls, 0);
    host->learn = 0;
    Walk();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_FLOAT_EQ(counter.last, 0.3f);
    leaf->SetSourceChannel(L"");
    leaf->RemoveObserver(counter);
}

TEST_F(ControlTreeTest, ResetValueWithoutADefaultPutsMinusOneIntoTheChannel)
{
    AssignableControlNode* leaf = room().GetControlNode(L"/audio/VOLUME");
    leaf->SetValue(0.4f, true);
    leaf->ResetValue();
    EXPECT_FLOAT_EQ(leaf->GetValue(), -1.0f);
    leaf->SetDefaultValue(0.5f);
    leaf->ResetValue();
    EXPECT_FLOAT_EQ(leaf->GetValue(), 0.5f);
}

TEST_F(ControlTreeTest, IntegerRangesMapFromTheMinimumAndBack)
{
    struct Case
    {
        int minimum, maximum;
        float channel;
        int value;  // the channel value as an integer
        float back; // `value` as a channel value again
    };
    // The integer is the minimum plus the truncated share of the span: 0.999 of 0..100 is 99.9, so
    // 99, and back 0.99. For -8..8 at 0.25 it is -8 + 4 = -4. An empty span such as 5..5 gives 0
    // back instead of dividing by zero, and the full int range has to end at its maximum although
    // a float rounds that up past it.
    const Case cases[] = {
        {0, 100, 1.0f, 100, 1.0f}, {0, 100, 0.5f, 50, 0.5f}, {0, 100, 0.999f, 99, 0.99f},
        {10, 20, 0.0f, 10, 0.0f},  {10, 20, 0.5f, 15, 0.5f}, {10, 20, 1.0f, 20, 1.0f},
        {-8, 8, 0.25f, -4, 0.25f}, {5, 5, 0.7f, 5, 0.0f},    {0, 2147483647, 1.0f, 2147483647, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " at " +
                     std::to_string(c.channel));
        ControlVariable variable(L"V", 1, PropertyGroup_Visual, c.minimum, c.maximum, c.minimum, L"V");
        Channel channel(L"c");
        variable.Attach(channel);
        channel.SetValue(c.channel, true);
        channel.Trigger();
        EXPECT_EQ(variable.GetInt(), c.value);
        EXPECT_FLOAT_EQ(variable.convertFromIntToFloat(c.value), c.back);
        // The channel then holds the integer's own position: after 0.999 it reads 0.99.
        variable.SetInt(c.value);
        EXPECT_NEAR(channel.GetValue(), c.back, 1e-6);
    }
}

TEST_F(ControlTreeTest, AttachedFloatVariableMovesItsChannelSilentlyAndFollowsItOnce)
{
    ControlVariable variable(L"V", 1, PropertyGroup_Visual, 0.0f, L"V");
    Channel channel(L"c");
    Counter onChannel, onVariable;
    variable.Attach(channel);
    channel.AddObserver(onChannel);
    variable.AddObserver(onVariable);
    // Setting the variable tells its own observers at once and moves the channel without marking
    // it, so the Trigger below has nothing to announce. Otherwise each change would come back to
    // the variable as news.
    variable.SetFloat(0.6f);
    EXPECT_FLOAT_EQ(channel.GetValue(), 0.6f);
    EXPECT_EQ(onVariable.calls, 1);
    channel.Trigger();
    EXPECT_EQ(onChannel.calls, 0);

    channel.SetValue(0.2f, true);
    channel.Trigger();
    EXPECT_FLOAT_EQ(variable.GetFloat(), 0.2f);
    EXPECT_EQ(onVariable.calls, 2);
    EXPECT_EQ(onChannel.calls, 1);
    // Nothing echoed back into the channel.
    channel.Trigger();
    EXPECT_EQ(onChannel.calls, 1);
    EXPECT_EQ(onVariable.calls, 2);
    channel.RemoveObserver(onChannel);
    variable.RemoveObserver(onVariable);
}

TEST_F(ControlTreeTest, FortyFirstObserverOfAVariableIsRefusedWithALogLine)
{
    ControlVariable variable(L"SPEED", 1, PropertyGroup_Visual, 0.0f, L"Speed");
    // All 41 are made up front, because observers are registered by address and a growing vector
    // would move them.
    std::vector<Counter> counters(41);
    for (Counter& c : counters)
        variable.AddObserver(c);
    EXPECT_EQ(variable.GetObserverCount(), 40);
    EXPECT_TRUE(trace_->Contains(L"Variable SPEED: already 40 observers, one more refused"));
    variable.SetFloat(0.5f);
    // Index 39 is the fortieth and last one accepted; the refused one after it never gets a call.
    EXPECT_EQ(counters[39].calls, 1);
    EXPECT_EQ(counters[40].calls, 0);
    for (Counter& c : counters)
        variable.RemoveObserver(c);
}
} // namespace
