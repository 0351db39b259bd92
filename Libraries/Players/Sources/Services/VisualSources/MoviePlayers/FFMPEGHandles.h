#pragma once

#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Owning handles of the FFmpeg objects the movie player holds: each frees its object the way
// FFmpeg asks, once, whatever path the code leaves by. The FFmpeg types stay declared only, so
// that users of the player need no FFmpeg headers.
namespace FFMPEG
{
struct FormatContextCloser
{
    void operator()(AVFormatContext* context) const;
};
struct CodecContextFreer
{
    void operator()(AVCodecContext* context) const;
};
struct FrameFreer
{
    void operator()(AVFrame* frame) const;
};
struct PacketFreer
{
    void operator()(AVPacket* packet) const;
};
struct ScalerFreer
{
    void operator()(SwsContext* scaler) const;
};

using FormatContext = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;

// Makes the scaler convert with the picture's own colour matrix and range (HD codecs say
// BT.709), as players show it; an untagged picture keeps the scaler's default.
void UsePictureColours(SwsContext* scaler, const AVFrame* picture);
// The flags of a same-size conversion from pictures of this pixel format: fast bilinear, with the
// colour kept at full width where the pictures have it (4:4:4 and RGB, with or without alpha). The
// fast path alone halves it on the way to packed pixels, which smears colour edges over a pixel.
int ScalerFlags(int sourceFormat);
} // namespace FFMPEG
