#pragma once

#include "Model/TQExternalSource.h"
#include "Model/VisualSources/TQSourcePool.h"

#include <cstdint>
#include <string>

namespace TQ
{

// A server as the Syphon manager found it. The companion names its per-zone servers "_<pid>_<zone
// id>"; other names give 0 and 0.
struct TQSyphonServerDesc
{
    std::string appName;
    std::string serverName;
    std::string uuid;
    std::string objectName; // what a client opens
    int64_t pid = 0;
    uint32_t zoneId = 0;
    // The process that publishes it and its start time, from the object's header.
    int64_t publisherPid = 0;
    uint64_t publisherStartTime = 0;

    // Reads "_%d_%d" from the server name into pid and zoneId (both 0 unless two numbers within
    // the range of int are read).
    void ParseZoneName();
};

// Connection states and errors of an external source.
enum ESyphonState : int32_t
{
    ESyphonState_NotConnected = 0,
    ESyphonState_Connected = 1,
    ESyphonState_Failed = 2, // final
};
enum ESyphonError : int32_t
{
    ESyphonError_None = 0,
    ESyphonError_Failure = 2,
};

// One frame-sharing server of the companion program; not listed (the companion source groups the
// zones). Main thread only.
class TQSyphonSource : public TQExternalSource
{
public:
    TQSyphonSource(const unsigned long& id, const std::wstring& uuid,
                   TQSourcePool::SourceManagementNotifier* notifier);

    bool Init(const TQSyphonServerDesc& desc);
    // Announces a changed connection state to the pool's observers (type 5).
    void Trigger() override;
    TQSourceController* GetSourceController(SSourceControllerParams& params) override;

    // Used by the controller; nothing changes once the state is 2.
    void RecordState(int32_t state, int32_t error);

    const TQSyphonServerDesc& GetDesc() const { return desc_; }
    int32_t GetState() const { return state_; }
    int32_t GetError() const { return error_; }
    bool IsSeen() const { return seen_; }
    void SetSeen(bool seen) { seen_ = seen; }

private:
    uint32_t seenStateCounter_ = 0;
    int32_t announcedState_ = 0;
    int32_t announcedError_ = 0;
    uint32_t stateCounter_ = 0;
    int32_t state_ = 0;
    int32_t error_ = 0;
    TQSyphonServerDesc desc_;
    bool seen_ = true;
    TQSourcePool::SourceManagementNotifier* notifier_;
};

} // namespace TQ
