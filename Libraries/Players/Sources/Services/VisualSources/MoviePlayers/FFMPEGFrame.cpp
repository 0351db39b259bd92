/*
 * Frees the picture header and the bitmap before the pixel buffer they point into.
 */
#include "Services/VisualSources/MoviePlayers/FFMPEGFrame.h"

#include "Framework/ZelBitmap.h"

extern "C"
{
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

FFMPEGFrame::~FFMPEGFrame()
{
    av_frame_free(&picture_);
    delete bitmap_;
    bitmap_ = nullptr;
    av_free(buffer_);
    buffer_ = nullptr;
}
