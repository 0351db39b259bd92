/*
 * Builds a window of editors with known starting values, so that a script can press on them and
 * read back what they announce. The frame's constructor does nearly all the work: it creates the
 * editors on one back-buffered panel, sets their values, binds handlers that write the current
 * values to the report, and registers each editor by name. Scheduling comes last, because the
 * report later calls back into the frame for handle positions, and the editors it asks must exist
 * by then. After that the code runs from toolkit events and the report's timers.
 */
#include "EditorsPage.h"

#include "GalleryReport.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "Framework/Path.h"
#include "UIBase/Widgets/RUDMaskingControl.h"
#include "UIBase/Widgets/RUDPlaybackControl.h"
#include "UIBase/Widgets/RUDPositionControl.h"
#include "UIBase/Widgets/ZelBackBufferWidget.h"
#include "UIBase/Widgets/ZelKeystoneControl.h"
#include "UIBase/Widgets/ZelRadioGroup.h"
#include "UIBase/Widgets/ZelStaticText.h"

namespace
{
class EditorsPanel : public wxPanel, public ZelBackBufferWidget
{
public:
    // Two-step creation: wxPanel() makes an object without a native window, and Create in the body
    // supplies it. wxPanel must stay the first base, so that it is constructed before
    // ZelBackBufferWidget receives the pointer to it.
    explicit EditorsPanel(wxWindow* parent) : wxPanel(), ZelBackBufferWidget(this, false)
    {
        Create(parent, wxID_ANY);
        SetInitialised(true);
    }
    void Init() override {}

protected:
    void doPaintBackground(wxDC& dc) override
    {
        // The same colour as the frame's own background, so no edge shows between the two; change
        // both together.
        dc.SetBackground(wxBrush(wxColour(30, 31, 35)));
        dc.Clear();
    }
};

class EditorsFrame : public wxFrame
{
public:
    EditorsFrame(const std::string& report, const std::string& screenshot, double quitAfter)
        : wxFrame(nullptr, wxID_ANY, "Widget gallery: editors", wxPoint(20, 20), wxSize(640, 360)),
          report_(report)
    {
        // The frame's one direct child, which wxFrame therefore stretches over its whole client
        // area. A second direct child would end that, so labels and editors go on the panel.
        panel_ = new EditorsPanel(this);
        SetBackgroundColour(wxColour(30, 31, 35));

        label(12, 8, "Radio group (values 0, 2, 1), masking editor, loop editor");
        radio_ = new ZelRadioGroup();
        radio_->Create(panel_, wxID_ANY, wxPoint(12, 28), wxSize(1, 1));
        radio_->SetParentBackBuffer(panel_);
        radio_->Init(19, 0, false);
        Path buttons(L"bitmap:buttons");
        const wchar_t* names[3] = {L"hold", L"clear", L"fullscreen"};
        // Values deliberately out of step with positions: the second button carries 2 and the
        // third carries 1, so a value mistaken for an index leads to a different button.
        const int values[3] = {0, 2, 1};
        for (int i = 0; i < 3; ++i)
            radio_->AddItem(values[i], buttons, names[i], 10, 0, 0);
        radio_->SetSelection(2);
        // Bound after the selection is set, so nothing announced during setup reaches the report
        // through this handler. The other editors keep the same order.
        radio_->Bind(wxEVT_RADIOBUTTON,
                     [this](wxCommandEvent& e) { say("radio", {static_cast<float>(e.GetInt())}); });
        add("radio", radio_);

        mask_ = new RUDMaskingControl();
        mask_->Create(panel_, wxID_ANY, wxPoint(12, 64), wxSize(200, 40));
        mask_->SetParentBackBuffer(panel_);
        mask_->Init(L"top_left_cursor.png", L"top_right_cursor.png", L"bottom_left_cursor.png",
                    L"bottom_right_cursor.png", L"chroma_ramp.jpg", L"luma_ramp.jpg");
        mask_->SetPosition(0.5f);
        mask_->Bind(wxEVT_SCROLL_THUMBTRACK,
                    [this](wxScrollEvent&) {
                        say("mask", {mask_->GetPosition(), mask_->GetWidth(), mask_->GetSmooth()});
                    });
        add("mask", mask_);

        // The same editor in mode 0. It has no handler, so it appears in the report's widget list
        // but writes no value lines.
        auto* grey = new RUDMaskingControl();
        grey->Create(panel_, wxID_ANY, wxPoint(228, 64), wxSize(200, 40));
        grey->SetParentBackBuffer(panel_);
        grey->Init(L"top_left_cursor.png", L"top_right_cursor.png", L"bottom_left_cursor.png",
                   L"bottom_right_cursor.png", L"chroma_ramp.jpg", L"luma_ramp.jpg");
        grey->SetMode(0);
        grey->SetPosition(0.8f);
        add("mask-grey", grey);

        loop_ = new RUDPlaybackControl();
        loop_->Create(panel_, wxID_ANY, wxPoint(12, 116), wxSize(310, 24));
        loop_->SetParentBackBuffer(panel_);
        loop_->Init(L"current_frame.png", L"begin_frame.png", L"end_frame.png");
        // The loop ends at 0.2 + 0.3 = 0.5, and the current frame at 0.35 lies halfway through it,
        // so the three markers are drawn apart.
        loop_->SetBeginFrame(0.2f);
        loop_->SetLoopLength(0.3f);
        loop_->SetCurrentFrame(0.35f);
        // One handler serves both events bound below, so a "loop" line does not tell which of them
        // came; a reader has to compare the numbers with those of the previous line.
        auto loopSaid = [this](wxScrollEvent&) {
            say("loop", {loop_->GetBeginFrame(), loop_->GetLoopLength(), loop_->GetEndFrame()});
        };
        loop_->Bind(wxEVT_SCROLL_PAGEDOWN, loopSaid);
        loop_->Bind(wxEVT_SCROLL_PAGEUP, loopSaid);
        add("loop", loop_);

        auto* wrapping = new RUDPlaybackControl();
        wrapping->Create(panel_, wxID_ANY, wxPoint(330, 116), wxSize(300, 24));
        wrapping->SetParentBackBuffer(panel_);
        wrapping->Init(L"current_frame.png", L"begin_frame.png", L"end_frame.png");
        // 0.8 + 0.5 = 1.3 runs past 1, the case that the first loop editor does not cover.
        wrapping->SetBeginFrame(0.8f);
        wrapping->SetLoopLength(0.5f);
        add("loop-wrapping", wrapping);

        label(12, 152, "Position editor, keystone editor");
        position_ = new RUDPositionControl();
        position_->Create(panel_, wxID_ANY, wxPoint(12, 172), wxSize(10, 10));
        position_->SetParentBackBuffer(panel_);
        position_->Init(L"background.png", L"background_inactive.png", L"sizer.png", L"grid.png");
        position_->SetLayerPosition(GPU::Vector2DF(0.5f, 0.5f));
        position_->SetLayerSize(GPU::Vector2DF(0.5f, 0.5f));
        position_->Bind(wxEVT_SCROLL_THUMBTRACK,
                        [this](wxScrollEvent&)
                        {
                            say("position", {position_->GetLayerPosition().x, position_->GetLayerPosition().y,
                                             position_->GetLayerSize().x, position_->GetLayerSize().y});
                        });
        add("position", position_);

        keystone_ = new ZelKeystoneControl();
        keystone_->Create(panel_, wxID_ANY, wxPoint(228, 172), wxSize(200, 100));
        keystone_->SetParentBackBuffer(panel_);
        keystone_->Init(L"background.png", L"sizer.png", L"grid.png");
        keystone_->updateAndRefresh();
        keystone_->SetTopRight(GPU::Vector2DF(1.0f, 0.0f));
        keystone_->SetBottomLeft(GPU::Vector2DF(0.0f, 1.0f));
        keystone_->SetBottomRight(GPU::Vector2DF(1.0f, 1.0f));
        keystone_->Bind(wxEVT_SCROLL_THUMBTRACK,
                        [this](wxScrollEvent&)
                        {
                            // Six numbers, x before y: top left, top right, bottom right. The
                            // script reads them by place, so their order is part of the report's
                            // format.
                            say("keystone", {keystone_->GetTopLeft().x, keystone_->GetTopLeft().y,
                                             keystone_->GetTopRight().x, keystone_->GetTopRight().y,
                                             keystone_->GetBottomRight().x, keystone_->GetBottomRight().y});
                        });
        add("keystone", keystone_);
        // Sets the area inside the frame's borders, whatever their thickness. The lowest editor
        // starts at 172 and is 100 high, so it ends at 272, within the 290.
        SetClientSize(wxSize(640, 290));

        // The 500 ms count from here, not from the moment the window is shown. The lambda defers
        // parts() until the report is ready, when the layouts have their final sizes.
        report_.Schedule(*this, screenshot, quitAfter, 500, [this] { return parts(); });
    }

private:
    void label(int x, int y, const char* text)
    {
        auto* title = new ZelStaticText(panel_, wxID_ANY, "", wxPoint(x, y), wxSize(400, 16));
        title->SetParentBackBuffer(panel_);
        title->SetTextColor(wxColour(164, 168, 178));
        title->SetLabel(text);
    }
    void add(const char* name, wxWindow* window) { report_.Add(name, window); }

