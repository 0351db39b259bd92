/*
 * Sleeps between frames against a moving due time, which Start sets and each Wait advances.
 */
#include "Application/FramePacer.h"

#include <thread>

FramePacer::FramePacer()
    : FramePacer(
          [] {
              return std::chrono::duration_cast<Duration>(
                  std::chrono::steady_clock::now().time_since_epoch());
          },
          [](Duration duration) { std::this_thread::sleep_for(duration); })
{
}

FramePacer::FramePacer(Clock clock, Sleeper sleeper) : clock_(std::move(clock)), sleeper_(std::move(sleeper))
{
}

void FramePacer::Start()
{
    due_ = clock_();
    late_ = 0;
}

FramePacer::Duration FramePacer::Wait()
{
    // With a 16 ms period and a frame due at 0, a call at 10 sleeps 6 and sets due_ to 16. Waking
    // at 17 still leaves the next frame due at 32. A call at 20 is late and sets due_ to 20. A
    // period of zero or less never sleeps and counts no late frames.
    const Duration next = due_ + period_;
    const Duration now = clock_();
    if (period_ <= Duration::zero() || now >= next)
    {
        // Late: the next frame starts now, and the one after it a whole period later.
        if (period_ > Duration::zero())
            ++late_;
        due_ = now;
        return Duration::zero();
    }
    const Duration rest = next - now;
    sleeper_(rest);
    due_ = next;
    return rest;
}

FramePacer::Duration FramePacer::PeriodFor(double hertz, Duration fallback)
{
    // Written as a negated range so that NaN also gets the fallback. 60 Hz gives 16666666 ns, the
    // fraction being cut off.
    if (!(hertz >= 20.0 && hertz <= 500.0))
        return fallback;
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / hertz));
}
