#pragma once

// The demo project open in the running program with its browsers, as the window tests that drive
// the browsers use it: the remembered path of the file browser, where the window put its browser
// tabs and pages, the selected row of a browser, drags with the mouse and pixels waited for.

#include "WindowSession.h"

#include <fstream>

#include <wx/image.h>

namespace windowtest
{
class BrowserWindowSession : public MorvaneWindowTest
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
    // The demo project, or a copy of it by the same name. Wrap in ASSERT_NO_FATAL_FAILURE.
    void open(const std::string& project = MRV_DEMO_PROJECT)
    {
        ASSERT_NO_FATAL_FAILURE(openProject(project));
        ASSERT_TRUE(parseRect(log(), "matrix bank", bank_)) << log();
        ASSERT_TRUE(parseRect(log(), "browser page", page_)) << log();
        ASSERT_TRUE(parseRect(log(), "Effects tab", effectsTab_)) << log();
        ASSERT_TRUE(parseRect(log(), "Transitions tab", transitionsTab_)) << log();
    }
    void click(const Rect& r) { click(r.cx(), r.cy()); }
    void click(int px, int py)
    {
        x("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) + " click 1");
    }

    // The selection colour of the toolkit's trees under the default GTK theme.
    static bool isSelection(const wxImage& screen, int px, int py)
    {
        return screen.GetRed(px, py) < 0x60 && screen.GetGreen(px, py) > 0x60 &&
               screen.GetGreen(px, py) < 0xA0 && screen.GetBlue(px, py) > 0xC0;
    }
    // Where the shown browser's selected row is: a point a few pixels into its highlight, the first
    // run of the selection colour as wide as a short name (the folder icons share the colour).
    bool selectedRow(wxPoint& at)
    {
        constexpr int kRun = 30;
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            const Rect area = page();
            wxImage screen;
            if (screen.LoadFile(shot("rows.png"), wxBITMAP_TYPE_PNG))
                for (int py = area.y; py < std::min(area.y + area.h, screen.GetHeight()); ++py)
                {
                    int run = 0;
                    for (int px = area.x; px < std::min(area.x + area.w, screen.GetWidth()); ++px)
                    {
                        run = isSelection(screen, px, py) ? run + 1 : 0;
                        if (run == kRun && py + 4 < screen.GetHeight() && isSelection(screen, px, py + 4))
                        {
                            at = wxPoint(px - kRun + 6, py + 4);
                            return true;
                        }
                    }
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }
    // The first entry of the shown library browser's first category, chosen as a performer does:
    // a click on the category, then the arrow key down (the browser previews the entry); where its
    // selected row is. A loaded machine may lose a key that follows the click before the browser
    // has the keyboard: the key is pressed again when the selection stays on the category.
    bool chooseFirstEntry(wxPoint& row) { return chooseEntry(1, row); }
    // The entry `downs` rows below the page's first row (its first category), chosen with the
    // keyboard one row at a time.
    bool chooseEntry(int downs, wxPoint& row)
    {
        x("xdotool mousemove " + std::to_string(page().x + 40) + " " + std::to_string(page().y + 10) +
          " click 1");
        wxPoint above;
        if (!selectedRow(above))
            return false;
        for (int step = 0; step < downs; ++step)
        {
            bool moved = false;
            for (int attempt = 0; attempt < 2 && !moved; ++attempt)
            {
                x("xdotool key Down");
                for (int i = 0; i < 40 && !moved;
                     ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
                    moved = selectedRow(row) && row.y > above.y;
            }
            if (!moved)
                return false;
            above = row;
        }
        return true;
    }
    // The page the browser notebook shows, from the last layout line.
    std::string shownPage() const
    {
        const std::string text = log();
        const std::size_t last = text.rfind("]Layout: ");
        if (last == std::string::npos)
            return std::string();
        const std::string line = text.substr(last, text.find('\n', last) - last);
        const std::string key = "browser shows \"";
        const std::size_t at = line.find(key);
        if (at == std::string::npos)
            return std::string();
        const std::size_t begin = at + key.size();
        return line.substr(begin, line.find('"', begin) - begin);
    }
    bool waitForShownPage(const std::string& name, int seconds = 20)
    {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
             std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(50)))
            if (shownPage() == name)
                return true;
        return false;
    }
    // Shows the browser page of that name by a click on its tab, where the last layout line puts it
    // (a narrow column scrolls its tabs); clicked again when a loaded machine loses the click.
    bool showBrowserPage(const std::string& name)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            click(placeOf(name + " tab", Rect{}));
            if (waitForShownPage(name, 10))
                return true;
        }
        return false;
    }
    // Drags the sash right of the browser column to the right until the browser's pages are that
    // much wider, and reads the new layout. Wrap in ASSERT_NO_FATAL_FAILURE.
    void widenBrowser(int by)
    {
        page_ = page();
        const int sashX = page_.x + page_.w + 3, y = page_.cy();
        x("xdotool mousemove " + std::to_string(sashX) + " " + std::to_string(y) +
          " sleep 0.3 mousedown 1 sleep 0.2 mousemove " + std::to_string(sashX + by / 3) + " " +
          std::to_string(y) + " sleep 0.2 mousemove " + std::to_string(sashX + by) + " " + std::to_string(y) +
          " sleep 0.3 mouseup 1");
        Rect wider;
        for (int i = 0; i < 400 && !(parseRect(log(), "browser page", wider) && wider.w > page_.w + by - 50);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_GT(wider.w, page_.w + by - 50) << "the sash did not move\n" << log();
        page_ = wider;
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

    // Where they are now (the window lays out again when its panes move).
    Rect bank() const { return placeOf("matrix bank", bank_); }
    Rect page() const { return placeOf("browser page", page_); }
    Rect bank_, page_, effectsTab_, transitionsTab_;
};
} // namespace windowtest
