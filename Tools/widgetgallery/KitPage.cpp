/*
 * Lays out the kit's widgets in rows on one panel, gives them fixed states for the picture, and
 * reports what they announce when a script works them. The row methods share a helper that creates
 * a widget, connects it to the panel's back buffer and registers its name. Some also store widgets
 * in members: the frame's 30 ms timer drives the blinking button and the meters, and the report
 * asks the previewer bar for its track position. The rows must therefore be built before the timer
 * or the report fires, which the constructor's order ensures.
 */
#include "KitPage.h"

#include "GalleryReport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/TimeService.h"
#include "Services/Channel.h"
#include "Services/ControllerSource.h"
#include "UIBase/Widgets/BPMButton.h"
#include "UIBase/Widgets/LXScratchWheelButton.h"
#include "UIBase/Widgets/LXSplitterWindow.h"
#include "UIBase/Widgets/RUDPreviewPlaybackControl.h"
#include "UIBase/Widgets/RUDStaticBitmap.h"
#include "UIBase/Widgets/RUDTimeTextCtrl.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelAUINoteBook.h"
#include "UIBase/Widgets/ZelAudioMonitor.h"
#include "UIBase/Widgets/ZelDefaultDockArt.h"
#include "UIBase/Widgets/ZelPanel.h"
#include "UIBase/Widgets/ZelRotaryButton.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"
#include "UIBase/Widgets/ZelStaticText.h"
#include "UIBase/Widgets/ZelStatusText.h"
#include "UIBase/Widgets/ZelTransparentPanel.h"
#include "UIBase/Widgets/ZelTimeCodeText.h"

namespace
{
// The audio levels the meters read: fixed, so that the picture shows two bars.
class GalleryLevels : public ControllerSource
{
public:
    GalleryLevels() : ControllerSource(L"audio", L"gallery") {}
    // Reports itself as running from the start; there is no device behind it to open or to fail.
    bool IsRunning() override { return true; }
    // Creates a channel the first time its selector is asked for and hands out the same one
    // afterwards. The pointer stays owned by channels_ and remains valid while this object lives,
    // since adding further selectors does not move existing channels.
    Channel* GetChannel(const std::wstring& selector) override
    {
        // operator[] inserts an empty slot for an unknown selector, and the reference lets the
        // code below fill that slot without a second lookup.
        std::unique_ptr<Channel>& slot = channels_[selector];
        if (!slot)
        {
            slot = std::make_unique<Channel>(selector.c_str());
            // "volume" gets 0.7 and any other selector 0.35, a misspelled one included, so a wrong
            // name shows as a lower bar and not as an error.
            slot->SetValue(selector == L"volume" ? 0.7f : 0.35f, false);
        }
        return slot.get();
    }
    // Does nothing on a tick: the levels have to stay fixed for the picture to be repeatable.
    void Trigger(double) override {}

private:
    std::map<std::wstring, std::unique_ptr<Channel>> channels_;
};

class KitFrame : public wxFrame
{
public:
    KitFrame(const std::string& report, const std::string& screenshot, double quitAfter)
        : wxFrame(nullptr, wxID_ANY, "Widget gallery: kit", wxPoint(10, 10), wxSize(780, 560)),
          report_(report)
    {
        // Comes before the rows, which all place their widgets on it. As the frame's one direct
        // child it is stretched over the client area.
        panel_ = new ZelPanel();
        panel_->Create(this, wxID_ANY);
        panel_->SetColors(wxColour(27, 28, 32), wxColour(40, 42, 48));

        notebooks();
        // The arguments are the rows' top edges. The knob, button and text rows put their caption
        // at y - 4 and their widgets from y + 14, so the knobs' caption is at 208 and the knobs at
        // 226. The last row starts at 474 and is 45 high, ending at 519, inside the client height
        // of 530.
        knobs(212);
        buttons(300);
        texts(388);
        toolBar(474);
        SetClientSize(wxSize(780, 530));

        // Runs parts() later, from the report's timer, so bar_ must be set by then; buttons() has
        // done that above.
        report_.Schedule(*this, screenshot, quitAfter, 700, [this] { return parts(); });
        // The id 3 here has to match the one given to Bind below, or the ticks go unheard. The
        // report's own timers override Notify and do not come through this handler.
        tick_.SetOwner(this, 3);
        Bind(
            wxEVT_TIMER,
            [this](wxTimerEvent&)
            {
                // Read once per tick, so the button and both meters advance by the same time.
                const double now = TimeService::Instance()->GetTime();
                // No null check: blink_ is set by buttons(), which has to stay ahead of the
                // timer's start.
                blink_->Trigger(now);
                for (ZelAudioMonitor* meter : meters_)
                    meter->Trigger(now);
            },
            3);
        tick_.Start(30);
    }

private:
    // Creates the widget, gives it its backdrop, registers it and returns the same pointer, so
    // that a call can be chained onto new. The parent window owns the widget from Create on. A
    // null name leaves it out of the report.
    template <class W> W* place(W* widget, const char* name, wxWindow* parent, wxPoint at, wxSize size)
    {
        widget->Create(parent, wxID_ANY, at, size);
        // Widgets that are not see-through fail the cast and are skipped. The backdrop is set for
        // direct children of panel_ alone; with another parent the caller has to call
        // SetParentBackBuffer itself, as toolBar() does for its group.
        if (auto* seeThrough = dynamic_cast<ZelTransparencyWidget*>(widget))
            if (parent == panel_)
                seeThrough->SetParentBackBuffer(panel_);
        if (name)
            report_.Add(name, widget);
        return widget;
    }
    // Takes the parent twice, once as a window and once as a back buffer, because the two roles
    // are separate base types; the callers pass the same object for both. Captions are not
    // registered in the report.
    void label(wxWindow* parent, ZelBackBufferWidget* behind, int x, int y, const char* text)
    {
        auto* title = new ZelStaticText(parent, wxID_ANY, "", wxPoint(x, y), wxSize(300, 16));
        title->SetParentBackBuffer(behind);
        title->SetTextColor(wxColour(164, 168, 178));
        title->SetLabel(text);
    }
    void say(const char* name, const std::vector<float>& values) { report_.Say(name, values); }

