// The master panel in the running program: taps on the tempo button set the automatic-play tempo,
// the global crossfader moves the master output between deck A and deck B, and the previews show
// the display's colour profile.
#include "WindowSession.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Framework/FourCC.h"

// Last: Xlib's macros would clash with the test framework's names.
#include "../ColorMatching/ProfileSupport.h"

using namespace windowtest;

namespace
{
class MasterPanelWindowTest : public MorvaneWindowTest
{
protected:
    // Preferences with the outputs through the mapping program: the global crossfade strip shows.
    void globalCrossfadeShown() { preferences("DISPLAYOUTPUTMODE=\"1\""); }
    // A saved mixer state whose eight layers all play on deck A; the top layer's mixer output is on,
    // so its crossfade mixes deck A and deck B of the layers into the master output.
    void layersOnDeckA()
    {
        std::string layers;
        for (int i = 0; i < 8; ++i)
            layers += "<LAYER><LAYERPROPS ID=\"" + std::to_string(MakeFourCC("LPRP")) +
                      "\"><DECK VALUE=\"0\"/></LAYERPROPS><RENDERLAYEROUTPUTENABLED ID=\"" +
                      std::to_string(MakeFourCC("RLEN")) + "\" VALUE=\"" + (i == 0 ? "1" : "0") +
                      "\"/></LAYER>";
        std::filesystem::create_directories(home_ + "/config/Morvane");
        std::ofstream(home_ + "/config/Morvane/Morvane_mixer_state.xml")
            << "<?xml version=\"1.0\"?>\n<MIXERSTATE><LAYERS>" << layers << "</LAYERS></MIXERSTATE>\n";
    }
    // The last tempo the taps gave, -1 before any.
    int lastTempo() const
    {
        const std::string text = log();
        const std::size_t last = text.rfind("Tempo tap: ");
        return last == std::string::npos ? -1 : std::atoi(text.c_str() + last + 11);
    }
    // The master preview's centre once `wanted` holds for it (or after 20 s), where the last layout
    // line puts it.
    template <class Wanted> int masterRed(const Rect& master, Wanted wanted, const char* name)
    {
        int rgb[3] = {0, 0, 0};
        for (int i = 0; i < 80; ++i)
        {
            const Rect now = placeOf("master preview", master);
            if (pixel(shot(name), now.cx(), now.cy(), rgb) && wanted(rgb[0]))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return rgb[0];
    }
};
} // namespace

// A performer taps the tempo button four times 0.3 s apart, then four times half a second apart: the
// tempo shown is 200, then 120 BPM.
TEST_F(MasterPanelWindowTest, TapsThreeTenthsOfASecondApartGive200AndHalfASecondApart120BeatsPerMinute)
{
    // Taps 0.3 s apart fall within the toolkit's double-click time (0.4 s): the window system makes
    // double and triple clicks of them, and every press still counts.
    // Without tool tips: at half a second between taps a tip may open under the pointer of a
    // display without a cursor and take the next press.
    preferences("CONTEXTUALINFO=\"0\"");
    program_ = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log();
    ASSERT_TRUE(waitForLog("Demo Mixer.lx opened", 60)) << log();
    ASSERT_TRUE(waitForLayoutAfter("Demo Mixer.lx opened", 30)) << log();
    Rect tempo;
    ASSERT_TRUE(parseRect(log(), "tempo", tempo)) << log();
    ASSERT_GT(tempo.w, 0);
    // Four presses at a time with the gap between them: the first starts the measurement (or
    // measures from the previous group), each later one sets the tempo of its gap. The server
    // stamps the presses to the millisecond.
    const auto group = [&](const char* gap)
    {
        const std::string press = " mousedown 1 mouseup 1";
        const Rect button = placeOf("tempo", tempo);
        std::string command =
            "xdotool mousemove " + std::to_string(button.cx()) + " " + std::to_string(button.cy());
        for (int i = 0; i < 4; ++i)
            command += (i ? std::string(" sleep ") + gap : std::string()) + press;
        const std::size_t before = log().size();
        x(command);
        int taps = 0;
        for (int i = 0; i < 50 && taps < 3; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            taps = 0;
            const std::string text = log();
            for (std::size_t at = text.find("Tempo tap: ", before); at != std::string::npos;
                 at = text.find("Tempo tap: ", at + 1))
                ++taps;
        }
        return taps;
    };
    // A loaded machine may hold xdotool or the X server up between two presses, which makes that gap
    // longer by a few milliseconds (enough to change the tempo), or keep presses from the window: a
    // group whose last tempo is off, or that set none, is tapped again, for up to two minutes.
    const auto tap = [&](const char* gap, int expected, int tolerance)
    {
        int tempo = -1, taps = 0, groups = 0;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
             groups < 40 && std::chrono::steady_clock::now() < end;)
        {
            ++groups;
            taps = group(gap);
            tempo = lastTempo();
            if (taps >= 1 && std::abs(tempo - expected) <= tolerance)
                break;
        }
        std::printf("%d BPM after %d groups of taps %s s apart\n", tempo, groups, gap);
        // The tempo shown was set by a tap of this group (a very busy server loses presses now
        // and then).
        EXPECT_GE(taps, 1) << log();
        return tempo;
    };
    EXPECT_NEAR(tap("0.298", 200, 2), 200, 2) << log();
    x("xdotool mousemove 5 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::filesystem::copy_file(shot("tempo-200.png"), "master-panel-tempo-200.png",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_NEAR(tap("0.498", 120, 1), 120, 1) << log();
    // Away from the button, so the picture shows the face and not its tooltip.
    x("xdotool mousemove 5 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Kept beside the test for whoever looks at the tempo shown.
    std::filesystem::copy_file(shot("tempo-120.png"), "master-panel-tempo-120.png",
                               std::filesystem::copy_options::overwrite_existing);
}

// With every layer on deck A, a cell's red picture shows half faded at the crossfader's middle, whole
// with the global crossfader dragged to deck A; dragged to deck B it goes, and back to deck A it
// comes again.
TEST_F(MasterPanelWindowTest, GlobalCrossfaderMovesTheMasterOutputBetweenTheDecks)
{
    globalCrossfadeShown();
    layersOnDeckA();
    const std::string red = home_ + "/red.png", project = home_ + "/Red.lx";
    ASSERT_EQ(0, RunCommand("convert -size 64x64 xc:'#ff0000' '" + red + "'"));
    ASSERT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' '" + red + "' > /dev/null"));
    program_ = spawn({MRV_PROGRAM, project}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log();
    ASSERT_TRUE(waitForLog("Red.lx opened", 60)) << log();
    ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
    Rect master, bank, fader;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    ASSERT_TRUE(parseRect(log(), "global crossfader", fader)) << log();
    ASSERT_GT(fader.w, 0) << "the global crossfader is shown\n" << log();
    const auto at = [](int px, int py) { return std::to_string(px) + " " + std::to_string(py); };
    const wxPoint first = cellCentre(placeOf("matrix bank", bank), 0);
    x("xdotool mousemove " + at(first.x, first.y) + " click 1");
    if (!waitForLog("Cell 1 of bank 1 triggered", 10))
        x("xdotool mousemove " + at(first.x, first.y) + " click 1");
    ASSERT_TRUE(waitForLog("Cell 1 of bank 1 triggered", 10)) << log();
    const int middle = masterRed(
        master, [](int r) { return r >= 0x60; }, "middle.png");
    EXPECT_NEAR(middle, 0x80, 0x20) << "half of deck A at the middle\n" << log();

    // Deck A: the whole fader to the left.
    // A drag as a hand makes it: press, two moves and the release, a fifth of a second apart.
    // Ends and middle of the fader where the last layout line puts it.
    enum Place
    {
        kMiddle,
        kLeft,
        kRight
    };
    const auto drag = [&](Place start, Place end)
    {
        fader = placeOf("global crossfader", fader);
        const auto xOf = [&](Place p) {
            return p == kLeft ? fader.x + 2 : p == kRight ? fader.x + fader.w - 3 : fader.cx();
        };
        const int from = xOf(start), to = xOf(end);
        x("xdotool mousemove " + at(from, fader.cy()) + " mousedown 1 sleep 0.2 mousemove " +
          at((from + to) / 2, fader.cy()) + " sleep 0.2 mousemove " + at(to, fader.cy()) +
          " sleep 0.2 mouseup 1");
    };
    drag(kMiddle, kLeft);
    const int onA = masterRed(
        master, [](int r) { return r >= 0xC0; }, "deck-a.png");
    EXPECT_GE(onA, 0xC0) << "deck A shows the red cell\n" << log();
    drag(kLeft, kRight);
    const int onB = masterRed(
        master, [](int r) { return r < 0x20; }, "deck-b.png");
    EXPECT_LT(onB, 0x20) << "deck B holds nothing\n" << log();
    drag(kRight, kLeft);
    const int back = masterRed(
        master, [](int r) { return r >= 0xC0; }, "deck-a-again.png");
    EXPECT_GE(back, 0xC0) << log();
}

// The master preview converts its pictures to the profile the X root window publishes: with
// LittleCMS's own sRGB profile it shows the colours as they are (within a step), with a profile of
// a linear display it shows sRGB's decoding of them.
TEST_F(MasterPanelWindowTest, TheMasterPreviewShowsTheDisplaysProfile)
{
    globalCrossfadeShown();
    layersOnDeckA();
    const std::string red = home_ + "/red.png", project = home_ + "/Red.lx";
    ASSERT_EQ(0, RunCommand("convert -size 64x64 xc:'#ff0000' '" + red + "'"));
    ASSERT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' '" + red + "' > /dev/null"));
    // Half of the red cell at the crossfader's middle, as the running program shows it.
    const auto shown = [&](const std::vector<uint8_t>& profile, const char* name)
    {
        if (!profiletest::PublishRootProfile(profile, 0, server_->Name().c_str()))
            return -1;
        if (program_ > 0)
        {
            kill(program_, SIGKILL);
            waitpid(program_, nullptr, 0);
            std::filesystem::remove(home_ + "/state/Zentil/Morvane/log.txt");
        }
        program_ = spawn({MRV_PROGRAM, project}, env_, home_ + "/program.txt");
        Rect master, bank;
        if (program_ <= 0 || !waitForLog("]Layout: window at", 60) || !waitForLog("Red.lx opened", 60) ||
            !waitForLog("First frame on the output", 30) || !parseRect(log(), "master preview", master) ||
            !parseRect(log(), "matrix bank", bank))
            return -1;
        const wxPoint first = cellCentre(placeOf("matrix bank", bank), 0);
        const std::string at = std::to_string(first.x) + " " + std::to_string(first.y);
        x("xdotool mousemove " + at + " click 1");
        if (!waitForLog("Cell 1 of bank 1 triggered", 10))
            x("xdotool mousemove " + at + " click 1");
        if (!waitForLog("Cell 1 of bank 1 triggered", 10))
            return -1;
        // Two equal readings a quarter of a second apart: the fade in is over.
        int previous = -1;
        for (int i = 0; i < 80; ++i)
        {
            const int now = masterRed(
                master, [](int r) { return r >= 0x20; }, name);
            if (now >= 0x20 && now == previous)
                return now;
            previous = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return previous;
    };
    const int plain = shown({}, "profile-none.png");
    ASSERT_GT(plain, 0x40) << log();
    EXPECT_EQ(log().find("colours of the display's profile"), std::string::npos)
        << "no profile, no conversion";
    const int srgb = shown(profiletest::SrgbProfile(), "profile-srgb.png");
    EXPECT_NEAR(srgb, plain, 1) << log();
    EXPECT_NE(log().find("colours of the display's profile"), std::string::npos) << log();
    const int linear = shown(profiletest::PowerCurveProfile(1.0), "profile-linear.png");
    EXPECT_NEAR(linear, profiletest::SrgbToLinear(plain / 255.0) * 255.0, 4) << log();
    EXPECT_LT(linear, plain - 20);
    profiletest::PublishRootProfile({}, 0, server_->Name().c_str());
}
