// Shows every widget of the kit in its states on one skinned panel, reports what the widgets
// announce, and writes a picture of the window.
//
//   widgetgallery --skins DIR [--page editors|kit] [--report FILE] [--screenshot FILE] [--quit-after SECONDS]
//                 [--opengl-ui on]
//
// DIR holds the theme's pictures (the "bitmap" alias, e.g. build/Morvane/Resources/bitmaps/dark).
// "--opengl-ui on" turns the "ENABLEOPENGLUI" preference on: the widgets that can be drawn through
// OpenGL are (the report then has "gpu NAME PRESENTS" lines).
// The report gets one line per widget at start ("widget NAME X Y W H", screen coordinates), one
// line per announcement ("NAME VALUE") and the final values at the end ("final NAME VALUE").
// On the first page also "hover NAME TOOLTIP|HELP" when the pointer entered a widget (its tooltip
// and the first line of the information zone), "list INDEX" when the key eater's list selected a
// row and "key CODE BLOCKED" for each key press the application object got (BLOCKED: whether the
// keyboard controller's arrow keys were blocked then). On the kit page also "timeentry NUMBER TEXT"
// after each edit of the time entry and when the focus left it.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "Application/ApplicationHost.h"
#include "EditorsPage.h"
#include "KitPage.h"
#include "GalleryReport.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/ZelResourcesService.h"
#include "GPUService/Service.h"
#include "Model/Preferences.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Services/KeyboardService.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "System/DisplayProperties.h"
#include "SystemAdapters/OSX/OSXBlitterService.h"
#include "SystemAdapters/OSX/OSXMonitorService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/InformationManager.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelBackBufferWidget.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelInformationZone.h"
#include "UIBase/Widgets/ZelKeyEater.h"
#include "UIBase/Widgets/ZelStaticText.h"

namespace
{
// The learn overlay as a MIDI learn shows it, whatever the program's learn mode.
template <class Widget> class LearnLook : public Widget
{
public:
    void drawMappingOverlay(wxDC& dc) override
    {
        const wxSize size = this->GetSize();
        AssignableWidget::DrawMappingOverlayAndString(dc, wxRect(0, 0, size.x, size.y), L"1/C3", 1, true,
                                                      false);
    }
};

// The gallery's background: charcoal with a lighter band behind each row.
class GalleryPanel : public wxPanel, public ZelBackBufferWidget
{
public:
    explicit GalleryPanel(wxWindow* parent) : wxPanel(), ZelBackBufferWidget(this, false)
    {
        Create(parent, wxID_ANY);
        SetInitialised(true);
    }
    void Init() override {}
    void AddBand(const wxRect& band) { bands_.push_back(band); }

protected:
    void doPaintBackground(wxDC& dc) override
    {
        dc.SetBackground(wxBrush(wxColour(30, 31, 35)));
        dc.Clear();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(44, 46, 53)));
        for (const wxRect& band : bands_)
            dc.DrawRoundedRectangle(band, 4);
    }

private:
    std::vector<wxRect> bands_;
};

