/*
 * Queues owned messages first in, first out, and on each push drops the earlier ones that the
 * newest makes obsolete.
 */
#include "InterProcess/IPCMessageQueue.h"

namespace TQ
{

void IPCMessageQueue::PushMessage(IPCMessage* message)
{
    if (!message)
        return;
    messages_.emplace_back(message);
    if (messages_.size() >= 2)
        MergeMessages();
}

IPCMessage* IPCMessageQueue::PopMessage()
{
    if (messages_.empty())
        return nullptr;
    IPCMessage* oldest = messages_.front().release();
    messages_.pop_front();
    return oldest;
}

// Only the newest message's type is compared, which is enough because pushes merge as they go.
// With zone list, rename, zone list waiting, the first list goes and rename, zone list remain.
void IPCMessageQueue::MergeMessages()
{
    if (messages_.empty())
        return;
    const int32_t type = messages_.back()->type;
    if (type != ::TQ_IPC_DATA::UT_RenderZoneList && type != ::TQ_IPC_DATA::UT_CanvasSize)
        return;
    const auto newest = std::prev(messages_.end());
    for (auto it = messages_.begin(); it != newest;)
        it = (*it)->type == type ? messages_.erase(it) : std::next(it);
}

std::vector<int32_t> IPCMessageQueue::GetTypes() const
{
    std::vector<int32_t> types;
    for (const auto& m : messages_)
        types.push_back(m->type);
    return types;
}

} // namespace TQ
