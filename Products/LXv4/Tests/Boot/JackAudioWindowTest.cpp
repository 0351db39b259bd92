#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "JackServer.h"
#include "WindowSession.h"

using namespace windowtest;

namespace
{
std::vector<int16_t> ReadSamples(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The normalised correlation of a window of the recording with the reference at the lag where
// they match best (the reference is a loop: the lag wraps).
double BestCorrelation(const std::vector<int16_t>& recorded, std::size_t from, std::size_t length,
                       const std::vector<int16_t>& reference)
{
    double recordedEnergy = 0.0;
    for (std::size_t i = 0; i < length; ++i)
        recordedEnergy += double(recorded[from + i]) * recorded[from + i];
    double best = 0.0;
    for (std::size_t lag = 0; lag < reference.size(); ++lag)
    {
        double product = 0.0, referenceEnergy = 0.0;
        for (std::size_t i = 0; i < length; ++i)
        {
            const double r = reference[(lag + i) % reference.size()];
            product += recorded[from + i] * r;
            referenceEnergy += r * r;
        }
        if (recordedEnergy > 0.0 && referenceEnergy > 0.0)
            best = std::max(best, product / std::sqrt(recordedEnergy * referenceEnergy));
    }
    return best;
}

// The power of one frequency in a sound (Goertzel).
double PowerAt(const std::vector<int16_t>& samples, std::size_t from, std::size_t length, double frequency,
               int rate)
{
    const double k = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = from; i < from + length; ++i)
    {
        const double s0 = samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

} // namespace

// Morvane on the JACK driver of a private dummy JACK server: a ProRes cell with sound shows on the
// master preview and its sound (a tone in pink noise) comes out of Morvane's JACK output ports, at
// the server's rate whichever rate the movie's sound has.
class JackAudioWindowTest : public WithJackServer<MorvaneWindowTest>
{
protected:
    void playsTheMovieSound(int soundRate);
};

class Jack48kAudioWindowTest : public JackAudioWindowTest
{
protected:
    int jackRate() const override { return 48000; }
};

TEST_F(JackAudioWindowTest, ProResCellWithSoundPlaysOnThePreviewAndOnTheJackOutput)
{
    playsTheMovieSound(48000);
}

TEST_F(Jack48kAudioWindowTest, ProResCellWithSoundPlaysOnThePreviewAndOnTheJackOutput)
{
    playsTheMovieSound(44100);
}

void JackAudioWindowTest::playsTheMovieSound(int soundRate)
{
    // Four seconds of a moving pattern with a 440 Hz tone in pink noise (a sound that matches
    // itself at one lag only), in place of the demo project's first movie.
    const std::string clip = home_ + "/prores sound.mov";
    const std::string rate = std::to_string(soundRate);
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
                         "anoisesrc=color=pink:amplitude=0.35:seed=7:sample_rate=" +
                         rate + " -f lavfi -i sine=frequency=440:sample_rate=" + rate +
                         " -filter_complex '[1][2]amix=inputs=2:normalize=0[a]' -map 0:v -map '[a]' -t 4 "
                         "-c:v prores_ks -c:a pcm_s16le -ac 2 '" +
                         clip + "'"),
              0);
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + clip + "' -vn -ac 1 -ar 44100 -f s16le '" + home_ +
                         "/reference.raw'"),
              0);
    const std::string project = home_ + "/JACK Mixer.lx";
    const std::string demo = std::filesystem::path(MRV_DEMO_PROJECT).parent_path().string();
    ASSERT_EQ(RunCommand("iconv -f UTF-16 -t UTF-8 '" + std::string(MRV_DEMO_PROJECT) + "' | sed 's|" + demo +
                         "/Media/Test Pattern.mov|" + clip + "|' | iconv -f UTF-8 -t UTF-16 > '" + project +
                         "'"),
              0);
    preferences("AUDIODRIVERTYPE=\"JACK Audio Connection Kit\" AUDIOOUTPUTDEVICE=\"system\" "
                "AUDIOINPUTDEVICE=\"No Audio\" AUDIOMASTERVOLUME=\"1.0\"");
    ASSERT_NO_FATAL_FAILURE(openProject(project));

    Rect master, bank;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    const wxPoint cell = cellCentre(bank, 0);
    x("xdotool mousemove " + std::to_string(cell.x) + " " + std::to_string(cell.y) + " click 1");
    if (!waitForLog("Cell 1 of bank 1 triggered", 10))
        x("xdotool mousemove " + std::to_string(cell.x) + " " + std::to_string(cell.y) + " click 1");
    ASSERT_TRUE(waitForLog("Cell 1 of bank 1 triggered", 10)) << log();

    int best = 0, rgb[3];
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         best < 0x20 && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(250)))
    {
        const std::string picture = shot("prores.png");
        for (int k = 1; k < 4; ++k)
            if (pixel(picture, master.x + master.w * k / 4, master.y + master.h * k / 4, rgb))
                best = std::max(best, brightness(rgb));
    }
    EXPECT_GE(best, 0x20) << log();

    const std::vector<std::string> outputs = morvaneOutputs();
    const std::string ports = jackPorts();
    ASSERT_FALSE(outputs.empty()) << ports << log();
    const std::string recording = home_ + "/recording.wav";
    std::string command = "jack_rec -f '" + recording + "' -d 3";
    for (const std::string& port : outputs)
        command += " '" + port + "'";
    ASSERT_EQ(RunCommand(jack("timeout 20 " + command + " >/dev/null 2>&1")), 0) << ports;
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + recording + "' -ac 1 -ar 44100 -f s16le '" + home_ +
                         "/recorded.raw'"),
              0);
    const std::vector<int16_t> recorded = ReadSamples(home_ + "/recorded.raw");
    const std::vector<int16_t> reference = ReadSamples(home_ + "/reference.raw");
    ASSERT_GT(recorded.size(), 44100u * 2);
    ASSERT_GT(reference.size(), 44100u * 3);

    double energy = 0.0;
    for (const int16_t s : recorded)
        energy += double(s) * s;
    const double rms = std::sqrt(energy / recorded.size());
    EXPECT_GT(rms, 300.0) << "the JACK output is silent";
    // A window of the recording matches the track somewhere: the loudest of a few windows from
    // the second second on, since a loaded machine may leave a dropout (or the loop's turn) in any
    // one of them.
    std::size_t window = 44100;
    double loudest = -1.0;
    for (std::size_t from = 44100; from + 2048 <= recorded.size() && from < 44100 * 2; from += 4096)
    {
        double e = 0.0;
        for (std::size_t i = 0; i < 2048; ++i)
            e += double(recorded[from + i]) * recorded[from + i];
        if (e > loudest)
        {
            loudest = e;
            window = from;
        }
    }
    EXPECT_GT(BestCorrelation(recorded, window, 2048, reference), 0.9)
        << "rms " << rms << " window at " << window;
    // The tone at its own pitch, well above its neighbours.
    const double tone = PowerAt(recorded, window, 8192, 440.0, 44100);
    EXPECT_GT(tone, 20.0 * PowerAt(recorded, window, 8192, 415.0, 44100));
    EXPECT_GT(tone, 20.0 * PowerAt(recorded, window, 8192, 466.0, 44100));
}

