/*
 * Keeps a loop as start and length, and derives its end, the handle places, the marker and the
 * highlighted spans from them. Init lays out the track and resets the values, so it comes before
 * the setters. Changes to the loop go through update, which caches the handle corners; the marker
 * and spans are computed on request.
 */
#include "UIBase/Widgets/PlaybackLayout.h"

#include <algorithm>

#include "UIBase/Widgets/EditorValues.h"

namespace
{
GPU::Vector2DI orDefault(GPU::Vector2DI size)
{
    if (size.x <= 0 || size.y <= 0)
        return GPU::Vector2DI(PlaybackLayout::kDefaultHandleWidth, PlaybackLayout::kDefaultHandleHeight);
    return size;
}
} // namespace

void PlaybackLayout::Init(GPU::Vector2DI window, GPU::Vector2DI beginSize, GPU::Vector2DI endSize,
                          GPU::Vector2DI markerSize)
{
    beginSize_ = orDefault(beginSize);
    endSize_ = orDefault(endSize);
    markerSize_ = orDefault(markerSize);
    // The track spans the width as the skins expect (29 pixels for the handles hanging out on both
    // sides); vertically the marker sits on top, the track below it and the handles under the track,
    // all inside the window.
    const int below = std::max(beginSize_.y, endSize_.y);
    const int tw = std::max(0, window.x - 29);
    const int th = std::max(0, window.y - markerSize_.y - below);
    trackSize_ = GPU::Vector2DI(tw, th);
    // A window 229 wide gives a track of 200 starting at x 14.
    trackOrigin_ = GPU::Vector2DI(window.x / 2 - tw / 2, markerSize_.y);
    begin_ = 0.0f;
    length_ = 1.0f;
    current_ = 0.0f;
    update();
}

float PlaybackLayout::GetEndFrame() const
{
    if (length_ == 0.0f)
        return begin_;
    // A full loop would end exactly where it starts and look like an empty one, so its end is put
    // just before the start: start 0 gives 0.99999, not 0.
    if (length_ == 1.0f)
    {
        const float d = begin_ - 0.00001f;
        return d < 0.0f ? d + 1.0f : d;
    }
    // Wraps past the end of the movie: start 0.8 and length 0.5 end at 0.3. A sum of exactly 1
    // stays 1.
    const float d = begin_ + length_;
    return d > 1.0f ? d - 1.0f : d;
}

float PlaybackLayout::endForHandle() const
{
    const float e = GetEndFrame();
    // Pulls the handle back a hair, so that an end at 1 on a 200-pixel track from x 14 lands on
    // 213, the last track pixel, instead of 214. An empty loop is left alone, or its end would
    // fall before its start and count as wrapped.
    return e != begin_ ? e - 0.0001f : e;
}

void PlaybackLayout::SetBeginFrame(float value)
{
    // The length is kept, so the whole loop moves; dragging the begin handle keeps the end
    // instead.
    begin_ = EditorValues::Unit(value);
    update();
}

void PlaybackLayout::SetLoopLength(float value)
{
    length_ = EditorValues::Unit(value);
    update();
}

void PlaybackLayout::SetEndFrame(float value)
{
    // An end before the start means a wrapped loop: start 0.8 and end 0.3 give -0.5, then 0.5. An
    // end equal to the start gives an empty loop, not a full one.
    float length = EditorValues::Unit(value) - begin_;
    if (length < 0.0f)
        length += 1.0f;
    SetLoopLength(length);
}

void PlaybackLayout::SetCurrentFrame(float value)
{
    current_ = EditorValues::Unit(value);
}

void PlaybackLayout::update()
{
    const float tw = static_cast<float>(trackSize_.x);
    const int y = trackOrigin_.y + trackSize_.y;
    // The begin handle's right edge marks the start and the end handle's left edge marks the end,
    // so the handles sit outside the loop.
    beginHandle_ =
        GPU::Vector2DI(static_cast<int>(begin_ * tw + static_cast<float>(trackOrigin_.x - beginSize_.x)), y);
    endHandle_ =
        GPU::Vector2DI(static_cast<int>(endForHandle() * tw + static_cast<float>(trackOrigin_.x)), y);
}

