// The source previewer in the running program, driven from its page as a performer does: a clip
// made by ffmpeg picked in the file browser plays in the preview window (its top half changes
// colour each second, its bottom half stays blue), the page's play button pauses it and its stop
// button stops it; a transition picked in the transition browser loops from the second demo
// picture to the first; a transparent picture on a cell shows the checkerboard under it.
#include "BrowserSession.h"

#include "UIBase/Widgets/LXSourcePreviewPanel.h"

using namespace windowtest;

namespace
{
bool isRed(const int* c)
{
    return c[0] > 0xB0 && c[1] < 0x50 && c[2] < 0x50;
}
bool isGreen(const int* c)
{
    return c[1] > 0xB0 && c[0] < 0x50 && c[2] < 0x50;
}
bool isBlue(const int* c)
{
    return c[2] > 0xB0 && c[0] < 0x50 && c[1] < 0x50;
}
std::string text(const int* c)
{
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

class PreviewerWindowTest : public BrowserWindowSession
{
protected:
    void SetUp() override
    {
        BrowserWindowSession::SetUp();
        if (IsSkipped())
            return;
        media_ = home_ + "/media";
        std::filesystem::create_directories(media_);
    }
    void open()
    {
        BrowserWindowSession::open();
        ASSERT_TRUE(parseRect(log(), "Preview tab", previewTab_)) << log();
    }
    // Shows the previewer's page; its controls are where the layout line written then says.
    void showPreviewPage()
    {
        // The information notebook's tabs have their places once it has been drawn; the layout
        // line is written again then.
        for (int i = 0; i < 80 && (previewTab_.w <= 0 || previewTab_.h <= 0); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            parseRect(log(), "Preview tab", previewTab_);
        }
        ASSERT_GT(previewTab_.w, 0) << log();
        click(previewTab_);
        for (int i = 0; i < 80; ++i)
        {
            if (parseRect(log(), "ID_SOURCE_PREVIEW_BITMAP_CONTAINER", container_) && container_.w > 0 &&
                container_.h > 0 && parseRect(log(), "ID_SOURCE_PREVIEW_PLAYBUTTON", play_) && play_.w > 0 &&
                parseRect(log(), "ID_SOURCE_PREVIEW_STOPBUTTON", stop_))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        FAIL() << "the previewer's page was not laid out\n" << log();
    }
    // Where a picture of the size shows in the preview window.
    Rect fitted(int width, int height) const
    {
        const wxRect r = LXSourcePreviewPanel::FitRect(width, height, wxSize(container_.w, container_.h));
        return Rect{container_.x + r.x, container_.y + r.y, r.width, r.height};
    }
    template <class Test> bool shows(int px, int py, Test test, int rgb[3])
    {
        return BrowserWindowSession::shows(wxPoint(px, py), test, rgb, 80);
    }

    std::string media_;
    Rect previewTab_, container_, play_, stop_;
};
} // namespace

TEST_F(PreviewerWindowTest, AClipPlaysPausesAndStopsFromThePreviewPage)
{
    // 320 x 240: the top half red for a second, then green for a second; the bottom half blue.
    const std::string clip = media_ + "/halves.mov";
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i color=c=red:s=320x120:r=25:d=1 -f lavfi -i "
                         "color=c=lime:s=320x120:r=25:d=1 -f lavfi -i color=c=blue:s=320x120:r=25:d=2 "
                         "-filter_complex '[0][1]concat=n=2[top];[top][2]vstack' -c:v mjpeg -q:v 2 '" +
                         clip + "'"),
              0);
    rememberPath(clip);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showPreviewPage());
    wxPoint row;
    ASSERT_TRUE(selectedRow(row)) << "no selected row in the file browser\n" << log();
    // A double click on the file previews it.
    x("xdotool mousemove " + std::to_string(row.x) + " " + std::to_string(row.y) + " click --repeat 2 1");

    const Rect picture = fitted(320, 240);
    // The page in the window's first layout leaves the picture a size one can look at.
    EXPECT_GE(picture.h, 36) << log();
    const int top = picture.y + picture.h / 4, bottom = picture.y + picture.h * 3 / 4;
    int rgb[3] = {};
    const bool playing = shows(picture.cx(), bottom, isBlue, rgb);
    keep("previewer-clip.png");
    ASSERT_TRUE(playing) << text(rgb) << " at " << picture.cx() << "," << bottom << "\n" << log();
    // It plays: the top half is red, then green, then red again.
    EXPECT_TRUE(shows(picture.cx(), top, isRed, rgb)) << text(rgb);
    EXPECT_TRUE(shows(picture.cx(), top, isGreen, rgb)) << text(rgb);
    EXPECT_TRUE(shows(picture.cx(), top, isRed, rgb)) << text(rgb);

    // The play button pauses: the top half keeps its colour for longer than a second.
    click(play_);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    int first[3] = {};
    ASSERT_TRUE(pixel(shot("paused.png"), picture.cx(), top, first));
    const bool red = isRed(first);
    ASSERT_TRUE(red || isGreen(first)) << text(first);
    for (int i = 0; i < 6; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(pixel(shot("paused.png"), picture.cx(), top, rgb));
        EXPECT_EQ(isRed(rgb), red) << "paused, still " << text(rgb);
    }
    // Pressed again it plays on.
    click(play_);
    EXPECT_TRUE(shows(picture.cx(), top, red ? isGreen : isRed, rgb)) << text(rgb);
    // The stop button stops it: the picture goes.
    click(stop_);
    EXPECT_TRUE(shows(
        picture.cx(), bottom, [](const int* c) { return !isBlue(c); }, rgb))
        << text(rgb) << "\n"
        << log();
}

