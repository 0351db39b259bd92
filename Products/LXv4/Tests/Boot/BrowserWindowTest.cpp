// The browsers in the running program, as a performer uses them with the mouse: a picture dragged
// from the file browser onto an empty cell fills it and the cell shows the picture; an effect
// dragged from the effect browser onto that cell sets the cell's effect, whose icon the cell then
// shows in its corner. The matrix bank-select strip's buttons show the bank they choose.
#include "BrowserSession.h"

using namespace windowtest;

namespace
{
class BrowserWindowTest : public BrowserWindowSession
{
};
} // namespace

TEST_F(BrowserWindowTest, AFileAndThenAnEffectDraggedFromTheBrowsersFillACell)
{
    const std::string media = home_ + "/media", picture = media + "/red still.png";
    std::filesystem::create_directories(media);
    RunCommand("convert -size 160x120 xc:red '" + picture + "'");
    rememberPath(picture);
    ASSERT_NO_FATAL_FAILURE(open());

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
    ASSERT_TRUE(chooseFirstEntry(row)) << "no selected effect\n" << log();
    const wxRect target = cellPicture(bank_, 10);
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
    ASSERT_NO_FATAL_FAILURE(open());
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
