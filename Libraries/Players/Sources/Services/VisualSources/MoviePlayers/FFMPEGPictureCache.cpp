/*
 * Holds references to a run of decoded pictures, within limits on bytes and number, and looks them
 * up by time. Begin starts a run, and Add appends to it, dropping the oldest to make room. The
 * searches go from the front and rely on ascending times. fromStart_ and reachedEnd_ tell whether
 * the run's edges are those of the file, which decides if an edge picture can answer Find.
 * Returned pictures remain the cache's own and last only until their entry is dropped.
 */
#include "Services/VisualSources/MoviePlayers/FFMPEGPictureCache.h"

#include <algorithm>
#include <iterator>

extern "C"
{
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

namespace
{
// Counts whole buffers, padding included, since a held reference keeps all of that memory alive.
size_t PictureBytes(const AVFrame* picture)
{
    size_t bytes = 0;
    for (AVBufferRef* buffer : picture->buf)
        if (buffer)
            bytes += buffer->size;
    for (int i = 0; i < picture->nb_extended_buf; ++i)
        if (picture->extended_buf[i])
            bytes += picture->extended_buf[i]->size;
    return bytes;
}
} // namespace

void FFMPEGPictureCache::Begin(bool fromStart)
{
    entries_.clear();
    bytes_ = 0;
    fromStart_ = fromStart;
    reachedEnd_ = false;
}

void FFMPEGPictureCache::dropOldest()
{
    bytes_ -= entries_.front().bytes;
    entries_.pop_front();
    // The run no longer holds the file's first picture.
    fromStart_ = false;
}

void FFMPEGPictureCache::DropOlderThan(int64_t pts)
{
    while (!entries_.empty() && entries_.front().pts < pts)
        dropOldest();
}

bool FFMPEGPictureCache::Add(const AVFrame* picture, int64_t pts)
{
    if (!picture || !picture->data[0])
        return false;
    const size_t bytes = PictureBytes(picture);
    // Room first, so that the held pictures never pass the limit.
    while (!entries_.empty() &&
           (bytes_ + bytes > limitBytes_ || static_cast<int>(entries_.size()) >= MaximumPictures))
        dropOldest();
    FFMPEG::Frame reference(av_frame_alloc());
    if (!reference || av_frame_ref(reference.get(), picture) < 0)
        return false;
    entries_.push_back(Entry{pts, bytes, std::move(reference)});
    bytes_ += bytes;
    peakBytes_ = std::max(peakBytes_, bytes_);
    peakCount_ = std::max(peakCount_, static_cast<int>(entries_.size()));
    return true;
}

const AVFrame* FFMPEGPictureCache::Find(int64_t target, int64_t frameDuration, int64_t& pts) const
{
    if (entries_.empty())
        return nullptr;
    // Half a frame of tolerance: for target 1000 and duration 40 the threshold is 980, so a
    // picture at 960 is passed over and one at 1000 is found.
    const int64_t threshold = target - frameDuration / 2;
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [threshold](const Entry& entry) { return entry.pts >= threshold; });
    if (found == entries_.end())
    {
        // Past the last held picture a later one may still fit, unless the file ended there; then
        // the last one stands.
        if (!reachedEnd_)
            return nullptr;
        pts = entries_.back().pts;
        return entries_.back().picture.get();
    }
    // The picture before the oldest held is not known: the oldest stands only when that one
    // cannot be at or after the threshold.
    if (found == entries_.begin() && !fromStart_ && found->pts - threshold >= frameDuration)
        return nullptr;
    pts = found->pts;
    return found->picture.get();
}

const AVFrame* FFMPEGPictureCache::FindBefore(int64_t pts, int64_t& found) const
{
    // If all held pictures are earlier, this is the end and the newest is returned; an empty cache
    // gives null.
    const auto after = std::find_if(entries_.begin(), entries_.end(),
                                    [pts](const Entry& entry) { return entry.pts >= pts; });
    if (after == entries_.begin())
        return nullptr;
    found = std::prev(after)->pts;
    return std::prev(after)->picture.get();
}

const AVFrame* FFMPEGPictureCache::FindExact(int64_t pts) const
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [pts](const Entry& entry) { return entry.pts == pts; });
    return found != entries_.end() ? found->picture.get() : nullptr;
}