TEST_F(PreviewerWindowTest, AnEffectAndALoopingTransitionArePreviewedOnTheDemoPictures)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showPreviewPage());
    // The demo pictures are 320 x 240: A amber, B blue, each with its letter in the middle.
    const Rect picture = fitted(320, 240);
    const int px = picture.x + picture.w / 4, py = picture.y + picture.h / 4;
    int rgb[3] = {};
    wxPoint entry;

    // Invert, the first effect of the second category (below Blur and its Motion Blur), on
    // picture A: amber (217, 130, 43) inverted.
    ASSERT_TRUE(showBrowserPage("Effects")) << log();
    ASSERT_TRUE(chooseEntry(3, entry)) << "no selected entry\n" << log();
    const bool inverted = shows(
        px, py,
        [](const int* c)
        { return std::abs(c[0] - 38) < 24 && std::abs(c[1] - 125) < 24 && std::abs(c[2] - 212) < 24; },
        rgb);
    keep("previewer-effect.png");
    EXPECT_TRUE(inverted) << text(rgb) << "\n" << log();

    // The first transition goes from B to A in five seconds, and starts again.
    ASSERT_TRUE(showBrowserPage("Transitions")) << log();
    ASSERT_TRUE(chooseFirstEntry(entry)) << "no selected entry\n" << log();
    auto blue = [](const int* c) { return c[2] > c[0] + 100; };
    auto amber = [](const int* c) { return c[0] > c[2] + 100; };
    auto between = [](const int* c) { return std::abs(c[0] - c[2]) < 60; };
    EXPECT_TRUE(shows(px, py, blue, rgb)) << text(rgb) << "\n" << log();
    EXPECT_TRUE(shows(px, py, between, rgb)) << text(rgb);
    keep("previewer-transition.png");
    EXPECT_TRUE(shows(px, py, amber, rgb)) << text(rgb);
    EXPECT_TRUE(shows(px, py, blue, rgb)) << "the transition loops: " << text(rgb);
}

TEST_F(PreviewerWindowTest, ACellShowsTheCheckerboardUnderATransparentPicture)
{
    // The left half opaque red, the right half fully transparent.
    const std::string picture = media_ + "/half transparent.png";
    ASSERT_EQ(RunCommand("convert -size 160x120 xc:none -fill red -draw 'rectangle 0,0 79,119' PNG32:'" +
                         picture + "'"),
              0);
    rememberPath(picture);
    ASSERT_NO_FATAL_FAILURE(open());
    wxPoint row;
    ASSERT_TRUE(selectedRow(row)) << "no selected row in the file browser\n" << log();
    const wxRect cell = cellPicture(bank(), 10);
    drag(row, wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
    int rgb[3] = {};
    ASSERT_TRUE(shows(cell.x + cell.width / 4, cell.y + cell.height / 2, isRed, rgb)) << text(rgb) << "\n"
                                                                                      << log();
    keep("previewer-cell.png");
    // Along a row of the right half, the two squares of the transparency background ("#1e1f23"
    // and "#303238", 8 pixels each) take turns.
    wxImage screen;
    ASSERT_TRUE(screen.LoadFile(home_ + "/previewer-cell.png", wxBITMAP_TYPE_PNG));
    const int y = cell.y + cell.height / 2;
    int dark = 0, light = 0, other = 0;
    for (int px = cell.x + cell.width / 2 + 2; px < cell.x + cell.width - 2; ++px)
    {
        const int c[3] = {screen.GetRed(px, y), screen.GetGreen(px, y), screen.GetBlue(px, y)};
        auto near = [&c](int r, int g, int b)
        { return std::abs(c[0] - r) <= 6 && std::abs(c[1] - g) <= 6 && std::abs(c[2] - b) <= 6; };
        if (near(0x1e, 0x1f, 0x23))
            ++dark;
        else if (near(0x30, 0x32, 0x38))
            ++light;
        else
            ++other;
    }
    EXPECT_GE(dark, 4) << dark << " dark, " << light << " light, " << other << " other";
    EXPECT_GE(light, 4) << dark << " dark, " << light << " light, " << other << " other";
    EXPECT_LE(other, 4) << dark << " dark, " << light << " light, " << other << " other";
}
