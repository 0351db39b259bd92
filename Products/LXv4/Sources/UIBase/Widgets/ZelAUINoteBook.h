#pragma once

#include <memory>

#include <wx/aui/auibook.h>

#include "UIBase/Widgets/ZelNoteBookStyle.h"

// The tabbed notebook of the main window and its panels: the toolkit's AUI notebook with the
// skinned tab art and dock art, a freeze that nests and keeps size and paint work for the last
// thaw, and a page selection that the notebook's own page-change handlers do not hear. GUI thread
// only.
class ZelAUINoteBook : public wxAuiNotebook
{
public:
    // Two-step construction, for dialog resources.
    ZelAUINoteBook();
    ZelAUINoteBook(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
    ~ZelAUINoteBook() override;
    ZelAUINoteBook(const ZelAUINoteBook&) = delete;
    ZelAUINoteBook& operator=(const ZelAUINoteBook&) = delete;

    // Installs the skinned tab art (without tabs when drawTabs is false) and dock art; the toolkit
    // owns both from then on. Also puts the freeze's event interceptor in front of the toolkit's
    // layout manager, for notebooks made by dialog resources.
    void SetZelStyle(NoteBookStyle style, bool drawTabs);
    NoteBookStyle GetZelStyle() const { return style_; }

    // Selects the page without handlers bound on the notebook seeing the page-change events.
    int SetSelection(size_t page) override;

    // Nesting; sizes and paints that arrive meanwhile are done once, at the last thaw.
    virtual void Freeze();
    virtual void Thaw();
    virtual bool IsFrozen() const { return freezeCount_ > 0; }
    bool IsRefreshPending() const { return refreshPending_; }
    bool HasDeferredSize() const { return deferredSize_ != nullptr; }

private:
    friend class NoteBookFreezeInterceptor;
    void interceptEvents();
    void OnEraseBackground(wxEraseEvent&) {}

    // In front of the layout manager the toolkit pushes onto the notebook, which lays the pages
    // out at each size event and paints the tab area at each paint event.
    wxEvtHandler* interceptor_ = nullptr;
    int freezeCount_ = 0;
    bool refreshPending_ = false;
    std::unique_ptr<wxSizeEvent> deferredSize_;
    NoteBookStyle style_ = NoteBookStyleDefault;

    wxDECLARE_DYNAMIC_CLASS(ZelAUINoteBook);
    wxDECLARE_EVENT_TABLE();
};
