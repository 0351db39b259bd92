#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "Framework/Observer.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;
class FFMPEGFrame;
class VisualSourceService;

// A movie file decoded through FFmpeg. Opens the file, picks one video stream, measures start,
// duration and frame rate, then grabs the picture for a time on its worker thread: it seeks only
// when it must (backwards, or more than half a second ahead), decodes forward to the wanted time
// and converts the picture into the requested frame as 32-bit BGRA or packed UYVY 4:2:2.
//
// Threads: onInit and onClose on the caller's thread; onStart, onStop and every grab on the
// source's worker. The engine thread reads a frame between Lock and Unlock, which hold the frame
// mutex that conversion also holds, so a frame is never read half-written. All times in
// microseconds are on the stream's clock, absolute (they include the start), -1 meaning none.
class FFMPEGMoviePlayer : public MoviePlayer, public Observer
{
public:
    FFMPEGMoviePlayer(const wchar_t* path, bool multiThreaded, bool acceptMpeg2AndMpeg4);
    ~FFMPEGMoviePlayer() override;

    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    bool HasAlphaChannel() override { return hasAlpha_; }
    VisualSourceFrame* AllocateFrame() override;
    void ReleaseFrame(VisualSourceFrame* frame) override;
    // Frames are the only output.
    ZelBitmap* GetBitmap() override { return nullptr; }
    bool IsThreadSafe() override { return true; }
    ZelBitmap* GetSnapshot(float position) override;
    const wchar_t* GetPlayerName() override { return L"FFMPEG Player"; }
    void DisplayStatistics(bool on) override { statisticsEnabled_ = on; }
    int GetStatistics(char* destination, int length) override;
    double GetFrameDuration() override;
    double GetFramePosition() override;

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // What a grab did, for the probe tool, the tests and the statistics.
    int GetDecodedPictureCount() const { return decodedPictureCount_; }
    int GetPerformanceJumpCount() const { return performanceJumpCount_; }
    int GetSeekCount() const { return seekCount_; }
    int64_t GetLastSeekPosition() const { return lastSeekPosition_; }
    bool IsSeekingBackByGop() const { return seekBackByGop_; }
    int64_t GetStartPts() const { return startPts_; }
    int64_t GetEndPts() const { return endPts_; }
    int64_t GetPresentedPts() const { return presentedPts_; }
    int64_t GetFrameDurationMicroseconds() const { return frameDuration_; }
    int GetFrameRateNumerator() const { return frameRateNumerator_; }
    int GetFrameRateDenominator() const { return frameRateDenominator_; }
    bool IsAudioOnly() const { return audioOnly_; }
    bool IsStillPicture() const { return stillPicture_; }
    ZelBitmapType GetOutputBitmapType() const { return outputBitmapType_; }
    int GetOutputRowBytes() const { return outputRowBytes_; }
    int GetDecoderGopSize() const;
    int GetDecoderThreadCount() const;

protected:
    bool onInit() override;
    void onClose() override;
    bool onStart() override;
    void onStop() override;
    void onLock() override { frameMutex_.lock(); }
    void onUnlock() override { frameMutex_.unlock(); }
    void grabFrame(double time) override;

    // Hooks of the audio-capable player.
    virtual void onFramePresented() {}
    // av_read_frame here; the index is ignored. Negative at the end of input.
    virtual int playerReadFrame(int streamIndex, AVPacket* packet);
    virtual void streamFlushBuffers();
    // Position in microseconds; 0 on success.
    virtual int seek(int64_t& position);
    virtual void clearStatistics();
    virtual void generatePlayerStatistics(char* buffer, int size);

