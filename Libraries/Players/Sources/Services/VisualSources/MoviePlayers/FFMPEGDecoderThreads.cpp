/*
 * Splits the processor cores between open video decoders by means of two process-wide counters. A
 * seat adds itself and its threads on Take and subtracts the same numbers on Leave; Share only
 * reads the counters, so its answer counts once a seat takes it.
 */
#include "Services/VisualSources/MoviePlayers/FFMPEGDecoderThreads.h"

#include <algorithm>
#include <atomic>

extern "C"
{
#include <libavutil/cpu.h>
}

namespace
{
std::atomic<int> openDecoders{0};
std::atomic<int> threadsInUse{0};
} // namespace

int FFMPEGDecoderThreads::Cores()
{
    return std::max(1, av_cpu_count());
}

int FFMPEGDecoderThreads::OpenDecoders()
{
    return openDecoders.load();
}

int FFMPEGDecoderThreads::ThreadsInUse()
{
    return threadsInUse.load();
}

int FFMPEGDecoderThreads::Share(int minimum, int maximum)
{
    const int cores = Cores();
    // With 16 cores, one decoder open and 12 threads in use, the even share is 16 / 2 = 8 but 4
    // cores are left, so 4.
    const int share = std::min(cores / (openDecoders.load() + 1), cores - threadsInUse.load());
    return std::clamp(share, minimum, std::max(minimum, maximum));
}

void FFMPEGDecoderThreads::Seat::Take(int threads)
{
    Leave();
    threads_ = std::max(1, threads);
    ++openDecoders;
    threadsInUse += threads_;
}

void FFMPEGDecoderThreads::Seat::Leave()
{
    if (threads_ == 0)
        return;
    --openDecoders;
    threadsInUse -= threads_;
    threads_ = 0;
}
