#pragma once

#include "Model/VisualSources/TQSourcePool.h"

#include <cstdint>
#include <map>
#include <string>

namespace TQ
{

class TQExternalSourceManager;
class TQSyphonManager;
class TQSyphonSource;

// One render zone of the companion: the frame-sharing source that carries its picture.
class TQHalcyondeckSourceVirtScreenSource
{
public:
    explicit TQHalcyondeckSourceVirtScreenSource(TQSyphonSource* source); // takes a reference
    TQHalcyondeckSourceVirtScreenSource(const TQHalcyondeckSourceVirtScreenSource&) = delete;
    TQHalcyondeckSourceVirtScreenSource& operator=(const TQHalcyondeckSourceVirtScreenSource&) = delete;
    virtual ~TQHalcyondeckSourceVirtScreenSource();
    // Releases the frame-sharing source.
    virtual void Destroy();
    // Holds `source` in place of the one held.
    void Replace(TQSyphonSource* source);

    TQSyphonSource* source = nullptr; // one reference
    bool seen = true;
};

// The connected companion program as one listed source (kind 4) with one sub-source per render
// zone; the engine draws each sampling virtual screen from the sub-source of its zone. Its path is
// "halcyondeck@<client pid>". Main thread only.
class TQHalcyondeckSource : public TQSource
{
public:
    using SubSources = std::map<uint32_t, TQHalcyondeckSourceVirtScreenSource*>;

    TQHalcyondeckSource(const unsigned long& id, const std::wstring& path,
                        TQSourcePool::SourceManagementNotifier* notifier, const std::wstring& name);
    ~TQHalcyondeckSource() override;

    void Destroy() override;
    // The engine asks for the zones' controllers instead.
    TQSourceController* GetSourceController(SSourceControllerParams&) override { return nullptr; }
    void Print() override;
    virtual bool Init(TQExternalSourceManager* manager, unsigned long long pid);

    SubSources::const_iterator GetVirtScreenSourceControllerBegin() const { return subSources_.begin(); }
    SubSources::const_iterator GetVirtScreenSourceControllerEnd() const { return subSources_.end(); }
    // The controller of that zone's frame-sharing source (one reference for the caller) with its
    // zone id, or null with zoneId 0xFFFFFFFF.
    TQSourceController* GetVirtScreenSourceController(SubSources::const_iterator it,
                                                      SSourceControllerParams& params, unsigned& zoneId);

    int64_t GetClientPID() const { return clientPID_; }
    bool IsSeen() const { return seen_; }
    void SetSeen(bool seen) { seen_ = seen; }
    const SubSources& GetSubSources() const { return subSources_; }

protected:
    TQExternalSourceManager* manager_ = nullptr;
    SubSources subSources_; // owned
    int64_t clientPID_ = -1;
    bool seen_ = true;
    TQSourcePool::SourceManagementNotifier* notifier_;
};

// The companion source over frame sharing: its sub-sources follow the companion's per-zone servers
// ("_<pid>_<zone id>") as the Syphon manager finds them.
class TQHalcyondeckSourceOSX : public TQHalcyondeckSource
{
public:
    using TQHalcyondeckSource::TQHalcyondeckSource;

    bool Init(TQExternalSourceManager* manager, unsigned long long pid) override;
    // Follows the servers within one tick of the scan that saw them change.
    void Trigger() override;
    void Destroy() override;

private:
    void updateExternalSource();

    TQSyphonManager* syphonManager_ = nullptr;
    int32_t seenChangeCounter_ = -1;
};

} // namespace TQ
