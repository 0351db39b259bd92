/*
 * Checks what the feedback manager sends to controllers, byte for byte, by putting a virtual MIDI
 * destination behind the real MIDI service and a real OSC receiver behind the socket service. A
 * test sets up cells, layers and mappings, writes the controller rows into the preferences and
 * then starts the manager, which reads those rows in Init. Trigger is given its time as an
 * argument, so refreshes and display queues are stepped without waiting. Reading the messages sent
 * also empties them, so each check covers only what came since the last one, and tests often read
 * once just to discard opening messages.
 */
#include "ApplicationTestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Application/ApplicationHost.h"
#include "Application/Feedback/Devices/APC40MKIIFeedbackDevice.h"
#include "Application/Feedback/Devices/NuVjFeedbackDevice.h"
#include "Application/Feedback/Devices/OscFeedbackDevice.h"
#include "Application/Feedback/FeedbackDevice.h"
#include "Application/Feedback/FeedbackManager.h"
#include "Application/Feedback/FeedbackModelHost.h"
#include "Application/LayerHelper.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Midi/VirtualMidi.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/Mappings/PropertyMapping.h"
#include "Services/ControllerService.h"
#include "Services/MidiOutDevice.h"
#include "Services/MidiService.h"
#include "Services/OSXMidiService.h"
#include "Services/OscService.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"

using PlatformMidi::VirtualMidi;
using Bytes = std::vector<std::uint8_t>;

namespace
{
using modeltest::FakeVisual;

class ModeHost : public ApplicationHost
{
public:
    int GetMode() override { return mode; }
    // 1 is mixer mode. The model host keeps a mode of its own, so tests that depend on both set
    // app_->mode and host_->mode together.
    int mode = 0;
};

// A virtual MIDI destination "Lamps" behind the MIDI service, the matrix bank set's first bank
// active, and the feedback manager made by each test after it sets the preferences' rows.
class FeedbackTest : public apptest::ApplicationTest
{
protected:
    // The plain pointer is kept so that a test can change the mode while the program runs.
    ApplicationHost* makeHost() override { return app_ = new ModeHost(); }
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it is asked for
        // here before its results are used.
        if (HasFatalFailure())
            return;
        // The backend is chosen before the endpoints and the MIDI service are made, so that they
        // all live on the virtual one.
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Virtual);
        lamps_ = VirtualMidi::CreateDestination("Lamps");
        pads_ = VirtualMidi::CreateSource("Pads");
        MidiService::Install(new OSXMidiService);
        MultiMIDIInputAdapter::Instance()->OnPreferencesChanged();
        matrix_ = Project::Instance()->GetBankSet(BankSetType_Matrix);
        ASSERT_NE(matrix_, nullptr);
        matrix_->SetActiveBank(matrix_->GetBank(0));
        // The pulse is static and outlives any one device, so without this a test would start with
        // what the test before it left.
        APC40MKIIFeedbackDevice::ResetPulse();
    }
    void TearDown() override
    {
        // The manager and its devices go while the model and the services they use are still
        // there; the base class takes those down afterwards.
        T_Singleton<FeedbackManager>::Reset();
        T_Singleton<LayerHelper>::Reset();
        ApplicationTest::TearDown();
    }
    void closeServices() override
    {
        // The mappings refer to the OSC port's channels: the port goes after them.
        T_Singleton<OscService>::Reset();
        DatagramSocketService::Uninstall();
        // The input adapter goes before the MIDI service it listens through, and the virtual
        // endpoints after both. The backend is put back last, so that other suites get the default
        // one.
        T_Singleton<MultiMIDIInputAdapter>::Reset();
        MidiService::Uninstall();
        VirtualMidi::Reset();
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Default);
    }

    // Gives the name of the first MIDI output, or an empty name if there is none. The caller owns
    // the iterator, so the name is copied out before the iterator is deleted.
    std::wstring OutputName()
    {
        I_Iterator<MidiOutDevice>* it = MidiService::Instance()->GetMidiOutIterator();
        std::wstring name = it->IsDone() ? L"" : it->CurrentItem()->GetName();
        delete it;
        return name;
    }
    // Replaces all feedback rows, with one row per factory name, each aimed at the same output.
    void Rows(std::vector<std::wstring> factories)
    {
        PreferenceParams params = Preferences::Instance()->GetParams();
        params.feedbackMappings.clear();
        for (const std::wstring& f : factories)
            params.feedbackMappings.push_back({f, OutputName()});
        Preferences::Instance()->SetParams(params);
    }
    // The rows must be written first because Init makes the devices from them. A test that starts
    // several controllers in turn resets the singleton between them.
    FeedbackManager& Start(std::vector<std::wstring> factories)
    {
        Rows(factories);
        FeedbackManager& manager = *FeedbackManager::Instance();
        manager.Init();
        return manager;
    }
    // Takes the messages out as it reads them: a second call straight after the first gives an
    // empty list.
    std::vector<Bytes> Sent() { return VirtualMidi::TakeReceived(lamps_); }
    // Needs host_, so it cannot be used once a test has replaced the model host and set host_ to
    // null.
    void Mixer(int selectedIndex)
    {
        app_->mode = 1;
        host_->mode = 1;
        LayerDispatcher::Instance()->SetSelectedLayer(&layer(selectedIndex));
    }
    // Takes the index, which runs against the layer numbers in paths and on displays: the number
    // is 8 minus the index, so index 0 is layer 8 and index 6 is layer 2.
    Layer& layer(int index) { return LayerList::Instance()->GetLayer(index); }
    // Always a cell of the first bank, whichever bank is active.
    LXv4::Cell& cell(int index) { return matrix_->GetBank(0)->GetCell(index); }
    // A cell counts as loaded once its VISUAL variable points at something. The fakes are held by
    // unique_ptr, so their addresses stay valid when the vector grows, and they live as long as
    // the fixture.
    void Load(LXv4::Cell& c)
    {
        visuals_.push_back(std::make_unique<FakeVisual>());
        c.FindVariable(VarID::VISUAL)->SetPointer(modeltest::AsVisual(*visuals_.back()));
    }
    // Maps a control node to a channel address. Init takes the two in the other order, address
    // first. A failed assertion ends only this helper and not the test that called it.
    void MapNode(const wchar_t* path, const wchar_t* address)
    {
        ASSERT_NE(ControlRoom::Instance()->GetControlNode(path), nullptr) << path;
        auto* mapping = new NodeMapping();
        ASSERT_TRUE(mapping->Init(address, path)) << path;
        ControlRoom::Instance()->GetNodeMappingList().Insert(*mapping);
    }

    ModeHost* app_ = nullptr;
    BankSet* matrix_ = nullptr;
    PlatformMidi::UniqueId lamps_ = 0, pads_ = 0;
    std::vector<std::unique_ptr<FakeVisual>> visuals_;
};

