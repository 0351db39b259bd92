#pragma once

#include <string>

#include "Services/KeyboardSniffer.h"
#include "UI/MappingDialogFrame.h"

class wxKeyEvent;
class wxTextCtrl;

// How one mapping target is driven by a key of the computer keyboard: the key, only ever learned,
// and the range the key's channel is mapped into. Written back as one undoable assignment. Loaded
// by the caller from "ID_KEYBOARD_MAPPING_DIALOG"; GUI thread only.
class KeyboardMappingDialog : public MappingDialogFrame, public KeyboardSniffer
{
public:
    KeyboardMappingDialog(MappingTarget& target, wxWindow* window);
    ~KeyboardMappingDialog() override;

    bool Init();
    void applyValues() override;
    void enableElements(bool enable) override;
    void stopSnitching() override;
    void OnKeyboardEvent(const std::wstring& key) override;

    const std::wstring& GetChannelString() const { return channel_; }

private:
    void listen(bool on) override;
    // While learning, every key but Escape goes to the keyboard service alone: the focused button
    // would otherwise take Space or Return as a click and close the dialog.
    void onCharHook(wxKeyEvent& event);

    std::wstring channel_;
    wxTextCtrl* keyDisplay_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
