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
    // Set by the requester before a request: a key picture at or before the position will do,
    // the newest the player reaches without decoding the pictures between key pictures (a layer
    // seen only in its preview, on cores too few to decode it all). A player that cannot tell its
    // key pictures grabs as usual.
    bool keyPicturesOnly_ = false;
    // Set by the requester before a request: the newest picture at or before the position is
    // wanted (the picture a layer shows at its next frame, which shows no picture after its time),
    // not the nearest one, and a player decoding towards the position may answer at once with the
    // newest picture it has decoded rather than keep the frame waiting. A player that gives the
    // picture covering a time does the first anyway.
    bool newestNotAfter_ = false;
    // Written by a grab asked for key pictures only: the position from which a newer key picture
    // is there to grab, in seconds; -1 when none is known.
    double nextKeyPosition_ = -1.0;
};
