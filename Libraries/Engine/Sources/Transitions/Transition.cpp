/*
 * Finds a transition's own icon by name through a list of fallbacks, and serves one small icon
 * shared by all transitions for the other icon types.
 */
#include "Transitions/Transition.h"

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"

std::shared_ptr<wxBitmap> Transition::smallTransitionIcon_;

std::shared_ptr<wxBitmap> Transition::GetIcon(EffectIconType type) const
{
    return type == EIT_Own ? icon_ : smallTransitionIcon_;
}

bool Transition::loadEffectIcons()
{
    const std::wstring candidates[] = {
        L"bitmap:transitions/" + name_ + L".png", L"bitmap:transitions/" + name_ + L".jpg",
        L"userres:TXFiles/" + name_ + L".png", L"bitmap:transitions/transition.png"};
    // Runs parallel to candidates; false marks the userres path.
    const bool resource[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i)
        if (takeIcon(candidates[i], resource[i]))
            break;
    // Shared, so loaded once; while it is null each call tries again.
    if (!smallTransitionIcon_)
        smallTransitionIcon_ = BitmapResourceService::Instance()->GetBitmap(
            Path(L"bitmap:transitions/transition_small.png", true));
    return true;
}
