#pragma once

#include "Services/VisualSources/BitmapUpload.h"

class VisualSourceFrame;

// One decoded frame of a played movie: its time in the player's time base, the player's frame
// that holds its pixels, and the texture made once from that frame's bitmap (none when the
// controller's frames share one texture). Owned by the controller's pool; a frame that is not
// wanted any more is marked free and reused.
struct SCFrame
{
    double time = 0.0;
    VisualSourceFrame* playerFrame = nullptr; // allocated by the source, released through it
    BitmapUpload upload;                      // the texture of the frame's bitmap (or of its even rows)
    bool inUse = false;
    bool sharesPlayerFrame = false; // the player frame is another pool frame's, released with that one
};
