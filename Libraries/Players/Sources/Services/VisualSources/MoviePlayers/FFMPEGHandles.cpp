/*
 * Pairs each FFmpeg object with its own free call and prepares the colour settings of scalers.
 * Most deleters pass the address of their parameter because FFmpeg nulls the pointer it is given;
 * unique_ptr calls them only for a non-null pointer.
 */
#include "Services/VisualSources/MoviePlayers/FFMPEGHandles.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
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
void UsePictureColours(SwsContext* scaler, const AVFrame* picture)
{
    if (!scaler || !picture ||
        (picture->colorspace == AVCOL_SPC_UNSPECIFIED && picture->color_range != AVCOL_RANGE_JPEG))
        return;
    // The setter replaces all settings at once, so the current ones are read first and the output
    // table, range and picture adjustments handed back unchanged.
    int* inverse = nullptr;
    int sourceRange = 0;
    int* table = nullptr;
    int range = 0;
    int brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(scaler, &inverse, &sourceRange, &table, &range, &brightness, &contrast,
                                 &saturation) < 0)
        return;
    const int space = picture->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : picture->colorspace;
    sws_setColorspaceDetails(scaler, sws_getCoefficients(space),
                             picture->color_range == AVCOL_RANGE_JPEG ? 1 : sourceRange, table, range,
                             brightness, contrast, saturation);
}

int ScalerFlags(int sourceFormat)
{
    const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(sourceFormat));
    // A shift of 0 both ways means colour at full size: 4:4:4 passes, 4:2:0 (1 and 1) and 4:2:2 (1
    // and 0) do not. An unknown format has no descriptor and gets the plain fast path.
    const bool fullColour = pixels && pixels->log2_chroma_w == 0 && pixels->log2_chroma_h == 0;
    return SWS_FAST_BILINEAR | (fullColour ? SWS_FULL_CHR_H_INT : 0);
}
} // namespace FFMPEG
