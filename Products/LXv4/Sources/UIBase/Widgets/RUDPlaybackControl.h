#pragma once

#include <memory>

#include <wx/bitmap.h>

#include "UIBase/Widgets/EditorShell.h"
#include "UIBase/Widgets/PlaybackLayout.h"

class wxMouseEvent;

// The loop editor of a movie: a track for the whole movie, the loop highlighted between a begin
// and an end handle below the track (the loop may wrap past the end), and the playing position as
// a marker above it. Dragging the begin handle announces wxEVT_SCROLL_PAGEDOWN (start and length
// changed), the end handle wxEVT_SCROLL_PAGEUP (length changed). The loop start, length and
// position can be learned or mapped one by one. GUI thread only.
class RUDPlaybackControl : public LearnableEditorShell
{
public:
    RUDPlaybackControl();

    // After the window has its size: the pictures under "bitmap:playbackcontrol".
    void Init(const wchar_t* current, const wchar_t* begin, const wchar_t* end);
    using ZelBitmapWidget::Init;

    float GetBeginFrame() const { return layout_.GetBeginFrame(); }
    float GetLoopLength() const { return layout_.GetLoopLength(); }
    float GetEndFrame() const { return layout_.GetEndFrame(); }
    float GetCurrentFrame() const { return layout_.GetCurrentFrame(); }
    // The model's side; values outside [0,1] are clamped, NaN becomes 0. No event.
    void SetBeginFrame(float value);
    void SetLoopLength(float value);
    void SetEndFrame(float value);
    // Repaints the marker only; the back buffer stays.
    void SetCurrentFrame(float value);
    const PlaybackLayout& GetLayout() const { return layout_; }

    void SetMappingTarget_LoopStart(const MappingTarget& target) { targets_.Set(0, target); }
    void SetMappingTarget_LoopLength(const MappingTarget& target) { targets_.Set(1, target); }
    void SetMappingTarget_LoopPosition(const MappingTarget& target) { targets_.Set(2, target); }

protected:
    void doPaintBackground(wxDC& dc) override;
    void doPaintForeground(wxDC& dc) override;
    int grab(int x, int y) override;
    bool dragStep(int handle, int dx, int dy) override;
    int learnTargetAt(const wxPoint& at) override;
    void learnBands(wxRect bands[3]) const override;

private:
    void changed();

    PlaybackLayout layout_;
    std::shared_ptr<const wxBitmap> current_, begin_, end_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDPlaybackControl);
};
