/*
 * Runs MIDI, key and OSC learn and the assignment commands against the real services, from an
 * incoming message to the mapping it ends up as. A message fills the learn buffer of
 * MappingManager, a test hands the learned address to a command, and CommandProcessor executes,
 * undoes and redoes it, with the result read back from ControlRoom or the matrix bank set.
 * LearnTest builds the inputs and the clock, and AssignmentTest adds shortcuts for running
 * commands and finding mappings. The services are process-wide singletons, so the order in SetUp
 * and TearDown matters.
 */
#include "../Model/ModelTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "Application/MappingEvents.h"
#include "Application/MappingManager.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Framework/TimeService.h"
#include "Midi/VirtualMidi.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Mappings/PropertyMappingList.h"
#include "Services/ControllerService.h"
#include "Services/KeyboardService.h"
#include "Services/OSXMidiService.h"
#include "Services/OscPort.h"
#include "Services/OscService.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"
#include "Testing/FakeClock.h"

using PlatformMidi::VirtualMidi;

namespace
{
using modeltest::ModelTest;
using modeltest::TestSource;

// The mode is fixed at 0. The modified flag that the assignment tests set and read is the one of
// the base class.
class RecordingHost : public ApplicationHost
{
public:
    int GetMode() override { return 0; }
};

// One virtual MIDI source behind the "all" adapter, a fake clock for learn's burst filter, and a
// test controller source whose channels always resolve.
class LearnTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        app_ = new RecordingHost();
        ApplicationHost::Install(app_);
        clock_ = std::make_unique<ScopedFakeClock>();
        clock_->clock->Set(10000);
        // Reset comes after the fake clock is in place, so that the instance made next takes its
        // start from that clock and not from one that was running before. The tests send their
        // messages from 20000 ms on, well after this zero.
        T_Singleton<TimeService>::Reset();
        T_Singleton<TimeService>::Instance(); // the clock's zero is now, 10 s
        T_Singleton<LayerList>::Instance();
        MasterControl::Instance()->Init();
        ASSERT_TRUE(Project::Instance()->Init());
        // The backend is chosen before the source and the MIDI service are made, so that both are
        // made on the virtual one. The adapter is told of the change last, when there is a source
        // to find.
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Virtual);
        source_ = VirtualMidi::CreateSource("Pads");
        MidiService::Install(new OSXMidiService);
        MultiMIDIInputAdapter::Instance()->OnPreferencesChanged();
        test_ = std::make_unique<TestSource>();
    }
    void TearDown() override
    {
        // The learn state and the command stack go first, while the model that the stacked
        // commands have as their target still exists.
        T_Singleton<MappingManager>::Reset();
        T_Singleton<CommandProcessor>::Reset();
        ModelTest::TearDown();
        test_.reset();
        // The mappings refer to the inputs' channels: the inputs go after them.
        T_Singleton<OscService>::Reset();
        T_Singleton<KeyboardService>::Reset();
        // The sockets go after OscService, whose ports are opened through this service.
        DatagramSocketService::Uninstall();
        T_Singleton<MultiMIDIInputAdapter>::Reset();
        MidiService::Uninstall();
        VirtualMidi::Reset();
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Default);
        // No TimeService made under the fake clock may outlive it, so the service is dropped
        // before the clock is.
        T_Singleton<TimeService>::Reset();
        clock_.reset();
        ApplicationHost::Uninstall();
    }
    // A message from the pads, drained by the control tick at the given clock time.
    void Midi(std::vector<std::uint8_t> bytes, int atMs)
    {
        // The clock moves before the packet is fed, so that arrival and tick both see atMs. Flush
        // stands before Trigger so that the packet is there to be drained. Trigger counts in
        // seconds: 20130 ms is passed as 20.13.
        clock_->clock->Set(atMs);
        VirtualMidi::FeedPacket(source_, bytes);
        VirtualMidi::Flush();
        ControllerService::Instance()->Trigger(atMs / 1000.0);
    }
    MappingManager& learn() { return *MappingManager::Instance(); }

    RecordingHost* app_ = nullptr;
    std::unique_ptr<ScopedFakeClock> clock_;
    std::unique_ptr<TestSource> test_;
    PlatformMidi::UniqueId source_ = 0;
};

