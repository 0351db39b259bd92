#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <string>

#include "Framework/Observer.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMovieFile.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGPictureCache.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGPlayerStatistics.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGVideoDecoder.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"

struct AVFormatContext;
struct AVPacket;
class VisualSourceService;
struct TextRenderer;

// A movie file decoded through FFmpeg. Opens the file and picks one video stream
// (FFMPEGMovieFile: start, duration and frame rate), then grabs the picture for a time on its
// worker thread: it seeks only when it must (backwards, or more than half a second ahead),
// decodes forward to the wanted time (FFMPEGVideoDecoder) and converts the picture into the
// requested frame as 32-bit BGRA or packed UYVY 4:2:2. What the grabs did is counted in
// FFMPEGPlayerStatistics. Playing backwards, a grab that goes back past the pictures it holds
// decodes forward once from the key frame before the time and keeps the run's last pictures
// (FFMPEGPictureCache, bounded in bytes); the grabs after it are served from them, newest to
// oldest, with no decoding, until the run's first picture is passed. Playing forwards at a steady
// step (each request ahead of the last by about as much as the one before, at most half a second),
// the worker decodes the next pictures while no request is pending, a few at least
// (SetReadAheadPictures) and on to the one the next request at the step shows, and keeps them with
// the picture shown (a second FFMPEGPictureCache); the next requests are served from them with no
// decoding on the caller's wait. A request at the step that comes while the worker is still short of
// its picture gets the newest picture decoded at once (never one after its time), and the decoding
// goes on. Any other request (a seek, a jump, backwards, a pause, a speed change) stops the decoding
// ahead; what was decoded ahead serves it only when it holds the exact picture for its time, and is
// dropped otherwise. Where
// the stream allows it (FFMPEGVideoDecoder::CanSkipPictures), a picture no other picture depends on is
// skipped undecoded when it is known not to be shown: decoding forward to a time, every such picture more
// than three quarters of a frame before it; decoding ahead, every such picture that no request at the same
// step could show; and a forward step past a key frame the decoder has not reached seeks to it rather than
// decoding up to it (SetSkipUnshownPictures).
//
// Threads: onInit and onClose on the caller's thread; onStart, onStop and every grab on the
// source's worker, and so does the decoding ahead (VisualSource::onIdle). The engine thread reads a frame
// between Lock and Unlock, which hold the frame mutex that conversion also holds, so a frame is never read
// half-written. All times in microseconds are on the stream's clock, absolute (they include the start), -1
// meaning none.
class FFMPEGMoviePlayer : public MoviePlayer, public Observer, private FFMPEGVideoDecoder::PacketReader
{
public:
    FFMPEGMoviePlayer(const wchar_t* path, bool multiThreaded, bool acceptMpeg2AndMpeg4);
    ~FFMPEGMoviePlayer() override;

