/*
 * Keeps one reference-counted Syphon source per zone of a client process and hands out their
 * controllers by map iterator. Init stores the manager and process id and does a first scan;
 * Trigger scans again once the manager's change counter differs from the one last seen. A scan
 * adds, swaps and deletes sub-sources, then sends a single content notification if the set
 * changed. The map owns its sub-sources through raw pointers, so each erase is paired with a
 * delete.
 */
#include "Model/Halcyondeck/TQHalcyondeckSource.h"

#include "LibBase/System/Debug/TQLog.h"
#include "Model/Syphon/TQSyphonManager.h"
#include "Model/Syphon/TQSyphonSource.h"

namespace TQ
{

TQHalcyondeckSourceVirtScreenSource::TQHalcyondeckSourceVirtScreenSource(TQSyphonSource* s) : source(s)
{
    if (source)
        source->AddRef();
}

TQHalcyondeckSourceVirtScreenSource::~TQHalcyondeckSourceVirtScreenSource()
{
    TQHalcyondeckSourceVirtScreenSource::Destroy();
}

void TQHalcyondeckSourceVirtScreenSource::Destroy()
{
    // The field is cleared before the release, so a second call, such as the destructor's after an
    // explicit Destroy, releases nothing.
    TQSyphonSource* s = source;
    source = nullptr;
    if (s)
        s->Release();
}

void TQHalcyondeckSourceVirtScreenSource::Replace(TQSyphonSource* next)
{
    // Taking the new reference first keeps the object alive when next is the source already held
    // and this is its last reference.
    if (next)
        next->AddRef();
    Destroy();
    source = next;
}

TQHalcyondeckSource::TQHalcyondeckSource(const unsigned long& id, const std::wstring& path,
                                         TQSourcePool::SourceManagementNotifier* notifier,
                                         const std::wstring& name)
    : TQSource(id, ESOURCE_TYPE_HALCYONDECK, path), notifier_(notifier)
{
    name_ = name;
}

TQHalcyondeckSource::~TQHalcyondeckSource()
{
    for (auto& [zone, sub] : subSources_)
        delete sub;
}

void TQHalcyondeckSource::Destroy()
{
    manager_ = nullptr;
    TQSource::Destroy();
}

void TQHalcyondeckSource::Print()
{
    TQLog::UserLog(__FILE__, __LINE__, L"Info: TQSource: %d: %ls %d", static_cast<int>(id_), name_.c_str(),
                   static_cast<int>(clientPID_));
}

bool TQHalcyondeckSource::Init(TQExternalSourceManager* manager, unsigned long long pid)
{
    manager_ = manager;
    clientPID_ = static_cast<int64_t>(pid);
    return TQSource::Init();
}

TQSourceController* TQHalcyondeckSource::GetVirtScreenSourceController(SubSources::const_iterator it,
                                                                       SSourceControllerParams& params,
                                                                       unsigned& zoneId)
{
    // The iterator must come from this object's current map; a scan that erases its zone
    // invalidates it.
    zoneId = 0xFFFFFFFFu;
    if (it == subSources_.end() || !it->second || !it->second->source)
        return nullptr;
    zoneId = it->first;
    return it->second->source->GetSourceController(params);
}

bool TQHalcyondeckSourceOSX::Init(TQExternalSourceManager* manager, unsigned long long pid)
{
    TQHalcyondeckSource::Init(manager, pid);
    // Null for a manager of another type; the scans then return at once and no zones appear.
    syphonManager_ = dynamic_cast<TQSyphonManager*>(manager);
    updateExternalSource();
    return true;
}

void TQHalcyondeckSourceOSX::Trigger()
{
    if (syphonManager_ && syphonManager_->GetChangeCounter() != seenChangeCounter_)
        updateExternalSource();
}

void TQHalcyondeckSourceOSX::updateExternalSource()
{
    if (!syphonManager_)
        return;
    seenChangeCounter_ = syphonManager_->GetChangeCounter();
    std::map<unsigned int, TQSyphonSource*> zones;
    syphonManager_->GetVirtualScreenSyphonSourceWithPID(static_cast<unsigned long long>(clientPID_), zones);
    // Mark and sweep: entries still unmarked after the next loop are deleted, while new ones start
    // out marked. Holding zones 1 and 2 when the scan finds 2 and 3 adds 3, keeps 2 and deletes 1.
    for (auto& [zone, sub] : subSources_)
        sub->seen = false;
    bool changed = false;
    for (auto& [zone, syphon] : zones)
    {
        auto it = subSources_.find(zone);
        if (it == subSources_.end())
        {
            subSources_[zone] = new TQHalcyondeckSourceVirtScreenSource(syphon);
            changed = true;
            continue;
        }
        it->second->seen = true;
        if (it->second->source != syphon)
        {
            it->second->Replace(syphon);
            changed = true;
        }
    }
    for (auto it = subSources_.begin(); it != subSources_.end();)
    {
        if (it->second->seen)
        {
            ++it;
            continue;
        }
        delete it->second; // releases its frame-sharing source
        it = subSources_.erase(it);
        changed = true;
    }
    if (changed && notifier_)
    {
        TQSourcePool::SourceManagementNotifier::Data data;
        data.type = TQSourcePool::SourceManagementNotifier::Type_ContentChanged;
        data.sourceId = static_cast<uint32_t>(id_);
        notifier_->NotifyObservers(&data);
    }
}

void TQHalcyondeckSourceOSX::Destroy()
{
    for (auto& [zone, sub] : subSources_)
        delete sub;
    // The base destructor deletes whatever the map still holds, so the deleted pointers must not
    // stay in it.
    subSources_.clear();
    syphonManager_ = nullptr;
    TQHalcyondeckSource::Destroy();
}

} // namespace TQ
