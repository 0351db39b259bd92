#pragma once

#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/panel.h>

class Channel;

// The least of the skinned widget kit that the main window's toolbar needs: a panel with two
// background colours, and a static picture. GUI thread.

// A panel filled with a vertical gradient of its two colours.
class ZelPanel : public wxPanel
{
public:
    ZelPanel();
    void SetColors(const wxColour& top, const wxColour& bottom);

private:
    void onPaint(wxPaintEvent&);
    wxColour top_;
    wxColour bottom_;

    wxDECLARE_DYNAMIC_CLASS(ZelPanel);
};

class ZelToolBarPanel : public ZelPanel
{
    wxDECLARE_DYNAMIC_CLASS(ZelToolBarPanel);
};

class RUDStaticBitmap : public wxPanel
{
public:
    RUDStaticBitmap();
    void SetBitmap(std::shared_ptr<const wxBitmap> bitmap);
    const wxBitmap* GetBitmap() const { return bitmap_.get(); }

private:
    void onPaint(wxPaintEvent&);
    std::shared_ptr<const wxBitmap> bitmap_;

    wxDECLARE_DYNAMIC_CLASS(RUDStaticBitmap);
};
