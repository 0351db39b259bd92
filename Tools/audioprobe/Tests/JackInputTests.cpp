// The real audio backend against a JACK server of the test's own (dummy driver, no sound card):
// a JACK client of the test plays a tone into Morvane's input ports and the analyzer's level moves.
#include <gtest/gtest.h>

#include <jack/jack.h>
#include <unistd.h>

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
#include "Services/Channel.h"
#include "Services/OSXAudioToolboxService.h"
#include "System/SysTime.h"
#include "Testing/DummyJackServer.h"
#include "Testing/TempHome.h"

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

// A test client that plays a 440 Hz tone on two output ports.
struct ToneClient
{
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<ToneClient*>(arg);
        for (jack_port_t* port : self->ports)
        {
            auto* out = static_cast<float*>(jack_port_get_buffer(port, frames));
            double phase = self->phase;
            for (jack_nframes_t i = 0; i < frames; ++i)
            {
                out[i] = static_cast<float>(0.5 * std::sin(phase));
                phase += 2 * M_PI * 440.0 / 44100.0;
            }
        }
        self->phase = std::fmod(self->phase + frames * 2 * M_PI * 440.0 / 44100.0, 2 * M_PI);
        return 0;
    }
    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {nullptr, nullptr};
    double phase = 0.0;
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

TEST(JackInput, AudioPlayedIntoTheInputReachesTheAnalysis)
{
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
    const std::string server = "mrvtest" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    DummyJackServer jackd;
    if (!jackd.Start(server, 44100, folder + "/jackd.txt"))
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
    jack_set_process_callback(tone.client, ToneClient::process, &tone);
    ASSERT_EQ(jack_activate(tone.client), 0);

    SysTime::Install(new SteadyClock);
    TimeService::Reset();
    TimeService::Instance();
    auto* service =
        new OSXAudioToolboxService(PlatformAudio::CreateSystem(PlatformAudio::Backend::PortAudio));
    AudioService::Install(service);
    // Stops the streams before the server goes, also when an assertion ends the test early.
    struct Release
    {
        ~Release()
        {
            if (AudioAnalyzer::Exists())
                AudioAnalyzer::Instance()->Close();
            AudioAnalyzer::Reset();
            if (AudioService* s = AudioService::Instance())
                s->Close();
            AudioService::Uninstall();
            SysTime::Uninstall();
        }
    } release;
    service->Init(L"JACK Audio Connection Kit", L"system", L"No Audio", 512);
    ASSERT_EQ(service->GetSelectedAPI(), L"JACK Audio Connection Kit");
    ASSERT_EQ(service->GetSelectedInput(), L"system");
    AudioAnalyzer* analyzer = AudioAnalyzer::Instance();
    analyzer->Init();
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

    service->Stop();
    jack_client_close(tone.client);
}
