// dmxbench: what the DMX interface drivers cost while the desk is silent, and how long a level
// the desk sends takes to reach its channel, on interfaces played on pseudo-terminals.
//
//   dmxbench [--idle S] [--sends N]
//
// Idle: CPU time of the "Enttec DMX" and "Robe DMX" listener threads over S seconds (default 3),
// beside two baselines on the same kind of port: a thread that reads without pausing, and one
// that polls every millisecond. Latency: write of one change message (Enttec) or frame (Robe) on
// the far end until the device's Trigger shows the value in its channel, N times (default 2000),
// beside the bare pty: write until a reader thread blocked on the port has the bytes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Framework/Trace.h"
#include "Serial/SerialPort.h"
#include "SystemAdapters/OSX/DMX/OSXEnttecProDevice.h"
#include "SystemAdapters/OSX/DMX/OSXRobeUSBDevice.h"
#include "SystemAdapters/OSX/StderrTrace.h"
#include "Testing/FakeDMXInterface.h"

using Clock = std::chrono::steady_clock;
using Bytes = FakeDMXInterface::Bytes;

namespace
{
// CPU nanoseconds of this process's threads named `name` (from the scheduler's statistics).
long long threadCpu(const std::string& name)
{
    long long total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    while (dirent* e = readdir(tasks))
    {
        if (e->d_name[0] == '.')
            continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        std::string comm;
        std::getline(std::ifstream(base + "/comm"), comm);
        if (comm != name)
            continue;
        long long ns = 0;
        std::ifstream(base + "/schedstat") >> ns;
        total += ns;
    }
    closedir(tasks);
    return total;
}

std::wstring wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

double percentOf(long long ns, double seconds)
{
    return 100.0 * static_cast<double>(ns) / (seconds * 1e9);
}

struct Stats
{
    double median = 0, p99 = 0;
};
Stats stats(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    if (us.empty())
        return {};
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// A baseline listener on a pty slave: reads without pausing, or polls every millisecond.
void baselineListener(const std::string& path, bool spin, std::atomic<bool>& stop, const char* name)
{
    pthread_setname_np(pthread_self(), name);
    std::string error;
    auto port = PlatformSerial::Port::Open(path, error);
    unsigned char buffer[512];
    while (port && !stop)
    {
        if (port->Read(buffer, sizeof buffer, error) == 0 && !spin)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
} // namespace

int main(int argc, char** argv)
{
    double idleSeconds = 3;
    int sends = 2000;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (!std::strcmp(argv[i], "--idle"))
            idleSeconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--sends"))
            sends = std::atoi(argv[i + 1]);
    }
    Trace::Install(new StderrTrace);

    FakeDMXInterface enttecFar(FakeDMXInterface::Kind::EnttecPro), robeFar(FakeDMXInterface::Kind::RobeUSB);
    OSXEnttecProDevice enttec(L"Enttec bench", wide(enttecFar.Path()));
    OSXRobeUSBDevice robe(L"Robe bench", wide(robeFar.Path()));
    enttec.SetBasename(L"Enttec");
    robe.SetBasename(L"Robe");
    if (!enttec.Init() || !robe.Init() || !enttec.Start() || !robe.Start())
    {
        std::fprintf(stderr, "dmxbench: the interfaces did not open\n");
        return 1;
    }
    Channel* enttecChannel = enttec.GetChannel(L"1");
    Channel* robeChannel = robe.GetChannel(L"1");

    // Idle: the desk sends nothing.
    FakeDMXInterface spinFar(FakeDMXInterface::Kind::Silent), pollFar(FakeDMXInterface::Kind::Silent);
    std::atomic<bool> stopBaselines{false};
    std::thread spinning(baselineListener, spinFar.Path(), true, std::ref(stopBaselines), "spin read");
    std::thread polling(baselineListener, pollFar.Path(), false, std::ref(stopBaselines), "1 ms poll");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const char* names[] = {"Enttec DMX", "Robe DMX", "spin read", "1 ms poll"};
    long long before[4], after[4];
    for (int i = 0; i < 4; ++i)
        before[i] = threadCpu(names[i]);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    for (int i = 0; i < 4; ++i)
        after[i] = threadCpu(names[i]);
    stopBaselines = true;
    spinning.join();
    polling.join();
    std::printf("idle CPU over %.1f s (share of one core)\n", idleSeconds);
    for (int i = 0; i < 4; ++i)
        std::printf("  %-11s %8.4f %%  (%lld us)\n", names[i], percentOf(after[i] - before[i], idleSeconds),
                    (after[i] - before[i]) / 1000);

    // Latency: one level at a time, the next once the previous arrived.
    const auto measure = [&](auto send, auto arrived)
    {
        std::vector<double> us;
        for (int i = 0; i < sends; ++i)
        {
            const unsigned char level = static_cast<unsigned char>(i % 2 ? 0x40 : 0x80);
            const auto t0 = Clock::now();
            send(level);
            const auto deadline = t0 + std::chrono::seconds(2);
            while (!arrived(level) && Clock::now() < deadline)
                ;
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        return stats(us);
    };
    const Stats enttecLatency = measure(
        [&](unsigned char v) {
            enttecFar.Send(FakeDMXInterface::EnttecChange(0, {0x02, 0, 0, 0, 0}, {v}));
        },
        [&](unsigned char v)
        {
            enttec.Trigger(0);
            return enttecChannel->GetValue() == v / 255.0f;
        });
    const Stats robeLatency =
        measure([&](unsigned char v) { robeFar.Send(FakeDMXInterface::RobePacket(5, {v})); },
                [&](unsigned char v)
                {
                    robe.Trigger(0);
                    return robeChannel->GetValue() == v / 255.0f;
                });
    // The bare pty: a reader blocked in poll on the slave, the bytes of one Enttec message.
    PlatformSerial::PseudoTerminal bare;
    std::atomic<int> lastByte{-1};
    std::atomic<bool> stopReader{false};
    std::thread reader(
        [&]
        {
            std::string error;
            auto port = PlatformSerial::Port::Open(bare.SlavePath(), error);
            unsigned char buffer[64];
            while (port && !stopReader)
            {
                if (port->Wait(50) != PlatformSerial::WaitResult::Readable)
                    continue;
                const long n = port->Read(buffer, sizeof buffer, error);
                // A whole change message: its one value stands before the end byte.
                if (n >= 12)
                    lastByte = buffer[n - 2];
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Stats bareLatency = measure(
        [&](unsigned char v) {
            bare.Write(FakeDMXInterface::EnttecChange(0, {0x02, 0, 0, 0, 0}, {v}));
        },
        [&](unsigned char v) { return lastByte == v; });
    stopReader = true;
    reader.join();
    std::printf("send -> channel, %d sends (median / 99th percentile, microseconds)\n", sends);
    std::printf("  bare pty          %8.1f / %8.1f\n", bareLatency.median, bareLatency.p99);
    std::printf("  Enttec -> channel %8.1f / %8.1f  (%.2fx the bare pty)\n", enttecLatency.median,
                enttecLatency.p99, enttecLatency.median / bareLatency.median);
    std::printf("  Robe -> channel   %8.1f / %8.1f  (%.2fx the bare pty)\n", robeLatency.median,
                robeLatency.p99, robeLatency.median / bareLatency.median);
    enttec.Close();
    robe.Close();
    Trace::Uninstall();
    return 0;
}