    int GetAudioStream() const;
    AVFormatContext* formatContext_ = nullptr;
    int videoStreamIndex_ = -1;

private:
    bool doInit();
    bool openDecoder();
    void closeDecoder();
    void releaseAll();
    bool allocateFrameBuffer();
    void releaseFrameBuffer();
    void readStartTime_pts();
    // Reads packets from the current position: the first (with `untilEnd`, the last) video
    // packet's decoding time, the last presented time standing in for a packet without one.
    // False when no video packet gave a time; `value` is then untouched.
    bool ReadVideoTimestamp(bool untilEnd, int64_t& value);
    double getMovieDuration();
    void initFrameRate();
    // frame is null only without a video stream.
    void grabFramebuffer(double time, FFMPEGFrame* frame);
    bool runGrabLoop(int64_t target);
    void seekIfNeeded(double time);
    bool getNextFrame(int64_t* pts);
    void convertFrame(FFMPEGFrame& frame);
    int64_t ToMicroseconds(int64_t streamTime) const;
    void updatePlayerStatistics();
    static void RecordTime(int64_t* ring, int& count, int64_t value);
    static void UpdateRingStatistics(const int64_t* ring, int count, double& sum, double& mean,
                                     double& deviation);

    double lastGrabTime_ = -1.0;
    bool hasAlpha_ = false;
    bool audioOnly_ = false;
    // Held while a frame's pixels are written and while the source is locked.
    std::recursive_mutex frameMutex_;

    // Statistics: written on the worker, read under statisticsMutex_ by GetStatistics.
    int decodedPictureCount_ = 0;
    int dropEventCount_ = 0;
    int lastDropCount_ = 0;
    int largestDropCount_ = 0;
    int performanceJumpCount_ = 0;
    int64_t grabTimes_[100] = {};
    int grabTimeCount_ = 0;
    double grabSum_ = 0.0, grabMean_ = 0.0, grabDeviation_ = 0.0;
    int64_t grabTimerStart_ = 0;
    int64_t decodeTimes_[100] = {};
    int decodeTimeCount_ = 0;
    double decodeSum_ = 0.0, decodeMean_ = 0.0, decodeDeviation_ = 0.0;
    int64_t decodeTimerStart_ = 0;
    bool statisticsEnabled_ = false;
    bool statisticsReady_ = false; // between onStart and onStop; guarded by statisticsMutex_
    char statisticsText_[512] = {};
    std::recursive_mutex statisticsMutex_;
    int seekCount_ = 0;
    int64_t lastSeekPosition_ = -1;

    AVCodecContext* codecContext_ = nullptr; // null while the decoder is closed
    const AVCodec* codec_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVFrame* decodePicture_ = nullptr;  // the last decoded picture
    AVFrame* receivePicture_ = nullptr; // decoder output before it becomes the decoded picture
    int outputPixelFormat_ = 0;
    int outputRowBytes_ = 0;
    int width_ = 0;
    int height_ = 0;
    int outputBitsPerPixel_ = 0;
    ZelBitmapType outputBitmapType_ = ZBT_None;
    AVPacket* packet_ = nullptr;
    int packetBytesLeft_ = 0;
    bool drainSent_ = false; // the end of input was given to the decoder since the last flush
    bool frameValid_ = false;
    bool stillPicture_ = false;
    int decodesSinceSeek_ = 0;
    bool seekBackByGop_ = false;
    bool decodeErrorLogged_ = false;
    SwsContext* scaler_ = nullptr;
    FFMPEGFrame* lastFilledFrame_ = nullptr; // not owned: the frame the last conversion wrote
    int64_t startPts_ = 0;
    int64_t lastTargetPts_ = -1;
    int64_t lastDecodedPts_ = -1;
    int64_t presentedPts_ = -1;
    int64_t maxDecodedPts_ = 0;
    int64_t endPts_ = 0;
    int frameRateNumerator_ = 0;
    int frameRateDenominator_ = 0;
    int64_t frameDuration_ = 40000;
    int64_t lastPacketPts_;
    int32_t durationMs_ = -1;
    bool infoBuilt_ = false;
    bool acceptMpeg2AndMpeg4_;
    bool multiThreaded_;
    bool openCodecOnDemand_ = false;
    bool observing_ = false;
    VisualSourceService* service_; // the frame-presented notification
};
