/*
 * Shows the start-up choices and passes the pressed button on as the modal result. Init must run
 * after the dialog is loaded, as it finds the check box that the getter reads later.
 */
#include "UI/StartupDialog.h"

#include <wx/checkbox.h>
#include <wx/statbmp.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"

void StartupDialog::Init()
{
    alwaysLastProject_ = XRCCTRL(*this, "ID_START_LAST_PROJECT", wxCheckBox);
    if (auto* picture = XRCCTRL(*this, "ID_STARTUP_BITMAP", wxStaticBitmap))
    {
        const std::shared_ptr<wxBitmap> bitmap =
            BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:skin/startup.jpg", true));
        // A missing or unreadable picture leaves the bitmap from the resource in place.
        if (bitmap && bitmap->IsOk())
            picture->SetBitmap(*bitmap);
    }
    SetSize(kWidth, kHeight);
    SetMinSize(wxSize(kWidth, kHeight));
    LogPartsWhenShown(L"Start-up dialog", {{"ID_STARTUP_OPEN", "open"},
                                           {"ID_STARTUP_LAST", "last"},
                                           {"wxID_OK", "new"},
                                           {"wxID_CANCEL", "cancel"},
                                           {"ID_START_LAST_PROJECT", "always-last box"}});
}

bool StartupDialog::GetAlwaysLoadLastProjectChecked() const
{
    // Without the box the answer is false.
    return alwaysLastProject_ && alwaysLastProject_->GetValue();
}

void StartupDialog::onButton(wxCommandEvent& event)
{
    // The event isn't skipped, so the base dialog's own handling of OK and Cancel doesn't run
    // after this.
    EndModal(wxGetKeyState(WXK_ESCAPE) ? wxID_CANCEL : event.GetId());
}

// clang-format off
wxBEGIN_EVENT_TABLE(StartupDialog, FixedDPIFontDialog)
    EVT_BUTTON(wxID_CANCEL, StartupDialog::onButton)
    EVT_BUTTON(wxID_ANY, StartupDialog::onButton)
wxEND_EVENT_TABLE()
    // clang-format on
