#pragma once

#include <memory>

#include <wx/bitmap.h>

#include "UIBase/Channels/UIControlChannel.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class Path;
class wxMouseEvent;

// The tempo display of the master panel: a face with the tempo as three digits. A click announces
// wxEVT_TOGGLEBUTTON carrying the press's window-system time (the owner counts taps); "Set Tempo" in its menu
// asks for a tempo of 1 to 999. It holds and shows the tempo; the owner sets it from taps, beat detection and
// the master tempo variable, and reads it back. GUI thread only.
class BPMButton : public ZelBitmapWidget,
                  public UIControlChannel,
                  public AssignableWidget,
                  public ZelInfoProvider
{
public:
    BPMButton();

    using ZelBitmapWidget::Init;
    void Init(const Path& folder, const wchar_t* name, ContextHelpRegion region);
    // Below 1 becomes 1.
    void SetBPM(int tempo);
    int GetBPM() const { return tempo_; }
    // 0 to 1 is 1 to 480 beats per minute.
    void SetSliderValue(float value);
    void SetValue(float value, bool notify) override;
    float GetValue() const override { return on_ ? 1.0f : 0.0f; }
    // The caller repaints.
    void SetBitmap(std::shared_ptr<wxBitmap> bitmap) { face_ = std::move(bitmap); }
    bool AcceptsFocus() const override { return true; }
    // The point size the tempo text was fitted to, -1 until the next paint fits it.
    int GetFittedFontSize() const { return fittedSize_; }
    static wxString TempoText(int tempo);

    void AddMenuEntries(MenuHelper& menu) override;
    void ProcessMenuEvent(wxCommandEvent& event) override;
    // The id "Set Tempo" got in the last menu.
    static int GetSetTempoID();

protected:
    void doPaintForeground(wxDC& dc) override;
    // The tempo the user enters (1 to 999), or -1 when cancelled.
    virtual int askTempo(int current);

private:
    void setTempo(int tempo);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    std::shared_ptr<wxBitmap> face_;
    int tempo_ = 120;
    bool on_ = false;
    int fittedSize_ = -1;
    // The last press seen and how long it was held, for a press the toolkit swallows.
    bool pressed_ = false;
    long pressTime_ = 0;
    long held_ = 0;

    // Sends the tap made at the window system's time `timestamp` (milliseconds).
    void tap(long timestamp);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(BPMButton);
};
