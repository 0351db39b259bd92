#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// What the FFmpeg player's grabs did: pictures decoded and pictures skipped undecoded, performance jumps,
// seeks, runs of pictures decoded past, the grab and decode times of the last 100 of each (measured only
// while the display is on), and the text the statistics display shows.
//
// Threads: written by the player's worker, read by any thread. Every member is guarded by one
// recursive mutex (a leaf), taken by the writers and the readers alike; the display switch is
// an atomic.
class FFMPEGPlayerStatistics
{
public:
    void SetEnabled(bool on) { enabled_.store(on); }
    bool IsEnabled() const { return enabled_.load(); }
    // Between the player's start and stop.
    void SetReady(bool ready);

    // The timers of one grab and of one decode, on the worker.
    void StartGrab();
    void EndGrab();
    void StartDecode();
    // A picture the decoder gave out.
    void CountDecodedPicture();
    // A picture the decoder was told to discard undecoded (never shown): not a decoded picture.
    void CountSkippedPicture();
    void CountPerformanceJump();
    void CountSeek(int64_t position);
    // One grab decoded this many pictures: two or more is a drop event.
    void CountGrabPictures(int pictures);

    struct Counts
    {
        int decodedPictures = 0;
        int skippedPictures = 0;
        int performanceJumps = 0;
        int seeks = 0;
        int64_t lastSeekPosition = -1;
    };
    Counts GetCounts() const;

    // The display's lines into `buffer` (at most `size` bytes, ended by a zero).
    void Write(char* buffer, int size);
    // Renews the display's text after a picture was shown: the player's lines (its Write and what
    // it adds), at most 503 bytes of them.
    void Refresh(const char* lines);
    // The display has a text (a picture was shown since the last Clear).
    bool HasText() const;
    // The display's text with its terminal prefix, for the overlay (at most `size` - 1 bytes).
    void CopyDisplayText(char* destination, int size);
    // The display's text for the reader: 0 when the display is off or there is nowhere to write,
    // 1 otherwise (with nothing written before the player's start has finished).
    int Copy(char* destination, int length);
    // Everything back to zero, except the seek count and position, which describe the player.
    void Clear();

private:
    static void RecordTime(int64_t* ring, int& count, int64_t value);
    static void UpdateRing(const int64_t* ring, int count, double& sum, double& mean, double& deviation);

    std::atomic<bool> enabled_{false};
    mutable std::recursive_mutex mutex_;
    bool ready_ = false;
    int decodedPictureCount_ = 0;
    int skippedPictureCount_ = 0;
    int dropEventCount_ = 0;
    int lastDropCount_ = 0;
    int largestDropCount_ = 0;
    int performanceJumpCount_ = 0;
    int seekCount_ = 0;
    int64_t lastSeekPosition_ = -1;
    int64_t grabTimes_[100] = {};
    int grabTimeCount_ = 0;
    double grabSum_ = 0.0, grabMean_ = 0.0, grabDeviation_ = 0.0;
    int64_t grabTimerStart_ = 0;
    int64_t decodeTimes_[100] = {};
    int decodeTimeCount_ = 0;
    double decodeSum_ = 0.0, decodeMean_ = 0.0, decodeDeviation_ = 0.0;
    int64_t decodeTimerStart_ = 0;
    char text_[512] = {};
};