TEST_F(FeedbackTest, NoRowsGiveOnlyTheOscDeviceAndUnknownRowsAreSkipped)
{
    FeedbackManager& manager = Start({});
    // The OSC device is there even without rows, which is why later tests count one device more
    // than the rows they ask for.
    ASSERT_EQ(manager.GetActiveDevices().size(), 1u);
    EXPECT_EQ(manager.GetActiveDevices()[0]->GetName(), L"osc");
    EXPECT_EQ(manager.GetFactories().size(), 13u);
    EXPECT_EQ(manager.GetFactories()[3]->GetName(), L"Akai APC 40 mkII");

    PreferenceParams params = Preferences::Instance()->GetParams();
    params.feedbackMappings = {{L"Akai APC40", L"lamps"},
                               {L"Akai APC41", OutputName()},
                               {L"Akai APC40", OutputName()},
                               {L"Generic Midi", OutputName()}};
    Preferences::Instance()->SetParams(params);
    // This is the manager's own Reset, which makes its devices anew from the preferences;
    // T_Singleton's Reset drops the whole manager.
    manager.Reset();
    // Of the four rows the first has the wrong case in its output name and the second an unknown
    // factory. The two that are left, and OSC, make 3.
    ASSERT_EQ(manager.GetActiveDevices().size(), 3u) << "a name differing in case, an unknown kind";
    EXPECT_EQ(manager.GetActiveDevices()[0]->GetFactory()->GetName(), L"Akai APC40");
    EXPECT_EQ(manager.GetActiveDevices()[1]->GetFactory()->GetName(), L"Generic Midi");
}

TEST_F(FeedbackTest, ChannelAddressesSplitIntoClassDeviceAndChannel)
{
    std::wstring c, d, ch;
    // The address is cut at its first two colons only, and what follows stays whole, colons
    // included, as the channel.
    FeedbackManager::SplitChannelUrl(L"midi:all:0:note:60", c, d, ch);
    EXPECT_EQ(c + L"|" + d + L"|" + ch, L"midi|all|0:note:60");
    // Cleared so that the empty result below cannot be hidden by the parts of the first address.
    // With only two parts nothing is filled in.
    c = d = ch = L"";
    FeedbackManager::SplitChannelUrl(L"osc:0", c, d, ch);
    EXPECT_EQ(c + d + ch, L"");
    EXPECT_EQ(FeedbackManager::getTypeFromDeviceName(L"midi"), FeedbackDeviceType_Midi);
    EXPECT_EQ(FeedbackManager::getTypeFromDeviceName(L"osc"), FeedbackDeviceType_Osc);
    EXPECT_EQ(FeedbackManager::getTypeFromDeviceName(L"MIDI"), FeedbackDeviceType_None);
}