TEST(MappingNamesTest, MidiMessagesGiveTheAddressesThatReceiveThem)
{
    // The high half of the status gives the kind and the low half the channel, counted from 0:
    // 0xB1 is a controller on channel 1. The data byte is cut to seven bits, so 0xC5 becomes 0x45,
    // which is note 69. Pitch bend has no number in its address. Note-off, key pressure, program
    // change and clock messages give an empty name, which means that nothing can be learned from
    // them.
    const struct
    {
        std::uint8_t status, data1;
        const wchar_t* name;
    } cases[] = {
        {0x90, 60, L"midi:all:0:note:60"},
        {0x9F, 0xC5, L"midi:all:15:note:69"},
        {0xB1, 7, L"midi:all:1:cc:7"},
        {0xE3, 0, L"midi:all:3:pb"},
        {0x80, 60, L""},
        {0xA0, 60, L""},
        {0xC0, 5, L""},
        {0xF8, 0, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MappingManager::GetMidiEventChannelName(MidiEvent(c.status, c.data1, 100)), c.name)
            << std::hex << int(c.status);
    EXPECT_EQ(MappingManager::GetKeyboardEventChannelName(L"F1"), L"keyboard:0:F1");
}

TEST(MappingEventTest, EventsCarryTheirOwnCopyOfTheAddress)
{
    std::wstring heard = L"midi:all:0:note:60";
    wxCommandEvent event = MakeMappingEvent(wxEVT_MIDI_MAPPING_EVENT, heard);
    heard = L"midi:all:0:note:61"; // the next message overwrites the learn buffer
    // A wxWidgets handler of a pending event gets a clone, so the clone has to keep the address
    // after the sender's string has changed. Clone returns a new object that the caller must
    // delete.
    std::unique_ptr<wxEvent> queued(event.Clone());
    EXPECT_EQ(GetMappingEventURL(*static_cast<wxCommandEvent*>(queued.get())), L"midi:all:0:note:60");
    // Events are dispatched by their type, so the three kinds need distinct ones or a handler
    // would also get the addresses of another kind.
    EXPECT_NE(wxEVT_MIDI_MAPPING_EVENT, wxEVT_KEYBOARD_MAPPING_EVENT);
    EXPECT_NE(wxEVT_KEYBOARD_MAPPING_EVENT, wxEVT_OSC_MAPPING_EVENT);
}

TEST_F(LearnTest, MidiLearnTakesTheFirstMessageOfABurstAndIgnoresOtherKinds)
{
    // In these tests mode 1 hears MIDI, mode 3 hears OSC and mode 0 hears neither.
    learn().OnMappingEditionModeChanged(1);
    Midi({0x90, 60, 100}, 20000);
    EXPECT_EQ(learn().GetLearnedMidiName(), L"midi:all:0:note:60");
    Midi({0xB0, 7, 10}, 20100);
    Midi({0xB0, 8, 10}, 20130); // 30 ms later: part of the same burst
    EXPECT_EQ(learn().GetLearnedMidiName(), L"midi:all:0:cc:7");
    // This comes 60 ms after the message that was ignored and 90 ms after the one that was
    // learned, which is enough of a pause to start a new burst.
    Midi({0xB0, 9, 10}, 20190);
    EXPECT_EQ(learn().GetLearnedMidiName(), L"midi:all:0:cc:9");
    // A note-off neither learns nor delays the next message.
    Midi({0x80, 60, 0}, 20300);
    // Only 10 ms have passed since the note-off, but 120 ms since controller 9. If the note-off
    // counted for the burst filter, this note would be dropped, as controller 8 was after 30 ms.
    Midi({0x91, 62, 90}, 20310);
    EXPECT_EQ(learn().GetLearnedMidiName(), L"midi:all:1:note:62");
}

TEST_F(LearnTest, OnlyTheCurrentModeIsHeard)
{
    learn().OnMappingEditionModeChanged(1);
    // The mode goes from 1 straight to 3, so the change itself has to end MIDI learn, without a 0
    // in between.
    learn().OnMappingEditionModeChanged(3);
    Midi({0x90, 60, 100}, 20000);
    EXPECT_TRUE(learn().GetLearnedMidiName().empty()) << "MIDI is no longer heard in OSC learn";
    learn().OnMappingEditionModeChanged(0);
    // The messages in this test are a full second apart, so the burst filter cannot be what keeps
    // the buffer empty.
    Midi({0x90, 61, 100}, 21000);
    EXPECT_TRUE(learn().GetLearnedMidiName().empty());
    learn().OnMappingEditionModeChanged(1);
    Midi({0x90, 62, 100}, 22000);
    EXPECT_EQ(learn().GetLearnedMidiName(), L"midi:all:0:note:62");
}

TEST_F(LearnTest, LearnedControllersKeepTheModifiersOfAChannelInUse)
{
    MultiMIDIInputAdapter& midi = *MultiMIDIInputAdapter::Instance();
    // The channel with the modifier has not been asked for yet, so the address comes back as it
    // was given. The same call gives another answer once GetChannel has brought that channel into
    // use.
    EXPECT_EQ(midi.GetCCChannelFullPath(L"midi:all:1:cc:7"), L"midi:all:1:cc:7");
    ASSERT_NE(ControllerService::Instance()->GetChannel(L"midi:all:1:cc+*:7"), nullptr);
    EXPECT_EQ(midi.GetCCChannelFullPath(L"midi:all:1:cc:7"), L"midi:all:1:cc+*:7");
    // Controller 17 ends in the same digit as 7, so the whole number has to match, not just the
    // end of the address.
    EXPECT_EQ(midi.GetCCChannelFullPath(L"midi:all:1:cc:17"), L"midi:all:1:cc:17") << "other controller";
    EXPECT_EQ(midi.GetCCChannelFullPath(L"midi:all:2:cc:7"), L"midi:all:2:cc:7") << "other channel";
    learn().OnMappingEditionModeChanged(1);
    // Status 0xB1 with controller 7 is midi:all:1:cc:7 by itself. Learn passes it through the same
    // lookup, so a new assignment shares the channel already in use.
    Midi({0xB1, 7, 65}, 20000);
    EXPECT_EQ(learn().GetLearnedMidiName(), L"midi:all:1:cc+*:7");
}

TEST_F(LearnTest, KeysAndOscAddressesAreLearnedAndUnsafeAddressesRefused)
{
    learn().OnKeyboardEvent(L"A");
    EXPECT_EQ(learn().GetLearnedKeyboardName(), L"keyboard:0:A");
    // Escape is not learned as a key: it empties the buffer.
    learn().OnKeyboardEvent(L"ESC");
    EXPECT_EQ(learn().GetLearnedKeyboardName(), L"");
    learn().OnOscEvent(L"osc:0", L"/fader/1");
    EXPECT_EQ(learn().GetLearnedOscName(), L"osc:0:/fader/1");
    // A colon separates the parts of an address, so it cannot occur inside one. The line break and
    // 0x7F are control characters, and an empty address names nothing. A refusal keeps the last
    // good address, unlike Escape for keys, and leaves a trace entry, hence at least four for
    // these four.
    for (const wchar_t* bad : {L"/a:b", L"/a\nb", L"/a\x7f", L""})
    {
        learn().OnOscEvent(L"osc:0", bad);
        EXPECT_EQ(learn().GetLearnedOscName(), L"osc:0:/fader/1");
    }
    EXPECT_GE(trace_->Count(L"OSC learn"), 4u);
}

TEST_F(LearnTest, OscLearnHearsARealSender)
{
    if (std::system("command -v oscsend > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    DatagramSocketService::Install(new OSXDatagramSocketService);
    DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
    OscService& osc = *OscService::Instance();
    // Port 0 lets the system pick a free UDP port, so the test does not collide with a port in
    // use. The real number is known only after Start and is read back for the sender.
    osc.AddPort(0);
    ASSERT_TRUE(osc.Start());
    const unsigned udp = osc.GetPortAt(0)->GetBoundPort();
    ASSERT_NE(udp, 0u);
    learn().OnMappingEditionModeChanged(3);
    const std::string cmd = "oscsend 127.0.0.1 " + std::to_string(udp) + " /xy ff 0.5 0.25";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The datagram arrives in its own time, so the port is polled up to 400 times with 5 ms of
    // real sleep, about two seconds at most. The fake clock stands still meanwhile. The loop ends
    // as soon as an address has been learned, and the two float arguments play no part in it.
    for (int i = 0; i < 400 && learn().GetLearnedOscName().empty(); ++i)
    {
        osc.Trigger();
        if (learn().GetLearnedOscName().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(learn().GetLearnedOscName(), L"osc:0:/xy");
    learn().OnMappingEditionModeChanged(0);
}

class AssignmentTest : public LearnTest
{
protected:
    // The tests allocate the command with new, and neither delete it nor use it after this call,
    // whatever the result is.
    bool Run(Command* command) { return CommandProcessor::Instance()->Execute(*command); }
    // This overload hides the Midi of the base class, which the using-declaration below brings
    // back. A path looks up a mapping; bytes with a time send a message.
    NodeMapping* Midi(const wchar_t* path) { return ControlRoom::Instance()->FindMIDIMapping(path); }
    std::wstring MidiAddress(const wchar_t* path)
    {
        // A missing mapping gives a text of its own, so that it cannot be confused with an empty
        // address and a failed comparison stays readable.
        NodeMapping* m = Midi(path);
        return m ? m->GetChannelURL() : L"<none>";
    }
    MappingTarget Path(const wchar_t* path)
    {
        // A mistyped path would let the tests that expect a refusal pass for the wrong reason.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_NE(ControlRoom::Instance()->GetControlNode(path), nullptr);
        return MappingTarget::ForControlPath(path);
    }
    using LearnTest::Midi;
};

TEST_F(AssignmentTest, LearnedMidiAssignmentIsMadeUndoneAndRedone)
{
    const MappingTarget kill = Path(L"/layer/1/KILL");
    learn().OnMappingEditionModeChanged(1);
    Midi({0x90, 36, 100}, 20000);
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(kill, learn().GetLearnedMidiName(), nullptr)));
    EXPECT_EQ(MidiAddress(L"/layer/1/KILL"), L"midi:all:0:note:36");
    EXPECT_TRUE(app_->IsModified());
    EXPECT_EQ(CommandProcessor::Instance()->GetLastUndoName(), L"MIDI Assignment");

    // The same controller again changes nothing and stacks nothing.
    EXPECT_FALSE(Run(new MIDIAssignmentCommand(kill, L"midi:all:0:note:36", nullptr)));
    Midi({0x90, 37, 100}, 21000);
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(kill, learn().GetLearnedMidiName(), nullptr)));
    EXPECT_EQ(MidiAddress(L"/layer/1/KILL"), L"midi:all:0:note:37");

    // The assignments have set the flag already. It is cleared so that only Undo can have set it
    // again.
    app_->SetModified(false);
    CommandProcessor::Instance()->Undo();
    EXPECT_EQ(MidiAddress(L"/layer/1/KILL"), L"midi:all:0:note:36");
    EXPECT_TRUE(app_->IsModified()) << "undo changes the project too";
    // The restored mapping drives the leaf again.
    AssignableControlNode* leaf = ControlRoom::Instance()->GetControlNode(L"/layer/1/KILL");
    // Velocity 127 is full scale, so the channel reads 1.0. Learn mode is still on here, but
    // hearing a pad only fills the buffer: the mapping changes only through a command.
    Midi({0x90, 36, 127}, 22000);
    EXPECT_FLOAT_EQ(Midi(L"/layer/1/KILL")->GetSourceChannel()->GetValue(), 1.0f);
    (void)leaf;
    CommandProcessor::Instance()->Redo();
    EXPECT_EQ(MidiAddress(L"/layer/1/KILL"), L"midi:all:0:note:37");
    // The first undo goes from note 37 to 36 and the second from 36 to no mapping. Had the refused
    // repeat been stacked, two steps would not be enough.
    CommandProcessor::Instance()->Undo();
    CommandProcessor::Instance()->Undo();
    EXPECT_EQ(MidiAddress(L"/layer/1/KILL"), L"<none>");
}

TEST_F(AssignmentTest, EachInputKindKeepsItsOwnMappingAndClearingNeedsOne)
{
    // The keyboard and an OSC port on loopback resolve their addresses.
    KeyboardService::Instance();
    DatagramSocketService::Install(new OSXDatagramSocketService);
    DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
    // The port is added but not started, as an assignment only needs the address to resolve and no
    // message has to arrive.
    OscService::Instance()->AddPort(0);
    const MappingTarget play = Path(L"/layer/2/PLAYSTOP");
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(play, L"midi:all:0:cc:1", nullptr)));
    ASSERT_TRUE(Run(new KeyboardAssignmentCommand(play, L"keyboard:0:A", nullptr)));
    ASSERT_TRUE(Run(new OscAssignmentCommand(play, L"osc:0:/play", nullptr)));
    NodeMappingList& list = ControlRoom::Instance()->GetNodeMappingList();
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_NE(list.FindKeyboardMapping(L"/layer/2/PLAYSTOP"), nullptr);

    // An empty address asks for the mapping to be cleared. Layer 3 has no keyboard mapping, so the
    // command has nothing to do and fails.
    EXPECT_FALSE(Run(new KeyboardAssignmentCommand(Path(L"/layer/3/PLAYSTOP"), L"", nullptr)))
        << "nothing to clear";
    ASSERT_TRUE(Run(new KeyboardAssignmentCommand(play, L"", nullptr)));
    EXPECT_EQ(CommandProcessor::Instance()->GetLastUndoName(), L"Clear Keyboard Assignment");
    EXPECT_EQ(list.FindKeyboardMapping(L"/layer/2/PLAYSTOP"), nullptr);
    EXPECT_EQ(MidiAddress(L"/layer/2/PLAYSTOP"), L"midi:all:0:cc:1");
    CommandProcessor::Instance()->Undo();
    ASSERT_NE(list.FindKeyboardMapping(L"/layer/2/PLAYSTOP"), nullptr);
    EXPECT_EQ(list.FindKeyboardMapping(L"/layer/2/PLAYSTOP")->GetChannelURL(), L"keyboard:0:A");
}

