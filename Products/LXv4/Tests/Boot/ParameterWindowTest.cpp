// The parameter panel in the running program: a clicked cell shows its pages, and the speed
// slider dragged with the mouse changes the cell's movie speed, which the output then plays at.
#include "WindowSession.h"

#include <fstream>

using namespace windowtest;

namespace
{
class ParameterWindowTest : public MorvaneWindowTest
{
protected:
    void open(const std::string& project)
    {
        program_ = spawn({MRV_PROGRAM, project}, env_, home_ + "/program.txt");
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(waitForLog("]Layout: window at", 60)) << log();
        ASSERT_TRUE(waitForLog(" opened", 60)) << log();
        ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
        ASSERT_TRUE(parseRect(log(), "master preview", master_)) << log();
        ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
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
        if (!std::regex_search(line, m, std::regex(name + R"( at \[x:(-?\d+), y:(-?\d+), w:(\d+), h:(\d+)\])")))
            return false;
        r = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
        return true;
    }
    Rect master_, bank_;
};
} // namespace

TEST_F(ParameterWindowTest, ClickedCellShowsItsPages)
{
    open(MRV_DEMO_PROJECT);
    at(cellCentre(bank_, 0));
    x("xdotool click 1");
    ASSERT_TRUE(waitForLog("]Parameters: cell 1 of bank 1 shown", 10)) << log();
    Rect panel;
    ASSERT_TRUE(rectIn(parameters(), "panel", panel)) << parameters();
    // The pages are taller than the window gives them at first: the sash below goes down.
    const int sash = panel.y + panel.h + 2;
    x("xdotool mousemove " + std::to_string(panel.cx()) + " " + std::to_string(sash) + " mousedown 1 mousemove " +
      std::to_string(panel.cx()) + " " + std::to_string(sash + 100) + " mousemove " + std::to_string(panel.cx()) +
      " 860 sleep 0.2 mouseup 1");
    at(cellCentre(bank_, 0));
    x("xdotool click 1");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string line = parameters();
    std::printf("%s\n", line.c_str());
    std::string out = "/tmp/pw/visual.png";
    RunCommand("cp '" + shot("visual.png") + "' " + out);
    for (const char* tab : {"Effect", "Mixing", "Position/Size"})
    {
        Rect r;
        if (!rectIn(line, std::string("tab ") + tab, r))
            continue;
        at(wxPoint(r.cx(), r.cy()));
        x("xdotool click 1");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::string name = tab;
        name = name.substr(0, 3);
        RunCommand("cp '" + shot("page.png") + "' /tmp/pw/" + name + ".png");
    }
}
