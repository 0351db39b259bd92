#pragma once

#include "LibBase/Framework/Notifications/Observable.h"
#include "Model/VisualSources/TQSource.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace TQ
{

class TQImageSource;

// Sources keyed by id, with one current source; tells its observers when sources come, go, are
// selected or change.
class TQSourcePool
{
public:
    class SourceManagementNotifier : public Observable
    {
    public:
        enum Type : int32_t
        {
            Type_OtherAdded = 0,
            Type_ImageAdded = 1,
            Type_StreamAdded = 2,
            Type_Removed = 3,
            Type_ConnectionState = 5,
            Type_Select = 6,
            Type_ContentChanged = 7,
        };
        class Data : public ObservableData
        {
        public:
            int32_t type = 0;
            uint32_t sourceId = 0;
            std::wstring name;
            int32_t state = 0;
            int32_t error = 0;
        };
    };

    TQSourcePool() = default;
    TQSourcePool(const TQSourcePool&) = delete;
    TQSourcePool& operator=(const TQSourcePool&) = delete;
    virtual ~TQSourcePool();

    virtual bool Init() { return true; }
    virtual void Destroy();
    virtual void Trigger();

    // The pool takes over the caller's reference; an id already present keeps the first source.
    void AddSource(TQSource& source);
    void RemoveSource(const unsigned long& id);
    void RemoveSources(const std::list<unsigned long>& ids);
    void RemoveAllSources();
    void SelectSource(unsigned long id);
    void SelectFirstSource();
    TQSource* GetCurrentSource() const;
    uint32_t GetCurrentSourceId() const { return currentSourceId_; }
    TQSource* GetSource(const Path& path) const;
    TQSource* GetSourceById(unsigned long id) const;
    // The new image source (held by the pool), or null when the file cannot be read.
    TQImageSource* LoadSourceImage(const std::wstring& path);
    const std::map<unsigned long, TQSource*>& GetSources() const { return sources_; }

    static uint32_t GenerateNewID();

    SourceManagementNotifier notifier;

protected:
    void notify(int32_t type, uint32_t id, const std::wstring& name = std::wstring());
    // Releases and forgets the source, notifying its removal; logs an absent id.
    bool takeOut(unsigned long id);

    std::map<unsigned long, TQSource*> sources_;
    uint32_t currentSourceId_ = 0;
    // Shared by every pool and every kind of source; ids are never reused within a run.
    static uint32_t availableID_;
};

// The pool of the output virtual screens' mask images and the groups' test-screen images.
class TQMaskSourcePool : public TQSourcePool
{
};

} // namespace TQ
