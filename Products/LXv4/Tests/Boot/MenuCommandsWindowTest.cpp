// The main window's menus driven as a user would: new from a mapping template (or cancelled), open
// through the file chooser, save as, save of an untitled project, the recent projects, the question
// before quitting with unsaved changes and each of its answers, the Edit menu's labels after the
// focus, undo and redo from the menu, the mode switches, the help entries and the preferences; and
// with the output fullscreen, Quit on two displays and the dialog commands on one.
#include "WindowSession.h"

#include "Testing/AtomicWrite.h"

#include <fstream>
#include <sys/stat.h>

using namespace windowtest;

namespace
{
class MenuCommandsWindowTest : public MorvaneWindowTest
{
protected:
    void SetUp() override
    {
        MorvaneWindowTest::SetUp();
        if (IsSkipped())
            return;
        project_ = home_ + "/demo.lx";
        std::filesystem::copy_file(MRV_DEMO_PROJECT, project_);
        std::filesystem::create_directories(home_ + "/projects");
    }

    void start()
    {
        ASSERT_NO_FATAL_FAILURE(openProject(project_));
        ASSERT_TRUE(parseRect(log(), "menu bar", menuBar_)) << log();
        ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
        ASSERT_TRUE(parseRect(log(), "master preview", master_)) << log();
    }

