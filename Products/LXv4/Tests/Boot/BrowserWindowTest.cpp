// The browsers in the running program, as a performer uses them with the mouse: a picture dragged
// from the file browser onto an empty cell fills it and the cell shows the picture; an effect
// dragged from the effect browser onto that cell sets the cell's effect, whose icon the cell then
// shows in its corner. The matrix bank-select strip's buttons show the bank they choose.
#include "WindowSession.h"

#include <fstream>

#include <wx/image.h>

using namespace windowtest;

namespace
{
// The selection colour of the toolkit's trees under the default GTK theme.
bool isSelection(const wxImage& screen, int x, int y)
{
    return screen.GetRed(x, y) < 0x60 && screen.GetGreen(x, y) > 0x60 && screen.GetGreen(x, y) < 0xA0 &&
           screen.GetBlue(x, y) > 0xC0;
}

class BrowserWindowTest : public MorvaneWindowTest
{
protected:
    void SetUp() override
    {
        MorvaneWindowTest::SetUp();
        if (IsSkipped())
            return;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler());
    }

    // The file browser opens at the setting "LASTPATH", which the program keeps between runs.
    void rememberPath(const std::string& path)
    {
        const std::string folder = home_ + "/config/Morvane", utf8 = home_ + "/settings-utf8.xml";
        std::filesystem::create_directories(folder);
        std::ofstream(utf8, std::ios::binary)
            << "<Settings>\n\t<ENTRY KEY=\"LASTPATH\" DATA=\"" << path << "\" />\n</Settings>\n";
        RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + folder + "/Morvane_settings.xml'");
    }
    void open()
    {
        program_ = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/program.txt");
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log();
        ASSERT_TRUE(waitForLog("Demo Mixer.lx opened", 60)) << log();
        ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
        ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
        ASSERT_TRUE(parseRect(log(), "browser page", page_)) << log();
        ASSERT_TRUE(parseRect(log(), "Effects tab", effectsTab_)) << log();
    }
    // Where the shown browser's selected row is: a point a few pixels into its highlight, the first
    // run of the selection colour as wide as a short name (the folder icons share the colour).
    bool selectedRow(wxPoint& at)
    {
        constexpr int kRun = 30;
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            wxImage screen;
            if (screen.LoadFile(shot("rows.png"), wxBITMAP_TYPE_PNG))
                for (int y = page_.y; y < std::min(page_.y + page_.h, screen.GetHeight()); ++y)
                {
                    int run = 0;
                    for (int x = page_.x; x < std::min(page_.x + page_.w, screen.GetWidth()); ++x)
                    {
                        run = isSelection(screen, x, y) ? run + 1 : 0;
                        if (run == kRun && y + 4 < screen.GetHeight() && isSelection(screen, x, y + 4))
                        {
                            at = wxPoint(x - kRun + 6, y + 4);
                            return true;
                        }
                    }
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }
    // Press, move in steps (the drag follows the pointer), release.
    void drag(const wxPoint& from, const wxPoint& to)
    {
        std::string command = "xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) +
                              " sleep 0.3 mousedown 1";
        for (int k = 1; k <= 12; ++k)
            command += " sleep 0.1 mousemove " + std::to_string(from.x + (to.x - from.x) * k / 12) + " " +
                       std::to_string(from.y + (to.y - from.y) * k / 12);
        x(command + " sleep 0.5 mouseup 1");
    }
    // Waits until the screen's pixel at a point passes the test.
    template <class Test> bool shows(const wxPoint& p, Test test, int rgb[3])
    {
        for (int i = 0; i < 60; ++i)
        {
            if (pixel(shot("cell.png"), p.x, p.y, rgb) && test(rgb))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }
    // The screen rectangle of a cell's picture in the demo project's matrix (8 x 2 cells).
    wxRect cellPicture(int index) const
    {
        MatrixLayout layout;
        layout.Compute(8, 2, bank_.w, bank_.h);
        const wxRect r = layout.CellRect(index);
        return wxRect(bank_.x + r.x, bank_.y + r.y, r.width, r.height - MatrixLayout::kStripHeight);
    }

    Rect bank_, page_, effectsTab_;
};
} // namespace

