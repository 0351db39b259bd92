/*
 * Tests the plug-in from both ends: VstTestHost feeds it audio and MIDI as a host would, and
 * Morvane's VSTinput receives what it streams over the network. VSTinput is a single shared
 * instance, so each test that uses it follows one order: Init, set the name to connect to,
 * StartRcvSound, wait for the connection, then StopRcvSound and DestroyInstance. Network and
 * threads make arrival times uncertain, so tests poll with waitFor before comparing samples. Other
 * tests check latency, behaviour against false announcements, and the plug-in inside Ardour's
 * scanner and session runner.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PrivateNetwork.h"
#include "Services/ControllerService.h"
#include "Services/MidiChannel.h"
#include "Services/VST/VSTinput.h"
#include "Services/VST/VstSource.h"
#include "VstTestHost.h"
#include "ZentilStreamerProtocol.h"

namespace
{
// The plug-in serves TCP port 3002 and broadcasts on every network: each test process gets a
// network of its own.
const std::string networkError = streamtest::EnterPrivateNetwork();

class PluginTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is broadcast on the
    // machine's real network when the private one could not be set up.
    void SetUp() override { ASSERT_EQ(networkError, ""); }
};

// Feeds an impulse at input frames 7 and 5000 through blocks of the given sizes and returns the
// frames where the output is not silent, on both channels.
template <class T> std::vector<int> impulseFrames(VstTestHost& host, bool inPlace)
{
    // The sizes repeat until 16000 frames are done, so blocks start at 0, 64, 4160, 9160, 9161,
    // 9225 and 13321, and the last is cut to 2679. With a delay of 4096, the impulse at 7 comes
    // out at 4103, one block later; the one at 5000 comes out at 9096, within the same 5000-frame
    // block.
    const int sizes[] = {64, 4096, 5000, 1};
    const int total = 16000;
    std::vector<int> found;
    int frame = 0;
    for (int b = 0; frame < total; ++b)
    {
        const int n = std::min(sizes[b % 4], total - frame);
        std::vector<T> l(static_cast<std::size_t>(n), 0), r(static_cast<std::size_t>(n), 0), ol(l.size()),
            orr(l.size());
        // Converts the absolute frame to a place in this block: 5000 falls in the block starting
        // at 4160, at index 840.
        for (int k : {7, 5000})
            if (k >= frame && k < frame + n)
                l[static_cast<std::size_t>(k - frame)] = r[static_cast<std::size_t>(k - frame)] = T(0.5);
        // In place, the plug-in overwrites its own input, so it must read each sample before
        // writing that frame.
        T* outL = inPlace ? l.data() : ol.data();
        T* outR = inPlace ? r.data() : orr.data();
        // if constexpr drops the branch that doesn't fit T; both calls would otherwise have to
        // compile for float and double.
        if constexpr (sizeof(T) == sizeof(float))
            host.process(l.data(), r.data(), outL, outR, n);
        else
            host.processDouble(l.data(), r.data(), outL, outR, n);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(outL[i], outR[i]);
            if (outL[i] != 0)
            {
                EXPECT_EQ(outL[i], T(0.5));
                // Stored as a frame of the whole run, so the result doesn't depend on how the
                // blocks were cut.
                found.push_back(frame + i);
            }
        }
        frame += n;
    }
    return found;
}
} // namespace

TEST_F(PluginTest, DelaysByItsLatencyAndStandsInWhenLoadedTwice)
{
    auto first = std::make_unique<VstTestHost>(ZENTILVST_PATH);
    ASSERT_TRUE(first->ok()) << first->error;
    AEffect* e = first->effect;
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->initialDelay, 4096);
    EXPECT_EQ(e->uniqueID, 0x5A656C56);
    EXPECT_TRUE(e->flags & effFlagsCanReplacing);
    EXPECT_TRUE(e->flags & effFlagsCanDoubleReplacing);
    EXPECT_TRUE(e->flags & effFlagsHasEditor);
    first->start();
    EXPECT_EQ(first->text(effGetEffectName), "Zentil Connect");
    EXPECT_EQ(first->text(effGetVendorString), "Zentil");
    EXPECT_EQ(first->text(effGetParamName), "volume");
    EXPECT_EQ(first->text(effGetProgramName), "Default");
    EXPECT_EQ(first->dispatch(effGetVendorVersion), 10100);
    char receive[] = "receiveVstMidiEvent", offline[] = "offline";
    // A canDo answer of 1 means yes and -1 means no; 0 would mean don't know.
    EXPECT_EQ(first->dispatch(effCanDo, 0, 0, receive), 1);
    EXPECT_EQ(first->dispatch(effCanDo, 0, 0, offline), -1);
    EXPECT_FLOAT_EQ(e->getParameter(e, 0), 0.8f);

    EXPECT_EQ(impulseFrames<float>(*first, false), (std::vector<int>{7 + 4096, 5000 + 4096}));
    // Can follow on the same instance: the last impulse left at frame 9096 of the first run and
    // the input after it was silent, so nothing remains in the delay to leak into this one.
    EXPECT_EQ(impulseFrames<double>(*first, true), (std::vector<int>{7 + 4096, 5000 + 4096})) << "in place";

    // A second instance in the same process streams nothing and delays nothing.
    {
        VstTestHost second(ZENTILVST_PATH);
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(second.effect->initialDelay, 0) << "the pass-through reports no latency";
        EXPECT_EQ(second.effect->flags & effFlagsHasEditor, 0);
        EXPECT_EQ(second.dispatch(effGetVendorVersion), 1000);
        second.start();
        // Values beyond full scale, such as 2.0, must come back unchanged: the pass-through
        // neither clips nor scales.
        std::vector<float> l{0.25f, -1.f, 2.f}, r{1.f, 0.f, -0.5f};
        second.process(l.data(), r.data(), l.data(), r.data(), 3);
        EXPECT_EQ(l, (std::vector<float>{0.25f, -1.f, 2.f}));
        EXPECT_EQ(r, (std::vector<float>{1.f, 0.f, -0.5f}));
    }
    // The second instance has already gone at the end of its block, so destroying the first leaves
    // none alive before the third is loaded.
    first.reset();
    VstTestHost third(ZENTILVST_PATH);
    ASSERT_TRUE(third.ok());
    EXPECT_EQ(third.effect->initialDelay, 4096) << "streams again once the first is gone";
}

namespace
{
// Keeps the three values of each event in the order they are delivered, for comparison as a whole
// list.
class Sniffer : public MidiSniffer
{
public:
    void OnMidiEvent(MidiEvent& e) override { events.push_back({e.status, e.data1, e.data2}); }
    std::vector<std::array<int, 3>> events;
};

// Tries every 5 ms, so 3000 gives 600 tries, and looks once more after the last sleep. The time
// the predicate takes is added to the limit.
template <class Predicate> bool waitFor(Predicate done, int milliseconds)
{
    for (int i = 0; i < milliseconds / 5; ++i)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Computes the 16-bit value a sample should have after streaming. The limits are symmetric: 1.5 at
// volume 1 gives 49151.25 and becomes 32767, while -1 gives -32767.5 and becomes -32767, so -32768
// does not occur. The cast then cuts towards zero. Clamping comes first because a larger value
// would not fit into a short.
short expected16(float sample, float volume)
{
    float v = sample * volume * 65535 * 0.5f;
    v = std::clamp(v, -32767.f, 32767.f);
    return static_cast<short>(static_cast<int>(v));
}

// Morvane's stream input, connected to the plug-in of this machine once it is found by its
// announcement.
VSTinput* connectedInput()
{
    // Returns null if a step fails or no connection exists after 6 seconds. On success the caller
    // has to stop and destroy the shared instance, or the next test would inherit it.
    char hostName[256] = {};
    // One byte less than the buffer keeps the final zero even if the name is cut.
    gethostname(hostName, sizeof hostName - 1);
    VSTinput* input = VSTinput::Instance();
    if (!input->Init(512, 44100))
        return nullptr;
    input->SetServerNameAutoConnect(std::string("ZentilConnect ") + hostName);
    if (!input->StartRcvSound())
        return nullptr;
    input->Start();
    return waitFor([&] { return input->GetConnectionStatus(); }, 6000) ? input : nullptr;
}
} // namespace

// The host's audio blocks and MIDI events reach Morvane's stream input: the same samples in the
// track's ring, the same MIDI bytes on the "vst" device.
TEST_F(PluginTest, StreamsHostAudioAndMidiToMorvane)
{
    VstTestHost host(ZENTILVST_PATH);
    ASSERT_TRUE(host.ok()) << host.error;
    host.start(256);
    host.effect->setParameter(host.effect, 0, 1.0f);

    char hostName[256] = {};
    gethostname(hostName, sizeof hostName - 1);
    VSTinput* input = connectedInput();
    ASSERT_NE(input, nullptr) << "found by its announcement";
    // The list hands out pointers to strings that the test has to delete itself.
    std::list<std::string*> names;
    input->GetServerNameList(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(*names.front(), std::string("ZentilConnect ") + hostName);
    delete names.front();

    std::vector<float> left(512), right(512), outL(512), outR(512);
    for (int i = 0; i < 512; ++i)
    {
        left[static_cast<std::size_t>(i)] = std::sin(i * 0.05f) * 0.9f;
        // A ramp from -1 to about 0.996, unlike the sine on the left, so swapped channels would be
        // noticed.
        right[static_cast<std::size_t>(i)] = -1.f + i / 256.f;
    }
    left[10] = 1.5f; // saturates
    left[11] = -1.5f;
    left[12] = 1.f;
    left[13] = -1.f;
    host.process(left.data(), right.data(), outL.data(), outR.data(), 256);
    // Sent between the two audio blocks, with a system-exclusive event in front that must not
    // reach the receiver.
    host.sendMidi({{0x90, 60, 100}, {0xB0, 7, 64}}, true);
    host.process(left.data() + 256, right.data() + 256, outL.data(), outR.data(), 256);

    // The write index counts bytes: it starts at 4096, and 512 frames of two 16-bit samples add
    // 2048. Waiting for the exact sum means both blocks have arrived before the ring is read.
    ASSERT_TRUE(waitFor(
        [&]
        { return input->GetSourceCount() == 1 && input->GetSource(0)->GetOutWriteIndex() == 4096 + 2048; },
        3000));
    // The ring starts half full of silence (2048 frames of 4 bytes, half of them ahead).
    std::vector<short> mixed(2 * (1024 + 512), 0);
    // Reads 1536 frames: 1024 of the initial silence, then the 512 that were streamed. In shorts
    // that is 2048 zeros, after which left and right alternate.
    input->addAudioSamples(reinterpret_cast<unsigned char*>(mixed.data()), 1024 + 512, 1.0f);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(mixed[static_cast<std::size_t>(i)], 0) << i;
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ(mixed[2048 + 2 * i], expected16(left[static_cast<std::size_t>(i)], 1.f)) << "left " << i;
        ASSERT_EQ(mixed[2048 + 2 * i + 1], expected16(right[static_cast<std::size_t>(i)], 1.f))
            << "right " << i;
    }
    // Frame 10 on the left is at 2048 + 2 * 10, frame 11 two shorts later; these are the samples
    // of 1.5 and -1.5.
    EXPECT_EQ(mixed[2048 + 20], 32767);
    EXPECT_EQ(mixed[2048 + 22], -32767);

    Sniffer sniffer;
    input->AddSniffer(sniffer);
    // Two events, not three. They stay queued until Trigger delivers them, so the sniffer can
    // still be added after they were sent.
    ASSERT_TRUE(waitFor([&] { return input->GetQueuedEventCount() == 2; }, 2000));
    input->Trigger(1.0);
    EXPECT_EQ(sniffer.events, (std::vector<std::array<int, 3>>{{0x90, 60, 100}, {0xB0, 7, 64}}))
        << "three bytes per event, the system-exclusive event not streamed";
    Channel* note = ControllerService::Instance()->GetChannel(L"midi:vst:0:note:60");
    ASSERT_NE(note, nullptr);
    // The sniffer is a local, so it is taken off the input before it goes out of scope.
    input->RemoveSniffer(sniffer);

    input->StopRcvSound();
    VSTinput::DestroyInstance();
}

// The streamed value is sample × volume × 65535 × 0.5, rounded to single precision after each
// product: folding the constants into one factor first (volume × 32767.5) rounds differently and
// moves about one sample in 3000 at the default volume by one step. Each case below is one of
// those, with the value the folded order gives.
TEST_F(PluginTest, StreamedSamplesAreScaledInTheOrderSampleVolumeFullScaleHalf)
{
    struct Case
    {
        // The two results differ by one step in each case, so a match with streamed rules out the
        // folded order.
        float sample, volume;
        short streamed, folded;
    } const cases[] = {
        {-0.618829608f, 0.8f, -16222, -16221}, {0.83577472f, 0.8f, 21909, 21908},
        {0.319867224f, 0.8f, 8385, 8384},      {-0.591821134f, 0.8f, -15514, -15513},
        {-0.174999177f, 0.7f, -4013, -4014},   {0.584202528f, 0.7f, 13400, 13399},
        {-0.684587538f, 0.9f, -20188, -20189}, {-0.381373823f, 0.9f, -11246, -11247},
        {-0.982884407f, 0.3f, -9662, -9661},   {-0.204470888f, 0.1f, -669, -670},
    };
    for (const Case& c : cases)
    {
        // Volatile forces the factor to be stored as a single-precision value and keeps the
        // compiler from rearranging the products. In the first case the folded product ends just
        // below 16222 in size and is cut to -16221, while the streamed order gives -16222.
        volatile float scale = c.volume * 32767.5f;
        EXPECT_EQ(static_cast<short>(static_cast<int>(c.sample * scale)), c.folded) << c.sample;
        EXPECT_EQ(expected16(c.sample, c.volume), c.streamed) << c.sample;
    }

    VstTestHost host(ZENTILVST_PATH);
    ASSERT_TRUE(host.ok()) << host.error;
    host.start(256);
    VSTinput* input = connectedInput();
    ASSERT_NE(input, nullptr) << "found by its announcement";
    // One block per volume, the case's sample on the left, its negation on the right; the first
    // block at the volume a new instance has.
    const float volumes[] = {0.8f, 0.7f, 0.9f, 0.3f, 0.1f};
    const int frames = 16;
    for (float volume : volumes)
    {
        // The first block leaves the parameter untouched, which also proves that a new instance
        // really streams at 0.8.
        if (volume != 0.8f)
            host.effect->setParameter(host.effect, 0, volume);
        // Frames without a case stay silent. The largest group, volume 0.8, has four cases, so 16
        // frames hold each group.
        std::vector<float> left(frames, 0.f), right(frames, 0.f), outL(frames), outR(frames);
        int k = 0;
        for (const Case& c : cases)
            if (c.volume == volume)
            {
                left[static_cast<std::size_t>(k)] = c.sample;
                right[static_cast<std::size_t>(k++)] = -c.sample;
            }
        host.process(left.data(), right.data(), outL.data(), outR.data(), frames);
    }
    // Five blocks of 16 frames make 80, so the write index waited for below is 4096 + 4 * 80 =
    // 4416.
    const int total = frames * static_cast<int>(std::size(volumes));
    ASSERT_TRUE(waitFor(
        [&] {
            return input->GetSourceCount() == 1 &&
                   input->GetSource(0)->GetOutWriteIndex() == 4096 + 4 * total;
        },
        3000));
    // The ring starts half full of silence (2048 frames of 4 bytes, half of them ahead).
    std::vector<short> mixed(2 * (1024 + static_cast<std::size_t>(total)), 0);
    input->addAudioSamples(reinterpret_cast<unsigned char*>(mixed.data()), 1024 + total, 1.0f);
    int checked = 0;
    size_t block = 0;
    for (float volume : volumes)
    {
        int k = 0;
        for (const Case& c : cases)
            if (c.volume == volume)
            {
                // Skips the silence, then whole blocks, then earlier cases of the same volume. The
                // second case at 0.9 is in block 2 at frame 1, so its left sample is at 2048 + 2 *
                // (2 * 16 + 1) = 2114.
                const size_t at = 2048 + 2 * (block * frames + static_cast<size_t>(k++));
                EXPECT_EQ(mixed[at], c.streamed) << c.sample << " at volume " << volume;
                // The negated sample must give the exact negative, because rounding, the limits
                // and the cut towards zero all treat both signs alike.
                EXPECT_EQ(mixed[at + 1], static_cast<short>(-c.streamed))
                    << -c.sample << " at volume " << volume;
                ++checked;
            }
        ++block;
    }
    // A case whose volume is missing from the list would be passed over silently by both loops;
    // the count catches that.
    EXPECT_EQ(checked, static_cast<int>(std::size(cases)));
    input->StopRcvSound();
    VSTinput::DestroyInstance();
}

namespace
{
// The namespace's own address, where the plug-in's announcements come from (its broadcasts go out
// of the veth end that holds it).
constexpr const char* kOwnAddress = "192.168.1.20";

// Announces the plug-in's name every half second from the plug-in's own address, at a port where
// nothing listens.
class Spoofer
{
public:
    // Builds the 128-byte announcement once: kind at byte 0, length at 4, name at 32 and port at
    // 104, with numbers in big-endian order. The thread gets its own copy of the packet but uses
    // stop_ through this, so the object has to outlive the thread.
    Spoofer(const std::string& name, int port)
    {
        std::vector<unsigned char> d(128, 0);
        ZentilWriteBE32(d.data(), kZentilDiscovery);
        ZentilWriteBE32(d.data() + 4, 128);
        // Copies at most 63 bytes into the zeroed packet, so byte 95 stays zero and ends the name.
        std::strncpy(reinterpret_cast<char*>(d.data() + 32), name.c_str(), 63);
        ZentilWriteBE32(d.data() + 104, static_cast<std::uint32_t>(port));
        thread_ = std::thread(
            [this, d]
            {
                int s = socket(AF_INET, SOCK_DGRAM, 0);
                sockaddr_in from{}, to{};
                from.sin_family = to.sin_family = AF_INET;
                inet_pton(AF_INET, kOwnAddress, &from.sin_addr);
                inet_pton(AF_INET, kOwnAddress, &to.sin_addr);
                to.sin_port = htons(ZentilStreamerDiscovery::kPort);
                // Fixes the sender's address, so that the receiver sees these packets coming from
                // the same machine as the plug-in's.
                bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from);
                while (!stop_)
                {
                    sendto(s, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                    // The half second is split into 50 short sleeps, so the destructor waits about
                    // 10 ms for the thread and not the full interval.
                    for (int i = 0; i < 50 && !stop_; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                close(s);
            });
    }
    ~Spoofer()
    {
        // Set before join, as the thread loops until it sees the flag.
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Counts the connection attempts (SYN segments) to a port of this namespace, as they arrive.
class ConnectCounter
{
public:
    explicit ConnectCounter(int port) : port_(port)
    {
        // A raw TCP socket gets a copy of arriving segments even where no program listens on the
        // port. Opening one needs a privilege, so it can fail; the thread is then not started and
        // Ok returns false.
        socket_ = socket(AF_INET, SOCK_RAW, IPPROTO_TCP);
        if (socket_ >= 0)
            thread_ = std::thread([this] { run(); });
    }
    ~ConnectCounter()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        // Closed after the join, so that run never polls a descriptor that is already closed.
        if (socket_ >= 0)
            close(socket_);
    }
    bool Ok() const { return socket_ >= 0; }
    int Count() const { return count_; }

private:
    void run()
    {
        unsigned char packet[1500];
        while (!stop_)
        {
            pollfd p{socket_, POLLIN, 0};
            // The 20 ms limit lets the loop notice stop_ when no traffic arrives.
            if (poll(&p, 1, 20) != 1)
                continue;
            const ssize_t n = recv(socket_, packet, sizeof packet, 0);
            // A raw IPv4 socket delivers the IP header too. Its length is in the low four bits of
            // the first byte, in units of 4 bytes: 0x45 gives 5 * 4 = 20.
            const std::size_t ip = n > 0 ? static_cast<std::size_t>(packet[0] & 0x0F) * 4 : 0;
            // Byte 13 of the TCP header is the last one read below, so 14 are needed after the IP
            // header. Failed and empty reads end here too, since ip is then 0 and n below 14.
            if (n < static_cast<ssize_t>(ip + 14))
                continue;
            const unsigned char* tcp = packet + ip;
            // Bytes 2 and 3 hold the destination port, high byte first: 0x0F and 0x9F give 3999.
            const int port = tcp[2] << 8 | tcp[3];
            // The mask picks SYN (0x02) and ACK (0x10). SYN alone opens a connection; the reply to
            // it carries both and isn't counted.
            if (port == port_ && (tcp[13] & 0x12) == 0x02)
                ++count_;
        }
    }

    int port_;
    int socket_ = -1;
    // Raised by the thread and read by the test while the thread still runs, hence atomic.
    std::atomic<int> count_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
} // namespace

// A machine that announces the plug-in's name first, from the plug-in's own address, at a port
// where nothing listens: Morvane backs off from it, and the real plug-in, once it runs, is found
// and connected to at once.
TEST_F(PluginTest, AnAnnouncementOfADeadPortNeitherKeepsThePluginOutNorFloodsIt)
{
    char hostName[256] = {};
    gethostname(hostName, sizeof hostName - 1);
    const std::string name = std::string("ZentilConnect ") + hostName;
    constexpr int kDeadPort = 3999;
    // Listens before the first false announcement goes out and before the input starts, so the
    // first attempt is counted too.
    ConnectCounter connects(kDeadPort);
    ASSERT_TRUE(connects.Ok()) << "a raw socket in the test's own namespace";
    Spoofer spoofer(name, kDeadPort);

    VSTinput* input = VSTinput::Instance();
    ASSERT_TRUE(input->Init(512, 44100));
    input->SetServerNameAutoConnect(name);
    ASSERT_TRUE(input->StartRcvSound());
    const auto begin = std::chrono::steady_clock::now();
    // For these 3 seconds the dead port is the only one announced, which gives the input time to
    // try it repeatedly.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    VstTestHost host(ZENTILVST_PATH);
    ASSERT_TRUE(host.ok()) << host.error;
    host.start(256);
    EXPECT_TRUE(waitFor([&] { return input->GetConnectionStatus(); }, 2000))
        << "the plug-in within 2 s of its start";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The limit grows with the time measured: after 4 seconds at most 12 attempts are allowed. The
    // lower limit of 1 shows that the false announcement was acted on at all; without it, an input
    // that ignored the packets would pass.
    EXPECT_LE(connects.Count(), 3 * seconds) << "connects to the dead port in " << seconds << " s";
    EXPECT_GE(connects.Count(), 1);
    input->StopRcvSound();
    VSTinput::DestroyInstance();
}

// Our host against a plug-in we did not write.
TEST_F(PluginTest, HostRunsDebianPlugin)
{
    const std::string path = "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so";
    ASSERT_TRUE(std::filesystem::exists(path)) << "lsp-plugins-vst is installed by the set-up script";
    VstTestHost host(path);
    ASSERT_TRUE(host.ok()) << host.error;
    EXPECT_EQ(host.effect->numInputs, 2);
    EXPECT_EQ(host.effect->numOutputs, 2);
    EXPECT_GT(host.effect->numParams, 0);
    host.start(512);
    EXPECT_FALSE(host.text(effGetEffectName).empty());
    EXPECT_FALSE(host.text(effGetParamName, 0).empty());
    // The outputs start at 9, so a plug-in that leaves the left buffer unwritten fails the range
    // check below. That check sees the last of the eight blocks, since each one overwrites the
    // same buffers.
    std::vector<float> l(512, 0.25f), r(512, -0.25f), ol(512, 9.f), orr(512, 9.f);
    for (int b = 0; b < 8; ++b)
        host.process(l.data(), r.data(), ol.data(), orr.data(), 512);
    for (float v : ol)
        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.f) << v;
}

// A real host from Debian: Ardour's VST2 scanner loads the plug-in, instantiates it and writes
// what it found into its cache.
TEST_F(PluginTest, LoadsInArdoursPluginScanner)
{
    const std::string scanner = "/usr/lib/ardour7/ardour-vst-scanner";
    ASSERT_TRUE(std::filesystem::exists(scanner)) << "ardour is installed by the set-up script";
    const std::filesystem::path home = std::filesystem::path(MRV_BINARY_DIR) / "ardour-scan-home";
    // Removes the cache of an earlier run, which could otherwise satisfy the checks without a new
    // scan.
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    // HOME and the cache directory point into the build tree, so the scan neither reads nor
    // changes the user's own Ardour settings.
    const std::string command = "HOME=" + home.string() + " XDG_CACHE_HOME=" + (home / ".cache").string() +
                                " LD_LIBRARY_PATH=/usr/lib/ardour7 " + scanner + " -f -q " + ZENTILVST_PATH;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string cache;
    // Searches the whole tree, so the test doesn't depend on where below the home the scanner puts
    // its cache file. If there is none, the text stays empty and each field below is reported as
    // not found.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.path().extension() == ".v2i")
        {
            std::ifstream in(entry.path());
            cache.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    for (const char* field :
         {"name=\"Zentil Connect\"", "creator=\"Zentil\"", "n_inputs=\"2\"", "n_outputs=\"2\"",
          "n_midi_inputs=\"1\"", "can_process_replace=\"1\"", "has_editor=\"1\""})
        EXPECT_NE(cache.find(field), std::string::npos) << field << "\n" << cache;
}

// Ardour's headless session runner plays a track through the plug-in on its dummy audio backend;
// Morvane's stream input finds the plug-in and receives the track's audio.
TEST_F(PluginTest, StreamsFromArdourSession)
{
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/ardour7-lua"))
        << "ardour is installed by the set-up script";
    const std::filesystem::path home = std::filesystem::path(MRV_BINARY_DIR) / "ardour-session-home";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::string plugins = std::filesystem::path(ZENTILVST_PATH).parent_path().string();
    {
        // The inner block closes the stream, so the whole script is on disk before Ardour reads
        // it.
        std::ofstream script(home / "play.lua");
        // The script makes a 44100 Hz session with one stereo track, inserts the plug-in by its
        // name, rolls for 4 seconds (usleep counts microseconds) and closes. Each assert in Lua
        // turns a failed step into a failed run.
        script << "AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
                  "AudioEngine:start (false)\n"
                  "assert (create_session (\""
               << (home / "session").string()
               << "\", \"stream\", 44100))\n"
                  "local track = Session:new_audio_track (2, 2, nil, 1, \"t\", "
                  "ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()\n"
                  "local p = ARDOUR.LuaAPI.new_plugin (Session, \"Zentil Connect\", ARDOUR.PluginType.LXVST, "
                  "\"\")\n"
                  "assert (not p:isnil (), \"no plug-in\")\n"
                  "assert (track:add_processor_by_index (p, 0, nil, true) == 0)\n"
                  "Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)\n"
                  "ARDOUR.LuaAPI.usleep (4000000)\n"
                  "print (\"rolled\", Session:transport_sample ())\n"
                  "close_session ()\n";
    }
    const std::string env = "HOME=" + home.string() + " XDG_CACHE_HOME=" + (home / ".cache").string() +
                            " XDG_CONFIG_HOME=" + (home / ".config").string();
    const std::string scan =
        env + " LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f -q " + ZENTILVST_PATH;
    // Scans with the same home and cache directories the session uses afterwards, so the session
    // can look the plug-in up by name.
    ASSERT_EQ(std::system(scan.c_str()), 0);

    char hostName[256] = {};
    gethostname(hostName, sizeof hostName - 1);
    VSTinput* input = VSTinput::Instance();
    ASSERT_TRUE(input->Init(512, 44100));
    input->SetServerNameAutoConnect(std::string("ZentilConnect ") + hostName);
    // The input is listening before Ardour starts, because the plug-in exists only while the
    // session is open.
    ASSERT_TRUE(input->StartRcvSound());

    // Output and errors go to a log in the test's home, which the failure message names.
    const std::string play = env + " LXVST_PATH=" + plugins + " ardour7-lua " + (home / "play.lua").string() +
                             " > " + (home / "ardour.log").string() + " 2>&1";
    // std::system blocks until Ardour ends, so it runs on its own thread while the test watches
    // the input. Up to the join the checks are EXPECT and not ASSERT: an early return would
    // destroy a joinable std::thread, which terminates the process.
    std::thread ardour([&] { EXPECT_EQ(std::system(play.c_str()), 0) << "see " << (home / "ardour.log"); });
    // The long limit covers Ardour's own start and the creation of the session before the plug-in
    // can announce itself.
    EXPECT_TRUE(waitFor([&] { return input->GetConnectionStatus(); }, 20000)) << "found in Ardour";
    EXPECT_TRUE(waitFor([&] { return input->GetSourceCount() == 1; }, 5000)) << "the track's audio arrives";
    // Waits until the session has closed, so the plug-in has finished streaming before the input
    // is stopped and destroyed.
    ardour.join();
    input->StopRcvSound();
    VSTinput::DestroyInstance();
}
