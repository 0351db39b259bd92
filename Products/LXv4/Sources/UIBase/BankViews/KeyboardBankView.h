#pragma once

#include <array>

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include "UIBase/BankViews/BankView.h"
#include "UIBase/BankViews/KeyboardLayout.h"
#include "UIBase/Widgets/ZelBackBufferWidget.h"

// One bank of the keyboard bank set as a scrolling piano keyboard of 128 keys, one trigger cell per
// MIDI note. Keys are drawn from skin pieces in three looks: normal, active while the key's
// controller is held, selected while its cell is shown in the parameter panel. The back buffer
// holds one octave, copied eleven times per paint. GUI thread.
class KeyboardBankView : public wxScrolled<BankView>, public ZelBackBufferWidget
{
public:
    static constexpr int kKeys = KeyboardLayout::kKeys;
    // The looks of a key.
    enum Look
    {
        Normal,
        Active,
        Selected,
        kLooks
    };

    KeyboardBankView();
    ~KeyboardBankView() override;

    void Init() override;
    void Close() override;
    bool OnProjectChanged(Bank& bank) override;
    void Reset() override;
    bool CreateView(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style,
                    const wxString& name) override;
    void RefreshCell(LXv4::Cell& cell) override;
    void SetActive(bool active) override;
    void OnCellTriggered(int index, float value) override;
    int HitTest(const wxPoint& point) override;
    wxRect rectForCell(int index) override { return layout_.CellRect(index); }
    wxPoint translateToCell(const wxPoint& point, int index) override;
    void showMenu() override;

    void Freeze() { ZelFreeze(); }
    void Thaw() { ZelThaw(); }
    bool IsFrozen() const { return ZelIsFrozen(); }

    const KeyboardLayout& GetLayout() const { return layout_; }
    bool IsHeld(int index) const { return index >= 0 && index < kKeys && held_[index]; }
    void drawKey(wxDC& dc, int index, bool active, bool fill, bool selected);

protected:
    void doCreateBackBuffer(wxBitmap& bitmap) override;
    void doPaintBackground(wxDC& dc) override;
    void doPaintForeground(wxDC& dc) override;
    void doScrollDc(wxDC& dc) override;

private:
    // The prebuilt edges of one look: nine of a white key, four of a black one.
    enum WhiteElement
    {
        HalfTop,
        FullTop,
        Bottom,
        FullLeft,
        FullRight,
        UpperLeft,
        LowerLeft,
        UpperRight,
        LowerRight,
        kWhiteElements
    };
    enum BlackElement
    {
        BlackTop,
        BlackBottom,
        BlackLeft,
        BlackRight,
        kBlackElements
    };

    static constexpr int kRenameEntry = 7;

    void onSize(wxSizeEvent& event);
    void onMenu(wxCommandEvent& event);
    void updateOffscreenElements();
    void drawBlackKey(wxDC& dc, int index, bool active, bool fill, bool selected);
    void drawWhiteKey(wxDC& dc, int index, bool active, bool fill, bool selected);

    KeyboardLayout layout_;
    std::array<bool, kKeys> held_{};
    wxBitmap white_[kLooks][kWhiteElements];
    wxBitmap black_[kLooks][kBlackElements];

    wxDECLARE_DYNAMIC_CLASS(KeyboardBankView);
    wxDECLARE_EVENT_TABLE();
};