TEST_F(BrowserWindowTest, AFileAndThenAnEffectDraggedFromTheBrowsersFillACell)
{
    const std::string media = home_ + "/media", picture = media + "/red still.png";
    std::filesystem::create_directories(media);
    RunCommand("convert -size 160x120 xc:red '" + picture + "'");
    rememberPath(picture);
    open();

    // The file browser shows the remembered file selected; it goes onto the empty cell 11.
    wxPoint row;
    ASSERT_TRUE(selectedRow(row)) << "no selected row in the file browser\n" << log();
    const wxPoint cell = cellCentre(bank_, 10);
    int rgb[3] = {};
    ASSERT_TRUE(shows(
        cell, [](const int* c) { return brightness(c) < 0x40; }, rgb))
        << "cell 11 starts empty";
    drag(row, cell);
    EXPECT_TRUE(shows(
        cell, [](const int* c) { return c[0] > 0xA0 && c[1] < 0x60 && c[2] < 0x60; }, rgb))
        << rgb[0] << "," << rgb[1] << "," << rgb[2] << "\n"
        << log();

    // The effect browser: its first category is selected by a click, its first effect by the
    // arrow key, and that effect is dragged onto the same cell.
    x("xdotool mousemove " + std::to_string(effectsTab_.cx()) + " " + std::to_string(effectsTab_.cy()) +
      " click 1 sleep 0.5");
    x("xdotool mousemove " + std::to_string(page_.x + 40) + " " + std::to_string(page_.y + 10) +
      " click 1 sleep 0.3 key Down sleep 0.5");
    ASSERT_TRUE(selectedRow(row)) << "no selected effect\n" << log();
    const wxRect target = cellPicture(10);
    const wxPoint corner(target.x + 6, target.y + 6);
    ASSERT_TRUE(pixel(shot("before.png"), corner.x, corner.y, rgb));
    EXPECT_GT(rgb[0], 0xA0) << "the corner shows the picture before";
    drag(row, wxPoint(target.x + target.width / 2, target.y + target.height / 2));
    // The cell's small effect icon covers its top left corner.
    EXPECT_TRUE(shows(
        corner, [](const int* c) { return c[0] < 0x60; }, rgb))
        << rgb[0] << "," << rgb[1] << "," << rgb[2] << "\n"
        << log();
    // The picture stays beside the icon.
    ASSERT_TRUE(
        pixel(shot("after.png"), target.x + target.width * 3 / 4, target.y + target.height * 3 / 4, rgb));
    EXPECT_GT(rgb[0], 0xA0);
}

TEST_F(BrowserWindowTest, TheMatrixBankStripShowsTheBankItsButtonsChoose)
{
    open();
    Rect bank3, previous;
    ASSERT_TRUE(parseRect(log(), "ID_MATRIX_BANK_3", bank3)) << log();
    ASSERT_TRUE(parseRect(log(), "ID_MATRIX_BANK_PREVIOUS", previous)) << log();
    // Bank 1's fourth cell holds the amber gradient; the same cell of bank 3 is empty.
    const wxPoint amber = cellCentre(bank_, 3);
    int rgb[3] = {};
    auto isAmber = [](const int* c) { return c[0] > c[2] + 0x30; };
    ASSERT_TRUE(shows(amber, isAmber, rgb)) << rgb[0] << "," << rgb[1] << "," << rgb[2];
    x("xdotool mousemove " + std::to_string(bank3.cx()) + " " + std::to_string(bank3.cy()) + " click 1");
    EXPECT_TRUE(shows(
        amber, [](const int* c) { return brightness(c) < 0x40; }, rgb))
        << "bank 3 is shown: " << rgb[0] << "," << rgb[1] << "," << rgb[2] << "\n"
        << log();
    // Two steps back, one a click, come to bank 1 again.
    x("xdotool mousemove " + std::to_string(previous.cx()) + " " + std::to_string(previous.cy()) +
      " click 1 sleep 0.5 click 1");
    EXPECT_TRUE(shows(amber, isAmber, rgb)) << rgb[0] << "," << rgb[1] << "," << rgb[2];
}
