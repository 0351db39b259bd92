#include <gtest/gtest.h>

#include <vector>

#include "InputTestSupport.h"
#include "Services/MidiChannel.h"
#include "Services/MidiDevice.h"

using inputtest::RecordingObserver;

namespace
{
class TestMidiDevice : public MidiDevice
{
public:
    TestMidiDevice() : MidiDevice(L"test") {}
    bool Init() override { return true; }
    void Close() override {}
    bool Start() override
    {
        running_ = true;
        return true;
    }
    void Stop() override { running_ = false; }

    void Send(int status, int d1, int d2) { QueueEvent(*new MidiEvent(status, d1, d2)); }
    MidiChannel* Get(const wchar_t* selector) { return static_cast<MidiChannel*>(GetChannel(selector)); }
};

class Sniffer : public MidiSniffer
{
public:
    void OnMidiEvent(MidiEvent& e) override { events.push_back({e.status, e.data1, e.data2}); }
    std::vector<std::vector<int>> events;
};

class MidiDeviceTest : public ::testing::Test
{
protected:
    TestMidiDevice dev;
    double now = 10.0;
    void Tick()
    {
        dev.Trigger(now);
        now += 0.03;
    }
};
} // namespace

TEST_F(MidiDeviceTest, RejectsInvalidSelectors)
{
    for (const wchar_t* selector :
         {L"16:note:1", L"0:cc:128", L"0:xyz:1", L"0", L"-1:note:1", L"0:note:-1", L"0:note:1e3"})
        EXPECT_EQ(dev.GetChannel(selector), nullptr) << std::wstring(selector).size();
}

TEST_F(MidiDeviceTest, GrammarSelectsTableSlots)
{
    MidiChannel* note0 = dev.Get(L"0:note");
    EXPECT_STREQ(note0->GetName(), L"0:note") << "named by the selector as received";
    EXPECT_EQ(dev.Get(L"0:note:0"), note0);
    EXPECT_EQ(dev.Get(L"x:note:0"), note0) << "a channel field without a number reads as 0";
    EXPECT_NE(dev.Get(L"omni:pb"), nullptr);
    EXPECT_NE(dev.Get(L"omni:pb"), dev.Get(L"0:pb"));
    EXPECT_EQ(dev.Get(L"3:pb:99"), dev.Get(L"3:pb")) << "the number is ignored for pitch bend";
    EXPECT_EQ(dev.Get(L" 2:cc:7.9"), dev.Get(L"2:cc:7")) << "numbers are truncated, blanks skipped";
}

TEST_F(MidiDeviceTest, ControllerModifiersApplyOnEveryRequest)
{
    MidiChannel* c = dev.Get(L"0:cc:7");
    EXPECT_EQ(c->GetTriggerSource(), TriggerSourceContinuous);
    EXPECT_EQ(dev.Get(L"0:cc+*:7"), c);
    EXPECT_EQ(c->GetControllerType(), MidiControllerRelativeTwos);
    EXPECT_TRUE(c->IsCircular());
    EXPECT_EQ(dev.Get(L"0:cc|:7"), c);
    EXPECT_EQ(c->GetControllerType(), MidiControllerAbsolute14);
    EXPECT_TRUE(c->IsHiRes());
    EXPECT_FALSE(c->IsCircular());
    struct
    {
        const wchar_t* selector;
        MidiControllerType type;
        bool circular;
    } cases[] = {
        {L"0:cc-:7", MidiControllerRelativeSign, false},    {L"0:cc-*:7", MidiControllerRelativeSign, true},
        {L"0:cc_:7", MidiControllerRelativeInvSign, false}, {L"0:cc=:7", MidiControllerRelativeOffset, false},
        {L"0:cc*:7", MidiControllerRelativeTwos, true},     {L"0:ccx:7", MidiControllerAbsolute, false}};
    for (auto& k : cases)
    {
        dev.Get(k.selector);
        EXPECT_EQ(c->GetControllerType(), k.type);
        EXPECT_EQ(c->IsCircular(), k.circular);
    }
}

TEST_F(MidiDeviceTest, ToggleIsDecidedWhenTheNoteChannelIsCreated)
{
    MidiChannel* plain = dev.Get(L"0:note:60");
    EXPECT_EQ(dev.Get(L"0:note+:60"), plain);
    EXPECT_FALSE(plain->IsToggle());
    MidiChannel* toggle = dev.Get(L"0:note+:61");
    EXPECT_TRUE(toggle->IsToggle());
    EXPECT_EQ(dev.Get(L"0:note:61"), toggle);
}

