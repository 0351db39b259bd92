#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Application/InterProcess/TQSharedMemoryData.h"

// The mapping program's side of the segment: makes it (mode 0600, a stale one removed first),
// constructs the five named objects with a robust mutex and posts updates to the client. Main
// thread of the mapping program; the tests' stand-in of the mapping program uses it too.
class TQSharedMemoryServer
{
public:
    static std::unique_ptr<TQSharedMemoryServer> Create(const std::string& name = TQ_IPC_DATA::kSegmentName);
    ~TQSharedMemoryServer(); // clears the server's flags and removes the segment
    TQSharedMemoryServer(const TQSharedMemoryServer&) = delete;
    TQSharedMemoryServer& operator=(const TQSharedMemoryServer&) = delete;

    // Each takes the segment lock (blocking, as the mapping program's own writes do); false
    // when the lock cannot be had.
    bool SetCanvas(int width, int height, bool engineFullscreen);
    bool SetZones(const std::vector<TQ_IPC_DATA::SharedRenderZoneInfo>& zones);
    bool Post(int type, bool dataReady = true);
    bool SetServerRestarted(bool restarted);
    // Reads the client update and clears its pending byte; false when none was pending.
    bool TakeClientUpdate(TQ_IPC_DATA::ClientUpdate& update, TQ_IPC_DATA::CanvasInfo& canvas);

    TQ_IPC_DATA::SharedConnectionInfo& GetConnectionInfo() { return *connectionInfo_; }
    TQ_IPC_DATA::Update& GetUpdate() { return *update_; }
    boost::interprocess::managed_shared_memory& GetSegment() { return *segment_; }
    bool Lock();
    void Unlock();

    // A zone record from plain values (the name cut to 255 characters).
    static TQ_IPC_DATA::SharedRenderZoneInfo MakeZone(uint32_t id, const std::wstring& name,
                                                      const float (&geometry)[8]);

private:
    TQSharedMemoryServer() = default;

    std::string name_;
    std::unique_ptr<boost::interprocess::managed_shared_memory> segment_;
    TQ_IPC_DATA::SharedConnectionInfo* connectionInfo_ = nullptr;
    TQ_IPC_DATA::Update* update_ = nullptr;
    TQ_IPC_DATA::ClientUpdate* clientUpdate_ = nullptr;
    TQ_IPC_DATA::CanvasInfo* canvasInfo_ = nullptr;
    TQ_IPC_DATA::ZoneVector* zoneVector_ = nullptr;
};
