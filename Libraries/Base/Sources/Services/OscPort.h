#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Framework/T_SimpleList.h"
#include "Services/ControllerSource.h"
#include "Services/OscChannel.h"
#include "Services/OscSniffer.h"

class DatagramSocket;
class InstanceClaim;

namespace osc
{
class ReceivedBundle;
class ReceivedMessage;
} // namespace osc

// One OSC input port: a controller source of class "osc" over a UDP socket. While the port runs,
// a reader thread of its own drains the socket as datagrams come, drops the malformed ones and
// queues the others; the control tick's poll on the GUI thread applies the queue to the channels.
// The port mutex (recursive) serialises channel creation, message handling and triggering;
// listeners are called with it held.
class OscPort : public ControllerSource, public T_SimpleList<OscSniffer>
{
public:
    static constexpr unsigned kBufferSize = 65536;
    // Datagrams queued and not applied yet take at most this many bytes (with four of length
    // each); while the poll is further behind, new datagrams are dropped and counted.
    static constexpr std::size_t kMaxQueuedBytes = 4u << 20;
    // A poll applies queued datagrams for at most this long, so that a flood of well-formed
    // messages cannot hold the control tick; the rest waits for the next poll.
    static constexpr double kMaxPollSeconds = 0.010;

    OscPort(int port, const std::wstring& name);
    ~OscPort() override;

    bool IsRunning() override { return running_; }
    Channel* GetChannel(const std::wstring& selector) override;
    void Trigger(double now) override;

    bool Init() { return Start(); }
    bool Start();
    void Stop();
    void Close();
    bool Reset(int port);

    // The poll (GUI thread): applies what the reader queued, for at most kMaxPollSeconds. The
    // datagrams dropped (malformed, or beyond the queue) are counted in the log, at most one line
    // a second.
    void Trigger();
    // The clock of the drop count's log line (seconds); the program clock unless a test sets one.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // Malformed datagrams dropped since the port was made.
    unsigned long GetDroppedCount() const
    {
        return dropped_ + malformedRead_.load(std::memory_order_relaxed);
    }
    // Datagrams read from the socket since the port was made, and those of them dropped because
    // the queue was full.
    unsigned long GetReceivedCount() const { return received_.load(std::memory_order_acquire); }
    unsigned long GetOverflowCount() const { return overflow_.load(std::memory_order_relaxed); }
    // Applies one datagram; false (nothing applied) when it is not a well-formed OSC packet.
    bool TreatPacket(const char* data, std::size_t size);
    void TreatBundle(const osc::ReceivedBundle& bundle);
    void TreatMessage(const osc::ReceivedMessage& message);

    void AddSniffer(OscSniffer& sniffer);
    void RemoveSniffer(OscSniffer& sniffer);

    int GetPort() const { return port_; }
    // Why the last Start failed: another run of the program holds the port (it keeps its OSC
    // input: two runs never share a port), or the socket could not be opened, with the system's
    // error number (EADDRINUSE: another program has the port). The holder is that run's or that
    // program's process id (0 when unknown), and the other program's name (empty when unknown).
    bool IsHeldElsewhere() const { return heldElsewhere_; }
    int GetStartError() const { return startError_; }
    long GetHolder() const { return holder_; }
    const std::string& GetHolderCommand() const { return holderCommand_; }
    // What the port's claim is named by: one per UDP port number, for every run on the machine.
    static std::string ClaimName(int port);
    // The local port the socket is bound to (0 while stopped).
    unsigned GetBoundPort() const;

private:
    void read();
    void stopReader();
    void logDrops();

    std::vector<std::unique_ptr<OscChannel>> channels_; // by pointer: elements never move
    std::recursive_mutex portMutex_;
    // Made and deleted on the GUI thread while no reader runs; read by the reader alone.
    DatagramSocket* socket_ = nullptr; // null while stopped
    // The port number kept from other runs of the program while the socket is open (GUI thread);
    // none for port 0, which the system picks unused.
    std::unique_ptr<InstanceClaim> claim_;
    bool heldElsewhere_ = false;
    int startError_ = 0;
    long holder_ = 0;
    std::string holderCommand_;
    OscChannel* activity_ = nullptr;
    double lastActivitySample_ = -1.0;
    int port_;
    bool messageReceived_ = false;
    bool running_ = false;

    // The reader thread: started by Start, joined by Stop (both GUI thread).
    std::thread reader_;
    std::atomic<bool> stopReader_{false};
    std::unique_ptr<char[]> buffer_; // the receive buffer, kBufferSize bytes; reader thread only
    std::atomic<unsigned long> received_{0};
    std::atomic<unsigned long> malformedRead_{0};
    std::atomic<unsigned long> overflow_{0};
    // Queued datagrams, each a 32-bit length then its bytes: appended by the reader, taken whole
    // by the poll (a leaf lock).
    std::mutex queueMutex_;
    std::vector<char> queued_;
    // Poll state, GUI thread only: the batch being applied and how far.
    std::vector<char> applying_;
    std::size_t applied_ = 0;
    std::function<double()> clock_;
    unsigned long dropped_ = 0;
    unsigned long droppedLogged_ = 0;
    unsigned long overflowLogged_ = 0;
    double lastDropLog_ = -1.0e9;
};
