#pragma once

#include <wx/event.h>

#include "Framework/Observer.h"
#include "UIBase/Widgets/ZelPanel.h"

class AssignableControlNode;
class RUDToggleButton;
class ZelHSlider;
class wxScrollEvent;

wxDECLARE_EVENT(ZEL_EVENT_NEXTBANK, wxCommandEvent);
wxDECLARE_EVENT(ZEL_EVENT_PREVBANK, wxCommandEvent);
wxDECLARE_EVENT(ZEL_EVENT_SWITCHBANK, wxCommandEvent);
wxDECLARE_EVENT(ZEL_EVENT_SETBANK, wxCommandEvent);

// The bank-select strip of one bank set ("ID_MATRIX_MAPPING_PANEL", "ID_KEYBOARD_MAPPING_PANEL"):
// 32 bank buttons, previous and next, a slider over the banks and the cell-preview button, each
// carrying its control path so that a controller learned onto it drives the same action. Node
// changes queue an event to the strip, which changes the bank when the toolkit delivers it.
// GUI thread only.
class BankMappingPanel : public ZelPanel, public Observer
{
public:
    static constexpr int kBankCount = 32;

    BankMappingPanel();
    ~BankMappingPanel() override;

    // 0 matrix, 1 keyboard.
    void Init(int bankSetType);
    using ZelPanel::Init;

    void onNextBank(wxCommandEvent& event);
    void onPreviousBank(wxCommandEvent& event);
    void onSelectSlider(wxCommandEvent& event);
    void onSelectSlider(wxScrollEvent& event);
    void onSelectBankButton(wxCommandEvent& event);
    void onEditAndPreviewCell(wxCommandEvent& event);
    void updateContent();
    void setActiveBank(int index);
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    int GetBankSetType() const { return type_; }
    ZelHSlider* GetSelectSlider() const { return slider_; }
    RUDToggleButton* GetBankButton(int index) const
    {
        return index >= 0 && index < kBankCount ? banks_[index] : nullptr;
    }

    // Bank indexes 0 to 31: one step on, one step back (wrapping), the bank a slider value stands
    // for (value x 31 rounded half up) and the slider value of a bank.
    static int NextBankIndex(int active);
    static int PreviousBankIndex(int active);
    static int SliderBankIndex(float value);
    static float SliderValueOfBank(int index);

private:
    // A push button announces 1 at the press and 0 at the release: actions run at the press.
    static bool IsPress(const wxCommandEvent& event) { return event.GetInt() != 0; }
    RUDToggleButton* prepareButton(const wchar_t* id, const wchar_t* skin, int region,
                                   const std::wstring& path, AssignableControlNode** node);
    void observe(AssignableControlNode* node);
    int activeBank() const;

    int type_ = 0;
    ZelHSlider* slider_ = nullptr;
    RUDToggleButton* previous_ = nullptr;
    RUDToggleButton* next_ = nullptr;
    RUDToggleButton* banks_[kBankCount] = {};
    RUDToggleButton* cellPreview_ = nullptr;
    AssignableControlNode* selectNode_ = nullptr;
    AssignableControlNode* previousNode_ = nullptr;
    AssignableControlNode* nextNode_ = nullptr;
    AssignableControlNode* bankNodes_[kBankCount] = {};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(BankMappingPanel);
    wxDECLARE_EVENT_TABLE();
};
