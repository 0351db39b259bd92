#pragma once

#include "LibBase/Framework/Notifications/Observable.h"
#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include "Application/InterProcess/TQSharedMemoryData.h"
#include "InterProcess/IPCMessageQueue.h"

#include <cstdint>
#include <memory>
#include <string>

class TQSharedMemoryServer;

namespace TQ
{

class EngineAdapter;
class TQApplicationNotifier;
class TQCanvas;
class TQOutputManager;

// The mapping program's end of the link with its companion (Morvane or the media server): owns the
// segment "Tessaplanar_SharedMemory", writes the render zones and canvas size there one update at a
// time, reads the companion's fullscreen and blackout requests and watches whether the companion
// process lives. Qt main thread only; the segment's mutex is the only lock, shared with the client.
//
// Periodic work only tries the mutex (a busy segment skips that step of the tick); the waiting
// writes of initialisation, the full synchronisation and the exit give up after a second, so a hung
// client cannot stop the program. Everything the client may have written is checked before use.
class IPCManager : public T_CallbackObserver<IPCManager>
{
public:
    class IPCManagerNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            int32_t code = 0; // 0: a connection change
            ::TQ_IPC_DATA::ClientUpdate clientUpdate{};
            uint8_t isClientUpdate = 0; // 1: a client update, 0: a connection change
        };
    };

    IPCManager();
    ~IPCManager() override;
    IPCManager(const IPCManager&) = delete;
    IPCManager& operator=(const IPCManager&) = delete;

    // Makes the segment (a stale one is replaced); the application's notifier may be null.
    void Init(TQApplicationNotifier* application);
    // Whether another server of this user serves the segment now: it exists and the one that made
    // it lives (it holds the segment's lock object).
    static bool AnotherServerIsRunning(const std::string& segment);
    void RegisterOutputManager(TQOutputManager* manager);
    void UnregisterOutputManager();
    void RegisterEngineAdapter(EngineAdapter* engine);
    void UnregisterEngineAdapter();
    // One 35 ms tick: the client's alive check, at most one write, the client update, the connection.
    void Trigger();
    // Writes every zone and the canvas size.
    void SyncSharedMemWithCanvasVariables();
    bool IsClientFullScreen() const { return localCanvas_.clientFullscreen != 0; }
    // While set, canvas notifications are ignored (the application loads a mapping).
    void SetMappingLoading(bool loading) { mappingLoading_ = loading; }

    bool IsLinkOpen() const { return linkOpen_; }
    const ::TQ_IPC_DATA::ConnectionInfo& GetConnectionInfo() const { return localConnection_; }
    const ::TQ_IPC_DATA::CanvasInfo& GetLocalCanvas() const { return localCanvas_; }
    const IPCMessageQueue* GetQueue() const { return queue_.get(); }

    IPCManagerNotifier notifier;
    // The segment's name; tests use names of their own.
    std::string segmentName = ::TQ_IPC_DATA::kSegmentName;
    // How long the waiting writes wait for the mutex.
    static constexpr int kLockTimeoutMs = 1000;

private:
    void ConstructSharedMemory();
    void InitSharedMemVariables();
    void ClientStillAliveCheck();
    void WriteDatasToSharedMemory();
    void ReadDatasFromSharedMemory();
    void ReadAndNotifyConnectionInfoFromSharedMemory();
    void CanvasHasChanged(Observable&, ObservableData* data);
    void EngineAdapterHasChanged(Observable&, ObservableData* data);
    void NewMappingLoaded(Observable&, ObservableData* data);

    // Why the segment cannot be used any more (its header or lock written over, or the lock held
    // for longer than any client holds it); empty when it can.
    std::string segmentDamage();
    // Replaces the damaged segment and writes the mapping into the new one.
    void remakeSegment(const std::string& damage);
    // Try-lock of the periodic steps; false when busy or unusable (the latter logged once).
    bool tryLock();
    void unlock();
    void pushZoneList();
    void pushCanvas();
    // Refills the zone vector under the lock; a damaged vector is made anew first.
    void writeZones(const std::vector<::TQ_IPC_DATA::SharedRenderZoneInfo>& zones);
    std::vector<::TQ_IPC_DATA::SharedRenderZoneInfo> canvasZones() const;
    bool clientIsAlive(int64_t pid);

    std::unique_ptr<IPCMessageQueue> queue_;
    TQCanvas* canvas_ = nullptr;
    EngineAdapter* engine_ = nullptr;
    TQApplicationNotifier* application_ = nullptr;
    std::unique_ptr<TQSharedMemoryServer> segment_;
    ::TQ_IPC_DATA::SharedConnectionInfo* connectionInfo_ = nullptr;
    ::TQ_IPC_DATA::Update* update_ = nullptr;
    ::TQ_IPC_DATA::ClientUpdate* clientUpdate_ = nullptr;
    ::TQ_IPC_DATA::CanvasInfo* canvasInfo_ = nullptr;
    ::TQ_IPC_DATA::ConnectionInfo localConnection_;
    ::TQ_IPC_DATA::CanvasInfo localCanvas_{};
    bool linkOpen_ = false;
    bool mappingLoading_ = false;
    bool lockUnusableLogged_ = false;
    bool dataWritten_ = false; // the full synchronisation wrote the mapping into the segment
    int busyTicks_ = 0;        // ticks in a row that found the lock busy
    static constexpr double kTickSeconds = 0.035;
    // The process the client's id named when it was first seen, by its start time: a later process
    // given the same id is not the client.
    int64_t watchedClientPID_ = 0;
    uint64_t watchedClientStart_ = 0;
};

} // namespace TQ
