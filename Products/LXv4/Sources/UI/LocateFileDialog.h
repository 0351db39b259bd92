#pragma once

#include <string>

#include "Model/LocateFileDialog.h"
#include "UI/FixedDPIFontDialog.h"

class Path;

// Tells that a media file of the project cannot be found and reports which of its four buttons
// was pressed (the codes of I_LocateFileDialog; 0 when closed otherwise). Loaded by the caller from
// "ID_LOCATEFILE_DIALOG". GUI thread only.
class LocateFileDialog : public FixedDPIFontDialog
{
public:
    LocateFileDialog();

    void Init(const Path& missing);
    int GetResultCode() const { return resultCode_; }

    // "The file <name> could not be found. Do you want to select the file manually?"
    static std::wstring FormatMessage(const Path& missing);

private:
    void onCancel(wxCommandEvent& event);
    void onSkip(wxCommandEvent& event);
    void onSkipAll(wxCommandEvent& event);
    void onLocate(wxCommandEvent& event);
    void end(int code);

    int resultCode_ = 0;

    wxDECLARE_EVENT_TABLE();
};

// What the visual library asks when a project's media file is missing: the splash screen makes way
// for the dialog, then for the file dialog of Locate, and comes back afterwards.
class LocateFileQuestion : public I_LocateFileDialog
{
public:
    int Ask(const Path& missing, std::wstring& located) override;
};