class GalleryFrame : public wxFrame
{
public:
    GalleryFrame(const std::string& report, const std::string& screenshot, double quitAfter)
        : wxFrame(nullptr, wxID_ANY, "Widget gallery", wxPoint(20, 20), wxSize(640, 360)), report_(report)
    {
        panel_ = new GalleryPanel(this);
        SetBackgroundColour(wxColour(30, 31, 35));

        // The nodes the widgets drive, so that Alt-click and "Default Value" have a default.
        ControlNode& root = ControlRoom::Instance()->GetRoot();
        auto* gallery = new ControlNode(L"gallery", &root);

        int y = 12;
        row(y, "Sliders: normal, hover, mid marker, inactive, learn");
        const struct
        {
            const char* name;
            ZelHSlider* slider;
        } sliders[] = {{"slider-normal", new ZelHSlider()},
                       {"slider-hover", new ZelHSlider()},
                       {"slider-mid", new ZelHSlider()},
                       {"slider-inactive", new ZelHSlider()},
                       {"slider-learn", new LearnLook<ZelHSlider>()}};
        int x = 12;
        for (const auto& s : sliders)
        {
            s.slider->Create(panel_, wxID_ANY, wxPoint(x, y),
                             wxSize(ZelHSlider::kWidth, ZelHSlider::kHeight));
            s.slider->SetParentBackBuffer(panel_);
            s.slider->Init(std::string(s.name) == "slider-mid", 19, ZelHSlider::NormalColor);
            s.slider->SetValue(0.25f + 0.125f * (&s - sliders), true);
            auto* node = new AssignableControlNode(wxString(s.name).ToStdWstring(), gallery);
            node->SetDefaultValue(0.5f);
            s.slider->SetMappingTarget(
                MappingTarget::ForControlPath(L"/gallery/" + wxString(s.name).ToStdWstring()));
            s.slider->Bind(wxEVT_SCROLL_THUMBTRACK, [this, name = s.name, slider = s.slider](wxScrollEvent&)
                           { say(name, slider->GetValue()); });
            report_.Add(s.name, s.slider);
            reportHover(s.name, *s.slider);
            x += ZelHSlider::kWidth + 8;
            if (x + ZelHSlider::kWidth > 620)
            {
                x = 12;
                y += 28;
            }
        }
        // The hover look: the panels' highlighted caret over the standard pieces.
        sliders[1].slider->Init(nullptr, nullptr, nullptr, nullptr, L"hslider-caret-hilite-empty.png",
                                nullptr, nullptr, nullptr, nullptr, 19);
        sliders[1].slider->SetHilite(true);
        sliders[3].slider->SetActive(false);
        y += 40;

        row(y, "Toggle buttons: off, on (pressed), push, inactive, learn");
        const struct
        {
            const char* name;
            const wchar_t* skin;
            RUDToggleButton* button;
        } buttons[] = {{"toggle-off", L"hold", new RUDToggleButton()},
                       {"toggle-on", L"mode-latch", new RUDToggleButton()},
                       {"toggle-push", L"clear", new RUDToggleButton()},
                       {"toggle-inactive", L"fullscreen", new RUDToggleButton()},
                       {"toggle-learn", L"blackout", new LearnLook<RUDToggleButton>()}};
        x = 12;
        for (const auto& b : buttons)
        {
            b.button->Create(panel_, wxID_ANY, wxPoint(x, y), wxSize(54, 24));
            b.button->SetParentBackBuffer(panel_);
            b.button->Init(Path(L"bitmap:buttons"), b.skin, 15);
            b.button->SetMappingTarget(
                MappingTarget::ForControlPath(L"/gallery/" + wxString(b.name).ToStdWstring()));
            b.button->Bind(wxEVT_TOGGLEBUTTON,
                           [this, name = b.name](wxCommandEvent& event)
                           {
                               say(name, static_cast<float>(event.GetInt()));
                               event.Skip();
                           });
            report_.Add(b.name, b.button);
            reportHover(b.name, *b.button);
            x += 70;
        }
        buttons[1].button->SetToggleValue(true);
        buttons[2].button->SetButtonMode(true);
        buttons[3].button->SetActive(false);
        y += 40;

        row(y, "Texts, information zone, key eater list");
        auto* text = new ZelStaticText(panel_, wxID_ANY, "", wxPoint(12, y), wxSize(120, 18));
        text->SetParentBackBuffer(panel_);
        text->SetTextColor(wxColour(205, 205, 205));
        text->SetLabel("A static text drawn on the panel");
        auto* wrapped =
            new ZelStaticText(panel_, wxID_ANY, "", wxPoint(300, y - 6), wxSize(150, 20), wxALIGN_RIGHT);
        wrapped->SetParentBackBuffer(panel_);
        wrapped->SetTextColor(wxColour(217, 130, 43));
        wrapped->SetLabel("A right-aligned text wraps at its width and grows about its middle");
        auto* entered = new ZelTCStaticText();
        entered->Create(panel_, wxID_ANY, wxPoint(480, y), wxSize(120, 18));
        entered->SetParentBackBuffer(panel_);
        entered->SetTextColor(wxColour(164, 168, 178));
        entered->SetToolTip("Applied on entry");
        entered->SetLabel("Tip on entry");
        auto* fixed = new ZelStaticTextBitmap();
        fixed->Create(panel_, wxID_ANY, wxPoint(12, y + 18), wxSize(260, 16));
        fixed->SetParentBackBuffer(panel_);
        fixed->SetTextColor(wxColour(125, 129, 139));
        fixed->setOriginalPosition(wxPoint(2, 0));
        fixed->SetLabel("A label drawn at a fixed point");
        y += 44;
        auto* zone = new ZelInformationZone();
        zone->Create(panel_, wxID_ANY, "", wxPoint(12, y), wxSize(440, 72), wxTE_MULTILINE | wxTE_READONLY);
        zone->Init();
        zone_ = zone;
        InformationManager::Instance()->Init(*zone);
        keyEaterList(wxPoint(462, y));
        SetClientSize(wxSize(640, y + 84));

        report_.Schedule(*this, screenshot, quitAfter, 500);
        Bind(wxEVT_CLOSE_WINDOW,
             [this](wxCloseEvent& event)
             {
                 for (const auto& [name, window] : report_.Widgets())
                     if (auto* channel = dynamic_cast<Channel*>(window))
                         say(std::string("final ") + name, channel->GetValue());
                 event.Skip();
             });
    }

private:
    // A browser list with the key eater: the arrow keys move its selection, the other keys go to
    // the application object, which reports them.
    void keyEaterList(wxPoint at)
    {
        const wxString rows[] = {"Clip one", "Clip two", "Clip three"};
        auto* list = new wxListBox(panel_, wxID_ANY, at, wxSize(150, 72), 3, rows, wxLB_SINGLE);
        list->PushEventHandler(new ZelKeyEater());
        list->Bind(wxEVT_LISTBOX,
                   [this](wxCommandEvent& e) { report_.Line("list " + std::to_string(e.GetInt())); });
        report_.Add("list", list);
        wxTheApp->Bind(wxEVT_KEY_DOWN,
                       [this](wxKeyEvent& e)
                       {
                           report_.Line("key " + std::to_string(e.GetKeyCode()) + " " +
                                        (KeyboardService::Instance()->GetArrowKeyBlock() ? "1" : "0"));
                           e.Skip();
                       });
        Bind(wxEVT_CLOSE_WINDOW,
             [list](wxCloseEvent& e)
             {
                 list->PopEventHandler(true);
                 e.Skip();
             });
    }

