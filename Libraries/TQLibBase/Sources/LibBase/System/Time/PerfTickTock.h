#pragma once

namespace TQ
{

// A stopwatch on the time service's clock.
class PerfTickTock
{
public:
    PerfTickTock();

    void Tick();
    double Tock() const;
    double Tock(const wchar_t* label) const;

private:
    double start_;
};

} // namespace TQ
