/*
 * Gives way to the displayer while the engine runs and covers the window in black otherwise,
 * choosing at each paint from the engine's state. Size changes are passed on to the displayer
 * service, while GetBestSize only computes a size from the preferences and leaves applying it to
 * the caller.
 */
#include "UIBase/Widgets/LXMasterPreview.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "Application/EngineAdapter.h"
#include "GPU/DisplayerService.h"
#include "Model/Preferences.h"
#include "UIBase/Widgets/InformationManager.h"

wxIMPLEMENT_DYNAMIC_CLASS(LXMasterPreview, ZelDeckPreview);

wxBEGIN_EVENT_TABLE(LXMasterPreview, ZelDeckPreview) EVT_PAINT(LXMasterPreview::onPaint)
    EVT_SIZE(LXMasterPreview::onSize) EVT_ERASE_BACKGROUND(LXMasterPreview::onEraseBackground)
        EVT_ENTER_WINDOW(LXMasterPreview::OnEnter) EVT_LEAVE_WINDOW(LXMasterPreview::OnLeave)
            wxEND_EVENT_TABLE()

                LXMasterPreview::LXMasterPreview()
{
    // wxAutoBufferedPaintDC requires this style; with the empty erase handler it keeps wx from
    // clearing the window before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

wxSize LXMasterPreview::BestSizeFor(wxSize available, int fullWidth, int fullHeight)
{
    // Guards the divisions below; negative room becomes zero, so (-5, 40) gives (0, 40).
    if (fullWidth <= 0 || fullHeight <= 0 || available.x <= 0 || available.y <= 0)
        return wxSize(std::max(0, available.x), std::max(0, available.y));
    const float output = static_cast<float>(fullWidth) / static_cast<float>(fullHeight);
    const float room = static_cast<float>(available.x) / static_cast<float>(available.y);
    // Multiplying before dividing keeps the integer result: 1920x1080 in 400x400 is width-bound
    // and gives 400 x 225, while in 640x180 it is height-bound and gives 320 x 180.
    if (output >= room)
        return wxSize(available.x, available.x * fullHeight / fullWidth);
    return wxSize(available.y * fullWidth / fullHeight, available.y);
}

wxSize LXMasterPreview::GetBestSize(wxSize available) const
{
    const Preferences* preferences = Preferences::Instance();
    return BestSizeFor(available, preferences->GetFullScreenWidth(), preferences->GetFullScreenHeight());
}

void LXMasterPreview::onPaint(wxPaintEvent&)
{
    // Created before the early return because a wx paint handler must make a paint DC even when it
    // draws nothing.
    wxAutoBufferedPaintDC dc(this);
    const bool running =
        EngineAdapter::Exists() && EngineAdapter::Instance()->GetState() == EngineAdapter::Running;
    if (running)
        return;
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(GetClientRect());
}

void LXMasterPreview::onSize(wxSizeEvent& event)
{
    if (DisplayerService* displayers = DisplayerService::Instance())
        displayers->NotifyResize();
    event.Skip();
}

void LXMasterPreview::OnEnter(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneEnter(*this, region_, -1.0f, true);
    event.Skip();
}

void LXMasterPreview::OnLeave(wxMouseEvent& event)
{
    InformationManager::Instance()->ProcessZoneLeave(*this, region_);
    event.Skip();
}
