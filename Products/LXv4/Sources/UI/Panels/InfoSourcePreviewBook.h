#pragma once

#include "UIBase/Widgets/ZelAUINoteBook.h"

class LXSourcePreviewPanel;
class ZelInformationZone;
class wxAuiNotebookEvent;

// The notebook of the information zone (the help of the hovered control) and the source
// previewer: it prepares the zone, completes the previewer's panel, and keeps the previewer from
// playing while its page is not the one shown. GUI thread only.
class InfoSourcePreviewBook : public ZelAUINoteBook
{
public:
    static const wchar_t* const kRestingText;

    InfoSourcePreviewBook(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                          long style);
    ~InfoSourcePreviewBook() override;
    // Completes the previewer's panel; true without one.
    bool Init();
    ZelInformationZone* GetInformationZone() const { return zone_; }
    wxWindow* GetInformationPanel() const { return information_; }
    LXSourcePreviewPanel* GetPreviewerPanel() const { return previewer_; }
    void onPageChanging(wxAuiNotebookEvent& event);

private:
    wxWindow* information_ = nullptr;
    ZelInformationZone* zone_ = nullptr;
    LXSourcePreviewPanel* previewer_ = nullptr;
    wxWindow* container_;
};
