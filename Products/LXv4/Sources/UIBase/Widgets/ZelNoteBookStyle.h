#pragma once

#include <cstdint>

// The look an owner asks of a notebook: 0 the panes' notebooks, 1 the browser column's. Carried by
// the tab and dock art; nothing is drawn differently for it yet.
enum NoteBookStyle : std::int32_t
{
    NoteBookStyleDefault = 0,
    NoteBookStyleBrowser = 1
};
