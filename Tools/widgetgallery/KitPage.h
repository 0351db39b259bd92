#pragma once

#include <string>

class wxFrame;

// The gallery's page of the rest of the kit: skinned notebooks (tab and dock art), panels, a
// splitter and pictures; knobs, the scratch wheel, the toggle variants, the tempo button and the
// previewer's bar; the time-code and status texts and the level bars. Each announcement is
// reported with the widget's values.
wxFrame* MakeKitPage(const std::string& report, const std::string& screenshot, double quitAfter);
