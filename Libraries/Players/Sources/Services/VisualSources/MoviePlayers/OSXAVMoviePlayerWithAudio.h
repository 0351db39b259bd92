#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Services/AudioMixerTrack.h"
#include "Services/AudioRingBuffer.h"
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayer.h"

// The "AV  " player with the movie's sound: the reader decodes the first audio track as 16-bit PCM
// at the mixer's rate and channel count into a one-second ring, and the audio mixer pulls it as a
// track at the speed hint's pace. The read position follows the presented video: it is put at the
// picture's time when playing starts or turns round, and cross-faded to it when the two drift more
// than 15000 frames apart.
//
// Ring positions count frames at the mixer rate from the movie's start (position p lives in slot
// p mod capacity). Threads: the worker fills the ring and moves its heads at a grab; the mixer's
// output thread pulls (addAudioSamples); the presentation thread sets the pending read head and
// the video clock (atomics), which only the pull applies. The ring's storage, heads and held range
// are guarded by ringMutex_, held by a fill only while it copies.
class OSXAVMoviePlayerWithAudio : public OSXAVMoviePlayer, public AudioMixerTrack
{
public:
    explicit OSXAVMoviePlayerWithAudio(const wchar_t* path);
    ~OSXAVMoviePlayerWithAudio() override;

    void SetPause(bool paused) override;
    // The engine sets the volume of, and triggers the sound of, only a source that says it has sound.
    bool HasAudio() override { return hasAudio_.load(); }
    void SetVolume(float volume) override { volume_.store(volume); }
    void SetPan(float pan) override { pan_.store(1.0f - pan); }

    void addAudioSamples(unsigned char* buffer, int frames, float masterVolume) override;
    bool isPaused() const override { return GetSpeedHint() == 0.0f; }

    // What the tests read of the ring.
    struct RingState
    {
        int64_t readHead, writeHead;
        uint32_t validStart, validEnd, capacity;
        int64_t videoClock, pendingReadHead;
        float pan;
        int resyncs;
    };
    RingState GetRingState();

protected:
    bool t_Init() override;
    bool t_Start() override;
    void t_Stop() override;
    void t_Close() override;
    void t_GrabFrame(VisualSourceFrame* frame, double time) override;
    void onFramePresented() override;

private:
    void audioFillRingBuffer();
    bool fillOnce();

    bool audioInitDone_ = false;
    std::atomic<bool> startTrackPending_{false};
    bool audioReady_ = false;
    std::atomic<bool> hasAudio_{false}; // set by the worker's open and close, read by the engine
    bool ringResetPending_ = false;
    std::atomic<bool> resyncPending_{false};
    bool audioFilling_ = false;
    bool lastForward_ = true;
    double lastGrabTime_ = -1.0;
    double lastTimeHint_ = -1.0;
    std::atomic<int64_t> videoClock_{-1};
    int64_t lastVideoClock_ = -1;
    std::atomic<int64_t> pendingReadHead_{-1};
    int bytesPerSample_ = 0;
    std::atomic<float> volume_{0.0f};
    std::atomic<float> pan_{0.5f}; // centred until SetPan: nothing else sets it
    float previousVolume_ = 0.0f;  // mixer thread
    int resyncs_ = 0;              // mixer thread, under ringMutex_
    AVF_Audio_Frame_Buffer audioBuffer_;
    AudioRingBuffer ring_;
    std::mutex ringMutex_;
};
