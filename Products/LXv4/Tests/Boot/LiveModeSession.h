#pragma once

// The program in live mode, where a clicked cell shows its own pages in the parameter panel, and
// the panel's log line that says where its parts are.

#include "WindowSession.h"

namespace windowtest
{
class LiveModeWindowTest : public MorvaneWindowTest
{
protected:
    void open(const std::string& project)
    {
        program_ = spawn({MRV_PROGRAM, project}, env_, home_ + "/program.txt");
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log();
        ASSERT_TRUE(waitForLog(" opened", 60)) << log();
        ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
        // The demo projects open in mixer mode, where a click plays the cell on the selected layer
        // and shows that layer: a cell's own pages show in live mode, which starts on the first
        // cell. The panes move with the mode; the toolbar may still be settling, so the button is
        // looked up again for each try.
        const int modes = CountOccurrences(log(), "]Application mode live");
        const int before = CountOccurrences(log(), "]Layout: ");
        for (int attempt = 0; attempt < 4 && CountOccurrences(log(), "]Application mode live") == modes;
             ++attempt)
        {
            Rect live;
            ASSERT_TRUE(parseRect(log(), "ID_MODE_LX", live)) << log();
            x("xdotool mousemove " + std::to_string(live.cx()) + " " + std::to_string(live.cy()) +
              " click 1");
            for (int i = 0; i < 60 && CountOccurrences(log(), "]Application mode live") == modes; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_GT(CountOccurrences(log(), "]Application mode live"), modes) << log();
        for (int i = 0; i < 100 && CountOccurrences(log(), "]Layout: ") == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(parseRect(log(), "master preview", master_)) << log();
        ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
        ASSERT_TRUE(waitForLog("]Parameters: ", 20)) << log();
    }
    // A cell clicked until the log says what the click did (a click may be lost on a loaded
    // machine, or land while the window still lays itself out).
    void clickCell(int index, const std::string& done)
    {
        for (int attempt = 0; attempt < 3 && log().find(done) == std::string::npos; ++attempt)
        {
            at(cellCentre(bank(), index));
            x("xdotool click 1");
            waitForLog(done, 10);
        }
        ASSERT_NE(log().find(done), std::string::npos) << log();
    }
    void at(const wxPoint& p) { x("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    // The last line the panel logged about what it shows.
    std::string parameters() const
    {
        const std::string text = log();
        const std::size_t last = text.rfind("]Parameters: ");
        return last == std::string::npos ? std::string() : text.substr(last, text.find('\n', last) - last);
    }
    bool rectIn(const std::string& line, const std::string& name, Rect& r)
    {
        std::smatch m;
        if (!std::regex_search(line, m,
                               std::regex(name + R"( at \[x:(-?\d+), y:(-?\d+), w:(\d+), h:(\d+)\])")))
            return false;
        r = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
        return true;
    }
    Rect master() const { return placeOf("master preview", master_); }
    Rect bank() const { return placeOf("matrix bank", bank_); }
    int parameterLines() const
    {
        const std::string text = log();
        int count = 0;
        for (std::size_t at = text.find("]Parameters: "); at != std::string::npos;
             at = text.find("]Parameters: ", at + 1))
            ++count;
        return count;
    }
    // The pages are taller than the window gives them at first: the sash below them goes down
    // until a part of the page (the speed slider unless told) shows whole: the panel's log line
    // gives its rectangle (a regular expression for its name) with a height of at least `height`.
    void makeRoomForThePages(const std::string& part = "speed", int height = 1)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            Rect panel, shown;
            ASSERT_TRUE(rectIn(parameters(), "panel", panel)) << parameters();
            if (rectIn(parameters(), part, shown) && shown.w > 0 && shown.h >= height)
                return;
            const int sash = panel.y + panel.h + 2;
            x("xdotool mousemove " + std::to_string(panel.cx()) + " " + std::to_string(sash) +
              " sleep 0.2 mousedown 1 sleep 0.2 mousemove " + std::to_string(panel.cx()) + " " +
              std::to_string(sash + 100) + " sleep 0.2 mousemove " + std::to_string(panel.cx()) +
              " 860 sleep 0.2 mouseup 1 sleep 0.3");
            // Another page and back: the panel says again where its parts are.
            for (const char* tab : {"tab Effect", "tab Visual"})
            {
                Rect r;
                ASSERT_TRUE(rectIn(parameters(), tab, r)) << parameters();
                const int before = parameterLines();
                at(wxPoint(r.cx(), r.cy()));
                x("xdotool click 1");
                for (int i = 0; i < 100 && parameterLines() == before; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        Rect shown;
        ASSERT_TRUE(rectIn(parameters(), part, shown) && shown.w > 0 && shown.h >= height) << parameters();
    }
    Rect master_, bank_;
};
} // namespace windowtest
