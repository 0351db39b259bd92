/*
 * Drives the virtual MIDI backend from both ends: the tests make endpoints and feed packets
 * through VirtualMidi's static calls, then look at the outcome through a client, its ports and a
 * Recorder given as the read callback. The endpoints belong to the process, so the fixture clears
 * them after each test, and a client is made only once the endpoints it should see exist. Packets
 * arrive on another thread, so a test flushes before it checks what was recorded. The last test
 * asks for the ALSA backend instead.
 */
#include "Midi/AlsaMidiClient.h"
#include "Midi/VirtualMidi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace PlatformMidi;

namespace
{
// Copies every byte it is handed, so the checks do not depend on the packet list once the callback
// has returned.
struct Recorder
{
    // Guards the fields below: Read fills them on the delivering thread while the test looks at
    // them on its own.
    std::mutex m;
    std::vector<std::vector<std::vector<std::uint8_t>>> lists; // packet lists as received
    std::vector<void*> connContexts;
    std::thread::id thread;

    // Static, so that its address can be passed to CreateInputPort; the recorder comes back as
    // refCon, and conn is the pointer that was given to ConnectSource.
    static void Read(const PacketList& list, void* refCon, void* conn)
    {
        auto* self = static_cast<Recorder*>(refCon);
        std::lock_guard<std::mutex> lock(self->m);
        std::vector<std::vector<std::uint8_t>> packets;
        for (std::uint32_t i = 0; i < list.numPackets; ++i)
            packets.emplace_back(list.packets[i].data, list.packets[i].data + list.packets[i].length);
        self->lists.push_back(packets);
        self->connContexts.push_back(conn);
        self->thread = std::this_thread::get_id();
    }
};

class VirtualMidiTest : public ::testing::Test
{
protected:
    void TearDown() override { VirtualMidi::Reset(); }
};
} // namespace

TEST_F(VirtualMidiTest, ClientSeesEndpointsPresentWhenItWasMade)
{
    UniqueId a = VirtualMidi::CreateSource("Pad A");
    UniqueId d = VirtualMidi::CreateDestination("Pad A out");
    auto client = CreateClient("test", Backend::Virtual);
    ASSERT_TRUE(client);
    // Made after the client, so the client still counts one source.
    VirtualMidi::CreateSource("Later");
    ASSERT_EQ(client->GetNumberOfSources(), 1);
    EXPECT_EQ(client->GetSource(0), a);
    ASSERT_EQ(client->GetNumberOfDestinations(), 1);
    EXPECT_EQ(client->GetDestination(0), d);
    ObjectInfo info;
    ASSERT_TRUE(client->FindObjectByUniqueId(a, info));
    EXPECT_EQ(info.name, "Pad A");
    EXPECT_EQ(info.type, ObjectType::Source);
    EXPECT_FALSE(client->FindObjectByUniqueId(12345, info));
}

TEST_F(VirtualMidiTest, DeliversPacketListsOnTheLayerThreadToConnectedPortsOnly)
{
    UniqueId a = VirtualMidi::CreateSource("A");
    UniqueId b = VirtualMidi::CreateSource("B");
    auto client = CreateClient("test", Backend::Virtual);
    Recorder rec;
    auto port = client->CreateInputPort("in", &Recorder::Read, &rec);
    ASSERT_TRUE(port);
    int ctx = 0;
    ASSERT_TRUE(port->ConnectSource(a, &ctx));
    // One Feed call arrives as one list: two packets here give lists.size() 1 and lists[0].size()
    // 2.
    VirtualMidi::Feed(a, {{0x90, 60, 127}, {0x80, 60, 0}});
    VirtualMidi::Feed(b, {{0x90, 61, 127}});
    VirtualMidi::Flush();
    {
        // The block lets go of the lock before the next Flush; a delivery during it would
        // otherwise block in Read.
        std::lock_guard<std::mutex> lock(rec.m);
        ASSERT_EQ(rec.lists.size(), 1u);
        ASSERT_EQ(rec.lists[0].size(), 2u);
        EXPECT_EQ(rec.lists[0][1], (std::vector<std::uint8_t>{0x80, 60, 0}));
        EXPECT_EQ(rec.connContexts[0], &ctx);
        EXPECT_NE(rec.thread, std::this_thread::get_id());
    }
    ASSERT_TRUE(port->DisconnectSource(a));
    VirtualMidi::Feed(a, {{0x90, 62, 127}});
    // Without this flush the count below could pass merely because a wrong delivery had not
    // arrived yet.
    VirtualMidi::Flush();
    std::lock_guard<std::mutex> lock(rec.m);
    EXPECT_EQ(rec.lists.size(), 1u);
}

