#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/panel.h>

#include "UIBase/Bitmaps/ZelExpandableBitmap.h"
#include "UIBase/Widgets/ZelBackBufferWidget.h"

// The opaque background of the main window's panes: a 40-pixel gradient from the top colour to
// the middle colour, a 190-pixel gradient back, then the top colour. Its back buffer is 4 pixels
// wider and higher than the window; see-through children copy their background from it. GUI
// thread only.
class ZelPanel : public wxPanel, public ZelBackBufferWidget
{
public:
    ZelPanel();

    // No repaint: callers refresh.
    void SetColors(const wxColour& top, const wxColour& middle);
    const wxColour& GetTopColour() const { return top_; }
    const wxColour& GetMiddleColour() const { return middle_; }
    void Init() override;

protected:
    void doCreateBackBuffer(wxBitmap& bitmap) override;
    void doPaintBackground(wxDC& dc) override;

private:
    wxColour top_;
    wxColour middle_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelPanel);
};

// The tool bar strip: the skin "logo-center.png" repeated across the panel's width.
class ZelToolBarPanel : public ZelPanel
{
public:
    ZelToolBarPanel();

protected:
    void doPaintBackground(wxDC& dc) override;

private:
    std::shared_ptr<wxBitmap> pattern_;
    ZelHorizontalExpandablebBitmap strip_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelToolBarPanel);
};
