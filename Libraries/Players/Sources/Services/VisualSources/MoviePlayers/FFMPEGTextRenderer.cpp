/*
 * Paints a text into a picture with FFmpeg's ANSI decoder and lays it over movie frames.
 * InitTextRenderer opens the decoder; each draw sends the text as one packet, converts the decoded
 * picture to the target format and passes it to one of four copy functions, chosen by pixel format
 * and frame size. The scaler and the converted picture are made at the first draw and reused
 * afterwards. The renderer owns all of these until FreeTextRenderer, so it must outlive any
 * picture it returned.
 */
#include "Services/VisualSources/MoviePlayers/FFMPEGTextRenderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

// Everything here is owned by the renderer except `decoder`, which points to FFmpeg's own static
// description of the codec. `scaler` and `converted` stay null until the first successful decode.
struct TextRenderer
{
    AVFrame* decoded = nullptr;
    const AVCodec* decoder = nullptr;
    AVCodecContext* context = nullptr;
    AVPixelFormat target = AV_PIX_FMT_BGRA;
    AVFrame* converted = nullptr;
    SwsContext* scaler = nullptr;
};

namespace
{
// Also refuses pictures stored bottom-up (negative line size), since the copies compute row
// addresses with unsigned arithmetic.
bool Usable(const AVFrame* picture)
{
    return picture && picture->data[0] && picture->linesize[0] > 0;
}

// UYVY black (chroma 128, luma 16), the text's background.
constexpr uint16_t UyvyBlack = 0x1080;
} // namespace

TextRenderer* InitTextRenderer(int width, int height, AVPixelFormat target)
{
    auto* renderer = static_cast<TextRenderer*>(std::malloc(sizeof(TextRenderer)));
    if (!renderer)
        return nullptr;
    // The memory comes from malloc, so the object is constructed in place; FreeTextRenderer
    // mirrors this with an explicit destructor call and free. A plain delete would not match.
    new (renderer) TextRenderer();
    renderer->target = target;
    renderer->decoded = av_frame_alloc();
    renderer->decoder = avcodec_find_decoder(AV_CODEC_ID_ANSI);
    renderer->context = renderer->decoder ? avcodec_alloc_context3(renderer->decoder) : nullptr;
    if (!renderer->decoded || !renderer->context)
    {
        // FreeTextRenderer accepts a half-made renderer, because the members not yet made are
        // still null and FFmpeg's free functions take that.
        FreeTextRenderer(renderer);
        return nullptr;
    }
    // The size must be set before the decoder is opened, as it determines the picture the text is
    // painted into.
    renderer->context->width = renderer->context->coded_width = width;
    renderer->context->height = renderer->context->coded_height = height;
    if (avcodec_open2(renderer->context, renderer->decoder, nullptr) < 0)
    {
        FreeTextRenderer(renderer);
        return nullptr;
    }
    return renderer;
}

void FrameFreeBuffers(AVFrame* frame)
{
    if (!frame)
        return;
    // av_image_alloc makes one block for all planes, with its start in data[0], so one free is
    // enough. This must not be used on frames whose pixels belong to reference-counted buffers,
    // such as those a decoder gives out.
    av_freep(&frame->data[0]);
    for (int i = 0; i < 8; ++i)
    {
        frame->data[i] = nullptr;
        frame->linesize[i] = 0;
    }
}

void FreeTextRenderer(TextRenderer* renderer)
{
    if (!renderer)
        return;
    avcodec_free_context(&renderer->context);
    sws_freeContext(renderer->scaler);
    if (renderer->converted)
    {
        // av_frame_free releases only reference-counted buffers, and these pixels are not in one,
        // so they would leak without this call.
        FrameFreeBuffers(renderer->converted);
        av_frame_free(&renderer->converted);
    }
    av_frame_free(&renderer->decoded);
    renderer->~TextRenderer();
    std::free(renderer);
}

// The returned picture belongs to the renderer: the caller must not free it, and the next draw
// overwrites it.
AVFrame* TextRendererDraw(TextRenderer* renderer, const char* text)
{
    if (!renderer || !renderer->context || !text)
        return nullptr;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return nullptr;
    const size_t length = std::strlen(text);
    // Decoders read their input with padding behind it.
    if (av_new_packet(packet, static_cast<int>(length)) < 0)
    {
        av_packet_free(&packet);
        return nullptr;
    }
    // The terminating zero is not sent; the packet holds only the characters.
    std::memcpy(packet->data, text, length);
    const int sent = avcodec_send_packet(renderer->context, packet);
    // The packet can go at once, whether or not sending worked: the decoder keeps its own
    // reference to data it still needs.
    av_packet_free(&packet);
    if (sent < 0 || avcodec_receive_frame(renderer->context, renderer->decoded) < 0)
        return nullptr;
    AVFrame* decoded = renderer->decoded;
    // Made here and not at the start because the source format is known only from a decoded
    // picture. Later draws reuse it, which relies on the text pictures keeping the size and format
    // of the first one.
    if (!renderer->scaler)
    {
        renderer->scaler = sws_getContext(
            decoded->width, decoded->height, static_cast<AVPixelFormat>(decoded->format), decoded->width,
            decoded->height, renderer->target, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!renderer->scaler)
            return nullptr;
    }
    if (!renderer->converted)
    {
        AVFrame* converted = av_frame_alloc();
        if (!converted)
            return nullptr;
        if (av_image_alloc(converted->data, converted->linesize, decoded->width, decoded->height,
                           renderer->target, 16) < 0)
        {
            av_frame_free(&converted);
            return nullptr;
        }
        converted->width = decoded->width;
        converted->height = decoded->height;
        converted->format = renderer->target;
        // Stored only when complete, so after a failed allocation the member is still null and the
        // next draw tries again.
        renderer->converted = converted;
    }
    const int rows = sws_scale(renderer->scaler, decoded->data, decoded->linesize, 0, decoded->height,
                               renderer->converted->data, renderer->converted->linesize);
    return rows > 0 ? renderer->converted : nullptr;
}

