#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayerWithAudio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Services/AudioMixer.h"
#include "Services/VisualSources/MoviePlayers/MovieSoundRing.h"

namespace
{
constexpr uint32_t NoFrame = MovieSoundRing::NoFrame;
// Fills stop once fewer frames than this are missing.
constexpr int64_t FillThreshold = 1024;
// Playing backwards, the read head leads the picture by this many frames.
constexpr int64_t BackwardLead = 3000;
// One grab reads at most this many decoded blocks: half a ring of short blocks, after a GOP of
// blocks from before a seek.
constexpr int MaxBlocksPerFill = 256;

} // namespace

OSXAVMoviePlayerWithAudio::OSXAVMoviePlayerWithAudio(const wchar_t* path) : OSXAVMoviePlayer(path) {}

OSXAVMoviePlayerWithAudio::~OSXAVMoviePlayerWithAudio()
{
    // The mixer never calls a track after stopAudioTrack returned.
    AudioMixer::Instance()->stopAudioTrack(*this);
    ReleaseAudioBuffer(avFile_, audioBuffer_);
    MovieSoundRing::Free(ring_);
}

bool OSXAVMoviePlayerWithAudio::t_Init()
{
    AudioMixer* mixer = AudioMixer::Instance();
    audioSetUp_ = ZEL_AV_AudioSetUp{true, mixer->GetSampleRate(), mixer->GetChannels()};
    bytesPerSample_ = 2;
    if (!OSXAVMoviePlayer::t_Init())
        return false;
    if (!audioInitDone_)
        audioReady_ = audioInitDone_ = true;
    hasAudio_ = AV_HasAudio(avFile_);
    return true;
}

bool OSXAVMoviePlayerWithAudio::t_Start()
{
    const bool started = OSXAVMoviePlayer::t_Start();
    startTrackPending_ = false;
    if (!started || !audioReady_)
        return started;
    const int rate = audioSetUp_.sample_rate_;
    const int channels = audioSetUp_.channels_;
    std::lock_guard<std::mutex> lock(ringMutex_);
    // One second of sound; without it the movie plays silently this time.
    if (!MovieSoundRing::Allocate(ring_, static_cast<uint32_t>(rate), rate, channels))
        return true;
    volume_ = 0.0f;
    previousVolume_ = 0.0f;
    ringResetPending_ = true;
    resyncPending_ = true;
    startTrackPending_ = true;
    lastGrabTime_ = -1.0;
    lastTimeHint_ = -1.0;
    return true;
}

void OSXAVMoviePlayerWithAudio::t_Stop()
{
    AudioMixer::Instance()->stopAudioTrack(*this);
    OSXAVMoviePlayer::t_Stop();
}

void OSXAVMoviePlayerWithAudio::t_Close()
{
    hasAudio_ = false;
    ReleaseAudioBuffer(avFile_, audioBuffer_);
    OSXAVMoviePlayer::t_Close();
}

void OSXAVMoviePlayerWithAudio::SetPause(bool paused)
{
    if (!avFile_)
        return;
    if (paused)
        AudioMixer::Instance()->stopAudioTrack(*this);
    else
        AudioMixer::Instance()->startAudioTrack(*this);
}

void OSXAVMoviePlayerWithAudio::t_GrabFrame(VisualSourceFrame* frame, double time)
{
    OSXAVMoviePlayer::t_GrabFrame(frame, time);
    if (!avFile_ || !ring_.storage)
        return;
    const int rate = audioSetUp_.sample_rate_;
    const float speed = GetSpeedHint();
    if (ringResetPending_)
    {
        std::lock_guard<std::mutex> lock(ringMutex_);
        audioFilling_ = true;
        const int64_t p = static_cast<int64_t>(rate * time);
        ring_.readHead = ring_.writeHead = p;
        ring_.firstHeld = ring_.lastHeld = static_cast<uint32_t>(p);
        std::memset(ring_.storage, 0, ring_.storageSize);
        ringResetPending_ = false;
    }
    // The grab moved against the play direction: writing starts again at its time.
    if (lastGrabTime_ != -1.0 && ((time - lastGrabTime_) >= 0.0) != (speed >= 0.0f))
    {
        std::lock_guard<std::mutex> lock(ringMutex_);
        const int64_t p = static_cast<int64_t>(rate * time);
        ring_.writeHead = p;
        ring_.firstHeld = ring_.lastHeld = static_cast<uint32_t>(p);
    }
    if (audioFilling_)
        audioFillRingBuffer();
    lastGrabTime_ = time;
}

