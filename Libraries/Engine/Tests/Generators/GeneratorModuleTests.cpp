// The audio analyzer's channel class first: the effect tests' support names a function Channel.
#include "Controllers/AudioAnalyzer.h"
#include "Services/Channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Effects/BuiltInEffects.h"
#include "Effects/EffectLibrary.h"
#include "GPU/Common/Matrix4x4.h"
#include "GPUService/GPUGrid.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/TransformationMatrix.h"
#include "Generators/Cameras/GeneratorCameras.h"
#include "Generators/GeneratorAudioSystem.h"
#include "Generators/GeneratorCamera.h"
#include "Generators/Modules/AnimatedParticles.h"
#include "Generators/Modules/AnimatedPlane.h"
#include "Generators/Modules/AudioShapes.h"
#include "Generators/Modules/BeatStrob.h"
#include "Generators/Modules/Deformator.h"
#include "Generators/Modules/EffectModule.h"
#include "Generators/Modules/Volumes.h"
#include "GeneratorTestSupport.h"
#include "Testing/FakeClock.h"

namespace
{
// Gives a borrowed pointer into the generator, so the generator must outlive it. The cast yields
// null when the pass runs a module of another type, and the callers dereference the result at
// once, so P must match the module named in the loaded pass.
template <class P> P* ProcessorOf(Generator& g, std::size_t pass = 0)
{
    return dynamic_cast<P*>(g.GetPasses()[pass]->GetProcessor());
}

// Looks at the first camera and no other, so the generator must have been loaded with at least
// one. As with ProcessorOf, a P that doesn't match the camera's module gives null.
template <class P> P* CameraOf(Generator& g)
{
    return dynamic_cast<P*>(g.GetCameras()[0]->GetProcessor());
}

// Sets the level that the bass-driven modules read. The analyzer is a singleton, so a value set
// here outlasts the test that set it; the fixture therefore returns it to 0 at both ends. Without
// a bass channel the call does nothing.
void SetBass(float value)
{
    // The word class is needed: a function named Channel hides the type of that name, and this
    // form of lookup skips functions.
    if (class Channel* bass = AudioAnalyzer::Instance()->GetChannel(L"bass"))
        bass->SetValue(value, false);
}

// The angle (degrees) of the rotation that takes matrix a's rotation part to b's.
double TurnBetween(const GPU::Matrix4x4& a, const GPU::Matrix4x4& b)
{
    // Summing the products of matching elements gives the trace of b times the transpose of a,
    // which for rotations is 1 + 2 cos(angle). Equal rotations give 3, so the cosine is 1 and the
    // angle 0; a quarter turn gives 1, so the cosine is 0 and the angle 90. Stopping at index 2 in
    // both loops leaves the translation out.
    double trace = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            trace += b.m[4 * i + k] * a.m[4 * i + k];
    // Rounding in the matrix elements can push the cosine just past 1, where acos returns NaN,
    // hence the clamp. The result lies between 0 and 180, so the direction of a turn and anything
    // beyond half a turn are lost.
    return std::acos(std::max(-1.0, std::min(1.0, (trace - 1.0) / 2.0))) * 180.0 / M_PI;
}

// The name is fixed to "c", which is what the passes refer to with "camera = c". The parameters
// are inserted as ready XML elements, without escaping.
std::string Camera(const std::string& module, const std::string& parameters = "")
{
    return "<camera module=\"" + module + "\" name=\"c\">" + parameters + "</camera>";
}
} // namespace

// Runs the module tests on a 32 x 32 target with the bass at silence, and adds helpers that read a
// camera's matrix without drawing a frame.
class GeneratorModuleTest : public GeneratorTest
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp so that the size is in place when that runs. The pixel
        // indices in the tests, such as 16 * 32 + 16, count on rows of 32.
        rendererSize_ = 32;
        GeneratorTest::SetUp();
        SetBass(0.0f);
    }
    void TearDown() override
    {
        SetBass(0.0f);
        GeneratorTest::TearDown();
    }
    // Returns what the camera alone contributes at the given time. Loading the identity first
    // keeps one call from building on the matrix left by the last. The result is a copy, so a
    // later call doesn't alter it. Element 14 is the z translation, which for these cameras is
    // minus the distance.
    GPU::Matrix4x4 ModelviewAfter(GeneratorCameraModuleProcessor& camera, double time)
    {
        GPU::TransformationMatrix* m = renderer_->GetModelviewMatrix();
        m->LoadIdentity();
        camera.Process(time);
        return m->GetMatrix4x4();
    }
    // Loads a Volume pass seen through the given camera. It passes on the null of a failed load,
    // which the tests use to check that a bad module name or parameter is refused.
    std::unique_ptr<Generator> WithCamera(const std::string& module, const std::string& parameters = "")
    {
        std::unique_ptr<Generator> g =
            Load("camera", OnePass("Volume", {"texture = p", "camera = c"},
                                   "<picture name=\"p\" file=\"p.png\"/>", Camera(module, parameters)));
        // The tests call Process on the camera directly, without running the generator, so the
        // renderer has to be handed over here. It is the same one whose modelview matrix
        // ModelviewAfter reads.
        if (g)
            for (const auto& camera : g->GetCameras())
                camera->GetProcessor()->SetRenderer(renderer_);
        return g;
    }
};

