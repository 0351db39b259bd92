/*
 * Checks how generator parameters are read from text and how sound reaches the modules through two
 * shared buffers. An "exp" attribute is first split into name and value, and the value is then
 * parsed into a number, vector or colour, where a failed parse may leave part of its result
 * behind. The waveform and spectrum systems are singletons that take raw blocks and answer lookups
 * by position, so their tests reset both before and after. The last test ties the two halves
 * together: a text parameter chooses which system a shape reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <tinyxml.h>
#include <vector>

#include "Generators/GeneratorAudioSystem.h"
#include "Generators/GeneratorModule.h"
#include "Generators/GeneratorParameters.h"

namespace
{
// Wraps the text in a bare parameter element and lets ParseNode split it. A null exp leaves the
// attribute off altogether, which is a different case from an empty one.
bool Split(const char* exp, std::wstring& name, std::wstring& value)
{
    TiXmlElement element("parameter");
    if (exp)
        element.SetAttribute("exp", exp);
    return GeneratorParameterService::ParseNode(element, name, value);
}

// Compares the four components one by one without stopping at the first mismatch, so a failure
// shows the whole colour. The text in what tells which call it came from.
void ExpectColour(const GPU::Color& c, float r, float g, float b, float a, const char* what)
{
    EXPECT_NEAR(c.r, r, 1e-5) << what;
    EXPECT_NEAR(c.g, g, 1e-5) << what;
    EXPECT_NEAR(c.b, b, 1e-5) << what;
    EXPECT_NEAR(c.a, a, 1e-5) << what;
}
} // namespace

TEST(GeneratorParameters, ParseNodeTrimsBlanksAndIgnoresWhatFollowsASecondEquals)
{
    const struct
    {
        const char* exp;
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {"  speed  =  1,2,3  ", L"speed", L"1,2,3"},
        {"a=b=c", L"a", L"b"},
        {"\tmode = copy", L"\tmode", L"copy"}, // only blanks are trimmed, not tabs
        {"alone", L"alone", L""},
        {"=value", L"", L"value"},
        {"name=", L"name", L""},
    };
    for (const auto& c : cases)
    {
        // Filled beforehand so that an expected empty string proves it was written: for "alone"
        // the value must turn from "old" into nothing.
        std::wstring name = L"old", value = L"old";
        EXPECT_TRUE(Split(c.exp, name, value)) << c.exp;
        EXPECT_EQ(name, c.name) << c.exp;
        EXPECT_EQ(value, c.value) << c.exp;
    }
    std::wstring name = L"kept", value = L"kept";
    EXPECT_FALSE(Split(nullptr, name, value));
    EXPECT_EQ(name, L"kept");
    EXPECT_EQ(value, L"kept");
}

TEST(GeneratorParameters, NumbersNeedEveryComponentAndKeepWhatTheyReadBeforeAFailure)
{
    GeneratorValue v(0.5f);
    // Text that doesn't begin with a number fails and leaves the old value. Blanks before the
    // number and text after it do no harm, as the next call shows.
    EXPECT_FALSE(v.InitFromString(L"x1"));
    EXPECT_FLOAT_EQ(v.Get(), 0.5f);
    EXPECT_TRUE(v.InitFromString(L" 2.5 trailing"));
    EXPECT_FLOAT_EQ(v.Get(), 2.5f);
    GeneratorVector3D three(GPU::Vector3DF(7, 8, 9));
    // Components are stored as they are read: 1 and 2 replace 7 and 8 before the missing third one
    // makes the call fail, and z keeps its 9.
    EXPECT_FALSE(three.InitFromString(L"1, 2"));
    EXPECT_FLOAT_EQ(three.Get().x, 1.0f);
    EXPECT_FLOAT_EQ(three.Get().y, 2.0f);
    EXPECT_FLOAT_EQ(three.Get().z, 9.0f);
    GeneratorVector2D two(GPU::Vector2DF(5, 6));
    // A blank after a comma is accepted, as in "1, 2" above, but one before it ends the reading,
    // so y keeps its 6.
    EXPECT_FALSE(two.InitFromString(L"1 ,2")) << "the comma must follow the number";
    EXPECT_FLOAT_EQ(two.Get().y, 6.0f);
}

TEST(GeneratorParameters, ColoursFromNumbersAndAnimationNames)
{
    GeneratorColor colour;
    EXPECT_TRUE(colour.InitFromString(L"1,0,0"));
    ExpectColour(colour.GetValue(), 1, 0, 0, 1, "three numbers: opaque");
    EXPECT_FALSE(colour.HasChanged());
    EXPECT_TRUE(colour.InitFromString(L"1,0,0,0.5"));
    ExpectColour(colour.GetValue(), 1, 0, 0, 0.5f, "four numbers");
    EXPECT_FALSE(colour.InitFromString(L"rainbow")) << "names are case-sensitive";
    EXPECT_FALSE(colour.InitFromString(L""));
    EXPECT_TRUE(colour.InitFromString(L"Rainbow"));
    EXPECT_TRUE(colour.HasChanged());
    // GetValueAt takes the time as given, without the colour's own phase, so exact values can be
    // expected. Red (1,0,0) and yellow (1,1,0) share their red, which stays 1, while green gets
    // 1/12 from yellow alone.
    ExpectColour(colour.GetValueAt(0.5), 1, 1.0f / 12, 0, 1, "red x 11/12 + yellow x 1/12");
    ExpectColour(colour.GetValueAt(2.5), 0, 1, 5.0f / 12, 1, "green x 7/12 + cyan x 5/12");
    GeneratorColor red;
    ASSERT_TRUE(red.InitFromString(L"Red"));
    ExpectColour(red.GetValueAt(0.0), 1, 0.3f, 0, 1, "Red at 0");
    // Each colour draws its own phase.
    GeneratorColor a, b;
    EXPECT_NE(a.GetPhase(), b.GetPhase());
    EXPECT_LE(a.GetPhase(), 0.0f);
    // A phase lies above -20 and at most at 0.
    EXPECT_GT(a.GetPhase(), -20.0f);
}

TEST(GeneratorParameters, PolarCoordinatesReachTheCornersAtRadiusOne)
{
    GPU::Polar p;
    GeneratorTools::CartesianToPolar(GPU::Vector2DF(1.0f, 1.0f), p);
    // The radius is the length divided by sqrt(2), so the corner (1, 1) comes out at 1.
    EXPECT_NEAR(p.radius, 1.0f, 1e-6);
    // Angles start at -y and pass +x at a quarter turn and +y at a half, which puts this corner
    // midway between them at 3/4 of pi.
    EXPECT_NEAR(p.angle, 3.0 * M_PI / 4.0, 1e-6);
    GPU::Vector2DF back;
    GeneratorTools::PolarToCartesian(p, back);
    EXPECT_NEAR(back.x, 1.0f, 1e-6);
    EXPECT_NEAR(back.y, 1.0f, 1e-6);
    GeneratorTools::CartesianToPolar(GPU::Vector2DF(0.0f, -0.5f), p);
    EXPECT_NEAR(p.angle, 0.0f, 1e-6) << "angle 0 points along -y";
}

// Resets both audio singletons around each test, so that no test sees samples left by another.
// Instance must be asked for after the reset.
class GeneratorAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T_Singleton<GeneratorWaveformSystem>::Reset();
        T_Singleton<GeneratorSpectrumSystem>::Reset();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(GeneratorAudioTest, TheWaveformReadsSamplesOver16384)
{
    GeneratorWaveformSystem& wave = *GeneratorWaveformSystem::Instance();
    EXPECT_EQ(wave.GetBufferValue(0.0f), 0.0f) << "nothing before the first block";
    const std::vector<std::int16_t> block = {16384, -8192, 100, 32767};
    // The length is in bytes: four samples of 16 bits are 8 bytes.
    wave.TakeBlock(block.data(), 8, 16);
    EXPECT_EQ(wave.GetCount(), 4);
    EXPECT_FLOAT_EQ(wave.GetBufferValue(0.0f), 1.0f);
    // Positions 0 to 1 span the first to the last sample: 0.34 x 3 = 1.02 picks sample 1, and
    // -8192 / 16384 = -0.5, with no blending between neighbours. Positions outside that span read
    // as 0.
    EXPECT_FLOAT_EQ(wave.GetBufferValue(0.34f), -0.5f);
    // Dividing by 16384 and not 32768 lets loud samples go up to nearly 2.
    EXPECT_FLOAT_EQ(wave.GetBufferValue(1.0f), 32767.0f / 16384.0f);
    EXPECT_EQ(wave.GetBufferValue(1.5f), 0.0f);
    EXPECT_EQ(wave.GetBufferValue(-0.5f), 0.0f);
}

TEST_F(GeneratorAudioTest, ALargerBlockGrowsTheBufferInsteadOfWritingPastIt)
{
    GeneratorWaveformSystem& wave = *GeneratorWaveformSystem::Instance();
    std::vector<std::int16_t> small(4, 1000), large(100, 0);
    wave.TakeBlock(small.data(), 8, 16);
    EXPECT_EQ(wave.GetBufferSize(), 80u) << "ten blocks of the first one";
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::int16_t>(i * 100);
    // These 200 bytes don't fit the 80 reserved after the first block, so the buffer has to grow
    // before the copy. The rising samples make the last one, 99 x 100 = 9900, easy to recognise.
    wave.TakeBlock(large.data(), 200, 16);
    EXPECT_GE(wave.GetBufferSize(), 200u);
    EXPECT_EQ(wave.GetCount(), 100);
    EXPECT_FLOAT_EQ(wave.GetBufferValue(1.0f), 9900.0f / 16384.0f);

    GeneratorSpectrumSystem& spectrum = *GeneratorSpectrumSystem::Instance();
    std::vector<unsigned char> few(4, 255), many(16, 51);
    spectrum.TakeSpectrum(few.data(), 4);
    spectrum.TakeSpectrum(many.data(), 16);
    // The whole part of a position picks the row, 0 being the newest, and the fraction picks the
    // band: 0.9 x 16 falls in band 14, and 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(spectrum.GetBufferValue(0.9f), 0.2f) << "the newest spectrum, all its bands";
    EXPECT_FLOAT_EQ(spectrum.GetBufferValue(1.0f), 1.0f) << "the older row keeps its bands";
    // Half way along a row of 16 is band 8, past the four bands the older spectrum had.
    EXPECT_FLOAT_EQ(spectrum.GetBufferValue(1.5f), 0.0f) << "and is padded";
}

TEST_F(GeneratorAudioTest, TheSpectrumKeepsTenRowsNewestFirst)
{
    GeneratorSpectrumSystem& spectrum = *GeneratorSpectrumSystem::Instance();
    EXPECT_EQ(spectrum.GetBufferValue(0.0f), 0.0f);
    // The first band differs per spectrum and so marks which one a row holds: after three calls,
    // 30 is in row 0 and 10 in row 2.
    for (unsigned char first : {10, 20, 30})
    {
        const std::vector<unsigned char> bands = {first, 255, 0, 51};
        spectrum.TakeSpectrum(bands.data(), 4);
    }
    EXPECT_FLOAT_EQ(spectrum.GetBufferValue(0.0f), 30.0f / 255.0f);
    EXPECT_FLOAT_EQ(spectrum.GetBufferValue(0.25f), 1.0f);
    EXPECT_FLOAT_EQ(spectrum.GetBufferValue(2.0f), 10.0f / 255.0f) << "the first spectrum, two back";
    EXPECT_EQ(spectrum.GetBufferValue(9.0f), 0.0f) << "row 9 stays empty";
    EXPECT_EQ(spectrum.GetBufferValue(10.0f), 0.0f);
    // Seven more make ten, which moves the first spectrum to row 9, the last one kept.
    for (int k = 0; k < 7; ++k)
    {
        const std::vector<unsigned char> bands = {1, 2, 3, 4};
        spectrum.TakeSpectrum(bands.data(), 4);
    }
    EXPECT_FLOAT_EQ(spectrum.GetBufferValue(9.0f), 10.0f / 255.0f) << "after ten spectra";
}

TEST_F(GeneratorAudioTest, AnAudioShapeTakesItsSourceByName)
{
    // Stubs out the running part, since the test is about parameters alone.
    struct Shape : AudioShapeGenerator
    {
        bool Start(double) override { return true; }
        void Stop() override {}
        void Process(double, GPU::RenderTarget2D*, const RenderTargetProperties&) override {}
    } shape;
    EXPECT_TRUE(shape.ReadsWaveform());
    EXPECT_TRUE(shape.LoadParameterRessources(L"source", L"spectrum"));
    EXPECT_EQ(shape.GetAudioSystem(), GeneratorSpectrumSystem::Instance());
    EXPECT_FALSE(shape.ReadsWaveform());
    EXPECT_TRUE(shape.LoadParameterRessources(L"source", L"waveform"));
    EXPECT_EQ(shape.GetAudioSystem(), GeneratorWaveformSystem::Instance());
    // The source name is case-sensitive, and a wrong one is reported as a failure.
    EXPECT_FALSE(shape.LoadParameterRessources(L"source", L"Spectrum"));
    // A true result doesn't prove that the value was used: a scale that isn't a number and a name
    // the shape doesn't know both return it.
    EXPECT_TRUE(shape.LoadParameterRessources(L"scale", L"not a number"));
    EXPECT_TRUE(shape.LoadParameterRessources(L"whatever", L"1"));
}
