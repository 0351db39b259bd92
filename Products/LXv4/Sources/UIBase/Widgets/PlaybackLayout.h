#pragma once

#include "GPU/Common/Vector2DI.h"

// The geometry and values of the loop editor, free of painting: a track for the whole movie, the
// loop as a start and a length that may wrap past the end, the begin and end handles below the
// track, the playing-position marker above it, and the value change of a handle drag.
//
// The track leaves room inside the window for the marker above it and the handles below it, so
// that the handles can always be seen and grabbed. Values stay in [0,1] (NaN becomes 0); a track
// narrower than 1 pixel ignores drags. GUI thread only.
class PlaybackLayout
{
public:
    enum Drag
    {
        None = 0,
        Begin = 1,
        End = 2
    };
    // The value a click selects in learn mode, by thirds of the width from the left.
    enum SubTarget
    {
        LoopStartTarget,
        LoopPositionTarget,
        LoopLengthTarget
    };
    // The sizes of the pictures when a skin is missing.
    static constexpr int kDefaultHandleWidth = 7;
    static constexpr int kDefaultHandleHeight = 6;

    // Window size and the begin, end and marker picture sizes (0 × 0 for a missing picture).
    void Init(GPU::Vector2DI windowSize, GPU::Vector2DI beginSize, GPU::Vector2DI endSize,
              GPU::Vector2DI markerSize);

    void SetBeginFrame(float value);
    void SetLoopLength(float value);
    // Length = e − begin, plus 1 when negative.
    void SetEndFrame(float value);
    void SetCurrentFrame(float value);
    float GetBeginFrame() const { return begin_; }
    float GetLoopLength() const { return length_; }
    float GetCurrentFrame() const { return current_; }
    // The loop's end, derived from start and length.
    float GetEndFrame() const;

    GPU::Vector2DI GetTrackOrigin() const { return trackOrigin_; }
    GPU::Vector2DI GetTrackSize() const { return trackSize_; }
    GPU::Vector2DI GetBeginHandle() const { return beginHandle_; }
    GPU::Vector2DI GetEndHandle() const { return endHandle_; }
    GPU::Vector2DI GetBeginSize() const { return beginSize_; }
    GPU::Vector2DI GetEndSize() const { return endSize_; }
    GPU::Vector2DI GetMarkerSize() const { return markerSize_; }
    // Where the marker picture goes, and the x of the line across the track (-1 when not drawn).
    GPU::Vector2DI GetMarker() const;
    int GetMarkerLine() const;
    // The highlighted spans of the track as (x, width) pairs: one, or two when the loop wraps;
    // the count is 0 when nothing is highlighted.
    int GetHighlight(int spans[4]) const;

    // The end handle wins where the two overlap.
    Drag HitTest(int x, int y) const;
    bool DragStep(Drag drag, int dx, int dy);
    static SubTarget LearnTargetAt(int x, int width);

private:
    void update();
    float endForHandle() const;

    float begin_ = 0.0f;
    float length_ = 1.0f;
    float current_ = 0.0f;
    GPU::Vector2DI trackOrigin_;
    GPU::Vector2DI trackSize_;
    GPU::Vector2DI beginHandle_, beginSize_;
    GPU::Vector2DI endHandle_, endSize_;
    GPU::Vector2DI markerSize_;
};