TEST_F(MidiDeviceTest, AbsoluteControllerValues)
{
    MidiChannel* c = dev.Get(L"0:cc:7");
    MidiChannel* omni = dev.Get(L"omni:cc:7");
    struct
    {
        int v;
        float expected;
    } cases[] = {{0, 0.0f}, {1, 0.015625f}, {63, 0.5f}, {127, 1.0f}};
    for (auto& k : cases)
    {
        dev.Send(0xB0, 7, k.v);
        Tick();
        EXPECT_FLOAT_EQ(c->GetValue(), k.expected) << k.v;
        EXPECT_FLOAT_EQ(omni->GetValue(), k.expected) << k.v;
    }
}

TEST_F(MidiDeviceTest, RelativeControllersStepWrapOrStop)
{
    struct
    {
        const wchar_t* selector;
        float start;
        int v;
        float expected;
    } cases[] = {
        {L"0:cc+:1", 0.5f, 1, 0.5f + 1 / 127.0f},
        {L"0:cc+:2", 0.5f, 127, 0.5f - 1 / 127.0f},
        {L"0:cc+:3", 1.0f, 1, 1.0f},
        {L"0:cc*:4", 1.0f, 1, 1 / 127.0f},
        {L"0:cc-:5", 0.5f, 66, 0.5f - 2 / 127.0f},
        {L"0:cc_:6", 0.5f, 3, 0.5f - 3 / 127.0f},
        {L"0:cc_:8", 0.5f, 66, 0.5f + 2 / 127.0f},
        {L"0:cc=:9", 0.5f, 60, 0.5f - 4 / 127.0f},
        {L"0:cc=:10", 0.5f, 0, 0.5f},
        {L"0:cc-*:11", 0.0f, 65, 1.0f - 1 / 127.0f},
    };
    for (auto& k : cases)
    {
        MidiChannel* c = dev.Get(k.selector);
        c->SetValue(k.start, false);
        long long number = std::wcstol(std::wcsrchr(k.selector, L':') + 1, nullptr, 10);
        dev.Send(0xB0, static_cast<int>(number), k.v);
        Tick();
        EXPECT_NEAR(c->GetValue(), k.expected, 1e-6) << number;
    }
}

TEST_F(MidiDeviceTest, HiResControllerJoinsHighAndLowParts)
{
    MidiChannel* c = dev.Get(L"0:cc|:7");
    dev.Send(0xB0, 7, 64);
    Tick();
    EXPECT_FLOAT_EQ(c->GetValue(), 8193.0f / 16384.0f);
    dev.Send(0xB0, 39, 1);
    Tick();
    EXPECT_FLOAT_EQ(c->GetValue(), 8194.0f / 16384.0f);
    // Low part first, then high part.
    MidiChannel* d = dev.Get(L"1:cc|:10");
    dev.Send(0xB1, 42, 5);
    dev.Send(0xB1, 10, 2);
    Tick();
    EXPECT_FLOAT_EQ(d->GetValue(), (2 * 128 + 5 + 1) / 16384.0f);
}

