#pragma once

#include <memory>

#include <wx/bitmap.h>

#include "UIBase/Widgets/EditorShell.h"
#include "UIBase/Widgets/PositionLayout.h"

class wxMouseEvent;

// The small picture on which the user places and scales a layer: a white rectangle for the layer
// over a background picture, with a sizer handle at its bottom-right corner. Dragging the
// rectangle moves the layer, dragging the handle resizes it; each step is announced with a
// wxEVT_SCROLL_THUMBTRACK event. GUI thread only.
class RUDPositionControl : public EditorShell
{
public:
    RUDPositionControl();

    // The pictures under "bitmap:positionsizecontrol"; the window takes the background's size. The
    // fourth name is not used.
    void Init(const wchar_t* background, const wchar_t* backgroundInactive, const wchar_t* sizer,
              const wchar_t*);
    using ZelBitmapWidget::Init;

    // The model's side; values outside [0,1] are clamped, NaN becomes 0. No event.
    void SetLayerPosition(const GPU::Vector2DF& position);
    void SetLayerSize(const GPU::Vector2DF& size);
    GPU::Vector2DF GetLayerPosition() const { return layout_.GetLayerPosition(); }
    GPU::Vector2DF GetLayerSize() const { return layout_.GetLayerSize(); }
    const PositionLayout& GetLayout() const { return layout_; }

protected:
    void doPaintBackground(wxDC& dc) override;
    void doPaintForeground(wxDC& dc) override;
    int grab(int x, int y) override;
    bool dragStep(int handle, int dx, int dy) override;

private:
    PositionLayout layout_;
    std::shared_ptr<const wxBitmap> background_, inactive_, sizer_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDPositionControl);
};
