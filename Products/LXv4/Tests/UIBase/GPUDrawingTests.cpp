// Widgets drawn through OpenGL when "ENABLEOPENGLUI" is on: the picture a widget paints reaches the
// X server through its own renderer and the display's colour lookup table, and without a main
// renderer it paints through the toolkit.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <wx/dcclient.h>

#include "BrowserTestSupport.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "KitGuiTest.h"
#include "Model/Preferences.h"
#include "System/DisplayProperties.h"
#include "SystemAdapters/OSX/OSXBlitterService.h"
#include "SystemAdapters/OSX/OSXMonitorService.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"

// Last: Xlib's macros would clash with the toolkit's and the test framework's names.
#include "../ColorMatching/ProfileSupport.h"

namespace
{
const wxColour kFace(200, 40, 90);
const wxColour kMark(30, 210, 120);

// A widget that asks for GPU drawing: a face in its back buffer, a mark in its foreground.
class FaceWidget : public ZelBitmapWidget
{
public:
    FaceWidget(wxWindow* parent, const wxPoint& at, const wxSize& size) : ZelBitmapWidget(true)
    {
        Create(parent, wxID_ANY, at, size);
    }

protected:
    void doPaintBackground(wxDC& dc) override
    {
        dc.SetBackground(wxBrush(kFace));
        dc.Clear();
    }
    void doPaintForeground(wxDC& dc) override
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(kMark));
        dc.DrawRectangle(0, 0, 10, 10);
    }
};

// The largest difference of the red, green and blue of two colours.
int Distance(const wxColour& a, const wxColour& b)
{
    return std::max(
        {std::abs(a.Red() - b.Red()), std::abs(a.Green() - b.Green()), std::abs(a.Blue() - b.Blue())});
}

void SetOpenGLUI(bool on)
{
    PreferenceParams params = Preferences::Instance()->GetParams();
    params.enableOpenGLUI = on;
    Preferences::Instance()->SetParams(params);
}

class GPUDrawingTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        if (IsSkipped())
            return;
        auto* monitors = new OSXMonitorService();
        T_Installable<MonitorService>::Install(monitors);
        T_Installable<BlitterService>::Install(new OSXBlitterService());
        bool first = false, second = false, third = false;
        if (!monitors->Initialize() || GPU::Service::Boot(first, second, third) != 0)
            GTEST_SKIP() << "no GPU service on this display";
        SetOpenGLUI(true);
        DisplayProperties display;
        display.width = 800;
        display.height = 600;
        ZelBackBufferWidget::PrepareFinalBackBufferWidgets(display);
        ASSERT_NE(ZelBackBufferWidget::GetMainRenderer(), nullptr);
    }

    void TearDown() override
    {
        if (frame_)
            frame_->DestroyChildren();
        ZelBackBufferWidget::CleanupFinalBackBufferWidgets();
        SetOpenGLUI(false);
        T_Singleton<Preferences>::Reset();
        T_Installable<GPU::Service>::Uninstall();
        T_Installable<BlitterService>::Uninstall();
        T_Installable<MonitorService>::Uninstall();
        KitGuiTest::TearDown();
    }

    // Paints until the widget presented at least `frames` frames (or gives up after a second).
    void PaintUntilPresented(FaceWidget& widget, int frames)
    {
        for (int i = 0; i < 100 && widget.GetGPUPresentCount() < frames; ++i)
        {
            widget.Refresh(true);
            widget.Update();
            DeliverInput(10);
        }
    }

    wxColour ShownAt(wxWindow& widget, const wxPoint& point)
    {
        return ScreenPixel(home_ + "/screen.png", widget.ClientToScreen(point));
    }
};

TEST_F(GPUDrawingTest, APaintReachesTheScreenThroughTheWidgetsRenderer)
{
    auto* widget = new FaceWidget(frame_, wxPoint(40, 30), wxSize(120, 50));
    ASSERT_TRUE(widget->IsGPUDrawing());
    PaintUntilPresented(*widget, 1);
    ASSERT_TRUE(widget->HasGPURenderer());
    ASSERT_GE(widget->GetGPUPresentCount(), 1);
    // Back buffer and foreground, as they are on the canvas: without a display profile the colour
    // lookup is the identity, within one step of its table.
    EXPECT_TRUE(ZelBackBufferWidget::IsColorMatching());
    EXPECT_LE(Distance(ShownAt(*widget, wxPoint(60, 30)), kFace), 1);
    EXPECT_LE(Distance(ShownAt(*widget, wxPoint(4, 4)), kMark), 1);
    EXPECT_LE(Distance(ShownAt(*widget, wxPoint(118, 48)), kFace), 1) << "the far corner: not scaled";

    // A new size makes a renderer of that size; the new area shows the face too.
    widget->SetSize(wxSize(200, 80));
    const int before = widget->GetGPUPresentCount();
    EXPECT_FALSE(widget->HasGPURenderer()) << "the toolkit paints while the size settles";
    DeliverInput(300);
    PaintUntilPresented(*widget, before + 1);
    EXPECT_TRUE(widget->HasGPURenderer());
    EXPECT_GT(widget->GetGPUPresentCount(), before);
    EXPECT_LE(Distance(ShownAt(*widget, wxPoint(190, 70)), kFace), 1);
    EXPECT_LE(Distance(ShownAt(*widget, wxPoint(4, 4)), kMark), 1);
}

