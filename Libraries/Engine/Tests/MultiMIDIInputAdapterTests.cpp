#include <gtest/gtest.h>

#include <vector>

#include "Controllers/ChannelMergerAdapter.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Midi/VirtualMidi.h"
#include "Services/ControllerService.h"
#include "Services/MidiDevice.h"
#include "Services/OSXMidiService.h"

using PlatformMidi::VirtualMidi;

namespace
{
class Sniffer : public MidiSniffer
{
public:
    void OnMidiEvent(MidiEvent& e) override { statuses.push_back(e.status); }
    std::vector<int> statuses;
};

// Two virtual sources, the MIDI service over them and the "all" adapter starting both.
class MultiMidiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Virtual);
        a = VirtualMidi::CreateSource("A");
        b = VirtualMidi::CreateSource("B");
        MidiService::Install(new OSXMidiService);
        adapter = MultiMIDIInputAdapter::Instance();
        adapter->Init();
    }
    void TearDown() override
    {
        T_Singleton<MultiMIDIInputAdapter>::Reset();
        MidiService::Uninstall();
        VirtualMidi::Reset();
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Default);
    }
    void Tick(double now) { ControllerService::Instance()->Trigger(now); }
    void Feed(PlatformMidi::UniqueId src, std::vector<std::uint8_t> bytes)
    {
        VirtualMidi::FeedPacket(src, bytes);
        VirtualMidi::Flush();
    }

    PlatformMidi::UniqueId a = 0, b = 0;
    MultiMIDIInputAdapter* adapter = nullptr;
};
} // namespace

TEST_F(MultiMidiTest, AllAddressMergesTheSameSelectorOverEveryInput)
{
    Channel* note = ControllerService::Instance()->GetChannel(L"midi:all:0:note:60");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(ControllerService::Instance()->GetChannel(L"midi:all:0:note:60"), note);
    Feed(a, {0x90, 60, 100});
    Tick(1.0);
    EXPECT_EQ(note->GetValue(), 1.0f);
    Feed(a, {0x80, 60, 0});
    Tick(1.03);
    EXPECT_EQ(note->GetValue(), 0.0f);
    Feed(b, {0x90, 60, 100});
    Tick(1.06);
    EXPECT_EQ(note->GetValue(), 1.0f) << "the second input reaches the same merged channel";
}

TEST_F(MultiMidiTest, AMadeAdapterHearsTheInputsWithoutAChangeOfThePreferences)
{
    T_Singleton<MultiMIDIInputAdapter>::Reset();
    adapter = MultiMIDIInputAdapter::Instance();
    ASSERT_TRUE(adapter->Init());
    Channel* note = ControllerService::Instance()->GetChannel(L"midi:all:0:note:62");
    ASSERT_NE(note, nullptr);
    Feed(b, {0x90, 62, 100});
    Tick(1.0);
    EXPECT_EQ(note->GetValue(), 1.0f);
}

// An input the preferences turn off is not opened at all, not opened and closed again.
TEST_F(MultiMidiTest, AnInputTheFilterLeavesOffIsNeverStarted)
{
    T_Singleton<MultiMIDIInputAdapter>::Reset();
    adapter = MultiMIDIInputAdapter::Instance();
    adapter->SetEnabledFilter([](MidiDevice& d) { return std::wstring(d.GetName()) != L"B"; });
    ASSERT_TRUE(adapter->Init());
    int running = 0;
    std::vector<std::wstring> off;
    I_Iterator<MidiDevice>* it = MidiService::Instance()->GetMidiInIterator();
    for (; !it->IsDone(); it->Next())
        if (it->CurrentItem()->IsRunning())
            ++running;
        else
            off.push_back(it->CurrentItem()->GetName());
    delete it;
    EXPECT_EQ(running, 1);
    EXPECT_EQ(off, std::vector<std::wstring>{L"B"});
    Channel* note = ControllerService::Instance()->GetChannel(L"midi:all:0:note:62");
    Feed(b, {0x90, 62, 100});
    Tick(1.0);
    EXPECT_EQ(note->GetValue(), 0.0f);
    Feed(a, {0x90, 62, 100});
    Tick(1.03);
    EXPECT_EQ(note->GetValue(), 1.0f);
}

TEST_F(MultiMidiTest, DisabledInputsLeaveTheMergedChannels)
{
    Channel* cc = ControllerService::Instance()->GetChannel(L"midi:all:0:cc:7");
    adapter->SetEnabledFilter([](MidiDevice& d) { return std::wstring(d.GetName()) != L"B"; });
    adapter->OnPreferencesChanged();
    Feed(b, {0xB0, 7, 127});
    Tick(1.0);
    EXPECT_EQ(cc->GetValue(), 0.0f);
    Feed(a, {0xB0, 7, 63});
    Tick(1.03);
    EXPECT_FLOAT_EQ(cc->GetValue(), 0.5f);
    adapter->SetEnabledFilter(nullptr);
    adapter->OnPreferencesChanged();
    Feed(b, {0xB0, 7, 127});
    Tick(1.06);
    EXPECT_FLOAT_EQ(cc->GetValue(), 1.0f);
}

TEST_F(MultiMidiTest, SniffersHearEveryRunningInput)
{
    Sniffer s;
    adapter->AddSniffer(s);
    Feed(a, {0x90, 1, 1});
    Feed(b, {0xE0, 0, 64});
    Tick(1.0);
    EXPECT_EQ(s.statuses.size(), 2u);
    adapter->RemoveSniffer(s);
    Feed(a, {0x90, 1, 1});
    Tick(1.03);
    EXPECT_EQ(s.statuses.size(), 2u);
}