TEST_F(GeneratorModuleTest, TheRotatingCameraSpinsAbout111AtItsDefaultRateAndBacksOffWithTheBass)
{
    std::unique_ptr<Generator> g = WithCamera("RotatingCamera");
    ASSERT_NE(g, nullptr);
    YRotatingCameraProcessor& camera = *CameraOf<YRotatingCameraProcessor>(*g);
    // The length is in tens of degrees per second: about 17.32, the length of the vector (10, 10,
    // 10), stands for 173.2 degrees. GetSpeed gives the direction alone, scaled to length 1, so
    // each component is 1 / sqrt(3).
    EXPECT_NEAR(camera.GetSpeedLength() * 10.0f, 173.205f, 0.01f) << "degrees per second";
    EXPECT_NEAR(camera.GetSpeed().x, 1.0f / std::sqrt(3.0f), 1e-6);
    EXPECT_NEAR(camera.GetSpeed().z, 1.0f / std::sqrt(3.0f), 1e-6);
    const GPU::Matrix4x4 first = ModelviewAfter(camera, 2.0);
    EXPECT_NEAR(first.m[14], -10.0f, 1e-4) << "distance 10 at silence";
    // The step is kept to half a second because TurnBetween can't tell turns above 180 degrees
    // from smaller ones: 0.5 x 173.2 = 86.6 is well within its range.
    const GPU::Matrix4x4 second = ModelviewAfter(camera, 2.5);
    EXPECT_NEAR(TurnBetween(first, second), 86.6, 0.05) << "half a second at 173.2 degrees per second";
    SetBass(1.0f);
    EXPECT_NEAR(ModelviewAfter(camera, 2.0).m[14], -20.0f, 1e-4) << "distance 20 at full bass";
    // A zero vector means no spin; a tilt of 90 degrees about z turns x into y.
    std::unique_ptr<Generator> still =
        WithCamera("RotatingCamera", "<parameter exp=\"speed = 0,0,0\"/><parameter "
                                     "exp=\"angle = 0,0,90\"/>");
    ASSERT_NE(still, nullptr);
    SetBass(0.0f);
    const GPU::Matrix4x4 tilted = ModelviewAfter(*CameraOf<YRotatingCameraProcessor>(*still), 1.0);
    // Element 1 is the y part of the first column, which is where the x axis ends up after the
    // tilt.
    EXPECT_NEAR(tilted.m[1], 1.0f, 1e-5);
    // Eight seconds apart and still the same rotation, so the zero speed vector neither spins the
    // camera nor spoils the matrix through a division by its length.
    EXPECT_NEAR(TurnBetween(tilted, ModelviewAfter(*CameraOf<YRotatingCameraProcessor>(*still), 9.0)), 0.0,
                0.05);
    EXPECT_EQ(WithCamera("RotatingCamera", "<parameter exp=\"speed = fast\"/>"), nullptr);
    EXPECT_EQ(WithCamera("rotatingCamera"), nullptr) << "module names are case-sensitive";
}

