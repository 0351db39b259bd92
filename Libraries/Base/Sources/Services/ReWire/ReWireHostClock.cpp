/*
 * Turns MIDI clocks, counted per pass, into a playing state and a tempo. OnClocks adds the running
 * total and its time to a ring of samples and refits the tempo when clocks came; Update ends
 * playing once they stay away. Callers pass the time in, so all calls must use the same time base.
 */
#include "Services/ReWire/ReWireHostClock.h"

void ReWireHostClock::Reset()
{
    first_ = count_ = 0;
    total_ = 0;
    lastClock_ = -1.0;
    playing_ = false;
    tempo_ = 0.0;
}

// Leaves playing_ as it is: the next clock sets it, not the Start byte.
void ReWireHostClock::OnStart(double now)
{
    first_ = count_ = 0;
    total_ = 0;
    tempo_ = 0.0;
    lastClock_ = now;
}

void ReWireHostClock::OnClocks(int count, double now)
{
    if (count <= 0 && !playing_)
        return;
    if (count > 0)
    {
        if (!playing_)
        {
            // A transport that starts again counts afresh.
            first_ = count_ = 0;
            total_ = 0;
            tempo_ = 0.0;
            playing_ = true;
        }
        total_ += count;
        lastClock_ = now;
    }
    if (count_ == kSamples)
    {
        first_ = (first_ + 1) % kSamples;
        --count_;
    }
    samples_[(first_ + count_) % kSamples] = {now, total_};
    ++count_;
    while (count_ > 2 && now - samples_[first_].time > kWindow)
    {
        first_ = (first_ + 1) % kSamples;
        --count_;
    }
    // Measured at clocks only: the passes after the last clock of a transport that stops would
    // pull the tempo down before the stop is seen.
    if (count > 0)
        computeTempo();
}

void ReWireHostClock::Update(double now)
{
    if (playing_ && now - lastClock_ > kStopAfter)
        playing_ = false;
}

void ReWireHostClock::computeTempo()
{
    if (count_ < 3 || samples_[(first_ + count_ - 1) % kSamples].time - samples_[first_].time < 0.5)
        return;
    double st = 0.0, sc = 0.0;
    for (int i = 0; i < count_; ++i)
    {
        const Sample& s = samples_[(first_ + i) % kSamples];
        st += s.time;
        sc += double(s.clocks);
    }
    const double mt = st / count_, mc = sc / count_;
    double stt = 0.0, stc = 0.0;
    for (int i = 0; i < count_; ++i)
    {
        const Sample& s = samples_[(first_ + i) % kSamples];
        stt += (s.time - mt) * (s.time - mt);
        stc += (s.time - mt) * (double(s.clocks) - mc);
    }
    // The least-squares slope is in clocks a second; 48 of them give 48 * 60 / 24 = 120 quarter
    // notes a minute.
    if (stt > 0.0)
        tempo_ = stc / stt * 60.0 / 24.0;
}
