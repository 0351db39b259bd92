// The matrix of cells in the running program, as a performer uses it: the project's cells with
// their pictures, a click that plays one, a computer key mapped to a cell, a cell copied to the X
// clipboard and pasted back, crafted clipboard items, and files dropped from another program
// through XDND.
#include "DemoProjects.h"
#include "WindowSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>

using namespace windowtest;

namespace
{
// The project's text switched to live mode, where a cell's release fades its layer (in mixer mode
// the layers are locked and follow no cell).
bool toLiveMode(std::string& text)
{
    const std::string mixer = "MODE=\"MIXER\"";
    const std::size_t at = text.find(mixer);
    if (at == std::string::npos)
        return false;
    text.replace(at, mixer.size(), "MODE=\"LX\"");
    return true;
}

// The demo project in live mode with the key Q mapped to its fifth matrix cell ("Plasma").
std::string projectWithKeyMapping(const std::string& folder)
{
    return editedDemo(folder, "Mapped.lx",
                      [](std::string& text)
                      { return toLiveMode(text) && mapFifthCell(text, "KEYBOARD", "keyboard:keyboard:Q"); });
}

// The demo project in live mode with the matrix's "Plasma" cell also on the key of middle C
// (note 60) of the first keyboard bank.
std::string projectWithKeyboardCell(const std::string& folder)
{
    return editedDemo(folder, "Keys.lx",
                      [](std::string& text)
                      {
                          if (!toLiveMode(text))
                              return false;
                          const std::size_t name = text.find("\"Plasma\"");
                          const std::size_t keyboard = text.find("<BANKSET TYPE=\"1\"");
                          if (name == std::string::npos || keyboard == std::string::npos)
                              return false;
                          const std::size_t begin = text.rfind("<CELL>", name);
                          const std::size_t end = text.find("</CELL>", name);
                          if (begin == std::string::npos || end == std::string::npos)
                              return false;
                          const std::string cell = text.substr(begin, end + 7 - begin);
                          std::size_t key = keyboard;
                          for (int i = 0; i <= 60 && key != std::string::npos; ++i)
                              key = text.find("<CELL />", key + 1);
                          if (key == std::string::npos)
                              return false;
                          text.replace(key, 8, cell);
                          return true;
                      });
}

// The demo project with the OSC address "/cue/5" of the first OSC port mapped to its fifth
// matrix cell ("Plasma").
std::string projectWithOscMapping(const std::string& folder)
{
    return editedDemo(folder, "Osc.lx",
                      [](std::string& text) { return mapFifthCell(text, "OSC", "osc:0:/cue/5:"); });
}

// The bytes of a "ZelData" item: the type, the text's characters, a zero, each 32 bits.
std::string item(int type, const std::wstring& text)
{
    std::string bytes;
    const auto word = [&](uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
    };
    word(static_cast<uint32_t>(type));
    for (wchar_t c : text)
        word(static_cast<uint32_t>(c));
    word(0);
    return bytes;
}

std::wstring wideOf(const std::string& bytes, std::size_t from)
{
    std::wstring text;
    for (std::size_t i = from; i + 4 <= bytes.size(); i += 4)
    {
        const uint32_t c = static_cast<unsigned char>(bytes[i]) |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24;
        if (c == 0)
            break;
        text.push_back(static_cast<wchar_t>(c));
    }
    return text;
}

class CellGridWindowTest : public MorvaneWindowTest
{
protected:
    // Opens a project and waits for the output; the matrix bank's place on the screen.
    void open(const std::string& project)
    {
        ASSERT_NO_FATAL_FAILURE(openProject(project));
        ASSERT_TRUE(parseRect(log(), "master preview", master_)) << log();
        ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
    }
    // The project whose fifth cell plays on the OSC address "/cue/5", on a free OSC port (`port`)
    // that the program listens on. Wrap in ASSERT_NO_FATAL_FAILURE.
    void openWithOscMapping(int& port)
    {
        const std::string project = projectWithOscMapping(home_);
        ASSERT_FALSE(project.empty());
        port = freeUdpPort();
        ASSERT_GT(port, 0);
        preferences("OSCPORT=\"" + std::to_string(port) + "\"");
        open(project);
        ASSERT_TRUE(waitForLog("OSC: listening on port " + std::to_string(port), 10)) << log();
    }
    void mouseTo(int index) { at(cellCentre(bank(), index)); }
    // Files dragged from another program (the drag-source tool) and dropped onto a matrix cell.
    // Wrap in ASSERT_NO_FATAL_FAILURE.
    void dropFromAnotherProgram(const std::vector<std::string>& files, int cell)
    {
        std::string command = std::string("'") + MRV_DRAGSOURCE + "' --at 1300 20 --files";
        for (const std::string& f : files)
            command += " '" + f + "'";
        const std::string out = home_ + "/dragsource.txt";
        pid_t source = spawn({"sh", "-c", command}, env_, out);
        ASSERT_GT(source, 0);
        const auto said = [&](const char* what)
        { return ReadWholeFile(out).find(what) != std::string::npos; };
        const auto waitFor = [&](const char* what, int seconds)
        {
            for (int i = 0; i < seconds * 10 && !said(what); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return said(what);
        };
        waitFor("ready", 60);
        std::smatch ready;
        const std::string report = ReadWholeFile(out);
        ASSERT_TRUE(std::regex_search(report, ready, std::regex(R"(ready (\d+) (\d+) (\d+) (\d+))")))
            << report;
        const int sx = std::stoi(ready[1]) + std::stoi(ready[3]) / 2,
                  sy = std::stoi(ready[2]) + std::stoi(ready[4]) / 2;
        // Press on the source; once the source started its drag, straight onto cell 9, then small moves
        // inside it until the source says the window there takes the files, and the release. Every place
        // the window hears of is then inside cell 9, however late it answers: the toolkit drops where the
        // target last heard the pointer was, and drops nothing before the target's first answer.
        // A loaded machine may lose the first press before the source's window is ready: one more try.
        for (int attempt = 0; attempt < 2 && !said("pressed"); ++attempt)
        {
            x("xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy) +
              " sleep 0.3 mousedown 1");
            if (!waitFor("pressed", 20))
                x("xdotool mouseup 1");
        }
        ASSERT_TRUE(said("pressed")) << ReadWholeFile(out);
        const wxPoint target = cellCentre(bank(), cell);
        for (int i = 0; i < 120 && !said("over copy"); ++i)
            x("xdotool mousemove " + std::to_string(target.x + (i % 2) * 2) + " " + std::to_string(target.y) +
              " sleep 0.25");
        EXPECT_TRUE(said("over copy")) << ReadWholeFile(out);
        x("xdotool mouseup 1");
        waitFor("result", 30);
        EXPECT_NE(ReadWholeFile(out).find("result copy"), std::string::npos) << ReadWholeFile(out);
        kill(source, SIGKILL);
        waitpid(source, nullptr, 0);
    }
    void at(const wxPoint& p) { x("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    // A right press held past the menu delay, then, once the menu shows (it has the keyboard
    // then), its entries by the keyboard; false when no menu showed. The menu's white box covers
    // a point right of and below the pointer, on the dark matrix otherwise. The pointer rests on
    // the cell before the press, as a hand's would: the window loses a press that follows the
    // pointer's jump there right after an earlier menu closed, and the performer presses again.
    bool menuEntry(int cell, int downs)
    {
        const wxPoint c = cellCentre(bank(), cell), inMenu(c.x + 120, c.y + 12);
        const auto white = [](const int* rgb) { return rgb[0] > 0xF0 && rgb[1] > 0xF0 && rgb[2] > 0xF0; };
        int rgb[3];
        bool open = false;
        for (int attempt = 0; attempt < 2 && !open; ++attempt)
        {
            mouseTo(cell);
            x("xdotool sleep 0.3 mousedown 3 sleep 0.8 mouseup 3");
            open = shows(inMenu, white, rgb, 20);
        }
        if (!open)
            return false;
        std::string keys = "xdotool";
        for (int i = 0; i < downs; ++i)
            keys += " key Down";
        x(keys + " sleep 0.2 key Return");
        return shows(
            inMenu, [&](const int* c) { return !white(c); }, rgb, 40);
    }
    // The master preview's colour once it shows something.
    bool shown(int rgb[3])
    {
        for (int i = 0; i < 80; ++i)
        {
            if (pixel(shot("master.png"), master().cx(), master().cy(), rgb) && brightness(rgb) >= 0x20)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }

    std::string clipboard(const char* target)
    {
        return CaptureOutput("DISPLAY=" + server_->Name() + " timeout 10 xclip -selection clipboard -t " +
                             target + " -o 2>/dev/null");
    }
    // Another program's copy of `bytes` as a "ZelData" item, once that program serves it: xclip
    // takes the clipboard from a child it leaves behind, which a busy machine may run late, and until
    // then the clipboard's former owner answers a paste.
    bool offer(const std::string& bytes)
    {
        const std::string file = home_ + "/cell.bin";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        x("xclip -selection clipboard -t ZelData -i '" + file + "' >/dev/null 2>&1");
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(250)))
            if (clipboard("ZelData") == bytes)
                return true;
        return false;
    }

    // How many pixels of a box of the screen have the dark red of a lasting notice (the help is
    // black on white).
    int noticePixels(const Rect& r)
    {
        const std::string text =
            CaptureOutput("convert '" + shot("zone.png") + "' -crop " + std::to_string(r.w) + "x" +
                          std::to_string(r.h) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                          " +repage -colorspace sRGB -fx 'r>0.4&&g<0.3&&b<0.3&&r-g>0.3' -format "
                          "'%[fx:round(mean*w*h)]' info:");
        return std::atoi(text.c_str());
    }
    // Waits until the information zone at `zone` shows a lasting notice, or, with `shown` false,
    // shows none.
    bool showsNotice(const Rect& zone, bool shown, int seconds = 15)
    {
        for (int i = 0; i < seconds * 2; ++i)
        {
            const int red = noticePixels(zone);
            if (shown ? red > 50 : red < 5)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return false;
    }
    // Preferences > OK, the dialog opened from its shortcut. Wrap in ASSERT_NO_FATAL_FAILURE.
    void preferencesOk()
    {
        const int shown = CountOccurrences(log(), "]Preferences dialog (");
        std::vector<std::string> dialog;
        for (int attempt = 0; attempt < 4 && dialog.empty(); ++attempt)
        {
            x("xdotool search --name ' - Morvane' windowfocus --sync key ctrl+comma");
            for (int i = 0; i < 20 && dialog.empty(); ++i)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                dialog = findWindows("--onlyvisible --name '^Preferences$'");
            }
        }
        ASSERT_FALSE(dialog.empty()) << log();
        for (int i = 0; i < 100 && CountOccurrences(log(), "]Preferences dialog (") == shown; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(clickDialogPart("Preferences dialog", dialog.front(), "ok")) << log();
        for (int i = 0; i < 100 && !findWindows("--onlyvisible --name '^Preferences$'").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(findWindows("--onlyvisible --name '^Preferences$'").empty()) << "OK closed the dialog\n"
                                                                                 << log();
    }

    Rect master() const { return placeOf("master preview", master_); }
    Rect bank() const { return placeOf("matrix bank", bank_); }
    Rect master_, bank_;
};
} // namespace

TEST_F(CellGridWindowTest, MatrixShowsTheCellsPicturesAndAClickedCellPlays)
{
    open(MRV_DEMO_PROJECT);
    // The pictures: the amber gradient (cell 4) is reddish, the plasma (cell 5) green, an empty
    // cell (11) dark.
    int amber[3] = {0, 0, 0}, plasma[3] = {0, 0, 0}, empty[3] = {255, 255, 255};
    for (int i = 0; i < 60 && !(amber[0] > amber[2] + 0x30 && plasma[1] > plasma[0] + 0x10); ++i)
    {
        const std::string picture = shot("matrix.png");
        const wxPoint a = cellCentre(bank(), 3), p = cellCentre(bank(), 4), e = cellCentre(bank(), 10);
        pixel(picture, a.x, a.y, amber);
        pixel(picture, p.x, p.y, plasma);
        pixel(picture, e.x, e.y, empty);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_GT(amber[0], amber[2] + 0x30) << amber[0] << "," << amber[1] << "," << amber[2];
    EXPECT_GT(plasma[1], plasma[0] + 0x10) << plasma[0] << "," << plasma[1] << "," << plasma[2];
    EXPECT_LT(brightness(empty), 0x40);
    keep("matrix.png");

    // A click on the plasma's cell plays it: the master preview turns green.
    int rgb[3];
    EXPECT_TRUE(darkAt(master().cx(), master().cy(), rgb)) << "nothing plays yet: " << brightness(rgb);
    mouseTo(4);
    x("xdotool click 1");
    if (!waitForLog("Cell 5 of bank 1 triggered", 10))
        x("xdotool click 1");
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    ASSERT_TRUE(shown(rgb)) << log();
    EXPECT_GT(rgb[1], rgb[0]) << "the plasma's green: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    keep("matrix-playing.png");
}

TEST_F(CellGridWindowTest, AComputerKeyMappedToACellPlaysIt)
{
    const std::string project = projectWithKeyMapping(home_);
    ASSERT_FALSE(project.empty());
    open(project);
    int rgb[3];
    EXPECT_TRUE(darkAt(master().cx(), master().cy(), rgb)) << "nothing plays yet: " << brightness(rgb);
    // The window takes the keys once clicked (on an empty cell, which plays nothing).
    // The key held plays the cell, its release fades it out.
    mouseTo(10);
    x("xdotool click 1 sleep 0.3 keydown q");
    if (!waitForLog("Cell 5 of bank 1 triggered", 10))
        x("xdotool keyup q sleep 0.3 keydown q");
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    const bool plays = shown(rgb);
    x("xdotool keyup q");
    ASSERT_TRUE(plays) << log();
    EXPECT_GT(rgb[1], rgb[0]) << "the plasma's green: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    int after[3] = {255, 255, 255};
    for (int i = 0; i < 40 && brightness(after) >= 0x10; ++i)
    {
        pixel(shot("released.png"), master().cx(), master().cy(), after);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_LT(brightness(after), 0x10) << "faded out after the release";
}

// A MIDI keyboard outside the program (the virtual MIDI backend's file feed): the note of a key
// plays the keyboard bank's cell on that key, its release fades it out.
TEST_F(CellGridWindowTest, AMidiNotePlaysTheKeyboardBanksCellOnItsKey)
{
    const std::string project = projectWithKeyboardCell(home_);
    ASSERT_FALSE(project.empty());
    const std::string feed = home_ + "/midi-feed.txt";
    env_.push_back("MRV_MIDI_BACKEND=virtual");
    env_.push_back("MRV_MIDI_VIRTUAL_FEED=" + feed);
    open(project);
    int rgb[3];
    EXPECT_TRUE(darkAt(master().cx(), master().cy(), rgb)) << "nothing plays yet: " << brightness(rgb);
    // A loaded machine may hear the note before its inputs are open: played again until heard.
    for (int attempt = 0; attempt < 3 && !waitForLog("Key 60 of keyboard bank 1 triggered", attempt ? 10 : 0);
         ++attempt)
        std::ofstream(feed, std::ios::app) << "80 3c 00\n90 3c 7f\n";
    ASSERT_TRUE(waitForLog("Key 60 of keyboard bank 1 triggered", 10)) << log();
    ASSERT_TRUE(shown(rgb)) << log();
    EXPECT_GT(rgb[1], rgb[0]) << "the plasma's green: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    keep("keyboard-playing.png");
    std::ofstream(feed, std::ios::app) << "80 3c 00\n";
    int after[3] = {255, 255, 255};
    for (int i = 0; i < 40 && brightness(after) >= 0x10; ++i)
    {
        pixel(shot("released.png"), master().cx(), master().cy(), after);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_LT(brightness(after), 0x10) << "faded out after the release";
}

// An OSC sender outside the program (liblo's oscsend): the OSC port of the preferences listens
// from the start, and a message to a cell's mapped address plays the cell.
TEST_F(CellGridWindowTest, AnOscMessageToAMappedAddressPlaysItsCell)
{
    if (system("command -v oscsend >/dev/null") != 0)
        GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    int port = 0;
    ASSERT_NO_FATAL_FAILURE(openWithOscMapping(port));
    int rgb[3];
    EXPECT_TRUE(darkAt(master().cx(), master().cy(), rgb)) << "nothing plays yet: " << brightness(rgb);
    const std::string send = "oscsend 127.0.0.1 " + std::to_string(port) + " /cue/5 f 1.0";
    for (int attempt = 0; attempt < 3 && !waitForLog("Cell 5 of bank 1 triggered", attempt ? 5 : 0);
         ++attempt)
        x(send);
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    ASSERT_TRUE(shown(rgb)) << log();
    EXPECT_GT(rgb[1], rgb[0]) << "the plasma's green: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    keep("osc-playing.png");
}

// A second program started beside the show, of the same user and home (a double click on the
// launcher), after several others were: the show keeps its OSC port, which the second one says is
// held by the show, in a notice that lasts until it is clicked, and its log, beside which the
// second one writes its own.
TEST_F(CellGridWindowTest, ASecondProgramLeavesTheShowItsOscPortAndItsLog)
{
    if (system("command -v oscsend >/dev/null") != 0)
        GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    int port = 0;
    ASSERT_NO_FATAL_FAILURE(openWithOscMapping(port));
    const std::string folder = home_ + "/state/Zentil/Morvane/";
    const std::string showStart = log().substr(0, log().find('\n'));
    const auto secondLog = [&] { return ReadWholeFile(folder + "log-2.txt"); };
    const std::string held = "OSC: port " + std::to_string(port) + " is held by another Morvane (process " +
                             std::to_string(program_) + ")";

    // Earlier starts beside the show, each asking who holds the port, and ending by themselves.
    for (int start = 0; start < 6; ++start)
    {
        std::filesystem::remove(folder + "log-2.txt");
        const pid_t earlier =
            spawn({MRV_PROGRAM, MRV_DEMO_PROJECT, "-autoplay", "1"}, env_, home_ + "/earlier.txt");
        ASSERT_GT(earlier, 0);
        int status = -1;
        for (int i = 0; i < 1200 && waitpid(earlier, &status, WNOHANG) != earlier; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(WIFEXITED(status)) << secondLog();
        EXPECT_NE(secondLog().find(held), std::string::npos) << "start " << start << "\n" << secondLog();
    }

    std::filesystem::remove(folder + "log-2.txt");
    const pid_t second = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/second.txt");
    ASSERT_GT(second, 0);
    bool told = false;
    for (int i = 0; i < 1200 && !told; ++i)
    {
        told = secondLog().find("]Notice: OSC port " + std::to_string(port) +
                                " is held by another Morvane") != std::string::npos;
        if (!told)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The notice stays in the second program's information zone, where it is read and clicked.
    Rect zone;
    bool zoneShown = false;
    for (int i = 0; i < 600 && !zoneShown; ++i)
    {
        zoneShown = secondLog().find(" opened") != std::string::npos &&
                    parseRect(secondLog(), "information zone", zone);
        if (!zoneShown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(zoneShown) << secondLog();
    if (zoneShown)
    {
        x("xdotool mousemove " + std::to_string(zone.cx()) + " " + std::to_string(zone.cy()));
        EXPECT_TRUE(showsNotice(zone, true)) << secondLog();
        keep("osc-second-program.png");
        x("xdotool click 1");
        for (int i = 0; i < 100 && secondLog().find("]Notice put away") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NE(secondLog().find("]Notice put away"), std::string::npos) << secondLog();
        EXPECT_TRUE(showsNotice(zone, false)) << secondLog();
    }
    // Pressed while the second program runs, the cell of the show plays.
    const std::string send = "oscsend 127.0.0.1 " + std::to_string(port) + " /cue/5 f 1.0";
    for (int attempt = 0; attempt < 3 && !waitForLog("Cell 5 of bank 1 triggered", attempt ? 5 : 0);
         ++attempt)
        x(send);
    const bool played = waitForLog("Cell 5 of bank 1 triggered", 10);
    const std::string secondText = secondLog();
    kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
    EXPECT_TRUE(told) << secondText << ReadWholeFile(home_ + "/second.txt");
    EXPECT_TRUE(played) << log();
    EXPECT_NE(secondText.find(held), std::string::npos) << secondText;
    EXPECT_EQ(secondText.find("OSC: listening on port"), std::string::npos) << secondText;
    // The show's log is whole, where it was, and nothing of it went aside.
    const std::string showLog = log();
    EXPECT_EQ(showLog.substr(0, showLog.find('\n')), showStart);
    EXPECT_NE(showLog.find("Osc.lx opened"), std::string::npos) << showLog;
    EXPECT_EQ(ReadWholeFile(folder + "log.1.txt").find(showStart), std::string::npos);
}

// Another program has the OSC port (here the test itself): the window says so and names it, in a
// notice that comes back whenever the pointer's help is done; once that program has let the port
// go, Preferences > OK takes it and OSC plays the mapped cell.
TEST_F(CellGridWindowTest, APortAnotherProgramHasIsToldInTheWindowAndPreferencesOkTakesItOnceFree)
{
    if (system("command -v oscsend >/dev/null") != 0)
        GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    const std::string project = projectWithOscMapping(home_);
    ASSERT_FALSE(project.empty());
    // Not inherited by the program, which would hold it then.
    const int held = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof a;
    ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&a), &length), 0);
    const std::string port = std::to_string(ntohs(a.sin_port));
    std::string command;
    std::getline(std::ifstream("/proc/self/comm"), command);
    preferences("OSCPORT=\"" + port + "\"");
    ASSERT_NO_FATAL_FAILURE(open(project));
    const std::string notice = "]Notice: OSC port " + port + " is used by another program (" + command +
                               ", process " + std::to_string(getpid()) + ")";
    EXPECT_TRUE(waitForLog(notice, 10)) << log();

    Rect zone;
    ASSERT_TRUE(parseRect(log(), "information zone", zone)) << log();
    Rect blackout;
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    // Over a control its help shows; off it, the notice again.
    at(wxPoint(blackout.cx(), blackout.cy()));
    EXPECT_TRUE(showsNotice(zone, false)) << "the blackout's help";
    at(wxPoint(zone.cx(), zone.cy()));
    EXPECT_TRUE(showsNotice(zone, true)) << log();
    keep("osc-port-of-another-program.png");

    close(held);
    ASSERT_NO_FATAL_FAILURE(preferencesOk());
    EXPECT_TRUE(waitForLog("]OSC: listening on port " + port, 10)) << log();
    EXPECT_TRUE(waitForLog("]Notice put away", 10)) << log();
    EXPECT_TRUE(showsNotice(zone, false));
    const std::string send = "oscsend 127.0.0.1 " + port + " /cue/5 f 1.0";
    for (int attempt = 0; attempt < 3 && !waitForLog("Cell 5 of bank 1 triggered", attempt ? 5 : 0);
         ++attempt)
        x(send);
    EXPECT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
}

TEST_F(CellGridWindowTest, CopiedCellReadsBackFromTheClipboardAndPastesIntoAnotherCell)
{
    if (system("command -v xclip >/dev/null") != 0)
        GTEST_SKIP() << "xclip is not installed";
    open(MRV_DEMO_PROJECT);
    // "Test Pattern": Clear Visual, Clear Cell, Cut Cell, Copy Cell (the others are disabled).
    ASSERT_TRUE(menuEntry(0, 4)) << "no menu on cell 1\n" << log();
    std::string bytes;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         bytes.size() < 8 && std::chrono::steady_clock::now() < end;)
    {
        bytes = clipboard("ZelData");
        if (bytes.size() < 8)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_GE(bytes.size(), 8u) << log();
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\0\0\0", 4)) << "a cell item";
    const std::wstring text = wideOf(bytes, 4);
    EXPECT_NE(text.find(L"CLIPBOARDDATA"), std::wstring::npos);
    EXPECT_NE(text.find(L"Test Pattern.mov"), std::wstring::npos);

    // Another program's copy of the same item pastes into the empty cell 10 (Clear Cell, Paste
    // Cell), which then plays the movie.
    ASSERT_TRUE(offer(bytes)) << "xclip serves the item";
    ASSERT_TRUE(menuEntry(9, 2)) << "no menu on cell 10\n" << log();
    mouseTo(9);
    x("xdotool click 1");
    if (!waitForLog("Cell 10 of bank 1 triggered", 10))
        x("xdotool click 1");
    ASSERT_TRUE(waitForLog("Cell 10 of bank 1 triggered", 10)) << log();
    int rgb[3];
    EXPECT_TRUE(shown(rgb)) << log();

    // A crafted item shorter than its header, then one without its closing zero: pasting them
    // changes nothing and the program goes on.
    for (const std::string& crafted :
         {std::string("\x03\0\0", 3), item(3, L"<CLIPBOARDDATA/>").substr(0, 16)})
    {
        ASSERT_TRUE(offer(crafted)) << "xclip serves the crafted item";
        ASSERT_TRUE(menuEntry(11, 2)) << "no menu on cell 12\n" << log();
    }
    EXPECT_EQ(waitpid(program_, nullptr, WNOHANG), 0) << "still running\n" << log();
    mouseTo(11);
    x("xdotool click 1");
    EXPECT_FALSE(waitForLog("Cell 12 of bank 1 triggered", 2)) << "cell 12 stayed empty";
}

TEST_F(CellGridWindowTest, FilesDroppedFromAnotherProgramFillCells)
{
    open(MRV_DEMO_PROJECT);
    std::vector<std::string> files;
    for (const char* colour : {"red", "lime", "blue"})
    {
        files.push_back(home_ + "/" + colour + " still.png");
        RunCommand("convert -size 160x120 xc:" + std::string(colour) + " '" + files.back() + "'");
    }
    ASSERT_NO_FATAL_FAILURE(dropFromAnotherProgram(files, 8));

    // Cells 9, 10 and 11 show the three stills, in order.
    int rgb[3][3] = {};
    bool ok = false;
    for (int i = 0; i < 60 && !ok; ++i)
    {
        const std::string picture = shot("dropped.png");
        for (int k = 0; k < 3; ++k)
        {
            const wxPoint c = cellCentre(bank(), 8 + k);
            pixel(picture, c.x, c.y, rgb[k]);
        }
        ok = rgb[0][0] > 0xA0 && rgb[1][1] > 0xA0 && rgb[2][2] > 0xA0;
        if (!ok)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(ok) << rgb[0][0] << "," << rgb[0][1] << "," << rgb[0][2] << " / " << rgb[1][0] << ","
                    << rgb[1][1] << "," << rgb[1][2] << " / " << rgb[2][0] << "," << rgb[2][1] << ","
                    << rgb[2][2] << "\n"
                    << log();
    keep("dropped.png");

    // One undo empties the three cells again. (The window takes keys once clicked: on the empty
    // cell 12, which plays nothing.)
    at(cellCentre(bank(), 11));
    x("xdotool click 1 sleep 0.3 key ctrl+z");
    bool emptied = false;
    for (int i = 0; i < 60 && !emptied; ++i)
    {
        const std::string picture = shot("undone.png");
        emptied = true;
        for (int k = 0; k < 3; ++k)
        {
            const wxPoint c = cellCentre(bank(), 8 + k);
            pixel(picture, c.x, c.y, rgb[k]);
            emptied = emptied && brightness(rgb[k]) < 0x40;
        }
        if (!emptied)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(emptied) << brightness(rgb[0]) << " / " << brightness(rgb[1]) << " / " << brightness(rgb[2])
                         << "\n"
                         << log();
}

// A file no player takes, dropped onto a cell: the cell stays empty, the information zone and the
// log say which file and why, and no modal box holds the window up: a click plays a cell at once.
TEST_F(CellGridWindowTest, AFileNoPlayerTakesIsRefusedWithItsReasonWithoutStoppingTheWindow)
{
    open(MRV_DEMO_PROJECT);
    const std::string file = home_ + "/not a clip.webm";
    std::ofstream(file) << "no video in here";
    ASSERT_NO_FATAL_FAILURE(dropFromAnotherProgram({file}, 10));
    ASSERT_TRUE(waitForLog("Notice: Could not load visual " + file + ": ", 20)) << log();
    EXPECT_TRUE(waitForLog("Failed to load visual " + file + ": ", 1)) << log();
    int rgb[3];
    EXPECT_TRUE(darkAt(cellCentre(bank(), 10).x, cellCentre(bank(), 10).y, rgb)) << "the cell stays empty";
    mouseTo(4);
    x("xdotool click 1");
    if (!waitForLog("Cell 5 of bank 1 triggered", 10))
        x("xdotool click 1");
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    ASSERT_TRUE(shown(rgb)) << log();
    keep("refused-drop.png");
}

// The toolbar's clear switch stops every playing layer, here in mixer mode.
TEST_F(CellGridWindowTest, TheClearSwitchStopsEveryPlayingLayer)
{
    open(MRV_DEMO_PROJECT);
    mouseTo(4);
    x("xdotool click 1");
    if (!waitForLog("Cell 5 of bank 1 triggered", 10))
        x("xdotool click 1");
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    int rgb[3];
    ASSERT_TRUE(shown(rgb)) << log();
    Rect clear;
    ASSERT_TRUE(parseRect(log(), "clear", clear)) << log();
    at(wxPoint(clear.cx(), clear.cy()));
    x("xdotool click 1");
    if (!waitForLog("Clear: every layer stopped", 10))
        x("xdotool click 1");
    ASSERT_TRUE(waitForLog("Clear: every layer stopped", 10)) << log();
    EXPECT_TRUE(darkAt(master().cx(), master().cy(), rgb)) << "still showing: " << brightness(rgb);
    keep("cleared.png");
}

// A laptop's screen, narrower than the whole tool bar: what does not fit is hidden, and the
// recorder's controls that show take their clicks (a control pushed off the end used to take them).
class RecorderToolBarWindowTest : public CellGridWindowTest
{
protected:
    std::vector<std::string> screens() const override { return {"1366x768x24"}; }
};

// The recorder's tool bar records cell triggers made with the mouse and plays them back: once the
// layers are cleared, playback fires the same cells again and the master shows a picture.
TEST_F(RecorderToolBarWindowTest, RecordsCellTriggersAndPlaysThemBack)
{
    open(MRV_DEMO_PROJECT);
    Rect record, play, clear;
    ASSERT_TRUE(parseRect(log(), "ID_EVTRECTLB_RECORD", record)) << log();
    ASSERT_TRUE(parseRect(log(), "ID_EVTRECTLB_PLAYPAUSE", play)) << log();
    ASSERT_TRUE(parseRect(log(), "clear", clear)) << log();
    const auto centre = [](const Rect& r) { return wxPoint(r.cx(), r.cy()); };
    const auto press = [this](const wxPoint& p, const std::string& until)
    {
        const int before = CountLogEntries(log(), until);
        at(p);
        for (int attempt = 0; attempt < 2 && CountLogEntries(log(), until) == before; ++attempt)
        {
            x("xdotool click 1");
            for (int i = 0; i < 100 && CountLogEntries(log(), until) == before; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return CountLogEntries(log(), until) > before;
    };
    ASSERT_TRUE(press(centre(record), "Event recorder: recording")) << log();
    for (int cell : {0, 1})
    {
        ASSERT_TRUE(
            press(cellCentre(bank(), cell), "Cell " + std::to_string(cell + 1) + " of bank 1 triggered"))
            << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(press(centre(record), "Event recorder: idle")) << log();
    std::smatch recorded;
    const std::string text = log();
    ASSERT_TRUE(
        std::regex_search(text, recorded, std::regex(R"(Event recorder: idle "[^"]*" \((\d+) actions\))")))
        << text;
    EXPECT_GE(std::stoi(recorded[1]), 2);
    ASSERT_TRUE(press(centre(clear), "Clear: every layer stopped")) << log();
    int rgb[3];
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(darkAt(master().cx(), master().cy(), rgb)) << "still showing: " << brightness(rgb);
    ASSERT_TRUE(press(centre(play), "Event recorder: playing")) << log();
    EXPECT_TRUE(waitForLog("Replayed trigger of cell 1 of bank 1", 10)) << log();
    EXPECT_TRUE(waitForLog("Replayed trigger of cell 2 of bank 1", 10)) << log();
    EXPECT_TRUE(shown(rgb)) << log();
    keep("recorder-replayed.png");
}

// Quick synthetic taps of a mapped key (shorter than the window's control tick) each play the cell:
// none is lost.
TEST_F(CellGridWindowTest, EveryQuickTapOfAMappedKeyIsSeen)
{
    const std::string project = projectWithKeyMapping(home_);
    ASSERT_FALSE(project.empty());
    open(project);
    // The window takes the keys once clicked (on an empty cell, which plays nothing).
    mouseTo(10);
    x("xdotool click 1 sleep 0.5");
    const int taps = 6;
    for (int i = 0; i < taps; ++i)
        x("xdotool key --delay 0 q sleep 0.6");
    const auto triggers = [this] { return CountLogEntries(log(), "Cell 5 of bank 1 triggered"); };
    for (int i = 0; i < 40 && triggers() < taps; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(triggers(), taps) << log();
}

namespace
{
// The demo project with its fifth matrix cell ("Plasma") on the camera "Desk Cam".
std::string projectWithCameraCell(const std::string& folder)
{
    return editedDemo(folder, "Camera.lx",
                      [](std::string& text)
                      {
                          const std::size_t picture = text.find("Plasma.png\"");
                          const std::size_t value = text.rfind("VALUE=\"", picture);
                          if (picture == std::string::npos || value == std::string::npos)
                              return false;
                          text.replace(value, picture + 11 - value, "VALUE=\"#camera:Desk Cam\"");
                          return true;
                      });
}

std::string utf8Of(const std::string& file, const std::string& folder)
{
    RunCommand("iconv -f UTF-16 -t UTF-8 '" + file + "' > '" + folder + "/saved-utf8.xml'");
    return ReadWholeFile(folder + "/saved-utf8.xml");
}
} // namespace

// A live camera in a cell: the in-process capture backend's moving colour bars on the master
// output, and the cell still on the camera after the project is saved and opened again.
TEST_F(CellGridWindowTest, ACameraCellShowsTheLivePictureAndComesBackAfterSavingAndReopening)
{
    const std::string project = projectWithCameraCell(home_);
    ASSERT_FALSE(project.empty());
    env_.push_back("MRV_CAMERA_BACKEND=pattern");
    env_.push_back("MRV_CAMERA_PATTERN_DEVICES=Desk Cam");
    const auto playsTheCamera = [&](const char* when)
    {
        int rgb[3];
        mouseTo(4);
        x("xdotool click 1");
        if (!waitForLog("Cell 5 of bank 1 triggered", 10))
            x("xdotool click 1");
        ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << when << log();
        ASSERT_TRUE(shown(rgb)) << when << log();
        // The bars scroll: the middle of the output goes through several colours.
        std::vector<int> colours;
        for (int i = 0; i < 40 && colours.size() < 3; ++i)
        {
            if (pixel(shot("camera.png"), master().cx(), master().cy(), rgb) && brightness(rgb) >= 0x20)
            {
                const int colour = (rgb[0] > 0x80) << 2 | (rgb[1] > 0x80) << 1 | (rgb[2] > 0x80);
                if (std::find(colours.begin(), colours.end(), colour) == colours.end())
                    colours.push_back(colour);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        EXPECT_GE(colours.size(), 3u) << when << ": the picture does not move";
    };
    ASSERT_NO_FATAL_FAILURE(open(project));
    ASSERT_NO_FATAL_FAILURE(playsTheCamera("opened"));
    keep("camera-playing.png");

    // Saved: the cell still names the camera.
    const auto written = std::filesystem::last_write_time(project);
    x("xdotool key ctrl+s");
    for (int i = 0; i < 100 && std::filesystem::last_write_time(project) == written; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NE(std::filesystem::last_write_time(project), written) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NE(utf8Of(project, home_).find("VALUE=\"#camera:Desk Cam\""), std::string::npos);

    // Opened again in a new run of the program: the cell plays the camera.
    kill(program_, SIGKILL);
    waitpid(program_, nullptr, 0);
    program_ = 0;
    std::filesystem::remove(home_ + "/state/Zentil/Morvane/log.txt");
    ASSERT_NO_FATAL_FAILURE(open(project));
    ASSERT_NO_FATAL_FAILURE(playsTheCamera("reopened"));
}
