/*
 * Loads skin bitmaps through the shared cache, sends scroll events on a widget's behalf and tracks
 * pointer drags. For a drag, BindEnd is called once on the window, Begin on the press and Step on
 * each move; dragging_ and last_ carry the state between them.
 */
#include "UIBase/Widgets/EditorSkins.h"

#include <cwchar>

#include <wx/event.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"

namespace EditorSkins
{
std::shared_ptr<const wxBitmap> Load(const wchar_t* folder, const wchar_t* name)
{
    if (!name || !*name)
        return nullptr;
    wchar_t text[512];
    std::swprintf(text, 512, L"%ls/%ls", folder, name);
    auto bitmap = BitmapResourceService::Instance()->GetBitmap(Path(text));
    // A bitmap that exists but is not valid also becomes null, so callers need to test the pointer
    // only.
    return bitmap && bitmap->IsOk() ? bitmap : nullptr;
}

GPU::Vector2DI SizeOf(const std::shared_ptr<const wxBitmap>& bitmap)
{
    return bitmap ? GPU::Vector2DI(bitmap->GetWidth(), bitmap->GetHeight()) : GPU::Vector2DI(0, 0);
}

void SendScroll(wxWindow& window, wxEventType type, int position)
{
    wxScrollEvent event(type, window.GetId(), position, 0);
    event.SetEventObject(&window);
    window.HandleWindowEvent(event);
}
} // namespace EditorSkins

void PointerDrag::BindEnd(wxWindow& window)
{
    // The handlers keep this and the window by reference, so the PointerDrag must live as long as
    // the window can get mouse events.
    window.Bind(wxEVT_LEFT_UP,
                [this, &window](wxMouseEvent& event)
                {
                    // A busy window may see the release before the last moves (or never see
                    // them): the drag ends where the release is, as one more move there.
                    if (dragging_ && event.GetPosition() != last_)
                    {
                        wxMouseEvent move(event);
                        move.SetEventType(wxEVT_MOTION);
                        // The copied release says the button is up; a move handler that tests for
                        // a held button would ignore it.
                        move.m_leftDown = true;
                        // Sent while dragging_ is still true, as Step would otherwise return (0,
                        // 0) for this last move.
                        window.HandleWindowEvent(move);
                    }
                    if (dragging_ && window.HasCapture())
                        window.ReleaseMouse();
                    dragging_ = false;
                    event.Skip();
                });
    window.Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging_ = false; });
}

void PointerDrag::Begin(wxWindow& window, const wxMouseEvent& event)
{
    if (!window.HasCapture())
        window.CaptureMouse();
    dragging_ = true;
    last_ = event.GetPosition();
}

wxPoint PointerDrag::Step(const wxMouseEvent& event)
{
    if (!dragging_)
        return wxPoint(0, 0);
    const wxPoint step = event.GetPosition() - last_;
    // The point advances with each call, so call Step once per move: x going 10, 13, 15 gives 3,
    // then 2, and a second call for the same event gives 0.
    last_ = event.GetPosition();
    return step;
}
