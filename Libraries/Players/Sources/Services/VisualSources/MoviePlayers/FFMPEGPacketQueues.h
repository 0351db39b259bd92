#pragma once

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

struct AVFormatContext;
struct AVPacket;

// The packets of one open file shared between the decoders of two of its streams: a read for one
// stream takes its queued packets first, then reads the file, queueing the other stream's packets
// and dropping the rest. A queue holds at most MaxQueued packets, so that a stream nobody reads
// cannot grow without end. Thread: its owner's.
class FFMPEGPacketQueues
{
public:
    static constexpr std::size_t MaxQueued = 4096;

    FFMPEGPacketQueues() = default;
    ~FFMPEGPacketQueues() { Clear(); }
    FFMPEGPacketQueues(const FFMPEGPacketQueues&) = delete;
    FFMPEGPacketQueues& operator=(const FFMPEGPacketQueues&) = delete;

    // A packet of `stream` into `packet` (0), or av_read_frame's negative result at the end.
    // Packets of `other` (-1: none) are kept for its own reads.
    int Read(AVFormatContext* file, int stream, int other, AVPacket* packet);
    // A queued packet of `stream` into `packet` without reading the file; false when none waits.
    bool TakeQueued(int stream, AVPacket* packet);
    // The presentation times of the packets of `stream` waiting in its queue (those that have one),
    // oldest first, at most `most` of them.
    void QueuedTimes(int stream, std::vector<long long>& times, std::size_t most) const;
    // Drops every queued packet (after a seek).
    void Clear();

private:
    std::deque<AVPacket*>& queue(int stream);

    std::vector<std::pair<int, std::deque<AVPacket*>>> queues_;
};
