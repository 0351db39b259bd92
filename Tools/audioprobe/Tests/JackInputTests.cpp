// The real audio backend against a JACK server of the test's own (dummy driver, no sound card), at
// 44100 Hz and at 48000 Hz: a JACK client of the test plays a tone into Morvane's input ports and
// the analyzer's level moves, then a beat whose tempo the beat detection finds.
#include <gtest/gtest.h>

#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Audio/AudioSystem.h"
#include "Controllers/AudioAnalyzer.h"
#include "Framework/TimeService.h"
#include "Services/BeatDetection.h"
#include "Services/Channel.h"
#include "Services/OSXAudioToolboxService.h"
#include "System/SysTime.h"
#include "Testing/DummyJackServer.h"
#include "Testing/TempHome.h"
#include "TestSounds.h"

namespace
{
class SteadyClock : public SysTime
{
public:
    int GetMilliSecs() override
    {
        using namespace std::chrono;
        return static_cast<int>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

// A test client that plays a 440 Hz tone on two output ports, or, once `beat` is set, a beat.
struct ToneClient
{
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<ToneClient*>(arg);
        const bool beat = self->beat.load();
        for (int channel = 0; channel < 2; ++channel)
        {
            auto* out = static_cast<float*>(jack_port_get_buffer(self->ports[channel], frames));
            double phase = self->phase;
            std::size_t at = self->at;
            for (jack_nframes_t i = 0; i < frames; ++i)
            {
                if (beat)
                {
                    out[i] = self->sound[2 * at + channel] / 32768.0f;
                    at = (at + 1) % (self->sound.size() / 2);
                }
                else
                    out[i] = static_cast<float>(0.5 * std::sin(phase));
                phase += 2 * M_PI * 440.0 / self->rate;
            }
            if (channel == 1)
            {
                self->phase = std::fmod(phase, 2 * M_PI);
                self->at = at;
            }
        }
        return 0;
    }
    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {nullptr, nullptr};
    double rate = 44100.0;
    double phase = 0.0;
    std::vector<std::int16_t> sound; // interleaved stereo at the server's rate
    std::size_t at = 0;
    std::atomic<bool> beat{false};
};

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    for (int i = 0; i < milliseconds / 20; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}
} // namespace

class JackInput : public ::testing::TestWithParam<int>
{
};

TEST_P(JackInput, AudioPlayedIntoTheInputReachesTheAnalysisAndTheTempo)
{
    const int rate = GetParam();
    // The JACK library keeps the first server's shared-memory registry for the whole process: a
    // second server (a second rate) is run in a program of its own.
    static bool serverSeen = false;
    if (serverSeen)
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string alone = std::string("'/proc/") + std::to_string(getpid()) +
                                  "/exe' --gtest_filter='" + test->test_suite_name() + "." + test->name() +
                                  "'";
        EXPECT_EQ(std::system(alone.c_str()), 0) << alone;
        return;
    }
    serverSeen = true;
    const std::string shared = DummyJackServer::EnterPrivateDevShm();
    if (!shared.empty())
        std::printf("the JACK server shares the machine's /dev/shm (%s)\n", shared.c_str());
    const std::string folder = MakeTemporaryFolder("jackinput");
    struct RemoveFolder
    {
        std::string path;
        ~RemoveFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removeFolder{folder};
    const std::string server = "mrvtest" + std::to_string(getpid()) + "-" + std::to_string(rate);
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    DummyJackServer jackd;
    if (!jackd.Start(server, rate, folder + "/jackd.txt"))
        GTEST_SKIP() << "jackd is not installed";

    jack_set_error_function([](const char*) {}); // the connection attempts while jackd starts
    ToneClient tone;
    if (!waitFor(
            [&]
            {
                tone.client = jack_client_open("tone", JackNoStartServer, nullptr);
                return tone.client != nullptr;
            },
            10000))
        GTEST_SKIP() << "the JACK dummy server does not start here: " << jackd.Log();
    tone.ports[0] = jack_port_register(tone.client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    tone.ports[1] = jack_port_register(tone.client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    tone.rate = rate;
    tone.sound = testsounds::makeBeat(testsounds::Style::Loop, 150.0, rate, 8.0);
    ASSERT_EQ(jack_get_sample_rate(tone.client), static_cast<jack_nframes_t>(rate));
    jack_set_process_callback(tone.client, ToneClient::process, &tone);
    ASSERT_EQ(jack_activate(tone.client), 0);

    SysTime::Install(new SteadyClock);
    TimeService::Reset();
    TimeService::Instance();
    auto* service =
        new OSXAudioToolboxService(PlatformAudio::CreateSystem(PlatformAudio::Backend::PortAudio));
    AudioService::Install(service);
    // Stops the streams before the server goes, also when an assertion ends the test early.
    std::unique_ptr<BeatDetection> beats;
    struct Release
    {
        std::unique_ptr<BeatDetection>& beats;
        ~Release()
        {
            if (beats)
                beats->Close();
            if (AudioAnalyzer::Exists())
                AudioAnalyzer::Instance()->Close();
            AudioAnalyzer::Reset();
            if (AudioService* s = AudioService::Instance())
                s->Close();
            AudioService::Uninstall();
            SysTime::Uninstall();
        }
    } release{beats};
    service->Init(L"JACK Audio Connection Kit", L"system", L"No Audio", 512);
    ASSERT_EQ(service->GetSelectedAPI(), L"JACK Audio Connection Kit");
    ASSERT_EQ(service->GetSelectedInput(), L"system");
    AudioAnalyzer* analyzer = AudioAnalyzer::Instance();
    analyzer->Init();
    beats = std::make_unique<BeatDetection>();
    beats->Init();
    ASSERT_TRUE(service->Start());
    EXPECT_TRUE(service->IsInputEnabled());

    // Silence first (the dummy driver's capture ports), then the tone on Morvane's own ports.
    Channel* volume = analyzer->GetChannel(L"volume");
    analyzer->Trigger();
    EXPECT_LT(volume->GetValue(), 0.01f);
    const char** inputs = jack_get_ports(tone.client, "^Morvane:", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    ASSERT_NE(inputs, nullptr);
    int connected = 0;
    for (int i = 0; inputs[i] && i < 2; ++i)
        connected += jack_connect(tone.client, jack_port_name(tone.ports[i]), inputs[i]) == 0;
    jack_free(inputs);
    EXPECT_EQ(connected, 2);
    EXPECT_TRUE(waitFor(
        [&]
        {
            analyzer->Trigger();
            return volume->GetValue() > 0.3f;
        },
        5000))
        << volume->GetValue();
    EXPECT_GT(analyzer->GetChannel(L"bass")->GetValue() + analyzer->GetChannel(L"mid")->GetValue(), 0.0f);

    // The tempo is the beat's own at either rate: blocks read at a rate other than the device's
    // would give 150 x 48000 / 44100 (163) beats per minute.
    tone.beat = true;
    EXPECT_TRUE(waitFor([&] { return std::fabs(beats->GetTempo() - 150.0f) < 2.0f; }, 30000))
        << beats->GetTempo() << " beats per minute";

    service->Stop();
    jack_client_close(tone.client);
}

INSTANTIATE_TEST_SUITE_P(Rates, JackInput, ::testing::Values(44100, 48000),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param); });
