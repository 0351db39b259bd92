#pragma once

#include <wx/aui/auibook.h>
#include <wx/splitter.h>

// The program's notebook: a wxAuiNotebook with tab art in the theme's colours. Style 0 is the
// plain dark tab row, style 1 the browser column's (a little lighter). GUI thread.
class ZelAUINoteBook : public wxAuiNotebook
{
public:
    ZelAUINoteBook() = default;
    ZelAUINoteBook(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
    void SetZelStyle(int noteBookStyle, bool withDockArt);
    int GetZelStyle() const { return zelStyle_; }

private:
    int zelStyle_ = 0;
};

// A splitter whose sash the user may drag only while its sash-enabled mark is set.
class LXSplitterWindow : public wxSplitterWindow
{
public:
    LXSplitterWindow();
    void SetSashEnabled(bool enabled) { sashEnabled_ = enabled; }
    bool IsSashEnabled() const { return sashEnabled_; }

private:
    void onSashChanging(wxSplitterEvent& event);
    bool sashEnabled_ = true;

    wxDECLARE_DYNAMIC_CLASS(LXSplitterWindow);
};