    // "Quit": below the recent projects the File menu lists (the window logs how many).
    int quitEntry() const
    {
        const std::string text = log();
        const std::size_t at = text.rfind("]Recent projects in the File menu: ");
        return 8 + (at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 35));
    }
    // The cell's context menu: "Clear Cell" (an undoable edit that marks the project modified).
    void clearCell(int index)
    {
        const wxPoint p = cellCentre(bank_, index);
        x("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
          " mousedown 3 sleep 0.8 mouseup 3 sleep 0.5 key Down key Down sleep 0.2 key Return sleep 0.5");
    }
    // Whether a cell shows a picture (the demo's test pattern) or is dark, once it settles.
    bool cellLit(int index, bool lit)
    {
        const wxPoint p = cellCentre(bank_, index);
        int rgb[3];
        for (int i = 0; i < 40; ++i)
        {
            if (pixel(shot("cell.png"), p.x, p.y, rgb) && (brightness(rgb) > 0x40) == lit)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }
    bool exited(int seconds, int& status)
    {
        for (int i = 0; i < seconds * 20; ++i)
        {
            if (waitpid(program_, &status, WNOHANG) == program_)
            {
                program_ = 0;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    static long long modified(const std::string& file)
    {
        struct stat s;
        return stat(file.c_str(), &s) == 0
                   ? static_cast<long long>(s.st_mtim.tv_sec) * 1000000000LL + s.st_mtim.tv_nsec
                   : -1;
    }

    // Writes the demo as `project` with one of its media files listed in the library and on its
    // cell from a folder that is gone. Wrap in ASSERT_NO_FATAL_FAILURE.
    void movedMedia(const std::string& project, const std::string& file)
    {
        const std::string media = std::filesystem::path(MRV_DEMO_PROJECT).parent_path().string() + "/Media/";
        const std::string utf8 = home_ + "/utf8.lx", gone = home_ + "/gone/" + file;
        RunCommand(std::string("iconv -f UTF-16 -t UTF-8 '") + MRV_DEMO_PROJECT + "' > '" + utf8 + "'");
        std::string text = ReadWholeFile(utf8);
        for (std::size_t at; (at = text.find(media + file)) != std::string::npos;)
            text.replace(at, (media + file).size(), gone);
        const std::size_t library = text.find("<LIBRARY />");
        ASSERT_NE(library, std::string::npos);
        text.replace(library, 11, "<LIBRARY><FILE PATH=\"" + gone + "\" /></LIBRARY>");
        std::ofstream(utf8, std::ios::binary | std::ios::trunc) << text;
        RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + project + "'");
    }

    std::string project_;
    Rect bank_, master_;
};
} // namespace

TEST_F(MenuCommandsWindowTest, SaveAsNewOpenAndTheQuestionBeforeQuitting)
{
    if (system("command -v xclip >/dev/null") != 0)
        GTEST_SKIP() << "xclip is not installed";
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string saved = home_ + "/projects/name.lx";

    // Save As with a name without extension writes "name.lx".
    choose(FileMenu, 4);
    answerFileChooser(home_ + "/projects/name", "]Project saved to " + saved);
    ASSERT_TRUE(waitForLog("]Project saved to " + saved, 10)) << log();
    ASSERT_TRUE(std::filesystem::is_regular_file(saved));
    EXPECT_EQ(RunCommand("xmllint --noout '" + saved + "'"), 0);
    EXPECT_NE(title().find("name.lx - Morvane"), std::string::npos) << title();

    // New: nothing to save, so no question, but the choice of a mapping template. Cancelled, the
    // project stays open and plays on.
    choose(FileMenu, 1);
    ASSERT_TRUE(waitForWindow("New Project from a Mapping Template", 15)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x("xdotool key Escape");
    ASSERT_TRUE(waitForLog("]No mapping template chosen", 10)) << log();
    ASSERT_TRUE(waitForWindow("name.lx - Morvane", 10)) << title();
    EXPECT_EQ(log().find("]New project"), std::string::npos) << log();
    EXPECT_TRUE(cellLit(0, true)) << "the open project's cell";
    // New again, the first template taken (Return): the untitled project has empty cells.
    choose(FileMenu, 1);
    ASSERT_TRUE(waitForWindow("New Project from a Mapping Template", 15)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x("xdotool key Return");
    ASSERT_TRUE(waitForLog("]New project", 10)) << log();
    EXPECT_NE(log().find("]Mapping template Empty chosen"), std::string::npos) << log();
    EXPECT_TRUE(waitForWindow("Untitled - Morvane", 10)) << title();
    EXPECT_TRUE(cellLit(0, false));
    // Save of the untitled project asks for a file too, and adds ".lx".
    const std::string fresh = home_ + "/projects/fresh.lx";
    choose(FileMenu, 3);
    answerFileChooser(home_ + "/projects/fresh", "]Project saved to " + fresh);
    ASSERT_TRUE(waitForLog("]Project saved to " + fresh, 10)) << log();
    EXPECT_TRUE(waitForWindow("fresh.lx - Morvane", 10)) << title();

    // Open through the chooser, the path typed: the next heartbeat opens it.
    choose(FileMenu, 2);
    answerFileChooser(saved, "]Project " + saved + " opened");
    ASSERT_TRUE(waitForLog("]Project " + saved + " opened", 15)) << log();
    EXPECT_TRUE(cellLit(0, true));

    // The second recent project ("2. " and its path, below the templates) is the one before:
    // twice, and the two swap.
    choose(FileMenu, 9);
    ASSERT_TRUE(waitForLog("]Project " + fresh + " opened", 15)) << log();
    EXPECT_TRUE(cellLit(0, false));
    choose(FileMenu, 9);
    for (int i = 0; i < 300 && CountOccurrences(log(), "]Project " + saved + " opened") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(CountOccurrences(log(), "]Project " + saved + " opened"), 2) << log();
    EXPECT_TRUE(cellLit(0, true));

    // An edit, then Quit: Cancel keeps the program running with the edit.
    clearCell(0);
    ASSERT_TRUE(cellLit(0, false));
    const long long before = modified(saved);
    choose(FileMenu, quitEntry());
    ASSERT_TRUE(waitForWindow("Zentil Morvane", 15)) << "the question\n" << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x("xdotool key Escape");
    int status = -1;
    EXPECT_FALSE(exited(3, status)) << log();
    EXPECT_EQ(log().find("]Closing the application"), std::string::npos);
    EXPECT_EQ(modified(saved), before);

    // Quit again and Yes: the project is saved to its file and the program ends.
    choose(FileMenu, quitEntry());
    ASSERT_TRUE(waitForWindow("Zentil Morvane", 15)) << "the question\n" << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x("xdotool key alt+y");
    ASSERT_TRUE(exited(30, status)) << log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
    EXPECT_NE(modified(saved), before) << log();
    EXPECT_NE(log().find("]Project saved to " + saved), log().rfind("]Project saved to " + saved));

    // The saved edit is there at the next start; another edit and Quit with No leaves the file.
    // The log of the first run goes: the second start waits for its own lines, and the cells are
    // read once the lit one shows.
    std::filesystem::remove(home_ + "/state/Zentil/Morvane/log.txt");
    project_ = saved;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(cellLit(3, true)) << log();
    EXPECT_TRUE(cellLit(0, false)) << "the cleared cell was saved";
    clearCell(3);
    ASSERT_TRUE(cellLit(3, false));
    const long long kept = modified(saved);
    choose(FileMenu, quitEntry());
    ASSERT_TRUE(waitForWindow("Zentil Morvane", 15)) << "the question\n" << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x("xdotool key alt+n");
    ASSERT_TRUE(exited(30, status)) << log();
    EXPECT_EQ(modified(saved), kept);
}

TEST_F(MenuCommandsWindowTest, EditMenuFollowsTheFocusAndUndoesAndRedoesTheLastEdit)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Nothing edited yet, the focus on no bank: nothing to undo and no clipboard entries.
    x("xdotool mousemove " + std::to_string(master_.cx()) + " " + std::to_string(master_.cy()) + " click 1");
    std::string state = menuState(EditMenu);
    EXPECT_NE(state.find("[Nothing to Undo] off [Nothing to Redo] off"), std::string::npos) << state;
    EXPECT_NE(state.find("[Cut] [Copy] [Paste] off"), std::string::npos) << state;

    // A cell cleared from its menu: the matrix has the focus, with that cell.
    ASSERT_TRUE(cellLit(0, true));
    clearCell(0);
    ASSERT_TRUE(cellLit(0, false));
    state = menuState(EditMenu);
    EXPECT_NE(state.find("[Undo (Reset Cell)] [Nothing to Redo] off"), std::string::npos) << state;
    EXPECT_NE(state.find("[Cut Cell] [Copy Cell] [Paste Cell]"), std::string::npos) << state;
    EXPECT_EQ(state.find(" off", state.find("[Cut Cell]")), std::string::npos) << state;

    // Undo from the menu brings the picture back; redo clears it again.
    choose(EditMenu, 1);
    EXPECT_TRUE(cellLit(0, true)) << log();
    state = menuState(EditMenu);
    EXPECT_NE(state.find("[Nothing to Undo] off [Redo (Reset Cell)]"), std::string::npos) << state;
    choose(EditMenu, 2);
    EXPECT_TRUE(cellLit(0, false)) << log();
    state = menuState(EditMenu);
    EXPECT_NE(state.find("[Undo (Reset Cell)] [Nothing to Redo] off"), std::string::npos) << state;
}

// The Edit entries' shortcuts follow what can be done when they are typed, not what the menu showed
// when it was last open: there the focus was on no bank and nothing could be undone.
TEST_F(MenuCommandsWindowTest, EditShortcutsRunWhateverTheMenuShowedWhenItLastOpened)
{
    ASSERT_NO_FATAL_FAILURE(start());
    x("xdotool mousemove " + std::to_string(master_.cx()) + " " + std::to_string(master_.cy()) + " click 1");
    const std::string state = menuState(EditMenu);
    ASSERT_NE(state.find("[Nothing to Undo] off [Nothing to Redo] off [Cut] [Copy] [Paste] off"),
              std::string::npos)
        << state;

    // The cell clicked has the focus; its shortcut cuts it, and undo brings it back.
    ASSERT_TRUE(cellLit(0, true));
    const wxPoint cell = cellCentre(bank_, 0);
    x("xdotool mousemove " + std::to_string(cell.x) + " " + std::to_string(cell.y) +
      " click 1 sleep 0.5 key ctrl+x");
    EXPECT_TRUE(cellLit(0, false)) << log();
    x("xdotool key ctrl+z");
    EXPECT_TRUE(cellLit(0, true)) << log();
    EXPECT_TRUE(waitForLog("]Undo (Cut Cell)", 5)) << log();
}

TEST_F(MenuCommandsWindowTest, ModeMenuSwitchesBetweenMixerAndLive)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Rect mixer, live;
    ASSERT_TRUE(parseRect(log(), "ID_MODE_MIXER", mixer)) << log();
    ASSERT_TRUE(parseRect(log(), "ID_MODE_LX", live)) << log();
    // The lit switch is the theme's orange (much more red than blue), the other one grey; the
    // window paints a little after it is laid out.
    auto shows = [this, &mixer, &live](bool mixerMode, const char* name)
    {
        auto lit = [](const std::string& png, const Rect& r)
        {
            int rgb[3] = {0, 0, 0};
            return pixel(png, r.x + 4, r.cy(), rgb) && rgb[0] > rgb[2] + 0x60;
        };
        for (int i = 0; i < 40; ++i)
        {
            const std::string png = shot(name);
            if (lit(png, mixer) == mixerMode && lit(png, live) == !mixerMode)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    };
    // Both modes show the keyboard banks, each in its own place; the layer strips with their
    // previews are a mixer's column, and without them the live mode's matrix is wider. The last
    // layout line after the latest switch into the mode, once it shows that (the panes settle a
    // little after the switch).
    Rect mixerMatrix;
    auto panes = [this, &mixerMatrix](const char* mode, bool mixerMode)
    {
        const std::string what = std::string("]Application mode ") + mode;
        for (int i = 0; i < 300; ++i)
        {
            const std::string text = log();
            const std::size_t at = text.rfind(what);
            const std::size_t line = text.rfind("]Layout: ");
            Rect keys, matrix;
            if (at != std::string::npos && line != std::string::npos && line > at &&
                parseRect(text, "keyboard bank", keys) && keys.w > 100 && keys.h > 40 &&
                parseRect(text, "matrix bank", matrix))
            {
                const bool previews = text.find("layer preview 1 at", line) != std::string::npos;
                if (mixerMode && previews)
                {
                    mixerMatrix = matrix;
                    return true;
                }
                if (!mixerMode && !previews && matrix.w > mixerMatrix.w + 100)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    EXPECT_TRUE(shows(true, "mixer-mode.png"));
    EXPECT_TRUE(panes("mixer", true)) << log();
    keep("mode-mixer.png");

    choose(ModeMenu, 2);
    ASSERT_TRUE(waitForLog("]Application mode live", 10)) << log();
    EXPECT_TRUE(shows(false, "live-mode.png"));
    EXPECT_TRUE(panes("live", false)) << log();
    keep("mode-live.png");

    choose(ModeMenu, 1);
    EXPECT_TRUE(shows(true, "mixer-again.png")) << log();
    EXPECT_TRUE(panes("mixer", true)) << log();

    // The entry of the mode already set, and a switch refused while MIDI is learned, leave the
    // menu's checks on the mode that stays (the toolkit flips a chosen check entry itself).
    const std::string mixerChecked = " [Mixer Mode] on [Live Mode] off [Edit Midi Mapping] ";
    choose(ModeMenu, 1);
    EXPECT_EQ(menuState(ModeMenu, "]Menu checks:"),
              mixerChecked + "off [Edit Keyboard Mapping] off [Edit OSC Mapping] off");
    const std::string learning = mixerChecked + "on [Edit Keyboard Mapping] off [Edit OSC Mapping] off";
    choose(ModeMenu, 3);
    ASSERT_EQ(menuState(ModeMenu, "]Menu checks:"), learning);
    choose(ModeMenu, 2);
    ASSERT_TRUE(waitForWindow("Zentil Morvane", 10)) << log();
    x("xdotool key Return");
    EXPECT_EQ(menuState(ModeMenu, "]Menu checks:"), learning);
    EXPECT_TRUE(shows(true, "mixer-kept.png")) << log();
    choose(ModeMenu, 3);
}

TEST_F(MenuCommandsWindowTest, MappingTemplateSavedFromTheMenuLoadsOnlyAfterYes)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // A new template: its name and description typed over the fields' placeholders, the dialog's
    // Save button by its mnemonic.
    choose(FileMenu, 7);
    ASSERT_TRUE(waitForWindow("Save Mapping Template", 15)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x("xdotool key Tab sleep 0.3 type --delay 30 'Friday set'");
    x("xdotool sleep 0.3 key Tab sleep 0.3 type --delay 30 'Two banks'");
    keep("mapping-template-save.png");
    x("xdotool sleep 0.3 key alt+s");
    ASSERT_TRUE(waitForLog("]Mapping template Friday set saved", 10)) << log();

    // Loading asks first: No loads nothing, Yes loads the chosen template.
    const std::regex kLoaded(R"(\]Mapping template (?!library loaded).* loaded)");
    for (const char* answer : {"alt+n", "alt+y"})
    {
        choose(FileMenu, 6);
        ASSERT_TRUE(waitForWindow("Load Mapping Template", 15)) << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        x("xdotool key Return");
        ASSERT_TRUE(waitForWindow("Zentil Morvane", 15)) << "the question\n" << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        x(std::string("xdotool key ") + answer);
        if (std::string(answer) == "alt+n")
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            EXPECT_FALSE(std::regex_search(log(), kLoaded)) << "No loads nothing";
        }
    }
    // The template selected when the dialog opens (the library's first).
    bool loaded = false;
    for (int i = 0; i < 40 && !loaded; ++i)
    {
        loaded = std::regex_search(log(), kLoaded);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(loaded) << log();
}

// The template chooser's context menu exports the selected template; a file the user agreed to
// replace in the file chooser is replaced.
TEST_F(MenuCommandsWindowTest, TheTemplateChooserExportsOverAFileTheUserAgreedToReplace)
{
    const std::string exported = home_ + "/projects/export.lxt";
    std::ofstream(exported) << "<MAPPINGTEMPLATELIBRARY VERSION=\"2\"><MAPPINGTEMPLATE NAME=\"Old\" "
                               "DESCRIPTION=\"o\" APPLICATIONMODE=\"1\" MATRIXLAYOUT=\"NORMAL\" "
                               "KEYBOARDLAYOUT=\"NORMAL\" MATRIXWIDTH=\"8\" MATRIXHEIGHT=\"4\" "
                               "MAPONLYSELECTEDLAYER=\"0\"/></MAPPINGTEMPLATELIBRARY>\n";
    ASSERT_NO_FATAL_FAILURE(start());
    choose(FileMenu, 6);
    ASSERT_TRUE(waitForWindow("Load Mapping Template", 15)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string id = CaptureOutput("DISPLAY=" + server_->Name() + " xdotool getactivewindow");
    Rect chooser;
    ASSERT_TRUE(geometryOf(id.substr(0, id.find('\n')), chooser)) << id;
    // A right click on the list leaves the first template selected; "Export.." is the third entry.
    x("xdotool mousemove " + std::to_string(chooser.x + 80) + " " + std::to_string(chooser.y + 60) +
      " click 3 sleep 0.8 key Down sleep 0.15 key Down sleep 0.15 key Down sleep 0.15 key Return");
    ASSERT_NO_FATAL_FAILURE(pasteIntoFileChooser(exported));
    // The file chooser asks before replacing: Replace.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    keep("template-export-replace.png");
    x("xdotool key alt+r");
    ASSERT_TRUE(waitForLog("]Mapping template Empty exported to " + exported, 10)) << log();
    EXPECT_EQ(CaptureOutput("xmllint --xpath 'string(/MAPPINGTEMPLATELIBRARY/MAPPINGTEMPLATE/@NAME)' '" +
                            exported + "'"),
              "Empty\n");
    x("xdotool key Escape");
}

TEST_F(MenuCommandsWindowTest, QuitIsRefusedWhileTheOutputIsFullscreenOnTheOtherDisplay)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Rect blackout;
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    // The fullscreen toggle sits right of the blackout button.
    const std::string full = "xdotool mousemove " + std::to_string(blackout.cx() + blackout.w + 3) + " " +
                             std::to_string(blackout.cy()) + " click 1";
    x(full);
    ASSERT_TRUE(waitForLog("]Output fullscreen (engine running)", 20)) << log();

    // The output covers the second display only: Quit tells why it refuses, and the program runs on.
    choose(FileMenu, quitEntry());
    ASSERT_TRUE(waitForWindow("Zentil Morvane", 15)) << "the refusal\n" << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x("xdotool key Return");
    int status = -1;
    EXPECT_FALSE(exited(2, status));
    EXPECT_EQ(log().find("]Closing the application"), std::string::npos);

    // Back in the window, Quit closes (nothing was changed, so nothing is asked).
    ASSERT_TRUE(waitForWindow("demo.lx - Morvane", 10));
    x(full);
    ASSERT_TRUE(waitForLog("]Output in the window (engine running)", 20)) << log();
    choose(FileMenu, quitEntry());
    ASSERT_TRUE(exited(30, status)) << log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The View menu's area entries: the matrix hidden and shown again, extracted into its own window
// and docked again, its entries' labels following each time.
TEST_F(MenuCommandsWindowTest, ViewMenuHidesShowsExtractsAndDocksTheMatrix)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(cellLit(0, true));
    const std::string docked =
        " [Hide Matrix] [Extract Matrix] [Hide Keyboard] [Extract Keyboard] [Hide Browser]";
    EXPECT_EQ(menuState(ViewMenu, "]Menu areas:"), docked);
    auto floating = [this]() { return windowShown("^Matrix Banks$"); };

    choose(ViewMenu, 2);
    EXPECT_TRUE(cellLit(0, false)) << "the matrix is hidden";
    EXPECT_EQ(menuState(ViewMenu, "]Menu areas:"),
              " [Show Matrix] [Extract Matrix] off [Hide Keyboard] [Extract Keyboard] [Hide Browser]");
    choose(ViewMenu, 2);
    EXPECT_TRUE(cellLit(0, true)) << "the matrix is back in its place";
    EXPECT_EQ(menuState(ViewMenu, "]Menu areas:"), docked);

    choose(ViewMenu, 3);
    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i)
    {
        shown = floating();
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(shown) << "the matrix in its own window\n" << log();
    keep("matrix-extracted.png");
    EXPECT_EQ(menuState(ViewMenu, "]Menu areas:"),
              " [Hide Matrix] [Dock Matrix] [Hide Keyboard] [Extract Keyboard] [Hide Browser]");
    choose(ViewMenu, 3);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i)
    {
        gone = !floating();
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(gone) << log();
    EXPECT_TRUE(cellLit(0, true)) << "docked again in its place";
    EXPECT_EQ(menuState(ViewMenu, "]Menu areas:"), docked);
}

// The keyboard area hidden while it is in a window of its own leaves the screen: the main window
// does not take it back (the area was shown there again, with the menu and toggle saying hidden).
TEST_F(MenuCommandsWindowTest, KeyboardHiddenFromItsOwnWindowLeavesTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Rect keys;
    ASSERT_TRUE(parseRect(log(), "keyboard bank", keys)) << log();
    // A white key, near the bottom of the keyboard.
    auto whiteKey = [this, &keys](bool seen)
    {
        for (int i = 0; i < 40; ++i)
        {
            int rgb[3];
            if (pixel(shot("keys.png"), keys.x + 12, keys.y + keys.h - 8, rgb) &&
                (brightness(rgb) > 0xA0) == seen)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    };
    ASSERT_TRUE(whiteKey(true));

    choose(ViewMenu, 6);
    bool floating = false;
    for (int i = 0; i < 100 && !floating; ++i)
    {
        floating = windowShown("^Keyboard Banks$");
        if (!floating)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(floating) << log();
    ASSERT_EQ(menuState(ViewMenu, "]Menu areas:"),
              " [Hide Matrix] [Extract Matrix] [Hide Keyboard] [Dock Keyboard] [Hide Browser]");

    choose(ViewMenu, 5);
    EXPECT_EQ(menuState(ViewMenu, "]Menu areas:"),
              " [Hide Matrix] [Extract Matrix] [Show Keyboard] [Extract Keyboard] off [Hide Browser]");
    EXPECT_TRUE(whiteKey(false)) << "the keyboard is hidden";
    keep("keyboard-hidden-from-its-window.png");
    choose(ViewMenu, 5);
    EXPECT_TRUE(whiteKey(true)) << "and shown again in its place";
}

// The bank's menu (a right click beside its cells): "Rename bank..." opens on the bank's name, all
// of it selected, so that typing replaces it; Escape changes nothing, Return renames through an
// undoable command, and the tab and the saved project show the new name.
TEST_F(MenuCommandsWindowTest, BankRenamedFromItsMenuShowsOnItsTabAndInTheSavedProject)
{
    ASSERT_NO_FATAL_FAILURE(start());
    MatrixLayout layout;
    layout.Compute(8, 2, bank_.w, bank_.h);
    wxPoint beside(-1, -1);
    // High enough for the menu to open below the pointer.
    for (int py = bank_.h / 3; py > 0 && beside.x < 0; py -= 3)
        for (int px : {2, bank_.w - 3, bank_.w / 2})
            if (layout.HitTest(wxPoint(px, py)) < 0)
            {
                beside = wxPoint(px, py);
                break;
            }
    ASSERT_GE(beside.x, 0) << "no place beside the cells";
    // The first right click after the window came up may only activate it: the menu (light, below
    // and right of the pointer) is waited for and asked again.
    auto rename = [&](const std::string& keys)
    {
        const int px = bank_.x + beside.x, py = bank_.y + beside.y;
        bool menu = false;
        for (int attempt = 0; attempt < 3 && !menu; ++attempt)
        {
            x("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) + " sleep 0.3 click 3");
            int rgb[3];
            menu = shows(
                wxPoint(px + 10, py + 8), [](const int c[3]) { return brightness(c) > 0xC0; }, rgb, 8);
        }
        ASSERT_TRUE(menu) << "the bank's menu did not open";
        // Its first entry, "Rename bank...".
        x("xdotool mousemove " + std::to_string(px + 60) + " " + std::to_string(py + 15) +
          " sleep 0.4 click 1");
        ASSERT_TRUE(waitForWindow("Rename Bank", 15)) << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        x("xdotool " + keys);
    };
    ASSERT_NO_FATAL_FAILURE(rename("key Escape"));
    ASSERT_TRUE(waitForWindow("demo.lx - Morvane", 10)) << title();
    std::string state = menuState(EditMenu);
    EXPECT_NE(state.find("[Nothing to Undo] off"), std::string::npos) << "Cancel renames nothing: " << state;

    ASSERT_NO_FATAL_FAILURE(rename("type --delay 40 'Opening set  '"));
    keep("bank-rename.png");
    x("xdotool key Return");
    ASSERT_TRUE(waitForWindow("demo.lx - Morvane", 10)) << title();
    state = menuState(EditMenu);
    EXPECT_NE(state.find("[Undo (Rename Bank)]"), std::string::npos) << state;
    keep("bank-renamed.png");
    choose(FileMenu, 3);
    ASSERT_TRUE(waitForLog("]Project saved to " + project_, 10)) << log();
    const std::string saved = CaptureOutput("iconv -f UTF-16 -t UTF-8 '" + project_ + "'");
    // The matrix's first bank, its name as typed (the keyboard's first bank follows).
    const std::size_t renamed = saved.find("<NAME name=\"Opening set  \" />");
    EXPECT_NE(renamed, std::string::npos) << "the name as typed";
    EXPECT_LT(renamed, saved.find("<NAME name=\"Bank 1\" />"));
}

// View > Matrix Size...: the size asked, then the question; No keeps the matrix, Yes gives the
// banks 4 x 2 cells.
TEST_F(MenuCommandsWindowTest, MatrixSizeFromTheViewMenuAsksFirstAndThenResizesTheBanks)
{
    ASSERT_NO_FATAL_FAILURE(start());
    for (const char* answer : {"alt+n", "alt+y"})
    {
        choose(ViewMenu, 4);
        ASSERT_TRUE(waitForWindow("Matrix Size", 15)) << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        x("xdotool key ctrl+a type 4");
        x("xdotool key Tab key ctrl+a type 2");
        x("xdotool sleep 0.2 key Return");
        ASSERT_TRUE(waitForWindow("Zentil Morvane", 15)) << "the question\n" << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        x(std::string("xdotool key ") + answer);
        if (std::string(answer) == "alt+n")
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            EXPECT_EQ(log().find("]Matrix size: "), std::string::npos) << "No keeps the matrix";
            EXPECT_TRUE(cellLit(0, true));
        }
    }
    ASSERT_TRUE(waitForLog("]Matrix size: 4 x 2", 10)) << log();
    // The first cell, four to a row now, is twice as wide: its picture reaches where the second
    // cell of eight was.
    MatrixLayout four;
    four.Compute(4, 2, bank_.w, bank_.h);
    const wxRect first = four.CellRect(0);
    // Four to a row: the fifth cell's picture (the demo's fifth) opens the second row, and where the
    // first of eight was is beside the grid now.
    int rgb[3];
    const wxRect fifth = four.CellRect(4);
    const wxPoint fifthCentre(bank_.x + fifth.x + fifth.width / 2,
                              bank_.y + fifth.y + (fifth.height - MatrixLayout::kStripHeight) / 2);
    EXPECT_TRUE(shows(
        fifthCentre, [](const int c[3]) { return brightness(c) > 0x20; }, rgb))
        << log();
    const wxPoint firstOfEight = cellCentre(bank_, 0);
    EXPECT_LT(four.HitTest(wxPoint(firstOfEight.x - bank_.x, firstOfEight.y - bank_.y)), 0);
    EXPECT_TRUE(shows(
        firstOfEight, [](const int c[3]) { return brightness(c) < 0x40; }, rgb));
    EXPECT_GT(fifth.y, first.y) << "a second row";
    keep("matrix-4x2.png");
}

// Help > About Morvane: the picture beside the full title with version, the revision and the build
// date.
TEST_F(MenuCommandsWindowTest, AboutShowsThePictureBesideTheText)
{
    ASSERT_NO_FATAL_FAILURE(start());
    choose(HelpMenu, 7);
    ASSERT_TRUE(waitForWindow("About Morvane", 15)) << log();
    ASSERT_TRUE(waitForLog("]About dialog (", 10)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::string window = CaptureOutput("DISPLAY=" + server_->Name() + " xdotool getactivewindow");
    Rect g;
    ASSERT_TRUE(geometryOf(window.substr(0, window.find('\n')), g));
    const std::string text = log();
    const std::string line = text.substr(text.rfind("]About dialog ("));
    std::smatch picture, label;
    ASSERT_TRUE(std::regex_search(
        line, picture, std::regex("picture" + std::string(R"( at \[x:(\d+), y:(\d+), w:(\d+), h:(\d+)\])"))));
    ASSERT_TRUE(std::regex_search(
        line, label, std::regex("text" + std::string(R"( at \[x:(\d+), y:(\d+), w:(\d+), h:(\d+)\])"))));
    const std::string png = shot("about.png");
    keep(png, "about.png");
    int rgb[3];
    // The picture is the dark side bar.
    ASSERT_TRUE(
        meanColour(png, g.x + std::stoi(picture[1]) + 10, g.y + std::stoi(picture[2]) + 10, 40, 40, rgb));
    EXPECT_LT(brightness(rgb), 0x40) << "the side bar picture";
    EXPECT_GT(std::stoi(picture[3]), 80);
    // The text: dark letters on the light dialog, in its first lines.
    const int tx = g.x + std::stoi(label[1]), ty = g.y + std::stoi(label[2]);
    int background[3];
    ASSERT_TRUE(pixel(png, tx + std::stoi(label[3]) - 2, ty + std::stoi(label[4]) - 2, background));
    ASSERT_TRUE(meanColour(png, tx, ty, std::min(std::stoi(label[3]), 120), 14, rgb));
    EXPECT_LT(brightness(rgb), brightness(background) - 10) << "letters where the title is";
    EXPECT_NE(text.find("Build from commit "), std::string::npos);
    x("xdotool key Return");
    EXPECT_TRUE(waitForWindow("demo.lx - Morvane", 10)) << title();
}

// A project whose media file was moved asks for it: Locate takes the file from where it went and the
// cell that shows it plays it. Opening a second such project and pressing Cancel abandons that load:
// the message comes alone, the splash gone, and the window is left with an empty, untitled project.
TEST_F(MenuCommandsWindowTest, MovedMediaAreAskedForAndCancelAbandonsTheLoad)
{
    if (system("command -v xclip >/dev/null") != 0)
        GTEST_SKIP() << "xclip is not installed";
    const std::string media = std::filesystem::path(MRV_DEMO_PROJECT).parent_path().string() + "/Media/";
    std::filesystem::create_directories(home_ + "/moved");
    std::filesystem::copy_file(media + "Plasma.png", home_ + "/moved/Plasma.png");
    // The demo with its plasma picture from a folder that is gone; the second project misses another
    // picture.
    ASSERT_NO_FATAL_FAILURE(movedMedia(project_, "Plasma.png"));
    const std::string second = home_ + "/projects/second.lx";
    ASSERT_NO_FATAL_FAILURE(movedMedia(second, "Amber Gradient.png"));

    program_ = spawn({MRV_PROGRAM, project_}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(waitForWindow("Missing File", 60)) << log();
    keep("missing-file.png");
    ASSERT_TRUE(pressUntil("alt+l", "Missing File", "Locate file Plasma.png", 15)) << log();
    const std::string answer = home_ + "/answer.txt";
    std::ofstream(answer, std::ios::trunc) << home_ + "/moved/Plasma.png";
    x("xclip -selection clipboard -i '" + answer + "' >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    x("xdotool key ctrl+a sleep 0.2 key ctrl+v sleep 0.8 key Return");
    if (!waitForLog("demo.lx opened", 10))
        x("xdotool key Return");
    ASSERT_TRUE(waitForLog("demo.lx opened", 30)) << log();
    ASSERT_TRUE(waitForLayoutAfter("demo.lx opened", 30)) << log();
    ASSERT_TRUE(parseRect(log(), "menu bar", menuBar_)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
    EXPECT_NE(log().find("]The missing file " + home_ + "/gone/Plasma.png is taken from " + home_ +
                         "/moved/Plasma.png"),
              std::string::npos)
        << log();
    // The fifth cell shows the located picture.
    int rgb[3];
    EXPECT_TRUE(shows(
        cellCentre(bank_, 4), [](const int c[3]) { return brightness(c) > 0x20; }, rgb))
        << log();
    keep("located.png");

    choose(FileMenu, 2);
    answerFileChooser(second, "]Load project " + second);
    ASSERT_TRUE(waitForWindow("Missing File", 30)) << log();
    ASSERT_TRUE(pressUntil("alt+c", "Missing File", "Zentil Morvane", 15)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    keep("load-cancelled.png");
    // One window of that title: the message; the splash of the load has gone.
    EXPECT_EQ(findWindows("--onlyvisible --name '^Zentil Morvane$'").size(), 1u);
    x("xdotool key Return");
    EXPECT_EQ(log().find("second.lx opened"), std::string::npos);
    // The first project was reset for the load: the window holds an empty, untitled project, and a
    // save asks for a file instead of writing the empty project over the first one.
    EXPECT_TRUE(waitForWindow("Untitled - Morvane", 15)) << title();
    const std::string before = ReadWholeFile(project_);
    // The window takes the pointer again once the message has gone.
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !asked; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (openMenu(FileMenu))
        {
            x("xdotool key Escape");
            choose(FileMenu, 3);
            asked = waitForWindow("Choose a file", 10);
        }
    }
    EXPECT_TRUE(asked) << title();
    x("xdotool key Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ReadWholeFile(project_), before);
}

// At the question for a moved file the keys keep the project: Escape skips the file, and Return
// answers the question the box asks (Locate: the file chooser, which closed without a file leaves
// the file skipped); the project opens with its other cells. A click on Cancel still abandons the
// load.
TEST_F(MenuCommandsWindowTest, ReturnAndEscapeAtAMissingFileKeepTheProject)
{
    if (system("command -v xclip >/dev/null") != 0)
        GTEST_SKIP() << "xclip is not installed";
    ASSERT_NO_FATAL_FAILURE(movedMedia(project_, "Plasma.png"));
    const std::string second = home_ + "/projects/second.lx";
    ASSERT_NO_FATAL_FAILURE(movedMedia(second, "Amber Gradient.png"));
    // Waits for the question of a load, shown and laid out (it logs where its buttons are).
    const auto asked = [this](int before)
    {
        if (!waitForWindow("Missing File", 60))
            return false;
        for (int i = 0; i < 150; ++i)
        {
            if (CountOccurrences(log(), "]Missing File dialog (") > before)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    // Waits for the project's window: its title and its first cell's picture.
    const auto opened = [this](const std::string& name)
    {
        ASSERT_TRUE(waitForLog(name + " opened", 30)) << log();
        ASSERT_TRUE(waitForLayoutAfter(name + " opened", 30)) << log();
        ASSERT_TRUE(parseRect(log(), "menu bar", menuBar_)) << log();
        ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
        EXPECT_TRUE(waitForWindow(name + " - Morvane", 15)) << title();
        EXPECT_TRUE(cellLit(0, true)) << "the project's first cell";
    };

    program_ = spawn({MRV_PROGRAM, project_}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(asked(0)) << log();
    // The toolkit draws the focus only once it was moved by the keys: there and back shows it.
    x("xdotool key Tab sleep 0.2 key shift+Tab sleep 0.3");
    keep("missing-file-focus.png");
    ASSERT_TRUE(pressUntil("Escape", "Missing File", "demo.lx - Morvane", 30)) << log();
    ASSERT_NO_FATAL_FAILURE(opened("demo.lx"));
    EXPECT_TRUE(cellLit(4, false)) << "the skipped picture's cell";

    int shown = CountOccurrences(log(), "]Missing File dialog (");
    choose(FileMenu, 2);
    ASSERT_NO_FATAL_FAILURE(answerFileChooser(second, "]Load project " + second));
    ASSERT_TRUE(asked(shown)) << log();
    ASSERT_TRUE(pressUntil("Return", "Missing File", "Locate file Amber Gradient.png", 15)) << log();
    ASSERT_TRUE(pressUntil("Escape", "Locate file Amber Gradient.png", "second.lx - Morvane", 30)) << log();
    ASSERT_NO_FATAL_FAILURE(opened("second.lx"));
    EXPECT_EQ(log().find("]The missing file "), std::string::npos) << "nothing was located\n" << log();

    shown = CountOccurrences(log(), "]Missing File dialog (");
    choose(FileMenu, 2);
    ASSERT_NO_FATAL_FAILURE(answerFileChooser(project_, "]Load project " + project_));
    ASSERT_TRUE(asked(shown)) << log();
    const std::vector<std::string> box = findWindows("--onlyvisible --name '^Missing File$'");
    ASSERT_FALSE(box.empty()) << log();
    ASSERT_TRUE(clickDialogPart("Missing File dialog", box.front(), "cancel")) << log();
    ASSERT_TRUE(waitForWindow("Zentil Morvane", 15)) << log();
    x("xdotool key Return");
    EXPECT_TRUE(waitForWindow("Untitled - Morvane", 15)) << title();
}

// Files that cannot be opened, from File > Open (a project cut in the middle, random bytes, a file
// that cannot be read) and from the recent projects (a project that became a folder): the message
// comes alone, and once it is answered nothing of the load is left on screen, where the splash of
// the first load stood over the cells: a click on a cell there triggers it.
TEST_F(MenuCommandsWindowTest, AFileThatCannotBeOpenedLeavesNothingOverTheCells)
{
    if (system("command -v xclip >/dev/null") != 0)
        GTEST_SKIP() << "xclip is not installed";
    const std::string cut = home_ + "/projects/cut.lx", noise = home_ + "/projects/noise.lx",
                      unreadable = home_ + "/projects/unreadable.lx";
    {
        const std::string whole = ReadWholeFile(project_);
        ASSERT_GT(whole.size(), 20000u);
        std::ofstream(cut, std::ios::binary) << whole.substr(0, 20000);
    }
    ASSERT_EQ(RunCommand("head -c 30000 /dev/urandom > '" + noise + "'"), 0);
    // Read permissions do not hold for root: there the file reads as the kernel refuses a read.
    if (geteuid() == 0)
        std::filesystem::create_symlink("/proc/self/mem", unreadable);
    else
    {
        std::ofstream(unreadable) << "<Morvane/>";
        std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    }
    ASSERT_NO_FATAL_FAILURE(start());
    // The splash stands in the middle of the first screen (1400 x 900): a cell with a picture there.
    int cell = -1;
    for (int i = 0; i < 8 && cell < 0; ++i)
    {
        const wxPoint p = cellCentre(bank_, i);
        if (p.x > 500 + 10 && p.x < 900 - 10 && p.y > 300 + 10 && p.y < 600 - 10 && cellLit(i, true))
            cell = i;
    }
    ASSERT_GE(cell, 0) << "no lit cell under the middle of the screen";
    auto shownByName = [this](const std::string& name)
    { return static_cast<int>(findWindows("--onlyvisible --name '^" + name + "$'").size()); };
    const std::string folder = project_;
    const struct
    {
        const char* what;
        std::string path;
        const char* logged;
    } cases[] = {
        {"cut", cut, "]Error: the project "},
        {"random", noise, "]Error: the project "},
        {"unreadable", unreadable, "]Error: the project "},
        {"folder", folder, "]The selected file could not be found: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = CountOccurrences(log(), c.logged + c.path);
        if (std::string(c.what) == "folder")
        {
            // The project opened at the start, first of the recent projects, is a folder now.
            std::filesystem::rename(project_, home_ + "/demo-moved.lx");
            std::filesystem::create_directory(project_);
            choose(FileMenu, 8);
        }
        else
        {
            choose(FileMenu, 2);
            answerFileChooser(c.path, c.logged + c.path);
        }
        for (int i = 0; i < 100 && CountOccurrences(log(), c.logged + c.path) == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_GT(CountOccurrences(log(), c.logged + c.path), before) << log();
        ASSERT_TRUE(waitForWindow("Zentil Morvane", 15)) << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        keep((std::string("unopened-") + c.what + ".png").c_str());
        EXPECT_EQ(shownByName("Zentil Morvane"), 1) << "the message alone";
        x("xdotool key Return");
        for (int i = 0; i < 40 && shownByName("Zentil Morvane") > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(shownByName("Zentil Morvane"), 0) << "no splash once the message is answered";
        keep((std::string("unopened-") + c.what + "-answered.png").c_str());
        // The cell under where the splash stood takes the click.
        EXPECT_TRUE(trigger(bank_, cell)) << log();
    }
}

// The help documents and the web pages open through the system's opener, each as one argument.
TEST_F(MenuCommandsWindowTest, HelpEntriesOpenTheirDocumentsAndPagesThroughTheSystemOpener)
{
    const std::string folder = home_ + "/opener", record = home_ + "/opened.txt";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(
        WriteScript(folder + "/xdg-open",
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + record + "'\n"));
    for (std::string& variable : env_)
        if (variable.rfind("PATH=", 0) == 0)
            variable = "PATH=" + folder + ":" + variable.substr(5);
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string bin = std::filesystem::path(MRV_PROGRAM).parent_path().string();
    const struct
    {
        int entry;
        std::string opened;
    } entries[] = {
        {1, bin + "/Documentation/Morvane/Documentation.pdf"},
        {4, bin + "/Documentation/Zentil Connect/Quickstart.pdf"},
        {5, "https://www.zentil.com/"},
    };
    std::string expected;
    for (const auto& e : entries)
    {
        choose(HelpMenu, e.entry);
        expected += e.opened + "\n";
        for (int i = 0; i < 100 && ReadWholeFile(record) != expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(ReadWholeFile(record), expected) << e.entry;
        // The build typesets the documents into the program folder: what the entry opens is there.
        if (e.opened.rfind(bin, 0) == 0)
        {
            EXPECT_EQ(ReadWholeFile(e.opened).substr(0, 5), "%PDF-") << e.opened;
        }
    }
}

// Preferences: once an OK has stored what the dialog shows (the audio driver and devices in use, say,
// over a file that names none), OK without a change restarts nothing; a change of what the engine
// reads (the pointer over the output) is stored and restarts the engine, the window then running on.
TEST_F(MenuCommandsWindowTest, PreferencesRestartTheEngineOnlyForAChangeItReads)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string restart = "]Preferences changed: the engine restarts";
    const std::string window = "xdotool search --name 'demo.lx - Morvane' windowfocus --sync";
    // The dialog by its X window, once it shows (it need not take the focus).
    auto dialogWindow = [this](int seconds)
    {
        for (int i = 0; i <= seconds * 10; ++i)
        {
            const std::vector<std::string> found = findWindows("--onlyvisible --name '^Preferences$'");
            if (!found.empty())
                return found.front();
            if (i < seconds * 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::string();
    };
    int restarts = 0;
    for (int round : {0, 1, 2})
    {
        const bool change = round == 2;
        // A shortcut typed while the window is busy may go astray: typed again until the dialog shows.
        std::string id;
        for (int attempt = 0; attempt < 3 && id.empty(); ++attempt)
        {
            x(window + " key ctrl+comma");
            id = dialogWindow(5);
        }
        ASSERT_FALSE(id.empty()) << log();
        if (change)
        {
            ASSERT_TRUE(clickDialogPart("Preferences dialog", id, "hide-cursor box")) << log();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(clickDialogPart("Preferences dialog", id, "ok")) << log();
        bool closed = false;
        for (int i = 0; i < 150 && !closed; ++i)
        {
            closed = dialogWindow(0).empty();
            if (!closed)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(closed) << "the dialog closed\n" << log();
        // The window logs a restart right after the dialog has gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        if (round == 0)
            restarts = CountOccurrences(log(), restart);
        if (round == 1)
        {
            EXPECT_EQ(CountOccurrences(log(), restart), restarts) << "OK without a change restarts nothing\n"
                                                                  << log();
        }
    }
    for (int i = 0; i < 150 && CountOccurrences(log(), restart) == restarts; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(CountOccurrences(log(), restart), restarts + 1) << log();
    const std::string stored = CaptureOutput("iconv -f UTF-16 -t UTF-8 '" + home_ +
                                             "/config/Morvane/Morvane_preferences.xml' 2>/dev/null");
    EXPECT_NE(stored.find("HIDECURSOR=\"1\""), std::string::npos) << stored;
    EXPECT_EQ(log().find("Error: the engine could not be started"), std::string::npos) << log();
}

namespace
{
// One screen only: a fullscreen output covers the window and any dialog it would open.
class OneDisplayMenuCommandsTest : public MenuCommandsWindowTest
{
protected:
    std::vector<std::string> screens() const override { return {"1400x900x24"}; }

    // The fullscreen switch, until the engine, which restarts after each switch, takes it.
    bool switchFullscreen(const std::string& click, const std::string& done)
    {
        const int before = CountOccurrences(log(), done);
        for (int i = 0; i < 10 && CountOccurrences(log(), done) == before; ++i)
        {
            x(click);
            for (int j = 0; j < 60 && CountOccurrences(log(), done) == before; ++j)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return CountOccurrences(log(), done) > before;
    }
};
} // namespace

TEST_F(OneDisplayMenuCommandsTest, FileCommandsDoNothingAndQuitIsSilentWhileTheOutputCoversTheOnlyDisplay)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Rect blackout;
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    const std::string full = "xdotool mousemove " + std::to_string(blackout.cx() + blackout.w + 3) + " " +
                             std::to_string(blackout.cy()) + " click 1";
    ASSERT_TRUE(switchFullscreen(full, "]Output fullscreen (engine running)")) << log();
    const long long saved = modified(project_);
    keep("one-display-fullscreen.png");

    // The commands come by their shortcuts, to the window under the output.
    const std::string window = "xdotool search --name 'demo.lx - Morvane' windowfocus --sync";
    const struct
    {
        const char* keys;
        const char* command;
    } commands[] = {
        {"ctrl+n", "New"},
        {"ctrl+o", "Open"},
        {"ctrl+s", "Save"},
        {"ctrl+shift+s", "Save As"},
        {"ctrl+comma", "Preferences"},
        {"ctrl+q", "Quit"},
    };
    for (const auto& c : commands)
    {
        // xdotool's search gives up when a window it walks goes away meanwhile (the engine's restart
        // replaces windows): the key is then pressed again.
        const std::string refused =
            std::string("]") + c.command + ": not while the output is fullscreen on the only display";
        bool seen = false;
        for (int attempt = 0; attempt < 3 && !seen; ++attempt)
        {
            x(window);
            x(std::string("xdotool key ") + c.keys);
            seen = waitForLog(refused, 10);
        }
        EXPECT_TRUE(seen) << c.keys << "\n" << log();
    }
    // Nothing was asked or shown, nothing saved, and the program runs on.
    for (const char* dialog :
         {"Choose a file", "New Project from a Mapping Template", "Preferences", "Zentil Morvane"})
        EXPECT_FALSE(windowShown(dialog)) << dialog;
    EXPECT_EQ(modified(project_), saved);
    EXPECT_EQ(log().find("]Project saved to"), std::string::npos) << log();
    int status = -1;
    EXPECT_FALSE(exited(1, status));
    EXPECT_EQ(log().find("]Closing the application"), std::string::npos);

    // Back in the window the same keys work again: Save writes the project, Quit closes.
    ASSERT_TRUE(switchFullscreen(window + " key ctrl+f", "]Output in the window (engine running)")) << log();
    x(window + " key ctrl+s");
    EXPECT_TRUE(waitForLog("]Project saved to " + project_, 10)) << log();
    x(window + " key ctrl+q");
    ASSERT_TRUE(exited(30, status)) << log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