GPU::Vector2DI PlaybackLayout::GetMarker() const
{
    const int half = markerSize_.x / 2;
    int x = static_cast<int>(static_cast<float>(trackSize_.x) * current_ +
                             static_cast<float>(trackOrigin_.x - half));
    // At either extreme the marker is moved one pixel inwards.
    if (x == trackOrigin_.x - half)
        ++x;
    else if (x == trackOrigin_.x + trackSize_.x - half)
        --x;
    return GPU::Vector2DI(x, trackOrigin_.y - markerSize_.y);
}

int PlaybackLayout::GetMarkerLine() const
{
    const int lx =
        static_cast<int>(static_cast<float>(trackOrigin_.x) + static_cast<float>(trackSize_.x) * current_);
    return lx > 0 && lx < trackOrigin_.x + trackSize_.x ? lx : -1;
}

int PlaybackLayout::GetHighlight(int spans[4]) const
{
    const int low = trackOrigin_.x + 2;
    const int high = trackOrigin_.x + trackSize_.x - 2;
    // std::clamp needs its upper bound to be no lower than the lower one; the max ensures this on
    // a track under 4 pixels wide.
    const int left = std::clamp(beginHandle_.x + beginSize_.x, low, std::max(low, high));
    const int right = std::clamp(endHandle_.x, low, std::max(low, high));
    if (endForHandle() >= begin_)
    {
        if (right <= left)
            return 0;
        spans[0] = left;
        spans[1] = right - left;
        return 1;
    }
    // The loop wraps: one span runs from the start to the right limit, the other from the left
    // limit to the end. With the 200-pixel track at x 14, start 0.8 and length 0.5 give (174, 38)
    // and (16, 57). An empty span is left out and the next takes its slot.
    int n = 0;
    if (high > left)
    {
        spans[2 * n] = left;
        spans[2 * n + 1] = high - left;
        ++n;
    }
    if (right > low)
    {
        spans[2 * n] = low;
        spans[2 * n + 1] = right - low;
        ++n;
    }
    return n;
}

PlaybackLayout::Drag PlaybackLayout::HitTest(int x, int y) const
{
    Drag drag = None;
    if (EditorValues::Inside(x, y, beginHandle_, beginSize_))
        drag = Begin;
    if (EditorValues::Inside(x, y, endHandle_, endSize_))
        drag = End;
    return drag;
}

bool PlaybackLayout::DragStep(Drag drag, int dx, int dy)
{
    if ((dx == 0 && dy == 0) || drag == None || trackSize_.x < 1)
        return false;
    const float dxf = static_cast<float>(dx) / static_cast<float>(trackSize_.x);
    // Taken before begin_ changes, so that a begin drag leaves the end in place: start 0.2, end
    // 0.7 and a step of 0.1 give start 0.3 and length 0.4.
    const float e = GetEndFrame();
    if (drag == Begin)
    {
        begin_ = EditorValues::Unit(dxf + begin_);
        float length = e - begin_;
        if (length < 0.0f)
            length += 1.0f;
        length_ = EditorValues::Unit(length);
    }
    else
    {
        const float end = EditorValues::Unit(e + dxf);
        float length = end - begin_;
        if (length < 0.0f)
            length += 1.0f;
        length_ = EditorValues::Unit(length);
    }
    update();
    return true;
}

PlaybackLayout::SubTarget PlaybackLayout::LearnTargetAt(int x, int width)
{
    if (x < width / 3)
        return LoopStartTarget;
    if (x < (2 * width) / 3)
        return LoopPositionTarget;
    return LoopLengthTarget;
}
