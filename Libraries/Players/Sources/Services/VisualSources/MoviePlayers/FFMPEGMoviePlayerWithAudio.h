#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Services/AudioMixerTrack.h"
#include "Services/AudioRingBuffer.h"
#include "Services/VisualSources/MoviePlayers/AudioConverter.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGHandles.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayer.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGPacketQueues.h"

// The FFmpeg movie player with the movie's sound: one audio stream is decoded beside the video
// (the packets of the one open file shared through two queues), converted to the mixer's format
// (AudioConverter) and written into a three-second ring on the movie's clock, from which the audio
// mixer pulls as a track at the speed hint's pace. The read head is put at the presented picture
// when playing starts, after a seek and when the direction turns, and cross-faded to it when they
// drift more than 15000 frames apart (unless audio has priority). Playing backwards the sound
// comes from the packets the picture's backward runs read (each run decodes forward from a key
// frame, and the sound packets met on the way wait in their queue): they are decoded and written
// at their times into the part of the ring that the read head, going down from the picture, has
// still to play; the file is never read ahead for them.
//
// Threads: the worker decodes and fills (grabs, triggers); the mixer's output thread pulls; the
// presentation thread sets the pending read head and video clock (atomics) that only the pull
// applies. The ring is guarded by audioMutex_, held by a fill only while it copies.
class FFMPEGMoviePlayerWithAudio : public FFMPEGMoviePlayer, public AudioMixerTrack
{
public:
    FFMPEGMoviePlayerWithAudio(const wchar_t* path, bool multiThreaded, bool acceptMpeg2AndMpeg4);
    ~FFMPEGMoviePlayerWithAudio() override;

    void SetPause(bool paused) override;
    bool HasAudio() override { return audioStreamIndex_ != -1; }
    void SetVolume(float volume) override { volume_.store(volume); }
    void SetPan(float pan) override { pan_.store(1.0f - pan); }
    void SetAudioPriority(bool priority) override { audioPriority_.store(priority); }
    // Seconds the sound runs ahead of the picture (negative behind).
    double GetAudioDrift() override;
    void RememberAudioDriftForStatistics(double drift) override;

    void addAudioSamples(unsigned char* buffer, int frames, float masterVolume) override;
    bool isPaused() const override { return GetSpeedHint() == 0.0f; }

    struct RingState
    {
        int64_t readHead, writeHead;
        uint32_t capacity;
        int64_t videoClock;
        int resyncs;
        int maxDrift;
    };
    RingState GetRingState();

    // The ring graph of the statistics display: one line of cells, each `cellWidth` ring frames
    // wide from `origin` (3000 frames below the held range's start): '-' outside the held range,
    // '*' inside it, 'S' in the span written last, 'R' where the next pull reads; then a letter
    // at the video clock ('T'), the write head ('W'), the first queued sound packet ('F') and each
    // queued packet ('Q'), a letter already in a cell going up by one instead. Nothing for a ring
    // of fewer than 120 bytes.
    struct RingGraph
    {
        int64_t length = 0; // bytes of the ring
        int64_t firstHeld = -1, lastHeld = -1;
        int64_t writtenStart = -1, writtenEnd = -1;
        int64_t readHead = 0;
        int64_t readStep = 0;
        int64_t videoClock = -1, writeHead = -1, firstQueued = -1;
        std::vector<int64_t> queued;
    };
    static void PrintRingGraph(const RingGraph& graph, char* buffer, int size);

protected:
    bool onInit() override;
    void onClose() override;
    bool onStart() override;
    void onStop() override;
    void grabFrame(VisualSourceFrame* frame, double time) override;
    void onTriggerAudio(double& time) override;
    void onFramePresented() override;
    int playerReadFrame(int streamIndex, AVPacket* packet) override;
    void streamFlushBuffers() override;
    void clearStatistics() override;
    void generatePlayerStatistics(char* buffer, int size) override;

private:
    int64_t packetClock(int64_t pts) const;
    // The graph's packet markers, from the queue (worker, under audioMutex_).
    void rememberQueuedPackets();
    bool openAudioCodec();
    void closeAudioCodec();
    void audioFillRingBuffer();
    // Decodes, converts and writes one block; false when there is none.
    bool fillOnce();

    int audioStreamIndex_ = -1;
    FFMPEG::CodecContext audio_;
    FFMPEG::Frame audioFrame_;
    FFMPEG::Packet audioPacket_;
    bool audioDrained_ = false;
    FFMPEGPacketQueues packets_;
    std::vector<unsigned char> packed_; // a planar block interleaved
    AudioConverter converter_;
    int mixerRate_ = 44100;
    int mixerChannels_ = 2;
    bool audioInfoBuilt_ = false;

    std::atomic<bool> startTrackPending_{false};
    std::atomic<bool> resyncPending_{false};
    bool audioTriggerPending_ = false;
    bool audioFilling_ = false;
    int64_t triggerClock_ = 0;      // the last trigger's time, in frames at the mixer's rate
    int64_t backwardSoundEnd_ = -1; // backwards: the end of the sound decoded since the last seek
    bool afterFlush_ = true;        // the next block places the write head
    bool lastForward_ = true;
    std::atomic<bool> audioPriority_{false};
    std::atomic<int64_t> videoClock_{-1};
    int64_t lastVideoClock_ = -1;
    std::atomic<int64_t> pendingReadHead_{-1};
    std::atomic<int64_t> lastPullTime_{0};
    std::atomic<float> volume_{0.0f};
    std::atomic<float> pan_{0.5f};
    float previousVolume_ = 0.0f; // mixer thread
    // Under audioMutex_: the statistics and the graph's markers.
    int resyncs_ = 0;
    int maxDrift_ = 0;
    int videoResyncCount_ = 0;
    double videoResyncSum_ = 0.0;
    int64_t readStep_ = 0;                        // ring frames the last pull read
    int64_t writtenStart_ = -1, writtenEnd_ = -1; // the span written last
    int64_t firstQueued_ = -1;                    // the first queued sound packet at the last fill
    std::vector<int64_t> queuedClocks_;           // the queued sound packets
    std::vector<long long> queuedTimes_;          // worker: read from the queue
    AudioRingBuffer ring_;
    std::mutex audioMutex_;
};
