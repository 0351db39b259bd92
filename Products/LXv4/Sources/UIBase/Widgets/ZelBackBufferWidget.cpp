#include "UIBase/Widgets/ZelBackBufferWidget.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include "UIBase/Events/ZelEvents.h"

wxBEGIN_EVENT_TABLE(ZelBackBufferEventHandlers, wxEvtHandler) EVT_SIZE(ZelBackBufferEventHandlers::onSize)
    EVT_MOVE(ZelBackBufferEventHandlers::onMove) EVT_ERASE_BACKGROUND(ZelBackBufferEventHandlers::onErase)
        EVT_PAINT(ZelBackBufferEventHandlers::onPaint)
            EVT_COMMAND(wxID_ANY, ZEL_EVENT_REFRESHBACKGROUND,
                        ZelBackBufferEventHandlers::onRefreshBackground) wxEND_EVENT_TABLE()

                void ZelBackBufferEventHandlers::onSize(wxSizeEvent& event)
{
    widget_.onSize(event);
}

void ZelBackBufferEventHandlers::onMove(wxMoveEvent& event)
{
    widget_.onMove(event);
}

void ZelBackBufferEventHandlers::onErase(wxEraseEvent&)
{
    widget_.onErase();
}

void ZelBackBufferEventHandlers::onPaint(wxPaintEvent&)
{
    widget_.onPaint();
}

void ZelBackBufferEventHandlers::onRefreshBackground(wxCommandEvent&)
{
    widget_.RefreshBackground();
}

ZelBackBufferWidget::ZelBackBufferWidget(wxWindow* window, bool gpu)
    : window_(window), gpuDrawing_(gpu), handlers_(new ZelBackBufferEventHandlers(*this))
{
    if (window_)
    {
        window_->PushEventHandler(handlers_);
        window_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    }
}

ZelBackBufferWidget::~ZelBackBufferWidget()
{
    if (window_)
        window_->RemoveEventHandler(handlers_);
    delete handlers_;
    window_ = nullptr;
}

void ZelBackBufferWidget::PrepareFinalBackBufferWidgets() {}

void ZelBackBufferWidget::CleanupFinalBackBufferWidgets() {}

void ZelBackBufferWidget::RefreshBackground()
{
    backBuffer_ = wxBitmap();
    if (!window_)
        return;
    for (wxWindow* child : window_->GetChildren())
    {
        wxCommandEvent event(ZEL_EVENT_REFRESHBACKGROUND, 0);
        event.SetEventObject(window_);
        event.StopPropagation();
        child->GetEventHandler()->ProcessEvent(event);
    }
}

void ZelBackBufferWidget::UpdateBackBuffer()
{
    if (!initialised_ || backBuffer_.IsOk())
        return;
    doCreateBackBuffer(backBuffer_);
    if (!backBuffer_.IsOk())
        return;
    wxMemoryDC dc(backBuffer_);
    doEraseBackBuffer(dc);
    doPaintBackground(dc);
}

const wxBitmap& ZelBackBufferWidget::GetBackBuffer()
{
    if (initialised_ && !backBuffer_.IsOk())
        UpdateBackBuffer();
    return backBuffer_;
}

void ZelBackBufferWidget::ScreenToWidget(wxPoint& point) const
{
    if (window_)
        point = window_->ScreenToClient(point);
}

void ZelBackBufferWidget::doCreateBackBuffer(wxBitmap& bitmap)
{
    if (!window_)
        return;
    const wxSize size = window_->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (bitmap.IsOk() && bitmap.GetWidth() == size.x && bitmap.GetHeight() == size.y)
        return;
    bitmap.Create(size.x, size.y);
}

void ZelBackBufferWidget::ZelFreeze()
{
    ++freezeCount_;
}

void ZelBackBufferWidget::ZelThaw()
{
    if (freezeCount_ > 0 && --freezeCount_ > 0)
        return;
    if (!window_)
        return;
    if (pendingMove_)
        window_->GetEventHandler()->AddPendingEvent(*pendingMove_);
    pendingMove_.reset();
    if (pendingSize_)
    {
        window_->GetEventHandler()->AddPendingEvent(*pendingSize_);
        pendingSize_.reset();
        return;
    }
    if (repaintPending_)
    {
        repaintPending_ = false;
        window_->Refresh(true);
    }
}

void ZelBackBufferWidget::onSize(wxSizeEvent& event)
{
    if (!initialised_)
        return;
    if (ZelIsFrozen())
    {
        pendingSize_ = std::make_unique<wxSizeEvent>(event);
        return;
    }
    RefreshBackground();
    if (window_)
        window_->Refresh(true);
    event.Skip();
}

void ZelBackBufferWidget::onMove(wxMoveEvent& event)
{
    if (!initialised_)
        return;
    if (ZelIsFrozen())
    {
        pendingMove_ = std::make_unique<wxMoveEvent>(event.GetPosition(), event.GetEventType());
        pendingMove_->SetId(event.GetId());
        return;
    }
    RefreshBackground();
    if (window_)
        window_->Refresh(true);
    event.Skip();
}

void ZelBackBufferWidget::onErase()
{
    if (!initialised_)
        return;
    if (ZelIsFrozen())
        repaintPending_ = true;
    else
        UpdateBackBuffer();
}

void ZelBackBufferWidget::onPaint()
{
    if (!initialised_ || !window_)
    {
        // A paint event must still validate the window, or the toolkit asks again at once.
        if (window_)
            wxPaintDC dc(window_);
        return;
    }
    if (ZelIsFrozen())
    {
        repaintPending_ = true;
        wxPaintDC dc(window_);
        return;
    }
    UpdateBackBuffer();
    wxAutoBufferedPaintDC dc(window_);
    if (!backBuffer_.IsOk())
        return;
    onPaintDC(dc);
}

void ZelBackBufferWidget::onPaintDC(wxDC& dc)
{
    doScrollDc(dc);
    dc.DrawBitmap(backBuffer_, 0, 0, false);
    doPaintForeground(dc);
}

const wxBitmap& ZelTransparencyWidget::GetBackBuffer()
{
    // Without a parent back buffer to see through to, the widget's own is the answer.
    if (mode_ == 1 || !parentBackBuffer_)
        return ZelBackBufferWidget::GetBackBuffer();
    return parentBackBuffer_->GetBackBuffer();
}

void ZelTransparencyWidget::ScreenToWidget(wxPoint& point) const
{
    if (mode_ == 1 || !parentBackBuffer_)
    {
        ZelBackBufferWidget::ScreenToWidget(point);
        return;
    }
    parentBackBuffer_->ScreenToWidget(point);
}

void ZelTransparencyWidget::doEraseBackBuffer(wxDC& dc)
{
    wxWindow* window = GetBoundWindow();
    if (!window)
        return;
    if (!parentBackBuffer_ || parentBackBuffer_ == this)
    {
        dc.SetBackground(wxBrush(window->GetBackgroundColour()));
        dc.Clear();
        return;
    }
    const wxSize size = window->GetSize();
    const wxBitmap& parent = parentBackBuffer_->GetBackBuffer();
    if (!parent.IsOk())
        return;
    wxPoint origin = window->GetScreenPosition();
    parentBackBuffer_->ScreenToWidget(origin);
    if (origin.x < 0 || origin.x >= parent.GetWidth() || origin.y < 0 || origin.y >= parent.GetHeight() ||
        size.x <= 0 || size.y <= 0)
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(parent);
    dc.Blit(0, 0, size.x, size.y, &source, origin.x, origin.y, wxCOPY, false);
}
