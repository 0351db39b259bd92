/*
 * Finds the help zone and the previewer among the parent's windows, readies the zone at
 * construction and leaves the previewer's panel to a later Init call. After that, page changes
 * decide whether the previewer may run. Either window may be absent, and the code then works with
 * what was found.
 */
#include "UI/Panels/InfoSourcePreviewBook.h"

#include <wx/xrc/xmlres.h>

#include "Framework/Trace.h"
#include "Model/PreviewerControl.h"
#include "UIBase/Widgets/InformationManager.h"
#include "UIBase/Widgets/LXSourcePreviewPanel.h"
#include "UIBase/Widgets/ZelInformationZone.h"

const wchar_t* const InfoSourcePreviewBook::kRestingText = L"Hover the elements you want to get help for.";

namespace
{
wxWindow* findIn(wxWindow* parent, const wchar_t* id)
{
    return parent ? parent->FindWindow(wxXmlResource::GetXRCID(id)) : nullptr;
}
} // namespace

InfoSourcePreviewBook::InfoSourcePreviewBook(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                             const wxSize& size, long style)
    : ZelAUINoteBook(parent, id, position, size, style), container_(parent)
{
    information_ = findIn(parent, L"ID_INFO_ZONE_PANEL");
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Initialize information zone");
    // The zone sits inside the information panel, so it is searched for only there. A window of
    // another type gives null and skips the set-up below.
    if (information_)
        zone_ = dynamic_cast<ZelInformationZone*>(findIn(information_, L"ID_INFO_ZONE"));
    if (zone_)
    {
        zone_->Init();
        zone_->SetValue(kRestingText);
        InformationManager::Instance()->Init(*zone_);
    }
    previewer_ = dynamic_cast<LXSourcePreviewPanel*>(findIn(parent, L"ID_SOURCE_PREVIEW_PANEL"));
    Layout();
    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &InfoSourcePreviewBook::onPageChanging, this);
}

InfoSourcePreviewBook::~InfoSourcePreviewBook()
{
    if (previewer_)
        previewer_->DestroyPanel();
}

bool InfoSourcePreviewBook::Init()
{
    return previewer_ ? previewer_->InitPanel(container_) : true;
}

void InfoSourcePreviewBook::onPageChanging(wxAuiNotebookEvent& event)
{
    // Reported before the new page is shown: the visible page is the one being left.
    const bool previewerPage = previewer_ && GetPageIndex(previewer_) != wxNOT_FOUND;
    const bool infoPage = information_ && GetPageIndex(information_) != wxNOT_FOUND;
    // Stays false when the previewer isn't a page of this book, so leaving for the information
    // page then depends on the other two tests.
    const bool previewerHidden = previewerPage && !previewer_->IsShown();
    const bool infoVisible = infoPage && information_->IsShown();
    PreviewerControl* control = PreviewerControl::Instance();
    // Playback stops only when the information page exists but is still hidden and the previewer
    // isn't a hidden page. Any other change activates the control again.
    if (infoPage && !previewerHidden && !infoVisible)
    {
        if (previewer_)
            previewer_->StopPlayingPreview();
        if (control)
            control->SetActive(false);
    }
    else if (control)
        control->SetActive(true);
    event.Skip();
}
