// The main window's preview windows under a private X server: a new master or layer picture
// repaints its window and shows there, and no window around it is repainted for it.
#include "../UIBase/BrowserTestSupport.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <wx/panel.h>
#include <wx/splitter.h>

#include "Framework/ZelBitmap.h"
#include "UI/Displayers/DisplayerServiceWX.h"

namespace
{
class PreviewPaintGuiTest : public KitGuiTest
{
protected:
    // Counts the paint events a window receives; the window's own painting still runs.
    void Count(wxWindow* window)
    {
        window->Bind(wxEVT_PAINT,
                     [this, window](wxPaintEvent& event)
                     {
                         ++paints_[window];
                         event.Skip();
                     });
    }

    // A picture of one colour, as the engine reads its output back (B, G, R, A).
    static void Fill(ZelBitmap& picture, const wxColour& colour)
    {
        for (int y = 0; y < picture.GetHeight(); ++y)
        {
            unsigned char* row = picture.GetDataPtr() + static_cast<size_t>(y) * picture.GetRowBytes();
            for (int x = 0; x < picture.GetWidth(); ++x)
            {
                row[4 * x] = colour.Blue();
                row[4 * x + 1] = colour.Green();
                row[4 * x + 2] = colour.Red();
                row[4 * x + 3] = 255;
            }
        }
    }

    // Runs posted calls and the event loop until `window` has been painted `count` times, at most two
    // seconds.
    void WaitForPaints(wxWindow* window, int count)
    {
        for (int waited = 0; waited < 2000 && paints_[window] < count; waited += 10)
        {
            Pump();
            DeliverInput(10);
        }
    }

    std::map<wxWindow*, int> paints_;
};

TEST_F(PreviewPaintGuiTest, NewPicturesRepaintTheirPreviewsAloneAndShowThere)
{
    // The main window's shape: the previews inside panels inside a splitter.
    frame_->SetSize(400, 300);
    auto* splitter = new wxSplitterWindow(frame_, wxID_ANY);
    auto* left = new wxPanel(splitter);
    auto* right = new wxPanel(splitter);
    splitter->SplitVertically(left, right, 120);
    auto* master = new wxWindow(right, wxID_ANY, wxPoint(10, 10), wxSize(160, 90));
    auto* layer = new wxWindow(right, wxID_ANY, wxPoint(10, 120), wxSize(80, 45));
    frame_->Layout();
    frame_->Raise();
    Pump();

    auto displayers = std::make_unique<DisplayerServiceWX>();
    displayers->SetMasterDisplayer(master);
    displayers->AddPreviewDisplayer(layer);
    displayers->NotifyResize();
    const std::vector<wxWindow*> around = {frame_, splitter, left, right};
    for (wxWindow* window : around)
        Count(window);
    Count(master);
    Count(layer);
    DeliverInput(300);
    paints_.clear();

    std::unique_ptr<ZelBitmap> output(ZelBitmap::CreateBitmap(320, 180, ZBT_ARGB, true));
    const GPU::Vector2DI tile = displayers->GetLayerPreviewPictureSize();
    ASSERT_EQ(tile.x, 80);
    ASSERT_EQ(tile.y, 45);
    std::unique_ptr<ZelBitmap> layers(ZelBitmap::CreateBitmap(tile.x * 4, tile.y * 2, ZBT_ARGB, true));
    ASSERT_TRUE(output && layers);
    const bool present[1] = {true};
    const wxColour colours[] = {wxColour(255, 0, 0), wxColour(0, 0, 255), wxColour(0, 255, 0)};
    const int frames = 12;
    for (int k = 0; k < frames; ++k)
    {
        const wxColour& colour = colours[k % 3];
        Fill(*output, colour);
        Fill(*layers, colours[(k + 1) % 3]);
        displayers->UpdateMaster(*output);
        displayers->UpdateLayerPreviews(*layers, tile, present, 1);
        WaitForPaints(master, k + 1);
        WaitForPaints(layer, k + 1);
    }
    EXPECT_GE(paints_[master], frames);
    EXPECT_GE(paints_[layer], frames);
    // Before each preview had a native window of its own, each repaint ran the paint handlers of
    // every window it lay in: frames x 2 here.
    for (wxWindow* window : around)
        EXPECT_LE(paints_[window], 2) << window->GetClassInfo()->GetClassName();

    // The last pictures are on the screen, in the middle of each window.
    const std::string shot = home_ + "/screen.png";
    const wxColour lastMaster = colours[(frames - 1) % 3];
    const wxColour lastLayer = colours[frames % 3];
    EXPECT_EQ(ScreenPixel(shot, master->ClientToScreen(wxPoint(80, 45))), lastMaster);
    EXPECT_EQ(ScreenPixel(shot, layer->ClientToScreen(wxPoint(40, 22))), lastLayer);

    // Pending repaint requests name the service: they run before it goes.
    Pump();
    displayers.reset();
}

TEST_F(PreviewPaintGuiTest, OnlyPreviewsOnScreenAreAskedForTheirPictures)
{
    frame_->SetSize(400, 300);
    auto* masterPane = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), wxSize(200, 120));
    auto* layerPane = new wxPanel(frame_, wxID_ANY, wxPoint(0, 140), wxSize(200, 120));
    auto* master = new wxWindow(masterPane, wxID_ANY, wxPoint(10, 10), wxSize(160, 90));
    auto* first = new wxWindow(layerPane, wxID_ANY, wxPoint(0, 0), wxSize(80, 45));
    auto* second = new wxWindow(layerPane, wxID_ANY, wxPoint(90, 0), wxSize(80, 45));
    Pump();
    auto displayers = std::make_unique<DisplayerServiceWX>();
    displayers->SetMasterDisplayer(master);
    displayers->AddPreviewDisplayer(first);
    displayers->AddPreviewDisplayer(second);
    displayers->NotifyResize();
    // The first frame is handed over whatever is shown: it is the one logged as the first.
    std::unique_ptr<ZelBitmap> output(ZelBitmap::CreateBitmap(320, 180, ZBT_ARGB, true));
    ASSERT_TRUE(output);
    masterPane->Hide();
    layerPane->Hide();
    displayers->NotifyShownOnScreen();
    EXPECT_TRUE(displayers->WantsMasterPicture());
    displayers->UpdateMaster(*output);

    struct Case
    {
        bool masterShown, firstShown, secondShown;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, true},
                          Case{false, false, true}, Case{true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << c.masterShown << c.firstShown << c.secondShown);
        masterPane->Show(c.masterShown);
        layerPane->Show(c.firstShown || c.secondShown);
        first->Show(c.firstShown);
        Pump();
        displayers->NotifyShownOnScreen();
        EXPECT_EQ(displayers->WantsMasterPicture(), c.masterShown);
        EXPECT_EQ(displayers->WantsLayerPreviewPictures(), c.firstShown || c.secondShown);
    }
    // Shown but switched off by the layout (another mode's layout is being set up).
    displayers->ActivateMaster(false);
    displayers->ActivatePreviews(false);
    EXPECT_FALSE(displayers->WantsMasterPicture());
    EXPECT_FALSE(displayers->WantsLayerPreviewPictures());
    Pump();
    displayers.reset();
}
} // namespace
