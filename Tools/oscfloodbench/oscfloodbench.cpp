// The share of OSC presses that act among floods of other datagrams: the program's OSC port
// (reader thread, queue, the poll at the control tick's 30 ms) beside a bare reader of the same
// traffic in the same run (a thread blocked on a plain socket, counting the presses it reads),
// in a network namespace of the bench's own (loopback).
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PrivateNetwork.h"
#include "Services/OscPort.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXDatagramSocket.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"
#include "Testing/OscFlood.h"

namespace
{
// At ten presses a second this makes a flood of 50 / 10.0 = 5 seconds. The same number sizes the
// reader's table of marks and bounds the press numbers it accepts.
constexpr int kPresses = 50;

// A thread reading a plain socket with the same receive buffer as the port's, marking the presses.
class BareReader
{
public:
    BareReader() : pressed_(kPresses)
    {
        socket_ = socket(AF_INET, SOCK_DGRAM, 0);
        int size = OSXDatagramSocket::kReceiveBuffer;
        // SO_RCVBUFFORCE may exceed the system's limit on receive buffers but needs the privilege
        // for it; without that, SO_RCVBUF asks for the same size and the kernel caps it at the
        // limit.
        if (setsockopt(socket_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in local is still 0, so the kernel picks a free one, and getsockname reads it
        // back for Port().
        bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t length = sizeof local;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
        port_ = ntohs(local.sin_port);
        // Started last, since the thread uses the socket as soon as it runs.
        thread_ = std::thread([this] { run(); });
    }
    ~BareReader()
    {
        // The order matters: the thread sees the flag within one poll timeout, about 50 ms, and
        // the socket is closed only once nothing reads it.
        stop_ = true;
        thread_.join();
        close(socket_);
    }
    unsigned Port() const { return port_; }
    bool Pressed(int press) const { return pressed_[static_cast<std::size_t>(press)]; }

private:
    void run()
    {
        char datagram[2048];
        while (!stop_)
        {
            pollfd p{socket_, POLLIN, 0};
            if (poll(&p, 1, 50) != 1)
                continue;
            const ssize_t n = recv(socket_, datagram, sizeof datagram - 1, 0);
            if (n <= 0)
                continue;
            datagram[n] = 0;
            int press = -1;
            // An OSC address ends in a zero byte inside the datagram. "/press/7" padded to 12
            // bytes has length 8 < 12 and counts; text without its own zero reaches the one
            // written at n, so its length equals n and it is ignored.
            if (std::sscanf(datagram, "/press/%d", &press) == 1 && press >= 0 && press < kPresses &&
                std::strlen(datagram) < static_cast<std::size_t>(n))
                pressed_[static_cast<std::size_t>(press)] = true;
        }
    }

    int socket_ = -1;
    unsigned port_ = 0;
    // Written by the reader thread and read by the main thread without a lock, hence atomic.
    // Atomics cannot be moved, so the vector gets its full size in the constructor.
    std::vector<std::atomic<bool>> pressed_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

const char* name(osctest::Junk junk)
{
    return junk == osctest::Junk::Malformed ? "malformed" : "unmapped";
}
} // namespace

int main()
{
    // Comes before any socket is made, because a socket stays in the network namespace it was
    // created in.
    const std::string why = streamtest::EnterPrivateNetwork();
    if (!why.empty())
    {
        std::fprintf(stderr, "oscfloodbench: no network namespace of its own: %s\n", why.c_str());
        return 2;
    }
    DatagramSocketService::Install(new OSXDatagramSocketService);
    DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
    std::printf("%d presses, 10 a second, among junk; the port polled every 30 ms\n", kPresses);
    std::printf("%-10s %8s %9s %11s %9s %8s %10s\n", "junk", "sent/s", "port", "bare reader", "ratio",
                "dropped", "poll ms/s");
    for (osctest::Junk junk : {osctest::Junk::Malformed, osctest::Junk::Unmapped})
        for (int rate : {0, 20000, 33000, 44000, 50000})
        {
            OscPort port(0, L"0");
            if (!port.Start())
            {
                std::fprintf(stderr, "oscfloodbench: the OSC port did not open\n");
                return 1;
            }
            // Asks for each press's channel before the flood, by the same name, colon included,
            // that the check below uses.
            for (int i = 0; i < kPresses; ++i)
                port.GetChannel(StringService::Convert(osctest::PressAddress(i) + ":"));
            double pollSeconds = 0;
            const auto tick = [&]
            {
                const auto begin = std::chrono::steady_clock::now();
                port.Trigger();
                // Adds up the wall time of the polls alone, not the waiting between them.
                pollSeconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            };
            const osctest::FloodResult ours = osctest::RunFlood(
                port.GetBoundPort(), rate, junk, kPresses / 10.0, 1.0, tick,
                [&](int press) {
                    return port.GetChannel(StringService::Convert(osctest::PressAddress(press) + ":"))
                               ->GetValue() == 1.0f;
                });
            BareReader bare;
            // Runs after the port's flood, with the same rate, junk and length. The tick is empty
            // because the reader has its own thread.
            const osctest::FloodResult baseline = osctest::RunFlood(
                bare.Port(), rate, junk, kPresses / 10.0, 1.0, [] {},
                [&](int press) { return bare.Pressed(press); });
            const double share = 100.0 * ours.acted / ours.presses,
                         bareShare = 100.0 * baseline.acted / baseline.presses;
            // The sent rate is that of the port's flood. Poll time is spread over the 5 + 1
            // seconds given to RunFlood: 0.03 s of polling prints as 5.0 ms/s.
            std::printf("%-10s %8.0f %8.0f%% %10.0f%% %9.2f %8lu %10.1f\n", name(junk), ours.junkRate, share,
                        bareShare, bareShare > 0 ? share / bareShare : 0.0, port.GetOverflowCount(),
                        1000.0 * pollSeconds / (kPresses / 10.0 + 1.0));
        }
    DatagramSocketService::Uninstall();
    return 0;
}
