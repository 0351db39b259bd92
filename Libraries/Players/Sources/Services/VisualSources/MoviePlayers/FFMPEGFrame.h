#pragma once

#include "Services/VisualSources/VisualSourceFrame.h"

struct AVFrame;

// A frame of the FFmpeg players: one converted picture in a buffer of its own, allocated once and
// rewritten by every grab. The base's bitmap borrows the buffer.
class FFMPEGFrame : public VisualSourceFrame
{
public:
    FFMPEGFrame() = default;
    ~FFMPEGFrame() override;
    FFMPEGFrame(const FFMPEGFrame&) = delete;
    FFMPEGFrame& operator=(const FFMPEGFrame&) = delete;

    AVFrame* picture_ = nullptr;      // header over buffer_ (plane 0, line size = row bytes)
    unsigned char* buffer_ = nullptr; // the converted pixels
};
