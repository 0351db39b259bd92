#pragma once

#include "Model/VisualSources/TQSourcePool.h"
#include "Persistency/Persistent.h"

#include "Application/InterProcess/TQSharedMemoryData.h"

#include <memory>
#include <string>

namespace TQ::GPU
{
class GPUService;
}

namespace TQ
{

class IPCManager;
class TQExternalSourceManager;
class TQHalcyondeckSourceManager;
class TQOutputManager;
class TQSyphonManager;

// The pictures the mapping can show: image files chosen by the user (saved with the mapping as
// "SOURCE_POOL") and the streams of other programs found by the frame-sharing manager and the
// companion-source manager. Its current source is what the engine feeds to the virtual screens.
// Main thread only.
class TQInputSourcePool : public TQSourcePool, public Persistent
{
public:
    TQInputSourcePool();
    ~TQInputSourcePool() override;

    using TQSourcePool::Init;
    // `companionName` is "Morvane" or "Halcyondeck". A manager that cannot start only disables its
    // kind of source, so this returns true.
    bool Init(TQ::GPU::GPUService* service, TQOutputManager& outputManager, IPCManager& ipcManager,
              std::string companionName);
    void Destroy() override;
    // The sources, then the server scan, then the companion-source manager.
    void Trigger() override;

    // A connection change of the shared-memory server, for the companion-source manager.
    void ipcManagementUpdate(const ::TQ_IPC_DATA::ConnectionInfo& connection);
    // Selects the first companion source; false when there is none.
    bool SelectHalcyondeckSource();

    TQSyphonManager* GetSyphonManager() const { return syphonManager_.get(); }
    TQHalcyondeckSourceManager* GetHalcyondeckSourceManager() const { return halcyondeckManager_.get(); }
    const std::string& GetCompanionName() const { return companionName_; }

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    bool restoreContent(const tinyxml2::XMLElement* element) override;

private:
    TQExternalSourceManager* externalManager_ = nullptr;
    std::unique_ptr<TQSyphonManager> syphonManager_;
    std::unique_ptr<TQHalcyondeckSourceManager> halcyondeckManager_;
    TQOutputManager* outputManager_ = nullptr;
    std::string companionName_;
};

} // namespace TQ
