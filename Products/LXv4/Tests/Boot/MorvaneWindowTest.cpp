#include "WindowSession.h"

#include <cstdlib>
#include <sstream>

using namespace windowtest;

TEST_F(MorvaneWindowTest, ShowsTheWindowTogglesBlackoutByClickAndClosesByItsCloseButton)
{
    startWithTheLastProject();
    program_ = spawn({MRV_PROGRAM}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log();
    ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
    // The start warns of nothing on the program's own output (the toolkit's deferred first show
    // used to lay the menu bar out in a window 2 pixels wide).
    const std::string output = ReadWholeFile(home_ + "/program.txt");
    EXPECT_EQ(output.find("Gtk-CRITICAL"), std::string::npos) << output;
    EXPECT_EQ(output.find("Gtk-WARNING"), std::string::npos) << output;
    const std::string text = log();
    Rect window, master, blackout;
    ASSERT_TRUE(parseRect(text, "window", window)) << text;
    ASSERT_TRUE(parseRect(text, "master preview", master)) << text;
    ASSERT_TRUE(parseRect(text, "blackout", blackout)) << text;

    // The window is painted a little after it is laid out: wait until the preview shows the output.
    std::string before;
    int rgb[3];
    for (int i = 0; i < 40; ++i)
    {
        before = shot("before.png");
        if (pixel(before, master.cx(), master.cy(), rgb) && brightness(rgb) < 0x10)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // The toolbar is dark beside the button, the output preview black, the button unlit grey.
    ASSERT_TRUE(pixel(before, blackout.x - 2, blackout.cy(), rgb));
    EXPECT_LT(brightness(rgb), 0x30) << rgb[0] << "," << rgb[1] << "," << rgb[2];
    ASSERT_TRUE(pixel(before, master.cx(), master.cy(), rgb));
    EXPECT_LT(brightness(rgb), 0x10);
    ASSERT_TRUE(pixel(before, blackout.x + 2, blackout.cy(), rgb));
    EXPECT_LT(rgb[0], 0x60);

    x("xdotool mousemove " + std::to_string(blackout.cx()) + " " + std::to_string(blackout.cy()) +
      " click 1");
    ASSERT_TRUE(waitForLog("Blackout on", 10)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string after = shot("after.png");
    ASSERT_TRUE(pixel(after, blackout.x + 2, blackout.cy(), rgb));
    EXPECT_GT(rgb[0], 0xA0);
    EXPECT_LT(rgb[1], 0x60);

    // The window manager's close button, at the right end of the title bar above the window.
    // Where the window is now, framed by the window manager.
    ASSERT_TRUE(parseRect(log(), "window", window));
    // A window manager busy on a loaded machine may miss a click; a user would click again.
    const std::string close = "xdotool mousemove " + std::to_string(window.x + window.w - 12) + " " +
                              std::to_string(window.y + 10) + " click 1";
    x(close);
    if (!waitForLog("]Closing the application", 15))
        x(close);
    ASSERT_TRUE(waitForLog("]Closing the application", 15)) << log();
    int status = -1;
    for (int i = 0; i < 1200 && waitpid(program_, &status, WNOHANG) != program_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(WIFEXITED(status)) << log();
    program_ = 0;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Start-up and shutdown steps in their order.
    const std::string all = log();
    const char* const kOrder[] = {"]Machine Name: ",
                                  "]Initializing application",
                                  "]Restoring/Init Preferences",
                                  "]Init Resources",
                                  "]Reading arguments",
                                  "]Installing aliases",
                                  "]Initializing Reporting System",
                                  "]Creating window frame",
                                  "]Loading Main UI Frame",
                                  "]Initializing services",
                                  "]Booting GPU Service",
                                  "]Initializing Audio",
                                  "]Initialize time code",
                                  "]Initializing monitor service",
                                  "]Catching GPU Level",
                                  "]Initializing GPU Resources",
                                  "]Initialize effect library",
                                  "]Initialize transition library",
                                  "]Initializing Displayers",
                                  "]Firing engine",
                                  "]Restoring/Init MappingTemplateLibrary",
                                  "]Showing frame",
                                  "]Application initialized",
                                  "]Done Startup Dialog",
                                  "]Done Init",
                                  "]Blackout on",
                                  "]Closing the application",
                                  "]Releasing GUI",
                                  "]Releasing Services",
                                  "]BootApp::OnExit",
                                  "]LXApplication::Close"};
    ASSERT_NO_FATAL_FAILURE(expectInOrder(all, kOrder));
    // The closed window remembered the file browser's folder.
    EXPECT_NE(
        ReadWholeFile(home_ + "/config/Morvane/Morvane_settings.xml").find("L\0A\0S\0T\0P\0A\0T\0H", 0, 15),
        std::string::npos);
}

// A performer opens the demo project and clicks cells of the matrix bank: what the cell plays shows
// on the master preview, a picture first, then a movie in place of it.
// The window opens under a pointer that rests where the bank-select strip comes (the middle of the
// screen): no tooltip shows until the pointer moves; moved a little, over the same strip, it gets
// the strip's tooltip.
TEST_F(MorvaneWindowTest, ATooltipWaitsForThePointerToMove)
{
    auto tooltips = [this]
    {
        int shown = 0;
        for (const std::string& id : findWindows("--onlyvisible --name '^Morvane$'"))
            if (CaptureOutput("DISPLAY=" + server_->Name() + " xprop -id " + id + " _NET_WM_WINDOW_TYPE")
                    .find("_NET_WM_WINDOW_TYPE_TOOLTIP") != std::string::npos)
                ++shown;
        return shown;
    };
    x("xdotool mousemove 700 450");
    ASSERT_NO_FATAL_FAILURE(openProject());
    Rect bank;
    ASSERT_TRUE(parseRect(log(), "ID_MATRIX_BANK_3", bank)) << log();
    ASSERT_LT(std::abs(bank.cy() - 450), 30) << "the strip is not under the pointer";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    keep("tooltip-resting.png");
    EXPECT_EQ(tooltips(), 0);
    x("xdotool mousemove 704 " + std::to_string(bank.cy()));
    int shown = 0;
    for (int i = 0; i < 20 && shown == 0; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        shown = tooltips();
    keep("tooltip-moved.png");
    EXPECT_EQ(shown, 1) << "the strip's tooltip, once the pointer moved";
}

TEST_F(MorvaneWindowTest, ClickedCellOfTheDemoProjectShowsOnTheMasterPreview)
{
    ASSERT_NO_FATAL_FAILURE(openProject());
    Rect master, bank;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    const auto click = [&](int index)
    {
        const wxPoint c = cellCentre(bank, index);
        x("xdotool mousemove " + std::to_string(c.x) + " " + std::to_string(c.y) + " click 1");
    };
    // The brightest of a few points of the preview, once it is no longer black.
    const auto shown = [&](const char* name)
    {
        int best = 0, rgb[3];
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (best < 0x20 && std::chrono::steady_clock::now() < end)
        {
            const std::string picture = shot(name);
            for (int k = 1; k < 4; ++k)
                if (pixel(picture, master.x + master.w * k / 4, master.y + master.h * k / 4, rgb))
                    best = std::max(best, brightness(rgb));
            if (best < 0x20)
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return best;
    };
    int rgb[3] = {0xff, 0xff, 0xff};
    EXPECT_TRUE(darkAt(master.cx(), master.cy(), rgb)) << "nothing plays yet: " << brightness(rgb);

    click(4); // "Plasma", a picture
    if (!waitForLog("Cell 5 of bank 1 triggered", 10))
        click(4);
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    EXPECT_GE(shown("plasma.png"), 0x20) << log();

    click(0); // "Test Pattern", a movie, on the same layer's turn
    if (!waitForLog("Cell 1 of bank 1 triggered", 10))
        click(0);
    ASSERT_TRUE(waitForLog("Cell 1 of bank 1 triggered", 10)) << log();
    EXPECT_GE(shown("movie.png"), 0x20) << log();

    // "Shader Invert", an effect read from its description file, over the amber gradient: the
    // middle of the amber-to-dark gradient, inverted, is a light blue.
    click(5);
    if (!waitForLog("Cell 6 of bank 1 triggered", 10))
        click(5);
    ASSERT_TRUE(waitForLog("Cell 6 of bank 1 triggered", 10)) << log();
    int blueOverRed = -255;
    for (int i = 0; i < 40 && blueOverRed < 0x30; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (pixel(shot("inverted.png"), master.cx(), master.cy(), rgb))
            blueOverRed = rgb[2] - rgb[0];
    }
    EXPECT_GE(blueOverRed, 0x30) << rgb[0] << "," << rgb[1] << "," << rgb[2] << "\n" << log();
}

// The toolbar's fullscreen toggle restarts the engine on the output display and back; the master
// preview goes on showing the layers in both.
TEST_F(MorvaneWindowTest, FullscreenToggleSwitchesTheOutputAndBackWithTheEngineRunning)
{
    ASSERT_NO_FATAL_FAILURE(openProject());
    Rect master, bank, blackout;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    const wxPoint plasma = cellCentre(bank, 4);
    x("xdotool mousemove " + std::to_string(plasma.x) + " " + std::to_string(plasma.y) + " click 1");
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    // The fullscreen toggle sits right of the blackout button, one button further.
    const std::string full = "xdotool mousemove " + std::to_string(blackout.cx() + blackout.w + 3) + " " +
                             std::to_string(blackout.cy()) + " click 1";
    x(full);
    ASSERT_TRUE(waitForLog("]Output fullscreen (engine running)", 20)) << log();
    // The output display, the last screen, shows the picture; so does the program output that
    // other programs read through frame sharing.
    int rgb[3], best = 0;
    const std::string output = home_ + "/output.png";
    for (int i = 0; i < 40 && best < 0x20; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        x("import -display " + server_->Name() + ".1 -window root '" + output + "'");
        if (pixel(output, 320, 240, rgb))
            best = brightness(rgb);
    }
    EXPECT_GE(best, 0x20) << log();
    keep(output, "fullscreen-output-screen.png");
    const std::string shared = home_ + "/shared.png";
    const std::string server = outputServer();
    ASSERT_FALSE(server.empty()) << CaptureOutput(std::string(MRV_FRAMESHARING) + " list");
    x(std::string(MRV_FRAMESHARING) + " grab " + server + " '" + shared + "'");
    ASSERT_TRUE(pixel(shared, 100, 100, rgb)) << log();
    EXPECT_GE(brightness(rgb), 0x10);
    // The engine takes a moment to run again; a click before that is refused with a log line, and
    // the performer clicks again.
    for (int i = 0; i < 10 && log().find("]Output in the window (engine running)") == std::string::npos; ++i)
    {
        x(full);
        waitForLog("]Output in the window (engine running)", 3);
    }
    ASSERT_TRUE(waitForLog("]Output in the window (engine running)", 1)) << log();
    best = 0;
    for (int i = 0; i < 40 && best < 0x20; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (pixel(shot("back.png"), master.cx(), master.cy(), rgb))
            best = brightness(rgb);
    }
    EXPECT_GE(best, 0x20) << log();
}

namespace
{
// One display only, as on a performer's laptop: the output goes fullscreen over the main window.
class OneDisplayOutputWindowTest : public MorvaneWindowTest
{
protected:
    std::vector<std::string> screens() const override { return {"1920x1080x24"}; }
};
} // namespace

// The fullscreen output covers the whole display with the output scaled to it (the preferences'
// output size, 800 x 600, is smaller than the display): the output window's geometry as the X server
// has it, and points of the display against the matching points of the frame the program publishes.
TEST_F(OneDisplayOutputWindowTest, FullscreenOutputCoversTheOnlyDisplayScaledToIt)
{
    ASSERT_NO_FATAL_FAILURE(openProject());
    Rect bank, blackout;
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    const wxPoint plasma = cellCentre(bank, 4); // a still picture of soft, many-coloured clouds
    const std::string trigger =
        "xdotool mousemove " + std::to_string(plasma.x) + " " + std::to_string(plasma.y) + " click 1";
    x(trigger);
    if (!waitForLog("Cell 5 of bank 1 triggered", 10))
        x(trigger);
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    const std::string full = "xdotool mousemove " + std::to_string(blackout.cx() + blackout.w + 3) + " " +
                             std::to_string(blackout.cy()) + " click 1";
    x(full);
    if (!waitForLog("]Output fullscreen (engine running)", 20))
        x(full);
    ASSERT_TRUE(waitForLog("]Output fullscreen (engine running)", 20)) << log();
    EXPECT_NE(log().find("]Fullscreen window 1920x1080 on display 1, the output fitted to it"),
              std::string::npos)
        << log();

    // The output window ("Morvane"; the main window's title names the project) once the window
    // manager has placed it.
    Rect output{-1, -1, 0, 0};
    for (int i = 0; i < 40 && !(output.x == 0 && output.y == 0 && output.w == 1920 && output.h == 1080); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const std::vector<std::string> ids = findWindows("--onlyvisible --name '^Morvane$'");
        if (!ids.empty())
            geometryOf(ids.front(), output);
    }
    EXPECT_EQ(output.x, 0);
    EXPECT_EQ(output.y, 0);
    EXPECT_EQ(output.w, 1920);
    EXPECT_EQ(output.h, 1080);

    // A quarter and three quarters across and down the display (the second outside the asked
    // 800 x 600 at the top-left), the display shows the frame's points at the same fractions.
    const std::string server = outputServer();
    ASSERT_FALSE(server.empty()) << CaptureOutput(std::string(MRV_FRAMESHARING) + " list");
    const std::string frame = home_ + "/frame.png";
    int shown[2][3] = {}, published[2][3] = {}, difference = 255;
    for (int i = 0; i < 40 && difference > 0x18; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        x(std::string(MRV_FRAMESHARING) + " grab " + server + " '" + frame + "'");
        // Its size, and whether the picture is on the output yet (the mean of a black frame is 0).
        const std::string described = CaptureOutput("identify -format '%w %h %[fx:mean]' '" + frame + "'");
        int fw = 0, fh = 0;
        double mean = 0.0;
        if (std::sscanf(described.c_str(), "%d %d %lf", &fw, &fh, &mean) != 3 || fw <= 0 || fh <= 0 ||
            mean < 0.05)
            continue;
        const std::string display = shot("fullscreen.png");
        difference = 0;
        for (int k = 0; k < 2; ++k)
        {
            const int quarters = 1 + 2 * k;
            if (!pixel(frame, fw * quarters / 4, fh * quarters / 4, published[k]) ||
                !pixel(display, 1920 * quarters / 4, 1080 * quarters / 4, shown[k]))
                difference = 255;
            for (int c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(shown[k][c] - published[k][c]));
        }
    }
    keep("one-display-fullscreen-output.png");
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(shown[k][c], published[k][c], 0x18)
                << (1 + 2 * k) << " quarters across and down, channel " << c << "\n"
                << log();
}

namespace
{
// Started without a project after the first start, the program asks what to open.
class StartupChoiceWindowTest : public MorvaneWindowTest
{
protected:
    // The settings of an earlier start, with the recent projects given (oldest first, as the
    // settings keep them).
    void startWithoutAProject(const std::vector<std::string>& recent = {})
    {
        const std::string folder = home_ + "/config/Morvane", utf8 = home_ + "/settings-utf8.xml";
        std::filesystem::create_directories(folder);
        std::string list;
        for (const std::string& path : recent)
            list += (list.empty() ? "" : "|") + path;
        std::ofstream(utf8, std::ios::binary | std::ios::trunc)
            << "<Settings>\n\t<ENTRY KEY=\"FIRSTSTART\" DATA=\"false\" />\n\t<ENTRY KEY=\"MRULIST\" DATA=\""
            << list << "\" />\n</Settings>\n";
        RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + folder + "/Morvane_settings.xml'");
        program_ = spawn({MRV_PROGRAM}, env_, home_ + "/program.txt");
        ASSERT_GT(program_, 0);
        dialog_ = windowNamed("Start Morvane");
        ASSERT_FALSE(dialog_.empty()) << log();
        EXPECT_NE(log().find("]Application initialized"), std::string::npos);
        EXPECT_EQ(log().find("]Done Startup Dialog"), std::string::npos) << "the dialog holds the start-up";
        ASSERT_TRUE(waitForLog("]Start-up dialog (", 20)) << log();
    }
    // A visible window of exactly that name; empty when none shows in time.
    std::string windowNamed(const std::string& name, int seconds = 60)
    {
        for (int i = 0; i < seconds * 4; ++i)
        {
            const std::vector<std::string> found = findWindows("--onlyvisible --name '^" + name + "$'");
            if (!found.empty())
                return found.front();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return std::string();
    }
    // Clicks a part of the dialog ("open", "last", "new", "cancel", "always-last box").
    void click(const std::string& part)
    {
        ASSERT_TRUE(clickDialogPart("Start-up dialog", dialog_, part)) << log();
    }
    std::string preferencesText() const
    {
        return CaptureOutput("iconv -f UTF-16 -t UTF-8 '" + home_ +
                             "/config/Morvane/Morvane_preferences.xml' 2>/dev/null");
    }

    std::string dialog_;
};
} // namespace

// A new project from a mapping template takes the template's mode, and the box left unchecked is
// kept in the preferences.
TEST_F(StartupChoiceWindowTest, NewStartsAProjectFromATemplate)
{
    ASSERT_NO_FATAL_FAILURE(startWithoutAProject());
    keep("startup-dialog.png");
    ASSERT_NO_FATAL_FAILURE(click("new"));
    // The first template of the library (Return).
    const std::string templates = windowNamed("New Project from a Mapping Template");
    ASSERT_FALSE(templates.empty()) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x("xdotool key Return");
    ASSERT_TRUE(waitForLog("]Done Init\n", 20)) << log();
    ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();

    const std::string text = log();
    const char* const kOrder[] = {"]Application initialized",
                                  "]Select new template",
                                  "]Application mode live",
                                  "]Mapping template Empty chosen",
                                  "]Template selected",
                                  "]Done Startup Dialog",
                                  "]Done Init"};
    ASSERT_NO_FATAL_FAILURE(expectInOrder(text, kOrder));
    EXPECT_EQ(text.find(" opened"), std::string::npos) << "no project was opened";
    EXPECT_NE(preferencesText().find("ALWAYSSTARTLASTPROJECT=\"0\""), std::string::npos) << preferencesText();
}

// The last project opens the most recent one; with the box checked, the preferences keep that for
// the next start.
TEST_F(StartupChoiceWindowTest, LastOpensTheMostRecentProjectAndTheBoxIsKept)
{
    const std::string recent = home_ + "/recent.lx";
    std::filesystem::copy_file(MRV_DEMO_PROJECT, recent);
    ASSERT_NO_FATAL_FAILURE(startWithoutAProject({MRV_DEMO_PROJECT, recent}));
    ASSERT_NO_FATAL_FAILURE(click("always-last box"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_NO_FATAL_FAILURE(click("last"));
    ASSERT_TRUE(waitForLog("]Done Startup Dialog", 20)) << log();
    ASSERT_TRUE(waitForLog("]Project " + recent + " opened", 30)) << log();
    const char* const kOrder[] = {"]Start-up: the last project", "]Done Startup Dialog", "recent.lx opened"};
    ASSERT_NO_FATAL_FAILURE(expectInOrder(log(), kOrder));
    EXPECT_NE(preferencesText().find("ALWAYSSTARTLASTPROJECT=\"1\""), std::string::npos) << preferencesText();
}

// Open asks for a file with the file chooser; Cancel starts with nothing opened and nothing asked.
TEST_F(StartupChoiceWindowTest, OpenAsksForAFileAndCancelOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(startWithoutAProject());
    ASSERT_NO_FATAL_FAILURE(click("open"));
    ASSERT_FALSE(windowNamed("Choose a file").empty()) << log();
    EXPECT_NE(log().find("]Start-up: open a project"), std::string::npos) << log();
    EXPECT_EQ(log().find("]Done Startup Dialog"), std::string::npos) << "the chooser holds the start-up";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x("xdotool key Escape");
    ASSERT_TRUE(waitForLog("]Done Startup Dialog", 20)) << log();
    ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
    EXPECT_EQ(log().find(" opened"), std::string::npos) << log();

    // Once more, cancelled.
    kill(program_, SIGKILL);
    waitpid(program_, nullptr, 0);
    program_ = 0;
    std::filesystem::remove(home_ + "/state/Zentil/Morvane/log.txt");
    ASSERT_NO_FATAL_FAILURE(startWithoutAProject());
    ASSERT_NO_FATAL_FAILURE(click("cancel"));
    ASSERT_TRUE(waitForLog("]Done Init\n", 20)) << log();
    ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
    const char* const kOrder[] = {"]Start-up: cancelled", "]Done Startup Dialog", "]Done Init"};
    ASSERT_NO_FATAL_FAILURE(expectInOrder(log(), kOrder));
    EXPECT_EQ(log().find(" opened"), std::string::npos) << log();
    EXPECT_TRUE(windowNamed("Choose a file", 2).empty());
}

// A termination request while the start-up dialog waits for an answer (a service stop, a logout)
// ends the dialog as cancelled and the program as at the end of a session: within a few seconds,
// with status 0, the mixer state saved.
TEST_F(StartupChoiceWindowTest, ATerminationRequestEndsTheDialogAndTheProgramAsASessionEnd)
{
    ASSERT_NO_FATAL_FAILURE(startWithoutAProject());
    int status = -1;
    ASSERT_TRUE(endProgram(10, status)) << "still up with its dialog\n" << log();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const char* const kOrder[] = {"]Termination requested",
                                  "]Termination: cancelling the open dialogs first",
                                  "]Start-up: cancelled",
                                  "]Done Startup Dialog",
                                  "]Done Init",
                                  "]Closing the application",
                                  "]LXApplication::Close"};
    ASSERT_NO_FATAL_FAILURE(expectInOrder(log(), kOrder));
    EXPECT_TRUE(std::filesystem::exists(home_ + "/config/Morvane/Morvane_mixer_state.xml"));
}