// The audio devices are the preferences': the AUDIO_* entries of the layout settings that an
// earlier run left behind (here "No Audio" on another driver, another buffer size) change nothing.
TEST_F(JackAudioWindowTest, OldLayoutAudioEntriesLeaveThePreferencesDevicePlaying)
{
    preferences("AUDIODRIVERTYPE=\"JACK Audio Connection Kit\" AUDIOOUTPUTDEVICE=\"system\" "
                "AUDIOINPUTDEVICE=\"No Audio\" AUDIOBUFFERSIZE=\"512\"");
    const std::string folder = home_ + "/config/Morvane", utf8 = home_ + "/settings-utf8.xml";
    std::ofstream(utf8, std::ios::binary)
        << "<Settings>\n"
           "\t<ENTRY KEY=\"FIRSTSTART\" DATA=\"false\" />\n"
           "\t<ENTRY KEY=\"LAYOUT_VERSION\" DATA=\"6\" />\n"
           "\t<ENTRY KEY=\"SPLITTERS\" DATA=\"230,560,900,420,300,210,300,230,560,420,210,700,300,200\" />\n"
           "\t<ENTRY KEY=\"AUDIO_INPUT\" DATA=\"No Audio\" />\n"
           "\t<ENTRY KEY=\"AUDIO_OUTPUT\" DATA=\"No Audio\" />\n"
           "\t<ENTRY KEY=\"AUDIO_FRAME_COUNT\" DATA=\"2048\" />\n"
           "\t<ENTRY KEY=\"AUDIO_DRIVER_TYPE\" DATA=\"ALSA\" />\n"
           "</Settings>\n";
    ASSERT_EQ(RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + folder + "/Morvane_settings.xml'"),
              0);
    ASSERT_NO_FATAL_FAILURE(openProject());
    ASSERT_TRUE(playing(true, 20)) << jackPorts() << log();
    // The layout is read when the window takes its first mode, about two seconds after the start.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_FALSE(morvaneOutputs().empty()) << "the output was closed\n" << jackPorts() << log();
    EXPECT_EQ(CountOccurrences(log(), "OSXAudioToolboxService::readHardwareInfos - Found"), 1) << log();
}

// A device chosen in the preferences that is not there at the start: the audio output is "No
// Audio", and the window says so once.
TEST_F(JackAudioWindowTest, AChosenDeviceMissingAtTheStartIsToldOnceInTheWindow)
{
    preferences("AUDIODRIVERTYPE=\"JACK Audio Connection Kit\" AUDIOOUTPUTDEVICE=\"Studio Monitors\" "
                "AUDIOINPUTDEVICE=\"No Audio\"");
    ASSERT_NO_FATAL_FAILURE(openProject());
    const auto notice = [this]
    {
        const std::vector<std::string> found = findWindows("--onlyvisible --name '^Morvane - Audio$'");
        return found.empty() ? std::string() : found.front();
    };
    std::string box;
    for (int i = 0; i < 100 && box.empty(); ++i, std::this_thread::sleep_for(std::chrono::milliseconds(100)))
        box = notice();
    ASSERT_FALSE(box.empty()) << log();
    keep("audio-device-missing.png");
    const char* const told = "]Audio: The audio output \"Studio Monitors\" chosen in the preferences is not "
                             "available: the audio output is \"No Audio\".";
    EXPECT_EQ(CountOccurrences(log(), told), 1) << log();
    EXPECT_TRUE(morvaneOutputs().empty()) << jackPorts();
    x("xdotool windowactivate --sync " + box + " key Return");
    for (int i = 0; i < 50 && !notice().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(notice().empty()) << "the notice closes with its button";
    // Once: not again when the layout is read, nor later.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_TRUE(notice().empty());
    EXPECT_EQ(CountOccurrences(log(), told), 1) << log();
}