// The generic device sends back the cells' own trigger notes and the mapped values, byte-exact.
TEST_F(FeedbackTest, GenericMidiSendsCellLampsAndMappedValues)
{
    Load(cell(0));
    Load(cell(1));
    cell(1).SetRunningStatus(true);
    Load(cell(3));
    // The channel in the address goes into the low half of the status byte: note on channel 9 is
    // sent as 0x99, on channel 0 as 0x90.
    matrix_->UpdateMidiMapping(cell(0), L"midi:all:9:note:36");
    matrix_->UpdateMidiMapping(cell(1), L"midi:all:0:note:37");
    matrix_->UpdateMidiMapping(cell(2), L"midi:all:0:cc:20");
    matrix_->UpdateMidiMapping(cell(3), L"midi:all:16:note:5");  // no such MIDI channel
    matrix_->UpdateMidiMapping(cell(4), L"midi:all:0:note:200"); // no such note
    // Sends nothing and is not logged as refused either: the count below is 2, from the two
    // addresses before it.
    matrix_->UpdateMidiMapping(cell(5), L"midi:all:0:pb");
    MasterControl::Instance()->FindVariable(L"BRIGHTNESS")->SetFloat(0.5f);
    MapNode(L"/control/BRIGHTNESS", L"midi:all:0:cc:7");

    FeedbackManager& manager = Start({L"Generic Midi"});
    EXPECT_TRUE(Sent().empty()) << "nothing at open";
    manager.Trigger(1.0);
    // The mapped value comes first, then the cells in order. Brightness 0.5 gives 0.5 * 127 =
    // 63.5, cut to 63. Cell 0 is loaded but idle and sends 0, cell 1 runs and sends 127, and the
    // empty cell 2 sends 0 on its controller number.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xB0, 7, 63}, {0x99, 36, 0}, {0x90, 37, 127}, {0xB0, 20, 0}}));
    EXPECT_EQ(trace_->Count(L"outside MIDI"), 2u);

    // Unchanged values are not sent again; a stopped cell is, at the next notice.
    manager.Trigger(1.1);
    EXPECT_TRUE(Sent().empty());
    cell(1).SetRunningStatus(false);
    manager.OnCellTriggerChange(&cell(1));
    // Two notices before one Trigger give a single refresh. It sends all the cell lamps again, not
    // just the changed one, but not the mapped brightness.
    manager.OnLayerContentChanged();
    manager.Trigger(1.2);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0x99, 36, 0}, {0x90, 37, 0}, {0xB0, 20, 0}}));
    manager.Trigger(1.3);
    EXPECT_TRUE(Sent().empty()) << "one refresh per burst of notices";
    MasterControl::Instance()->FindVariable(L"BRIGHTNESS")->SetFloat(1.0f);
    // No Trigger lies between the change and this check: mapped values go out from the change
    // itself, while cell lamps wait for the next Trigger.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xB0, 7, 127}})) << "a change is sent at once";
    EXPECT_EQ(trace_->Count(L"outside MIDI"), 2u) << "each refused address is logged once";
}

// Start-up and closing messages of every controller kind.
TEST_F(FeedbackTest, ControllersSendTheirOpenAndCloseMessages)
{
    const Bytes apc40 = {0xF0, 0x47, 0x00, 0x73, 0x60, 0x00, 0x04, 0x42, 0x01, 0x01, 0x01, 0xF7};
    const Bytes apc20 = {0xF0, 0x47, 0x00, 0x7B, 0x60, 0x00, 0x04, 0x42, 0x01, 0x01, 0x01, 0xF7};
    const Bytes mini = {0xF0, 0x47, 0x00, 0x28, 0x60, 0x00, 0x04, 0x00, 0x01, 0x01, 0x01, 0xF7};
    const Bytes key25 = {0xF0, 0x47, 0x00, 0x27, 0x60, 0x00, 0x04, 0x00, 0x01, 0x01, 0x01, 0xF7};
    const Bytes identity = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    const Bytes nuvj = {0xF0, 0x00, 0x01, 0x3F, 0x7F, 0x20, 0x01, 0x00, 0x08,
                        ' ',  'M',  'o',  'r',  'v',  'a',  '.',  0x00, 0xF7};
    // For closing, only the number of messages and the first and last are given. The 104 of the
    // first two Akai kinds fit notes 48 to 60 on eight channels, 13 * 8; the 127 of the others fit
    // notes 0 to 126 on one channel.
    const struct
    {
        const wchar_t* factory;
        std::vector<Bytes> open;
        size_t closeCount;
        Bytes closeFirst, closeLast;
    } cases[] = {
        {L"Generic Midi", {}, 0, {}, {}},
        {L"Akai APC40", {apc40}, 104, {0x80, 48, 127}, {0x87, 60, 127}},
        {L"Akai APC20", {apc20}, 104, {0x80, 48, 127}, {0x87, 60, 127}},
        {L"Akai APC mini", {mini}, 127, {0x90, 0, 0}, {0x90, 126, 0}},
        {L"Akai APC Key 25", {key25}, 127, {0x90, 0, 0}, {0x90, 126, 0}},
        {L"Akai APC 40 mkII", {identity}, 127, {0x90, 0, 0}, {0x90, 126, 0}},
        {L"Livid OhmRGB", {}, 0, {}, {}},
        {L"Numark ORBIT", {}, 0, {}, {}},
        {L"American Audio VMS4.1", {}, 33, {0x90, 65, 0}, {0x90, 75, 0}},
        {L"American Audio VMS2", {}, 33, {0x90, 65, 0}, {0x90, 75, 0}},
        {L"Elation Midicon", {}, 20, {0x80, 1, 127}, {0xB0, 13, 0}},
        {L"Numark NuVj", {nuvj}, 0, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.factory);
        FeedbackManager& manager = Start({c.factory});
        ASSERT_EQ(manager.GetActiveDevices().size(), 2u);
        std::vector<Bytes> open = Sent();
        if (std::wstring(c.factory) == L"Elation Midicon")
        {
            // Its lamps are cleared at open as at close.
            ASSERT_EQ(open.size(), 20u);
            EXPECT_EQ(open[10], (Bytes{0x80, 31, 127}));
        }
        else
            EXPECT_EQ(open, c.open);
        manager.Close();
        std::vector<Bytes> closing = Sent();
        ASSERT_EQ(closing.size(), c.closeCount);
        if (c.closeCount)
        {
            EXPECT_EQ(closing.front(), c.closeFirst);
            EXPECT_EQ(closing.back(), c.closeLast);
        }
        // The next controller's opening messages are compared exactly, so this reset must not send
        // the closing messages a second time.
        T_Singleton<FeedbackManager>::Reset();
    }
}

