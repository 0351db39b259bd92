/*
 * Runs a timed sender thread against the caller's tick loop. The sender paces junk and presses by
 * the millisecond and clears `sending` when done; the calling thread ticks until then, joins,
 * ticks on through the drain time and only then asks which presses acted. Tick and acted both run
 * on the calling thread, so they need no locking against each other.
 */
#include "Testing/OscFlood.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "Testing/OscPackets.h"

namespace osctest
{
std::string PressAddress(int press)
{
    return "/press/" + std::to_string(press);
}

FloodResult RunFlood(unsigned port, int junkPerSecond, Junk junk, double seconds, double drainSeconds,
                     const std::function<void()>& tick, const std::function<bool(int press)>& acted)
{
    using Clock = std::chrono::steady_clock;
    FloodResult result;
    // Malformed junk carries the address of press 0. The full message has 20 bytes (12 address, 4
    // tags, 4 float); cutting two leaves half a float.
    Bytes junkBytes = Message(junk == Junk::Unmapped ? "/junk" : "/press/0", {F(0.25f)});
    if (junk == Junk::Malformed)
        junkBytes.resize(junkBytes.size() - 2);
    const int milliseconds = static_cast<int>(seconds * 1000);
    // One press per 100 ms: 2.5 seconds give 25, numbered 0 to 24.
    result.presses = milliseconds / 100;
    std::atomic<bool> sending{true};
    std::atomic<long> junkSent{0};
    std::thread sender(
        [&]
        {
            int s = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(static_cast<std::uint16_t>(port));
            const auto send = [&](const Bytes& b)
            {
                return sendto(s, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                       static_cast<ssize_t>(b.size());
            };
            const auto start = Clock::now();
            // Both are running totals, so rounding loses nothing: at 250 a second the first
            // datagram falls due at ms 3 (250 * 4 / 1000 = 1), the second at ms 7.
            long due = 0, sent = 0;
            for (int ms = 0; ms < milliseconds; ++ms)
            {
                // Each wake-up is counted from the start, so a late one does not push back those
                // after it.
                std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
                // The junk due by this millisecond, whatever the sleep's lateness.
                for (due = static_cast<long>(junkPerSecond) * (ms + 1) / 1000; sent < due; ++sent)
                    junkSent += send(junkBytes);
                // Presses go out in the middle of their 100 ms slot: ms 50 sends press 0, ms 150
                // press 1.
                if (ms % 100 == 50)
                    send(Message(PressAddress(ms / 100), {F(1.0f)}));
            }
            close(s);
            sending = false;
        });
    const auto begin = Clock::now();
    auto next = begin;
    while (sending)
    {
        tick();
        // The next tick is set from the planned time of the last, not from its end, so a slow tick
        // does not stretch the period.
        next += std::chrono::milliseconds(30);
        std::this_thread::sleep_until(next);
    }
    sender.join();
    // The rate is taken over the time that really passed, up to the tick loop's end, which can be
    // longer than `seconds`.
    const double sent = std::chrono::duration<double>(Clock::now() - begin).count();
    // The extra ticks give the program time to work through datagrams still queued when sending
    // stopped.
    for (const auto end = Clock::now() + std::chrono::duration<double>(drainSeconds); Clock::now() < end;)
    {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    for (int press = 0; press < result.presses; ++press)
        result.acted += acted(press);
    result.junkSent = junkSent;
    result.junkRate = sent > 0 ? junkSent / sent : 0;
    return result;
}
} // namespace osctest
