// The layer previews of the running program: two cells played on two layers show their moving
// pictures in the two layers' previews and in the master preview, read from screenshots at points
// computed from where the window put the previews.
#include "WindowSession.h"

#include <array>
#include <cstdlib>

using namespace windowtest;

namespace
{
// The colours of a cols x rows grid over a rectangle of a screenshot (each the mean of its cell).
std::vector<std::array<int, 3>> grid(const std::string& png, const Rect& r, int cols, int rows)
{
    const std::string text =
        CaptureOutput("convert '" + png + "' -crop " + std::to_string(r.w) + "x" + std::to_string(r.h) + "+" +
                      std::to_string(r.x) + "+" + std::to_string(r.y) + " +repage -filter box -resize " +
                      std::to_string(cols) + "x" + std::to_string(rows) + "! -depth 8 txt:-");
    std::vector<std::array<int, 3>> colours;
    const std::regex pixel(R"(#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2}))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pixel); it != std::sregex_iterator(); ++it)
        colours.push_back({std::stoi((*it)[1].str(), nullptr, 16), std::stoi((*it)[2].str(), nullptr, 16),
                           std::stoi((*it)[3].str(), nullptr, 16)});
    return colours;
}

int brightest(const std::vector<std::array<int, 3>>& colours)
{
    int best = 0;
    for (const auto& c : colours)
        best = std::max(best, (c[0] + c[1] + c[2]) / 3);
    return best;
}

// The largest change of one channel of one grid cell between two readings.
int largestChange(const std::vector<std::array<int, 3>>& a, const std::vector<std::array<int, 3>>& b)
{
    if (a.size() != b.size() || a.empty())
        return -1;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(a[i][c] - b[i][c]));
    return largest;
}

class LayerPreviewWindowTest : public MorvaneWindowTest
{
protected:
    void at(const wxPoint& p) { x("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    void click(const wxPoint& p)
    {
        at(p);
        x("xdotool click 1");
    }
    Rect master_, bank_, layer8_, layer7_;
};
} // namespace

TEST_F(LayerPreviewWindowTest, TwoPlayingLayersShowMovingPicturesInTheirPreviewsAndTheMaster)
{
    ASSERT_NO_FATAL_FAILURE(openProject());
    ASSERT_TRUE(parseRect(log(), "master preview", master_)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
    ASSERT_TRUE(parseRect(log(), "layer preview 8", layer8_)) << log();
    ASSERT_TRUE(parseRect(log(), "layer preview 7", layer7_)) << log();
    ASSERT_GT(layer8_.w, 8);
    ASSERT_GT(layer8_.h, 4);

    // Nothing plays yet: the previews are dark once they painted their first empty picture. Where
    // they are is read again each time: the project's layers may move them once more after the
    // layout logged first.
    int dark8 = 255, dark7 = 255;
    for (int i = 0; i < 80 && (dark8 >= 0x20 || dark7 >= 0x20);
         ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
    {
        const std::string text = log();
        ASSERT_TRUE(parseRect(text, "master preview", master_) && parseRect(text, "matrix bank", bank_) &&
                    parseRect(text, "layer preview 8", layer8_) &&
                    parseRect(text, "layer preview 7", layer7_))
            << text;
        const std::string idle = shot("idle.png");
        dark8 = brightest(grid(idle, layer8_, 4, 3));
        dark7 = brightest(grid(idle, layer7_, 4, 3));
    }
    EXPECT_LT(dark8, 0x20);
    EXPECT_LT(dark7, 0x20);

    // The Mandelbrot clip on the selected layer (8), then layer 7 selected by a click on its
    // preview and the test pattern clip played on it. A loaded machine may map the window late and
    // lose a click: each step waits for the window to say it triggered the cell and clicks once
    // more if it does not.
    const auto lights = [this](const Rect& r, int seconds)
    {
        for (int i = 0; i < seconds * 4; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
            if (brightest(grid(shot("step.png"), r, 4, 3)) >= 0x40)
                return true;
        return false;
    };
    click(cellCentre(bank_, 1));
    if (!waitForLog("Cell 2 of bank 1 triggered", 10))
        click(cellCentre(bank_, 1));
    ASSERT_TRUE(waitForLog("Cell 2 of bank 1 triggered", 10)) << log();
    ASSERT_TRUE(lights(layer8_, 20)) << "layer 8 stays dark";
    click(wxPoint(layer7_.cx(), layer7_.cy()));
    click(cellCentre(bank_, 0));
    if (!waitForLog("Cell 1 of bank 1 triggered", 10))
    {
        click(wxPoint(layer7_.cx(), layer7_.cy()));
        click(cellCentre(bank_, 0));
    }
    ASSERT_TRUE(waitForLog("Cell 1 of bank 1 triggered", 10)) << log();

    std::vector<std::array<int, 3>> first8, first7, firstMaster;
    bool shown = false;
    for (int i = 0; i < 80 && !shown; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
    {
        const std::string picture = shot("playing-1.png");
        first8 = grid(picture, layer8_, 4, 3);
        first7 = grid(picture, layer7_, 4, 3);
        firstMaster = grid(picture, master_, 4, 3);
        shown = brightest(first8) >= 0x40 && brightest(first7) >= 0x40 && brightest(firstMaster) >= 0x40;
    }
    ASSERT_TRUE(shown) << brightest(first8) << " " << brightest(first7) << " " << brightest(firstMaster);
    // Two pictures a second apart in the build folder, to look at.
    keep("layer-previews-1.png");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    keep("layer-previews-2.png");

    // Each picture moves: a later reading differs from the first (a loaded machine draws few
    // frames a second).
    std::string later;
    int moved8 = -1, moved7 = -1, movedMaster = -1;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < end && (moved8 <= 8 || moved7 <= 8 || movedMaster <= 8);)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        later = shot("playing-2.png");
        moved8 = std::max(moved8, largestChange(first8, grid(later, layer8_, 4, 3)));
        moved7 = std::max(moved7, largestChange(first7, grid(later, layer7_, 4, 3)));
        movedMaster = std::max(movedMaster, largestChange(firstMaster, grid(later, master_, 4, 3)));
    }
    EXPECT_GT(moved8, 8) << "layer 8 stands still";
    EXPECT_GT(moved7, 8) << "layer 7 stands still";
    EXPECT_GT(movedMaster, 8) << "the master stands still";

    // The two previews show two different clips: the test pattern's saturated bars are not the
    // Mandelbrot's pink.
    EXPECT_GT(largestChange(grid(later, layer8_, 4, 3), grid(later, layer7_, 4, 3)), 0x30);
}

// In mixer mode a playing layer's strip slider sets its transparency: dragged to its left end the
// layer vanishes from the master, dragged back it shows again.
TEST_F(LayerPreviewWindowTest, TheTransparencySliderOfAPlayingLayerFadesItInTheMaster)
{
    ASSERT_NO_FATAL_FAILURE(openProject());
    Rect slider;
    ASSERT_TRUE(parseRect(log(), "master preview", master_)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
    const auto lit = [this](int seconds)
    {
        for (int i = 0; i < seconds * 4; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
            if (brightest(grid(shot("transparency.png"), master_, 4, 3)) >= 0x40)
                return true;
        return false;
    };
    const auto dark = [this](int seconds)
    {
        for (int i = 0; i < seconds * 4; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
            if (brightest(grid(shot("transparency.png"), master_, 4, 3)) < 0x18)
                return true;
        return false;
    };
    // The plasma on the selected layer, 8.
    click(cellCentre(bank_, 4));
    if (!waitForLog("Cell 5 of bank 1 triggered", 10))
        click(cellCentre(bank_, 4));
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    ASSERT_TRUE(lit(20)) << "the master stays dark\n" << log();
    ASSERT_TRUE(parseRect(log(), "layer 8 transparency", slider)) << log();
    const int y = slider.cy(), right = slider.x + slider.w - 3, left = slider.x + 1;
    // From the thumb at the right end (the layer opaque) to the left end, in steps as a hand moves.
    x("xdotool mousemove " + std::to_string(right) + " " + std::to_string(y) + " sleep 0.2 mousedown 1");
    for (int px = right; px >= left; px -= std::max(1, slider.w / 8))
        x("xdotool mousemove " + std::to_string(px) + " " + std::to_string(y) + " sleep 0.05");
    x("xdotool mousemove " + std::to_string(left - 20) + " " + std::to_string(y) + " sleep 0.1 mouseup 1");
    EXPECT_TRUE(dark(20)) << "the layer still shows at transparency 0; slider at " << slider.x << ","
                          << slider.y << " " << slider.w << "x" << slider.h;
    keep("transparency-0.png");
    x("xdotool mousemove " + std::to_string(left) + " " + std::to_string(y) + " sleep 0.2 mousedown 1");
    for (int px = left; px <= right; px += std::max(1, slider.w / 8))
        x("xdotool mousemove " + std::to_string(px) + " " + std::to_string(y) + " sleep 0.05");
    x("xdotool mousemove " + std::to_string(right + 20) + " " + std::to_string(y) + " sleep 0.1 mouseup 1");
    EXPECT_TRUE(lit(20)) << "the layer does not come back";
}

// A key mapped to a layer's control acts on the layer: "/layer/8/KILL" on Z stops the plasma the
// top layer plays (mixer mode), and the master goes dark. The layer controls reach the layers
// only through the control tree's helpers, which the start-up sets up.
TEST_F(LayerPreviewWindowTest, AKeyMappedToTheLayersKillStopsThePlayingLayer)
{
    const std::string utf8 = home_ + "/demo-utf8.lx", project = home_ + "/Keys.lx";
    RunCommand(std::string("iconv -f UTF-16 -t UTF-8 '") + MRV_DEMO_PROJECT + "' > '" + utf8 + "'");
    std::string text = ReadWholeFile(utf8);
    const std::string empty = "<NODEMAPPINGLIST />";
    const std::size_t mappings = text.find(empty);
    ASSERT_NE(mappings, std::string::npos) << "the demo project maps nothing";
    text.replace(mappings, empty.size(),
                 "<NODEMAPPINGLIST><NODEMAPPING TARGET=\"/layer/8/KILL\" CHANNEL=\"keyboard:0:Z\" "
                 "RANGE=\"0.000000,1.000000,1.000000\"/></NODEMAPPINGLIST>");
    std::ofstream(utf8, std::ios::binary) << text;
    RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + project + "'");
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    ASSERT_TRUE(parseRect(log(), "master preview", master_)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
    const auto brightness = [this](bool lit, int seconds)
    {
        for (int i = 0; i < seconds * 4; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        {
            const int b = brightest(grid(shot("kill.png"), master_, 4, 3));
            if (lit ? b >= 0x40 : b < 0x18)
                return true;
        }
        return false;
    };
    click(cellCentre(bank_, 4));
    if (!waitForLog("Cell 5 of bank 1 triggered", 10))
        click(cellCentre(bank_, 4));
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    ASSERT_TRUE(brightness(true, 20)) << "the master stays dark\n" << log();
    // Held as a hand holds it, over several of the program's control ticks.
    x("xdotool keydown z sleep 0.2 keyup z");
    EXPECT_TRUE(brightness(false, 20)) << "the layer still plays after its kill key";
    keep("kill-key.png");
}

namespace
{
// The layer previews under each preview style: a red movie on layer 8, an effect alone on layer 7
// (Invert, whose icon in the user's effect folder is green) and on layer 6 (Mirror, a blue icon),
// layer 6 then paused by its play key.
class LayerPreviewStyleWindowTest : public LayerPreviewWindowTest, public ::testing::WithParamInterface<int>
{
};

bool isRed(const int* c)
{
    return c[0] > 0xA0 && c[1] < 0x60 && c[2] < 0x60;
}
bool isGreenIcon(const int* c)
{
    return c[0] < 0x40 && c[1] > 0xA0 && c[2] < 0x40;
}
bool isBlueIcon(const int* c)
{
    return c[0] < 0x40 && c[1] < 0x40 && c[2] > 0xA0;
}
bool isEmpty(const int* c)
{
    return brightness(c) < 0x30;
}
} // namespace

TEST_P(LayerPreviewStyleWindowTest, ShowsTheMovieTheIconOfAnEffectAloneAndNothingOfAPausedEffect)
{
    const int style = GetParam();
    const std::string movie = home_ + "/red.mov", icons = home_ + "/data/Zentil/Morvane/FXFiles",
                      utf8 = home_ + "/styles-utf8.lx", project = home_ + "/Styles.lx";
    std::filesystem::create_directories(icons);
    ASSERT_EQ(0, RunCommand("ffmpeg -v error -y -f lavfi -i color=c=red:size=160x90:rate=30:duration=30 -c:v "
                            "mjpeg '" +
                            movie + "'"));
    ASSERT_EQ(0, RunCommand("convert -size 64x48 xc:'#10c020' -quality 95 '" + icons + "/Invert.jpg'"));
    ASSERT_EQ(0, RunCommand("convert -size 64x48 xc:'#1020e0' -quality 95 '" + icons + "/Mirror.jpg'"));
    ASSERT_EQ(0,
              RunCommand("'" MRV_LXDEMO "' '" + project + "' '" + movie + "' =Invert =Mirror > /dev/null"));
    // The play key of layer 6, P.
    RunCommand("iconv -f UTF-16 -t UTF-8 '" + project + "' > '" + utf8 + "'");
    std::string xml = ReadWholeFile(utf8);
    const std::string empty = "<NODEMAPPINGLIST />";
    const std::size_t mappings = xml.find(empty);
    ASSERT_NE(mappings, std::string::npos) << xml;
    xml.replace(mappings, empty.size(),
                "<NODEMAPPINGLIST><NODEMAPPING TARGET=\"/layer/6/PLAYSTOP\" CHANNEL=\"keyboard:0:P\" "
                "RANGE=\"0.000000,1.000000,1.000000\"/></NODEMAPPINGLIST>");
    std::ofstream(utf8, std::ios::binary) << xml;
    RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + project + "'");
    preferences("LAYERPREVIEWSTYLE=\"" + std::to_string(style) + "\"");
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    Rect layer6;
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
    ASSERT_TRUE(parseRect(log(), "layer preview 8", layer8_)) << log();
    ASSERT_TRUE(parseRect(log(), "layer preview 7", layer7_)) << log();
    ASSERT_TRUE(parseRect(log(), "layer preview 6", layer6)) << log();

    // Each cell on its layer: the layer's preview selects it, then the cell is clicked.
    const Rect* previews[] = {&layer8_, &layer7_, &layer6};
    for (int cell = 0; cell < 3; ++cell)
    {
        const Rect at = placeOf("layer preview " + std::to_string(8 - cell), *previews[cell]);
        click(wxPoint(at.cx(), at.cy()));
        ASSERT_TRUE(trigger(bank_, cell)) << "cell " << cell + 1 << "\n" << log();
    }
    const auto centre = [this](const Rect& r, const char* layer)
    { return wxPoint(placeOf(layer, r).cx(), placeOf(layer, r).cy()); };
    const auto text = [](const int* c)
    { return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]); };
    // Whether every look for two seconds passes.
    const auto holds = [this](const wxPoint& p, bool (*test)(const int*), int rgb[3])
    {
        for (int i = 0; i < 8; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
            if (!pixel(shot("hold.png"), p.x, p.y, rgb) || !test(rgb))
                return false;
        return true;
    };
    int rgb[3] = {};
    // The movie plays: the master shows it.
    ASSERT_TRUE(parseRect(log(), "master preview", master_)) << log();
    ASSERT_TRUE(shows(centre(master_, "master preview"), isRed, rgb)) << text(rgb);
    if (style == 0)
    {
        EXPECT_TRUE(holds(centre(layer8_, "layer preview 8"), isEmpty, rgb)) << text(rgb);
        EXPECT_TRUE(holds(centre(layer7_, "layer preview 7"), isEmpty, rgb)) << text(rgb);
        EXPECT_TRUE(holds(centre(layer6, "layer preview 6"), isEmpty, rgb)) << text(rgb);
    }
    else if (style == 1)
    {
        EXPECT_TRUE(shows(centre(layer8_, "layer preview 8"), isRed, rgb)) << text(rgb);
        EXPECT_TRUE(shows(centre(layer7_, "layer preview 7"), isGreenIcon, rgb)) << text(rgb);
        EXPECT_TRUE(shows(centre(layer6, "layer preview 6"), isBlueIcon, rgb)) << text(rgb);
    }
    else
    {
        // The processed pictures: Invert makes the empty picture white, Mirror leaves it dark.
        EXPECT_TRUE(shows(centre(layer8_, "layer preview 8"), isRed, rgb)) << text(rgb);
        EXPECT_TRUE(shows(
            centre(layer7_, "layer preview 7"), [](const int* c) { return brightness(c) > 0xC0; }, rgb))
            << text(rgb);
        EXPECT_TRUE(holds(centre(layer6, "layer preview 6"), isEmpty, rgb)) << text(rgb);
    }
    keep(("layer-preview-style-" + std::to_string(style) + ".png").c_str());

    // Paused, layer 6 forgets its icon and shows nothing under "Media"; the others stay.
    x("xdotool keydown p sleep 0.2 keyup p");
    if (style == 1)
    {
        EXPECT_TRUE(shows(centre(layer6, "layer preview 6"), isEmpty, rgb)) << text(rgb);
        EXPECT_TRUE(holds(centre(layer7_, "layer preview 7"), isGreenIcon, rgb)) << text(rgb);
        // Played again, the icon shows again.
        x("xdotool keydown p sleep 0.2 keyup p");
        EXPECT_TRUE(shows(centre(layer6, "layer preview 6"), isBlueIcon, rgb)) << text(rgb);
    }
    else
    {
        const auto test = style == 0 ? isEmpty : isRed;
        EXPECT_TRUE(holds(centre(layer8_, "layer preview 8"), test, rgb)) << text(rgb);
        EXPECT_TRUE(holds(centre(layer6, "layer preview 6"), isEmpty, rgb)) << text(rgb);
    }
    keep(("layer-preview-style-" + std::to_string(style) + "-paused.png").c_str());
}

INSTANTIATE_TEST_SUITE_P(Styles, LayerPreviewStyleWindowTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Off" : info.param == 1 ? "Media" : "Full");
                         });
