/*
 * Reports the autoplay tempo if one is set, else the source's, else tempo_, and takes beats from
 * the source or from a metronome stepped by Trigger. The metronome follows the autoplay tempo too;
 * while a source is set, that value changes only the tempo reported here.
 */
#include "Services/TempoService.h"

#include <algorithm>

#include "Framework/TimeService.h"
#include "Services/TempoSource.h"

float TempoService::GetTempo()
{
    std::int32_t autoplay = autoplayTempo_.load(std::memory_order_relaxed);
    if (autoplay != kNoAutoplayTempo)
        return static_cast<float>(autoplay);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return source_ ? source_->GetTempo() : tempo_;
}

void TempoService::SetAutoplayTempo(int bpm)
{
    // The clamp keeps the value apart from kNoAutoplayTempo and above zero, since Trigger divides
    // by it.
    autoplayTempo_.store(std::clamp(bpm, 1, 1000), std::memory_order_relaxed);
}

void TempoService::ClearAutoplayTempo()
{
    autoplayTempo_.store(kNoAutoplayTempo, std::memory_order_relaxed);
}

void TempoService::SetSource(TempoSource& source)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    source_ = &source;
}

void TempoService::ClearSource()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    source_ = nullptr;
}

TempoSource* TempoService::GetSource()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return source_;
}

bool TempoService::IsBeatTime()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return source_ ? source_->IsBeatTime() : beat_;
}

void TempoService::Trigger()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (source_)
    {
        source_->Trigger();
        return;
    }
    std::int32_t autoplay = autoplayTempo_.load(std::memory_order_relaxed);
    double period = 60.0 / (autoplay != kNoAutoplayTempo ? static_cast<double>(autoplay) : tempo_);
    double t = TimeService::Instance()->GetTime();
    // At 120 the period is 0.5 s: with lastBeat_ at 10.0 and t at 11.2, lastBeat_ moves to 11.0
    // and one beat is reported.
    if (t - lastBeat_ > period)
    {
        beat_ = true;
        // After a pause only one beat is reported: the metronome catches up in whole periods.
        do
            lastBeat_ += period;
        while (t - lastBeat_ > period);
    }
    else
        beat_ = false;
}