    void say(const char* name, const std::vector<float>& values) { report_.Say(name, values); }

    // Where the parts lie inside the editors, for the driver's presses.
    std::vector<std::string> parts()
    {
        // Needs loop_ and position_ set, which holds once the constructor has run. The points are
        // relative to each editor: with "widget loop 100 200 ..." and "part loop-begin 62 12", the
        // press belongs at screen point 162, 212.
        const GPU::Vector2DI begin = loop_->GetLayout().GetBeginHandle();
        const GPU::Vector2DI end = loop_->GetLayout().GetEndHandle();
        const GPU::Vector2DI sizer = position_->GetLayout().GetSizerCorner();
        auto part = [](const char* name, const GPU::Vector2DI& at)
        { return std::string("part ") + name + " " + std::to_string(at.x) + " " + std::to_string(at.y); };
        return {part("loop-begin", begin), part("loop-end", end), part("position-sizer", sizer)};
    }

    // The panel and the editors belong to their parent windows, which delete them; these pointers
    // are for access and must not be deleted here.
    EditorsPanel* panel_ = nullptr;
    ZelRadioGroup* radio_ = nullptr;
    RUDMaskingControl* mask_ = nullptr;
    RUDPlaybackControl* loop_ = nullptr;
    RUDPositionControl* position_ = nullptr;
    ZelKeystoneControl* keystone_ = nullptr;
    // Declared last and so destroyed first: its timers stop before the frame they refer to is
    // taken down.
    GalleryReport report_;
};
} // namespace

// The frame comes back hidden, as wxFrame creates it, and the caller has to show it. It is not to
// be deleted by hand: closing it lets the toolkit destroy it.
wxFrame* MakeEditorsPage(const std::string& report, const std::string& screenshot, double quitAfter)
{
    return new EditorsFrame(report, screenshot, quitAfter);
}
