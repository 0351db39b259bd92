#pragma once

extern "C"
{
#include <libavutil/pixfmt.h>
}

struct AVFrame;

// The movie players' statistics overlay: the text (which starts with the terminal sequences for
// bold and clear screen) is painted by FFmpeg's ANSI-art decoder into a small palette picture,
// converted to the movie's output format, and its non-black pixels are copied over the top-left
// corner of a frame, at twice the size on frames larger than 1920 x 1080 in both dimensions.
// Every failure is silent: the frame is left as it was. Thread: the renderer's owner's.
struct TextRenderer;

// A renderer painting pictures of that size (the players use 320 x 240) for frames of `target`
// (AV_PIX_FMT_BGRA or AV_PIX_FMT_UYVY422); null when it cannot be made.
TextRenderer* InitTextRenderer(int width, int height, AVPixelFormat target);
void FreeTextRenderer(TextRenderer* renderer);
// The text in the target format, or null.
AVFrame* TextRendererDraw(TextRenderer* renderer, const char* text);
// The text drawn over the frame (of the target format).
void TextRendererDraw(TextRenderer* renderer, const char* text, AVFrame* frame);
// Frees a picture's image buffer and clears its planes.
void FrameFreeBuffers(AVFrame* frame);

// The copies over a frame of w x h text pixels; nothing when either picture has no pixels.
void TextRendererDraw_BGRA(const AVFrame* text, AVFrame* frame, int w, int h);
void TextRendererDraw_BGRA_By2(const AVFrame* text, AVFrame* frame, int w, int h);
void TextRendererDraw_BGRA_UYVY422(const AVFrame* text, AVFrame* frame, int w, int h);
void TextRendererDraw_BGRA_UYVY422_By2(const AVFrame* text, AVFrame* frame, int w, int h);