TEST_F(FeedbackTest, Apc40MkIIAnswersItsIdentityReplyAndCyclesDecksOnlyWhileOpen)
{
    LayerHelper& helper = *LayerHelper::Instance();
    ASSERT_TRUE(helper.Init());
    FeedbackManager& manager = Start({L"Akai APC 40 mkII"});
    // Discards the identity request sent at opening, so that the check below sees only the answer
    // to the reply.
    Sent();
    // Another controller's reply and a short message change nothing.
    VirtualMidi::FeedPacket(pads_, {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x47, 0x73, 0x00, 0x19, 0, 0, 0, 0, 0xF7});
    VirtualMidi::FeedPacket(pads_, {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x47, 0x29, 0xF7});
    VirtualMidi::FeedPacket(pads_, {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x47, 0x29, 0x00, 0x19, 0, 0, 0, 0, 0xF7});
    // Waits until the fed packets have been delivered; without it the check could run before the
    // device has answered.
    VirtualMidi::Flush();
    EXPECT_EQ(Sent(),
              (std::vector<Bytes>{{0xF0, 0x47, 0x7F, 0x29, 0x60, 0x00, 0x04, 0x42, 0x01, 0x01, 0x01, 0xF7}}));
    VirtualMidi::FeedPacket(pads_, {0xF0, 0x47, 0x7F, 0x29, 0x61, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7});
    VirtualMidi::Flush();
    EXPECT_EQ(trace_->Count(L"replied by sending an introduction message"), 1u);

    // Deck cycling: a layer on deck A moves to deck B with its own button.
    app_->mode = 1;
    host_->mode = 1;
    layer(7).StartEmpty();
    layer(7).SetDeck(DeckSelector_A);
    helper.DoDeckAChange(layer(7));
    EXPECT_EQ(layer(7).GetDeck(), DeckSelector_B);
    manager.Close();
    Sent();
    layer(7).SetDeck(DeckSelector_A);
    // The same call as above on the same starting deck: with the device open deck A goes to B,
    // after Close it goes to Master.
    helper.DoDeckAChange(layer(7));
    EXPECT_EQ(layer(7).GetDeck(), DeckSelector_Master) << "closed: the deck button works as usual";
}

// Layer 2 (index 6) selected, running, paused, on deck A; layer 5 (index 3) running on deck B.
TEST_F(FeedbackTest, LayerButtonsShowEachControllersValues)
{
    const struct
    {
        const wchar_t* factory;
        std::vector<int> layer5, layer2; // SELECT, PLAYSTOP, KILL, DECKA, DECKB; -1 not sent
    } cases[] = {
        {L"Generic Midi", {0, 0, 127, 0, 127}, {127, 127, 127, 127, 0}},
        {L"Akai APC40", {0, 1, 1, 0, 1}, {127, 2, 1, 1, 0}},
        {L"Livid OhmRGB", {4, 1, 1, 0, 1}, {64, 2, 1, 1, 0}},
        {L"Numark ORBIT", {52, 1, 1, 0, 1}, {21, 2, 1, 1, 0}},
        {L"American Audio VMS4.1", {0, 1, 1, -1, -1}, {127, 0, 1, -1, -1}},
    };
    const wchar_t* buttons[] = {L"SELECT", L"PLAYSTOP", L"KILL", L"DECKA", L"DECKB"};
    wchar_t path[64], address[64];
    for (int n : {2, 5})
        for (int b = 0; b < 5; ++b)
        {
            // The note is the layer number times ten plus the button's place: /layer/2/DECKA goes
            // with note 23. The %ls is needed because the button name is a wide string.
            std::swprintf(path, 64, L"/layer/%d/%ls", n, buttons[b]);
            std::swprintf(address, 64, L"midi:all:0:note:%d", n * 10 + b);
            MapNode(path, address);
        }
    // Index 6 is layer 2 and index 3 is layer 5, as in the mapped paths.
    layer(6).StartEmpty();
    layer(6).SetPaused(true);
    layer(6).SetDeck(DeckSelector_A);
    layer(3).StartEmpty();
    layer(3).SetDeck(DeckSelector_B);
    Mixer(6);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.factory);
        FeedbackManager& manager = Start({c.factory});
        manager.OnApplicationEvent(FeedbackManager::Event_LayerChanged, &layer(6));
        Sent();
        manager.Trigger(1.0);
        // Every device hears every device's layer change: the OSC device is always there.
        std::vector<Bytes> expected;
        // Two rounds because there are two active devices, the controller and OSC. Within a round
        // layer 5 comes before layer 2, since its index is lower.
        for (int round = 0; round < 2; ++round)
            for (int n : {5, 2})
                for (int b = 0; b < 5; ++b)
                {
                    const int v = (n == 5 ? c.layer5 : c.layer2)[b];
                    // A button marked -1 adds no message, so the VMS4.1 has 3 buttons * 2 layers *
                    // 2 rounds = 12 messages where the others have 20.
                    if (v >= 0)
                        expected.push_back(
                            {0x90, static_cast<std::uint8_t>(n * 10 + b), static_cast<std::uint8_t>(v)});
                }
        EXPECT_EQ(Sent(), expected);
        // The reset comes before the discard, so that closing messages do not end up in the next
        // controller's list.
        T_Singleton<FeedbackManager>::Reset();
        Sent();
    }
}

