// vststream [SECONDS] [--plugin PATH]: a music host in miniature for the zentilVST plug-in. It loads
// the plug-in, runs it in real time at 44100 Hz in blocks of 512 frames on a 440 Hz sine (left) and
// a 220 Hz sine (right), sends a note-on and its note-off every second, and prints one line a second
// ("seconds=N blocks=B"). It ends after SECONDS (0, the default: until SIGTERM or SIGINT).
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "VstTestHost.h"

namespace
{
std::atomic<bool> stopRequested{false};

void onSignal(int)
{
    stopRequested = true;
}
} // namespace

int main(int argc, char** argv)
{
    std::string plugin;
#ifdef ZENTILVST_PATH
    plugin = ZENTILVST_PATH;
#endif
    long seconds = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc)
            plugin = argv[++i];
        else if (argv[i][0] != '-')
            seconds = std::strtol(argv[i], nullptr, 10);
        else
        {
            std::fprintf(stderr, "usage: vststream [SECONDS] [--plugin PATH]\n");
            return 2;
        }
    }
    if (plugin.empty())
    {
        std::fprintf(stderr, "vststream: no plug-in given (--plugin PATH)\n");
        return 2;
    }
    VstTestHost host(plugin);
    if (!host.ok())
    {
        std::fprintf(stderr, "vststream: %s: %s\n", plugin.c_str(), host.error.c_str());
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    constexpr int kRate = 44100, kBlock = 512;
    host.start(kBlock);
    // Streaming on, as a user's click on the plug-in's switch sets it.
    host.effect->setParameter(host.effect, 0, 1.0f);
    std::printf("vststream: %s running\n", plugin.c_str());
    std::fflush(stdout);

    std::vector<float> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock);
    const auto period = std::chrono::nanoseconds(1'000'000'000LL * kBlock / kRate);
    auto due = std::chrono::steady_clock::now();
    long long frame = 0, blocks = 0;
    long reported = 0;
    while (!stopRequested)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const double t = static_cast<double>(frame + i) / kRate;
            left[static_cast<std::size_t>(i)] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * t));
            right[static_cast<std::size_t>(i)] = static_cast<float>(0.3 * std::sin(2 * M_PI * 220 * t));
        }
        const long second = static_cast<long>(frame / kRate);
        if (frame % kRate < kBlock)
            host.sendMidi({{0x90, 60, 100}});
        else if ((frame + kRate / 2) % kRate < kBlock)
            host.sendMidi({{0x80, 60, 0}});
        host.process(left.data(), right.data(), outL.data(), outR.data(), kBlock);
        frame += kBlock;
        ++blocks;
        if (second > reported)
        {
            reported = second;
            std::printf("seconds=%ld blocks=%lld\n", second, blocks);
            std::fflush(stdout);
            if (seconds > 0 && second >= seconds)
                break;
        }
        due += period;
        std::this_thread::sleep_until(due);
    }
    host.closeEffect();
    std::printf("vststream: stopped after %lld blocks\n", blocks);
    return 0;
}