    int GetWidth() override { return decoder_.GetWidth(); }
    int GetHeight() override { return decoder_.GetHeight(); }
    bool HasAlphaChannel() override { return decoder_.HasAlpha(); }
    // A BGRA output of a stream without alpha is opaque, though it has an alpha channel.
    bool HasOpaquePictures() override { return !HasAlphaChannel() || decoder_.HasOpaquePictures(); }
    VisualSourceFrame* AllocateFrame() override;
    void ReleaseFrame(VisualSourceFrame* frame) override;
    // Frames are the only output.
    ZelBitmap* GetBitmap() override { return nullptr; }
    bool IsThreadSafe() override { return true; }
    ZelBitmap* GetSnapshot(float position) override;
    const wchar_t* GetPlayerName() override { return L"FFMPEG Player"; }
    void DisplayStatistics(bool on) override { statistics_.SetEnabled(on); }
    int GetStatistics(char* destination, int length) override;
    double GetFrameDuration() override;
    double GetFramePosition() override;

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // What a grab did, for the probe tool, the tests and the statistics.
    // Pictures the decoder gave out; a picture skipped undecoded is not one of them.
    int GetDecodedPictureCount() const { return statistics_.GetCounts().decodedPictures; }
    // Pictures skipped undecoded because they were known not to be shown.
    int GetSkippedPictureCount() const { return statistics_.GetCounts().skippedPictures; }
    // Skipping the pictures known not to be shown, and seeking to key frames ahead (on by default;
    // off to compare).
    void SetSkipUnshownPictures(bool on) { skipUnshown_.store(on); }
    bool GetSkipUnshownPictures() const { return skipUnshown_.load(); }
    int GetPerformanceJumpCount() const { return statistics_.GetCounts().performanceJumps; }
    int GetSeekCount() const { return statistics_.GetCounts().seeks; }
    int64_t GetLastSeekPosition() const { return statistics_.GetCounts().lastSeekPosition; }
    bool IsSeekingBackByGop() const { return decoder_.IsSeekingBackByGop(); }
    int64_t GetStartPts() const { return startPts_; }
    int64_t GetEndPts() const { return endPts_; }
    int64_t GetPresentedPts() const { return presentedPts_; }
    int64_t GetFrameDurationMicroseconds() const { return frameDuration_; }
    int GetFrameRateNumerator() const { return frameRateNumerator_; }
    int GetFrameRateDenominator() const { return frameRateDenominator_; }
    bool IsAudioOnly() const { return audioOnly_; }
    bool IsStillPicture() const { return stillPicture_; }
    ZelBitmapType GetOutputBitmapType() const { return decoder_.GetOutputBitmapType(); }
    int GetOutputRowBytes() const { return decoder_.GetOutputRowBytes(); }
    int GetDecoderGopSize() const { return decoder_.GetGopSize(); }
    int GetDecoderThreadCount() const { return decoder_.GetThreadCount(); }
    // The blocks the decoder's pictures take now (used and spare); 0 while it is closed.
    size_t GetPictureBlockCount() const { return decoder_.GetPictureBlockCount(); }
    // The pictures kept for playing backwards: their bound, and what they take.
    void SetReverseCacheLimit(size_t bytes) { cache_.SetLimitBytes(bytes); }
    size_t GetReverseCacheLimit() const { return cache_.GetLimitBytes(); }
    size_t GetReverseCacheBytes() const { return cache_.GetBytes(); }
    size_t GetReverseCachePeakBytes() const { return cache_.GetPeakBytes(); }
    int GetReverseCachePeakCount() const { return cache_.GetPeakCount(); }
    int GetReverseCacheCount() const { return cache_.GetCount(); }
    // How many pictures past the one shown are decoded ahead at least while playing forwards (0
    // turns the decoding ahead off); set before the start.
    static constexpr int DefaultReadAheadPictures = 2;
    void SetReadAheadPictures(int pictures) { readAheadPictures_.store(std::max(0, pictures)); }
    int GetReadAheadPictures() const { return readAheadPictures_.load(); }
    // The longest step, in frames, at which pictures are decoded ahead; set before the start.
    // Decoding ahead goes on to the picture the next request at the step shows, so it holds as
    // many pictures as the longest step spans at most (six: about 19 MB of a 1080p 4:2:0 stream).
    // An engine slower than that shows a picture in six or more: its requests decode what they
    // show, skipping what lies before it.
    static constexpr double DefaultReadAheadLongestStep = 6.0;
    void SetReadAheadLongestStep(double frames) { readAheadLongestStep_.store(frames); }
    // The worker is decoding ahead, from any thread.
    bool IsDecodingAhead() const { return readingAhead_.load(); }
    // Pictures decoded ahead and not yet shown, from any thread.
    int GetReadAheadCount() const { return aheadCount_.load(); }
    // Requests served from a picture decoded ahead, from any thread.
    int GetReadAheadServedCount() const { return servedAhead_.load(); }

protected:
    bool onInit() override;
    void onClose() override;
    bool onStart() override;
    void onStop() override;
    void onLock() override { frameMutex_.lock(); }
    void onUnlock() override { frameMutex_.unlock(); }
    void grabFrame(VisualSourceFrame* frame, double time) override;
    bool onIdle() override;

