#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include "Application/InterProcess/TQSharedMemoryData.h"

#include <cstdint>
#include <map>

namespace TQ::GPU
{
class GPUService;
}

namespace TQ
{

class IPCManager;
class TQExternalSourceManager;
class TQHalcyondeckSource;
class TQInputSourcePool;

// Makes the companion source when the companion connects through the shared-memory segment and
// removes it when it goes. Main thread only.
class TQHalcyondeckSourceManager : public T_CallbackObserver<TQHalcyondeckSourceManager>
{
public:
    TQHalcyondeckSourceManager(TQInputSourcePool& pool, IPCManager& ipcManager);
    ~TQHalcyondeckSourceManager() override;

    bool Init(TQ::GPU::GPUService* service, TQExternalSourceManager* externalManager);
    void Trigger() {}
    void Destroy();

    // A connection change of the server (and once at start-up).
    void ipcManagementUpdate(const ::TQ_IPC_DATA::ConnectionInfo& connection);
    // The companion source of the lowest process id with one reference for the caller, or null.
    TQHalcyondeckSource* GetFirstHalcyondeckSource();
    const std::map<uint64_t, TQHalcyondeckSource*>& GetSources() const { return sources_; }

private:
    void updateHalcyondeckSourceList(const ::TQ_IPC_DATA::ConnectionInfo& connection);
    void removeAll();

    std::map<uint64_t, TQHalcyondeckSource*> sources_; // one reference each
    TQInputSourcePool* pool_;
    IPCManager* ipcManager_; // null after Destroy
    TQExternalSourceManager* externalManager_ = nullptr;
};

} // namespace TQ
