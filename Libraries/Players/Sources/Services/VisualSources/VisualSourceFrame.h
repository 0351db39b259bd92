#pragma once

#include <cstdint>

class ZelBitmap;
namespace GPU
{
class Texture2D;
}

// A frame handed out for frame requests; players derive their own with pixel buffers.
class VisualSourceFrame
{
public:
    virtual ~VisualSourceFrame() = default;
    virtual uint32_t GetTexture() { return texture_; }
    // The engine's texture of the picture the last grab put into the frame, for players that
    // deliver textures; null when the frame's picture is its bitmap.
    virtual GPU::Texture2D* GetEngineTexture() const { return nullptr; }

    ZelBitmap* bitmap_ = nullptr; // may be null; owned by the deriving player
    uint32_t texture_ = 0;        // 0 when the frame carries no texture
    // Where the picture in the frame stands, in seconds: written by the grab that filled it (on
    // the player's worker), read once the request is done.
    double position_ = 0.0;
};