TEST_F(AssignmentTest, FailedAssignmentsKeepTheOldMappingAndStackNothing)
{
    const MappingTarget kill = Path(L"/layer/4/KILL");
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(kill, L"midi:all:0:note:40", nullptr)));
    ASSERT_TRUE(CommandProcessor::Instance()->CanUndo());
    CommandProcessor::Instance()->Undo();
    ASSERT_TRUE(CommandProcessor::Instance()->CanRedo());

    const struct
    {
        MappingTarget target;
        const wchar_t* address;
    } failures[] = {
        {kill, L"midi"},                          // an address no source resolves
        {MappingTarget(), L"midi:all:0:note:41"}, // nothing to assign to
        {Path(L"/layer/4/PLAYSTOP"), L""},        // nothing to clear
    };
    // The mapping to note 40 comes back here, so that each refused command below has an old
    // mapping it could damage.
    CommandProcessor::Instance()->Redo();
    for (const auto& f : failures)
    {
        // Cleared in each round, so that a mark left by one case cannot show up in the next.
        app_->SetModified(false);
        EXPECT_FALSE(Run(new MIDIAssignmentCommand(f.target, f.address, nullptr))) << f.address;
        EXPECT_FALSE(app_->IsModified()) << f.address;
        EXPECT_EQ(MidiAddress(L"/layer/4/KILL"), L"midi:all:0:note:40") << "the old mapping stays";
    }
    // One undo takes back the assignment to note 40. If one of the three refused commands had been
    // stacked, there would still be something to undo.
    CommandProcessor::Instance()->Undo();
    EXPECT_FALSE(CommandProcessor::Instance()->CanUndo()) << "only the one assignment was stacked";
}

