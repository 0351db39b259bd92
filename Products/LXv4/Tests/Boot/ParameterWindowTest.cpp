// The parameter panel in the running program: a clicked cell shows its pages, and the speed
// slider dragged with the mouse changes the cell's movie speed, which the output then plays at.
#include "LiveModeSession.h"

#include <algorithm>
#include <fstream>

using namespace windowtest;

namespace
{
class ParameterWindowTest : public LiveModeWindowTest
{
protected:
    // How often the log says the project became modified (opening a project ends unmodified).
    int modifiedCount() const
    {
        const std::string text = log();
        int count = 0;
        for (std::size_t at = text.find("]Project modified"); at != std::string::npos;
             at = text.find("]Project modified", at + 1))
            ++count;
        return count;
    }
};
} // namespace

namespace
{
// Whether a part of a screenshot shows something rather than one flat colour.
bool drawnIn(const std::string& png, const Rect& r)
{
    const std::string deviation =
        CaptureOutput("convert '" + png + "' -crop " + std::to_string(r.w) + "x" + std::to_string(r.h) + "+" +
                      std::to_string(r.x) + "+" + std::to_string(r.y) +
                      " -colorspace Gray -format '%[fx:standard_deviation]' info:");
    return !deviation.empty() && std::atof(deviation.c_str()) > 0.02;
}

// A movie whose brightness grows by the same step each frame: thirty seconds from black to white.
std::string rampMovie(const std::string& folder)
{
    const std::string movie = folder + "/ramp.mov";
    RunCommand("ffmpeg -v error -y -f lavfi -i nullsrc=s=160x120:d=30:r=25 -vf "
               "\"geq=lum='N*255/750':cb=128:cr=128\" "
               "-c:v mjpeg -q:v 2 -pix_fmt yuvj420p '" +
               movie + "'");
    return movie;
}

// The demo project with the first cell playing the ramp in place of its test pattern.
std::string projectWithRamp(const std::string& folder)
{
    const std::string utf8 = folder + "/ramp.xml", project = folder + "/Ramp.lx";
    RunCommand("iconv -f UTF-16 -t UTF-8 '" + std::string(MRV_DEMO_PROJECT) + "' > '" + utf8 + "'");
    std::string text = ReadWholeFile(utf8);
    const std::string movie = rampMovie(folder);
    const std::size_t from = text.find("VALUE=\""), at = text.find("Test Pattern.mov\"");
    if (movie.empty() || !std::filesystem::exists(movie) || at == std::string::npos || from > at)
        return std::string();
    const std::size_t start = text.rfind("VALUE=\"", at) + 7;
    text.replace(start, at + 16 - start, movie);
    std::ofstream(utf8, std::ios::binary) << text;
    RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + project + "'");
    return project;
}

// The value a saved project gives a variable of its first cell.
float firstCellValue(const std::string& project, const char (&fourCC)[5])
{
    const uint32_t id = static_cast<unsigned char>(fourCC[0]) | static_cast<unsigned char>(fourCC[1]) << 8 |
                        static_cast<unsigned char>(fourCC[2]) << 16 |
                        static_cast<uint32_t>(static_cast<unsigned char>(fourCC[3])) << 24;
    const std::string text = CaptureOutput("iconv -f UTF-16 -t UTF-8 '" + project + "'");
    const std::size_t cell = text.find("<CELL>");
    if (cell == std::string::npos)
        return -1.0f;
    const std::string body = text.substr(cell, text.find("</CELL>", cell) - cell);
    std::smatch m;
    // The element with the variable's ID, its attributes in any order.
    const std::string key = "ID=\"" + std::to_string(id) + "\"";
    if (!std::regex_search(body, m, std::regex("<[A-Z]+ ([^>]*" + key + "[^>]*)/>")))
        return -1.0f;
    const std::string element = m[1];
    if (!std::regex_search(element, m, std::regex("VALUE=\"([-0-9.e]+)\"")))
        return -1.0f;
    return std::stof(m[1]);
}
} // namespace

