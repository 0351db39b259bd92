#pragma once

namespace ToolTipSwitch
{
// Turns the toolkit's tooltips on or off when they are not so already: setting the toolkit's
// switch tells every listener of its settings, changed or not, and the heartbeat applies the
// preference at each tick. GUI thread only.
void Apply(bool on);
} // namespace ToolTipSwitch
