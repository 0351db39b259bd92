#pragma once

#include "UIBase/Widgets/ContextHelpProvider.h"

class wxWindow;
class wxMouseEvent;

// Reports the mouse entering and leaving a control, with its help region and current value, to
// the information manager. GUI thread only.
class ZelInfoProvider
{
public:
    void SetRegion(ContextHelpRegion region) { region_ = region; }
    ContextHelpRegion GetRegion() const { return region_; }
    void FormatValue(bool percent) { percent_ = percent; }
    bool IsFormattedAsPercentage() const { return percent_; }

    // value -1: the control has no value to show.
    void OnEnter(wxWindow& window, wxMouseEvent& event, float value);
    void OnLeave(wxWindow& window, wxMouseEvent& event);

private:
    ContextHelpRegion region_ = 0;
    bool percent_ = true;
};