void TextRendererDraw(TextRenderer* renderer, const char* text, AVFrame* frame)
{
    AVFrame* picture = TextRendererDraw(renderer, text);
    // A null renderer also ends here, since the draw above returned null for it; the lines below
    // may therefore read its target.
    if (!picture || !frame)
        return;
    // The copies at normal size do no clipping of their own, so the common area must be worked out
    // here.
    const int w = std::min(picture->width, frame->width);
    const int h = std::min(picture->height, frame->height);
    // Both dimensions must be larger: 3840 x 2160 gets the doubled text, while 1920 x 1080 and
    // 2560 x 1080 get the normal size.
    const bool large = frame->width > 1920 && frame->height > 1080;
    if (renderer->target == AV_PIX_FMT_UYVY422)
        large ? TextRendererDraw_BGRA_UYVY422_By2(picture, frame, w, h)
              : TextRendererDraw_BGRA_UYVY422(picture, frame, w, h);
    else
        large ? TextRendererDraw_BGRA_By2(picture, frame, w, h) : TextRendererDraw_BGRA(picture, frame, w, h);
}

void TextRendererDraw_BGRA(const AVFrame* text, AVFrame* frame, int w, int h)
{
    if (!Usable(text) || !Usable(frame))
        return;
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* in = text->data[0] + static_cast<size_t>(y) * text->linesize[0];
        uint8_t* out = frame->data[0] + static_cast<size_t>(y) * frame->linesize[0];
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                if (in[x * 4 + c] != 0)
                    out[x * 4 + c] = in[x * 4 + c];
    }
}

void TextRendererDraw_BGRA_By2(const AVFrame* text, AVFrame* frame, int w, int h)
{
    if (!Usable(text) || !Usable(frame))
        return;
    // The limits keep the doubled text inside the frame: 320 x 240 text pixels cover 640 x 480,
    // and a frame 500 wide would take only 250 text columns.
    const int width = std::min(w, frame->width / 2);
    const int rows = std::min(2 * h, frame->height);
    for (int y = 0; y < rows; ++y)
    {
        // Two frame rows share one text row: rows 0 and 1 read text row 0, rows 2 and 3 read row
        // 1.
        const uint8_t* in = text->data[0] + static_cast<size_t>(y / 2) * text->linesize[0];
        uint8_t* out = frame->data[0] + static_cast<size_t>(y) * frame->linesize[0];
        for (int x = 0; x < width; ++x)
        {
            if (in[x * 4] == 0)
                continue;
            for (int twice = 0; twice < 2; ++twice)
                std::memcpy(out + (2 * x + twice) * 4, in + x * 4, 3);
        }
    }
}

// Both pictures are read as UYVY here. A pixel is one 16-bit word holding a chroma and a luma
// byte, so both are compared and copied together.
void TextRendererDraw_BGRA_UYVY422(const AVFrame* text, AVFrame* frame, int w, int h)
{
    if (!Usable(text) || !Usable(frame))
        return;
    for (int y = 0; y < h; ++y)
    {
        const auto* in =
            reinterpret_cast<const uint16_t*>(text->data[0] + static_cast<size_t>(y) * text->linesize[0]);
        auto* out = reinterpret_cast<uint16_t*>(frame->data[0] + static_cast<size_t>(y) * frame->linesize[0]);
        for (int x = 0; x < w; ++x)
            if (in[x] != UyvyBlack)
                out[x] = in[x];
    }
}

// Doubles rows and columns as the BGRA version does, with the same limits, but in words: text
// pixel x goes to frame pixels 2x and 2x + 1.
void TextRendererDraw_BGRA_UYVY422_By2(const AVFrame* text, AVFrame* frame, int w, int h)
{
    if (!Usable(text) || !Usable(frame))
        return;
    const int width = std::min(w, frame->width / 2);
    const int rows = std::min(2 * h, frame->height);
    for (int y = 0; y < rows; ++y)
    {
        const auto* in =
            reinterpret_cast<const uint16_t*>(text->data[0] + static_cast<size_t>(y / 2) * text->linesize[0]);
        auto* out = reinterpret_cast<uint16_t*>(frame->data[0] + static_cast<size_t>(y) * frame->linesize[0]);
        for (int x = 0; x < width; ++x)
            if (in[x] != UyvyBlack)
                out[2 * x] = out[2 * x + 1] = in[x];
    }
}
