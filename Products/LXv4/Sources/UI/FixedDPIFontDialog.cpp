/*
 * Converts fonts before they reach a dialog, loads dialogs from XRC resources, and writes the
 * layout of chosen controls to the user log. LogPartsWhenShown stores a title and a list of parts
 * and hooks the show and size events; these queue logParts, which looks up each part and gets its
 * rectangle from placeInside.
 */
#include "UI/FixedDPIFontDialog.h"

#include <wx/xrc/xmlres.h>

#include "Framework/Trace.h"
#include "UI/ThemeManager.h"

bool FixedDPIFontDialog::SetFont(const wxFont& font)
{
    wxFont converted(font);
    // An invalid font skips the conversion and goes to wxDialog::SetFont as it is.
    if (converted.IsOk())
        ThemeManager::Instance()->CovertFontToFixedDPI(converted);
    return wxDialog::SetFont(converted);
}

bool FixedDPIFontDialog::LoadFromResources(wxDialog& dialog, wxWindow* parent, const wchar_t* name)
{
    if (wxXmlResource::Get()->LoadDialog(&dialog, parent, wxString(name)))
        return true;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the dialog resource \"%ls\" could not be loaded", name);
    return false;
}

void FixedDPIFontDialog::LogPartsWhenShown(const std::wstring& what,
                                           std::vector<std::pair<std::string, std::string>> parts)
{
    // A non-empty title doubles as the mark that the handlers are bound. A later call then only
    // replaces the title and parts, so one show does not log twice.
    const bool bound = !partsTitle_.empty();
    partsTitle_ = what;
    parts_ = std::move(parts);
    if (bound)
        return;
    Bind(wxEVT_SHOW,
         [this](wxShowEvent& event)
         {
             if (event.IsShown())
                 CallAfter(&FixedDPIFontDialog::logParts);
             event.Skip();
         });
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             // Logging is deferred because this handler runs before the default size handling that
             // Skip lets through, when the children still have their old places.
             if (IsShown())
                 CallAfter(&FixedDPIFontDialog::logParts);
             event.Skip();
         });
}

void FixedDPIFontDialog::logParts()
{
    const wxSize size = GetClientSize();
    std::wstring text =
        wxString::Format(wxS("%ls (%dx%d):"), partsTitle_.c_str(), size.x, size.y).ToStdWstring();
    for (const auto& [id, name] : parts_)
    {
        const wxWindow* part = FindWindow(wxXmlResource::GetXRCID(id.c_str()));
        if (!part || !part->IsShown())
            continue;
        const wxRect r = placeInside(*part);
        text += wxString::Format(wxS(" %s at [x:%d, y:%d, w:%d, h:%d],"), name.c_str(), r.x, r.y, r.width,
                                 r.height)
                    .ToStdWstring();
    }
    // With no part listed the text ends in ':' and stays whole.
    if (text.back() == L',')
        text.pop_back();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text.c_str());
}

wxRect FixedDPIFontDialog::placeInside(const wxWindow& part) const
{
    // The dialog's own children are where its layout put them. Through the screen, as the dialog
    // shows, one of the two windows may not be realized yet: its conversion does nothing, and the
    // part comes out off by the dialog's place on the screen.
    const wxPoint at =
        part.GetParent() == this ? part.GetPosition() : ScreenToClient(part.GetScreenPosition());
    return wxRect(at, part.GetSize());
}
