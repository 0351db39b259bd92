// A drag source for tests under an X server (XDND through the toolkit).
//
//   dragsource [--at X Y] --files PATH...
//   dragsource [--at X Y] --item TYPE TEXT
//
// Shows a 60 x 60 window at X Y (default 0 0) and prints "ready X Y W H" (screen coordinates) once
// it is shown. A left press in the window starts the drag and prints "pressed": files as a file
// manager offers them (text/uri-list), or one item of the program's own transfer format. Drive it
// with xdotool: press in the window, move onto the target once it printed "pressed", release.
// While the drag goes on it prints "over NAME" each time the answer of the window under the
// pointer changes (copy once a target takes the data; a target answers each place of the pointer
// it hears of, the toolkit sends the next place only after that answer, and a release before any
// answer drops nothing). It prints "result NAME" (copy, move, none, cancel, error) and quits.

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "UIBase/DnD/ZelDragStringObject.h"

namespace
{
const char* resultName(wxDragResult result)
{
    switch (result)
    {
    case wxDragCopy:
        return "copy";
    case wxDragMove:
        return "move";
    case wxDragLink:
        return "link";
    case wxDragNone:
        return "none";
    case wxDragCancel:
        return "cancel";
    default:
        return "error";
    }
}

struct Options
{
    wxPoint at{0, 0};
    std::vector<wxString> files;
    bool item = false;
    int type = 0;
    wxString text;
};

// Says what the target under the pointer answered, each time that changes: the toolkit's drag
// keeps the action of the target's last answer, read here through GDK (loaded with the toolkit).
class DropWatch
{
public:
    explicit DropWatch(wxDropSource& source) : source_(source)
    {
        using Reader = int (*)(GdkDragContext*);
        read_ = reinterpret_cast<Reader>(dlsym(RTLD_DEFAULT, "gdk_drag_context_get_selected_action"));
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { look(); });
        timer_.Start(20);
    }

private:
    void look()
    {
        if (!read_ || !source_.m_dragContext)
            return;
        const int action = read_(source_.m_dragContext);
        if (reported_ && action == last_)
            return;
        reported_ = true;
        last_ = action;
        // GDK's actions: copy 2, move 4, link 8.
        std::printf("over %s\n", action & 2 ? "copy" : action & 4 ? "move" : action & 8 ? "link" : "none");
        std::fflush(stdout);
    }

    wxDropSource& source_;
    int (*read_)(GdkDragContext*) = nullptr;
    wxTimer timer_;
    bool reported_ = false;
    int last_ = 0;
};

class SourcePanel : public wxPanel
{
public:
    SourcePanel(wxFrame* frame, const Options& options) : wxPanel(frame), options_(options)
    {
        SetBackgroundColour(*wxGREEN);
        Bind(wxEVT_LEFT_DOWN, &SourcePanel::onDown, this);
    }

private:
    void onDown(wxMouseEvent&)
    {
        if (started_)
            return;
        started_ = true;
        // The drag starts now: a driver moves the pointer once it reads this.
        std::printf("pressed\n");
        std::fflush(stdout);
        wxDragResult result = wxDragError;
        if (options_.item)
        {
            ZelDragStringObject item(static_cast<ZelTransferDataType>(options_.type), options_.text.wc_str());
            wxDropSource source(item, this);
            DropWatch watch(source);
            result = source.DoDragDrop(0);
        }
        else
        {
            wxFileDataObject files;
            for (const wxString& file : options_.files)
                files.AddFile(file);
            wxDropSource source(files, this);
            DropWatch watch(source);
            result = source.DoDragDrop(0);
        }
        std::printf("result %s\n", resultName(result));
        std::fflush(stdout);
        GetParent()->Close(true);
    }

    Options options_;
    bool started_ = false;
};

class DragSourceApp : public wxApp
{
public:
    bool OnInit() override
    {
        Options options;
        for (int i = 1; i < argc; ++i)
        {
            const wxString arg = argv[i];
            if (arg == "--at" && i + 2 < argc)
            {
                options.at = wxPoint(wxAtoi(argv[i + 1]), wxAtoi(argv[i + 2]));
                i += 2;
            }
            else if (arg == "--item" && i + 2 < argc)
            {
                options.item = true;
                options.type = wxAtoi(argv[i + 1]);
                options.text = argv[i + 2];
                i += 2;
            }
            else if (arg == "--files")
            {
                for (++i; i < argc; ++i)
                    options.files.push_back(argv[i]);
            }
            else
            {
                std::fprintf(stderr, "dragsource: unknown argument %s\n",
                             static_cast<const char*>(arg.utf8_str()));
                return false;
            }
        }
        if (!options.item && options.files.empty())
        {
            std::fprintf(stderr, "usage: dragsource [--at X Y] (--files PATH... | --item TYPE TEXT)\n");
            return false;
        }
        frame_ = new wxFrame(nullptr, wxID_ANY, "dragsource", options.at, wxSize(60, 60),
                             wxFRAME_NO_TASKBAR | wxBORDER_NONE | wxSTAY_ON_TOP);
        new SourcePanel(frame_, options);
        frame_->Show();
        // Where it stands once it is on the screen and the window manager had a moment to place it
        // (a busy machine maps it late).
        // A window manager may map it first where it likes (or report 0 0 until it placed it): it is
        // moved where it was asked, for a few seconds at most, before it says where it is.
        const wxPoint wanted = options.at;
        timer_.Bind(wxEVT_TIMER,
                    [this, wanted](wxTimerEvent&)
                    {
                        if (!frame_->IsShownOnScreen())
                        {
                            timer_.StartOnce(100);
                            return;
                        }
                        if (frame_->GetScreenPosition() != wanted && ++placing_ < 50)
                        {
                            frame_->Move(wanted);
                            timer_.StartOnce(100);
                            return;
                        }
                        const wxRect rect = frame_->GetScreenRect();
                        std::printf("ready %d %d %d %d\n", rect.x, rect.y, rect.width, rect.height);
                        std::fflush(stdout);
                    });
        timer_.StartOnce(500);
        return true;
    }

private:
    wxFrame* frame_ = nullptr;
    int placing_ = 0;
    wxTimer timer_;
};
} // namespace

wxIMPLEMENT_APP(DragSourceApp);