// The cell lamp values: live idle / live running / empty, then in mixer mode the selected
// layer's source (paused), another layer's source (paused) and a plain loaded cell.
TEST_F(FeedbackTest, CellLampsFollowEachControllersPalette)
{
    const struct
    {
        const wchar_t* factory;
        int idle, running, empty, selected, selectedPaused, other, otherPaused, loaded;
    } cases[] = {
        {L"Generic Midi", 0, 127, 0, 127, 127, 0, 0, 0},  {L"Akai APC40", 3, 1, 0, 1, 2, 5, 6, 3},
        {L"Akai APC mini", 5, 1, 0, 1, 2, 3, 4, 5},       {L"Akai APC 40 mkII", 3, 22, 0, 22, 6, 24, 8, 3},
        {L"Livid OhmRGB", 1, 127, 0, 127, 64, 4, 32, 1},  {L"Numark ORBIT", 48, 12, 0, 12, 10, 52, 21, 48},
        {L"American Audio VMS2", 0, 1, 0, 1, 1, 1, 1, 0}, {L"Elation Midicon", 0, 1, 0, 0, 0, 0, 0, 0},
    };
    for (int i = 0; i < 3; ++i)
        Load(cell(i));
    for (int i = 0; i < 4; ++i)
        matrix_->UpdateMidiMapping(cell(i), L"midi:all:0:note:" + std::to_wstring(i));
    // Keeps only the lamps of the four mapped cells, notes 0 to 3 on channel 0. Messages for a
    // controller's other lamps and its layer display are left out, so one list of four values fits
    // all the controllers.
    auto values = [&]()
    {
        std::vector<int> v;
        for (const Bytes& b : Sent())
            if (b.size() == 3 && b[0] == 0x90 && b[1] < 4)
                v.push_back(b[2]);
        return v;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.factory);
        app_->mode = host_->mode = 0;
        cell(1).SetRunningStatus(true);
        FeedbackManager& manager = Start({c.factory});
        Sent();
        manager.Trigger(1.0);
        // In cell order: loaded and idle, loaded and running, loaded and idle, empty.
        EXPECT_EQ(values(), (std::vector<int>{c.idle, c.running, c.idle, c.empty}));
        cell(1).SetRunningStatus(false);

        // Mixer mode: layer 8 plays cell 0 and is selected, layer 7 plays cell 1.
        layer(0).StartFromCell(cell(0), false);
        layer(1).StartFromCell(cell(1), false);
        Mixer(0);
        manager.OnApplicationEvent(FeedbackManager::Event_LayerChanged, &layer(0));
        manager.Trigger(2.0);
        EXPECT_EQ(values(), (std::vector<int>{c.selected, c.other, c.loaded, c.empty}));
        layer(0).SetPaused(true);
        // One layer is paused and the other frozen; a frozen layer's source shows the paused value
        // as well.
        layer(1).SetFrozen(true);
        manager.OnLayerContentChanged();
        manager.Trigger(3.0);
        EXPECT_EQ(values(), (std::vector<int>{c.selectedPaused, c.otherPaused, c.loaded, c.empty}));
        // The manager goes first, so no device reacts while the layers are cleared. The layers and
        // the selection are shared by all the cases and must be back at rest before the next
        // controller starts.
        T_Singleton<FeedbackManager>::Reset();
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            layer(i).Reset();
        LayerDispatcher::Instance()->SetSelectedLayer(nullptr);
        Sent();
    }
}

TEST_F(FeedbackTest, MidiconShowsLayerBankAndTransitionOnItsOwnLamps)
{
    FeedbackManager& manager = Start({L"Elation Midicon"});
    Mixer(0);
    matrix_->SetActiveBank(matrix_->GetBank(4));
    manager.OnApplicationEvent(FeedbackManager::Event_LayerChanged, &layer(0));
    Sent();
    manager.Trigger(1.0);
    std::vector<Bytes> sent = Sent();
    // One bank message and ten layer messages for each of the two active devices: 1 + 2 * 10 = 21.
    ASSERT_EQ(sent.size(), 21u) << "the bank, then the layers once per active device";
    EXPECT_EQ(sent[0], (Bytes{0xB0, 13, 5})) << "bank 5";
    for (int round = 0; round < 2; ++round)
    {
        // The first round begins at message 1 and the second at 11, after the single bank message.
        const size_t at = 1 + 10 * round;
        // The eight layer lamps, notes 31 to 52 in steps of 3, are all put out before one is lit,
        // so the old selection does not stay on.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(sent[at + i], (Bytes{0x80, static_cast<std::uint8_t>(31 + 3 * i), 127}));
        EXPECT_EQ(sent[at + 8], (Bytes{0xB0, 12, 8}));
        // Index 0 is layer 8: the display message before this one carries the 8, and the lamp is
        // the last of the eight, 31 + 3 * 7 = 52.
        EXPECT_EQ(sent[at + 9], (Bytes{0x90, 52, 127}));
    }

    MasterControl::Instance()->FindVariable(L"CROSSTRANSEDITSEL")->SetFloat(0.35f);
    manager.Trigger(1.1);
    // The lamp's note is the slot plus 1. The value 0.35 * 10 = 3.5 is cut to slot 3, so note 1
    // (slot 0) goes out and note 4 comes on.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0x80, 1, 127}, {0x90, 4, 127}}));
    EXPECT_EQ(manager.GetTransitionSelection(), 3);
    MasterControl::Instance()->FindVariable(L"CROSSTRANSEDITSEL")->SetFloat(1.0f);
    // 1.0 * 10 would be slot 10, so the result is held at 9.
    EXPECT_EQ(manager.GetTransitionSelection(), 9) << "the last slot, not an eleventh";
    layer(2).GetTQOutput().FindVariable(VarID::OTED)->SetFloat(1.0f);
    EXPECT_EQ(manager.GetTransitionSelection(), 9);
    manager.Trigger(1.2);
    // From slot 3 to slot 9: note 4 goes out and note 10 comes on.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0x80, 4, 127}, {0x90, 10, 127}}));
}

