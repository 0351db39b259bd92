/*
 * Fills the about box that the caller has already loaded from the resources. Init looks up the two
 * controls, composes the text through FormatText, puts the skin's picture in place and adjusts
 * fonts and size. A missing control, application object or picture only drops or replaces its own
 * part, and Init still returns true.
 */
#include "UI/AboutDialog.h"

#include <memory>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "Framework/Path.h"
#include "Framework/ZelResourcesService.h"
#include "UI/LXApplication.h"

namespace
{
constexpr long kAnyImageType = 50;
}

std::wstring AboutDialog::FormatText(const std::wstring& title, const std::string& revision,
                                     const std::string& buildDate)
{
    std::wstring text = title + L"\n\ngit " + std::wstring(revision.begin(), revision.end()) + L"\n";
    // The date is "YYYY/MM/DD" followed by the time of day, which the dialog leaves out.
    const std::string day = buildDate.substr(0, buildDate.find('-'));
    // With no '-' in the date, find gives npos and the whole string is kept; "YYYY/MM/DD-hh:mm"
    // gives "YYYY/MM/DD".
    text += L"Build " + std::wstring(day.begin(), day.end());
    return text;
}

bool AboutDialog::Init()
{
    auto* icon = XRCCTRL(*this, "ID_ABOUT_ICON", wxStaticBitmap);
    auto* label = XRCCTRL(*this, "ID_ABOUT_LABEL_1", wxStaticText);
    LXApplication* application = LXApplication::Instance();
    if (label)
        label->SetLabel(
            wxString(FormatText(application ? application->GetApplicationName(true) : L"Morvane",
                                LXApplication::GetSourceRevision(), LXApplication::GetBuildDate())));
    Path picture(L"bitmap:skin/");
    picture.DirectoryToFile(L"sidebar.jpg");
    if (ZelResourcesService* resources = ZelResourcesService::Instance(); resources && icon)
    {
        // The unique_ptr owns the image and frees it once the bitmap has been made from it.
        std::unique_ptr<wxImage> image(resources->CreateWxImage(picture, kAnyImageType));
        if (image && image->IsOk())
            icon->SetBitmap(wxBitmap(*image));
    }
    if (application)
        application->UpdateControlFonts(*this);
    SetSize(560, 420);
    LogPartsWhenShown(L"About dialog", {{"ID_ABOUT_ICON", "picture"}, {"ID_ABOUT_LABEL_1", "text"}});
    return true;
}