TEST_F(GeneratorModuleTest, TheZoomingCameraJumpsInOnBeatsAndReleasesAtItsRate)
{
    std::unique_ptr<Generator> g = WithCamera("ZoomingCamera", "<parameter exp=\"release = 0.5\"/>");
    ASSERT_NE(g, nullptr);
    ZoomingCameraProcessor& camera = *CameraOf<ZoomingCameraProcessor>(*g);
    // Start comes before the first Process so that the frame at 10.0 counts as the first one and
    // sets the time from which later steps are measured.
    ASSERT_TRUE(camera.Start());
    EXPECT_NEAR(ModelviewAfter(camera, 10.0).m[14], -80.0f, 1e-4);
    Beat(true);
    EXPECT_NEAR(ModelviewAfter(camera, 10.1).m[14], -20.0f, 1e-4) << "attack 0 jumps";
    Beat(false);
    // A release of 0.5 means 1 / 0.5 = 2 units per second. One second after the jump to 20 the
    // distance is 20 + 2 x 1 = 22.
    EXPECT_NEAR(ModelviewAfter(camera, 11.1).m[14], -22.0f, 1e-3) << "2 units per second";
    // The 38.9 seconds since the last frame would add 77.8 and reach 99.8, so this shows the stop
    // at 80.
    EXPECT_NEAR(ModelviewAfter(camera, 50.0).m[14], -80.0f, 1e-4) << "and not past the far distance";
    // The first frame after a start has dt 0: an attack above 0 keeps the distance.
    std::unique_ptr<Generator> slow =
        WithCamera("ZoomingCamera", "<parameter exp=\"attack = 1\"/><parameter exp=\"unknown = 3\"/>");
    // The load succeeds although "unknown" is no parameter of the camera: cameras pass over such
    // names, while the Fade and Effect passes below refuse them.
    ASSERT_NE(slow, nullptr);
    ZoomingCameraProcessor& other = *CameraOf<ZoomingCameraProcessor>(*slow);
    ASSERT_TRUE(other.Start());
    Beat(true);
    EXPECT_NEAR(ModelviewAfter(other, 3.0).m[14], -80.0f, 1e-4);
    Beat(false);
}

TEST_F(GeneratorModuleTest, TheBeatAnimatedCameraSwingsItsAnglesTimes180AndKeepsDistance40)
{
    std::unique_ptr<Generator> g = WithCamera("BeatAnimatedCamera");
    ASSERT_NE(g, nullptr);
    BeatAnimatedCameraProcessor& camera = *CameraOf<BeatAnimatedCameraProcessor>(*g);
    ASSERT_TRUE(camera.Start());
    ModelviewAfter(camera, 1.0);
    EXPECT_EQ(camera.GetAngle(0), 0.0f) << "dt 0 on the first frame";
    // One second after the first frame, with the bass at 0, the first angle has grown by 0.2 x 1.
    const GPU::Matrix4x4 later = ModelviewAfter(camera, 2.0);
    EXPECT_NEAR(camera.GetDistanceNow(), 40.0f, 1e-5);
    EXPECT_NEAR(camera.GetAngle(0), 0.2f, 1e-5) << "0.2 + bass/3 per second";
    EXPECT_NEAR(camera.GetAngle(2), 0.0f, 1e-6);
    EXPECT_NEAR(later.m[14], -40.0f, 1e-3);
    // The rotation: 0.2 x 180 = 36 degrees about y and about x, then 90 about x.
    GPU::TransformationMatrix* m = renderer_->GetModelviewMatrix();
    // Builds the expected matrix on the renderer's own modelview matrix; "later" is a copy and
    // isn't touched by it. Rotations don't commute, so the order of the calls is part of what is
    // checked. The turn of 0 about z holds the place of the third angle, and the translation
    // doesn't enter into TurnBetween.
    m->LoadIdentity();
    m->Translate(GPU::Vector3DF(0, 0, -40));
    m->Rotate(36.0f, GPU::Vector3DF(0, 1, 0));
    m->Rotate(36.0f, GPU::Vector3DF(1, 0, 0));
    m->Rotate(0.0f, GPU::Vector3DF(0, 0, 1));
    m->Rotate(90.0f, GPU::Vector3DF(1, 0, 0));
    EXPECT_NEAR(TurnBetween(m->GetMatrix4x4(), later), 0.0, 0.05);
    EXPECT_EQ(WithCamera("BeatAnimatedCamera", "<parameter exp=\"speed = quick\"/>"), nullptr);
}

