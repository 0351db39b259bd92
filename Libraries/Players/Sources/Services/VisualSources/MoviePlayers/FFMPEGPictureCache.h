#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "Services/VisualSources/MoviePlayers/FFMPEGHandles.h"

// Pictures of one forward run of the decoder, kept for playing backwards (or decoded ahead of
// the picture shown while playing forwards): each is a reference to
// the decoder's own buffer (no copy, no conversion), in presentation order. The run keeps its
// newest pictures within a byte limit and a picture count: adding past either drops the oldest
// first, so the pictures held never take more than the limit (one picture larger than the limit
// alone excepted).
//
// Thread: the player's worker; nothing here locks.
class FFMPEGPictureCache
{
public:
    // 192 MiB: about 60 pictures of a 1080p 4:2:0 stream, 15 of a 4K one.
    static constexpr size_t DefaultLimitBytes = size_t{192} << 20;
    static constexpr int MaximumPictures = 64;

    // A new bound; the peaks count again from here.
    void SetLimitBytes(size_t bytes)
    {
        limitBytes_ = bytes;
        peakBytes_ = 0;
        peakCount_ = 0;
    }
    size_t GetLimitBytes() const { return limitBytes_; }

    // Forgets every picture and starts a run; `fromStart` when the run begins at the file's first
    // picture.
    void Begin(bool fromStart);
    void Clear() { Begin(false); }
    // Appends the decoder's picture of time `pts` (a new reference to its buffers); false when
    // FFmpeg could not give one.
    bool Add(const AVFrame* picture, int64_t pts);
    // The run reached the end of the movie: its newest picture stands for every later time.
    void SetReachedEnd(bool reached) { reachedEnd_ = reached; }
    // Forgets the pictures before time `pts` (the run then no longer starts at the file's first
    // picture).
    void DropOlderThan(int64_t pts);

    // The picture shown at `target` (microseconds) when the run holds it: the first picture at or
    // after target − half a frame, provided the picture before it is held too (or cannot be
    // nearer). Null otherwise.
    const AVFrame* Find(int64_t target, int64_t frameDuration, int64_t& pts) const;
    // The held picture of exactly that time, or null.
    const AVFrame* FindExact(int64_t pts) const;
    // The newest held picture before time `pts`, or null.
    const AVFrame* FindBefore(int64_t pts, int64_t& found) const;

    bool IsEmpty() const { return entries_.empty(); }
    // The time of the newest picture, -1 when there is none.
    int64_t GetNewestPts() const { return entries_.empty() ? -1 : entries_.back().pts; }
    int GetCount() const { return static_cast<int>(entries_.size()); }
    size_t GetBytes() const { return bytes_; }
    size_t GetPeakBytes() const { return peakBytes_; }
    int GetPeakCount() const { return peakCount_; }

private:
    struct Entry
    {
        int64_t pts;
        size_t bytes;
        FFMPEG::Frame picture;
    };
    void dropOldest();

    std::deque<Entry> entries_;
    size_t limitBytes_ = DefaultLimitBytes;
    size_t bytes_ = 0;
    size_t peakBytes_ = 0;
    int peakCount_ = 0;
    bool fromStart_ = false;
    bool reachedEnd_ = false;
};