    // Once the widget's own entry handling ran: its tooltip and what the information zone shows.
    void reportHover(const char* name, wxWindow& widget)
    {
        widget.Bind(wxEVT_ENTER_WINDOW,
                    [this, name, &widget](wxMouseEvent& e)
                    {
                        e.Skip();
                        CallAfter(
                            [this, name, &widget]
                            {
                                const wxString help = zone_ ? zone_->GetLineText(0) : wxString();
                                report_.Line(std::string("hover ") + name + " " +
                                             widget.GetToolTipText().utf8_string() + "|" +
                                             help.utf8_string());
                            });
                    });
    }

    void row(int& y, const char* title)
    {
        auto* label = new ZelStaticText(panel_, wxID_ANY, "", wxPoint(12, y), wxSize(300, 16));
        label->SetParentBackBuffer(panel_);
        label->SetTextColor(wxColour(164, 168, 178));
        label->SetLabel(title);
        panel_->AddBand(wxRect(6, y - 4, 628, 60));
        y += 20;
    }

    void say(const std::string& name, float value) { report_.Say(name.c_str(), {value}, 3); }

    GalleryPanel* panel_ = nullptr;
    wxTextCtrl* zone_ = nullptr;
    GalleryReport report_;
};

class GalleryApp : public wxApp
{
public:
    bool OnInit() override
    {
        std::string skins, report, screenshot, page;
        double quitAfter = 0;
        bool openGLUI = false;
        for (int i = 1; i + 1 < argc; i += 2)
        {
            const std::string key(argv[i].utf8_str()), value(argv[i + 1].utf8_str());
            if (key == "--skins")
                skins = value;
            else if (key == "--report")
                report = value;
            else if (key == "--screenshot")
                screenshot = value;
            else if (key == "--page")
                page = value;
            else if (key == "--quit-after")
                quitAfter = std::atof(value.c_str());
            else if (key == "--opengl-ui")
                openGLUI = value == "on";
        }
        if (skins.empty())
        {
            std::fprintf(stderr, "usage: widgetgallery --skins DIR [--report FILE] [--screenshot FILE] "
                                 "[--quit-after SECONDS]\n");
            return false;
        }
        wxInitAllImageHandlers();
        StringService::Install(new OSXStringService());
        SysFileSystem::Install(new WXWSysFileSystem());
        ZelResourcesService::Install(new ZelResourcesService());
        Path::SetAlias(L"bitmap", wxString::FromUTF8(skins).ToStdWstring().c_str());
        // The theme's colours and fonts as the program has them, from the pictures' folder.
        ThemeManager::Instance()->readColormap();
        ThemeManager::Instance()->initFonts();
        if (openGLUI && !startOpenGLUI())
            return false;
        if (page == "editors")
            MakeEditorsPage(report, screenshot, quitAfter)->Show();
        else if (page == "kit")
            MakeKitPage(report, screenshot, quitAfter)->Show();
        else
            (new GalleryFrame(report, screenshot, quitAfter))->Show();
        return true;
    }
    int OnExit() override
    {
        ZelBackBufferWidget::CleanupFinalBackBufferWidgets();
        T_Singleton<InformationManager>::Reset();
        T_Singleton<BitmapResourceService>::Reset();
        T_Singleton<ControlRoom>::Reset();
        T_Singleton<ThemeManager>::Reset();
        return wxApp::OnExit();
    }

private:
    // The preference on, the monitor, blitter and GPU services up and the main renderer made, as
    // the program's start-up does.
    static bool startOpenGLUI()
    {
        PreferenceParams params = Preferences::Instance()->GetParams();
        params.enableOpenGLUI = true;
        Preferences::Instance()->SetParams(params);
        auto* monitors = new OSXMonitorService();
        T_Installable<MonitorService>::Install(monitors);
        T_Installable<BlitterService>::Install(new OSXBlitterService());
        bool first = false, second = false, third = false;
        if (!monitors->Initialize() || GPU::Service::Boot(first, second, third) != 0)
        {
            std::fprintf(stderr, "widgetgallery: no GPU service for --opengl-ui\n");
            return false;
        }
        DisplayProperties display;
        display.width = 800;
        display.height = 600;
        ZelBackBufferWidget::PrepareFinalBackBufferWidgets(display);
        if (!ZelBackBufferWidget::GetMainRenderer())
        {
            std::fprintf(stderr, "widgetgallery: no main renderer for --opengl-ui\n");
            return false;
        }
        return true;
    }
};
} // namespace

wxIMPLEMENT_APP(GalleryApp);
