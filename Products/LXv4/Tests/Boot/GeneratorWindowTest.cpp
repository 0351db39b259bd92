// Generator cells of the running program: a generator that zooms its picture in on every beat
// follows the audio probe's click track played on the virtual audio input, and the shared-frame
// input generator shows the frames `framesharing publish` shares, both read from the master
// preview at points computed from where the window put it.
#include "WindowSession.h"

#include <cstdio>

#include "../../../../Tools/audioprobe/Tests/TestSounds.h"

using namespace windowtest;

namespace
{
class GeneratorWindowTest : public MorvaneWindowTest
{
protected:
    // The demo project with generators in place of its first two movies; the program runs with the
    // click track on its virtual input, in a private /dev/shm where `framesharing` publishes too.
    void start()
    {
        const std::vector<std::int16_t> clicks =
            testsounds::makeBeat(testsounds::Style::Click, 120.0, 44100, 8.0);
        const std::string sound = home_ + "/clicks.raw";
        std::FILE* f = std::fopen(sound.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(clicks.data(), 2, clicks.size(), f);
        std::fclose(f);
        env_.push_back("MRV_AUDIO_BACKEND=virtual");
        env_.push_back("MRV_VIRTUAL_AUDIO_INPUT_FILE=" + sound);
        preferences(
            "AUDIODRIVERTYPE=\"Virtual\" AUDIOINPUTDEVICE=\"Virtual Input\" AUDIOOUTPUTDEVICE=\"No Audio\"");
        const std::string project = home_ + "/Generators.lx";
        const std::string media = std::filesystem::path(MRV_DEMO_PROJECT).parent_path().string() + "/Media/";
        ASSERT_EQ(RunCommand("iconv -f UTF-16 -t UTF-8 '" + std::string(MRV_DEMO_PROJECT) + "' | sed 's|" +
                             media + "Test Pattern.mov|#generator:Beat Zoom|; s|" + media +
                             "Mandelbrot.mov|#generator:Syphon Input 1|' | iconv -f UTF-8 -t UTF-16 > '" +
                             project + "'"),
                  0);
        const std::string opened = "Generators.lx opened";
        // The publisher ends by itself well after the test (it is not the program's child).
        program_ = spawn({"unshare", "-rm", "sh", "-c",
                          "mount -t tmpfs tmpfs /dev/shm && { \"$0\" publish 'Test Pattern' 256 256 90 "
                          ">/dev/null 2>&1 & } && exec \"$1\" \"$2\"",
                          MRV_FRAMESHARING, MRV_PROGRAM, project},
                         env_, home_ + "/program.txt");
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log() << ReadWholeFile(home_ + "/program.txt");
        ASSERT_TRUE(waitForLog(opened, 60)) << log();
        ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
        ASSERT_TRUE(waitForLayoutAfter(opened, 30)) << log();
        ASSERT_TRUE(parseRect(log(), "master preview", master_)) << log();
        ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
    }
    void trigger(int cell)
    {
        const std::string said = "Cell " + std::to_string(cell + 1) + " of bank 1 triggered";
        const wxPoint p = cellCentre(placeOf("matrix bank", bank_), cell);
        for (int i = 0; i < 3 && !waitForLog(said, i == 0 ? 0 : 5); ++i)
            x("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
        ASSERT_TRUE(waitForLog(said, 10)) << log();
    }
    // The master preview's colour at a fraction of its width and height.
    bool colourAt(const std::string& png, double fx, double fy, int rgb[3])
    {
        const Rect m = placeOf("master preview", master_);
        return meanColour(png, m.x + static_cast<int>(m.w * fx) - 1, m.y + static_cast<int>(m.h * fy) - 1, 3,
                          3, rgb);
    }
    Rect master_, bank_;
};
} // namespace

TEST_F(GeneratorWindowTest, AGeneratorCellFollowsTheBeatAndTheSharedFrameShowsThroughItsInput)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(trigger(0));

    // "Beat Zoom": its picture (a gradient from orange to blue) always covers the centre; on a beat
    // the plane jumps close and covers the whole output, between beats it glides back and the
    // output's sides are black.
    int near = 0, far = 0, centre = 0, rgb[3];
    std::string nearShot, farShot;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
         (near < 2 || far < 2) && std::chrono::steady_clock::now() < end;)
    {
        const std::string picture = shot("zoom.png");
        int side[3];
        if (!colourAt(picture, 0.5, 0.5, rgb) || !colourAt(picture, 0.93, 0.5, side))
            continue;
        if (brightness(rgb) > 0x30)
            ++centre;
        if (brightness(side) > 0x30)
        {
            ++near;
            nearShot = picture + ".near.png";
            std::filesystem::copy_file(picture, nearShot, std::filesystem::copy_options::overwrite_existing);
        }
        else if (brightness(side) < 0x10)
        {
            ++far;
            farShot = picture + ".far.png";
            std::filesystem::copy_file(picture, farShot, std::filesystem::copy_options::overwrite_existing);
        }
    }
    if (!nearShot.empty())
        keep(nearShot, "generator-beat-zoom-on-beat.png");
    if (!farShot.empty())
        keep(farShot, "generator-beat-zoom-between-beats.png");
    EXPECT_GE(near, 2) << "the picture never filled the output on a beat\n" << log();
    EXPECT_GE(far, 2) << "the picture never drew back between beats\n" << log();
    EXPECT_GE(centre, near + far - 1) << "the centre shows the picture throughout";

    // "Syphon Input 1": the publisher's pattern has blue = x and green = y of its 256 x 256 frame.
    ASSERT_NO_FATAL_FAILURE(trigger(1));
    bool shared = false;
    for (int i = 0; i < 60 && !shared; ++i)
    {
        const std::string picture = shot("shared.png");
        int a[3], b[3];
        shared = colourAt(picture, 0.75, 0.25, a) && colourAt(picture, 0.25, 0.75, b) && a[2] > 150 &&
                 a[1] > 30 && a[1] < 110 && b[2] > 30 && b[2] < 110 && b[1] > 150;
        if (shared)
            keep(picture, "generator-shared-frame.png");
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(shared) << "the shared frame does not show\n" << log();
}
