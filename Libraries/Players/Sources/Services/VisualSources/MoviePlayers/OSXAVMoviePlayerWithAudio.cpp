#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayerWithAudio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Services/AudioMixer.h"
#include "Services/ZelMemoryAllocator.h"

namespace
{
constexpr uint32_t NoFrame = 0xffffffffu;
// Fills stop once fewer frames than this are missing; the pull cross-fades beyond this drift.
constexpr int64_t FillThreshold = 1024;
constexpr int64_t DriftLimit = 15000;
// Playing backwards, the read head leads the picture by this many frames.
constexpr int64_t BackwardLead = 3000;
// One grab reads at most this many decoded blocks: half a ring of short blocks, after a GOP of
// blocks from before a seek.
constexpr int MaxBlocksPerFill = 256;

int Step(double frames)
{
    const int step = static_cast<int>(frames);
    return step >= -1 && step <= 1 ? 2 : step;
}
} // namespace

OSXAVMoviePlayerWithAudio::OSXAVMoviePlayerWithAudio(const wchar_t* path) : OSXAVMoviePlayer(path) {}

OSXAVMoviePlayerWithAudio::~OSXAVMoviePlayerWithAudio()
{
    // The mixer never calls a track after stopAudioTrack returned.
    AudioMixer::Instance()->stopAudioTrack(*this);
    ReleaseAudioBuffer(avFile_, audioBuffer_);
    freeRing();
}

void OSXAVMoviePlayerWithAudio::freeRing()
{
    ZelMemoryAllocator::AlignedFree(ring_.storage);
    ring_.storage = ring_.storageEnd = nullptr;
    ring_.storageSize = 0;
    ring_.capacity = 0;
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
    const uint32_t bytes = static_cast<uint32_t>(rate) * channels * 2;
    std::lock_guard<std::mutex> lock(ringMutex_);
    if (!ring_.storage || ring_.capacity != static_cast<uint32_t>(rate) || ring_.storageSize != bytes)
    {
        freeRing();
        // One second of sound.
        ring_.storage = static_cast<unsigned char*>(ZelMemoryAllocator::AlignedMalloc(bytes, 16));
        if (!ring_.storage)
            return true; // the movie plays without sound this time
        ring_.storageSize = bytes;
        ring_.storageEnd = ring_.storage + bytes;
        ring_.capacity = static_cast<uint32_t>(rate);
    }
    std::memset(ring_.storage, 0, bytes);
    ring_.sampleRate = rate;
    ring_.channels = channels;
    ring_.bytesPerSample = 2;
    ring_.firstHeld = ring_.lastHeld = NoFrame;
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
    const int64_t capacity = ring_.capacity;
    const size_t frameBytes = static_cast<size_t>(channels) * bytesPerSample_;
    const int64_t count = std::min(frames - skip, capacity);
    const int64_t slot = position % capacity;
    const int64_t first = std::min(count, capacity - slot);
    const auto* samples = reinterpret_cast<const unsigned char*>(audioBuffer_.samples_) + skip * frameBytes;
    std::memcpy(ring_.storage + slot * frameBytes, samples, static_cast<size_t>(first) * frameBytes);
    if (count > first)
        std::memcpy(ring_.storage, samples + first * frameBytes,
                    static_cast<size_t>(count - first) * frameBytes);

    // The held range, 32-bit as the ring keeps it.
    const uint32_t w = static_cast<uint32_t>(position);
    const uint32_t e = static_cast<uint32_t>(position + count);
    const uint32_t k = ring_.capacity;
    if (ring_.firstHeld == NoFrame)
        ring_.firstHeld = w;
    if (ring_.lastHeld == NoFrame)
        ring_.lastHeld = e;
    if (w > ring_.firstHeld)
    {
        ring_.writeHead = position + count;
        ring_.lastHeld = e;
        if (e > k && e - k > ring_.firstHeld)
            ring_.firstHeld = e - k;
    }
    else
    {
        ring_.firstHeld = w;
        ring_.writeHead = position + count;
        if (ring_.lastHeld > k && ring_.lastHeld - k > w)
            ring_.lastHeld = w + k;
    }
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
    const int64_t clock = videoClock_;
    const float speed = GetSpeedHint();
    const double pan = pan_;
    const float volume = volume_;
    bool jump = false;
    int64_t target = ring_.readHead;
    if (clock > 0 && std::llabs(ring_.readHead - clock) > DriftLimit)
    {
        target = std::min(ring_.writeHead,
                          std::max(ring_.writeHead - static_cast<int64_t>(ring_.capacity), clock));
        jump = target != ring_.readHead;
    }
    if (!jump || frames <= 100)
    {
        ring_.addBuffer(buffer, frames, Step(frames * static_cast<double>(speed)), pan,
                        previousVolume_ * masterVolume, volume * masterVolume);
    }
    else
    {
        ++resyncs_;
        const int fade = Step(50.0 * speed);
        const int rest = Step((frames - 100) * static_cast<double>(speed));
        // Frames 0..49 get nothing of this track; 50..99 fade the old position out and the new
        // one in.
        ring_.addFadeBuffer(buffer, 50, 50, fade, pan, volume * masterVolume, kAudioMixFadeOut);
        ring_.readHead = target;
        ring_.addFadeBuffer(buffer, 50, 50, fade, pan, volume * masterVolume, kAudioMixFadeIn);
        ring_.addFadeBuffer(buffer, 100, frames - 100, rest, pan, volume * masterVolume, kAudioMixNone);
    }
    previousVolume_ = volume;
}

OSXAVMoviePlayerWithAudio::RingState OSXAVMoviePlayerWithAudio::GetRingState()
{
    std::lock_guard<std::mutex> lock(ringMutex_);
    return RingState{ring_.readHead, ring_.writeHead, ring_.firstHeld,  ring_.lastHeld,
                     ring_.capacity, videoClock_,     pendingReadHead_, pan_,
                     resyncs_};
}
