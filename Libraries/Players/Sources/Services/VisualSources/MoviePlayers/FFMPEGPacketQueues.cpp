/*
 * Reads packets for one stream at a time from a file whose streams are interleaved, setting aside
 * those of a second stream until they are asked for. Read tries the queue before the file, which
 * keeps each stream's packets in file order. Queued packets are owned here until TakeQueued moves
 * them out or Clear frees them.
 */
#include "Services/VisualSources/MoviePlayers/FFMPEGPacketQueues.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// Creates the queue on first use. That may move the others, so a returned reference holds only
// until the next call.
std::deque<AVPacket*>& FFMPEGPacketQueues::queue(int stream)
{
    for (auto& entry : queues_)
        if (entry.first == stream)
            return entry.second;
    queues_.emplace_back(stream, std::deque<AVPacket*>());
    return queues_.back().second;
}

int FFMPEGPacketQueues::Read(AVFormatContext* file, int stream, int other, AVPacket* packet)
{
    if (!file || stream < 0)
        return AVERROR_EOF;
    if (TakeQueued(stream, packet))
        return 0;
    for (;;)
    {
        const int read = av_read_frame(file, packet);
        if (read < 0)
            return read;
        if (packet->stream_index == stream)
            return 0;
        if (other >= 0 && packet->stream_index == other)
        {
            std::deque<AVPacket*>& theirs = queue(other);
            // At the limit no copy is made, and the packet is released below like one of a foreign
            // stream.
            AVPacket* copy = theirs.size() < MaxQueued ? av_packet_alloc() : nullptr;
            if (copy)
            {
                av_packet_move_ref(copy, packet);
                theirs.push_back(copy);
                continue;
            }
        }
        av_packet_unref(packet);
    }
}

bool FFMPEGPacketQueues::TakeQueued(int stream, AVPacket* packet)
{
    std::deque<AVPacket*>& mine = queue(stream);
    if (mine.empty())
        return false;
    AVPacket* queued = mine.front();
    mine.pop_front();
    // Moves the contents without copying the data; only the empty shell is freed.
    av_packet_move_ref(packet, queued);
    av_packet_free(&queued);
    return true;
}

void FFMPEGPacketQueues::QueuedTimes(int stream, std::vector<long long>& times, std::size_t most) const
{
    times.clear();
    for (const auto& entry : queues_)
        if (entry.first == stream)
            for (const AVPacket* packet : entry.second)
            {
                if (times.size() >= most)
                    return;
                if (packet->pts != AV_NOPTS_VALUE)
                    times.push_back(packet->pts);
            }
}

void FFMPEGPacketQueues::Clear()
{
    for (auto& entry : queues_)
    {
        for (AVPacket* packet : entry.second)
            av_packet_free(&packet);
        // The loop frees through a copy of each pointer, so the deque still holds the old values
        // until this.
        entry.second.clear();
    }
}
