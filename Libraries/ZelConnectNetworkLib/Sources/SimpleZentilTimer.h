#pragma once

// Lap timer in microseconds of the time of day.
class SimpleZentilTimer
{
public:
    SimpleZentilTimer();
    long long getTime() const { return time_; }
    // Microseconds since construction or since the previous call; restarts the lap.
    long long microSecSinceStart();

    static long long Now();

private:
    long long time_;
};
