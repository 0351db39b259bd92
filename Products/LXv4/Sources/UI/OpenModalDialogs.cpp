/*
 * Tracks modal dialogs as the toolkit enters and leaves them, so that they can all be cancelled
 * from one place. Enter and Exit keep open_ current, and CancelAll works from it.
 */
#include "UI/OpenModalDialogs.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/dialog.h>

OpenModalDialogs& OpenModalDialogs::Instance()
{
    // Created and registered on first use, and never deleted. Dialogs shown before that first call
    // are not tracked.
    static OpenModalDialogs* instance = []
    {
        auto* made = new OpenModalDialogs;
        made->Register();
        return made;
    }();
    return *instance;
}

int OpenModalDialogs::Enter(wxDialog* dialog)
{
    open_.push_back(dialog);
    return wxID_NONE; // shown as usual
}

void OpenModalDialogs::Exit(wxDialog* dialog)
{
    open_.erase(std::remove(open_.begin(), open_.end(), dialog), open_.end());
}

void OpenModalDialogs::CancelAll()
{
    // A copy: ending a dialog may run its Exit before this loop goes on.
    const std::vector<wxDialog*> open(open_.rbegin(), open_.rend());
    // The copy is reversed, so the innermost dialog ends first. Checking open_ again compares
    // pointers only, so a dialog that has left meanwhile is not touched.
    for (wxDialog* dialog : open)
    {
        if (std::find(open_.begin(), open_.end(), dialog) == open_.end())
            continue;
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        else if (GtkWidget* native = static_cast<GtkWidget*>(dialog->GetHandle());
                 native && GTK_IS_DIALOG(native))
            gtk_dialog_response(GTK_DIALOG(native), GTK_RESPONSE_CANCEL);
    }
}
