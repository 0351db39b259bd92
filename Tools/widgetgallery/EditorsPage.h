#pragma once

#include <string>

class wxFrame;

// The gallery's page of editors: a radio group, the masking, loop, position and keystone editors
// on one panel, each announcement reported with the editor's values.
wxFrame* MakeEditorsPage(const std::string& report, const std::string& screenshot, double quitAfter);
