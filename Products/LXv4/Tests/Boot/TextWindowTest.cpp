// Text cells of the running program: a text movie from the text library on a cell shows the text
// typed into the cell's text field on the master preview, inside the box the movie puts it in; a
// subtitle movie whose text names a SubRip file made by ffmpeg shows the file's lines at their
// times over a movie playing on the layer below.
#include "LiveModeSession.h"

#include <fstream>

using namespace windowtest;

namespace
{
// The demo project with the visual of the cells named by their demo clips replaced, and their texts.
struct CellChange
{
    std::string clip; // "Test Pattern.mov"
    std::string visual;
    std::string text; // empty: unchanged
};

std::string projectWithTextCells(const std::string& folder, const std::vector<CellChange>& changes)
{
    const std::string utf8 = folder + "/texts.xml", project = folder + "/Texts.lx";
    std::string text = CaptureOutput("iconv -f UTF-16 -t UTF-8 '" + std::string(MRV_DEMO_PROJECT) + "'");
    for (const CellChange& change : changes)
    {
        const std::size_t at = text.find(change.clip + "\"");
        if (at == std::string::npos)
            return std::string();
        const std::size_t start = text.rfind("VALUE=\"", at) + 7;
        text.replace(start, at + change.clip.size() - start, change.visual);
        if (!change.text.empty())
        {
            const std::size_t label = text.find("<TEXT ", start);
            const std::size_t value = text.find("VALUE=\"", label) + 7;
            text.replace(value, text.find('"', value) - value, change.text);
        }
    }
    std::ofstream(utf8, std::ios::binary) << text;
    RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + project + "'");
    return project;
}

std::string textMovie(const char* name)
{
    return std::filesystem::path(MRV_PROGRAM).parent_path().parent_path().string() + "/Resources/texts/" +
           name;
}

// The box of the bright pixels (grey above 60 %) of a part of a screenshot, in screen pixels;
// w = 0 when there are none.
Rect brightBox(const std::string& png, const Rect& r)
{
    const std::string text =
        CaptureOutput("convert '" + png + "' -crop " + std::to_string(r.w) + "x" + std::to_string(r.h) + "+" +
                      std::to_string(r.x) + "+" + std::to_string(r.y) +
                      " +repage -colorspace Gray -threshold 60% -format '%[fx:mean] %@' info:");
    std::smatch m;
    Rect box;
    if (std::regex_search(text, m, std::regex(R"(^([0-9.e-]+) (\d+)x(\d+)\+(\d+)\+(\d+))")) &&
        std::stod(m[1]) > 0.0)
        box = {r.x + std::stoi(m[4]), r.y + std::stoi(m[5]), std::stoi(m[2]), std::stoi(m[3])};
    return box;
}

class TextWindowTest : public LiveModeWindowTest
{
protected:
    // A part of the master preview by fractions of its width and height.
    Rect part(double x0, double y0, double x1, double y1) const
    {
        const Rect m = master();
        return {m.x + static_cast<int>(m.w * x0), m.y + static_cast<int>(m.h * y0),
                static_cast<int>(m.w * (x1 - x0)), static_cast<int>(m.h * (y1 - y0))};
    }
    void click(const wxPoint& p)
    {
        x("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.2 click 1");
    }
};
} // namespace

