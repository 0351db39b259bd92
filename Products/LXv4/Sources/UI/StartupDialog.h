#pragma once

#include "UI/FixedDPIFontDialog.h"

class wxCheckBox;

// The dialog shown at start-up when no project is given: open a project, reopen the last one, or
// start a new one from a mapping template (OK). It only reports the pressed button, as its modal
// result, and the state of its "always start with the last project" box; the start-up acts on
// them. Loaded by the caller from the resource "ID_STARTUPDIALOG". GUI thread only.
class StartupDialog : public FixedDPIFontDialog
{
public:
    static constexpr int kWidth = 620;
    static constexpr int kHeight = 330;

    StartupDialog() = default;

    // Finds the check box, shows the skin's "startup.jpg" when there is one, and fixes the size.
    void Init();
    bool GetAlwaysLoadLastProjectChecked() const;

private:
    // Ends the dialog with the pressed button's identifier, or as cancelled while Escape is held.
    void onButton(wxCommandEvent& event);

    wxCheckBox* alwaysLastProject_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
