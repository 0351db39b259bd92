#pragma once

#include <string>

#include "UI/FixedDPIFontDialog.h"

class wxTextCtrl;

// Edits the address of a network stream: OK and Apply take the field's text, Cancel keeps what the
// last Apply (or SetURL) gave. Loaded by the caller from "ID_NETWORK_STREAM_DIALOG". GUI thread only.
class NetworkStreamDialog : public FixedDPIFontDialog
{
public:
    explicit NetworkStreamDialog(wxWindow* parent = nullptr) : parent_(parent) {}

    bool Init(const std::wstring& title);
    void SetURL(const std::wstring& url);
    const std::wstring& GetURL() const { return url_; }
    wxWindow* GetOwnerWindow() const { return parent_; }

private:
    void applyValues();
    void onOK(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxWindow* parent_;
    std::wstring url_;
    wxTextCtrl* field_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
