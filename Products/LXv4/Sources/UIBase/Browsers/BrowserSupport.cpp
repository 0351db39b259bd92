/*
 * Passes what happens in a browser window on to the previewer, the drag code, the log and the
 * crash reporter. It keeps no state: the previewer is looked up again at every call, so one that
 * is absent or installed later is handled without rebinding.
 */
#include "UIBase/Browsers/BrowserSupport.h"

#include <wx/frame.h>
#include <wx/window.h>

#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/PreviewerControl.h"
#include "UIBase/DnD/ZelTransfer.h"

PreviewerControl* BrowserSupport::Previewer()
{
    return PreviewerControl::Instance();
}

bool BrowserSupport::IsAutoPreview()
{
    PreviewerControl* previewer = Previewer();
    return previewer && previewer->IsAutoPreviewEnabled();
}

void BrowserSupport::BindFocus(wxWindow& window)
{
    window.Bind(wxEVT_SET_FOCUS,
                [](wxFocusEvent& event)
                {
                    if (PreviewerControl* previewer = Previewer())
                        previewer->SetFocusToVisualPreview(true);
                    // Skip lets the window's own focus handling run after this one.
                    event.Skip();
                });
    window.Bind(wxEVT_KILL_FOCUS,
                [](wxFocusEvent& event)
                {
                    if (PreviewerControl* previewer = Previewer())
                        previewer->SetFocusToVisualPreview(false);
                    event.Skip();
                });
}

void BrowserSupport::PreviewFile(const Path& path, int origin)
{
    if (PreviewerControl* previewer = Previewer())
        previewer->SetSourcePreview_FromFile(path, static_cast<ESourcePreviewOrigin_FileType>(origin));
}

void BrowserSupport::StopPreview()
{
    if (PreviewerControl* previewer = Previewer())
        previewer->StopSourcePreview();
}

void BrowserSupport::Drag(wxWindow& window, ZelTransferDataType type, const std::wstring& text)
{
    StopPreview();
    ZelTransfer::StartDrag(window, type, text);
}

void BrowserSupport::RefreshFrame(wxWindow& window)
{
    // The walk starts at the window itself, so a frame passed in repaints itself; without a frame
    // above it nothing happens.
    for (wxWindow* w = &window; w; w = w->GetParent())
        if (dynamic_cast<wxFrame*>(w))
        {
            w->Refresh(false);
            return;
        }
}

void BrowserSupport::ReportException(const char* source, const std::exception* exception)
{
    // RunBrowserHandler passes null for a thrown object that is not a std::exception. The line
    // number logged is the one here, so the source name is what tells the browsers apart.
    if (exception)
        Trace::UserLog(source, __LINE__, L"Exception [%s]", exception->what());
    else
        Trace::UserLog(source, __LINE__, L"%ls", L"Unknown exception");
    Breakpad::Dump();
}
