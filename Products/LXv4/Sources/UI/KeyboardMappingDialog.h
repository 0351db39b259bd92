#pragma once

#include <string>

#include "Model/Mappings/MappingTarget.h"
#include "Services/KeyboardSniffer.h"
#include "UI/FixedDPIFontDialog.h"
#include "UI/MappingRangeControls.h"

class ChannelMapping;
class wxButton;
class wxCommandEvent;
class wxScrollEvent;
class wxTextCtrl;

// How one mapping target is driven by a key of the computer keyboard: the key, only ever learned,
// and the range the key's channel is mapped into. Written back as one undoable assignment. Loaded
// by the caller from "ID_KEYBOARD_MAPPING_DIALOG"; GUI thread only.
class KeyboardMappingDialog : public FixedDPIFontDialog, public KeyboardSniffer
{
public:
    KeyboardMappingDialog(MappingTarget& target, wxWindow* window);
    ~KeyboardMappingDialog() override;

    bool Init();
    ChannelMapping* getMapping();
    void applyValues();
    void enableElements(bool enable);
    void stopSnitching();
    void OnKeyboardEvent(const std::wstring& key) override;

    const std::wstring& GetChannelString() const { return channel_; }
    bool IsLearning() const { return learning_; }

private:
    void onLearn(wxCommandEvent& event);
    void onOK(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onMinTextChanged(wxCommandEvent& event);
    void onMaxTextChanged(wxCommandEvent& event);
    void onMinChanged(wxScrollEvent& event);
    void onMaxChanged(wxScrollEvent& event);
    bool isCell() const { return target_.GetKind() == MappingTarget::CellTrigger; }

    MappingTarget& target_;
    wxWindow* window_;
    std::wstring channel_;
    float minimum_ = 0.0f;
    float maximum_ = 10000.0f;
    wxTextCtrl* keyDisplay_ = nullptr;
    MappingRangePair minimumPair_;
    MappingRangePair maximumPair_;
    wxButton* learnButton_ = nullptr;
    wxButton* okButton_ = nullptr;
    wxButton* applyButton_ = nullptr;
    bool learning_ = false; // registered with the keyboard service

    wxDECLARE_EVENT_TABLE();
};
