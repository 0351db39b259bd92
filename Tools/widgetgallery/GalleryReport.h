#pragma once

// What both gallery pages tell their driver script: a line per announced value as it happens, the
// screen rectangles of the widgets, then "ready"; and the window's picture. The report is a live
// log that the script reads while the gallery runs, so it is written line by line (opened without
// following a link); the picture is a finished file and goes through the safe save.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "Files/SafeSave.h"
#include "UIBase/Widgets/ZelBackBufferWidget.h"

class GalleryReport
{
public:
    explicit GalleryReport(const std::string& path)
    {
        if (path.empty())
            return;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 && !(file_ = ::fdopen(fd, "w")))
            ::close(fd);
    }
    ~GalleryReport()
    {
        if (file_)
            std::fclose(file_);
    }
    GalleryReport(const GalleryReport&) = delete;
    GalleryReport& operator=(const GalleryReport&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Add(const std::string& name, wxWindow* window) { widgets_.emplace_back(name, window); }
    const std::vector<std::pair<std::string, wxWindow*>>& Widgets() const { return widgets_; }

    // "name v1 v2 …", each value with the given number of decimals.
    void Say(const char* name, const std::vector<float>& values, int decimals = 4)
    {
        std::string line = name;
        char number[32];
        for (float v : values)
        {
            std::snprintf(number, sizeof number, " %.*f", decimals, v);
            line += number;
        }
        Line(line);
    }
    void Line(const std::string& line)
    {
        if (!file_)
            return;
        std::fputs((line + "\n").c_str(), file_);
        std::fflush(file_);
    }
    // The widgets' screen rectangles, the extra lines, then "ready".
    void Ready(const std::vector<std::string>& extra = {})
    {
        for (const auto& [name, window] : widgets_)
        {
            const wxRect r = window->GetScreenRect();
            Line("widget " + name + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                 std::to_string(r.width) + " " + std::to_string(r.height));
        }
        // Widgets drawn through OpenGL: how many frames each presented so far.
        for (const auto& [name, window] : widgets_)
            if (auto* widget = dynamic_cast<ZelBackBufferWidget*>(window); widget && widget->IsGPUDrawing())
                Line("gpu " + name + " " + std::to_string(widget->GetGPUPresentCount()));
        for (const std::string& line : extra)
            Line(line);
        Line("ready");
    }

    // The window's client area as a PNG; false when it could not be made or written.
    static bool SavePicture(wxWindow& window, const std::string& path)
    {
        const wxSize size = window.GetClientSize();
        wxBitmap picture(size.x, size.y);
        wxClientDC source(&window);
        wxMemoryDC target(picture);
        target.Blit(0, 0, size.x, size.y, &source, 0, 0);
        target.SelectObject(wxNullBitmap);
        wxMemoryOutputStream png;
        if (!picture.ConvertToImage().SaveFile(png, wxBITMAP_TYPE_PNG))
            return false;
        std::string bytes(png.GetLength(), '\0');
        png.CopyTo(bytes.data(), bytes.size());
        return SafeSave::Save(path, bytes);
    }

    // The page's own timing: after shotAfterMs, once the window manager framed the window and it
    // stays where it is (a loaded machine frames it late; without a window manager, after ten
    // seconds), Ready with the lines extra gives and, when screenshot names a file, the window's
    // picture; after quitAfter seconds (never for 0) the window closes.
    void Schedule(wxWindow& window, const std::string& screenshot, double quitAfter, int shotAfterMs,
                  std::function<std::vector<std::string>()> extra = {})
    {
        shot_.run = [this, &window, screenshot, extra, checks = 0, at = wxPoint(-100000, -100000)]() mutable
        {
            // The toolkit counts the frame in the window's size once the window manager framed it.
            const bool framed = window.GetSize() != window.GetClientSize();
            const wxPoint now = window.GetScreenPosition();
            const bool settled = framed && now == at;
            at = now;
            if (!settled && ++checks < kFrameChecks)
            {
                shot_.StartOnce(kFrameCheckMs);
                return;
            }
            Ready(extra ? extra() : std::vector<std::string>());
            if (!screenshot.empty())
                SavePicture(window, screenshot);
        };
        shot_.StartOnce(shotAfterMs);
        quit_.run = [&window] { window.Close(); };
        if (quitAfter > 0)
            quit_.StartOnce(static_cast<int>(quitAfter * 1000));
    }

private:
    // Checks of the window's frame after the first, kFrameCheckMs apart, before the page is ready
    // anyway.
    static constexpr int kFrameChecks = 100;
    static constexpr int kFrameCheckMs = 100;

    struct CallTimer : wxTimer
    {
        std::function<void()> run;
        void Notify() override { run(); }
    };

    std::FILE* file_ = nullptr;
    std::vector<std::pair<std::string, wxWindow*>> widgets_;
    CallTimer shot_;
    CallTimer quit_;
};
