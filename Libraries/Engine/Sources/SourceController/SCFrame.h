#pragma once

class VisualSourceFrame;
class ZelBitmap;
namespace GPU
{
class BitmapTexture2D;
}

// One decoded frame of a played movie: its time in the player's time base, the player's frame
// that holds its pixels, and the texture made once from that frame's bitmap. Owned by the
// controller's pool; a frame that is not wanted any more is marked free and reused.
struct SCFrame
{
    double time = 0.0;
    VisualSourceFrame* playerFrame = nullptr; // allocated by the source, released through it
    ZelBitmap* deInterlaced = nullptr;        // owned: the even rows of the frame's bitmap
    GPU::BitmapTexture2D* texture = nullptr;  // owned
    bool inUse = false;
};
