#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include "Framework/Observer.h"
#include "Services/AudioService.h"
#include "Framework/T_Singleton.h"

class AudioMixerTrack;

// Everything Morvane plays goes through this mixer: on every output buffer of the audio service
// it clears the buffer and lets each active track add its samples (at most 32 tracks).
//
// Threads: dacCallback runs on the audio output thread. startAudioTrack/stopAudioTrack run on the
// GUI thread, the players' threads and the network input's thread, serialised by slotMutex_,
// which the output thread never takes: the slots are atomics, and stopAudioTrack waits until a mix
// that may still hold the track has finished, so a track is never called after it returned.
class AudioMixer : public T_Singleton<AudioMixer>, public Observer
{
public:
    static constexpr int kMaxTracks = 32;

    AudioMixer();
    ~AudioMixer() override;

    bool Init();
    void Close();

    void SetMasterVolume(float volume) { masterVolume_.store(volume, std::memory_order_relaxed); }
    float GetMasterVolume() const { return masterVolume_.load(std::memory_order_relaxed); }

    void startAudioTrack(AudioMixerTrack& track);
    void stopAudioTrack(AudioMixerTrack& track);
    // The same queries and updates without taking the slot mutex (callers hold it or own the mixer).
    bool isTrackInPool(AudioMixerTrack* track) const;
    bool addTrackToPool(AudioMixerTrack* track);
    void removeTrackFromPool(AudioMixerTrack* track);
    bool isEmptyPool() const;

    int GetChannels();
    int GetSampleRate();

    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    void dacCallback(unsigned char* buffer, int frames);

private:
    std::array<std::atomic<AudioMixerTrack*>, kMaxTracks> tracks_{};
    std::mutex slotMutex_;
    std::atomic<float> masterVolume_{0.5f};
    std::atomic<bool> mixing_{false};
    std::atomic<unsigned> mixes_{0};
    AudioServiceRegistration registration_; // GUI thread
};