TEST_F(VirtualMidiTest, AFileFeedPlaysEachCompleteLineAppendedToItsFile)
{
    char folder[] = "/tmp/virtual-midi-feed-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/feed.txt";
    std::vector<std::string> logged;
    // The log handler captures nothing and reaches this test's vector through the static pointer.
    static std::vector<std::string>* lines = nullptr;
    lines = &logged;
    SetLogHandler([](const std::string& line) { lines->push_back(line); });
    const UniqueId feed = VirtualMidi::StartFileFeed(file);
    EXPECT_EQ(VirtualMidi::StartFileFeed(file + ".other"), feed) << "one feed per process";
    auto client = CreateClient("test", Backend::Virtual);
    ASSERT_EQ(client->GetNumberOfSources(), 1);
    ObjectInfo info;
    ASSERT_TRUE(client->FindObjectByUniqueId(client->GetSource(0), info));
    EXPECT_EQ(info.name, "Feed");
    Recorder rec;
    auto port = client->CreateInputPort("in", &Recorder::Read, &rec);
    ASSERT_TRUE(port->ConnectSource(feed, nullptr));

    // Written before it exists or in pieces, a line plays once it is whole; other lines are logged.
    auto received = [&rec](std::size_t count)
    {
        // Up to 200 tries 10 ms apart, about two seconds; the lock ends with each pass, so Read
        // can record during the sleep.
        for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        {
            VirtualMidi::Flush();
            std::lock_guard<std::mutex> lock(rec.m);
            if (rec.lists.size() >= count)
                return true;
        }
        return false;
    };
    // The temporary stream closes at the end of the statement, which writes the text out. The
    // first line plays, "B0 07 zz" is logged, the empty line does neither, and "80 3C" waits for
    // its line end.
    std::ofstream(file, std::ios::app) << "90 3c 7F\nB0 07 zz\n\n80 3C";
    ASSERT_TRUE(received(1));
    // Completes the waiting line to "80 3C 00", the second list. "100 1" is refused because 100
    // does not fit a byte, and the last line makes the third list.
    std::ofstream(file, std::ios::app) << " 00\n100 1\n90 3E 7F\n";
    // The lines are read in order: once the last has played, every other has been read.
    ASSERT_TRUE(received(3));
    {
        std::lock_guard<std::mutex> lock(rec.m);
        ASSERT_EQ(rec.lists.size(), 3u);
        EXPECT_EQ(rec.lists[0][0], (std::vector<std::uint8_t>{0x90, 0x3C, 0x7F}));
        EXPECT_EQ(rec.lists[1][0], (std::vector<std::uint8_t>{0x80, 0x3C, 0x00}));
        EXPECT_EQ(rec.lists[2][0], (std::vector<std::uint8_t>{0x90, 0x3E, 0x7F}));
    }
    EXPECT_EQ(logged,
              (std::vector<std::string>{"Virtual MIDI feed: not a packet of hexadecimal bytes: B0 07 zz",
                                        "Virtual MIDI feed: not a packet of hexadecimal bytes: 100 1"}));
    // The handler goes before logged does, since it writes through a pointer to that local vector.
    SetLogHandler(nullptr);
    port.reset();
    std::remove(file.c_str());
    rmdir(folder);
}

TEST_F(VirtualMidiTest, OutputPortRecordsPacketsAtTheDestination)
{
    UniqueId d = VirtualMidi::CreateDestination("Out");
    auto client = CreateClient("test", Backend::Virtual);
    auto out = client->CreateOutputPort("outport");
    ASSERT_TRUE(out);
    std::uint8_t bytes[] = {0xB0, 7, 100};
    Packet p;
    p.length = 3;
    p.data = bytes;
    ASSERT_TRUE(out->Send(d, PacketList{&p, 1}));
    // An id that no endpoint has makes Send fail, and the destination's record below still holds
    // one packet.
    EXPECT_FALSE(out->Send(99999, PacketList{&p, 1}));
    auto got = VirtualMidi::TakeReceived(d);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<std::uint8_t>{0xB0, 7, 100}));
}

TEST_F(VirtualMidiTest, ConnectingSomethingThatIsNotASourceFails)
{
    UniqueId d = VirtualMidi::CreateDestination("Out");
    auto client = CreateClient("test", Backend::Virtual);
    Recorder rec;
    auto port = client->CreateInputPort("in", &Recorder::Read, &rec);
    // This id exists but names a destination; the next one names nothing. Both are refused.
    EXPECT_FALSE(port->ConnectSource(d, nullptr));
    EXPECT_FALSE(port->ConnectSource(4242, nullptr));
}

namespace
{
std::vector<std::string> g_lines;
void CaptureLog(const std::string& line)
{
    g_lines.push_back(line);
}
} // namespace

TEST(AlsaMidiClient, WithoutSequencerGivesNoClientAndOneLogLine)
{
    // Where the sequencer device exists a client might well be made, so the failure can only be
    // tested without it.
    if (access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    g_lines.clear();
    SetLogHandler(&CaptureLog);
    auto client = CreateClient("Zentil", Backend::Alsa);
    SetLogHandler(nullptr);
    EXPECT_FALSE(client);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("ALSA"), std::string::npos);
}
