#pragma once

#include "ThreadMessage/ThreadMessage.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace TQ
{

// The engine's inbox: a fixed ring of message slots filled between frames and emptied at the start
// of each frame. Non-mergeable messages go out in arrival order, then the newest mergeable one of
// each category and type, in key order. Main thread only; no lock.
class ThreadMessageQueue
{
public:
    explicit ThreadMessageQueue(unsigned short slotCount);
    ~ThreadMessageQueue();
    ThreadMessageQueue(const ThreadMessageQueue&) = delete;
    ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

    // Takes over the caller's reference; a full ring releases the new message and answers false.
    bool PushMessage(ThreadMessage& message);
    // The oldest message with its reference, or null.
    ThreadMessage* PopMessage();
    void DispatchMessages();
    void DiscardAllMessages();
    void AddMessageDispatcher(unsigned int category, ThreadMessageDispatcher& dispatcher);
    void RemoveMessageDispatcher(ThreadMessageDispatcher& dispatcher);

    size_t GetQueuedCount() const;

private:
    void dispatch(ThreadMessage& message);

    std::vector<ThreadMessage*> slots_; // each filled slot holds one reference
    uint32_t writeIndex_ = 0;
    uint32_t readIndex_ = 0;
    uint16_t slotCount_;
    // Registration order within a category is kept: std::multimap appends equal keys at the end.
    std::multimap<uint16_t, ThreadMessageDispatcher*> dispatchers_;
    std::map<uint32_t, ThreadMessage*> pendingMerges_; // newest mergeable per key, or null
};

} // namespace TQ
