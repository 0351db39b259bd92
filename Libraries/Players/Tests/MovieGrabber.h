#pragma once

#include <algorithm>

#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "Services/VisualSources/VisualSourceFrame.h"

// Grabs a movie through the frame-request path the render graph uses, into one frame of the
// player's own.
class MovieGrabber
{
public:
    explicit MovieGrabber(MoviePlayer& player) : player_(player), frame_(player.AllocateFrame()) {}
    ~MovieGrabber()
    {
        if (!frame_)
            return;
        player_.EndRequestFrame(*frame_);
        player_.ReleaseFrame(frame_);
    }
    MovieGrabber(const MovieGrabber&) = delete;
    MovieGrabber& operator=(const MovieGrabber&) = delete;

    bool HasFrame() const { return frame_ != nullptr; }
    void At(double time)
    {
        player_.RequestFrame(*frame_, time);
        player_.WaitForFrame();
    }
    // The requests ask for the newest picture not after their time (as a layer asks for the one
    // it shows at its next frame) rather than the nearest.
    void AskForNewestNotAfter(bool notAfter) { frame_->newestNotAfter_ = notAfter; }
    ZelBitmap& Bitmap() { return *frame_->bitmap_; }

private:
    MoviePlayer& player_;
    VisualSourceFrame* frame_;
};

// The frame number clip of the clip folder ("framecode.mp4" ...), for other encoder settings and
// containers: three seconds at 25 frames a second of a 64 x 16 picture.
inline const char* const kFrameCodeSource = "-f lavfi -i \"nullsrc=size=64x16:rate=25:duration=3,format=gray,"
                                            "geq=lum='if(bitand(N\\,pow(2\\,floor(X/8)))\\,235\\,16)'\"";

// The picture's own frame number, drawn by ffmpeg as eight 8-pixel columns (bit k of the number
// white in column k), from a BGRA or UYVY frame (byte 1 of a pixel is green or luma).
inline int FrameCode(const ZelBitmap& bitmap)
{
    int code = 0;
    // Clips scaled up from the 64-pixel picture keep the columns in proportion.
    const int scale = std::max(1, bitmap.GetWidth() / 64);
    const unsigned char* row =
        bitmap.GetDataPtr() + static_cast<size_t>(bitmap.GetHeight() / 2) * bitmap.GetRowBytes();
    for (int bit = 0; bit < 8; ++bit)
        if (row[(bit * 8 + 4) * scale * bitmap.GetPixelSize() + 1] > 128)
            code |= 1 << bit;
    return code;
}
