#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Serial/SerialPort.h"

// A DMX interface played on the far end of a pseudo-terminal: the program opens `Path()` as its
// serial port; the fake answers the requests it knows, records every byte the program sent, and
// sends what the test gives it.
class FakeDMXInterface
{
public:
    using Bytes = std::vector<unsigned char>;

    // The bytes of an Enttec widget message and of a Robe packet, checks included.
    static Bytes EnttecMessage(int label, const Bytes& data);
    static Bytes RobePacket(int command, const Bytes& data);
    // A change-of-state message: first block, five mask bytes, the values.
    static Bytes EnttecChange(int block, const Bytes& mask, const Bytes& values);

    // An Enttec widget answers the widget-parameter request (firmware 0x0144), a Robe interface
    // the information request (with `robeInformation`); a silent one answers nothing.
    enum class Kind
    {
        EnttecPro,
        RobeUSB,
        Silent,
    };
    explicit FakeDMXInterface(Kind kind, Bytes robeInformation = {1, 2, 3, 4, 5});
    ~FakeDMXInterface();
    FakeDMXInterface(const FakeDMXInterface&) = delete;
    FakeDMXInterface& operator=(const FakeDMXInterface&) = delete;

    bool Ok() const { return pty_.Ok(); }
    const std::string& Path() const { return pty_.SlavePath(); }
    void Send(const Bytes& bytes) { pty_.Write(bytes); }
    // Every byte the program sent so far.
    Bytes Received() const;
    // Whether `pattern` shows in what the program sent within `milliseconds`.
    bool WaitForReceived(const Bytes& pattern, int milliseconds = 5000) const;

private:
    void run();

    PlatformSerial::PseudoTerminal pty_;
    Kind kind_;
    Bytes information_;
    mutable std::mutex mutex_;
    Bytes received_;           // guarded by mutex_
    std::size_t answered_ = 0; // how far received_ was searched for requests (fake's thread)
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// How far a byte string shows in another.
bool ContainsBytes(const FakeDMXInterface::Bytes& haystack, const FakeDMXInterface::Bytes& needle);
