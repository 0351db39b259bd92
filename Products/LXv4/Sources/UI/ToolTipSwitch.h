#pragma once

#include <wx/eventfilter.h>

namespace ToolTipSwitch
{
// Turns the toolkit's tooltips on or off when they are not so already: setting the toolkit's
// switch tells every listener of its settings, changed or not, and the heartbeat applies the
// preference at each tick. GUI thread only.
void Apply(bool on);

// Whether the pointer has moved over one of the program's windows since the watch began. A window
// that opens under a resting pointer is entered without a motion, and the toolkit would show the
// tooltip of what lies there until the pointer came to it and left: the tooltips wait for the
// pointer to move. GUI thread only.
class PointerWatch : public wxEventFilter
{
public:
    PointerWatch();
    ~PointerWatch() override;
    PointerWatch(const PointerWatch&) = delete;
    PointerWatch& operator=(const PointerWatch&) = delete;

    bool HasMoved() const { return moved_; }
    int FilterEvent(wxEvent& event) override;

private:
    bool moved_ = false;
};
} // namespace ToolTipSwitch
