/*
 * Keeps the program's picture sources by id, tracks the current one and tells observers about
 * additions, removals and selection. The pool owns one reference to each stored source, taken over
 * from whoever adds it, while lookups hand out borrowed pointers. Removal takes the entry out of
 * the map before releasing it and notifying, so observers no longer find it.
 */
#include "Model/VisualSources/TQSourcePool.h"

#include "LibBase/System/Debug/TQLog.h"
#include "Model/VisualSources/TQImageSource.h"

namespace TQ
{

// Static, so ids are unique across all pools and are not reused when a source is removed.
uint32_t TQSourcePool::availableID_ = 0;

TQSourcePool::~TQSourcePool()
{
    Destroy();
}

uint32_t TQSourcePool::GenerateNewID()
{
    return availableID_++;
}

void TQSourcePool::notify(int32_t type, uint32_t id, const std::wstring& name)
{
    SourceManagementNotifier::Data d;
    d.type = type;
    d.sourceId = id;
    d.name = name;
    notifier.NotifyObservers(&d);
}

// Releases everything without notifying, unlike RemoveAllSources.
void TQSourcePool::Destroy()
{
    for (auto& entry : sources_)
        if (entry.second)
        {
            entry.second->Release();
            entry.second = nullptr;
        }
    sources_.clear();
}

void TQSourcePool::Trigger()
{
    for (auto& entry : sources_)
        if (entry.second)
            entry.second->Trigger();
}

// Takes over the caller's reference. If the id is already present that reference is released,
// which may delete the source, and the stored one stays.
void TQSourcePool::AddSource(TQSource& source)
{
    if (sources_.count(source.GetId()))
    {
        source.Release();
        return;
    }
    sources_[source.GetId()] = &source;
    // Unlisted sources are stored and can be looked up, but their arrival is not announced.
    if (!source.IsListed())
        return;
    const ESOURCE_TYPE kind = source.GetKind();
    const int32_t type = kind == ESOURCE_TYPE_IMAGE ? SourceManagementNotifier::Type_ImageAdded
                         : (kind == 2 || kind == ESOURCE_TYPE_SYPHON)
                             ? SourceManagementNotifier::Type_StreamAdded
                             : SourceManagementNotifier::Type_OtherAdded;
    notify(type, static_cast<uint32_t>(source.GetId()), source.GetPath().GetName());
}

// Returns false, after logging, when the id is unknown; no record is sent in that case.
bool TQSourcePool::takeOut(unsigned long id)
{
    auto it = sources_.find(id);
    if (it == sources_.end())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Error in removeSource : no such source in the list");
        return false;
    }
    TQSource* s = it->second;
    sources_.erase(it);
    if (s)
        s->Release();
    notify(SourceManagementNotifier::Type_Removed, static_cast<uint32_t>(id));
    return true;
}

void TQSourcePool::RemoveSource(const unsigned long& id)
{
    if (takeOut(id) && id == currentSourceId_)
        SelectFirstSource();
}

void TQSourcePool::RemoveSources(const std::list<unsigned long>& ids)
{
    for (unsigned long id : ids)
        takeOut(id);
}

void TQSourcePool::RemoveAllSources()
{
    if (sources_.empty())
        return;
    bool currentRemoved = false;
    // The first entry is fetched afresh on each pass, so an observer that changes the map during a
    // notification cannot leave a stale iterator behind.
    while (!sources_.empty())
    {
        auto it = sources_.begin();
        const unsigned long id = it->first;
        TQSource* s = it->second;
        sources_.erase(it);
        if (s)
            s->Release();
        currentRemoved |= id == currentSourceId_;
        notify(SourceManagementNotifier::Type_Removed, static_cast<uint32_t>(id));
    }
    // Done once after the loop, so the selection does not hop through sources that are about to
    // go.
    if (currentRemoved)
        SelectFirstSource();
}

// The id is not checked against the map; for an unknown one GetCurrentSource returns null.
void TQSourcePool::SelectSource(unsigned long id)
{
    currentSourceId_ = static_cast<uint32_t>(id);
    notify(SourceManagementNotifier::Type_Select, currentSourceId_);
}

// Takes the first listed source in map order. With none, 0xFFFFFFFF is stored, and the selection
// record is sent all the same.
void TQSourcePool::SelectFirstSource()
{
    currentSourceId_ = 0xFFFFFFFFu;
    for (const auto& entry : sources_)
        if (entry.second && entry.second->IsListed())
        {
            currentSourceId_ = static_cast<uint32_t>(entry.first);
            break;
        }
    notify(SourceManagementNotifier::Type_Select, currentSourceId_);
}

TQSource* TQSourcePool::GetCurrentSource() const
{
    return GetSourceById(currentSourceId_);
}

TQSource* TQSourcePool::GetSourceById(unsigned long id) const
{
    auto it = sources_.find(id);
    return it == sources_.end() ? nullptr : it->second;
}

// Returns the first match as a borrowed pointer; no reference is added.
TQSource* TQSourcePool::GetSource(const Path& path) const
{
    for (const auto& entry : sources_)
        if (entry.second && entry.second->GetPath() == path)
            return entry.second;
    return nullptr;
}

// A picture already loaded from this path is removed first, so the file is read again under a new
// id. If loading then fails, the earlier source is already gone and null is returned.
TQImageSource* TQSourcePool::LoadSourceImage(const std::wstring& path)
{
    if (TQSource* existing = GetSource(Path(path)))
        RemoveSource(existing->GetId());
    auto* source = new TQImageSource(GenerateNewID(), path);
    if (!source->Init())
    {
        // The only reference is the one from construction, so this destroys and deletes the
        // source.
        source->Release();
        return nullptr;
    }
    AddSource(*source);
    notify(SourceManagementNotifier::Type_Select, static_cast<uint32_t>(source->GetId()));
    return source;
}

} // namespace TQ