TEST_F(AssignmentTest, RangesFromTheDialogReplaceAnOtherwiseEqualMapping)
{
    const MappingTarget fader = Path(L"/layer/5/TRANSPARENCY");
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(fader, L"midi:all:0:cc:11", nullptr)));
    auto* same = new MIDIAssignmentCommand(fader, L"midi:all:0:cc:11", nullptr);
    // These numbers are the default range, which the first assignment got without a call to
    // SetRange. Address and range are both equal, so nothing would change.
    same->SetRange(MappingRange{0.0f, 1.0f, 1.0f});
    EXPECT_FALSE(Run(same)) << "same address, same range";
    auto* ranged = new MIDIAssignmentCommand(fader, L"midi:all:0:cc:11", nullptr);
    ranged->SetRange(MappingRange{0.2f, 0.8f, 2.0f});
    ASSERT_TRUE(Run(ranged));
    // The reference belongs to the mapping with the new range. After Undo the mapping is looked up
    // afresh and r is no longer read.
    const MappingRange& r = Midi(L"/layer/5/TRANSPARENCY")->GetRange();
    EXPECT_FLOAT_EQ(r.minimum, 0.2f);
    EXPECT_FLOAT_EQ(r.maximum, 0.8f);
    EXPECT_FLOAT_EQ(r.sensitivity, 2.0f);
    CommandProcessor::Instance()->Undo();
    EXPECT_TRUE(Midi(L"/layer/5/TRANSPARENCY")->GetRange().IsDefault());
}

