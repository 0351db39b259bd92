#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <csignal>
#include <cstddef>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InputTestSupport.h"
#include "Testing/OscPackets.h"
#include "Services/ControllerService.h"
#include "Services/OscChannel.h"
#include "Services/OscPort.h"
#include "Services/OscService.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"

using namespace osctest;
using inputtest::RecordingObserver;

namespace
{
class Listener : public OscSniffer
{
public:
    void OnOscEvent(const std::wstring& source, const std::wstring& address) override
    {
        heard.push_back(source + L"|" + address);
    }
    std::vector<std::wstring> heard;
};

// An OSC port on a free loopback port, fed either directly or through real datagrams.
class OscPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DatagramSocketService::Install(new OSXDatagramSocketService);
        DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
        port = std::make_unique<OscPort>(0, L"0");
        ASSERT_TRUE(port->Start());
        udp = port->GetBoundPort();
        ASSERT_NE(udp, 0u);
    }
    void TearDown() override
    {
        port.reset();
        DatagramSocketService::Uninstall();
    }
    void Apply(const Bytes& b) { ASSERT_TRUE(port->TreatPacket(b.data(), b.size())); }
    float Value(const wchar_t* selector) { return port->GetChannel(selector)->GetValue(); }
    // Polls until the channel moves away from its value or a second passes.
    void PollUntilChanged(const wchar_t* selector, float from)
    {
        for (int i = 0; i < 200 && Value(selector) == from; ++i)
        {
            port->Trigger();
            if (Value(selector) == from)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Waits (at most ten seconds) until the port's reader has read `count` datagrams in all.
    bool Read(unsigned long count)
    {
        for (int i = 0; i < 2000 && port->GetReceivedCount() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return port->GetReceivedCount() >= count;
    }

    std::unique_ptr<OscPort> port;
    unsigned udp = 0;
};
} // namespace

TEST_F(OscPortTest, FirstArgumentReachesXChannelsOfTheAddressOnly)
{
    for (auto s : {L"/fader:", L"/fader:*", L"/fader:y", L"/fader", L"/faders:"})
        port->GetChannel(s)->SetValue(0.9f, false);
    Apply(Message("/fader", {F(0.25f)}));
    EXPECT_FLOAT_EQ(Value(L"/fader:"), 0.25f);
    EXPECT_FLOAT_EQ(Value(L"/fader:*"), 0.25f);
    EXPECT_FLOAT_EQ(Value(L"/fader:y"), 0.9f);
    EXPECT_FLOAT_EQ(Value(L"/fader"), 0.9f);
    EXPECT_FLOAT_EQ(Value(L"/faders:"), 0.9f);
}

TEST_F(OscPortTest, SecondArgumentReachesYChannels)
{
    port->GetChannel(L"/xy:");
    port->GetChannel(L"/xy:y");
    Apply(Message("/xy", {F(0.2f), F(0.8f), F(0.5f)}));
    EXPECT_FLOAT_EQ(Value(L"/xy:"), 0.2f);
    EXPECT_FLOAT_EQ(Value(L"/xy:y"), 0.8f);
}

TEST_F(OscPortTest, IncrementalChannelsStep)
{
    struct
    {
        const wchar_t* selector;
        float start;
        float arg;
        float expected;
    } cases[] = {{L"/enc:+", 0.5f, 1.0f, 0.51f},  {L"/enc:+", 0.5f, 0.0f, 0.49f},
                 {L"/enc:+", 0.5f, -3.0f, 0.47f}, {L"/enc:+*", 1.0f, 1.0f, 0.01f},
                 {L"/enc:+", 1.0f, 1.0f, 1.0f},   {L"/enc:", 0.5f, 0.0f, 0.0f}};
    for (auto& c : cases)
    {
        Channel* ch = port->GetChannel(c.selector);
        ch->SetValue(c.start, false);
        Apply(Message("/enc", {F(c.arg)}));
        EXPECT_NEAR(ch->GetValue(), c.expected, 1e-5) << c.arg;
    }
}

TEST_F(OscPortTest, ArgumentTypesGiveValuesAndUnsupportedOnesKeepPositions)
{
    Channel* x = port->GetChannel(L"/t:");
    Channel* y = port->GetChannel(L"/t:y");
    // One message a tick, as a sender's messages come: a value that takes back a crossing of the
    // half-way mark within one tick waits for the next.
    Apply(Message("/t", {T(), False()}));
    EXPECT_EQ(x->GetValue(), 1.0f);
    EXPECT_EQ(y->GetValue(), 0.0f);
    port->Trigger(1.0);
    Apply(Message("/t", {S("label"), I(1)}));
    EXPECT_EQ(x->GetValue(), 1.0f) << "the string was skipped";
    EXPECT_EQ(y->GetValue(), 1.0f) << "the integer kept position 2";
    port->Trigger(1.0);
    Apply(Message("/t", {D(0.125), H(0)}));
    EXPECT_FLOAT_EQ(x->GetValue(), 0.125f);
    EXPECT_EQ(y->GetValue(), 0.0f);
    port->Trigger(1.0);
    Apply(Message("/t", {F(-1.0f)}));
    EXPECT_EQ(x->GetValue(), -1.0f);
}

TEST_F(OscPortTest, MidiArgumentExtendsTheAddress)
{
    // port 0, status 0x7F, data1 60, data2 3: value 127/127, match "/m" "3" "60"
    Channel* c = port->GetChannel(L"/m360:");
    Listener l;
    port->AddSniffer(l);
    Apply(Message("/m", {M(0x007F3C03)}));
    EXPECT_EQ(c->GetValue(), 1.0f);
    EXPECT_EQ(l.heard, (std::vector<std::wstring>{L"osc:0|/m360"}));
    port->RemoveSniffer(l);
}

TEST_F(OscPortTest, ListenersHearTheFirstSupportedArgumentOnce)
{
    Listener l;
    port->AddSniffer(l);
    Apply(Message("/a", {S("x"), F(1), F(2)}));
    Apply(Message("/b", {S("only a string")}));
    EXPECT_EQ(l.heard, (std::vector<std::wstring>{L"osc:0|/a"}));
    port->RemoveSniffer(l);
}

TEST_F(OscPortTest, BundlesApplyEveryMessageInOrder)
{
    port->GetChannel(L"/a:");
    port->GetChannel(L"/b:");
    Apply(Bundle({Message("/a", {F(0.1f)}), Bundle({Message("/a", {F(0.3f)}), Message("/b", {F(0.7f)})})}));
    EXPECT_FLOAT_EQ(Value(L"/a:"), 0.3f);
    EXPECT_FLOAT_EQ(Value(L"/b:"), 0.7f);
}

TEST_F(OscPortTest, ObserversSeeTheLastValueOncePerTick)
{
    Channel* c = port->GetChannel(L"/f:");
    RecordingObserver obs;
    c->AddObserver(obs);
    Apply(Message("/f", {F(0.1f)}));
    Apply(Message("/f", {F(0.6f)}));
    EXPECT_TRUE(obs.values.empty());
    port->Trigger(1.0);
    EXPECT_EQ(obs.values, (std::vector<float>{0.6f}));
    c->RemoveObserver(obs);
}

// A button's press and release that come within one poll are both seen: the press on that tick,
// the release on the next, and each later press and release (a backlog after a stall) on ticks of
// their own; values that do not cross back (a fader's moves) are not held.
TEST_F(OscPortTest, APressAndItsReleaseInOnePollAreSeenOnTwoTicks)
{
    struct Case
    {
        const char* what;
        std::vector<float> sent;              // in one poll, from a seen 0
        std::vector<std::vector<float>> seen; // by the observers, tick after tick
    };
    const Case cases[] = {
        {"tap", {1.0f, 0.0f}, {{1.0f}, {0.0f}, {}}},
        {"tap then more", {1.0f, 0.0f, 0.3f}, {{1.0f}, {0.3f}, {}}},
        {"two taps", {1.0f, 0.0f, 1.0f, 0.0f}, {{1.0f}, {0.0f}, {1.0f}, {0.0f}, {}}},
        {"taps with moves between",
         {0.9f, 0.1f, 0.2f, 0.8f, 0.7f, 0.0f},
         {{0.9f}, {0.2f}, {0.7f}, {0.0f}, {}}},
        {"fader below the mark", {0.1f, 0.3f, 0.2f}, {{0.2f}, {}}},
        {"fader up", {0.4f, 0.6f, 0.8f}, {{0.8f}, {}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        port = std::make_unique<OscPort>(0, L"0");
        Channel* channel = port->GetChannel(L"/b:");
        RecordingObserver obs;
        channel->AddObserver(obs);
        for (float v : c.sent)
            Apply(Message("/b", {F(v)}));
        for (const std::vector<float>& tick : c.seen)
        {
            obs.values.clear();
            port->Trigger(1.0);
            EXPECT_EQ(obs.values, tick);
        }
        channel->RemoveObserver(obs);
    }
}

TEST_F(OscPortTest, ActivityLightsWhileMessagesArriveAndFalls)
{
    Channel* act = ControllerService::Instance()->GetChannel(L"osc:0:activity");
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act, port->GetChannel(L"activity"));
    Apply(Message("/x", {F(0.5f)}));
    port->Trigger(1.0);
    EXPECT_EQ(act->GetValue(), 1.0f);
    port->Trigger(1.1);
    EXPECT_EQ(act->GetValue(), 1.0f) << "within the sample window";
    port->Trigger(1.25);
    EXPECT_EQ(act->GetValue(), 0.0f);
}

TEST_F(OscPortTest, RealSendersOverLoopback)
{
    if (std::system("command -v oscsend > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    port->GetChannel(L"/fader:");
    std::string cmd = "oscsend 127.0.0.1 " + std::to_string(udp) + " /fader f 0.25";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    PollUntilChanged(L"/fader:", 0.0f);
    EXPECT_FLOAT_EQ(Value(L"/fader:"), 0.25f);

    // A bundle of two messages, a truncated packet and a message after it, from Python.
    port->GetChannel(L"/p:");
    port->GetChannel(L"/q:");
    std::string py = "python3 -c \"import socket,struct\n"
                     "def s(t):\n b=t.encode()+b'\\0'\n return b+b'\\0'*(-len(b)%4)\n"
                     "def m(a,v): return s(a)+s(',f')+struct.pack('>f',v)\n"
                     "e=[m('/p',0.5),m('/q',0.75)]\n"
                     "b=s('#bundle')+struct.pack('>Q',1)+b''.join(struct.pack('>i',len(x))+x for x in e)\n"
                     "u=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
                     "u.sendto(b,('127.0.0.1'," +
                     std::to_string(udp) +
                     "))\n"
                     "u.sendto(m('/p',0.1)[:-2],('127.0.0.1'," +
                     std::to_string(udp) +
                     "))\n"
                     "u.sendto(m('/p',0.9),('127.0.0.1'," +
                     std::to_string(udp) + "))\"";
    ASSERT_EQ(std::system(py.c_str()), 0);
    // All three were read before the poll: the truncated one is dropped and the one after it is
    // applied in the same poll.
    ASSERT_TRUE(Read(4));
    port->Trigger();
    EXPECT_FLOAT_EQ(Value(L"/q:"), 0.75f);
    EXPECT_FLOAT_EQ(Value(L"/p:"), 0.9f);
    EXPECT_EQ(port->GetDroppedCount(), 1u);
}

TEST_F(OscPortTest, FloodOfMalformedDatagramsDelaysNoValidMessageAndIsLoggedOnceASecond)
{
    inputtest::ScopedTrace log;
    double now = 100.0;
    port->SetClock([&now] { return now; });
    port->GetChannel(L"/go:");
    const Bytes good = Message("/go", {F(0.5f)});
    Bytes bad = good;
    bad.resize(bad.size() - 2); // truncated argument

    // 250 malformed datagrams, then a valid one: one poll applies it.
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(SendToLoopback(udp, bad));
    ASSERT_TRUE(SendToLoopback(udp, good));
    ASSERT_TRUE(Read(251));
    port->Trigger();
    EXPECT_FLOAT_EQ(Value(L"/go:"), 0.5f);
    EXPECT_EQ(port->GetDroppedCount(), 250u);
    EXPECT_EQ(log.trace->Count(L"250 malformed datagrams dropped"), 1u);

    // However many come between two polls, none waits: the reader drops them as they come. The
    // log says so once a second.
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(SendToLoopback(udp, bad));
    ASSERT_TRUE(Read(3251));
    now += 0.5;
    port->Trigger();
    EXPECT_EQ(port->GetDroppedCount(), 3250u);
    EXPECT_EQ(log.trace->Count(L"malformed datagrams dropped"), 1u) << "half a second later: no line";
    now += 0.6;
    port->Trigger();
    EXPECT_EQ(log.trace->Count(L"malformed datagrams dropped"), 2u);
    EXPECT_TRUE(log.trace->Contains(L"3000 malformed datagrams dropped"));
    EXPECT_EQ(port->GetOverflowCount(), 0u);
}

// Polled at the program's control tick (30 ms) under a flood of 20 000 malformed datagrams a
// second, the port still applies every valid message sent among them (the socket's buffer only
// fills when the machine starves the reader).
TEST_F(OscPortTest, ValidMessagesGetThroughAFloodOfTwentyThousandBadDatagramsASecond)
{
    constexpr int kValid = 100;
    for (int i = 0; i < kValid; ++i)
        port->GetChannel((L"/v" + std::to_wstring(i) + L":").c_str());
    Bytes bad = Message("/go", {F(0.5f)});
    bad.resize(bad.size() - 2);
    std::atomic<bool> done{false};
    std::thread sender(
        [&]
        {
            // Every millisecond 20 malformed datagrams; every tenth millisecond one valid message.
            const auto start = std::chrono::steady_clock::now();
            for (int ms = 0; ms < kValid * 10; ++ms)
            {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
                for (int i = 0; i < 20; ++i)
                    SendToLoopback(udp, bad);
                if (ms % 10 == 0)
                    SendToLoopback(udp, Message("/v" + std::to_string(ms / 10), {F(1.0f)}));
            }
            done = true;
        });
    while (!done)
    {
        port->Trigger();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    sender.join();
    Read(kValid * 201); // what the system did not drop
    port->Trigger();
    int arrived = 0;
    for (int i = 0; i < kValid; ++i)
        arrived += Value((L"/v" + std::to_wstring(i) + L":").c_str()) == 1.0f;
    EXPECT_GE(arrived, kValid * 95 / 100) << "dropped " << port->GetDroppedCount();
}

TEST_F(OscPortTest, ResetKeepsChannelsAndFallsBackWhenThePortCannotBeBound)
{
    Channel* c = port->GetChannel(L"/k:");
    // Occupy a port without address reuse, so the reset cannot bind it.
    int blocker = -1;
    const int taken = inputtest::TakeLoopbackPort(blocker);
    ASSERT_NE(taken, 0);

    EXPECT_TRUE(port->Reset(0)) << "same number: nothing changes";
    EXPECT_FALSE(port->Reset(taken));
    EXPECT_EQ(port->GetPort(), 0);
    EXPECT_TRUE(port->IsRunning());
    EXPECT_EQ(port->GetChannel(L"/k:"), c);
    close(blocker);
}

// Another program has the port: the port does not start and names that program; a reset on the
// same number tries again, fails while the program keeps the port and opens it once it let go.
TEST_F(OscPortTest, APortAnotherProgramHasIsNamedAndAResetOpensItOnceItIsFree)
{
    int blocker = -1;
    const int taken = inputtest::TakeLoopbackPort(blocker);
    ASSERT_NE(taken, 0);
    std::string command;
    std::getline(std::ifstream("/proc/self/comm"), command);

    OscPort held(taken, L"1");
    held.GetChannel(L"/free:");
    EXPECT_FALSE(held.Start());
    EXPECT_FALSE(held.IsHeldElsewhere()) << "not another run of ours";
    EXPECT_EQ(held.GetStartError(), EADDRINUSE);
    EXPECT_EQ(held.GetHolder(), static_cast<long>(getpid()));
    EXPECT_EQ(held.GetHolderCommand(), command);
    EXPECT_FALSE(held.Reset(taken)) << "still held";
    EXPECT_FALSE(held.IsRunning());

    close(blocker);
    EXPECT_TRUE(held.Reset(taken));
    EXPECT_TRUE(held.IsRunning());
    EXPECT_EQ(held.GetStartError(), 0);
    EXPECT_EQ(held.GetHolder(), 0);
    ASSERT_TRUE(SendToLoopback(static_cast<unsigned>(taken), Message("/free", {F(0.75f)})));
    for (int i = 0; i < 200 && held.GetChannel(L"/free:")->GetValue() != 0.75f; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        held.Trigger();
    }
    EXPECT_FLOAT_EQ(held.GetChannel(L"/free:")->GetValue(), 0.75f);
    EXPECT_TRUE(held.Reset(taken)) << "running: nothing changes";
}

// Another run of the program holds a port number: a port of this one on it does not start, and
// says who holds it; once that run has ended the port starts. Ports of one run share a number.
TEST_F(OscPortTest, APortAnotherRunHoldsIsLeftToItUntilItEnds)
{
    const int number = static_cast<int>(udp);
    port->Stop();
    sockaddr_un address;
    const socklen_t length = inputtest::ClaimAddress(OscPort::ClaimName(number), address);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0)
    {
        // The other run: only system calls after the fork.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const char ok =
            fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 4) == 0;
        if (write(ready[1], &ok, 1) != 1 || !ok)
            _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_TRUE(ok);

    OscPort held(number, L"1");
    EXPECT_FALSE(held.Start());
    EXPECT_FALSE(held.IsRunning());
    EXPECT_TRUE(held.IsHeldElsewhere());
    EXPECT_EQ(held.GetHolder(), static_cast<long>(other));
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);

    ASSERT_TRUE(held.Start());
    EXPECT_FALSE(held.IsHeldElsewhere());
    OscPort beside(number, L"2");
    EXPECT_TRUE(beside.Start()) << "this run's ports share the number";
    beside.Stop();
    held.Stop();
    EXPECT_TRUE(port->Start());
}

TEST_F(OscPortTest, StoppedPortPollsNothing)
{
    port->GetChannel(L"/s:");
    port->Stop();
    EXPECT_FALSE(port->IsRunning());
    port->Trigger(); // no socket: returns at once
    EXPECT_EQ(ControllerService::Instance()->GetChannel(L"osc:0:/s:"), nullptr);
}

TEST(OscChannel, QualifiersAndPath)
{
    OscChannel c(L"/a/b:+*y");
    EXPECT_TRUE(c.IsIncremental());
    EXPECT_TRUE(c.IsCircular());
    EXPECT_TRUE(c.IsY());
    OscChannel plain(L"/a:");
    EXPECT_FALSE(plain.IsIncremental());
    EXPECT_TRUE(plain.IsX());
    EXPECT_EQ(OscChannel::ExtractOscPath(L"/a/b:+"), L"/a/b");
    EXPECT_EQ(OscChannel::ExtractOscPath(L""), L"");
}

TEST(OscService, NamesPortsInOrderAndRelaysToListenersOfRunningPorts)
{
    DatagramSocketService::Install(new OSXDatagramSocketService);
    DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
    OscService* s = OscService::Instance();
    Listener l;
    s->AddSniffer(l); // no port runs yet: later ports do not relay to it
    s->AddPort(0);
    s->AddPort(0); // same number: nothing
    ASSERT_EQ(s->GetPortCount(), 1);
    OscPort* p = s->GetPortAt(0);
    EXPECT_STREQ(p->GetName(), L"0");
    EXPECT_TRUE(p->IsRunning());
    Bytes m = Message("/l", {F(1)});
    p->TreatPacket(m.data(), m.size());
    EXPECT_TRUE(l.heard.empty());
    s->RemoveSniffer(l);
    s->AddSniffer(l);
    p->TreatPacket(m.data(), m.size());
    EXPECT_EQ(l.heard, (std::vector<std::wstring>{L"osc:0|/l"}));
    s->RemoveSniffer(l);
    T_Singleton<OscService>::Reset();
    DatagramSocketService::Uninstall();
}

// The port could not open (another program had its number): what is mapped to its addresses
// meanwhile gets a channel all the same, which follows the port's own once a reset has opened it.
TEST(OscService, WhatIsMappedWhileThePortCannotOpenFollowsItOnceItOpens)
{
    DatagramSocketService::Install(new OSXDatagramSocketService);
    DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
    int blocker = -1;
    const int taken = inputtest::TakeLoopbackPort(blocker);
    ASSERT_NE(taken, 0);

    OscService* s = OscService::Instance();
    s->AddPort(taken);
    ASSERT_FALSE(s->GetPortAt(0)->IsRunning());
    ControllerService* controllers = ControllerService::Instance();
    Channel* mapped = controllers->GetChannel(L"osc:0:/mapped:");
    ASSERT_NE(mapped, nullptr) << "a project opened now maps it";
    RecordingObserver seen;
    mapped->AddObserver(seen);

    close(blocker);
    ASSERT_TRUE(s->Reset(taken));
    controllers->Trigger(1.0);
    ASSERT_TRUE(SendToLoopback(static_cast<unsigned>(taken), Message("/mapped", {F(0.5f)})));
    for (int i = 0; i < 200 && mapped->GetValue() != 0.5f; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s->Trigger();
        controllers->Trigger(1.0 + i);
    }
    EXPECT_FLOAT_EQ(mapped->GetValue(), 0.5f);
    EXPECT_FALSE(seen.values.empty()) << "its observers are told";
    EXPECT_EQ(controllers->GetChannel(L"osc:0:/mapped:"), s->GetPortAt(0)->GetChannel(L"/mapped:"))
        << "from now on the port's own channel";
    mapped->RemoveObserver(seen);
    T_Singleton<OscService>::Reset();
    T_Singleton<ControllerService>::Reset();
    DatagramSocketService::Uninstall();
}
