#pragma once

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
};