TEST_F(MidiDeviceTest, NotesNotifyDuringTheDrainControllersCoalesce)
{
    MidiChannel* note = dev.Get(L"0:note:60");
    MidiChannel* cc = dev.Get(L"0:cc:1");
    RecordingObserver noteObs, ccObs;
    note->AddObserver(noteObs);
    cc->AddObserver(ccObs);
    dev.Send(0x90, 60, 100);
    dev.Send(0x80, 60, 0);
    dev.Send(0xB0, 1, 10);
    dev.Send(0xB0, 1, 127);
    Tick();
    EXPECT_EQ(noteObs.values, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(ccObs.values, (std::vector<float>{1.0f}));
    note->RemoveObserver(noteObs);
    cc->RemoveObserver(ccObs);
}

TEST_F(MidiDeviceTest, NoteOnRules)
{
    MidiChannel* plain = dev.Get(L"2:note:40");
    MidiChannel* toggle = dev.Get(L"2:note+:41");
    dev.Send(0x92, 40, 90);
    dev.Send(0x92, 41, 90);
    Tick();
    EXPECT_EQ(plain->GetValue(), 1.0f);
    EXPECT_EQ(toggle->GetValue(), 1.0f);
    dev.Send(0x92, 40, 0); // note-on with velocity 0
    dev.Send(0x92, 41, 0);
    dev.Send(0x82, 41, 0);
    Tick();
    EXPECT_EQ(plain->GetValue(), 0.0f);
    EXPECT_EQ(toggle->GetValue(), 1.0f);
    dev.Send(0x92, 41, 90);
    Tick();
    EXPECT_EQ(toggle->GetValue(), 0.0f);
    EXPECT_EQ(toggle->GetTriggerSource(), TriggerSourceDiscrete);
}

TEST_F(MidiDeviceTest, PitchBendAndAftertouch)
{
    MidiChannel* pb = dev.Get(L"3:pb");
    MidiChannel* omniPb = dev.Get(L"omni:pb");
    MidiChannel* at = dev.Get(L"3:at:60");
    MidiChannel* cat = dev.Get(L"3:cat");
    dev.Send(0xE3, 0, 64);
    dev.Send(0xA3, 60, 127);
    dev.Send(0xD3, 0x40, 0);
    Tick();
    EXPECT_FLOAT_EQ(pb->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(omniPb->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(at->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(cat->GetValue(), 64 / 127.0f);
    dev.Send(0xE3, 127, 127);
    Tick();
    EXPECT_FLOAT_EQ(pb->GetValue(), 1.0f);
}

TEST_F(MidiDeviceTest, ActivityFollowsEventsButNotClock)
{
    MidiChannel* activity = dev.Get(L"omni:activity");
    MidiChannel* ch0 = dev.Get(L"0:activity");
    dev.Send(0xF8, 0, 0);
    Tick();
    EXPECT_EQ(activity->GetValue(), 0.0f) << "clock alone never lights activity";
    dev.Send(0x90, 1, 1);
    Tick();
    EXPECT_EQ(activity->GetValue(), 1.0f);
    EXPECT_EQ(ch0->GetValue(), 1.0f);
    now += 0.25;
    Tick();
    EXPECT_EQ(activity->GetValue(), 0.0f);
    EXPECT_EQ(ch0->GetValue(), 0.0f);
}

TEST_F(MidiDeviceTest, SniffersHearEveryEventAndDeactivationKeepsTheQueue)
{
    Sniffer s;
    dev.AddSniffer(s);
    dev.setActive(false);
    dev.Send(0x91, 5, 6);
    dev.Send(0xF0 | 0x08, 0, 0);
    Tick();
    EXPECT_TRUE(s.events.empty());
    EXPECT_EQ(dev.GetQueuedEventCount(), 2);
    dev.setActive(true);
    Tick();
    EXPECT_EQ(s.events, (std::vector<std::vector<int>>{{0x91, 5, 6}, {0xF8, 0, 0}}));
    dev.RemoveSniffer(s);
}

TEST_F(MidiDeviceTest, BoundedQueueDropsTheOldestWithOneLogLine)
{
    inputtest::ScopedTrace trace;
    dev.setActive(false);
    const int extra = 100;
    for (int i = 0; i < MidiDevice::kMaxQueuedEvents + extra; ++i)
        dev.Send(0xB0, i % 128, (i / 128) % 128);
    EXPECT_EQ(dev.GetQueuedEventCount(), MidiDevice::kMaxQueuedEvents);
    EXPECT_EQ(trace.trace->Lines().size(), 1u);
    Sniffer s;
    dev.AddSniffer(s);
    dev.setActive(true);
    Tick();
    ASSERT_EQ(s.events.size(), static_cast<size_t>(MidiDevice::kMaxQueuedEvents));
    EXPECT_EQ(s.events.front()[1], extra % 128) << "the oldest events were dropped";
    dev.RemoveSniffer(s);
}

TEST_F(MidiDeviceTest, ReceptorsGetSystemExclusiveMessagesInOrder)
{
    struct Receptor : MidiReceptor
    {
        std::vector<int> lengths;
        void ProcessMessage(void*, int length) override { lengths.push_back(length); }
    } a, b;
    dev.AddReceptor(a);
    dev.AddReceptor(b);
    unsigned char msg[] = {0xF0, 1, 2, 0xF7};
    dev.ProcessLongMessage(msg, 4);
    dev.RemoveReceptor(a);
    dev.ProcessLongMessage(msg, 4);
    EXPECT_EQ(a.lengths, (std::vector<int>{4}));
    EXPECT_EQ(b.lengths, (std::vector<int>{4, 4}));
    dev.RemoveReceptor(b);
}
