/*
 * Decides which text the information zone shows: the help of the entered control, a passing
 * notice, a lasting notice or the resting text. All go through show, which records in noticeShown_
 * whether the lasting notice is on display. Init hands over the zone; before that, help and
 * passing notices are not shown, while a lasting notice is kept for Init to write.
 */
#include "UIBase/Widgets/InformationManager.h"

#include <wx/bookctrl.h>
#include <wx/textctrl.h>

#include "Framework/Trace.h"
#include "UIBase/Widgets/ZelInformationZone.h"

const wchar_t* const InformationManager::kRestingText = L"Hover the elements you want to get help for.";

namespace
{
// Selects, in every notebook above the window, the page that holds it.
void bringToFront(wxWindow& window)
{
    // The walk goes on past the first notebook found, so a window nested in several of them ends
    // up visible.
    for (wxWindow* page = &window; page && !page->IsTopLevel() && page->GetParent(); page = page->GetParent())
        if (auto* book = wxDynamicCast(page->GetParent(), wxBookCtrlBase))
        {
            const int index = book->FindPage(page);
            // A child of the notebook that is not one of its pages is not found. A page already in
            // front is not selected again, which spares needless page change events.
            if (index != wxNOT_FOUND && book->GetSelection() != index)
                book->SetSelection(static_cast<size_t>(index));
        }
}
} // namespace

bool InformationManager::Init(ZelInformationZone& zone)
{
    zone_ = &zone;
    // A click on the zone is the notice read.
    zone.Bind(wxEVT_LEFT_UP,
              [](wxMouseEvent& event)
              {
                  event.Skip();
                  // The handler looks the manager up at each click instead of holding a pointer to
                  // it, so a click after the manager is gone does nothing.
                  if (InformationManager::Exists())
                      InformationManager::Instance()->PutAwayLastingNotice();
              });
    show(lasting_.empty() ? std::wstring(kRestingText) : lasting_, !lasting_.empty());
    return true;
}

void InformationManager::show(const std::wstring& text, bool notice)
{
    // The weak reference turns null when the zone window is destroyed.
    auto* zone = static_cast<wxTextCtrl*>(zone_.get());
    if (!zone)
        return;
    // A notice in dark red, to be seen for what it is among the help texts (black).
    zone->SetForegroundColour(notice ? wxColour(170, 0, 0) : wxColour(0, 0, 0));
    // ChangeValue sends no text event, unlike SetValue.
    zone->ChangeValue(text);
    noticeShown_ = notice;
}

std::wstring InformationManager::FormatToolTip(ContextHelpRegion region, float value, bool percent)
{
    const std::wstring tip = ContextHelpProvider::GetToolTip(region);
    // Written as a negation so that NaN, like a negative value, gives the plain tooltip.
    if (!(value >= 0.0f))
        return tip;
    // A value of 0.256 reads "25.60%" here and "0.26" below.
    if (percent)
        return wxString::Format(wxS("%ls: %0.2f%%"), tip.c_str(), value * 100.0).ToStdWstring();
    return wxString::Format(wxS("%ls: %0.2f"), tip.c_str(), value).ToStdWstring();
}

void InformationManager::ProcessZoneEnter(wxWindow& window, ContextHelpRegion region, float value,
                                          bool percent)
{
    if (!zone_)
        return;
    show(ContextHelpProvider::GetRegionText(region), false);
    lastEntered_ = &window;
    entered_ = {&window, region, value, percent};
    applyToolTip(window, region, value, percent);
}

void InformationManager::applyToolTip(wxWindow& window, ContextHelpRegion region, float value,
                                      bool percent) const
{
    // Returning here leaves the control's present tooltip untouched, whether tooltips are allowed
    // or not.
    if (region == 1 || ContextHelpProvider::GetToolTip(region).empty())
        return;
    if (toolTipsAllowed_)
        window.SetToolTip(FormatToolTip(region, value, percent));
    else
        window.UnsetToolTip();
}

void InformationManager::ProcessZoneLeave(wxWindow& window, ContextHelpRegion)
{
    if (entered_.window == &window)
        entered_.window = nullptr;
    // When the pointer goes from A to B and B's enter arrives before A's leave, that late leave
    // must not wipe B's help.
    if (!zone_ || lastEntered_ != &window)
        return;
    show(lasting_.empty() ? std::wstring(kRestingText) : lasting_, !lasting_.empty());
}

void InformationManager::AllowToolTips(bool on)
{
    if (on == toolTipsAllowed_)
        return;
    toolTipsAllowed_ = on;
    if (wxWindow* window = entered_.window)
        applyToolTip(*window, entered_.region, entered_.value, entered_.percent);
}

void InformationManager::Notify(const std::wstring& text)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Notice: %ls", text.c_str());
    if (!zone_)
        return;
    show(text, false);
    // With no control remembered, leaving the one under the pointer writes nothing, so the notice
    // stays until the next enter.
    lastEntered_ = nullptr;
}

void InformationManager::SetLastingNotice(const std::wstring& text)
{
    if (text.empty())
    {
        PutAwayLastingNotice();
        return;
    }
    // Setting the same text again shows it anew but does not repeat it in the log.
    if (text != lasting_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Notice: %ls", text.c_str());
    lasting_ = text;
    if (!zone_)
        return;
    show(lasting_, true);
    lastEntered_ = nullptr;
    bringToFront(*zone_);
}

void InformationManager::PutAwayLastingNotice()
{
    if (lasting_.empty())
        return;
    lasting_.clear();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Notice put away");
    // If the zone shows a control's help at this moment, that text stays.
    if (noticeShown_)
        show(kRestingText, false);
}