TEST_F(FeedbackTest, NuVjShowsPadsAndQueuesItsDisplay)
{
    Project::Instance()->SetMatrixSize(4, 4);
    Load(cell(4));
    cell(4).SetRunningStatus(true);
    Load(cell(2));
    matrix_->UpdateMidiMapping(cell(4), L"midi:all:0:note:4");
    matrix_->UpdateMidiMapping(cell(2), L"midi:all:0:note:2");
    // A starting value that differs from the 0.5 set later, so that the later step is seen as a
    // move.
    MasterControl::Instance()->FindVariable(L"BRIGHTNESS")->SetFloat(0.1f);
    FeedbackManager& manager = Start({L"Numark NuVj"});
    Sent();
    layer(6).StartEmpty();
    layer(6).SetPaused(true);
    manager.Trigger(1.0);
    std::vector<Bytes> sent = Sent();
    ASSERT_GE(sent.size(), 1u);
    // Cell 4 of a 4-wide matrix is column 0, row 1: deck A pad 3, bit 2 of d2; layer 2 paused.
    EXPECT_EQ(sent[0], (Bytes{0xF0, 0x00, 0x01, 0x3F, 0x7F, 0x20, 0x03, 0x00, 0x08, 0, 0, 0x04, 0, 0, 0, 0,
                              0x09, 0xF7}));

    // No running effect on the top layer: the display is blanked, once.
    manager.Trigger(1.03);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{NuVjFeedbackDevice::TextMessage(L" ")}));
    manager.Trigger(1.06);
    EXPECT_TRUE(Sent().empty());

    // Brightness moves: its label and value are queued and go out one per tick.
    MasterControl::Instance()->FindVariable(L"BRIGHTNESS")->SetFloat(0.5f);
    manager.Trigger(2.0); // the pad message; label and value are queued
    manager.Trigger(2.03);
    manager.Trigger(2.06);
    sent = Sent();
    ASSERT_GE(sent.size(), 3u);
    const Bytes label = {0xF0, 0x00, 0x01, 0x3F, 0x7F, 0x20, 0x01, 0x00, 0x08,
                         'B',  'r',  'i',  'g',  'h',  't',  '.',  0x00, 0xF7};
    // Counted from the end, because other messages may come before the label and the number, which
    // are queued in that order.
    EXPECT_EQ(sent[sent.size() - 2], label);
    const Bytes& number = sent.back();
    ASSERT_EQ(number.size(), 74u);
    // 0.5 * 99 = 49.5 is cut to 49. The pair 10, 23 stands for a 9, as the 99 in the message test
    // below shows, so the units come before the tens.
    EXPECT_EQ(Bytes(number.begin() + 68, number.end()), (Bytes{10, 23, 10, 6, 0x00, 0xF7})) << "49";
    EXPECT_EQ(manager.GetActiveDevices().size(), 2u);
}

TEST_F(FeedbackTest, NuVjHoldsAnEffectNameBeforeParameterMessages)
{
    modeltest::FakeEffect kaleido{L"Kaleidoscope", {0.5f}};
    host_->effects = {&kaleido};
    layer(0).StartEffect(modeltest::AsEffect(kaleido));
    ASSERT_TRUE(layer(0).IsRunning());
    FeedbackManager& manager = Start({L"Numark NuVj"});
    Sent();
    // One queued message leaves per Trigger, so the cleared number goes out at 1.03 and the name
    // at 1.06.
    manager.Trigger(1.0); // pad message; cleared number and name queued
    manager.Trigger(1.03);
    manager.Trigger(1.06);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], NuVjFeedbackDevice::NumericMessage(0, true));
    EXPECT_EQ(sent[2], NuVjFeedbackDevice::TextMessage(L"Kaleidoscope"));

    // The effect's parameter moves within half a second of the name: its messages are dropped.
    layer(0).FindVariable(VarID::FXPARAM1)->SetFloat(0.9f);
    // Only 0.04 seconds after the name went out, so the messages for this move fall within the
    // half second.
    manager.Trigger(1.1);
    manager.Trigger(1.13);
    manager.Trigger(1.16);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << "the pad message only";
    EXPECT_EQ(sent[0][6], 0x03);
    // The queue is empty, so the messages were dropped and not put off. The cast relies on the
    // NuVj being the first device, ahead of OSC.
    EXPECT_EQ(static_cast<NuVjFeedbackDevice*>(manager.GetActiveDevices()[0].get())->GetPendingCount(), 0);
    // Later moves show again.
    layer(0).FindVariable(VarID::FXPARAM1)->SetFloat(0.2f);
    manager.Trigger(2.0);
    manager.Trigger(2.03);
    manager.Trigger(2.06);
    sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    // 0.2 * 99 = 19.8 is cut to 19. At 2.0 the name is almost a second old, so pads, label and
    // number all go out.
    EXPECT_EQ(sent[2], NuVjFeedbackDevice::NumericMessage(19, false));
}

