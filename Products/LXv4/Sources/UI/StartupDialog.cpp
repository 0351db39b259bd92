#include "UI/StartupDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbmp.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"

void StartupDialog::Init()
{
    alwaysLastProject_ = XRCCTRL(*this, "ID_START_LAST_PROJECT", wxCheckBox);
    if (auto* picture = XRCCTRL(*this, "ID_STARTUP_BITMAP", wxStaticBitmap))
    {
        const std::shared_ptr<wxBitmap> bitmap =
            BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:skin/startup.jpg", true));
        if (bitmap && bitmap->IsOk())
            picture->SetBitmap(*bitmap);
    }
    SetSize(kWidth, kHeight);
    SetMinSize(wxSize(kWidth, kHeight));
    // Logged once shown and again whenever the window manager or the content changes its size.
    Bind(wxEVT_SHOW,
         [this](wxShowEvent& event)
         {
             if (event.IsShown())
                 CallAfter(&StartupDialog::logLayout);
             event.Skip();
         });
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             if (IsShown())
                 CallAfter(&StartupDialog::logLayout);
             event.Skip();
         });
}

void StartupDialog::logLayout()
{
    // The size of its inside and where its buttons are there, for the window tests.
    const wxSize size = GetClientSize();
    std::wstring text = wxString::Format(wxS("Start-up dialog (%dx%d):"), size.x, size.y).ToStdWstring();
    const char* const kParts[][2] = {{"ID_STARTUP_OPEN", "open"},
                                     {"ID_STARTUP_LAST", "last"},
                                     {"wxID_OK", "new"},
                                     {"wxID_CANCEL", "cancel"},
                                     {"ID_START_LAST_PROJECT", "always-last box"}};
    for (const auto& [id, name] : kParts)
    {
        const wxWindow* part = FindWindow(wxXmlResource::GetXRCID(id));
        if (!part)
            continue;
        const wxRect r(ScreenToClient(part->GetScreenPosition()), part->GetSize());
        text += wxString::Format(wxS(" %s at [x:%d, y:%d, w:%d, h:%d],"), name, r.x, r.y, r.width, r.height)
                    .ToStdWstring();
    }
    if (text.back() == L',')
        text.pop_back();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text.c_str());
}

bool StartupDialog::GetAlwaysLoadLastProjectChecked() const
{
    return alwaysLastProject_ && alwaysLastProject_->GetValue();
}

void StartupDialog::onButton(wxCommandEvent& event)
{
    EndModal(wxGetKeyState(WXK_ESCAPE) ? wxID_CANCEL : event.GetId());
}

// clang-format off
wxBEGIN_EVENT_TABLE(StartupDialog, FixedDPIFontDialog)
    EVT_BUTTON(wxID_CANCEL, StartupDialog::onButton)
    EVT_BUTTON(wxID_ANY, StartupDialog::onButton)
wxEND_EVENT_TABLE()
    // clang-format on
