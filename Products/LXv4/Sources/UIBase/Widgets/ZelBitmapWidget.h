#pragma once

#include <wx/panel.h>

#include "UIBase/Widgets/ZelBackBufferWidget.h"

// The base of every value widget: a panel that sees through to its parent's back buffer and can
// be made inactive (drawn in its inactive look and deaf to input). GUI thread only.
class ZelBitmapWidget : public wxPanel, public ZelTransparencyWidget
{
public:
    // Made by name from a resource: no GPU drawing.
    ZelBitmapWidget();
    explicit ZelBitmapWidget(bool gpu);

    virtual void SetActive(bool active);
    bool IsActive() const { return active_; }
    void Init() override;

private:
    bool active_ = true;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelBitmapWidget);
};
