#include <gtest/gtest.h>

extern "C"
{
#include <libavutil/cpu.h>
}

#include "Services/VisualSources/MoviePlayers/FFMPEGDecoderThreads.h"

namespace
{
// The decoders of several layers share the cores: the first takes what it may, the others what
// is left, each at least one thread, and a decoder that closes gives its threads back.
TEST(FFMPEGDecoderThreadsTest, DecodersOpenAtOnceShareTheCores)
{
    const int open = FFMPEGDecoderThreads::OpenDecoders();
    const int threads = FFMPEGDecoderThreads::ThreadsInUse();
    ASSERT_EQ(open, 0) << "a decoder of another test is still open";
    av_cpu_force_count(16);
    {
        FFMPEGDecoderThreads::Seat first, second, third;
        EXPECT_EQ(FFMPEGDecoderThreads::Share(1, 8), 8);
        first.Take(FFMPEGDecoderThreads::Share(1, 8));
        EXPECT_EQ(FFMPEGDecoderThreads::Share(1, 8), 8);
        second.Take(FFMPEGDecoderThreads::Share(1, 8));
        EXPECT_EQ(FFMPEGDecoderThreads::ThreadsInUse(), 16);
        EXPECT_EQ(FFMPEGDecoderThreads::Share(1, 8), 1);
        third.Take(FFMPEGDecoderThreads::Share(1, 8));
        EXPECT_EQ(FFMPEGDecoderThreads::OpenDecoders(), 3);
        EXPECT_EQ(FFMPEGDecoderThreads::ThreadsInUse(), 17);

        // Eight layers on two cores: one thread each, the first two included.
        av_cpu_force_count(2);
        std::vector<FFMPEGDecoderThreads::Seat> eight(5);
        for (auto& seat : eight)
        {
            EXPECT_EQ(FFMPEGDecoderThreads::Share(1, 8), 1);
            seat.Take(FFMPEGDecoderThreads::Share(1, 8));
        }
        eight.clear();
        first.Leave();
        second.Leave();
        EXPECT_EQ(FFMPEGDecoderThreads::ThreadsInUse(), 1);
        // The minimum holds whatever the others take.
        EXPECT_EQ(FFMPEGDecoderThreads::Share(2, 8), 2);
        av_cpu_force_count(16);
        EXPECT_EQ(FFMPEGDecoderThreads::Share(1, 8), 8);
    }
    av_cpu_force_count(0);
    EXPECT_EQ(FFMPEGDecoderThreads::OpenDecoders(), open);
    EXPECT_EQ(FFMPEGDecoderThreads::ThreadsInUse(), threads);
}
} // namespace