// The text movie's box is 3/4 of the picture's width and 2/5 of its height, centred: the text's
// bright pixels stand inside it, the rest of the picture stays black. "I" typed in place of the
// cell's name draws a narrow text where the name was wide.
TEST_F(TextWindowTest, TypedTextShowsInsideTheTextMoviesBoxOnTheMaster)
{
    const std::string project =
        projectWithTextCells(home_, {{"Test Pattern.mov", textMovie("Text_Centered.swf"), ""}});
    ASSERT_FALSE(project.empty());
    open(project);
    clickCell(0, "Cell 1 of bank 1 triggered");
    const Rect box = part(1.0 / 8, 0.3, 7.0 / 8, 0.7);
    const Rect outside[] = {part(0.0, 0.0, 1.0, 0.28), part(0.0, 0.72, 1.0, 1.0), part(0.0, 0.3, 0.12, 0.7),
                            part(0.88, 0.3, 1.0, 0.7)};
    // The cell's name from the project first: a wide text.
    Rect name;
    std::string picture;
    for (int i = 0; i < 80 && name.w < box.w / 2;
         ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        name = brightBox(picture = shot("name.png"), box);
    keep(picture, "text-cell-name.png");
    ASSERT_GE(name.w, box.w / 2) << "the cell's name does not show\n" << log();
    for (const Rect& r : outside)
        EXPECT_EQ(brightBox(picture, r).w, 0) << "bright pixels outside the box";

    // Typed into the cell's text field, below the speed slider.
    ASSERT_NO_FATAL_FAILURE(makeRoomForThePages("text \\(editable\\)", 12));
    Rect field;
    for (int i = 0; i < 100 && !rectIn(parameters(), "text \\(editable\\)", field); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(rectIn(parameters(), "text \\(editable\\)", field)) << parameters();
    ASSERT_GT(field.w * field.h, 0) << parameters();
    click(wxPoint(field.cx(), field.cy()));
    x("xdotool key ctrl+a sleep 0.2 type --delay 80 'I'");
    Rect typed;
    for (int i = 0; i < 80; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
    {
        typed = brightBox(picture = shot("typed.png"), box);
        if (typed.w > 0 && typed.w < box.w / 8)
            break;
    }
    keep(picture, "text-cell-typed.png");
    EXPECT_GT(typed.w, 0) << "nothing shows after typing\n" << log();
    EXPECT_LT(typed.w, box.w / 8) << "the typed text does not show";
    EXPECT_GT(typed.h, box.h / 4) << "a single letter fills the box's height";
    // Centred in the box.
    EXPECT_NEAR(typed.cx(), box.cx(), box.w / 20);
    EXPECT_NEAR(typed.cy(), box.cy(), box.h / 5);
    for (const Rect& r : outside)
        EXPECT_EQ(brightBox(picture, r).w, 0) << "bright pixels outside the box";
}

// A SubRip file (converted by ffmpeg from WebVTT) with a line from 0 to 6 s and one from 12 s on,
// shown by a transparent subtitle movie on layer 8 over a dark blue movie on layer 7: white text in
// the lower part of the picture while a line is due, the movie alone between the lines, the movie
// above the text all along.
TEST_F(TextWindowTest, SubtitleFileShowsItsLinesAtTheirTimesOverAMovie)
{
    const std::string vtt = home_ + "/lines.vtt", srt = home_ + "/lines.srt", movie = home_ + "/blue.mov";
    std::ofstream(vtt) << "WEBVTT\n\n00:00:00.000 --> 00:00:06.000\nFIRST LINE\n\n"
                          "00:00:12.000 --> 00:01:00.000\nSECOND LINE\n";
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + vtt + "' '" + srt + "'"), 0);
    ASSERT_NE(ReadWholeFile(srt).find("00:00:12,000 --> 00:01:00,000"), std::string::npos)
        << ReadWholeFile(srt);
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i color=c=0x000080:s=320x180:d=60:r=25 -c:v mjpeg "
                         "-q:v 2 -pix_fmt yuvj420p '" +
                         movie + "'"),
              0);
    const std::string project = projectWithTextCells(
        home_, {{"Test Pattern.mov", movie, ""},
                {"Mandelbrot.mov", textMovie("Subtitle_DejaVu_Lower_Trsp_Std_Static.swf"), srt}});
    ASSERT_FALSE(project.empty());
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    ASSERT_TRUE(parseRect(log(), "master preview", master_)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
    // Layer 8 is drawn over layer 7: the movie on 7, the subtitles on 8. A click may be lost on a
    // loaded machine: each trigger is tried again until the log says it happened.
    const auto playOn = [this](int layer, int cell)
    {
        const std::string name = "layer preview " + std::to_string(layer);
        const std::string said = "Cell " + std::to_string(cell + 1) + " of bank 1 triggered";
        for (int attempt = 0; attempt < 3 && !waitForLog(said, attempt == 0 ? 0 : 10); ++attempt)
        {
            Rect preview;
            ASSERT_TRUE(parseRect(log(), name, preview)) << log();
            click(wxPoint(preview.cx(), preview.cy()));
            click(cellCentre(bank(), cell));
        }
        ASSERT_TRUE(waitForLog(said, 10)) << log();
    };
    ASSERT_NO_FATAL_FAILURE(playOn(7, 0));
    ASSERT_NO_FATAL_FAILURE(playOn(8, 1));
    const auto started = std::chrono::steady_clock::now();

    // The subtitle box of the lower layout: 3/4 of the width, from 10/16 of the height down.
    const Rect lower = part(1.0 / 8, 10.0 / 16, 7.0 / 8, 1.0);
    bool first = false, gap = false, second = false, blueAbove = true;
    std::string seen;
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(25) && !second)
    {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::string picture = shot("subtitle.png");
        const bool text = brightBox(picture, lower).w > 0;
        int above[3] = {0, 0, 0};
        meanColour(picture, part(0.3, 0.2, 0.7, 0.4).x, part(0.3, 0.2, 0.7, 0.4).y,
                   part(0.3, 0.2, 0.7, 0.4).w, part(0.3, 0.2, 0.7, 0.4).h, above);
        seen += std::to_string(t).substr(0, 4) + (text ? " text" : " none") + " blue " +
                std::to_string(above[2]) + "\n";
        if (t > 1.0)
            blueAbove = blueAbove && above[2] > 0x50 && above[0] < 0x30;
        if (text && t < 5.5 && !gap)
        {
            first = true;
            keep(picture, "subtitle-first-line.png");
        }
        if (!text && first && t > 7.0 && t < 11.0)
        {
            gap = true;
            keep(picture, "subtitle-between-lines.png");
        }
        if (text && gap && t > 12.5)
        {
            second = true;
            keep(picture, "subtitle-second-line.png");
        }
    }
    EXPECT_TRUE(first) << "the first line did not show\n" << seen << log();
    EXPECT_TRUE(gap) << "nothing was due between the lines, yet text showed\n" << seen;
    EXPECT_TRUE(second) << "the second line did not show\n" << seen;
    EXPECT_TRUE(blueAbove) << "the movie does not show above the subtitles\n" << seen;
}