TEST(NuVjMessagesTest, TextsAreAsciiAndNumbersStayOnTheDisplay)
{
    const Bytes hi = NuVjFeedbackDevice::TextMessage(L"Hi\u00e9");
    // The text field is eight bytes between a 9-byte head and the closing byte. Shorter texts are
    // filled up with zeros, and a character outside ASCII becomes a question mark.
    EXPECT_EQ(Bytes(hi.begin() + 9, hi.end() - 1), (Bytes{'H', 'i', '?', 0, 0, 0, 0, 0}));
    const Bytes seven = NuVjFeedbackDevice::TextMessage(L"Seven77");
    EXPECT_EQ(Bytes(seven.begin() + 9, seven.end() - 1), (Bytes{'S', 'e', 'v', 'e', 'n', '7', '7', 0}));
    const struct
    {
        int value;
        Bytes digits;
    } cases[] = {
        {0, {10, 27, 10, 27}}, {99, {10, 23, 10, 23}}, {150, {10, 23, 10, 23}}, {-4, {10, 27, 10, 27}}};
    for (const auto& c : cases)
    {
        const Bytes m = NuVjFeedbackDevice::NumericMessage(c.value, false);
        ASSERT_EQ(m.size(), 74u);
        EXPECT_EQ(Bytes(m.begin() + 68, m.begin() + 72), c.digits) << c.value;
    }
    const Bytes blank = NuVjFeedbackDevice::NumericMessage(42, true);
    // With the blank flag set the number is ignored, here 42, and the whole 64-byte field is zero:
    // 9 + 64 + 1 = 74 bytes.
    EXPECT_EQ(Bytes(blank.begin() + 9, blank.end() - 1), Bytes(64, 0));
}

// OSC feedback to a real receiver on the loopback interface.
TEST_F(FeedbackTest, OscFeedbackReachesOscdump)
{
    if (std::system("command -v oscdump > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "oscdump (liblo-tools) is not installed";
    // A port from 40000 to 59999 picked by process id, so that test runs side by side rarely meet:
    // process 23456 uses 43456.
    const int port = 40000 + static_cast<int>(getpid() % 20000);
    const std::string out = home_ + "/oscdump.txt";
    const std::string pid = home_ + "/oscdump.pid";
    // The receiver runs in the background and the shell writes its process id to a file, which the
    // kill further down reads.
    ASSERT_EQ(std::system(
                  ("oscdump -L " + std::to_string(port) + " > " + out + " 2>&1 & echo $! > " + pid).c_str()),
              0);
    // Gives the receiver time to open its port; UDP packets sent before that would be lost without
    // an error.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // OSC input on a loopback port: its activity channel holds feedback back while it moves.
    DatagramSocketService::Install(new OSXDatagramSocketService);
    DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
    OscService::Instance()->AddPort(0);
    ASSERT_TRUE(OscService::Instance()->Start());

    // An X/Y pad: the bare address and its second argument, in one message.
    MasterControl::Instance()->FindVariable(L"BRIGHTNESS")->SetFloat(0.5f);
    MasterControl::Instance()->FindVariable(L"CONTRAST")->SetFloat(0.25f);
    MapNode(L"/control/BRIGHTNESS", L"osc:0:/xy");
    MapNode(L"/control/CONTRAST", L"osc:0:/xy,2");
    Load(cell(0));
    matrix_->UpdateOscMapping(cell(0), L"osc:0:/cell/1");
    PreferenceParams params = Preferences::Instance()->GetParams();
    params.oscFeedbackEnable = true;
    params.oscFeedbackHost = L"127.0.0.1";
    params.oscFeedbackPort = port;
    Preferences::Instance()->SetParams(params);
    FeedbackManager& manager = Start({});
    auto* osc = dynamic_cast<OscFeedbackDevice*>(manager.GetDeviceByName(L"osc"));
    ASSERT_NE(osc, nullptr);
    EXPECT_TRUE(osc->HasSocket());
    // Two observers for three addresses: both /xy mappings share one, with two arguments, and the
    // cell has the other.
    ASSERT_EQ(osc->GetObserverCount(), 2);
    EXPECT_TRUE(osc->FindByMessage(L"/xy")->IsMultiArgument());
    EXPECT_EQ(osc->FindByMessage(L"/xy")->GetArgumentCount(), 2);
    manager.Trigger(1.0);
    manager.Trigger(1.1); // nothing changed: nothing more

    // Reads the file again every 10 ms, at most 300 times, so about 3 seconds. On a timeout it
    // returns what there is, and the checks after it fail with that text in their message.
    auto waitFor = [&](const std::string& line)
    {
        std::string text;
        for (int i = 0; i < 300 && text.find(line) == std::string::npos; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            text = ReadWholeFile(out);
        }
        return text;
    };
    std::string text = waitFor("/cell/1/color");
    EXPECT_NE(text.find("/xy ff 0.500000 0.250000"), std::string::npos) << text;
    EXPECT_NE(text.find("/cell/1/color s \"red\""), std::string::npos) << text;
    // The blank after /xy belongs to the pattern, so message lines are counted. One is right here,
    // as the second Trigger had nothing new to send.
    EXPECT_EQ(CountOccurrences(text, "/xy "), 1) << text;

    // While OSC input moves the control its value is not echoed; it goes once the input rests.
    Channel* activity = ControllerService::Instance()->GetChannel(L"osc:0:activity");
    ASSERT_NE(activity, nullptr);
    // While the activity channel is at 1 the Trigger at 1.2 holds the new brightness back. Once it
    // is 0 again the Trigger at 1.3 sends it.
    activity->SetValue(1.0f, false);
    MasterControl::Instance()->FindVariable(L"BRIGHTNESS")->SetFloat(0.75f);
    manager.Trigger(1.2);
    activity->SetValue(0.0f, false);
    manager.Trigger(1.3);
    text = waitFor("/xy ff 0.750000 0.250000");
    std::system(("kill $(cat " + pid + ")").c_str());
    // The first message and the one after the input came to rest. A third would mean that the
    // value was echoed while the input was moving.
    EXPECT_EQ(CountOccurrences(text, "/xy "), 2) << text;
    EXPECT_NE(text.find("/xy ff 0.750000 0.250000"), std::string::npos) << text;

    // The same target again keeps the socket; switching off drops it.
    manager.ChangeOscFeedbackDevice(true, L"127.0.0.1", port);
    EXPECT_TRUE(osc->HasSocket());
    manager.ChangeOscFeedbackDevice(false, L"127.0.0.1", port);
    EXPECT_FALSE(osc->HasSocket());
}
} // namespace

namespace
{
// The program's own host: the mapping model's notices reach the feedback manager through it.
class ProgramModelHost : public FeedbackModelHost
{
};

// Mappings made or removed while the feedback runs reach the devices through the model host:
// a mapped value is sent as soon as it changes, and no longer once the mapping is gone.
TEST_F(FeedbackTest, MappingsConnectedWhileRunningReachTheDevicesThroughTheModelHost)
{
    ModelHost::Install(new ProgramModelHost);
    // The pointer referred to the fake host that has just been replaced, so it is cleared and must
    // not be used in the rest of the test.
    host_ = nullptr;
    FeedbackManager& manager = Start({L"Generic Midi"});
    manager.Trigger(1.0);
    Sent();
    WatchedVariable* brightness = MasterControl::Instance()->FindVariable(L"BRIGHTNESS");
    // Inserted after Init, so the devices can learn of it only through the model host's notice.
    MapNode(L"/control/BRIGHTNESS", L"midi:all:0:cc:7");
    brightness->SetFloat(0.5f);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xB0, 7, 63}}));

    LXv4::Cell& c = cell(2);
    Load(c);
    auto* mapping = new PropertyMapping(c.GetPropertyList());
    ASSERT_TRUE(mapping->Init(L"midi:all:1:cc:9", VarID::TRANSPARENCY));
    c.GetPropertyMappingList().Insert(*mapping);
    c.FindVariable(VarID::TRANSPARENCY)->SetFloat(1.0f);
    // Channel 1 of the address gives status 0xB1, and the full value 1.0 gives 127. Like the
    // brightness it goes out without a Trigger.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xB1, 9, 127}}));

    ControlRoom::Instance()->GetNodeMappingList().Empty();
    c.GetPropertyMappingList().Empty();
    brightness->SetFloat(1.0f);
    c.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.0f);
    // Covers both ways out: the changes above would have sent at once, and this Trigger would send
    // anything left waiting.
    manager.Trigger(1.1);
    EXPECT_TRUE(Sent().empty()) << "disconnected mappings send nothing";
}

