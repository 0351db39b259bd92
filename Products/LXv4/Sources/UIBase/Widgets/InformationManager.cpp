#include "UIBase/Widgets/InformationManager.h"

#include <wx/textctrl.h>

#include "Framework/Trace.h"
#include "UIBase/Widgets/ZelInformationZone.h"

const wchar_t* const InformationManager::kRestingText = L"Hover the elements you want to get help for.";

bool InformationManager::Init(ZelInformationZone& zone)
{
    zone_ = &zone;
    zone.ChangeValue(kRestingText);
    return true;
}

std::wstring InformationManager::FormatToolTip(ContextHelpRegion region, float value, bool percent)
{
    const std::wstring tip = ContextHelpProvider::GetToolTip(region);
    if (!(value >= 0.0f))
        return tip;
    if (percent)
        return wxString::Format(wxS("%ls: %0.2f%%"), tip.c_str(), value * 100.0).ToStdWstring();
    return wxString::Format(wxS("%ls: %0.2f"), tip.c_str(), value).ToStdWstring();
}

void InformationManager::ProcessZoneEnter(wxWindow& window, ContextHelpRegion region, float value,
                                          bool percent)
{
    if (!zone_)
        return;
    static_cast<wxTextCtrl*>(zone_.get())->ChangeValue(ContextHelpProvider::GetRegionText(region));
    lastEntered_ = &window;
    entered_ = {&window, region, value, percent};
    applyToolTip(window, region, value, percent);
}

void InformationManager::applyToolTip(wxWindow& window, ContextHelpRegion region, float value,
                                      bool percent) const
{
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
    if (!zone_ || lastEntered_ != &window)
        return;
    static_cast<wxTextCtrl*>(zone_.get())->ChangeValue(kRestingText);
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
    static_cast<wxTextCtrl*>(zone_.get())->ChangeValue(text);
    lastEntered_ = nullptr;
}