// A display whose profile (made here by LittleCMS, published on the root window as a colour manager
// does) has a linear curve shows the widget's sRGB colours through it: the middle values darken as
// sRGB decoding says, black and white stay.
TEST_F(GPUDrawingTest, TheDisplaysProfileChangesTheShownColours)
{
    ASSERT_TRUE(profiletest::PublishRootProfile(profiletest::PowerCurveProfile(1.0)));
    struct Unpublish
    {
        ~Unpublish() { profiletest::PublishRootProfile({}); }
    } unpublish;
    auto* widget = new FaceWidget(frame_, wxPoint(40, 30), wxSize(120, 50));
    PaintUntilPresented(*widget, 1);
    ASSERT_TRUE(widget->HasGPURenderer());
    ASSERT_TRUE(ZelBackBufferWidget::IsColorMatching());
    const auto expected = [](int c)
    { return int(std::lround(profiletest::SrgbToLinear(c / 255.0) * 255.0)); };
    const wxColour face = ShownAt(*widget, wxPoint(60, 30));
    EXPECT_NEAR(face.Red(), expected(kFace.Red()), 3);
    EXPECT_NEAR(face.Green(), expected(kFace.Green()), 3);
    EXPECT_NEAR(face.Blue(), expected(kFace.Blue()), 3);
    EXPECT_LT(face.Red(), kFace.Red() - 20) << "200 becomes about 148";
    const wxColour mark = ShownAt(*widget, wxPoint(4, 4));
    EXPECT_NEAR(mark.Green(), expected(kMark.Green()), 3);
    EXPECT_NEAR(mark.Red(), expected(kMark.Red()), 3);
}

TEST_F(GPUDrawingTest, AModeChangeFreesTheRendererAndTheNextPaintMakesAnother)
{
    auto* widget = new FaceWidget(frame_, wxPoint(20, 20), wxSize(60, 40));
    PaintUntilPresented(*widget, 1);
    ASSERT_TRUE(widget->HasGPURenderer());
    ZelBackBufferWidget::ApplicationModeChanged();
    EXPECT_FALSE(widget->HasGPURenderer());
    const int before = widget->GetGPUPresentCount();
    PaintUntilPresented(*widget, before + 1);
    EXPECT_TRUE(widget->HasGPURenderer());
    EXPECT_LE(Distance(ShownAt(*widget, wxPoint(30, 30)), kFace), 1);
}

TEST_F(GPUDrawingTest, WithoutAMainRendererOrWithThePreferenceOffTheToolkitPaints)
{
    // The close freed the main renderer while a widget lives on: it paints through the toolkit.
    auto* orphan = new FaceWidget(frame_, wxPoint(20, 20), wxSize(60, 40));
    ZelBackBufferWidget::CleanupFinalBackBufferWidgets();
    ASSERT_EQ(ZelBackBufferWidget::GetMainRenderer(), nullptr);
    orphan->Refresh(true);
    DeliverInput(200);
    EXPECT_FALSE(orphan->HasGPURenderer());
    EXPECT_EQ(orphan->GetGPUPresentCount(), 0);
    EXPECT_EQ(ShownAt(*orphan, wxPoint(30, 30)), kFace);
    EXPECT_EQ(ShownAt(*orphan, wxPoint(4, 4)), kMark);

    // The preference is read when the widget is made: off, a widget asking for GPU drawing is an
    // ordinary one.
    SetOpenGLUI(false);
    auto* plain = new FaceWidget(frame_, wxPoint(120, 20), wxSize(60, 40));
    EXPECT_FALSE(plain->IsGPUDrawing());
    DeliverInput(200);
    EXPECT_EQ(ShownAt(*plain, wxPoint(30, 30)), kFace);
}
} // namespace