TEST_F(ParameterWindowTest, ClickedCellShowsItsPages)
{
    open(MRV_DEMO_PROJECT);
    // Live mode starts on the first cell: the second one is clicked.
    clickCell(1, "]Parameters: cell 2 of bank 1 shown, page Visual");
    ASSERT_NO_FATAL_FAILURE(makeRoomForThePages());
    Rect panel, speed;
    ASSERT_TRUE(rectIn(parameters(), "panel", panel)) << parameters();
    ASSERT_TRUE(rectIn(parameters(), "speed", speed)) << parameters();
    EXPECT_GT(speed.w * speed.h, 0) << "the movie speed slider is on screen: " << parameters();
    // A page paints a little after the panel logs it.
    const auto drawn = [&](const char* name)
    {
        for (int i = 0; i < 40; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
            if (drawnIn(shot(name), panel))
                return true;
        return false;
    };
    EXPECT_TRUE(drawn("visual.png")) << parameters();
    // Each group's tab shows its page.
    const std::string first = parameters();
    for (const char* tab : {"Effect", "Transition", "Mixing", "Position/Size", "Visual"})
    {
        Rect r;
        ASSERT_TRUE(rectIn(first, std::string("tab ") + tab, r)) << first;
        at(wxPoint(r.cx(), r.cy()));
        x("xdotool click 1");
        const std::string shown = std::string("shown, page ") + tab + ",";
        for (int i = 0; i < 100 && parameters().find(shown) == std::string::npos; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (i == 50) // a click lost on a loaded machine
                x("xdotool click 1");
        }
        EXPECT_NE(parameters().find(shown), std::string::npos) << tab << ": " << parameters();
        EXPECT_TRUE(drawn("page.png")) << tab;
        // Each page kept in the build folder, to look at.
        std::string kept = std::string("parameters-") + tab + ".png";
        kept.erase(std::remove(kept.begin(), kept.end(), '/'), kept.end());
        keep(kept.c_str());
    }
}

// The speed slider of the clicked cell dragged to its right end writes the cell's speed (the saved
// project holds it) and marks the project modified; the layer playing the cell, which follows the
// cell's variables, goes on at four times the speed: the ramp's brightness on the master preview
// grows about four times as fast.
TEST_F(ParameterWindowTest, SpeedSliderSpeedsUpTheMovieOnItsLayer)
{
    const std::string project = projectWithRamp(home_);
    ASSERT_FALSE(project.empty()) << "ffmpeg made no movie";
    open(project);
    clickCell(0, "Cell 1 of bank 1 triggered");
    ASSERT_TRUE(waitForLog("]Parameters: cell 1 of bank 1 shown", 10)) << log();
    ASSERT_NO_FATAL_FAILURE(makeRoomForThePages());
    Rect speed;
    ASSERT_TRUE(rectIn(parameters(), "speed", speed)) << parameters();
    ASSERT_GT(speed.w * speed.h, 0) << parameters();
    const int modifiedBefore = modifiedCount();

    // Brightness per second of the preview's centre, from a run of screenshots. A wrap back to
    // black ends the run, and so does white: the preview's brightness tops out before the ramp
    // ends, and at four times the speed the top lasts seconds, which would flatten the slope. A
    // run cut short by either (screenshots are slow on a loaded machine) starts again from the
    // next wrap, for up to 30 seconds.
    std::string seen; // every sample, for the failure message
    const auto slope = [&](const char* name)
    {
        using clock = std::chrono::steady_clock;
        std::vector<std::pair<double, double>> samples;
        const auto begin = clock::now();
        int rgb[3];
        while (samples.size() < 8 && clock::now() - begin < std::chrono::seconds(30))
        {
            const auto before = clock::now();
            const std::string picture = shot(name);
            const double t = std::chrono::duration<double>(before - begin).count() +
                             std::chrono::duration<double>(clock::now() - before).count() / 2;
            if (!pixel(picture, master().cx(), master().cy(), rgb))
            {
                seen += " (no screenshot)";
                continue;
            }
            const double b = brightness(rgb);
            seen += " " + std::to_string(t).substr(0, 5) + "s:" + std::to_string(static_cast<int>(b));
            if (b >= 250)
            {
                if (samples.size() >= 4)
                    break;
                if (!samples.empty())
                    seen += " (top)";
                samples.clear();
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                continue;
            }
            if (!samples.empty() && b < samples.back().second - 20)
            {
                if (samples.size() >= 4)
                    break;
                seen += " (wrap)";
                samples.clear();
            }
            samples.emplace_back(t, b);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        seen += " |";
        if (samples.size() < 3)
            return 0.0;
        double st = 0, sb = 0, stt = 0, stb = 0;
        for (const auto& [t, b] : samples)
            st += t, sb += b, stt += t * t, stb += t * b;
        const double n = samples.size();
        return (n * stb - st * sb) / (n * stt - st * st);
    };
    // Wait for the movie to show before measuring.
    int rgb[3] = {0, 0, 0};
    for (int i = 0;
         i < 80 && !(pixel(shot("wait.png"), master().cx(), master().cy(), rgb) && brightness(rgb) > 8); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const double normal = slope("normal.png");
    EXPECT_GT(normal, 3.0) << "the ramp plays: " << normal << ", samples" << seen << "\n" << log();

    x("xdotool mousemove " + std::to_string(speed.x + speed.w / 2) + " " + std::to_string(speed.cy()) +
      " mousedown 1 sleep 0.2 mousemove " + std::to_string(speed.x + speed.w * 3 / 4) + " " +
      std::to_string(speed.cy()) + " sleep 0.2 mousemove " + std::to_string(speed.x + speed.w + 30) + " " +
      std::to_string(speed.cy()) + " sleep 0.2 mouseup 1");
    // Opening the project ends with it unmodified; the drag marks it modified again.
    for (int i = 0; i < 100 && modifiedCount() <= modifiedBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(modifiedCount(), modifiedBefore) << log();
    // The ramp may have reached white already; its next turn starts from black.
    double fast = slope("fast.png");
    if (fast <= 0.0)
        fast = slope("fast.png");
    EXPECT_GT(fast, normal * 2.5) << "normal " << normal << ", after the drag " << fast << ", samples"
                                  << seen;
    EXPECT_LT(fast, normal * 6.0) << "normal " << normal << ", after the drag " << fast << ", samples"
                                  << seen;
    // Saved, the cell holds the slider's right end. (The window takes keys once clicked: on an
    // empty cell, which plays nothing.)
    at(cellCentre(bank(), 12));
    x("xdotool click 1 sleep 0.3 key ctrl+s");
    EXPECT_TRUE(waitForLog("]Project saved to " + project, 15)) << log();
    EXPECT_NEAR(firstCellValue(project, "MSPD"), 1.0f, 0.01f);
    // The ramp's frame is its brightness times 750 / 255.
    std::printf("movie frames per second: %.1f before the drag, %.1f after\n", normal * 750 / 255,
                fast * 750 / 255);
}

// The copy-mode button opens the toolkit's popup menu of blend modes under the pointer; the entry
// clicked there becomes the cell's copy mode and the button's label.
TEST_F(ParameterWindowTest, CopyModePopupSetsTheCellsCopyMode)
{
    open(MRV_DEMO_PROJECT);
    clickCell(0, "]Parameters: cell 1 of bank 1 shown, page Visual");
    ASSERT_NO_FATAL_FAILURE(makeRoomForThePages());
    const auto showPage = [&](const char* name)
    {
        Rect tab;
        ASSERT_TRUE(rectIn(parameters(), std::string("tab ") + name, tab)) << parameters();
        const std::string shown = std::string("page ") + name + ",";
        for (int attempt = 0; attempt < 2 && parameters().find(shown) == std::string::npos; ++attempt)
        {
            at(wxPoint(tab.cx(), tab.cy()));
            x("xdotool click 1");
            for (int i = 0; i < 50 && parameters().find(shown) == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_NE(parameters().find(shown), std::string::npos) << parameters();
    };
    ASSERT_NO_FATAL_FAILURE(showPage("Mixing"));
    Rect button;
    ASSERT_TRUE(rectIn(parameters(), "copy mode \"Replace\"", button)) << parameters();
    const int modifiedBefore = modifiedCount();

    // The menu's top left corner is at the pointer; its rows are 25 pixels high: Replace, Invert,
    // a separator, Multiply…
    const wxPoint pointer(button.cx(), button.cy());
    const wxPoint multiply(pointer.x + 50, pointer.y + 16 + 3 * 25);
    at(pointer);
    x("xdotool click 1");
    int rgb[3] = {0, 0, 0};
    bool open = false;
    for (int i = 0; i < 40 && !open; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // The menu's light background beside the entry's text.
        open = pixel(shot("menu.png"), multiply.x + 100, multiply.y, rgb) && brightness(rgb) > 0xC0;
    }
    ASSERT_TRUE(open) << "the menu shows: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    at(multiply);
    x("xdotool sleep 0.3 click 1");

    // The panel says its label once it shows the page again.
    ASSERT_NO_FATAL_FAILURE(showPage("Visual"));
    ASSERT_NO_FATAL_FAILURE(showPage("Mixing"));
    EXPECT_NE(parameters().find("copy mode \"Multiply\""), std::string::npos) << parameters();
    EXPECT_GT(modifiedCount(), modifiedBefore) << log();
}

// A drag of the speed slider is one edit for the command processor: one Ctrl+Z gives the cell
// its speed from before the drag back, Ctrl+Shift+Z the speed the drag left, and Edit > Undo,
// which names the step, takes it back again. The title marks the project modified after each of
// them and loses the mark with each save. The saved project holds each value.
TEST_F(ParameterWindowTest, DraggedSpeedSliderIsOneUndoStepAndTheTitleMarksTheEdit)
{
    const std::string project = home_ + "/Undo.lx";
    std::filesystem::copy_file(MRV_DEMO_PROJECT, project);
    open(project);
    // Saved first, the project holds the cell's speed from before any edit. (The window takes keys
    // once clicked: on an empty cell, which plays nothing and edits nothing.)
    const auto save = [&](int count)
    {
        at(cellCentre(bank(), 12));
        x("xdotool click 1 sleep 0.3 key ctrl+s");
        for (int i = 0; i < 150 && CountOccurrences(log(), "]Project saved to " + project) < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(CountOccurrences(log(), "]Project saved to " + project), count) << log();
    };
    ASSERT_NO_FATAL_FAILURE(save(1));
    // (-1 when the cell keeps its default speed, which the file leaves out.)
    const float before = firstCellValue(project, "MSPD");
    ASSERT_LT(before, 0.9f);
    for (int attempt = 0; attempt < 3 && parameters().find("cell 1 of bank 1 shown") == std::string::npos;
         ++attempt)
    {
        at(cellCentre(bank(), 0));
        x("xdotool click 1");
        for (int i = 0; i < 100 && parameters().find("cell 1 of bank 1 shown") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(parameters().find("cell 1 of bank 1 shown"), std::string::npos) << parameters();
    ASSERT_NO_FATAL_FAILURE(makeRoomForThePages());
    Rect speed;
    ASSERT_TRUE(rectIn(parameters(), "speed", speed)) << parameters();
    ASSERT_GT(speed.w * speed.h, 0) << parameters();
    const auto title = [&]
    {
        const std::string names = CaptureOutput("DISPLAY=" + server_->Name() +
                                                " xdotool search --name ' - Morvane ' getwindowname %@");
        return names.substr(0, names.find('\n'));
    };
    const auto titleMarked = [&](bool marked)
    {
        for (int i = 0; i < 40; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(100)))
            if (title().rfind(marked ? "*Undo.lx - Morvane " : "Undo.lx - Morvane ", 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(titleMarked(false)) << title();
    const int modifiedBefore = modifiedCount();

    x("xdotool mousemove " + std::to_string(speed.x + speed.w / 2) + " " + std::to_string(speed.cy()) +
      " mousedown 1 sleep 0.2 mousemove " + std::to_string(speed.x + speed.w * 5 / 8) + " " +
      std::to_string(speed.cy()) + " sleep 0.2 mousemove " + std::to_string(speed.x + speed.w * 3 / 4) + " " +
      std::to_string(speed.cy()) + " sleep 0.2 mousemove " + std::to_string(speed.x + speed.w + 30) + " " +
      std::to_string(speed.cy()) + " sleep 0.2 mouseup 1");
    for (int i = 0; i < 100 && modifiedCount() <= modifiedBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GT(modifiedCount(), modifiedBefore) << log();
    EXPECT_TRUE(titleMarked(true)) << title();

    // Ctrl+Z right after the drag, with the focus where the drag left it.
    x("xdotool key ctrl+z");
    ASSERT_TRUE(waitForLog("]Undo (Change Movie Speed)", 10)) << log();
    ASSERT_NO_FATAL_FAILURE(save(2));
    EXPECT_NEAR(firstCellValue(project, "MSPD"), before, 0.001f) << "one undo takes the whole drag back";
    EXPECT_TRUE(titleMarked(false)) << title();

    x("xdotool key ctrl+shift+z");
    ASSERT_TRUE(waitForLog("]Redo (Change Movie Speed)", 10)) << log();
    EXPECT_TRUE(titleMarked(true)) << title();
    ASSERT_NO_FATAL_FAILURE(save(3));
    EXPECT_NEAR(firstCellValue(project, "MSPD"), 1.0f, 0.01f);
    EXPECT_TRUE(titleMarked(false)) << title();

    // The Edit menu names the step and undoes it as the key did.
    ASSERT_TRUE(parseRect(log(), "menu bar", menuBar_)) << log();
    const std::string state = menuState(EditMenu);
    EXPECT_NE(state.find("[Undo (Change Movie Speed)] [Nothing to Redo] off"), std::string::npos) << state;
    choose(EditMenu, 1);
    for (int i = 0; i < 100 && CountOccurrences(log(), "]Undo (Change Movie Speed)") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(CountOccurrences(log(), "]Undo (Change Movie Speed)"), 2) << log();
    EXPECT_TRUE(titleMarked(true)) << title();
    ASSERT_NO_FATAL_FAILURE(save(4));
    EXPECT_NEAR(firstCellValue(project, "MSPD"), before, 0.001f);
    // One edit was made, so there was one step to undo and redo.
    EXPECT_EQ(CountOccurrences(log(), "]Undo ("), 2) << log();
    EXPECT_EQ(CountOccurrences(log(), "]Redo ("), 1) << log();
}
