#pragma once

#include <memory>
#include <vector>

#include <wx/bitmap.h>

#include "Framework/Path.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/RadioGroupLayout.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class wxFocusEvent;
class wxMouseEvent;

// A skinned row or column of items of which one is selected. Each item stands for an integer
// value and the selection is such a value, so a panel adds its choices in any visual order and
// selects them by the model's own numbers. A click selects and announces the value with a
// wxEVT_RADIOBUTTON event (also when it was already selected); SetSelection repaints without an
// event. GUI thread only.
class ZelRadioGroup : public ZelBitmapWidget, public AssignableWidget, public ZelInfoProvider
{
public:
    struct ZelRGItem
    {
        int value = 0;
        int subOffsetX = 0, subOffsetY = 0; // kept for the panels; nothing draws with them
        std::shared_ptr<const wxBitmap> off, on, disabled;
        ContextHelpRegion region = 0;
    };

    ZelRadioGroup();

    void Init(int itemSize, int margin, bool vertical);
    using ZelBitmapWidget::Init;
    // Skins "<name>-on.png", "<name>-off.png", "<name>-disabled.png" in the folder; the window is
    // resized (minimum and maximum) to hold every item.
    void AddItem(int value, Path& folder, const wchar_t* name, ContextHelpRegion region, int subOffsetX,
                 int subOffsetY);
    void SetSelection(int value);
    int GetSelection() const { return selection_; }
    wxSize ComputeWindowSize() const;
    const RadioGroupLayout& GetLayout() const { return layout_; }
    const ZelRGItem& GetItem(int index) const { return items_[index]; }

    bool AcceptsFocus() const override { return true; }
    void AddMenuEntries(MenuHelper& menu) override { AssignableWidget::AddMenuEntries(menu); }
    void ProcessMenuEvent(wxCommandEvent& event) override { AssignableWidget::ProcessMenuEvent(event); }

protected:
    void doCreateBackBuffer(wxBitmap& bitmap) override;
    void doPaintBackground(wxDC& dc) override;
    void doPaintForeground(wxDC& dc) override;

private:
    void onMouseDown(wxMouseEvent& event);
    void OnMouseMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnRightMouseDown(wxMouseEvent& event);
    void onMidiMappingEvent(wxCommandEvent& event);
    void onKeyboardMappingEvent(wxCommandEvent& event);
    void onOscMappingEvent(wxCommandEvent& event);
    void onMenu(wxCommandEvent&) {}
    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);

    RadioGroupLayout layout_;
    int selection_ = -1;
    std::vector<ZelRGItem> items_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelRadioGroup);
    wxDECLARE_EVENT_TABLE();
};
