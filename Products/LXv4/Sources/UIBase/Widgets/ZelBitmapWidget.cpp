/*
 * Joins a plain panel to its transparency drawing and repaints both background and panel when the
 * active flag really changes; setting the same value again does nothing.
 */
#include "UIBase/Widgets/ZelBitmapWidget.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelBitmapWidget, wxPanel);

ZelBitmapWidget::ZelBitmapWidget() : ZelBitmapWidget(false) {}

ZelBitmapWidget::ZelBitmapWidget(bool gpu) : wxPanel(), ZelTransparencyWidget(this, gpu)
{
    SetInitialised(true);
}

void ZelBitmapWidget::Init()
{
    SetInitialised(true);
}

void ZelBitmapWidget::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    RefreshBackground();
    Refresh(true);
}
