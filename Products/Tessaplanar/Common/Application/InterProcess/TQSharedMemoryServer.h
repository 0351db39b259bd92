#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Application/InterProcess/TQSharedMemoryData.h"

// The mapping program's side of the segment: makes it and constructs the five named objects with a
// robust mutex. The mapping program's server (IPCManager) owns its segment through one of these; the
// tests' stand-in of the mapping program uses the posting helpers too. Main thread of its process.
//
// Only one server of a user runs at a time: a server holds a write lock on the lock object
// "<name>.lock" for its whole life (the kernel drops it when the process ends, however it ends).
// Whoever gets the lock knows that a segment left under the name is stale and replaces it; the new
// segment is made with O_EXCL and mode 0600, never opened from what was there.
class TQSharedMemoryServer
{
public:
    enum class Refusal
    {
        None,
        AnotherServer, // a live server holds the lock
        NotOurs,       // the segment or its lock object belongs to another user, or is not a plain object
        Failed         // the segment could not be made (the reason says why)
    };

    // Null on failure, with the reason in `why` when given.
    static std::unique_ptr<TQSharedMemoryServer> Create(const std::string& name = TQ_IPC_DATA::kSegmentName,
                                                        Refusal* refusal = nullptr,
                                                        std::string* why = nullptr);
    ~TQSharedMemoryServer(); // clears the server's flags, removes the segment, drops the lock
    TQSharedMemoryServer(const TQSharedMemoryServer&) = delete;
    TQSharedMemoryServer& operator=(const TQSharedMemoryServer&) = delete;

    // Whether a stale segment was found under the name and removed by Create.
    bool ReplacedStaleSegment() const { return replacedStale_; }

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
    TQ_IPC_DATA::ClientUpdate& GetClientUpdate() { return *clientUpdate_; }
    TQ_IPC_DATA::CanvasInfo& GetCanvasInfo() { return *canvasInfo_; }
    TQ_IPC_DATA::ZoneVector& GetZoneVector() { return *zoneVector_; }
    boost::interprocess::managed_shared_memory& GetSegment() { return *segment_; }
    const std::string& GetName() const { return name_; }
    // Waits for the lock, at most `timeoutMs` when it is not negative; a lock whose owner died is
    // taken over and marked consistent.
    bool Lock(int timeoutMs = -1);
    void Unlock();

    // Why the segment cannot be used any more (its maker's mark, the segment manager's header or
    // the lock written over); empty when it can.
    std::string Damage() const;
    // Replaces a damaged segment by a new one in the server's first state, under the same name and
    // with the server's lock kept; false (with the reason) when it cannot be made. The records'
    // addresses change.
    bool Remake(std::string& why);

    // Whether the zone vector is one this process can safely write: its count within its capacity,
    // its elements inside the segment. A peer of this user can write any byte of the segment.
    bool ZoneVectorIsSound() const;
    // Makes the zone vector new and empty in place, leaving whatever it held (which cannot be
    // trusted to be freed) to the segment.
    void ResetZoneVector();

    // A zone record from plain values (the name cut to 255 characters): source width and height,
    // crop x and y, position x and y, render width and height.
    static TQ_IPC_DATA::SharedRenderZoneInfo MakeZone(uint32_t id, const std::wstring& name,
                                                      const int32_t (&geometry)[8]);

private:
    TQSharedMemoryServer() = default;
    // Makes the segment under the draft name "<name>.new" and renames it into place.
    bool makeSegment(Refusal& refusal, std::string& why);
    // Forgets the records and unmaps the segment (the object stays under its name).
    void unmap();

    std::string name_;
    int lockFd_ = -1;
    bool replacedStale_ = false;
    std::unique_ptr<boost::interprocess::managed_shared_memory> segment_;
    TQ_IPC_DATA::SharedConnectionInfo* connectionInfo_ = nullptr;
    TQ_IPC_DATA::Update* update_ = nullptr;
    TQ_IPC_DATA::ClientUpdate* clientUpdate_ = nullptr;
    TQ_IPC_DATA::CanvasInfo* canvasInfo_ = nullptr;
    TQ_IPC_DATA::ZoneVector* zoneVector_ = nullptr;
};
