#pragma once

#include <string>

#include <wx/panel.h>

#include "UIBase/Widgets/ZelBackBufferWidget.h"

// A static text drawn by the program over its panel's back buffer. It is a panel: the toolkit's
// native label on GTK has no window of its own to paint through the back buffer. It keeps its original place
// and size: a longer label grows it, a shorter one brings it back, with text clipping it never changes size
// and its label keeps to it (a smaller font when the line is too tall, "..." where a long one is cut).
// With wxALIGN_RIGHT the label wraps at the original width and stays centred on its original box. GUI thread
// only.
class ZelStaticText : public wxPanel, public ZelTransparencyWidget
{
public:
    ZelStaticText();
    ZelStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = 0);

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return label_; }
    void SetTextClipping(bool clipping) { clipping_ = clipping; }
    bool GetTextClipping() const { return clipping_; }
    // The label as it is painted, with the font it is painted in set on dc: a clipped text takes
    // the window's font made small enough for the window's height and, when still wider than the
    // window, ends in "..." where it is cut; any other text is the label in the window's font.
    wxString ShownLabel(wxDC& dc) const;
    virtual void SetTextColor(const wxColour& colour);
    bool SetOwnFont(const wxFont& font);
    bool HasOwnFont() const { return ownFont_; }
    void SetOriginalPosition(wxPoint position);
    wxPoint GetOriginalPosition() const { return wxPoint(originalX_, originalY_); }
    void Init() override;
    // A text is no place for the keyboard: as a panel without children it would take the focus.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // The box of a wrapped label: the original width, the best height times the line count, and
    // the top moved up by half of the growth (never down).
    static wxRect WrappedBox(const wxRect& original, int bestHeight, int lineCount);

protected:
    wxSize DoGetBestSize() const override;
    void doPaintForeground(wxDC& dc) override;

private:
    wxSize GetMultiLineTextExtentOf(const wxString& text) const;
    static constexpr long kWrapStyle = wxALIGN_RIGHT;
    // The label with line feeds where it must break to fit width.
    wxString wrapped(int width) const;

    wxString label_;
    bool ownFont_ = false;
    int originalX_ = 0, originalY_ = 0, originalWidth_ = 0, originalHeight_ = 0;
    bool originalRecorded_ = false;
    bool clipping_ = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelStaticText);
};

// A static text whose tooltip is applied only when the mouse enters it.
class ZelTCStaticText : public ZelStaticText
{
public:
    ZelTCStaticText() = default;
    void SetToolTip(const wxString& text) { toolTip_ = text; }
    const wxString& GetStoredToolTip() const { return toolTip_; }

private:
    void OnEnter(wxMouseEvent& event);
    wxString toolTip_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelTCStaticText);
    wxDECLARE_EVENT_TABLE();
};

// A see-through panel that draws one label at a fixed point.
class ZelStaticTextBitmap : public wxPanel, public ZelTransparencyWidget
{
public:
    ZelStaticTextBitmap();

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return label_; }
    void setOriginalPosition(wxPoint position) { position_ = position; }
    virtual void SetTextColor(const wxColour& colour);
    void Init() override;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;
    void doPaintForeground(wxDC& dc) override;

private:
    wxString label_;
    wxPoint position_{0, 0};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelStaticTextBitmap);
};
