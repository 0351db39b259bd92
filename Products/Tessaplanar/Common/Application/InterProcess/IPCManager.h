#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Application/InterProcess/TQSharedMemoryData.h"
#include "Framework/ObservableBase.h"
#include "Framework/T_CallbackObserver.h"
#include "Model/RenderLayers/RenderZoneInfo.h"

// Morvane's end of the shared-memory link with the mapping program: opens the segment the mapping
// program made, polls it, copies the canvas and the zone list, announces what changed and writes
// its own process id, connected flag and fullscreen state back. UI thread only.
//
// The segment mutex is only ever try-locked (a busy segment skips that tick). Observers are told
// after the mutex is released. Everything read from the segment is checked before it is used: the
// client maps the object it checked itself and never waits on a segment, whatever it holds (one
// its maker never finished is refused, and removed when no mapping program holds it). Only one
// client of a user holds the link: a segment in use by another live client is left alone.
class IPCManager : public T_CallbackObserver<IPCManager>
{
public:
    class IPCManagerNotifier : public ObservableBase<ObserverSmallVector>
    {
    public:
        class Data : public ObservableData
        {
        public:
            explicit Data(int type_) : type(type_) {}
            int type; // TQ_IPC_DATA::UpdateType
        };
        void Notify(int type)
        {
            Data data(type);
            SetChanged();
            NotifyObservers(&data);
        }
    };

    IPCManager();
    virtual ~IPCManager();
    IPCManager(const IPCManager&) = delete;
    IPCManager& operator=(const IPCManager&) = delete;

    bool Init(bool enable);
    void Enable(bool enable);
    // The poll, on every UI tick, with the time service's time in seconds.
    void MasterTrigger(double& now);
    // Writes the blackout state to the mapping program when connected; a busy segment loses it.
    bool WriteBlackout(bool on);

    // All of these belong to the UI thread.
    double lastReadTime = 0;
    bool enabled = false;
    bool connected = false;
    bool forceFullRead = true;
    std::vector<TQ_IPC_DATA::RenderZoneInfo> zones;
    TQ_IPC_DATA::CanvasInfo canvas;
    IPCManagerNotifier notifier;
    bool clientFullscreen = false;

    // Segment name, for tests that run their own mapping-program stand-in.
    std::string segmentName = TQ_IPC_DATA::kSegmentName;
    // Seconds between two reads.
    static constexpr double kReadInterval = 0.03;

private:
    bool ConnectToMemory();
    bool InitSharedMemVariables();
    void ReadSharedMemory(bool force);
    void ServerStillAliveCheck();
    bool RenderZonesHaveChanged();
    bool copyCanvas();
    void disconnectFromServer();
    void dropSegment();
    // Tries the mutex: Locked (a dead owner's lock taken over, logged), Busy, or Unusable with the
    // reason in `trouble` (also a lock busy for longer than any peer holds it).
    TQ_IPC_DATA::LockResult lock(std::string& trouble);
    // Whether the mutex was taken; neither busy nor unusable.
    bool tryLock();
    // A connected segment whose lock or header cannot be used any more: dropped untouched.
    void dropDamaged(const std::string& why);
    // Each reason is logged once until the next connection or another reason.
    void refuse(const std::string& reason);
    void notReady(const std::string& reason);
    void logOnce(const std::string& text);
    // Maps the segment after checking the object and its maker's mark; false (logged) otherwise.
    bool openSegment();
    // A segment that cannot be used: removed when no mapping program holds it, else waited for.
    void staleOrNotReady(const std::string& why);

    struct Mapping;
    std::unique_ptr<Mapping> segment_;
    TQ_IPC_DATA::SharedConnectionInfo* connectionInfo_ = nullptr;
    TQ_IPC_DATA::Update* update_ = nullptr;
    TQ_IPC_DATA::ClientUpdate* clientUpdate_ = nullptr;
    TQ_IPC_DATA::CanvasInfo* canvasInfo_ = nullptr;
    TQ_IPC_DATA::ZoneVector* zoneVector_ = nullptr;
    std::string lastLogged_;       // logged once until the next change or connection
    bool attemptLogged_ = false;   // the search lines of this run of connection attempts
    uint64_t serverStartTime_ = 0; // of the server's process when the client connected
    double now_ = 0;               // the time of the current poll
    double busySince_ = -1;        // when the lock of the object below was first found busy, or -1
    dev_t busyDevice_ = 0;
    ino_t busyInode_ = 0;
};
