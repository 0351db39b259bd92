// The browsers in the running program, as a performer uses them with the mouse: a picture (or a
// ".webm" movie) dragged from the file browser onto an empty cell fills it and the cell shows the
// picture; an effect dragged from the effect browser onto that cell sets the cell's effect, whose
// icon the cell then shows in its corner. The matrix bank-select strip's buttons show the bank
// they choose. The visual library shows the project's media as rows with their thumbnails, and a
// visual removed from its row's menu leaves the list and its cell until undone. The mapping list,
// shown while controllers are learned, lists a key or a MIDI note learned on a control, selects
// its row when the control takes the focus and deletes it from the row's menu; a numbered layer's
// mapping leaves the list while the Mode menu makes mappings act on the selected layer.
#include "BrowserSession.h"

using namespace windowtest;

namespace
{
class BrowserWindowTest : public BrowserWindowSession
{
protected:
    // Whether a screenshot has text (dark pixels) in a rectangle.
    static bool hasText(const wxImage& screen, const wxRect& r)
    {
        for (int py = r.y; py < r.y + r.height && py < screen.GetHeight(); ++py)
            for (int px = r.x; px < r.x + r.width && px < screen.GetWidth(); ++px)
                if (screen.GetRed(px, py) + screen.GetGreen(px, py) + screen.GetBlue(px, py) < 3 * 0x60)
                    return true;
        return false;
    }
    // Waits until the first row of the mapping list has text, or has none.
    bool firstRowHasText(bool wanted)
    {
        const wxRect row(page_.x + 4, page_.y + kListRowTop, 70, kListRowHeight);
        for (int i = 0; i < 60; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        {
            wxImage screen;
            if (screen.LoadFile(shot("list.png"), wxBITMAP_TYPE_PNG) && hasText(screen, row) == wanted)
                return true;
        }
        return false;
    }
    // Drags the row onto the cell, which must be empty before.
    void dragOntoEmptyCell(const wxPoint& row, const wxPoint& cell)
    {
        int rgb[3] = {};
        ASSERT_TRUE(shows(
            cell, [](const int* c) { return brightness(c) < 0x40; }, rgb))
            << "the cell starts empty";
        drag(row, cell);
    }
    // The first entry of the Sources page (Live Inputs comes first, capture cards first in it),
    // dragged onto the empty cell 11 and played there; where the entry's row is. Wrap in
    // ASSERT_NO_FATAL_FAILURE.
    void playFirstLiveInput(wxPoint& row)
    {
        ASSERT_NO_FATAL_FAILURE(widenBrowser(200));
        Rect sources;
        for (int i = 0; i < 200 && !(parseRect(log(), "Sources tab", sources) && sources.w > 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_GT(sources.w, 0) << log();
        ASSERT_TRUE(showBrowserPage("Sources")) << log();
        ASSERT_TRUE(chooseFirstEntry(row)) << "no selected source\n" << log();
        const wxPoint cell = cellCentre(bank(), 10);
        ASSERT_NO_FATAL_FAILURE(dragOntoEmptyCell(row, cell));
        // Only a cell that holds a visual is triggered: the entry reached the cell.
        click(cell.x, cell.y);
        if (!waitForLog("Cell 11 of bank 1 triggered", 10))
            click(cell.x, cell.y);
        ASSERT_TRUE(waitForLog("Cell 11 of bank 1 triggered", 10)) << "the source did not reach the cell\n"
                                                                   << log();
    }
    // Whether the middle of the master output (where the latest layout puts it) goes through
    // several colours (a card's moving pattern plays there).
    bool masterMoves()
    {
        int rgb[3] = {};
        std::vector<int> colours;
        Rect master;
        for (int i = 0; i < 80 && colours.size() < 3; ++i)
        {
            if (parseRect(log(), "master preview", master) &&
                pixel(shot("card.png"), master.cx(), master.cy(), rgb) && brightness(rgb) >= 0x20)
            {
                const int colour = (rgb[0] > 0x80) << 2 | (rgb[1] > 0x80) << 1 | (rgb[2] > 0x80);
                if (std::find(colours.begin(), colours.end(), colour) == colours.end())
                    colours.push_back(colour);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        return colours.size() >= 3;
    }
    // Opens the live input's menu at its row. Wrap in ASSERT_NO_FATAL_FAILURE.
    void openCardMenu(const wxPoint& row)
    {
        x("xdotool mousemove " + std::to_string(row.x) + " " + std::to_string(row.y) + " click 3");
        int rgb[3] = {};
        ASSERT_TRUE(shows(
            wxPoint(row.x + 60, row.y + 34), [](const int* c) { return brightness(c) > 0xC0; }, rgb))
            << "no menu: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    }
    // The program opened, its first live input played (see above). Wrap in ASSERT_NO_FATAL_FAILURE.
    void openAndPlay(wxPoint& row)
    {
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(playFirstLiveInput(row));
    }
    // Kills the program and forgets its log, for a second run in the same home.
    void endRun()
    {
        kill(program_, SIGKILL);
        waitpid(program_, nullptr, 0);
        program_ = 0;
        std::filesystem::remove(home_ + "/state/Zentil/Morvane/log.txt");
    }
    // The list's first row, below its column titles.
    static constexpr int kListRowTop = 27, kListRowHeight = 18;
    wxPoint firstRow() const { return wxPoint(page_.x + 30, page_.y + kListRowTop + kListRowHeight / 2); }
    // Deletes the first row from its menu: "Edit Mapping...", then "Delete Mapping...". Wrap in
    // ASSERT_NO_FATAL_FAILURE.
    void deleteFirstRow()
    {
        const wxPoint row = firstRow();
        x("xdotool mousemove " + std::to_string(row.x) + " " + std::to_string(row.y) + " click 3");
        // The menu covers the selected row from 3 pixels right of and below the pointer.
        int rgb[3] = {};
        ASSERT_TRUE(shows(
            wxPoint(row.x + 60, row.y + 6),
            [](const int* c) { return brightness(c) > 0xC0 && c[2] < c[0] + 0x20; }, rgb))
            << "no menu: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
        click(row.x + 90, row.y + 41);
        EXPECT_TRUE(firstRowHasText(false)) << "the deleted row stays\n" << log();
    }
    // The file browser shows the remembered file selected; it goes onto the empty cell 11, which
    // then shows the file's red picture.
    void dropSelectedFileOnAnEmptyCell()
    {
        wxPoint row;
        ASSERT_TRUE(selectedRow(row)) << "no selected row in the file browser\n" << log();
        const wxPoint cell = cellCentre(bank(), 10);
        ASSERT_NO_FATAL_FAILURE(dragOntoEmptyCell(row, cell));
        int rgb[3] = {};
        EXPECT_TRUE(shows(
            cell, [](const int* c) { return c[0] > 0xA0 && c[1] < 0x60 && c[2] < 0x60; }, rgb))
            << rgb[0] << "," << rgb[1] << "," << rgb[2] << "\n"
            << log();
    }
};
} // namespace

TEST_F(BrowserWindowTest, AFileAndThenAnEffectDraggedFromTheBrowsersFillACell)
{
    const std::string media = home_ + "/media", picture = media + "/red still.png";
    std::filesystem::create_directories(media);
    RunCommand("convert -size 160x120 xc:red '" + picture + "'");
    rememberPath(picture);
    ASSERT_NO_FATAL_FAILURE(open());

    ASSERT_NO_FATAL_FAILURE(dropSelectedFileOnAnEmptyCell());
    wxPoint row;
    int rgb[3] = {};

    // The effect browser: its first category is selected by a click, its first effect by the
    // arrow key, and that effect is dragged onto the same cell.
    ASSERT_TRUE(showBrowserPage("Effects")) << log();
    ASSERT_TRUE(chooseFirstEntry(row)) << "no selected effect\n" << log();
    const wxRect target = cellPicture(bank(), 10);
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
    keep("browser-drops.png");
}

// A movie in a container the table of file types only lately knew, a VP9 and Opus ".webm", goes
// from the file browser onto a cell like any other movie, and the cell shows its picture: the
// browser refused to drag it.
TEST_F(BrowserWindowTest, AWebmMovieDraggedFromTheFileBrowserFillsACell)
{
    const std::string media = home_ + "/media", movie = media + "/red clip.webm";
    std::filesystem::create_directories(media);
    ASSERT_EQ(0, RunCommand("ffmpeg -v error -y -f lavfi -i color=c=red:size=160x120:rate=25:duration=2 "
                            "-f lavfi -i sine=frequency=440:duration=2:sample_rate=48000 -c:v libvpx-vp9 "
                            "-deadline realtime -cpu-used 8 -c:a libopus '" +
                            movie + "'"));
    rememberPath(movie);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(dropSelectedFileOnAnEmptyCell());
    keep("browser-webm.png");
}

TEST_F(BrowserWindowTest, TheMatrixBankStripShowsTheBankItsButtonsChoose)
{
    ASSERT_NO_FATAL_FAILURE(open());
    Rect bank3, previous;
    ASSERT_TRUE(parseRect(log(), "ID_MATRIX_BANK_3", bank3)) << log();
    ASSERT_TRUE(parseRect(log(), "ID_MATRIX_BANK_PREVIOUS", previous)) << log();
    // Bank 1's fourth cell holds the amber gradient; the same cell of bank 3 is empty.
    const wxPoint amber = cellCentre(bank(), 3);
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

TEST_F(BrowserWindowTest, TheVisualLibraryShowsTheProjectsMediaWithTheirThumbnails)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Wide enough for every browser tab and for the whole rows.
    ASSERT_NO_FATAL_FAILURE(widenBrowser(300));
    Rect visuals;
    for (int i = 0; i < 200 && !(parseRect(log(), "Visuals tab", visuals) && visuals.w > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(visuals.w, 0) << log();
    click(visuals);
    ASSERT_TRUE(waitForShownPage("Visuals")) << log();

    // The demo's media in the order the project loads them, one 58-pixel row each, the thumbnail
    // 5 pixels in: the test pattern's red bar at its left, the pink around the Mandelbrot set, the
    // dark field of Life, the amber gradient and the green plasma.
    const struct
    {
        const char* name;
        int dx;
        bool (*looks)(const int*);
    } rows[] = {
        {"Test Pattern", 7, [](const int* c) { return c[0] > 0xA0 && c[1] < 0x60 && c[2] < 0x60; }},
        {"Mandelbrot", 7, [](const int* c) { return c[0] > 0xA0 && c[2] > 0xA0 && c[1] < 0xA0; }},
        {"Life", 37, [](const int* c) { return brightness(c) < 0x30; }},
        {"Amber Gradient", 37, [](const int* c) { return c[0] > c[2] + 0x30 && brightness(c) < 0xC0; }},
        {"Plasma", 37, [](const int* c) { return c[1] > c[0] && c[1] > c[2]; }},
    };
    int rgb[3] = {};
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        const int top = page_.y + 58 * static_cast<int>(i);
        if (std::string(rows[i].name) == "Life")
        {
            // A dark field with a few live cells, wherever the snapshot's frame put them: the mean
            // of a box around the point.
            bool dark = false;
            for (int k = 0; k < 60 && !dark; ++k, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
                dark = meanColour(shot("rows.png"), page_.x + rows[i].dx - 12, top + 17, 24, 24, rgb) &&
                       rows[i].looks(rgb);
            EXPECT_TRUE(dark) << rows[i].name << ": " << rgb[0] << "," << rgb[1] << "," << rgb[2];
        }
        else
            EXPECT_TRUE(shows(wxPoint(page_.x + rows[i].dx, top + 29), rows[i].looks, rgb))
                << rows[i].name << ": " << rgb[0] << "," << rgb[1] << "," << rgb[2] << "\n"
                << log();
        // Beyond the four lines of text the row is white, and a grey line closes it.
        const std::string png = shot("rows.png");
        ASSERT_TRUE(pixel(png, page_.x + 300, top + 29, rgb));
        EXPECT_GT(brightness(rgb), 0xF0) << rows[i].name;
        bool line = false;
        for (int dy = 55; dy <= 59 && !line; ++dy)
            line =
                pixel(png, page_.x + 300, top + dy, rgb) && brightness(rgb) > 0xA0 && brightness(rgb) < 0xE0;
        EXPECT_TRUE(line) << rows[i].name;
    }
    // No sixth row: the list is white below the five.
    ASSERT_TRUE(pixel(shot("rows.png"), page_.x + 37, page_.y + 58 * 5 + 29, rgb));
    EXPECT_GT(brightness(rgb), 0xF0);
    keep("visual-library.png");
}

TEST_F(BrowserWindowTest, AVisualRemovedFromItsRowsMenuLeavesListAndCellAndUndoBringsItBack)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(widenBrowser(300));
    Rect visuals;
    for (int i = 0; i < 200 && !(parseRect(log(), "Visuals tab", visuals) && visuals.w > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(visuals.w, 0) << log();
    click(visuals);
    ASSERT_TRUE(waitForShownPage("Visuals")) << log();
    bank_ = placeOf("matrix bank", bank_);

    // The plasma: the fifth row, and cell 5 of bank 1.
    const wxPoint thumbnail(page_.x + 37, page_.y + 58 * 4 + 29), cell = cellCentre(bank_, 4);
    auto isPlasma = [](const int* c) { return c[1] > c[0] && c[1] > c[2]; };
    auto isGone = [](const int* c) { return brightness(c) > 0xF0; };
    auto isEmpty = [](const int* c) { return brightness(c) < 0x40; };
    int rgb[3] = {};
    ASSERT_TRUE(shows(thumbnail, isPlasma, rgb)) << rgb[0] << "," << rgb[1] << "," << rgb[2];
    ASSERT_TRUE(shows(cell, isPlasma, rgb)) << rgb[0] << "," << rgb[1] << "," << rgb[2];

    // A picture cannot de-interlace: the row's menu holds "Remove" alone, under the pointer.
    const wxPoint row(page_.x + 200, thumbnail.y);
    x("xdotool mousemove " + std::to_string(row.x) + " " + std::to_string(row.y) + " click 3");
    ASSERT_TRUE(shows(
        wxPoint(row.x + 60, row.y + 10),
        [](const int* c) { return brightness(c) > 0xC0 && c[2] < c[0] + 0x20; }, rgb))
        << "no menu: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    click(row.x + 40, row.y + 12);
    EXPECT_TRUE(shows(thumbnail, isGone, rgb)) << "the row stays\n" << log();
    EXPECT_TRUE(shows(cell, isEmpty, rgb)) << "the cell keeps the visual\n" << log();

    // One undo step brings both back.
    x("xdotool key ctrl+z");
    EXPECT_TRUE(shows(thumbnail, isPlasma, rgb)) << rgb[0] << "," << rgb[1] << "," << rgb[2] << "\n" << log();
    EXPECT_TRUE(shows(cell, isPlasma, rgb)) << rgb[0] << "," << rgb[1] << "," << rgb[2];
}

TEST_F(BrowserWindowTest, AKeyLearnedOnAControlIsListedAndItsMenuDeletesIt)
{
    ASSERT_NO_FATAL_FAILURE(open());
    Rect blackout;
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    // Learning keys turns the browser to the mapping list, empty for the demo project.
    x("xdotool key ctrl+shift+k");
    ASSERT_TRUE(waitForShownPage("Mappings")) << log();
    ASSERT_TRUE(parseRect(log(), "browser page", page_)) << log();
    ASSERT_TRUE(firstRowHasText(false)) << "the demo project has no mapping";

    // A click chooses the blackout button, a key press assigns the key to it.
    click(blackout);
    x("xdotool sleep 0.5 key q");
    ASSERT_TRUE(firstRowHasText(true)) << "the learned key is not listed\n" << log();

    // While learning, the control that takes the focus has its row selected: another control
    // first (it has no row), then the blackout button again.
    const wxPoint row = firstRow();
    Rect bank3;
    ASSERT_TRUE(parseRect(log(), "ID_MATRIX_BANK_3", bank3)) << log();
    click(bank3);
    x("xdotool sleep 0.5");
    click(blackout);
    wxPoint selected;
    ASSERT_TRUE(selectedRow(selected)) << "the control's row is not selected\n" << log();
    EXPECT_NEAR(selected.y, row.y, kListRowHeight);

    ASSERT_NO_FATAL_FAILURE(deleteFirstRow());

    // Learning again lists what the project holds: the mapping is gone from it.
    x("xdotool key ctrl+shift+k");
    ASSERT_TRUE(waitForShownPage("Files")) << log();
    x("xdotool key ctrl+shift+k");
    ASSERT_TRUE(waitForShownPage("Mappings")) << log();
    EXPECT_TRUE(firstRowHasText(false)) << log();
}

TEST_F(BrowserWindowTest, AMidiNoteLearnedOnAControlIsListedAndItsMenuDeletesIt)
{
    // A MIDI controller outside the program: notes appended to a file that the virtual MIDI
    // backend plays as its source "Feed".
    const std::string feed = home_ + "/midi-feed.txt";
    env_.push_back("MRV_MIDI_BACKEND=virtual");
    env_.push_back("MRV_MIDI_VIRTUAL_FEED=" + feed);
    ASSERT_NO_FATAL_FAILURE(open());
    Rect blackout;
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    x("xdotool key ctrl+shift+m");
    ASSERT_TRUE(waitForShownPage("Mappings")) << log();
    ASSERT_TRUE(parseRect(log(), "browser page", page_)) << log();
    ASSERT_TRUE(firstRowHasText(false)) << "the demo project has no mapping";

    // A click chooses the blackout button, a note assigns itself to it. On a loaded machine the
    // note may come before the click was handled: it is played again until a row shows.
    click(blackout);
    bool listed = false;
    for (int attempt = 0; attempt < 3 && !listed; ++attempt)
    {
        std::ofstream(feed, std::ios::app) << "90 3c 7f\n80 3c 00\n";
        listed = firstRowHasText(true);
    }
    // Learning MIDI, the list shows the MIDI mappings only: the row is the note's.
    ASSERT_TRUE(listed) << "the learned note is not listed\n" << log();
    ASSERT_NO_FATAL_FAILURE(deleteFirstRow());
}

TEST_F(BrowserWindowTest, AMidiInputThePreferencesTurnOffIsLeftOff)
{
    env_.push_back("MRV_MIDI_BACKEND=virtual");
    env_.push_back("MRV_MIDI_VIRTUAL_FEED=" + home_ + "/midi-feed.txt");
    preferences("INACTIVEMIDIDEVICES=\"Feed\"");
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(waitForLog("MIDI: the input \"Feed\" is turned off in the preferences", 10)) << log();
}

TEST_F(BrowserWindowTest, TheMappingListFollowsTheMenuEntryThatMapsTheSelectedLayer)
{
    // The demo project with a key on layer 2's next-effect control, a numbered layer's parameter.
    const std::string utf8 = home_ + "/demo-utf8.lx", project = home_ + "/Demo Mixer.lx";
    RunCommand(std::string("iconv -f UTF-16 -t UTF-8 '") + MRV_DEMO_PROJECT + "' > '" + utf8 + "'");
    std::string text = ReadWholeFile(utf8);
    const std::string empty = "<NODEMAPPINGLIST />";
    const std::size_t mappings = text.find(empty);
    ASSERT_NE(mappings, std::string::npos) << "the demo project maps nothing";
    text.replace(mappings, empty.size(),
                 "<NODEMAPPINGLIST><NODEMAPPING TARGET=\"/layer/2/NEXTEFFECT\" CHANNEL=\"keyboard:0:W\" "
                 "RANGE=\"0.000000,1.000000,1.000000\"/></NODEMAPPINGLIST>");
    std::ofstream(utf8, std::ios::binary) << text;
    RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + project + "'");
    ASSERT_NO_FATAL_FAILURE(open(project));
    Rect menuBar;
    ASSERT_TRUE(parseRect(log(), "menu bar", menuBar)) << log();

    // Mixer mode, each layer mapped by its number: the mapping is listed.
    x("xdotool key ctrl+shift+k");
    ASSERT_TRUE(waitForShownPage("Mappings")) << log();
    ASSERT_TRUE(parseRect(log(), "browser page", page_)) << log();
    ASSERT_TRUE(firstRowHasText(true)) << "the project's mapping is not listed\n" << log();

    // "Mappings Act on the Selected Layer", the Mode menu's sixth entry (rows 25 pixels high, the
    // separator after "Live Mode" takes none): the numbered layer's parameter no longer acts, and
    // the list leaves it out; chosen again, back. The pointer goes to the middle of the entry.
    const int title = menuBar.x + 106, entry = menuBar.cy() + 6 * 25;
    for (const bool listed : {false, true})
    {
        // A loaded machine may lose the click on the title: it is clicked again until the menu's
        // light box shows below it, where the window's toolbar is dark.
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt)
        {
            x("xdotool mousemove " + std::to_string(title) + " " + std::to_string(menuBar.cy()) + " click 1");
            int rgb[3] = {};
            shown = shows(
                wxPoint(title + 90, menuBar.cy() + 25), [](const int* c) { return brightness(c) > 0xC0; },
                rgb, 12);
        }
        ASSERT_TRUE(shown) << "the Mode menu did not open";
        x("xdotool mousemove " + std::to_string(title + 40) + " " + std::to_string(entry) +
          " sleep 0.3 click 1");
        EXPECT_TRUE(firstRowHasText(listed)) << (listed ? "chosen again" : "chosen") << "\n" << log();
    }
}

// A capture card (the in-process test-pattern card) is listed under Sources > Live Inputs; dragged
// from there onto an empty cell and played, its moving pattern fills the master output.
TEST_F(BrowserWindowTest, ACaptureCardDraggedFromTheSourcesOntoACellPlaysOnTheMaster)
{
    env_.push_back("MRV_CARD_BACKEND=pattern");
    env_.push_back("MRV_CARD_PATTERN_DEVICES=Pattern Card");
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(waitForLog("inserting video input device: Pattern Card 00", 10)) << log();
    Rect master;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();

    wxPoint row;
    ASSERT_NO_FATAL_FAILURE(playFirstLiveInput(row));
    // The pattern's bars scroll: the middle of the output goes through several colours.
    EXPECT_TRUE(masterMoves()) << "the card's picture does not move on the master\n" << log();
    keep("card-playing.png");

    // The card's menu offers its two connections (it finds its modes by itself): the second one
    // is chosen.
    ASSERT_NO_FATAL_FAILURE(openCardMenu(row));
    keep("card-menu.png");
    click(row.x + 60, row.y + 34);
    EXPECT_TRUE(waitForLog("Camera Pattern Card 00 takes its picture from HDMI In", 10)) << log();
}

// A card that does not detect its input's format offers its display modes in its menu: the one
// chosen while the card plays restarts it in that mode, and the next run of the program captures
// in it again.
TEST_F(BrowserWindowTest, ADisplayModeChosenInACardsMenuIsUsedAndKeptForTheNextRun)
{
    env_.push_back("MRV_CARD_BACKEND=pattern");
    env_.push_back("MRV_CARD_PATTERN_DEVICES=Pattern Card");
    env_.push_back("MRV_CARD_PATTERN_DETECTION=0");
    wxPoint row;
    const auto playTheCard = [&](const char* when) { ASSERT_NO_FATAL_FAILURE(openAndPlay(row)) << when; };
    ASSERT_NO_FATAL_FAILURE(playTheCard("first run"));
    EXPECT_TRUE(waitForLog("Camera Pattern Card 00 captures in NTSC, 4:2:2", 10)) << log();

    // SDI In, HDMI In, a separator, then the modes: NTSC, PAL, HD 720p 50.
    x("xdotool mousemove " + std::to_string(row.x) + " " + std::to_string(row.y) + " click 3");
    int rgb[3] = {};
    ASSERT_TRUE(shows(
        wxPoint(row.x + 60, row.y + 34), [](const int* c) { return brightness(c) > 0xC0; }, rgb))
        << "no menu";
    keep("card-modes.png");
    x("xdotool key --delay 150 Down Down Down Down Down Return");
    ASSERT_TRUE(waitForLog("Camera Pattern Card 00 captures in HD 720p 50, 4:2:2", 10)) << log();
    const std::string settings = home_ + "/config/Morvane/Morvane_settings.xml";
    const std::string utf8 = home_ + "/settings-read.xml";
    RunCommand("iconv -f UTF-16 -t UTF-8 '" + settings + "' > '" + utf8 + "'");
    // The mode's code 'hp50' as its bytes in memory order.
    EXPECT_NE(ReadWholeFile(utf8).find("KEY=\"cam:Pattern Card 00:decklinkmode\" DATA=\"30357068\""),
              std::string::npos)
        << ReadWholeFile(utf8);

    endRun();
    ASSERT_NO_FATAL_FAILURE(playTheCard("second run"));
    EXPECT_TRUE(waitForLog("Camera Pattern Card 00 captures in HD 720p 50, 4:2:2", 10)) << log();
}

// A card with an SDI and an analogue input (the test-pattern card given a composite input, which
// does not detect its standard) plays on the master in NTSC on its SDI input; "Composite In"
// chosen in its menu leaves it the standards only (NTSC, PAL): "PAL" chosen while it plays
// restarts the capture at 720 x 576, and the next run of the program, with a card that comes up on
// its SDI input again, captures in PAL on "Composite In".
TEST_F(BrowserWindowTest, AnAnalogueCardsStandardChosenInItsMenuIsUsedAndKeptForTheNextRun)
{
    env_.push_back("MRV_CARD_BACKEND=pattern");
    env_.push_back("MRV_CARD_PATTERN_DEVICES=Pattern Card");
    env_.push_back("MRV_CARD_PATTERN_INPUTS=sdi,composite");
    env_.push_back("MRV_CARD_PATTERN_DETECTION=0");
    wxPoint row;
    const auto playTheCard = [&](const char* when) { ASSERT_NO_FATAL_FAILURE(openAndPlay(row)) << when; };
    ASSERT_NO_FATAL_FAILURE(playTheCard("first run"));
    EXPECT_TRUE(waitForLog("Camera Pattern Card 00 captures in NTSC, 4:2:2, 720 x 480", 10)) << log();
    EXPECT_TRUE(masterMoves()) << "the card's picture does not move on the master\n" << log();

    // Its two connections, then, past the separator, the modes the SDI input carries.
    ASSERT_NO_FATAL_FAILURE(openCardMenu(row));
    EXPECT_TRUE(waitForLog(
        "Menu of Pattern Card 00: SDI In, Composite In, NTSC, PAL, HD 720p 50, HD 1080i 50, HD 1080p 25\n",
        10))
        << log();
    x("xdotool key --delay 150 Down Down Return");
    ASSERT_TRUE(waitForLog("Camera Pattern Card 00 takes its picture from Composite In", 10)) << log();
    // The composite input carries only the standards.
    ASSERT_NO_FATAL_FAILURE(openCardMenu(row));
    keep("analogue-card-menu.png");
    EXPECT_TRUE(waitForLog("Menu of Pattern Card 00: SDI In, Composite In, NTSC, PAL\n", 10)) << log();
    x("xdotool key --delay 150 Down Down Down Down Return");
    ASSERT_TRUE(waitForLog("Camera Pattern Card 00 captures in PAL, 4:2:2, 720 x 576", 10)) << log();
    EXPECT_TRUE(masterMoves()) << "the card's picture does not move in PAL\n" << log();
    keep("analogue-card-pal.png");

    endRun();
    ASSERT_NO_FATAL_FAILURE(playTheCard("second run"));
    EXPECT_TRUE(waitForLog("Camera Pattern Card 00 takes its picture from Composite In", 10)) << log();
    EXPECT_TRUE(waitForLog("Camera Pattern Card 00 captures in PAL, 4:2:2, 720 x 576", 10)) << log();
    EXPECT_TRUE(masterMoves()) << "the card's picture does not move in the second run\n" << log();
    keep("analogue-card-second-run.png");
    // The menu offers the composite input's standards: the card is on it.
    ASSERT_NO_FATAL_FAILURE(openCardMenu(row));
    keep("analogue-card-second-run-menu.png");
    EXPECT_TRUE(waitForLog("Menu of Pattern Card 00: SDI In, Composite In, NTSC, PAL\n", 10)) << log();
    x("xdotool key Escape");
}
