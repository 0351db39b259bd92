#pragma once

// Widget kit tests with real windows: one private X server and the toolkit started once per test
// program, a temporary HOME whose "bitmap" alias holds the skins a test draws, and a frame to put
// widgets in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "Application/ApplicationHost.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "Model/Control/ControlRoom.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"
#include "Testing/ToolkitGuiTest.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"

// Colours in failure messages as "rgba(r, g, b, a)".
inline void PrintTo(const wxColour& colour, std::ostream* out)
{
    *out << colour.GetAsString(wxC2S_CSS_SYNTAX).ToStdString() << " alpha " << int(colour.Alpha());
}

// The learn mode the widgets read, set by the test.
class LearnModeHost : public ApplicationHost
{
public:
    int GetMappingEditionMode() override { return mode; }
    int mode = 0;
};

class KitGuiTest : public TempHomeTest
{
protected:
    static bool StartToolkit()
    {
        static bool started = []
        {
            if (!SharedToolkit({"1920x1080x24"}, "LXUIBaseTests"))
                return false;
            wxInitAllImageHandlers();
            return true;
        }();
        return started;
    }

    void SetUp() override
    {
        if (!StartToolkit())
            GTEST_SKIP() << "no X server or toolkit";
        TempHomeTest::SetUp();
        trace_ = new CapturingTrace();
        Trace::Install(trace_);
        if (!ZelResourcesService::Instance())
            ZelResourcesService::Install(new ZelResourcesService());
        skins_ = home_ + "/skins";
        std::filesystem::create_directories(skins_);
        Path::SetAlias(L"bitmap", Wide(skins_).c_str());
        frame_ = new wxFrame(nullptr, wxID_ANY, "kit", wxPoint(0, 0), wxSize(400, 300));
        frame_->Show();
        Pump();
    }

    // What the widgets loaded from this test's skins and theme goes with them: the rounded
    // panels' frames and the theme are loaded once, by the first widget that needs them.
    void TearDown() override
    {
        DestroyFrame();
        ZelRoundedPanel::ReleaseSharedDecoration();
        T_Singleton<ThemeManager>::Reset();
        T_Singleton<BitmapResourceService>::Reset();
        Trace::Uninstall();
        TempHomeTest::TearDown();
    }

    // A mouse event at (x, y) of a widget, handed to it as the toolkit would.
    static void SendMouse(wxWindow& window, wxEventType type, int x, int y, bool alt = false)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.SetAltDown(alt);
        event.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION);
        event.SetEventObject(&window);
        window.GetEventHandler()->ProcessEvent(event);
    }

    // The frame and the widgets in it, gone before what they follow is.
    void DestroyFrame()
    {
        if (frame_)
            frame_->Destroy();
        frame_ = nullptr;
        Pump();
    }

    // Runs pending toolkit events (paints, posted events).
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
        {
            wxTheApp->ProcessPendingEvents();
            while (wxTheApp->Pending())
                wxTheApp->Dispatch();
            wxTheApp->ProcessIdle();
        }
    }

    // A skin picture of one colour (alpha 255) or a pixel function, under "bitmap:".
    void MakeSkin(const std::string& name, int w, int h, const wxColour& colour)
    {
        MakeSkin(name, w, h, [&](int, int) { return colour; });
    }
    void MakeSkin(const std::string& name, int w, int h, const std::function<wxColour(int, int)>& pixel)
    {
        wxImage image(w, h);
        image.InitAlpha();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const wxColour c = pixel(x, y);
                image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
                image.SetAlpha(x, y, c.Alpha());
            }
        const std::string path = skins_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
    }

    static wxColour PixelOf(const wxBitmap& bitmap, int x, int y)
    {
        const wxImage image = bitmap.ConvertToImage();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    CapturingTrace* trace_ = nullptr;
    std::string skins_;
    wxFrame* frame_ = nullptr;
};

// Value widgets read the learn mode from the application host: this one answers what the test
// sets, and the control room they announce to is emptied after each test.
class LearnModeTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        if (IsSkipped())
            return;
        host_ = new LearnModeHost();
        ApplicationHost::Install(host_);
    }
    void TearDown() override
    {
        KitGuiTest::TearDown();
        ApplicationHost::Uninstall();
        T_Singleton<ControlRoom>::Reset();
    }

    LearnModeHost* host_ = nullptr;
    std::vector<int> scrolls_;
};
