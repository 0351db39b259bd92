/*
 * Draws the generators found in the program's own GENFiles folder and compares single pixels of
 * the pictures with values worked out by hand. The fixture feeds a fixed waveform and spectrum, so
 * the audio-driven pictures can be computed in advance. The test walks the library: each generator
 * is run, drawn three times, saved as a PNG and then judged by the check listed under its name, or
 * by a looser one when it has none. The audio systems, the generator library and the sharing
 * directory are process-wide, so they are reset around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Effects/BuiltInEffects.h"
#include "Effects/EffectLibrary.h"
#include "FrameSharing/FrameSharing.h"
#include "Framework/ZelBitmap.h"
#include "Generators/GeneratorAudioSystem.h"
#include "Generators/GeneratorLibrary.h"
#include "GeneratorTestSupport.h"
#include "Services/VisualSources/ImageLoaders/PNGWriter.h"

namespace
{
constexpr int kSide = 128;

// Where a point of the target's normalised coordinates (x right, y up, -1 to 1) lands in a
// read-back (rows from the top).
uint32_t PointOf(const std::vector<uint32_t>& pixels, double x, double y)
{
    // The clamp is for the far edge: x = 1 gives 128, one past the last column, and becomes 127.
    // For (0, 0.4) the column is 64 and the row 0.6 / 2 x 128 = 38.4, cut to 38, so index 38 x 128
    // + 64 = 4928.
    const int column = std::min(kSide - 1, static_cast<int>((x + 1.0) / 2.0 * kSide));
    const int row = std::min(kSide - 1, static_cast<int>((1.0 - y) / 2.0 * kSide));
    return pixels[static_cast<std::size_t>(row * kSide + column)];
}

int RedOf(uint32_t p)
{
    return static_cast<int>((p >> 16) & 0xFF);
}
int GreenOf(uint32_t p)
{
    return static_cast<int>((p >> 8) & 0xFF);
}
int BlueOf(uint32_t p)
{
    return static_cast<int>(p & 0xFF);
}
// The plain sum of the three channels, from 0 to 765; the lightness limits in the checks below are
// on this scale.
int Lightness(uint32_t p)
{
    return RedOf(p) + GreenOf(p) + BlueOf(p);
}

// Saves the frame for a human to look at; nothing is asserted here. "Beat Zoom" becomes
// generator-Beat-Zoom.png in the build folder.
void KeepPicture(const std::vector<uint32_t>& pixels, const std::string& name)
{
    ZelBitmap bitmap(kSide, kSide, ZBT_ARGB);
    bitmap.allocateSpace();
    // Copied row by row because the bitmap's stride comes from GetRowBytes and need not equal the
    // 512 bytes of a packed row.
    for (int y = 0; y < kSide; ++y)
        std::memcpy(bitmap.GetDataPtr() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.GetRowBytes()),
                    pixels.data() + static_cast<std::size_t>(y * kSide), kSide * 4);
    std::string file = name;
    for (char& c : file)
        if (c == ' ')
            c = '-';
    PNGWriter::Write(bitmap, false, std::string(MRV_BINARY_DIR) + "/generator-" + file + ".png");
}
} // namespace

class GeneratorShippedTest : public GeneratorTest
{
protected:
    void SetUp() override
    {
        // Has to come before the base set-up, which puts the finished renderer into params_.
        // PointOf relies on frames of exactly this size.
        rendererSize_ = kSide;
        GeneratorTest::SetUp();
        // The process id keeps test processes running side by side out of each other's directory,
        // so the Syphon generator finds no server here.
        FrameSharing::SetDirectoryTag("shipped" + std::to_string(getpid()));
        if (!EffectLibrary::Instance()->FindByName(L"Kaleido"))
            BuiltInEffects::Register(*EffectLibrary::Instance());
        // Needs params_.renderer, which the base set-up has filled in by now.
        ASSERT_TRUE(EffectLibrary::Instance()->OnGraphInit(params_));
        // A known input: a waveform at half scale (8192) and a full spectrum.
        T_Singleton<GeneratorWaveformSystem>::Reset();
        T_Singleton<GeneratorSpectrumSystem>::Reset();
        const std::vector<std::int16_t> wave(512, 8192);
        // 512 samples of 16 bits make the 1024 bytes passed here.
        GeneratorWaveformSystem::Instance()->TakeBlock(wave.data(), 1024, 16);
        const std::vector<unsigned char> bands(64, 255);
        for (int k = 0; k < 10; ++k)
            GeneratorSpectrumSystem::Instance()->TakeSpectrum(bands.data(), 64);
    }
    void TearDown() override
    {
        // Reset before the base tear-down, while the tempo source the generators were drawn with
        // still exists.
        T_Singleton<GeneratorLibrary>::Reset();
        T_Singleton<GeneratorWaveformSystem>::Reset();
        T_Singleton<GeneratorSpectrumSystem>::Reset();
        FrameSharing::SetDirectoryTag("");
        GeneratorTest::TearDown();
    }
};

TEST_F(GeneratorShippedTest, EachShippedGeneratorDrawsWhatItsModulesSayAtComputedPoints)
{
    // Replaces the alias to the test's own folder set by the base set-up, and must be done before
    // Init reads the descriptions. The next test's set-up points it back.
    Path::SetAlias(L"gen", (ProgramResources() + L"/GENFiles").c_str());
    T_Singleton<GeneratorLibrary>::Reset();
    GeneratorLibrary& library = *GeneratorLibrary::Instance();
    ASSERT_TRUE(library.Init());
    using Check = std::function<void(Generator&, std::vector<uint32_t>&)>;
    // Keyed by the exact generator name. The pixels are passed by non-const reference because a
    // check may draw again and replace them, as the first one does.
    const std::map<std::wstring, Check> checks = {
        {L"Beat Zoom",
         [&](Generator& g, std::vector<uint32_t>& p)
         {
             // Between beats the 40-unit plane 40 units away spans x within ±0.375 and y within ±0.5.
             EXPECT_LT(Lightness(PointOf(p, 0.9, 0.0)), 10);
             EXPECT_GT(RedOf(PointOf(p, 0.0, 0.4)), BlueOf(PointOf(p, 0.0, 0.4)))
                 << "the orange top of the picture up";
             EXPECT_GT(BlueOf(PointOf(p, 0.0, -0.4)), RedOf(PointOf(p, 0.0, -0.4))) << "its blue bottom down";
             // The beat is held for this one frame only, so that generators drawn later see none.
             // Time 1.0 lies after the three frames already drawn, which end at 0.08.
             Beat(true);
             p = Frame(g, 1.0);
             Beat(false);
             EXPECT_GT(Lightness(PointOf(p, 0.9, 0.0)), 100) << "on the beat it fills the target";
         }},
        {L"Beat Strobe",
         [](Generator&, std::vector<uint32_t>& p) { EXPECT_GT(Lightness(PointOf(p, 0.0, 0.0)), 600); }},
        {L"Audio Ribbon",
         [](Generator&, std::vector<uint32_t>& p)
         {
             // The ribbon at 0.5 x 1.5 = 0.75; below it nothing yet (no trail on the first frames).
             EXPECT_GT(Lightness(PointOf(p, 0.0, 0.75)), 30);
             EXPECT_LT(Lightness(PointOf(p, 0.0, -0.5)), 10);
         }},
        {L"Spectrum Bars",
         [](Generator&, std::vector<uint32_t>& p)
         {
             // Full bands: filled from -0.925 to 1.6 x 1 + 0.025 - 0.9 = 0.725, sparks at 0.8 x 0.5.
             EXPECT_GT(Lightness(PointOf(p, 0.5, 0.0)), 30);
             // Just inside the lower edge at -0.925, while 0.9 in the next line lies above the
             // upper edge at 0.725.
             EXPECT_GT(Lightness(PointOf(p, 0.5, -0.9)), 30);
             EXPECT_LT(Lightness(PointOf(p, 0.5, 0.9)), 40);
         }},
        {L"Syphon Input 1",
         [](Generator&, std::vector<uint32_t>& p)
         {
             // No server: the waiting picture, orange at the top, blue at the bottom.
             EXPECT_GT(RedOf(PointOf(p, 0.0, 0.95)), 200);
             EXPECT_GT(BlueOf(PointOf(p, 0.0, -0.95)), 200);
         }},
        {L"Plane Dance",
         [](Generator&, std::vector<uint32_t>& p)
         {
             EXPECT_GT(RedOf(PointOf(p, -0.9, 0.95)), 200) << "at rest the plane fills the target";
             EXPECT_GT(BlueOf(PointOf(p, 0.9, -0.95)), 200);
         }},
    };
    int seen = 0;
    std::unique_ptr<T_SimpleListIterator<Generator>> it(library.GetIterator(false));
    for (; !it->IsDone(); it->Next())
    {
        Generator& g = *it->CurrentItem();
        const std::string name(g.GetName(), g.GetName() + std::wcslen(g.GetName()));
        // A failure here ends the whole test, not just this generator's turn.
        ASSERT_TRUE(Run(g)) << name;
        std::vector<uint32_t> pixels;
        for (int frame = 0; frame < 3; ++frame)
            pixels = Frame(g, 0.04 * frame);
        // PointOf indexes without a bounds check, and Frame returns an empty vector when there is
        // no main target, so the size must be settled before any check.
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSide * kSide)) << name;
        // Written before the checks so that the picture is there when one of them fails.
        KeepPicture(pixels, name);
        const auto check = checks.find(g.GetName());
        if (check != checks.end())
        {
            ++seen;
            // The checks don't name their generator, so the trace adds it to their failure
            // messages.
            SCOPED_TRACE(name);
            check->second(g, pixels);
        }
        else
        {
            // The 3D ones: something lit around the centre.
            int lit = 0;
            // Samples a small grid; one point brighter than 30 is enough, since the exact shape is
            // not computed for these.
            for (double x = -0.3; x <= 0.3; x += 0.1)
                for (double y = -0.3; y <= 0.3; y += 0.1)
                    lit += Lightness(PointOf(pixels, x, y)) > 30;
            EXPECT_GT(lit, 0) << name << " draws nothing near the centre";
        }
        g.Stop();
        g.OnGraphClose();
    }
    // Catches a check that was never used: if a generator is renamed or missing, its entry is not
    // found and the count falls short.
    EXPECT_EQ(seen, static_cast<int>(checks.size()));
}
