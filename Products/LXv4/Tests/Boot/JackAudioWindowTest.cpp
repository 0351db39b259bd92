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
} // namespace

// Morvane on the JACK driver of a private dummy JACK server: a ProRes cell with sound shows on the
// master preview and its sound comes out of Morvane's JACK output ports.
using JackAudioWindowTest = WithJackServer<MorvaneWindowTest>;

TEST_F(JackAudioWindowTest, ProResCellWithSoundPlaysOnThePreviewAndOnTheJackOutput)
{
    // Four seconds of a moving pattern with pink noise (a sound that matches itself at one lag
    // only), in place of the demo project's first movie.
    const std::string clip = home_ + "/prores sound.mov";
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
                         "anoisesrc=color=pink:amplitude=0.5:seed=7:sample_rate=44100 -t 4 -c:v prores_ks "
                         "-c:a pcm_s16le -ac 2 '" +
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

    // Morvane's own output ports, as PortAudio names them for its JACK client.
    std::vector<std::string> outputs;
    const std::string ports = jackPorts();
    std::istringstream lines(ports);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Morvane", 0) == 0 && line.find("out") != std::string::npos)
            outputs.push_back(line);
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
}
