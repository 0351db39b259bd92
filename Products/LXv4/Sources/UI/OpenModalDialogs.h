#pragma once

#include <vector>

#include <wx/modalhook.h>

// The modal dialogs and message boxes open now, innermost last, through the toolkit's modal-dialog
// hook: a termination request ends them before the window closes, since a close run from inside
// a dialog's own event loop would leave that loop running and the program would never end.
// UI thread only.
class OpenModalDialogs : public wxModalDialogHook
{
public:
    static OpenModalDialogs& Instance();
    bool Any() const { return !open_.empty(); }
    // Cancels every open dialog: a dialog of the toolkit's own loop ends with wxID_CANCEL, a native
    // one that GTK runs (the message boxes) gets GTK's cancel response.
    void CancelAll();

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::vector<wxDialog*> open_;
};
