#pragma once

// Widget kit tests with real windows: one private X server and the toolkit started once per test
// program, a temporary HOME whose "bitmap" alias holds the skins a test draws, and a frame to put
// widgets in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"
#include "Testing/XvfbServer.h"

class KitGuiTest : public TempHomeTest
{
protected:
    static bool StartToolkit()
    {
        static bool started = []
        {
            static XvfbServer server({"800x600x24"});
            if (!server.Ok())
                return false;
            setenv("DISPLAY", server.Name().c_str(), 1);
            setenv("GDK_BACKEND", "x11", 1);
            static std::string name = "LXUIBaseTests";
            static int argc = 1;
            static char* argv[2] = {name.data(), nullptr};
            wxApp::SetInstance(new wxApp());
            if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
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

    void TearDown() override
    {
        if (frame_)
            frame_->Destroy();
        frame_ = nullptr;
        Pump();
        T_Singleton<BitmapResourceService>::Reset();
        Trace::Uninstall();
        TempHomeTest::TearDown();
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
