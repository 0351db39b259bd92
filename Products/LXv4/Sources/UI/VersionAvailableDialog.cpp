/*
 * Builds a dialog that announces a newer version, with its description, a download link and an OK
 * button. The constructor makes only the empty window; Init adds the controls and must be called
 * before the dialog is shown. The link appears only when IsWebAddress accepts the address;
 * otherwise the address is written to the log.
 */
#include "UI/VersionAvailableDialog.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Framework/Trace.h"
#include "System/System.h"

namespace
{
constexpr std::size_t kFirstLineCapacity = 254; // the first line's buffer holds 255 with its end
} // namespace

VersionAvailableDialog::VersionAvailableDialog()
    : FixedDPIFontDialog(nullptr, wxID_ANY, wxS("New Version Available"), wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_DIALOG_STYLE, wxS("dialog"))
{
}

std::wstring VersionAvailableDialog::FormatMessage(const WebWrapper::SoftwareVersion& version)
{
    std::wstring message = wxString::Format(wxS("Morvane %d.%d.%d %ls is now available"), version.major,
                                            version.minor, version.sub, version.extraParam.c_str())
                               .ToStdWstring();
    // Only the first line is limited; the description is added afterwards at full length.
    if (message.size() > kFirstLineCapacity)
        message.resize(kFirstLineCapacity);
    return message + L"\n\n" + version.description + L"\n";
}

bool VersionAvailableDialog::IsWebAddress(const std::wstring& url)
{
    const wxString lower = wxString(url).Lower();
    return lower.StartsWith(wxS("https://")) || lower.StartsWith(wxS("http://"));
}

void VersionAvailableDialog::Init(const WebWrapper::SoftwareVersion& version)
{
    auto* text = new wxStaticText(this, wxID_ANY, wxString(FormatMessage(version)), wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    SetSizeHints(wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 0, wxALIGN_CENTER, 0);
    if (IsWebAddress(version.url))
    {
        auto* link = new wxGenericHyperlinkCtrl(this, wxID_ANY, wxS("Download latest version"),
                                                wxString(version.url), wxDefaultPosition, wxDefaultSize,
                                                wxHL_ALIGN_LEFT | wxHL_CONTEXTMENU | wxBORDER_NONE);
        // The address opens in the user's browser through the system's opener, as every web page
        // of the program does.
        link->Bind(wxEVT_HYPERLINK,
                   [](wxHyperlinkEvent& event)
                   {
                       // The event isn't skipped, so the link control doesn't also open the
                       // address by itself.
                       if (System* system = System::Instance())
                           system->OpenUrl(event.GetURL().ToStdWstring());
                   });
        sizer->Add(link, 0, wxALIGN_CENTER, 0);
    }
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"The update's download address is not a web address: %ls",
                       version.url.c_str());
    sizer->Add(new wxStaticText(this, wxID_ANY, wxString()), 0, wxALIGN_CENTER, 0);
    sizer->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxALIGN_CENTER, 0);
    // The window is sized from the message, with room around it for the link and the button: a
    // text of 300 by 80 gives a window of 350 by 180.
    const wxSize textSize = text->GetSize();
    SetSize(textSize.x + 50, textSize.y + 100);
    SetSizer(sizer);
    Layout();
    // Comes after SetSize, so that the final size is what gets centred.
    Centre(wxBOTH);
}
