#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Services/VisualSources/MoviePlayers/FFMPEGHandles.h"

struct AVCodec;
struct AVStream;

// The opening half of the FFmpeg movie player: the container of a movie file, its best video
// stream, the codecs the player refuses (each with its reason), and the stream's timing as
// probing reads it from the packets: start (the first video packet's presentation time), end (the
// latest), duration and frame rate. Times in microseconds are on the stream's clock.
//
// Thread: the player's; nothing here locks.
class FFMPEGMovieFile
{
public:
    // Opens the container and reads its stream information; false with the reason.
    bool Open(const std::wstring& fileName, std::wstring& reason);
    void Close();
    bool IsOpen() const { return context_ != nullptr; }
    AVFormatContext* GetFormatContext() const { return context_.get(); }

    // The best video stream as FFmpeg ranks them (the one whose probing saw the most pictures);
    // -1 when there is none.
    int FindVideoStream();
    int GetVideoStreamIndex() const { return videoStreamIndex_; }
    AVStream* GetVideoStream() const;
    // The first audio stream with channels; -1 without one, or for an AVI audio stream without an
    // index (it cannot be followed while seeking).
    int GetAudioStream() const;
    // The container's own duration in microseconds (0 when it tells none).
    int64_t GetContainerDuration() const;

    // Whether the player can decode the video stream: a picture size, a decoder of FFmpeg's
    // (`decoder`, null when FFmpeg has none), and not ProRes. False with the reason.
    bool AcceptsStream(const AVCodec* decoder, std::wstring& reason) const;
    // Whether the player takes the codec in this container: QuickTime files only with the codecs
    // of its list, MPEG-2 and MPEG-4 video only when accepted. False with the reason.
    bool AcceptsCodec(bool quickTime, bool acceptMpeg2AndMpeg4, std::wstring& reason) const;

    int64_t ToMicroseconds(int64_t streamTime) const;
    // Reads packets from the current position: the first video packet's presentation time (with
    // `untilEnd`, the latest of all that follow), its decoding time or else `lastPacketPts`
    // standing in for a packet without one. False when no video packet gave a time; `value` is
    // then untouched.
    bool ReadVideoTimestamp(bool untilEnd, int64_t lastPacketPts, int64_t& value);
    // The first video packet's presentation time, in microseconds (0, with a log line, when none is read).
    int64_t ReadStartTime(int64_t lastPacketPts);
    // The length from `start` to the latest video presentation time: the last key frame is sought
    // 10,000 s past the start and the packets are read to the end. `length` (microseconds, for
    // the end time) and `durationMs` are the packets' or else the container's; without either the
    // duration is 1 s and the length 0. `flush` runs after each seek. Returns 0 when measured, 1
    // when the file cannot be sought at all (only `durationMs` is set: 600 s), -1 when it cannot
    // be sought back to its start.
    int MeasureLength(int64_t start, int64_t lastPacketPts, const std::function<void()>& flush,
                      const std::wstring& fileName, int64_t& length, int32_t& durationMs);
    // The stream's frame rate, the decoder's time base read as a rate when the stream tells none,
    // and 120 when neither is between 5 and 1000.
    void ReadFrameRate(bool decoderTimeBase, int timeBaseNumerator, int timeBaseDenominator, int& numerator,
                       int& denominator) const;

private:
    FFMPEG::FormatContext context_;
    int videoStreamIndex_ = -1;
};
