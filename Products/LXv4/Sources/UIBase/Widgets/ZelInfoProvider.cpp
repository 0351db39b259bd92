/*
 * Forwards a control's mouse enter and leave to the information manager, adding the stored help
 * region and, on entering, the percent flag.
 */
#include "UIBase/Widgets/ZelInfoProvider.h"

#include "UIBase/Widgets/InformationManager.h"

void ZelInfoProvider::OnEnter(wxWindow& window, wxMouseEvent&, float value)
{
    InformationManager::Instance()->ProcessZoneEnter(window, region_, value, percent_);
}

void ZelInfoProvider::OnLeave(wxWindow& window, wxMouseEvent&)
{
    InformationManager::Instance()->ProcessZoneLeave(window, region_);
}
