#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/window.h>

#include "Display/DisplayServices.h"
#include "Framework/T_Installable.h"
#include "GPU/platform_specific/OGL/DisplayerImplOGL.h"
#include "GPUService/Renderer.h"
#include "Model/Preferences.h"
#include "System/DisplayProperties.h"
#include "System/MonitorService.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXMonitorService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "Testing/TempHome.h"
#include "Testing/ToolkitGuiTest.h"

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;

class TestDisplayers : public DisplayerServiceOGL
{
protected:
    int displayOutputMode() override { return 0; }
};

// Quarters of four colours and a white square at the top left: orientation and placement show.
uint32_t Quarters(int x, int y)
{
    if (x < kWidth / 8 && y < kHeight / 8)
        return 0xFFFFFFFFu;
    if (y < kHeight / 2)
        return x < kWidth / 2 ? 0xFFFF0000u : 0xFF00FF00u;
    return x < kWidth / 2 ? 0xFF0000FFu : 0xFFFFFF00u;
}

std::vector<uint32_t> ReadPng(const std::string& file, size_t pixels)
{
    std::string raw = CaptureOutput("convert " + file + " -depth 8 bgra:-");
    std::vector<uint32_t> words(raw.size() / 4);
    std::memcpy(words.data(), raw.data(), words.size() * 4);
    if (words.size() != pixels)
        words.clear();
    return words;
}

// The master displayer drawing into an ordinary (not fullscreen) window of the toolkit, on a
// private X server without a window manager.
class WindowedDisplayer : public ToolkitGuiTest
{
protected:
    static void SetUpTestSuite()
    {
        GPUTestSupport::UseTemporaryHome("windowed-displayer");
        StartToolkit({"800x600x24"}, "WindowedDisplayer");
        if (!server_->Ok())
            return;
        if (!StringService::Instance())
            StringService::Install(new OSXStringService());
        PlatformDisplay::Set(PlatformDisplay::CreateX11Backend(server_->Name().c_str()));
        T_Installable<MonitorService>::Install(new OSXMonitorService());
        GPUTestSupport::BootService(PlatformGL::Backend::X11);
    }
    // The GL layer leaves the toolkit's server: the next suite may draw on a server of its own.
    static void TearDownTestSuite()
    {
        if (server_->Ok())
        {
            EXPECT_TRUE(GPUTestSupport::ShutdownService()) << "a renderer outlived its test";
        }
        T_Installable<MonitorService>::Uninstall();
        PlatformDisplay::Set(nullptr);
        StopToolkit();
    }
};
} // namespace

TEST_F(WindowedDisplayer, MasterPictureShowsInAWindowOfAnOrdinaryFrame)
{
    // An output window of its own, placed on the screen as the user left it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Morvane output", wxPoint(130, 90), wxSize(kWidth, kHeight));
    frame->SetClientSize(kWidth, kHeight);
    wxWindow* view = frame;
    frame->Show();
    for (int i = 0; i < 200 && !(view->IsShownOnScreen() && view->GetHandle()); ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    ASSERT_TRUE(view->IsShownOnScreen());

    // The engine draws offscreen; the displayer gets a renderer of its own on the window.
    DisplayProperties properties;
    std::unique_ptr<GPU::Renderer> engine(GPUTestSupport::CreateRenderer(properties, kWidth, kHeight));
    ASSERT_NE(engine, nullptr);
    TestDisplayers displayers;
    displayers.SetMasterDisplayer(view);
    ASSERT_TRUE(displayers.Init(*engine));
    EXPECT_FALSE(displayers.IsFullscreen());
    ASSERT_NE(Preferences::Instance()->GetPreviewQuality(), 0.0f);
    auto picture = GPUTestSupport::MakeBitmap(kWidth, kHeight, Quarters);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(displayers.UpdateMaster(*picture), 0);
        wxTheApp->Yield(true);
    }

    // What a person sees: the picture inside the window, where the toolkit put the window.
    const wxPoint origin = view->ClientToScreen(wxPoint(0, 0));
    ASSERT_EQ(view->GetClientSize(), wxSize(kWidth, kHeight));
    std::string shot = std::string(MRV_BINARY_DIR) + "/displayers-windowed.png";
    ASSERT_EQ(RunCommand("import -display " + server_->Name() + " -window root " + shot), 0);
    std::vector<uint32_t> screen = ReadPng(shot, 800 * 600);
    ASSERT_FALSE(screen.empty());
    const int points[][2] = {{5, 5}, {100, 60}, {250, 60}, {60, 200}, {300, 220}, {kWidth - 2, kHeight - 2}};
    for (const auto& p : points)
    {
        const int x = origin.x + p[0], y = origin.y + p[1];
        ASSERT_TRUE(x >= 0 && x < 800 && y >= 0 && y < 600);
        EXPECT_LE(GPUTestSupport::ChannelDistance(screen[y * 800 + x], Quarters(p[0], p[1]), 3), 2)
            << p[0] << "," << p[1] << std::hex << " got " << screen[y * 800 + x];
    }
    // Outside the window the screen's own background, not the picture.
    for (const auto& p :
         {wxPoint(origin.x - 10, origin.y + 10), wxPoint(origin.x + 10, origin.y + kHeight + 10)})
        EXPECT_EQ(screen[p.y * 800 + p.x] & 0xFFFFFFu, 0u) << p.x << "," << p.y;

    displayers.Close();
    engine.reset();
    frame->Destroy();
    wxTheApp->Yield(true);
}
