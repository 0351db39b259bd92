/*
 * Mixes the playing tracks into each output buffer the audio service offers. Init registers the
 * mixer, ObserverUpdate picks out the events that carry a buffer and works out the frame count,
 * and dacCallback lets the tracks add their samples. Start and stop change the shared slots from
 * other threads, and mixing_ and mixes_ tell stopAudioTrack when a running mix has ended.
 */
#include "Services/AudioMixer.h"

#include <cstring>
#include <thread>

#include "Services/AudioMixerTrack.h"
#include "Services/AudioService.h"
#include "Services/AudioServiceEvent.h"

AudioMixer::AudioMixer() = default;

AudioMixer::~AudioMixer()
{
    Close();
}

bool AudioMixer::Init()
{
    registration_.Add(*this);
    return true;
}

void AudioMixer::Close()
{
    registration_.Remove(*this);
}

bool AudioMixer::isTrackInPool(AudioMixerTrack* track) const
{
    for (const auto& slot : tracks_)
        if (slot.load() == track)
            return true;
    return false;
}

bool AudioMixer::addTrackToPool(AudioMixerTrack* track)
{
    // Loading and storing are two steps, so without slotMutex_ two callers could claim the same
    // slot.
    for (auto& slot : tracks_)
        if (!slot.load())
        {
            slot.store(track);
            return true;
        }
    return false;
}

void AudioMixer::removeTrackFromPool(AudioMixerTrack* track)
{
    for (auto& slot : tracks_)
        if (slot.load() == track)
            slot.store(nullptr);
}

bool AudioMixer::isEmptyPool() const
{
    for (const auto& slot : tracks_)
        if (slot.load())
            return false;
    return true;
}

void AudioMixer::startAudioTrack(AudioMixerTrack& track)
{
    std::lock_guard<std::mutex> lock(slotMutex_);
    if (!isTrackInPool(&track))
        addTrackToPool(&track); // a full mixer leaves the track out
}

void AudioMixer::stopAudioTrack(AudioMixerTrack& track)
{
    std::lock_guard<std::mutex> lock(slotMutex_);
    removeTrackFromPool(&track);
    // A mix that began before the slot emptied may still call the track: wait for it to end.
    unsigned seen = mixes_.load();
    // A changed count means that mix is over even if the next has begun, and the next one finds
    // the slot empty. Calling this from a track's addAudioSamples would wait for itself forever.
    while (mixing_.load() && mixes_.load() == seen)
        std::this_thread::yield();
}

int AudioMixer::GetChannels()
{
    AudioService* service = AudioService::Instance();
    return service ? service->GetChannelCount() : 2;
}

int AudioMixer::GetSampleRate()
{
    AudioService* service = AudioService::Instance();
    return service ? service->GetSampleRate() : 44100;
}

void AudioMixer::ObserverUpdate(Observable&, ObservableData* data)
{
    auto* event = dynamic_cast<AudioServiceEvent*>(data);
    if (!event || event->type_ != AudioServiceEvent::kOutputToFill || !event->samples_)
        return;
    AudioService* service = AudioService::Instance();
    int frames = service ? service->GetFrameCount() : event->byteCount_ / 4;
    int channels = service ? service->GetChannelCount() : 2;
    // Keeps the mix inside the buffer at 2 bytes a sample: 2048 stereo frames need 8192 bytes, so
    // a 4096-byte buffer cuts them to 1024.
    if (frames * channels * 2 > event->byteCount_)
        frames = event->byteCount_ / (channels * 2);
    dacCallback(reinterpret_cast<unsigned char*>(event->samples_), frames);
}

void AudioMixer::dacCallback(unsigned char* buffer, int frames)
{
    mixing_.store(true);
    std::memset(buffer, 0, static_cast<std::size_t>(frames) * static_cast<std::size_t>(GetChannels()) * 2);
    // Read once, so that all tracks in a buffer share one volume.
    float volume = masterVolume_.load(std::memory_order_relaxed);
    for (auto& slot : tracks_)
    {
        AudioMixerTrack* track = slot.load();
        if (track && !track->isPaused())
            track->addAudioSamples(buffer, frames, volume);
    }
    mixes_.fetch_add(1);
    mixing_.store(false);
}