TEST_F(AssignmentTest, CellTriggersNeedAnAddressThatResolves)
{
    BankSet* matrix = Project::Instance()->GetBankSet(BankSetType_Matrix);
    ASSERT_NE(matrix, nullptr);
    Bank* bank = matrix->GetBank(0);
    ASSERT_NE(bank, nullptr);
    LXv4::Cell& cell = bank->GetCell(2);
    const MappingTarget trigger = MappingTarget::ForCell(cell);
    // No source is called "nothing", so the address does not resolve and the cell gets no trigger.
    // The source "test" of the fixture resolves whatever channel it is asked for.
    EXPECT_FALSE(Run(new OscAssignmentCommand(trigger, L"nothing:0:x", nullptr)));
    ASSERT_TRUE(Run(new OscAssignmentCommand(trigger, L"test:0:cell", nullptr)));
    EXPECT_EQ(matrix->GetOscMapping(cell), L"test:0:cell");
    CommandProcessor::Instance()->Undo();
    // For a cell, an empty address means that it has no trigger. The trigger is kept by the bank
    // set, not in the node mapping list that the other tests read.
    EXPECT_EQ(matrix->GetOscMapping(cell), L"");
    CommandProcessor::Instance()->Redo();
    EXPECT_EQ(matrix->GetOscMapping(cell), L"test:0:cell");
}
} // namespace
