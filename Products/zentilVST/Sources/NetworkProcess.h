#pragma once

#include <atomic>
#include <thread>

#include "Framework/FifoMessenger.h"
#include "SimpleObservable.h"

class ServerController;

class NetworkProcessEvent : public SimpleObservableData
{
public:
    enum Type
    {
        kMidiActivity = 0,
        kConnections = 1,
        kMidiIdle = 2,
    };
    NetworkProcessEvent(int type, int value) : type(type), value(value) {}
    int type;
    int value;
};

// The plug-in's one network thread for the whole host process: serves the stream connections,
// announces the server about once a second, and streams what the audio callback queued.
// Observers (the editor) are called on the network thread.
class NetworkProcess : public SimpleObservable
{
public:
    static constexpr int kFifoSlots = 256;
    static constexpr int kDiscoveryPeriod = 500;
    static constexpr int kMidiLampCycles = 40;

    // Creates the instance and starts its thread on first use (plug-in construction thread).
    static NetworkProcess* Instance();
    static NetworkProcess* Existing() { return instance_; }
    static void DestroyInstance();

    bool StartNetworkCommunicationThread();
    void StopNetworkCommunicationThread();
    int getNbActivesConnections() const { return connections_.load(); }
    // Audio thread: false when the ring is full (the caller keeps the message).
    bool PushMessage(Message* message) { return fifo_.PushMessage(message); }
    void notifMidiGUI();
    void notifMidiStopGUI();

    // "ZentilConnect " followed by the machine's host name.
    static void ZentilVSTGetHostName(char* buffer, int size);

private:
    NetworkProcess();
    ~NetworkProcess() override;
    void networkIdle();
    void notify(int type, int value);

    static NetworkProcess* instance_;

    FifoMessenger fifo_;           // audio thread pushes, network thread pops
    ServerController* controller_; // network thread (and construction/destruction)
    long long timeStamp_ = 0;
    std::atomic<bool> running_{false};
    std::thread thread_;
    int discoveryPeriod_ = kDiscoveryPeriod;
    std::atomic<int> connections_{0};  // written by the network thread
    bool midiLit_ = false;             // network thread
    unsigned short midiCountdown_ = 0; // network thread
};
