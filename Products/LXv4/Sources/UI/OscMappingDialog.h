#pragma once

#include <string>

#include "Services/OscSniffer.h"
#include "UI/MappingDialogFrame.h"

class wxRadioButton;
class wxTextCtrl;

// How one mapping target is driven by OSC: the address (typed or learned from the next message
// received), which argument of a two-value message (X or Y), incremental and wrapping values, and
// the range and sensitivity. Written back as one undoable assignment, always on the first OSC
// input. Loaded by the caller from "ID_OSC_MAPPING_DIALOG"; GUI thread only (the OSC service calls
// it from the control tick).
class OscMappingDialog : public MappingDialogFrame, public OscSniffer
{
public:
    OscMappingDialog(MappingTarget& target, wxWindow* window) : MappingDialogFrame(target, window, 3) {}
    ~OscMappingDialog() override { leaveService(); }

    bool Init();
    // "osc:" device ":" address ":" letters, the letters any of "+" (incremental), "*" (wrapping)
    // and "y" (second argument).
    void initFromChannelStr(const std::wstring& channel);
    void applyValues() override;
    void enableElements(bool enable) override;
    void stopSnitching() override;
    void OnOscEvent(const std::wstring& source, const std::wstring& address) override;

    // What applyValues writes, from the controls: empty when the address is.
    std::wstring BuildChannelString() const;

private:
    void onIncremental(wxCommandEvent& event);
    void onEnableXY(wxCommandEvent& event);
    void listen(bool on) override;
    // The address heard by OnOscEvent, taken over once the service has finished calling its
    // listeners (they must not unregister while it walks them).
    void takeLearned(const std::wstring& learned) override;

    std::wstring channel_;
    std::wstring displayText_;
    std::wstring device_;
    bool useY_ = false;

    wxTextCtrl* addressDisplay_ = nullptr;
    wxRadioButton* xButton_ = nullptr;
    wxRadioButton* yButton_ = nullptr;
    wxCheckBox* xyBox_ = nullptr;
};