TEST_F(GeneratorModuleTest, FadeCopiesWithTheBlendOfItsModeAndItsDefaultsReproduceTheTexture)
{
    // Over a target of (0.4, 0.4, 0.4), a picture of (0.8, 0.2, 0.6) at factor 0.5.
    ASSERT_TRUE(Picture("c.png", "-size 8x8 xc:'rgb(204,51,153)'"));
    // These are the picture's bytes over 255: 204 gives 0.8, 51 gives 0.2 and 153 gives 0.6. The
    // target value d is the clean colour given to the pass below, and a is its factor.
    const double s[3] = {0.8, 0.2, 0.6}, d = 0.4, a = 0.5;
    // Expected colours worked out by hand for each mode. For red, copy gives 0.8 x 0.5 + 0.4 x 0.5
    // = 0.6 and add gives 0.4 + 0.4 = 0.8. Multiply, minimum and maximum leave the factor out: red
    // becomes 0.32, 0.4 and 0.8.
    const struct
    {
        const char* mode;
        double r, g, b;
    } cases[] = {
        {"copy", s[0] * a + d * (1 - a), s[1] * a + d * (1 - a), s[2] * a + d * (1 - a)},
        {"add", s[0] * a + d, s[1] * a + d, s[2] * a + d},
        {"subtract", d - s[0] * a, std::max(0.0, d - s[1] * a), std::max(0.0, d - s[2] * a)},
        {"multiply", s[0] * d, s[1] * d, s[2] * d},
        {"minimum", std::min(s[0], d), std::min(s[1], d), std::min(s[2], d)},
        {"maximum", std::max(s[0], d), std::max(s[1], d), std::max(s[2], d)},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<Generator> g =
            Load("fade", OnePass("Fade", {"texture = p", "factor = 0.5", std::string("mode = ") + c.mode},
                                 "<picture name=\"p\" file=\"c.png\"/>", "", "clean=\"0.4,0.4,0.4\""));
        ASSERT_NE(g, nullptr) << c.mode;
        ASSERT_TRUE(Run(*g));
        const uint32_t pixel = Frame(*g, 0.0)[16 * 32 + 16];
        // Pixels are laid out as 0xAARRGGBB, so byte 2 is red and byte 0 is blue. The margin of
        // 2.5 steps out of 255 leaves room for rounding in the picture, the factor and the target.
        EXPECT_NEAR(Channel(pixel, 2), c.r * 255, 2.5) << c.mode;
        EXPECT_NEAR(Channel(pixel, 1), c.g * 255, 2.5) << c.mode;
        EXPECT_NEAR(Channel(pixel, 0), c.b * 255, 2.5) << c.mode;
        // A generator that was started is stopped before its graph is closed; the tests keep this
        // order wherever Run succeeded.
        g->Stop();
        g->OnGraphClose();
    }
    // Mode names are case-sensitive, and a parameter name that Fade doesn't know fails the whole
    // load.
    EXPECT_EQ(Load("bad", OnePass("Fade", {"texture = p", "mode = Copy"})), nullptr);
    EXPECT_EQ(Load("bad", OnePass("Fade", {"texture = p", "opacity = 1"})), nullptr);

    // The defaults: the texture over the whole target, its own alpha ignored; corner A at the top
    // centre moves the top-left corner there.
    ASSERT_TRUE(Picture("half.png", "-size 8x8 xc:'rgba(0,255,0,0.5)'"));
    std::unique_ptr<Generator> g =
        Load("fade", OnePass("Fade", {"texture = p"}, "<picture name=\"p\" file=\"half.png\"/>"));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(Run(*g));
    std::vector<uint32_t> pixels = Frame(*g, 0.0);
    // The four corners and a middle pixel show that the quad covers the target to its edges. The
    // mask drops the target's alpha. Full green, despite a texture alpha of 0.5, shows that no
    // blending took place.
    for (int at : {0, 31, 32 * 31, 32 * 32 - 1, 16 * 32 + 16})
        EXPECT_EQ(pixels[static_cast<std::size_t>(at)] & 0xFFFFFF, 0x00FF00u) << at;
    g->Stop();
    g->OnGraphClose();
}

