#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSounds.h"

namespace
{
using testsounds::Style;

struct ProbeTest : ::testing::Test
{
    void SetUp() override
    {
        char pattern[] = "/tmp/audioprobe-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const std::string& name, const std::vector<std::int16_t>& samples, int rate)
    {
        std::string path = folder + "/" + name;
        EXPECT_TRUE(testsounds::writeWav(path, samples, rate, 2));
        return path;
    }

    // The probe's whole output.
    std::string probe(const std::string& path, const std::string& options = "")
    {
        std::string command = std::string(MRV_AUDIOPROBE) + " " + options + " '" + path + "' 2>/dev/null";
        std::FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char line[512];
        while (pipe && std::fgets(line, sizeof line, pipe))
            out += line;
        if (pipe)
        {
            EXPECT_EQ(pclose(pipe), 0) << command;
        }
        return out;
    }

    static std::string lastLine(const std::string& out)
    {
        std::size_t end = out.find_last_not_of('\n');
        std::size_t start = out.rfind('\n', end);
        return out.substr(start == std::string::npos ? 0 : start + 1,
                          end - (start == std::string::npos ? 0 : start + 1) + 1);
    }

    static double summaryTempo(const std::string& out)
    {
        double bpm = 0.0;
        std::sscanf(lastLine(out).c_str(), "bpm=%lf", &bpm);
        return bpm;
    }

    std::string folder;
};

double foldIntoRange(double bpm)
{
    while (bpm < 90.0)
        bpm *= 2.0;
    while (bpm >= 180.0)
        bpm *= 0.5;
    return bpm;
}

// The relative distance of two tempos folded into 90..180, taken around the fold (90 and 179.9 are
// the same folded tempo, an octave apart).
double foldedError(double reading, double truth)
{
    double octaves = std::log2(foldIntoRange(reading) / foldIntoRange(truth));
    octaves -= std::round(octaves);
    return std::fabs(std::exp2(octaves) - 1.0);
}
} // namespace

TEST_F(ProbeTest, SteadyTempoOfLoopsAndClickTracks)
{
    // Every 5 BPM from 90 to 175, both kinds of sound, the rates alternating.
    struct Case
    {
        Style style;
        double bpm;
        int rate;
    };
    std::vector<Case> cases;
    for (int bpm = 90; bpm <= 175; bpm += 5)
        for (Style style : {Style::Loop, Style::Click})
            cases.push_back({style, double(bpm), (bpm / 5 + (style == Style::Click)) % 2 ? 48000 : 44100});
    for (const Case& c : cases)
    {
        std::string name = std::string(c.style == Style::Loop ? "loop" : "click") +
                           std::to_string(int(c.bpm)) + "-" + std::to_string(c.rate) + ".wav";
        std::string path = write(name, testsounds::makeBeat(c.style, c.bpm, c.rate, 30.0), c.rate);
        std::string out = probe(path, "--quiet");
        double bpm = summaryTempo(out);
        EXPECT_LT(foldedError(bpm, c.bpm), 0.015) << name << ": " << lastLine(out);
        int beats = 0;
        std::sscanf(lastLine(out).c_str(), "bpm=%*f beats=%d", &beats);
        EXPECT_GT(beats, 20) << name;
    }
}

TEST_F(ProbeTest, TakingTheBestPeriodAsItStandsSettlesOnSeveralBeats)
{
    // The fault the beat preference mends: a 125 loop read as 1.5 beats (166.7).
    std::string path = write("loop125.wav", testsounds::makeBeat(Style::Loop, 125, 44100, 30.0), 44100);
    EXPECT_GT(foldedError(summaryTempo(probe(path, "--quiet --best-period")), 125), 0.1);
    EXPECT_LT(foldedError(summaryTempo(probe(path, "--quiet")), 125), 0.015);
}

TEST_F(ProbeTest, TempoChangeIsFollowed)
{
    // 120 then 150 from 20 s on; the tracker holds a tempo it is confident of for up to about six
    // seconds (its hysteresis), so the new tempo must stand within 12 s of the change.
    std::string path =
        write("change.wav", testsounds::makeBeat(Style::Loop, 120, 44100, 45.0, 150, 20.0), 44100);
    std::string out = probe(path);
    double at20 = 0.0, at32 = 0.0;
    char line[256];
    std::size_t start = 0;
    while (start < out.size())
    {
        std::size_t end = out.find('\n', start);
        std::string text = out.substr(start, end - start);
        start = end == std::string::npos ? out.size() : end + 1;
        double t = 0.0, bpm = 0.0;
        if (std::sscanf(text.c_str(), "%lf bpm=%lf", &t, &bpm) == 2)
        {
            if (t <= 20.0)
                at20 = bpm;
            if (t <= 32.0)
                at32 = bpm;
        }
    }
    (void)line;
    EXPECT_LT(foldedError(at20, 120), 0.015) << out;
    EXPECT_LT(foldedError(at32, 150), 0.015) << out;
    EXPECT_LT(foldedError(summaryTempo(out), 150), 0.015);
}

TEST_F(ProbeTest, TimeCodeDecodesToTheWrittenTime)
{
    using testsounds::LtcSpan;
    struct Case
    {
        const char* name;
        double fps;
        bool dropFrame;
        std::vector<LtcSpan> spans;
        const char* last;     // the last frame written
        const char* contains; // a frame the probe must have shown on the way
    } cases[] = {
        {"24 fps across a minute", 24, false, {{0, 0, 59, 0, 48}}, "00:01:00:23", "ltc=00:01:00:00"},
        {"25 fps across a minute", 25, false, {{0, 0, 59, 0, 50}}, "00:01:00:24", "ltc=00:01:00:00"},
        {"30 fps across a minute", 30, false, {{0, 0, 59, 0, 60}}, "00:01:00:29", "ltc=00:01:00:00"},
        {"29.97 drop frame skips 00 and 01",
         29.97,
         true,
         {{0, 0, 59, 0, 60}},
         "00:01:01:01",
         "ltc=00:01:00:02"},
        {"a jump is followed",
         25,
         false,
         {{1, 0, 0, 0, 50}, {5, 30, 0, 0, 50}},
         "05:30:01:24",
         "ltc=05:30:01:00"},
        // Played backwards a frame is complete at the sync word of the one before it in code order,
        // so the very last frame played is read only when the code goes on.
        {"code played backwards", 25, false, {{0, 10, 0, 0, 50, true}}, "00:09:58:02", "ltc=00:09:59:00"},
    };
    for (const Case& c : cases)
    {
        std::string path = write("ltc.wav", testsounds::makeLtc(c.fps, c.dropFrame, 44100, c.spans), 44100);
        std::string out = probe(path);
        std::string summary = lastLine(out);
        EXPECT_NE(summary.find(std::string("ltc=") + c.last), std::string::npos) << c.name << ": " << summary;
        EXPECT_NE(out.find(c.contains), std::string::npos) << c.name;
    }
    // Code recorded at 48 kHz reads the same once converted to the input rate.
    std::string path = write("ltc48.wav", testsounds::makeLtc(25, false, 48000, {{0, 0, 59, 0, 50}}), 48000);
    std::string out = probe(path);
    EXPECT_NE(lastLine(out).find("ltc=00:01:00:24"), std::string::npos) << lastLine(out);
    EXPECT_NE(out.find("ltc=00:01:00:00"), std::string::npos);
}

TEST_F(ProbeTest, ResampledFileAndSilenceGiveNoCodeAndTheDefaultTempo)
{
    std::string path = write("silence.wav", std::vector<std::int16_t>(48000 * 2 * 3, 0), 48000);
    std::string out = probe(path, "--quiet");
    EXPECT_EQ(lastLine(out), "bpm=120.0 beats=0 ltc=none");
}

// A square wave keeps its level through the conversion to the input rate: the edges of a
// 48 kHz file (time code is such a signal) must not ring above the wave's peak.
TEST_F(ProbeTest, SquareWaveReadsItsPeakAtEitherRate)
{
    for (int rate : {44100, 48000})
    {
        std::vector<std::int16_t> samples;
        const int period = rate / 1000;
        for (int i = 0; i < rate * 3; ++i)
        {
            const std::int16_t v = (i % period) < period / 2 ? 16384 : -16384;
            samples.push_back(v);
            samples.push_back(v);
        }
        const std::string out = probe(write("square.wav", samples, rate));
        const std::size_t line = out.rfind(" bands ");
        ASSERT_NE(line, std::string::npos) << rate << ":\n" << out;
        double volume = -1.0;
        ASSERT_EQ(std::sscanf(out.c_str() + line, " bands volume=%lf", &volume), 1) << out.substr(line);
        EXPECT_NEAR(volume, 0.5, 0.003) << rate << ": " << out.substr(line, 80);
    }
}
