#pragma once

#include <string>

#include <wx/colour.h>

#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class wxMouseEvent;

// The incoming time code in the tool bar ("HH:MM:SS:FF" in a bold Courier face, "--:--:--:--"
// without one), or a message in its place while a label is set. Drawn into the back buffer, so
// the colour and the label show from the next back-buffer redraw. GUI thread only.
class ZelTimeCodeText : public ZelBitmapWidget, public ZelInfoProvider
{
public:
    ZelTimeCodeText();

    void Init() override;
    void SetTime(long seconds, int frames);
    void Clear();
    void SetTextColor(const wxColour& colour) { colour_ = colour; }
    // Applied as the window's tooltip when the pointer next enters.
    void SetToolTip(const wxString& text) { toolTip_ = text.ToStdWstring(); }
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return label_; }
    long GetSeconds() const { return seconds_; }
    int GetFrames() const { return frames_; }
    // What the next back-buffer redraw writes.
    wxString ShownText() const;

protected:
    void doPaintBackground(wxDC& dc) override;

private:
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    long seconds_ = 0;
    int frames_ = 0;
    wxColour colour_{*wxLIGHT_GREY};
    wxColour drawnColour_; // the colour of the last back-buffer redraw
    std::wstring label_;
    std::wstring toolTip_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelTimeCodeText);
};