TEST_F(GeneratorModuleTest, DeformationPresetsMoveTheGridAsTheirFormulasSay)
{
    std::unique_ptr<Generator> g =
        Load("whirl", OnePass("Deformation", {"texture = p", "preset = Whirl", "resolution = 4,4"}));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(Run(*g));
    DeformatorProcessor& whirl = *ProcessorOf<DeformatorProcessor>(*g);
    GPU::Mesh* mesh = whirl.GetGrid()->GetMesh();
    // A copy of the undeformed grid, to compare with after the mesh has been moved in place. A
    // resolution of 4,4 counts cells, which makes 5 x 5 = 25 vertices of three floats.
    const std::vector<float> rest = whirl.GetRestPositions();
    ASSERT_EQ(rest.size(), 25u * 3);
    // With a first argument of 0 the wave in y vanishes and the constant shift of 0.02 in x
    // remains.
    whirl.deform(0.0f, 0.0f);
    for (uint32_t v = 0; v < mesh->vertexCount; ++v)
    {
        EXPECT_NEAR(mesh->positions[3 * v], rest[3 * v] + 0.02f, 1e-6);
        EXPECT_NEAR(mesh->positions[3 * v + 1], rest[3 * v + 1], 1e-6);
    }
    whirl.deform(1.0f, 0.0f);
    const uint32_t centre = 2 * 5 + 2; // rest position (0, 0)
    // Still 0.02 after a second call and not 0.04: the preset works from the rest positions, so
    // deformations don't pile up.
    EXPECT_NEAR(mesh->positions[3 * centre], 0.02f, 1e-6);
    // The wave is taken at the shifted x: 0.02 x 14 = 0.28, whose sine is 0.2764, and 0.03 times
    // that is 0.0083. The next line checks the same vertex against the plain number, independent
    // of this expression.
    EXPECT_NEAR(mesh->positions[3 * centre + 1], 0.03f * std::sin(0.02 * 14.0), 1e-6);
    EXPECT_NEAR(mesh->positions[3 * centre + 1], 0.0083f, 5e-5);
    g->Stop();
    g->OnGraphClose();

    std::unique_ptr<Generator> expand =
        Load("expand", OnePass("Deformation", {"texture = p", "resolution = 2,2"}));
    ASSERT_NE(expand, nullptr);
    ASSERT_TRUE(Run(*expand));
    DeformatorProcessor& e = *ProcessorOf<DeformatorProcessor>(*expand);
    GPU::Mesh* grid = e.GetGrid()->GetMesh();
    GPU::Polar before, after;
    // Read after the start but before the first frame, while the grid is still at rest. No preset
    // is named, so this also checks the default one.
    GeneratorTools::CartesianToPolar(GPU::Vector2DF(grid->positions[0], grid->positions[1]), before);
    Frame(*expand, 0.0);
    // The second frame is there to show that nothing more happens: the radius has grown by 0.01
    // and not by 0.02.
    Frame(*expand, 0.1);
    GeneratorTools::CartesianToPolar(GPU::Vector2DF(grid->positions[0], grid->positions[1]), after);
    EXPECT_NEAR(after.radius, before.radius + 0.01f, 1e-5) << "once per start";
    EXPECT_FALSE(e.IsDeformPending());
    expand->Stop();
    ASSERT_TRUE(expand->Start(true));
    EXPECT_TRUE(e.IsDeformPending()) << "a new start arms it again";
    expand->Stop();
    expand->OnGraphClose();
    EXPECT_EQ(Load("bad", OnePass("Deformation", {"texture = p", "preset = Spiral"})), nullptr);
}

