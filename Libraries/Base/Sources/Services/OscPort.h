#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Framework/T_SimpleList.h"
#include "Services/ControllerSource.h"
#include "Services/OscChannel.h"
#include "Services/OscSniffer.h"

class DatagramSocket;

namespace osc
{
class ReceivedBundle;
class ReceivedMessage;
} // namespace osc

// One OSC input port: a controller source of class "osc" over a UDP socket, polled from the
// control tick on the GUI thread. The port mutex (recursive) serialises channel creation, message
// handling and triggering; listeners are called with it held.
class OscPort : public ControllerSource, public T_SimpleList<OscSniffer>
{
public:
    static constexpr unsigned kBufferSize = 65536;
    // A poll reads at most this many datagrams, so a flood cannot hold the control tick; at one
    // poll per 30 ms tick that drains some 34 000 datagrams a second.
    static constexpr int kMaxDatagramsPerPoll = 1024;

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

    // The poll: reads every waiting datagram (up to kMaxDatagramsPerPoll) and applies the
    // well-formed ones; malformed ones are dropped at once and counted in the log, at most one
    // line a second.
    void Trigger();
    // The clock of the drop count's log line (seconds); the program clock unless a test sets one.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // Malformed datagrams dropped since the port was made.
    unsigned long GetDroppedCount() const { return dropped_; }
    // Applies one datagram; false (nothing applied) when it is not a well-formed OSC packet.
    bool TreatPacket(const char* data, std::size_t size);
    void TreatBundle(const osc::ReceivedBundle& bundle);
    void TreatMessage(const osc::ReceivedMessage& message);

    void AddSniffer(OscSniffer& sniffer);
    void RemoveSniffer(OscSniffer& sniffer);

    int GetPort() const { return port_; }
    // The local port the socket is bound to (0 while stopped).
    unsigned GetBoundPort() const;

private:
    std::vector<std::unique_ptr<OscChannel>> channels_; // by pointer: elements never move
    std::recursive_mutex portMutex_;
    DatagramSocket* socket_ = nullptr; // null while stopped
    OscChannel* activity_ = nullptr;
    double lastActivitySample_ = -1.0;
    int port_;
    bool messageReceived_ = false;
    bool running_ = false;
    std::unique_ptr<char[]> buffer_; // the receive buffer, kBufferSize bytes
    // Poll state, GUI thread only.
    std::function<double()> clock_;
    unsigned long dropped_ = 0;
    unsigned long droppedUnlogged_ = 0;
    double lastDropLog_ = -1.0e9;
};