    // Hooks of the audio-capable player.
    virtual void onFramePresented() {}
    // av_read_frame here; the index is ignored. Negative at the end of input.
    virtual int playerReadFrame(int streamIndex, AVPacket* packet);
    virtual void streamFlushBuffers();
    // Position in microseconds; 0 on success.
    virtual int seek(int64_t& position);
    virtual void clearStatistics();
    virtual void generatePlayerStatistics(char* buffer, int size);
    // The display's text from generatePlayerStatistics.
    void refreshStatisticsText();
    bool statisticsShown() const { return statistics_.IsEnabled(); }

    int GetAudioStream() const { return file_.GetAudioStream(); }
    AVFormatContext* GetFormatContext() const { return file_.GetFormatContext(); }
    int GetVideoStreamIndex() const { return file_.GetVideoStreamIndex(); }

private:
    // Opens and probes; false with the reason recorded (VisualSource::GetRefusal).
    bool doInit();
    bool initAudioOnly();
    void releaseAll();
    bool allocateFrameBuffer();
    void releaseFrameBuffer();
    void initFrameRate();
    // The time of the first picture the decoder gives out from the start of the file, in
    // microseconds; `packetStart` when there is none.
    int64_t readFirstPictureTime(int64_t packetStart);
    double getMovieDuration();
    int ReadPacket(AVPacket* packet) override;
    bool MaySkipPicture(int64_t streamPts) override;
    // Decoding ahead at the last step: no request at that step shows the picture of time `pts`.
    bool isUnshownAhead(int64_t pts) const;
    bool hasVideo() const { return file_.GetVideoStreamIndex() >= 0; }
    // frame is null only without a video stream.
    void grabFramebuffer(double time, VisualSourceFrame* frame);
    bool runGrabLoop(int64_t target);
    // True when it sought.
    bool seekIfNeeded(double time);
    // A step forward within half a second whose target lies well past a key frame the decoder has
    // not reached: seeks to that key frame instead of decoding every picture up to it; true when it
    // sought.
    bool seekToKeyFrameAhead(int64_t target);
    // The index gives key frames' decode times; a key frame's picture comes after it by the
    // stream's reorder delay, which four frames cover.
    int64_t reorderLead() const { return 4 * frameDuration_; }
    // Seeks to the key frame of decode time `key` by the index (or a later one within the
    // reorder lead); false when the seek failed.
    bool seekToKeyFrame(int64_t key);
    // A grab asked for key pictures only (VisualSourceFrame::keyPicturesOnly_): the picture of the
    // last key frame due by the target (four frames past its decode time, for the reorder delay),
    // decoded alone after a seek when the decoder has not reached it, else the picture the
    // decoder stands at; false when the grab is left to the usual way (no index of key frames,
    // backwards, nothing shown yet).
    bool grabKeyPicture(int64_t target, VisualSourceFrame& frame);
    // The decode time of the first key frame after the one at `key`, NoKeyFrame when none.
    int64_t indexedKeyFrameAfter(int64_t key);
    // The picture shown, converted into another frame.
    void convertPresented(VisualSourceFrame& frame);
    // The decode time of the last key frame at or before `time` by the container's index, on
    // the streams that have one (pictures that depend on others, at a constant frame rate);
    // NoKeyFrame when not known.
    int64_t indexedKeyFrameBefore(int64_t time);
    // A jump of more than half a second whose key frame the decoder has already passed: it decodes
    // forward rather than seeking back to that key frame.
    bool decoderIsPastKeyFrameOf(int64_t target);
    // Seeks far enough before the target (microseconds) for its picture, `further` more; true
    // when that is the start of the file. With `keepRun` the pictures decoded from there go into
    // the pictures kept for playing backwards.
    bool seekBefore(int64_t target, int64_t further = 0, bool keepRun = true);
    bool getNextFrame(int64_t* pts);
    // The picture for the target from the pictures kept for playing backwards, decoding a new run
    // of them when the target goes back past them; false when the grab is left to decoding forward.
    bool grabFromCache(int64_t target, VisualSourceFrame& frame);
    // Decodes the run that ends with the target's picture; true when it holds that picture.
    bool fillCache(int64_t target);
    // The picture for the target from the pictures decoded ahead; false (and they are dropped)
    // when they do not hold it. With `handOver` (a request at a steady step for the newest picture
    // not after its time), the newest picture decoded while the worker is still short of it.
    bool grabFromAhead(int64_t target, VisualSourceFrame& frame, bool handOver);
    // After a grab at a steady forward step: lets the worker decode ahead of the picture shown.
    void startReadAhead();
    // One picture more ahead; false when there is nothing more to do.
    bool readAheadOnce();
    void dropAhead();
    // The decoder's last picture, or `picture` of time `pts` when given.
    void convertFrame(VisualSourceFrame& frame, const AVFrame* picture = nullptr, int64_t pts = -1);
    // The statistics lines over the frame's top-left corner.
    void drawPlayerVariables(VisualSourceFrame& frame);

