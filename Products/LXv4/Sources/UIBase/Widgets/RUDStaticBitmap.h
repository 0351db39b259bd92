#pragma once

#include <memory>

#include <wx/bitmap.h>

#include "UIBase/Widgets/ZelBitmapWidget.h"

class ZelBitmap;

// A skinned picture: a shared toolkit bitmap or a converted pixel buffer, the widget sized to it,
// with a one-pixel border on the chosen sides. GUI thread only.
class RUDStaticBitmap : public ZelBitmapWidget
{
public:
    enum BorderSide
    {
        BorderTop = 1,
        BorderRight = 2,
        BorderBottom = 4,
        BorderLeft = 8
    };

    RUDStaticBitmap() = default;

    // The same buffer as last time is not converted again (the caller keeps the buffer).
    void SetBitmap(ZelBitmap* buffer);
    void SetBitmap(std::shared_ptr<const wxBitmap> bitmap);
    void SetBorderStyle(int sides, wxColour colour);
    void deleteResources();
    const wxBitmap* GetBitmap() const { return shown_ ? shown_.get() : nullptr; }
    int GetBorderSides() const { return borderSides_; }

protected:
    void doPaintForeground(wxDC& dc) override;

private:
    ZelBitmap* buffer_ = nullptr;
    std::shared_ptr<const wxBitmap> shown_;
    int borderSides_ = 0;
    wxColour borderColour_{0, 0, 0, 0};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDStaticBitmap);
};
