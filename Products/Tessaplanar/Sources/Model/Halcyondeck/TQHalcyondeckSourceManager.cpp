/*
 * Turns connection reports into sources in the input pool: a connected client gets a new source
 * that is added and selected, and the sources from earlier reports are removed. The map and the
 * pool each hold a reference of their own, so the manager still has to release its one after the
 * pool has removed a source.
 */
#include "Model/Halcyondeck/TQHalcyondeckSourceManager.h"

#include "Model/Halcyondeck/TQHalcyondeckSource.h"
#include "Model/TQInputSourcePool.h"
#include "Model/TQText.h"

#include <string>
#include <vector>

namespace TQ
{

TQHalcyondeckSourceManager::TQHalcyondeckSourceManager(TQInputSourcePool& pool, IPCManager& ipcManager)
    : pool_(&pool), ipcManager_(&ipcManager)
{
}

TQHalcyondeckSourceManager::~TQHalcyondeckSourceManager()
{
    removeAll();
}

bool TQHalcyondeckSourceManager::Init(TQ::GPU::GPUService*, TQExternalSourceManager* externalManager)
{
    externalManager_ = externalManager;
    return true;
}

void TQHalcyondeckSourceManager::Destroy()
{
    // Makes updateHalcyondeckSourceList return early from now on, so no source is added after this
    // removal; the destructor's removeAll then finds an empty map.
    ipcManager_ = nullptr;
    removeAll();
}

void TQHalcyondeckSourceManager::removeAll()
{
    for (auto& [pid, source] : sources_)
    {
        // At exit the pool has let go of its sources first.
        if (pool_ && pool_->GetSources().count(source->GetId()))
            pool_->RemoveSource(source->GetId());
        source->Release();
    }
    sources_.clear();
}

void TQHalcyondeckSourceManager::ipcManagementUpdate(const ::TQ_IPC_DATA::ConnectionInfo& connection)
{
    updateHalcyondeckSourceList(connection);
}

void TQHalcyondeckSourceManager::updateHalcyondeckSourceList(const ::TQ_IPC_DATA::ConnectionInfo& connection)
{
    if (!ipcManager_ || !pool_)
        return;
    for (auto& [pid, source] : sources_)
        source->SetSeen(false);
    std::vector<TQHalcyondeckSource*> gone;
    // Process ids 0 and -1 count as no client: nothing is added, and the sweep below removes every
    // source still held.
    if (connection.clientConnected && connection.clientPID != 0 && connection.clientPID != -1)
    {
        const uint64_t pid = static_cast<uint64_t>(connection.clientPID);
        const std::wstring path = L"halcyondeck@" + std::to_wstring(pid);
        auto* source = new TQHalcyondeckSourceOSX(TQSourcePool::GenerateNewID(), path, &pool_->notifier,
                                                  TQText::DecodeUtf8(pool_->GetCompanionName()));
        source->Init(externalManager_, pid);
        // Each change of the connection replaces the source by a new one: the one of the same
        // process id goes with the others not seen, below.
        if (auto old = sources_.find(pid); old != sources_.end())
            gone.push_back(old->second);
        // If process 500 was held as source A, A is already in gone when the new source B takes
        // its key; the sweep then meets only B, whose seen flag starts true.
        sources_[pid] = source;
        source->AddRef(); // the manager's; the pool takes over the first
        pool_->AddSource(*source);
        pool_->SelectHalcyondeckSource();
    }
    for (auto it = sources_.begin(); it != sources_.end();)
    {
        if (it->second->IsSeen())
        {
            ++it;
            continue;
        }
        gone.push_back(it->second);
        it = sources_.erase(it);
    }
    for (TQHalcyondeckSource* source : gone)
    {
        // The id is read through the manager's reference, so that reference is released last.
        pool_->RemoveSource(source->GetId());
        source->Release();
    }
}

TQHalcyondeckSource* TQHalcyondeckSourceManager::GetFirstHalcyondeckSource()
{
    if (sources_.empty())
        return nullptr;
    TQHalcyondeckSource* first = sources_.begin()->second;
    // This reference is the caller's, who must release it.
    first->AddRef();
    return first;
}

} // namespace TQ
