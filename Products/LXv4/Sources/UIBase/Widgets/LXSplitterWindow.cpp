/*
 * Adds a lock and a flat look to the stock splitter. The mouse handler and the two sash hooks
 * reach the base class only while the public flag is set. SizeWindows first settles a pending sash
 * request, then sizes the panes from the resulting position and repaints the sash through
 * DrawSash.
 */
#include "UIBase/Widgets/LXSplitterWindow.h"

#include <algorithm>
#include <climits>

#include <wx/dcclient.h>

#include "UIBase/Theme/ThemeManager.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXSplitterWindow, wxSplitterWindow);

// clang-format off
wxBEGIN_EVENT_TABLE(LXSplitterWindow, wxSplitterWindow)
    EVT_MOUSE_EVENTS(LXSplitterWindow::onMouseEvent)
    EVT_MAGNIFY(LXSplitterWindow::onMouseEvent)
wxEND_EVENT_TABLE()
    // clang-format on

    void LXSplitterWindow::onMouseEvent(wxMouseEvent& event)
{
    // Skip hands the event on to the base class's handler, which does the dragging; without it the
    // event ends here.
    if (sashMovable)
        event.Skip();
}

void LXSplitterWindow::OnEnterSash()
{
    if (sashMovable)
        wxSplitterWindow::OnEnterSash();
}

void LXSplitterWindow::OnLeaveSash()
{
    if (sashMovable)
        wxSplitterWindow::OnLeaveSash();
}

void LXSplitterWindow::DrawSash(wxDC& dc)
{
    if (!IsSplit())
        return;
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ThemeManager::Instance()->GetColor(kThemeColorSash)));
    if (m_splitMode == wxSPLIT_VERTICAL)
        dc.DrawRectangle(m_sashPosition, 0, 4, client.y);
    else
        dc.DrawRectangle(0, m_sashPosition, client.x, 4);
}

void LXSplitterWindow::SizeWindows()
{
    // INT_MAX means that no position is pending. The request is cleared once the sash stands at
    // it, give or take the border size; until then each layout tries again.
    if (m_requestedSashPosition != INT_MAX)
    {
        const int position = ConvertSashPosition(m_requestedSashPosition);
        if (position != m_sashPosition)
            DoSetSashPosition(position);
        if (position <= m_sashPosition && position >= m_sashPosition - GetBorderSize())
            m_requestedSashPosition = INT_MAX;
    }
    // Read after the request is settled, because both panes are placed from the new sash position.
    const wxSize client = GetClientSize();
    const int w = client.x, h = client.y, p = m_sashPosition, s = GetSashSize();
    if (!IsSplit())
    {
        if (m_windowOne)
            m_windowOne->SetSize(0, 0, w, h);
    }
    else if (m_splitMode == wxSPLIT_VERTICAL)
    {
        m_windowTwo->SetSize(p + s, 0, std::max(0, w - s - p), std::max(0, h));
        m_windowOne->SetSize(0, 0, p, std::max(0, h));
    }
    else
    {
        m_windowTwo->SetSize(0, p + s, std::max(0, w), std::max(0, h - s - p));
        m_windowOne->SetSize(0, 0, std::max(0, w), p);
    }
    if (!IsFrozen())
    {
        wxClientDC dc(this);
        DrawSash(dc);
    }
}
