#pragma once

#include <string>

#include "Model/Mappings/ChannelMapping.h"
#include "Model/Mappings/MappingTarget.h"
#include "Services/OscSniffer.h"
#include "UI/MappingDialogFrame.h"
#include "UI/MappingRangeControls.h"

class wxCheckBox;
class wxCommandEvent;
class wxRadioButton;
class wxScrollEvent;
class wxTextCtrl;

// How one mapping target is driven by OSC: the address (typed or learned from the next message
// received), which argument of a two-value message (X or Y), incremental and wrapping values, and
// the range and sensitivity. Written back as one undoable assignment, always on the first OSC
// input. Loaded by the caller from "ID_OSC_MAPPING_DIALOG"; GUI thread only (the OSC service calls
// it from the control tick).
class OscMappingDialog : public MappingDialogFrame, public OscSniffer
{
public:
    OscMappingDialog(MappingTarget& target, wxWindow* window);
    ~OscMappingDialog() override;

    bool Init();
    ChannelMapping* getMapping();
    // "osc:" device ":" address ":" letters, the letters any of "+" (incremental), "*" (wrapping)
    // and "y" (second argument).
    void initFromChannelStr(const std::wstring& channel);
    void applyValues() override;
    void enableElements(bool enable) override;
    void stopSnitching() override;
    void OnOscEvent(const std::wstring& source, const std::wstring& address) override;

    // What applyValues writes, from the controls: empty when the address is.
    std::wstring BuildChannelString() const;
    MappingRange BuildRange() const;

private:
    void onLearn(wxCommandEvent& event);
    void onSensitivityChanged(wxScrollEvent& event);
    void onMinChanged(wxScrollEvent& event);
    void onMaxChanged(wxScrollEvent& event);
    void onIncremental(wxCommandEvent& event);
    void onEnableXY(wxCommandEvent& event);
    void onCircular(wxCommandEvent& event);
    void onSensitivityTextChanged(wxCommandEvent& event);
    void onMinTextChanged(wxCommandEvent& event);
    void onMaxTextChanged(wxCommandEvent& event);
    void listen(bool on) override;
    // The address heard by OnOscEvent, taken over once the service has finished calling its
    // listeners (they must not unregister while it walks them).
    void takeLearned(const std::wstring& learned) override;

    std::wstring channel_;
    std::wstring displayText_;
    std::wstring device_;
    bool incremental_ = false;
    bool circular_ = false;
    float minimum_ = 0.0f;
    float maximum_ = 10000.0f;
    float sensitivity_ = 100.0f;
    bool useY_ = false;

    wxTextCtrl* addressDisplay_ = nullptr;
    wxRadioButton* xButton_ = nullptr;
    wxRadioButton* yButton_ = nullptr;
    wxCheckBox* xyBox_ = nullptr;
    wxCheckBox* incrementalBox_ = nullptr;
    wxCheckBox* circularBox_ = nullptr;
    MappingRangePair sensitivityPair_;
    MappingRangePair minimumPair_;
    MappingRangePair maximumPair_;

    wxDECLARE_EVENT_TABLE();
};
