#pragma once

#include <cstdint>
#include <string>

#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGDecoderThreads.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGHandles.h"

struct AVCodec;
struct AVStream;
class FFMPEGPicturePool;
class FFMPEGPlayerStatistics;

// The decoding half of the FFmpeg movie player: the decoder of one video stream (send/receive
// decoding, slice threads by codec and picture size, opened on demand for large H.264/HEVC), the
// last decoded picture and its conversion to the player's output format (32-bit BGRA, or packed
// UYVY 4:2:2 when RGBA is not forced and the stream is 4:2:0, 4:2:2 or 4:1:1).
//
// Thread: the player's (its worker's, once started); nothing here locks.
class FFMPEGVideoDecoder
{
public:
    // Where the decoder's packets come from (the player reads them from its container).
    class PacketReader
    {
    public:
        // av_read_frame's contract: negative at the end of input.
        virtual int ReadPacket(AVPacket* packet) = 0;
        // Asked before a picture that no other picture depends on is decoded, with its
        // presentation time (stream time base): true lets the decoder discard it undecoded.
        // Asked only where the decoder can tell such pictures (CanSkipPictures).
        virtual bool MaySkipPicture(int64_t streamPts)
        {
            (void)streamPts;
            return false;
        }

    protected:
        ~PacketReader() = default;
    };

    FFMPEGVideoDecoder(const std::wstring& fileName, bool multiThreaded);
    ~FFMPEGVideoDecoder();
    FFMPEGVideoDecoder(const FFMPEGVideoDecoder&) = delete;
    FFMPEGVideoDecoder& operator=(const FFMPEGVideoDecoder&) = delete;

    void SetStream(AVStream* stream, const AVCodec* codec);
    // Forgets the stream with everything made for it.
    void Reset();
    bool Open();
    void Close();
    bool IsOpen() const { return context_ != nullptr; }
    // Large H.264/HEVC pictures: the decoder is open only while the movie plays.
    bool OpensOnDemand() const { return openOnDemand_; }
    void Flush();
    // The stream's pictures can be skipped one by one: H.264 in length-prefixed packets (MP4,
    // QuickTime, Matroska) at a constant frame rate, where each packet tells whether other
    // pictures depend on it (such a packet is sent to be discarded), and the codecs whose every
    // picture stands alone (MJPEG, ProRes, DNxHD, HAP, PNG…: a packet skipped is not even sent).
    // Elsewhere every picture is decoded.
    bool CanSkipPictures() const { return nalLengthBytes_ > 0 || intraOnly_; }
    // Every picture is a key frame.
    bool IsIntraOnly() const { return intraOnly_; }
    // Pictures that depend on others at a constant frame rate, where a key frame found in the
    // container's index tells how many pictures lie between it and a time.
    bool CanStepToKeyFrames() const { return constantRate_ && !intraOnly_; }
    // After a seek: the next packet sent tells whether the seek landed on a key frame.
    void NoteSeek() { packetsSinceSeek_ = 0; }

    // The output format of the stream's pictures and the two pictures decoding works with.
    bool AllocatePictures(bool forceRGBA);
    void ReleasePictures();
    bool HasPictures() const { return decoded_ && received_; }

    // Decodes the next picture. `streamTime` is its time (stream time base), or the last packet's
    // when none came; `endOfInput` tells that the decoder has given out everything.
    bool NextPicture(PacketReader& reader, FFMPEGPlayerStatistics& statistics, int64_t& streamTime,
                     bool& endOfInput);
    // The last decoded picture into a buffer of the output format, size and row bytes.
    bool Convert(unsigned char* buffer) { return Convert(decoded_.get(), buffer); }
    // A picture of this stream (the decoded one, or one kept from it) the same way.
    bool Convert(const AVFrame* picture, unsigned char* buffer);
    // The last decoded picture, owned by the decoder (null before the pictures are allocated).
    const AVFrame* GetPicture() const { return decoded_.get(); }

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    bool HasAlpha() const { return hasAlpha_; }
    // Whether every output picture is opaque: the stream's pixel format has no alpha, so a BGRA
    // output carries 255 in every alpha byte (false while the stream does not tell its format).
    bool HasOpaquePictures() const { return opaquePictures_; }
    ZelBitmapType GetOutputBitmapType() const { return outputBitmapType_; }
    int GetOutputPixelFormat() const { return outputPixelFormat_; }
    int GetOutputRowBytes() const { return outputRowBytes_; }
    int GetOutputBitsPerPixel() const { return outputBitsPerPixel_; }
    int GetGopSize() const;
    int GetThreadCount() const;
    // The picture blocks the decoder's pool holds now (used and spare); 0 while it is closed.
    size_t GetPictureBlockCount() const;
    // The open decoder runs its slice jobs on more than one thread.
    bool UsesSliceThreads() const;
    // The codec's time base read as a rate (a stream without a frame rate falls back on it).
    bool GetTimeBase(int& numerator, int& denominator) const;
    bool IsSeekingBackByGop() const { return seekBackByGop_; }
    int64_t GetLastPacketPts() const { return lastPacketPts_; }
    void ForgetLastPacketPts();

private:
    void releasePool();

    std::wstring fileName_;
    bool multiThreaded_;
    AVStream* stream_ = nullptr;        // not owned: the container's
    const AVCodec* codec_ = nullptr;    // FFmpeg's static description
    FFMPEG::CodecContext context_;      // null while the decoder is closed
    FFMPEGPicturePool* pool_ = nullptr; // the decoder's pictures; the decoder's reference
    FFMPEGDecoderThreads::Seat seat_;   // taken while the decoder is open
    FFMPEG::Frame decoded_;             // the last decoded picture
    FFMPEG::Frame received_;            // decoder output before it becomes the decoded picture
    FFMPEG::Packet packet_;
    FFMPEG::Scaler scaler_;
    int packetBytesLeft_ = 0;
    bool skipPacket_ = false; // the packet in hand is sent to be discarded
    int nalLengthBytes_ = 0;  // the size of the packets' NAL unit lengths; 0: nothing skipped
    bool intraOnly_ = false;  // the open decoder's codec makes every picture alone
    bool constantRate_ = false;
    bool drainSent_ = false; // the end of input was given to the decoder since the last flush
    bool openOnDemand_ = false;
    int packetsSinceSeek_ = 0;
    bool seekBackByGop_ = false;
    bool decodeErrorLogged_ = false;
    int64_t lastPacketPts_;
    int outputPixelFormat_ = 0;
    int outputRowBytes_ = 0;
    int outputBitsPerPixel_ = 0;
    ZelBitmapType outputBitmapType_ = ZBT_None;
    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
    bool opaquePictures_ = false;
};