TEST_F(GeneratorModuleTest, AudioShapesSitWhereTheirFormulasPutThem)
{
    std::unique_ptr<Generator> g = Load("ribbon", OnePass("ShapeAudio", {"texture = p", "resolution = 33"}));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(Run(*g));
    std::vector<uint32_t> pixels = Frame(*g, 0.0);
    ShapeAudioProcessor& ribbon = *ProcessorOf<ShapeAudioProcessor>(*g);
    GPU::Mesh* mesh = ribbon.GetGrid()->GetMesh();
    for (uint32_t j = 0; j < 33; ++j)
    {
        // The mesh holds two rows of 33 vertices, the upper edge first, so j and j + 33 face each
        // other. With no sound the edges lie at plus and minus half the default width of 0.05.
        EXPECT_NEAR(mesh->positions[3 * j + 1], 0.025f, 1e-6);
        EXPECT_NEAR(mesh->positions[3 * (j + 33) + 1], -0.025f, 1e-6);
    }
    EXPECT_NEAR(mesh->positions[0], -1.0f, 1e-6);
    EXPECT_NEAR(mesh->positions[3 * 32], 1.0f, 1e-6);
    g->Stop();
    g->OnGraphClose();
    // A ribbon from -0.05 to 0.05 of a 32-pixel target covers the centres of rows 15 and 16 only,
    // across the whole width, in the texture's red; offset 0.5 lifts it by 8 rows.
    for (const char* offset : {"offset = 0", "offset = 0.5"})
    {
        std::unique_ptr<Generator> wide =
            Load("wide", OnePass("ShapeAudio", {"texture = p", "width = 0.1", "resolution = 33", offset}));
        ASSERT_NE(wide, nullptr);
        ASSERT_TRUE(Run(*wide));
        pixels = Frame(*wide, 0.0);
        // A pixel row is 2 / 32 = 0.0625 high. Rows 15 and 16 have their centres at +0.03125 and
        // -0.03125, inside the ribbon's 0.05; the next centres, at 0.09375, are outside. An offset
        // of 0.5 is 0.5 / 0.0625 = 8 rows, subtracted because rows count from the top.
        const int lift = std::string(offset) == "offset = 0" ? 0 : 8;
        EXPECT_EQ(pixels[(15 - lift) * 32 + 0] & 0xFFFFFF, 0xFF0000u) << offset;
        EXPECT_EQ(pixels[(16 - lift) * 32 + 31] & 0xFFFFFF, 0xFF0000u) << offset;
        EXPECT_EQ(pixels[(13 - lift) * 32 + 5] & 0xFFFFFF, 0u) << offset;
        EXPECT_EQ(pixels[(18 - lift) * 32 + 5] & 0xFFFFFF, 0u) << offset;
        wide->Stop();
        wide->OnGraphClose();
    }

    std::unique_ptr<Generator> dots =
        Load("dots", OnePass("ParticleAudio", {"texture = p", "resolution = 4"}));
    ASSERT_NE(dots, nullptr);
    ParticleAudioProcessor& particles = *ProcessorOf<ParticleAudioProcessor>(*dots);
    // The spacing is 2 / 4 from the left edge, so the last particle sits at 0.5 and none at 1,
    // unlike the ribbon, whose last vertex reaches the right edge.
    const float xs[4] = {-1.0f, -0.5f, 0.0f, 0.5f};
    ASSERT_EQ(particles.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(particles.Centre(i).x, xs[i]);
    EXPECT_NE(Load("dots", OnePass("ParticleAudio", {"texture = nothing"})), nullptr)
        << "ParticleAudio takes an unknown texture and fails at its start";

    std::unique_ptr<Generator> city =
        Load("city", OnePass("Spectrum3D", {"texture = p", "camera = c"},
                             "<picture name=\"p\" file=\"p.png\"/>", Camera("RotatingCamera")));
    ASSERT_NE(city, nullptr);
    Spectrum3DProcessor& cubes = *ProcessorOf<Spectrum3DProcessor>(*city);
    for (int k = 0; k < 10; ++k)
    {
        // Ten cubes at a spacing of 2 run from -9 to 9 and are thus centred on 0. The second index
        // moves along x, the first along y.
        EXPECT_FLOAT_EQ(cubes.Centre(0, k).x, -9.0f + 2.0f * k);
        EXPECT_FLOAT_EQ(cubes.Centre(k, 0).y, -9.0f + 2.0f * k);
    }
    EXPECT_EQ(Load("city", OnePass("Spectrum3D", {"texture = p", "colour = red"})), nullptr);
    std::unique_ptr<Generator> blind = Load("blind", OnePass("Spectrum3D", {"texture = p"}));
    ASSERT_NE(blind, nullptr);
    EXPECT_FALSE(Run(*blind)) << "no camera: it loads but cannot start";
    // Since the start failed there is nothing to stop, and the graph is just closed.
    blind->OnGraphClose();
}

TEST_F(GeneratorModuleTest, BeatStrobFlashesOnItsPatternAndAZeroTempoCountsAsTheDefault)
{
    for (float tempo : {120.0f, 0.0f, -5.0f})
    {
        // A fresh pattern for each tempo, so that no position carries over from the round before.
        SimpleStrobPattern2 pattern;
        pattern.Start();
        std::vector<double> flashes;
        const double start = 100.0;
        // The first trigger fixes the time from which the pattern counts. Its own flash at
        // position 0 isn't recorded, as the list begins with frame 1.
        pattern.TriggerAt(start, false, tempo);
        for (int frame = 1; frame <= 8 * 40; ++frame)
        {
            const double t = start + frame / 40.0;
            pattern.TriggerAt(t, false, tempo);
            // The sizes compared below must match, so a flash may last one frame only: a second
            // bright frame would add an entry.
            if (pattern.GetValue() > 0.5f)
                flashes.push_back(t - start);
        }
        // At 120 beats a minute a beat is 0.5 seconds, so the pattern is 8 beats or 4 seconds long
        // and appears twice. The last entry is the start of a third round, reached exactly at
        // frame 320. A tempo of 0 or -5 must give the same list.
        const std::vector<double> expected = {1, 2, 3, 3.25, 3.5, 4, 5, 6, 7, 7.25, 7.5, 8};
        ASSERT_EQ(flashes.size(), expected.size()) << tempo;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(flashes[i], expected[i], 0.026) << tempo << " flash " << i;
    }
    // Between flashes the pass shows opaque black, whatever its clean colour.
    std::unique_ptr<Generator> g =
        Load("strobe", OnePass("BeatStrob", {"texture = p"}, "<picture name=\"p\" file=\"p.png\"/>", "",
                               "clean=\"0,0,1\""));
    ASSERT_NE(g, nullptr);
    // In place before the start, so that the strobe's time stands still until the test moves it.
    ScopedFakeClock clock;
    ASSERT_TRUE(Run(*g));
    // The first frame flashes (position 0); one 30 ms later is between flashes.
    EXPECT_EQ(Frame(*g, 0.0)[5], 0xFFFF0000u);
    // The clock and the time given to Frame move on together by 30 ms.
    clock.clock->Advance(30);
    EXPECT_EQ(Frame(*g, 0.03)[5], 0xFF000000u);
    g->Stop();
    g->OnGraphClose();
}

TEST_F(GeneratorModuleTest, TheAnimatedPlaneFliesOutToItsFormulaDepth)
{
    Tempo(120.0f);
    std::unique_ptr<Generator> g = Load("plane", OnePass("AnimatedPlane", {"texture = p"}));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(Run(*g));
    AnimatedPlaneProcessor& plane = *ProcessorOf<AnimatedPlaneProcessor>(*g);
    std::vector<uint32_t> pixels = Frame(*g, 0.0);
    EXPECT_EQ(plane.GetState(), 0);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u) << "at rest the plane fills the target";
    // Puts the plane into state 1 by hand at time 10, so that the depth can be read at a known
    // point of the flight without waiting for beats.
    plane.Enter(1, 1.0, 10.0);
    Frame(*g, 10.0 + 0.505);
    EXPECT_NEAR(plane.GetLastDepth(), -16.0f, 1e-3) << "state 1 at p = 0.5";
    EXPECT_EQ(Load("plane", OnePass("AnimatedPlane", {"texture = p", "animation_frequency = often"})),
              nullptr);
    g->Stop();
    g->OnGraphClose();
}

