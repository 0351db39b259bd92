#pragma once

#include <exception>
#include <string>

#include "UIBase/DnD/ZelTransferData.h"

class Path;
class PreviewerControl;
class wxWindow;

// What every browser does alike: tell the source previewer of its focus and ask it to preview,
// drag one item in the program's own format, and report an exception of one of its handlers and
// go on. GUI thread only.
class BrowserSupport
{
public:
    // The installed previewer, or null.
    static PreviewerControl* Previewer();
    // Whether the previewer previews a selection as soon as it is made.
    static bool IsAutoPreview();
    // Binds set-focus and kill-focus of the window to the previewer's focus flag (the events go on);
    // for the windows without a key eater, which does the same for the lists it is pushed on.
    static void BindFocus(wxWindow& window);
    // Previews a file through the previewer, when there is one.
    static void PreviewFile(const Path& path, int origin);

    static void StopPreview();
    // Stops the source preview, then runs a drag of one item from the window (the result is not
    // used).
    static void Drag(wxWindow& window, ZelTransferDataType type, const std::wstring& text);
    // Repaints, without erasing, the first ancestor of the window that is a frame.
    static void RefreshFrame(wxWindow& window);

    // "Exception [%s]" or "Unknown exception" under the given source name, and a crash report.
    static void ReportException(const char* source, const std::exception* exception);
};

// Runs a browser's handler: an exception is reported under the source name and the browser goes on.
template <class F> void RunBrowserHandler(const char* source, F&& handler)
{
    try
    {
        handler();
    }
    catch (const std::exception& e)
    {
        BrowserSupport::ReportException(source, &e);
    }
    catch (...)
    {
        BrowserSupport::ReportException(source, nullptr);
    }
}