    void notebooks()
    {
        label(panel_, panel_, 12, 6,
              "Notebooks (tab art; dock art: frames, the sash of split tabs), panels, splitter, pictures");
        auto* book = new ZelAUINoteBook(panel_, wxID_ANY, wxPoint(12, 26), wxSize(380, 170),
                                        wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_SPLIT |
                                            wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_TAB_FIXED_WIDTH);
        book->SetZelStyle(NoteBookStyleDefault, true);
        // A page is created as a child of the notebook before AddPage takes it in. The pages after
        // this one are added unselected, so "Matrix" stays in front. The empty caption at the end
        // of the list shows a tab without text.
        auto* page = new ZelPanel();
        page->Create(book, wxID_ANY);
        book->AddPage(page, "Matrix", true);
        for (const char* caption : {"Keyboard", "Layers", ""})
        {
            auto* other = new ZelPanel();
            other->Create(book, wxID_ANY);
            book->AddPage(other, caption);
        }
        report_.Add("notebook", book);
        for (int preset = 0; preset < 3; ++preset)
        {
            const ZelRoundedPanelColorPreset presets[3] = {
                ZelRoundedPanelDefault, ZelRoundedPanelOrangeDefault, ZelRoundedPanelTranslucent};
            auto* rounded = new ZelRoundedPanel();
            // The panels start at x = 10, 130 and 250, so the last ends at 360 within the 380 wide
            // notebook. Their parent is the page, not panel_, so the page is also named as their
            // backdrop.
            rounded->Create(page, wxID_ANY, wxPoint(10 + preset * 120, 12), wxSize(110, 60));
            rounded->SetParentBackBuffer(page);
            rounded->SetColorPreset(presets[preset]);
            label(rounded, rounded, 10, 8, preset == 0 ? "Rounded" : preset == 1 ? "Orange" : "Translucent");
            if (preset == 0)
                report_.Add("rounded", rounded);
        }

        auto* browser = new ZelAUINoteBook(panel_, wxID_ANY, wxPoint(404, 26), wxSize(364, 90), wxAUI_NB_TOP);
        browser->SetZelStyle(NoteBookStyleBrowser, true);
        for (const char* caption : {"Sources", "Effects", "Transitions"})
        {
            auto* other = new ZelPanel();
            other->Create(browser, wxID_ANY);
            // Compared as std::string, since == on two char pointers would compare addresses.
            // "Effects" opens selected. Pages count from 0, so the split below moves
            // "Transitions", page 2, into the second tab row.
            browser->AddPage(other, caption, std::string(caption) == "Effects");
        }
        // Two tab rows side by side: the dock art's frames round each and its sash between them.
        browser->Split(2, wxRIGHT);
        report_.Add("browser", browser);

        auto* splitter = new LXSplitterWindow();
        splitter->Create(panel_, wxID_ANY, wxPoint(404, 124), wxSize(240, 72),
                         wxSP_NOBORDER | wxSP_LIVE_UPDATE);
        // Both panes have to be children of the splitter before SplitVertically takes them. The
        // sash then stands at 110 of the 240 pixels.
        auto* left = new ZelPanel();
        left->Create(splitter, wxID_ANY);
        auto* right = new ZelPanel();
        right->Create(splitter, wxID_ANY);
        right->SetColors(wxColour(45, 47, 54), wxColour(45, 47, 54));
        splitter->SplitVertically(left, right, 110);
        splitter->sashMovable = false;
        label(left, left, 6, 6, "Locked sash");
        report_.Add("splitter", splitter);

        auto* picture = place(new RUDStaticBitmap(), "picture", panel_, wxPoint(656, 124), wxSize(40, 40));
        picture->SetBitmap(std::shared_ptr<const wxBitmap>(
            BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:skin/volume_output.png", true))));
        auto* framed =
            place(new RUDStaticBitmap(), "picture-border", panel_, wxPoint(700, 124), wxSize(60, 40));
        framed->SetBackgroundColour(wxColour(21, 22, 25));
        framed->SetForegroundColour(wxColour(21, 22, 25));
        // No bitmap is set on this one, so the picture shows the border by itself. The edges are
        // flags joined with |, here top and bottom without the sides.
        framed->SetBorderStyle(RUDStaticBitmap::BorderTop | RUDStaticBitmap::BorderBottom,
                               wxColour(217, 130, 43));
    }

    void knobs(int y)
    {
        label(panel_, panel_, 12, y - 4,
              "Knobs: positive, bipolar, mini, inactive, plain; scratch wheel, inactive");
        y += 14;
        // Each entry becomes one knob, and its name is both the widget's name in the report and
        // the start of its value lines. The knobs stand at x = 12, 72, 132 and 192, which puts the
        // plain one at 252 and the wheels at 324 and 440.
        const struct
        {
            const char* name;
            ZelRotaryButton::RotaryType type;
            float value;
            bool active;
        } rotary[] = {{"knob", ZelRotaryButton::Positive, 0.0f, true},
                      {"knob-bipolar", ZelRotaryButton::Bipolar, 0.5f, true},
                      {"knob-mini", ZelRotaryButton::BipolarMini, 0.8f, true},
                      {"knob-inactive", ZelRotaryButton::Positive, 0.6f, false}};
        int x = 12;
        for (const auto& r : rotary)
        {
            auto* knob = place(new ZelRotaryButton(), r.name, panel_, wxPoint(x, y), wxSize(48, 38));
            knob->initSize();
            knob->SetType(r.type);
            knob->SetValue(r.value, false);
            knob->SetActive(r.active);
            // Name and pointer are copied into the handler because r refers to the local table,
            // which is gone when knobs() returns. The name itself is a string literal and outlives
            // the call.
            knob->Bind(wxEVT_SCROLL_THUMBTRACK,
                       [this, name = r.name, knob](wxScrollEvent& e) {
                           // The knob's own value first, then the position the event carried, so
                           // the script can compare the two. Both print as floats: a position of
                           // 40 reads "40.0000".
                           say(name, {knob->GetValue(), static_cast<float>(e.GetPosition())});
                       });
            x += 60;
        }
        auto* plain = place(new RUDRotaryButton(), "knob-plain", panel_, wxPoint(x, y), wxSize(48, 38));
        plain->SetBackgroundColour(wxColour(27, 28, 32));
        plain->Bind(wxEVT_SCROLL_THUMBTRACK,
                    [this, plain](wxScrollEvent& e) {
                        say("knob-plain", {plain->GetValue(), static_cast<float>(e.GetPosition())});
                    });
        x += 72;
        for (const char* name : {"wheel", "wheel-inactive"})
        {
            auto* wheel = place(new LXScratchWheelButton(), name, panel_, wxPoint(x, y + 2), wxSize(102, 34));
            // name is copied as a pointer to a literal, so each wheel keeps its own name after the
            // loop moves on.
            wheel->Bind(wxEVT_SCROLL_THUMBTRACK,
                        [this, name, wheel](wxScrollEvent& e) {
                            say(name, {wheel->GetValue(), static_cast<float>(e.GetPosition())});
                        });
            if (std::string(name) == "wheel-inactive")
                wheel->SetActive(false);
            x += 116;
        }
    }

    void buttons(int y)
    {
        label(panel_, panel_, 12, y - 4,
              "Label toggle on/off, stretched toggle, blink, switch, tempo, previewer bar, time-code button");
        y += 14;
        Path folder(L"bitmap:buttons", true);
        int x = 12;
        // Both states come from the same code and differ in name, text and toggle value. x then
        // stands at 12 + 2 * 104 = 220 for the stretched button.
        for (bool on : {true, false})
        {
            auto* blend = place(new RUDLabelToggleButton(), on ? "label-on" : "label-off", panel_,
                                wxPoint(x, y), wxSize(96, 24));
            blend->Init(folder, L"blendmode", 20);
            wxString text = on ? "Add" : "Multiply";
            blend->SetLabelText(text);
            blend->SetToggleValue(on);
            x += 104;
        }
        auto* stretch =
            place(new ZelVScaleToggleButton(), "stretch", panel_, wxPoint(x, y - 6), wxSize(24, 60));
        stretch->Init(Path(L"bitmap:buttons/masterpreview", true), L"deck", 21);
        stretch->SetToggleValue(true);
        x += 34;
        // Kept in a member because the frame's timer has to trigger it; SetBlinking alone does not
        // supply the time.
        blink_ = place(new RUDBlinkToggleButton(), "blink", panel_, wxPoint(x, y), wxSize(40, 24));
        blink_->Init(folder, L"evtrec_record", 170);
        blink_->SetBlinking(true);
        x += 48;
        auto* play = place(new RUDSwitchToggleButton(), "switch", panel_, wxPoint(x, y), wxSize(40, 24));
        play->Init(folder, L"evtrec_play", L"evtrec_pause", 171);
        play->SetBitmapChoice(0);
        x += 52;
        auto* tempo = place(new BPMButton(), "tempo", panel_, wxPoint(x, y), wxSize(48, 24));
        tempo->Init(Path(L"bitmap:buttons/masterpreview/", true), L"autopilot-dark-bpm", 184);
        tempo->SetBPM(120);
        tempo->SetForegroundColour(wxColour(192, 192, 192));
        tempo->Bind(wxEVT_TOGGLEBUTTON,
                    [this, tempo](wxCommandEvent& e) {
                        // The event's number, then the tempo the button holds after it: an event
                        // number of 1 at 120 reads "tempo 1.0000 120.0000".
                        say("tempo", {static_cast<float>(e.GetInt()), static_cast<float>(tempo->GetBPM())});
                    });
        x += 60;
        auto* bar =
            place(new RUDPreviewPlaybackControl(), "previewbar", panel_, wxPoint(x, y), wxSize(210, 30));
        bar->Init(L"current_frame_up.png");
        bar->SetSize(wxSize(210, 30));
        bar->SetCurrentFrame(0.3f);
        // One handler is bound to three event types, because the script needs to tell them apart
        // on a single "previewbar" line.
        for (const wxEventTypeTag<wxScrollEvent>& type :
             {wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_PAGEUP})
            bar->Bind(type,
                      [this, bar](wxScrollEvent& e)
                      {
                          // 0 stands for page down, 1 for changed and 2 for page up. The last case
                          // is a plain fallback, so an event type added to the list above would
                          // also report 2 until it gets its own case.
                          const float kind = e.GetEventType() == wxEVT_SCROLL_PAGEDOWN  ? 0.0f
                                             : e.GetEventType() == wxEVT_SCROLL_CHANGED ? 1.0f
                                                                                        : 2.0f;
                          say("previewbar", {kind, bar->GetCurrentFrame()});
                      });
        // Kept for parts(), which asks it for the track's place once the page is ready.
        bar_ = bar;
        auto* timeCodeButton =
            place(new RMSTCToggleButton(), "timecode-button", panel_, wxPoint(x + 222, y), wxSize(20, 24));
        timeCodeButton->Init(Path(L"bitmap:skin", true), L"timecode-warning", 71);
        timeCodeButton->SetToolTip("No timecode signal");
    }

    // The tool bar strip (its pattern across the width) with a see-through group on it.
    void toolBar(int y)
    {
        auto* strip = place(new ZelToolBarPanel(), "toolbar", panel_, wxPoint(12, y), wxSize(756, 45));
        auto* group = new ZelTransparentPanel();
        // A child of the strip, so it is built by hand: place() would not set its backdrop, and
        // with the strip as backdrop the pattern can show through.
        group->Create(strip, wxID_ANY, wxPoint(8, 12), wxSize(400, 20));
        group->SetParentBackBuffer(strip);
        report_.Add("toolbar-group", group);
        label(group, group, 0, 2, "Tool bar strip; a see-through group on it");
    }

    void texts(int y)
    {
        label(panel_, panel_, 12, y - 4, "Time code, status, level bars, time entry; a docked pane");
        y += 14;
        auto* timeCode = place(new ZelTimeCodeText(), "timecode", panel_, wxPoint(12, y), wxSize(10, 10));
        timeCode->Init();
        timeCode->SetTextColor(wxColour(217, 130, 43));
        timeCode->SetTime(3725, 40);
        // Given no time at all, so that the picture also shows the text's state before a first
        // time arrives.
        auto* waiting =
            place(new ZelTimeCodeText(), "timecode-none", panel_, wxPoint(150, y), wxSize(10, 10));
        waiting->Init();
        waiting->SetTextColor(wxColour(125, 129, 139));
        auto* status = place(new ZelStatusText(), "status", panel_, wxPoint(290, y), wxSize(10, 10));
        status->Init();
        status->SetTiming(120.0f, 8.0f, 60.0f);
        int x = 364;
        for (bool input : {true, false})
        {
            auto* meter = place(new ZelAudioMonitor(), input ? "meter-in" : "meter-out", panel_,
                                wxPoint(x, y + 16), wxSize(60, 8));
            meter->SetInput(input);
            // Collected for the frame's timer, which passes the time to each of them on every
            // tick.
            meters_.push_back(meter);
            x += 72;
        }

        // The time entry reports its number and text after each edit (the owner hears the text
        // event after the entry rewrote itself) and once the focus left it.
        auto* entry = new RUDTimeTextCtrl();
        entry->Create(panel_, wxID_ANY, wxEmptyString, wxPoint(x + 8, y + 2), wxSize(100, 26));
        // Set before the handlers below are bound, so this starting value produces no report line
        // through them.
        entry->SetFrameValue(372599);
        report_.Add("timeentry", entry);
        // Written as a whole line and not through say(), which takes floats: those hold whole
        // numbers exactly only up to 16777216, and the text could not be passed at all. Both
        // handlers below hold a copy of this lambda.
        auto sayEntry = [this, entry]
        {
            report_.Line("timeentry " + std::to_string(entry->GetFrameValue()) + " " +
                         entry->GetValue().utf8_string());
        };
        panel_->Bind(wxEVT_TEXT,
                     [entry, sayEntry](wxCommandEvent& e)
                     {
                         // Text events travel up from child to parent, so those of other controls
                         // on the panel arrive here too; this lets through the entry's alone.
                         if (e.GetEventObject() == entry)
                             sayEntry();
                     });
        // Focus events do not travel up to the parent, so this one is bound on the entry itself.
        entry->Bind(wxEVT_KILL_FOCUS,
                    [this, sayEntry](wxFocusEvent& e)
                    {
                        // Passes the event on, so that the control still does its own work on
                        // losing the focus.
                        e.Skip();
                        // Runs from the event loop once the current event is done. A direct call
                        // would read the text before the entry's own focus handling had changed
                        // it.
                        CallAfter(sayEntry);
                    });

        // A pane docked by a pane manager with the kit's dock art: its frame and caption.
        auto* host = new wxPanel(panel_, wxID_ANY, wxPoint(626, y - 18), wxSize(142, 84));
        // The manager looks after this small panel and not the whole frame, so the docked pane
        // stays within its 142 by 84 area. The manager takes over the dock art and deletes it.
        dock_.SetManagedWindow(host);
        dock_.SetArtProvider(new ZelDefaultDockArt());
        auto* pane = new ZelPanel();
        pane->Create(host, wxID_ANY);
        dock_.AddPane(pane,
                      wxAuiPaneInfo().Name("docked").Caption("Docked pane").Center().CaptionVisible(true));
        // Added panes are not laid out until Update is called.
        dock_.Update();
        report_.Add("dock", host);
        Bind(wxEVT_CLOSE_WINDOW,
             [this](wxCloseEvent& e)
             {
                 // The manager has to let go of the panel while it still exists. Skip then passes
                 // the event to the default handling, which destroys the frame; without it the
                 // window would not close, not even from the report's quit timer.
                 dock_.UnInit();
                 e.Skip();
             });
    }

    // Where the previewer's track lies in its bar, for the driver's clicks.
    std::vector<std::string> parts()
    {
        // Read when the page is ready and not earlier, so the numbers match the bar's final size.
        // The line gives the track's left, top and width inside the bar: a track of 150 at 30, 12
        // has its middle at x = 105.
        const PreviewBarLayout& layout = bar_->GetLayout();
        return {"part previewbar-track " + std::to_string(layout.trackOrigin.x) + " " +
                std::to_string(layout.trackOrigin.y) + " " + std::to_string(layout.trackSize.x)};
    }

    // Declared first, so it exists before the constructor's body creates the meters.
    GalleryLevels levels_;
    // This pointer and the next two refer to windows that their parents own and delete. They stay
    // null until the constructor has built the matching part.
    ZelPanel* panel_ = nullptr;
    RUDBlinkToggleButton* blink_ = nullptr;
    RUDPreviewPlaybackControl* bar_ = nullptr;
    std::vector<ZelAudioMonitor*> meters_;
    wxAuiManager dock_;
    GalleryReport report_;
    // Declared last, so it is destroyed first, and the ticks stop before the meter list and the
    // report go.
    wxTimer tick_;
};
} // namespace

// Returns the frame hidden, with its timers already counting, so the caller should show it at
// once. The toolkit destroys it when it closes.
wxFrame* MakeKitPage(const std::string& report, const std::string& screenshot, double quitAfter)
{
    return new KitFrame(report, screenshot, quitAfter);
}