TEST_F(GeneratorModuleTest, ParticlesCountLikeFloatsStayInTheirCubeAndStopOnBeats)
{
    std::unique_ptr<Generator> g =
        Load("swarm",
             OnePass("AnimatedParticles", {"texture = p", "camera = c", "particles = 10.5", "shape = cube"},
                     "<picture name=\"p\" file=\"p.png\"/>", Camera("RotatingCamera")));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(Run(*g));
    AnimatedParticlesProcessor& swarm = *ProcessorOf<AnimatedParticlesProcessor>(*g);
    // 10.5 gives 11 particles, as counting from 0 while below 10.5 does: 0 to 10.
    ASSERT_EQ(swarm.ParticleCount(), 11);
    EXPECT_FLOAT_EQ(AnimatedParticlesProcessor::Pulse(), 0.1f) << "no bass pulse channel here";
    // Many large steps without a beat, so that particles have ample chance to meet the walls. The
    // loop after it checks that position stays within 10 and velocity within 5 on each axis.
    for (int step = 0; step < 200; ++step)
        swarm.Simulate(4.0f, 1.0f, false);
    for (int i = 0; i < 11; ++i)
    {
        const Particle& p = *swarm.GetParticle(i);
        for (float c : {p.position.x, p.position.y, p.position.z})
            EXPECT_LE(std::abs(c), 10.0f);
        for (float v : {p.velocity.x, p.velocity.y, p.velocity.z})
            EXPECT_LE(std::abs(v), 5.0f);
    }
    swarm.Simulate(1.0f, 1.0f, true);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(swarm.GetParticle(i)->velocity.x, 0.0f) << "a beat stops every particle";
    Frame(*g, 0.0);
    g->Stop();
    g->OnGraphClose();
    std::unique_ptr<Generator> many =
        Load("many", OnePass("AnimatedParticles", {"texture = p", "camera = c", "particles = 5000"},
                             "<picture name=\"p\" file=\"p.png\"/>", Camera("RotatingCamera")));
    ASSERT_NE(many, nullptr);
    // The count is already known after loading, so this generator is never started.
    EXPECT_EQ(ProcessorOf<AnimatedParticlesProcessor>(*many)->ParticleCount(), 1024)
        << "clamped to the table";
    TakeLines();
    EXPECT_EQ(Load("mode", OnePass("AnimatedParticles", {"texture = p", "mode = blend"})), nullptr);
    EXPECT_TRUE(trace_->Contains(L"Error: unknown copy mode blend"));
}

