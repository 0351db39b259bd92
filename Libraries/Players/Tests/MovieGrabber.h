#pragma once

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
    ZelBitmap& Bitmap() { return *frame_->bitmap_; }

private:
    MoviePlayer& player_;
    VisualSourceFrame* frame_;
};
