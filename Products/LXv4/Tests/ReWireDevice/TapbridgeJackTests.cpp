// Tapbridge between a private JACK server (dummy driver) and Morvane's link: jack_transport rolls
// and stops the transport, jack_midiseq plays notes into Tapbridge's MIDI input, and the link's play
// request rolls the JACK transport.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/transport.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Framework/TimeService.h"
#include "JackHost.h"
#include "ReWire/ReWirePipe.h"
#include "Services/ReWire/ReWireDevice.h"
#include "System/SysTime.h"
#include "Testing/DummyJackServer.h"
#include "Testing/SpawnWithOutput.h"

namespace
{
class SteadyTime : public SysTime
{
public:
    int GetMilliSecs() override
    {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
                .count());
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void end(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

class TapbridgeJackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string shared = DummyJackServer::EnterPrivateDevShm();
        if (!shared.empty())
            std::printf("the JACK server shares the machine's /dev/shm (%s)\n", shared.c_str());
        char folder[] = "/tmp/tapbridge-test-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        home_ = folder;
        server_ = "tapbridge-" + std::to_string(getpid());
        setenv("XDG_RUNTIME_DIR", home_.c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
        setenv("JACK_DEFAULT_SERVER", server_.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        ReWireSetBackend(ReWireBackend::Socket);
        if (!jackd_.Start(server_, 48000, home_ + "/jackd.txt"))
            GTEST_SKIP() << "jackd is not installed";
        char running = 0;
        for (int i = 0; i < 50 && !running; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            RWPIsReWireMixerAppRunning(&running);
        }
        if (!running)
            GTEST_SKIP() << "the JACK dummy server does not start here: " << jackd_.Log();
        SysTime::Install(new SteadyTime);
        TimeService::Reset();
        TimeService::Instance();
        jack_set_error_function([](const char*) {});
        client_ = jack_client_open("observer", JackNoStartServer, nullptr);
        ASSERT_NE(client_, nullptr);
    }
    void TearDown() override
    {
        if (transport_)
        {
            std::fputs("quit\n", transport_);
            pclose(transport_);
        }
        end(sequencer_);
        if (client_)
        {
            // The JACK library now and then deadlocks closing a client on a loaded machine: the
            // test goes on without it rather than hang (the server's end frees the client).
            auto closed = std::async(std::launch::async, [client = client_] { jack_client_close(client); });
            if (closed.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
            {
                std::printf("the observer's JACK client did not close within 5 s\n");
                std::thread([future = std::move(closed)]() mutable { future.wait(); }).detach();
            }
        }
        jackd_.Stop();
        TimeService::Reset();
        SysTime::Uninstall();
        std::filesystem::remove_all(home_);
    }
    void command(const std::string& line)
    {
        if (!transport_)
            transport_ = popen("jack_transport > /dev/null 2>&1", "w");
        ASSERT_NE(transport_, nullptr);
        std::fputs((line + "\n").c_str(), transport_);
        std::fflush(transport_);
    }
    // Runs the link's control tick for a while, or until done says so.
    template <class Done> bool tick(ReWireDevice& link, double seconds, Done done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            link.Trigger(TimeService::Instance()->GetTime());
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }
    bool rolling() { return jack_transport_query(client_, nullptr) == JackTransportRolling; }

    std::string home_, server_;
    DummyJackServer jackd_;
    pid_t sequencer_ = 0;
    FILE* transport_ = nullptr;
    jack_client_t* client_ = nullptr;
};
} // namespace

TEST_F(TapbridgeJackTest, TheJackTransportDrivesTheLinkAndThePlayRequestRollsIt)
{
    ReWireDevice link;
    ASSERT_TRUE(link.IsReWireMixerRunning());
    ASSERT_TRUE(link.Start()) << "Morvane's link starts Tapbridge and says hello";
    const ReWireHostClock& clock = link.GetHostClock();
    EXPECT_FALSE(tick(link, 0.5, [&] { return clock.IsPlaying(); })) << "a stopped transport sends no clock";

    // jack_transport as timebase master at 100 BPM: the clock follows within 1 %.
    command("master");
    command("tempo 100");
    command("play");
    ASSERT_TRUE(tick(link, 5, [&] { return clock.IsPlaying(); })) << "rolling " << rolling();
    // The tempo the transport's bars and beats really move at, in real time: a JACK server that
    // cannot keep up (a loaded machine, the dummy driver) skips periods that its timebase master
    // never counts, so the music plays slower than it says, and so do its clocks.
    tick(link, 1, [] { return false; });
    jack_position_t from, to;
    jack_transport_query(client_, &from);
    const auto start = std::chrono::steady_clock::now();
    tick(link, ReWireHostClock::kWindow, [] { return false; });
    jack_transport_query(client_, &to);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double played =
        (JackHost::SongPosition(to) - JackHost::SongPosition(from)) / 3840.0 / seconds * 60.0;
    // A loaded machine's server plays well below its tempo (80 BPM for 100 at a load of 50): what
    // it plays is what the clock must follow.
    EXPECT_GT(played, 0.0) << "the transport does not move";
    if (std::abs(played - 100.0) > 10.0)
        std::printf("the JACK server plays at %.1f BPM for a tempo of 100\n", played);
    // Within 1 % on an idle machine; the clock's window and this one are not quite the same periods
    // where the server skips some, so a little more is allowed (a wrong clock rate is far off).
    EXPECT_NEAR(clock.GetTempo(), played, played * 0.03);
    command("stop");
    EXPECT_TRUE(tick(link, 3, [&] { return !clock.IsPlaying(); })) << "the clock stops with the transport";

    // Notes from jack_midiseq reach the link's channel of note 60 on MIDI channel 1.
    Channel* note = link.GetChannel(L"0:note:60");
    ASSERT_NE(note, nullptr);
    sequencer_ =
        SpawnWithOutput({"jack_midiseq", "seq", "24000", "0", "60", "12000"}, home_ + "/midiseq.txt");
    ASSERT_GT(sequencer_, 0);
    bool connected = false;
    for (int i = 0; i < 50 && !connected; ++i)
    {
        connected = jack_connect(client_, "seq:out", "Tapbridge:midi_in") == 0;
        if (!connected)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(connected);
    EXPECT_TRUE(tick(link, 5, [&] { return note->GetValue() > 0.5f; })) << "the note never arrived";

    // Morvane's play request rolls the JACK transport, its stop request stops it.
    EXPECT_FALSE(rolling());
    ASSERT_TRUE(link.SendPlayRequest());
    EXPECT_TRUE(tick(link, 3, [&] { return rolling(); }));
    ASSERT_TRUE(link.SendStopRequest());
    EXPECT_TRUE(tick(link, 3, [&] { return !rolling(); }));

    // Stopping the link ends the Tapbridge it started after the goodbye exchange.
    const auto before = std::chrono::steady_clock::now();
    link.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_FALSE(link.IsRunning());
    EXPECT_FALSE(std::filesystem::exists(ReWireSocketPath("MRVN"))) << "Tapbridge closed its port";
}
