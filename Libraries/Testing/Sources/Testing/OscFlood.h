#pragma once

#include <functional>
#include <string>

// A controller pressing buttons among a flood of other datagrams, all to an OSC port on 127.0.0.1:
// every tenth of a second one press ("/press/N" with 1.0, N counted from 0), and between them
// junk at a steady rate, malformed packets or well-formed messages to an address nothing maps.
// The caller's tick runs every 30 ms on the calling thread, as the program's control tick does.
namespace osctest
{
enum class Junk
{
    Malformed, // a float message cut short
    Unmapped,  // "/junk" with a float
};

struct FloodResult
{
    int presses = 0;     // sent
    int acted = 0;       // whose channel the check found set
    long junkSent = 0;   // junk datagrams the system took
    double junkRate = 0; // of them a second, as sent
};

std::string PressAddress(int press);

// Sends for `seconds`, then ticks for `drainSeconds` more; `acted(N)` says whether press N acted.
FloodResult RunFlood(unsigned port, int junkPerSecond, Junk junk, double seconds, double drainSeconds,
                     const std::function<void()>& tick, const std::function<bool(int press)>& acted);
} // namespace osctest
