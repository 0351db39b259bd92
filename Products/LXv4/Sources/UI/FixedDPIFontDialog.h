#pragma once

#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>

// The base of the program's dialogs: every font set on the dialog is first converted to the
// theme's fixed resolution, so that dialog texts keep their size on any screen. GUI thread only.
class FixedDPIFontDialog : public wxDialog
{
public:
    FixedDPIFontDialog() = default;
    FixedDPIFontDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr)
        : wxDialog(parent, id, title, position, size, style, name)
    {
    }

    bool SetFont(const wxFont& font) override;

    // Loads a dialog of the resources into an object of the program's class; a missing resource is
    // logged.
    static bool LoadFromResources(wxDialog& dialog, wxWindow* parent, const wchar_t* name);

protected:
    // From the next showing on, logs "<what> (WxH): <name> at [x:, y:, w:, h:], ..." with the size of
    // its inside and where the parts of the given resource identifiers are in it, again whenever it
    // is resized: the window tests click them there. Parts not found or hidden are left out.
    void LogPartsWhenShown(const std::wstring& what, std::vector<std::pair<std::string, std::string>> parts);
    // Logs the parts now (a page of the dialog came to the front).
    void logParts();
    // Where a window of the dialog lies inside it, as these logs give it.
    wxRect placeInside(const wxWindow& part) const;

private:
    std::wstring partsTitle_;
    std::vector<std::pair<std::string, std::string>> parts_; // resource identifier, name in the log
};
