#include "Services/VisualSources/MoviePlayers/FFMPEGHandles.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace FFMPEG
{
void FormatContextCloser::operator()(AVFormatContext* context) const
{
    avformat_close_input(&context);
}

void CodecContextFreer::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void FrameFreer::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void PacketFreer::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void ScalerFreer::operator()(SwsContext* scaler) const
{
    sws_freeContext(scaler);
}
} // namespace FFMPEG