void OSXAVMoviePlayerWithAudio::audioFillRingBuffer()
{
    // A decoded block is often shorter than a frame's worth of sound: read until the ring holds
    // what the pull needs.
    for (int i = 0; i < MaxBlocksPerFill && fillOnce(); ++i)
    {
    }
}

bool OSXAVMoviePlayerWithAudio::fillOnce()
{
    const int64_t half = ring_.capacity / 2;
    const float speed = GetSpeedHint();
    int64_t want = 0;
    {
        std::lock_guard<std::mutex> lock(ringMutex_);
        if (speed >= 0.0f)
        {
            want = std::min(half, half + ring_.readHead - ring_.writeHead);
        }
        else
        {
            if (ring_.firstHeld == NoFrame)
                return false;
            if (ring_.readHead - static_cast<int64_t>(ring_.firstHeld) >= half)
                return false;
            want = half;
        }
    }
    if (want <= FillThreshold)
        return false;
    if (!AV_GetNextAudioSamples(avFile_, audioBuffer_))
        return false;
    const int channels = audioSetUp_.channels_;
    const int64_t frames = audioBuffer_.size_ / (bytesPerSample_ * channels);
    if (frames <= 0)
        return true;
    const int rate = audioSetUp_.sample_rate_;
    const int64_t clock =
        audioBuffer_.time_.scale_ ? audioBuffer_.time_.time_ * rate / audioBuffer_.time_.scale_ : -1;

    std::lock_guard<std::mutex> lock(ringMutex_);
    int64_t position = ring_.writeHead;
    int64_t skip = 0;
    if (speed < 0.0f)
    {
        // Backwards: each block goes where its own time says.
        position = std::max<int64_t>(0, clock);
        ring_.writeHead = position;
    }
    else if (clock >= 0)
    {
        // After a seek the reader starts at the key frame before the time: what comes before the
        // write head is not wanted any more; a gap ahead of it moves the write head on.
        if (clock + frames <= position)
            return true;
        if (clock < position)
            skip = position - clock;
        else if (clock - position > FillThreshold)
            position = ring_.writeHead = clock;
    }
    const size_t frameBytes = static_cast<size_t>(channels) * bytesPerSample_;
    MovieSoundRing::Write(ring_, position,
                          reinterpret_cast<const unsigned char*>(audioBuffer_.samples_) + skip * frameBytes,
                          frames - skip);
    return true;
}

void OSXAVMoviePlayerWithAudio::onFramePresented()
{
    if (!avFile_)
        return;
    const double hint = GetTimeHint();
    const int64_t p = static_cast<int64_t>(audioSetUp_.sample_rate_ * hint);
    const float speed = GetSpeedHint();
    const int64_t lead = speed > 0.0f ? 0 : BackwardLead;
    if (resyncPending_)
    {
        if (!(speed < 0.0f && lastVideoClock_ > 0 && p < lastVideoClock_))
            pendingReadHead_ = p + lead;
        resyncPending_ = false;
    }
    if ((speed > 0.0f) != lastForward_)
        pendingReadHead_ = p + lead;
    if (lastTimeHint_ != -1.0 && (speed > 0.0f) != (hint - lastTimeHint_ >= 0.0))
        pendingReadHead_ = p + lead;
    lastTimeHint_ = hint;
    videoClock_ = p + lead;
    lastVideoClock_ = p;
    lastForward_ = speed > 0.0f;
    if (startTrackPending_.exchange(false))
        AudioMixer::Instance()->startAudioTrack(*this);
}

void OSXAVMoviePlayerWithAudio::addAudioSamples(unsigned char* buffer, int frames, float masterVolume)
{
    std::lock_guard<std::mutex> lock(ringMutex_);
    if (!ring_.storage || frames <= 0)
        return;
    const int64_t pending = pendingReadHead_.exchange(-1);
    if (pending != -1)
        ring_.readHead = pending;
    const float volume = volume_;
    if (MovieSoundRing::Pull(ring_, buffer, frames, GetSpeedHint(), pan_, previousVolume_ * masterVolume,
                             volume * masterVolume, videoClock_, true))
        ++resyncs_;
    previousVolume_ = volume;
}

OSXAVMoviePlayerWithAudio::RingState OSXAVMoviePlayerWithAudio::GetRingState()
{
    std::lock_guard<std::mutex> lock(ringMutex_);
    return RingState{ring_.readHead, ring_.writeHead, ring_.firstHeld,  ring_.lastHeld,
                     ring_.capacity, videoClock_,     pendingReadHead_, pan_,
                     resyncs_};
}