    FFMPEGMovieFile file_;
    FFMPEGVideoDecoder decoder_;
    FFMPEGPlayerStatistics statistics_;
    FFMPEGPictureCache cache_;
    bool keepRun_ = false; // the grab sought: the pictures it decodes go into cache_
    // The picture shown and the pictures decoded after it, newest last, while playing forwards;
    // the decoder stands at its newest. Never holds pictures while cache_ does.
    FFMPEGPictureCache ahead_;
    std::atomic<bool> readingAhead_{false}; // written by the worker: onIdle decodes ahead
    int64_t lastStep_ = 0;                  // worker: the last forward step between two targets, 0 for none
    std::atomic<int> readAheadPictures_{DefaultReadAheadPictures};
    std::atomic<double> readAheadLongestStep_{DefaultReadAheadLongestStep};
    // What the pictures decoded now may be skipped for (worker): nothing, a grab's target
    // (skipBelowPts_: pictures before it are not shown), or decoding ahead.
    enum class SkipFor
    {
        Nothing,
        Target,
        Ahead
    };
    SkipFor skipFor_ = SkipFor::Nothing;
    int64_t skipBelowPts_ = -1;
    std::deque<int64_t> skippedAhead_; // worker: the last pictures skipped while decoding ahead
    std::atomic<bool> skipUnshown_{true};
    // With MORVANE_ENGINE_TIMINGS set, what the grabs did is logged every ten seconds (worker).
    bool logCounts_ = false;
    int grabCount_ = 0;
    int aheadMisses_ = 0; // requests the pictures decoded ahead did not hold
    int handedOver_ = 0;  // requests at the step handed the newest picture before their own
    std::chrono::steady_clock::time_point countsLogged_;
    void logCounts();
    std::atomic<int> aheadCount_{0};
    std::atomic<int> servedAhead_{0};
    // Held while a frame's pixels are written and while the source is locked.
    std::recursive_mutex frameMutex_;

    double lastGrabTime_ = -1.0;
    bool audioOnly_ = false;
    bool frameValid_ = false;
    bool stillPicture_ = false;
    VisualSourceFrame* lastFilledFrame_ = nullptr; // not owned: the frame the last conversion wrote
    int64_t startPts_ = 0;
    int64_t lastTargetPts_ = -1;
    int64_t lastDecodedPts_ = -1;
    // The key frame the last seek ahead was for, until its first picture; a seek ahead that
    // landed before its key frame makes no more.
    int64_t keyAheadSought_ = std::numeric_limits<int64_t>::min();
    bool keyAheadLandsEarly_ = false;
    int64_t presentedPts_ = -1;
    int64_t maxDecodedPts_ = 0;
    int64_t endPts_ = 0;
    int frameRateNumerator_ = 0;
    int frameRateDenominator_ = 0;
    int64_t frameDuration_ = 40000;
    int32_t durationMs_ = -1;
    bool infoBuilt_ = false;
    bool acceptMpeg2AndMpeg4_;
    bool observing_ = false;
    VisualSourceService* service_;         // the frame-presented notification
    TextRenderer* textRenderer_ = nullptr; // the statistics overlay, made at its first draw
};
