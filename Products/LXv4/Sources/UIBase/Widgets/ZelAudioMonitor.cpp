/*
 * Shows an audio channel's level as a bar beneath a skin picture. A trigger reads the channel, and
 * only a reading that passes the time and change tests is stored and followed by a repaint
 * request. Painting uses the stored level and does not read the channel itself.
 */
#include "UIBase/Widgets/ZelAudioMonitor.h"

#include <cmath>

#include <wx/dc.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/TimeService.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelAudioMonitor, ZelBitmapWidget);

ZelAudioMonitor::ZelAudioMonitor() : ZelBitmapWidget(true)
{
    overlay_ = BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:skin/level-bar.png"));
    Bind(wxEVT_ENTER_WINDOW, &ZelAudioMonitor::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &ZelAudioMonitor::OnLeave, this);
}

void ZelAudioMonitor::Trigger()
{
    Trigger(TimeService::Instance()->GetTime());
}

void ZelAudioMonitor::Trigger(double now)
{
    float reading = 0.0f;
    if (Channel* channel =
            ControllerService::Instance()->GetChannel(input_ ? L"audio:0:volume" : L"audio:0:out_volume"))
        reading = channel->GetValue();
    if (now - 0.05 < lastTime_)
        return;
    lastTime_ = now;
    const int width = GetSize().x;
    // At 100 pixels wide the threshold is 0.02: a stored 0.50 stays for 0.51 and yields to 0.53.
    // Comparing with the stored level lets slow drift add up until it shows.
    if (width <= 0 || std::fabs(level_ - reading) > 2.0f / static_cast<float>(width))
    {
        level_ = reading;
        Refresh(false);
    }
}

int ZelAudioMonitor::BarWidth(int w, float level)
{
    // Negated so that NaN, like the initial -1, gives no bar.
    if (!(level > 0.0f))
        return 0;
    return static_cast<int>(static_cast<float>(w - 2) * std::fmin(level, 1.0f));
}

void ZelAudioMonitor::doPaintForeground(wxDC& dc)
{
    const wxSize size = GetSize();
    dc.SetBrush(wxBrush(fill_));
    dc.SetPen(*wxTRANSPARENT_PEN);
    const int bar = BarWidth(size.x, level_);
    if (bar > 0)
        dc.DrawRectangle(1, 1, bar, size.y - 2);
    if (overlay_ && overlay_->IsOk())
        dc.DrawBitmap(*overlay_, 0, 0, true);
}

void ZelAudioMonitor::OnEnter(wxMouseEvent& event)
{
    ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void ZelAudioMonitor::OnLeave(wxMouseEvent& event)
{
    ZelInfoProvider::OnLeave(*this, event);
}