// The application's events as the host raises them: a new active bank relights the cell lamps
// with that bank's cells, a layer selection and a mode change move the feedback's selected
// layer, and clearing every mapping leaves nothing to send.
TEST_F(FeedbackTest, ApplicationEventsReachTheFeedback)
{
    ModelHost::Install(new ProgramModelHost);
    host_ = nullptr;
    Load(cell(0));
    LXv4::Cell& other = matrix_->GetBank(1)->GetCell(0);
    Load(other);
    // A running cell at the same place in the second bank. It has no mapping of its own there; the
    // note is set for the first bank's cell below.
    other.SetRunningStatus(true);
    matrix_->UpdateMidiMapping(cell(0), L"midi:all:0:note:36");
    MapNode(L"/control/BRIGHTNESS", L"midi:all:0:cc:7");
    FeedbackManager& manager = Start({L"Generic Midi"});
    manager.Trigger(1.0);
    Sent();

    ApplicationHost& host = ApplicationHost::Get();
    host.SetActiveBank(BankSetType_Matrix, 0);
    manager.Trigger(1.1);
    EXPECT_TRUE(Sent().empty()) << "the bank that was already active changes nothing";
    host.SetActiveBank(BankSetType_Matrix, 1);
    manager.Trigger(1.2);
    // Note 36 was mapped for cell 0 of the first bank, yet it now shows cell 0 of the second bank,
    // which runs, hence 127. The lamp belongs to the place in the matrix and not to one bank's
    // cell.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0x90, 36, 127}}));

    host.SelectLayer(&layer(4), true);
    EXPECT_EQ(manager.GetSelectedLayer(), &layer(4));
    app_->mode = 1;
    LayerDispatcher::Instance()->SetSelectedLayer(&layer(2));
    // Setting the mode alone tells the manager nothing; this event makes it take over the
    // dispatcher's selected layer.
    host.NotifyApplicationEvent(ApplicationHost::Event_ModeChange);
    EXPECT_EQ(manager.GetSelectedLayer(), &layer(2)) << "in mixer mode the dispatcher's selection";
    app_->mode = 0;
    host.NotifyApplicationEvent(ApplicationHost::Event_ModeChange);
    // Flushes the lamps that the mode changes asked for, so that the last check sees only what
    // comes after the mappings are cleared.
    manager.Trigger(1.3);
    Sent();

    host.ClearMappings();
    EXPECT_EQ(ControlRoom::Instance()->GetNodeMappingList().GetCount(), 0);
    MasterControl::Instance()->FindVariable(L"BRIGHTNESS")->SetFloat(0.9f);
    // The brightness change and the new bank would both send if their mappings were still there,
    // one at once and the other at the Trigger.
    host.SetActiveBank(BankSetType_Matrix, 0);
    FeedbackManager::Instance()->Trigger(1.4);
    EXPECT_TRUE(Sent().empty());
}
} // namespace
