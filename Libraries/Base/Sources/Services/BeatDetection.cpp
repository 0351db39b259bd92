#include "Services/BeatDetection.h"

#include <algorithm>
#include <cmath>

#include "Framework/TimeService.h"
#include "Services/AudioService.h"
#include "Services/AudioServiceEvent.h"
#include "Services/BeatTracker.h"

BeatDetection::BeatDetection() = default;

BeatDetection::~BeatDetection()
{
    Close();
}

bool BeatDetection::makeTracker(int rate, int frames)
{
    auto tracker = std::make_unique<BeatTracker>();
    if (!tracker->init(rate, frames, false, false, 0))
        return false;
    tracker->getDecision().setPreferSingleBeat(preferSingleBeat_);
    std::lock_guard<std::mutex> lock(trackerMutex_);
    tracker_ = std::move(tracker);
    left_.assign(static_cast<std::size_t>(frames), 0);
    right_.assign(static_cast<std::size_t>(frames), 0);
    blockMs_ = rate > 0 ? 1000.0 * frames / rate : 0.0;
    clockMs_ = -1.0;
    return true;
}

bool BeatDetection::Init()
{
    TimeService::Instance(); // made here, on the GUI thread, before the audio thread reads it
    AudioService* service = AudioService::Instance();
    int rate = service ? service->GetSampleRate() : 44100;
    int frames = service ? service->GetFrameCount() : 512;
    if (!makeTracker(rate, frames))
        return false;
    if (service)
        registration_.Add(*this);
    return true;
}

void BeatDetection::Close()
{
    {
        std::lock_guard<std::mutex> lock(trackerMutex_);
        tracker_.reset();
    }
    registration_.Remove(*this);
}

bool BeatDetection::Trigger()
{
    // exchange: a beat detected between two frames gives exactly one frame with the flag.
    beatTime_.store(beatDetected_.exchange(false, std::memory_order_relaxed), std::memory_order_relaxed);
    return true;
}

float BeatDetection::FoldTempo(int periodMs)
{
    // The range's edges sit 0.2 % low, the rounding of the period to whole milliseconds: 90 beats
    // per minute (666.67 ms, given as 667) reads 90, not 179.9.
    const float low = 90.0f * 0.998f, high = 180.0f * 0.998f;
    float tempo = 120000.0f / static_cast<float>(periodMs);
    while (tempo < low)
        tempo *= 2.0f;
    while (tempo >= high)
        tempo *= 0.5f;
    return tempo;
}

void BeatDetection::process(const std::int16_t* samples, int bytes)
{
    std::unique_lock<std::mutex> lock(trackerMutex_, std::try_to_lock);
    if (!lock.owns_lock() || !tracker_)
        return;
    // Both channels, one 8-bit value per frame (the top byte of each sample).
    int frames = std::min(static_cast<int>(left_.size()), bytes / 4);
    for (int k = 0; k < frames; ++k)
    {
        left_[static_cast<std::size_t>(k)] = static_cast<signed char>(samples[2 * k] >> 8);
        right_[static_cast<std::size_t>(k)] = static_cast<signed char>(samples[2 * k + 1] >> 8);
    }
    for (int k = frames; k < static_cast<int>(left_.size()); ++k)
        left_[static_cast<std::size_t>(k)] = right_[static_cast<std::size_t>(k)] = 0;
    // The blocks' own clock, not the time each arrives: a device whose period (or rate) is not the
    // blocks' hands them over in bunches, which the tracker would make up for as late or lost audio
    // and so read a wrong tempo. A real gap (the clock that far behind or ahead of the wall
    // clock) puts it back on the wall clock, and the tracker makes up for that one.
    const double now = TimeService::Instance()->GetTime() * 1000.0;
    if (clockMs_ < 0.0 || std::fabs(now - (clockMs_ + blockMs_)) > std::max(4.0 * blockMs_, 100.0))
        clockMs_ = now;
    else
        clockMs_ += blockMs_;
    int r = tracker_->process(left_.data(), right_.data(), clockMs_);
    lock.unlock();
    if (r != 0 && (r >> 16) > 0)
        tempo_.store(FoldTempo(r >> 16), std::memory_order_relaxed);
    if ((r & 0xff) != 0)
    {
        beatDetected_.store(true, std::memory_order_relaxed);
        beats_.fetch_add(1, std::memory_order_relaxed);
    }
}

void BeatDetection::ObserverUpdate(Observable&, ObservableData* data)
{
    auto* event = dynamic_cast<AudioServiceEvent*>(data);
    if (!event)
        return;
    if (event->type_ == AudioServiceEvent::kInputReady && event->samples_)
        process(event->samples_, event->byteCount_);
    else if (event->type_ == AudioServiceEvent::kFrameCountChanged)
    {
        AudioService* service = AudioService::Instance();
        bool hasTracker;
        {
            std::lock_guard<std::mutex> lock(trackerMutex_);
            hasTracker = tracker_ != nullptr;
        }
        if (hasTracker && service)
            makeTracker(service->GetSampleRate(), service->GetFrameCount());
    }
}
