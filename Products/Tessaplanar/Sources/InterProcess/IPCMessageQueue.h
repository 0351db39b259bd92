#pragma once

#include "Application/InterProcess/TQSharedMemoryData.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace TQ
{

// One write waiting for the segment: the update record's first 12 bytes, and what the type needs
// (a canvas record, the zone list, or a zone's new name).
struct IPCMessage
{
    uint8_t pending = 1;
    int32_t type = 0;
    int32_t parameter = 0;
    ::TQ_IPC_DATA::CanvasInfo canvas{};
    std::vector<::TQ_IPC_DATA::SharedRenderZoneInfo> zones;
    std::wstring name;
    uint32_t zoneId = 0;
};

// The writes waiting for the client to consume the previous update, oldest first. A new zone list or
// canvas record replaces the one still waiting; renames and new-mapping notices keep their order.
class IPCMessageQueue
{
public:
    void PushMessage(IPCMessage* message);
    // The oldest message, owned by the caller; null when empty.
    IPCMessage* PopMessage();
    void MergeMessages();
    size_t GetCount() const { return messages_.size(); }
    bool IsEmpty() const { return messages_.empty(); }
    // Types of the waiting messages, oldest first.
    std::vector<int32_t> GetTypes() const;

private:
    std::list<std::unique_ptr<IPCMessage>> messages_;
};

} // namespace TQ