TEST_F(GeneratorModuleTest, DistortedShapesScatterInsideTheirSizeAndNarrowOnBeats)
{
    std::unique_ptr<Generator> g =
        Load("shape", OnePass("DistortedShape", {"texture = p", "camera = c", "size = 2"},
                              "<picture name=\"p\" file=\"p.png\"/>", Camera("RotatingCamera")));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(Run(*g));
    DistortedShapeProcessor& shape = *ProcessorOf<DistortedShapeProcessor>(*g);
    for (int k = 0; k < 5; ++k)
    {
        // Each call scatters the vertices anew, so several rounds are tried. For size 2 a
        // coordinate lies from -1 up to but not including 1; the inner loop runs over all three
        // coordinates of each vertex as one flat list.
        shape.UpdateShape();
        GPU::Mesh* mesh = shape.GetSolid()->GetMesh();
        for (uint32_t v = 0; v < 3 * mesh->vertexCount; ++v)
        {
            EXPECT_GE(mesh->positions[v], -1.0f);
            EXPECT_LT(mesh->positions[v], 1.0f);
        }
    }
    Frame(*g, 0.0);
    EXPECT_FLOAT_EQ(shape.GetLastFov(), 90.0f);
    Beat(true);
    Frame(*g, 0.1);
    // A beat narrows the field of view to 80 percent: 90 x 0.8 = 72.
    EXPECT_FLOAT_EQ(shape.GetLastFov(), 72.0f);
    Beat(false);
    g->Stop();
    g->OnGraphClose();
    std::unique_ptr<Generator> volume =
        Load("volume", OnePass("Volume", {"texture = p", "camera = c"},
                               "<picture name=\"p\" file=\"p.png\"/>", Camera("RotatingCamera")));
    ASSERT_NE(volume, nullptr);
    VolumeProcessor& v = *ProcessorOf<VolumeProcessor>(*volume);
    EXPECT_EQ(v.GetShape(), VS_Sphere);
    EXPECT_EQ(v.GetFaceVisibility(), 2);
    EXPECT_EQ(v.GetMode(), GCM_Copy);
    // An unknown shape, an unknown face setting, a mode in the wrong case and an unknown parameter
    // name: one of them is enough to fail the load.
    for (const char* bad : {"shape = pyramid", "face_visibility = both", "mode = Add", "colour = 1"})
        EXPECT_EQ(Load("volume", OnePass("Volume", {"texture = p", bad})), nullptr) << bad;
}

TEST_F(GeneratorModuleTest, TheEffectModulePushesItsParametersWithTheBassUnclamped)
{
    // The library is a singleton and may have been filled by another test, so the built-in effects
    // are registered only if this one can't be found.
    if (!EffectLibrary::Instance()->FindByName(L"Kaleido"))
        BuiltInEffects::Register(*EffectLibrary::Instance());
    std::unique_ptr<Generator> g =
        Load("effect",
             OnePass("Effect", {"texture = p", "name = Kaleido", "param1 = 0.5",
                                "param1_bass_influence = 0.5", "param2 = 0.8", "param2_bass_influence = 1"}));
    ASSERT_NE(g, nullptr);
    EffectModuleProcessor& effect = *ProcessorOf<EffectModuleProcessor>(*g);
    float values[4];
    // Each value is the parameter plus bass x influence: 0.5 + 1 x 0.5 = 1.0 and 0.8 + 1 x 1 =
    // 1.8. A parameter that wasn't given stays at 0. With the bass at 0, below, the plain 0.5 is
    // left.
    effect.Values(1.0f, values);
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    EXPECT_FLOAT_EQ(values[1], 1.8f) << "not clamped";
    EXPECT_FLOAT_EQ(values[2], 0.0f);
    effect.Values(0.0f, values);
    EXPECT_FLOAT_EQ(values[0], 0.5f);
    EXPECT_EQ(g->GetRequiredGPULevel(), 2);
    TakeLines();
    // Fade is a pass module of its own but no effect in the library, and the name is looked up
    // only among the effects.
    EXPECT_EQ(Load("effect", OnePass("Effect", {"texture = p", "name = Fade"})), nullptr);
    EXPECT_TRUE(trace_->Contains(L"GENERATORS: EffectModuleProcessor could not find effect: Fade"));
    EXPECT_EQ(Load("effect", OnePass("Effect", {"texture = p", "strength = 1"})), nullptr);
}
