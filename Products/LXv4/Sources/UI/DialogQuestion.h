#pragma once

#include <functional>
#include <string>

class wxWindow;

// The message boxes of the template dialogs, all titled "Zentil Morvane". A test may put an
// answerer in the boxes' place (an empty one puts them back). GUI thread only.
namespace DialogQuestion
{
using Answerer = std::function<int(const std::wstring& text, long style)>;

// The pressed button (wxYES, wxNO, wxOK, wxCANCEL).
int Show(wxWindow* parent, const std::wstring& text, long style);
void SetAnswerer(Answerer answerer);
} // namespace DialogQuestion
