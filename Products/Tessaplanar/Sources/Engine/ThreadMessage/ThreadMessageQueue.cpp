/*
 * Passes messages from sender to receivers through a ring where a null slot means free, so full
 * and empty cannot be confused. A message's reference moves from its slot either straight to
 * dispatch or into pendingMerges_, and is released after the receivers have run. Dispatchers are
 * held as raw pointers and not owned, so one must be removed before it is destroyed.
 */
#include "ThreadMessage/ThreadMessageQueue.h"

#include "LibBase/System/Debug/TQLog.h"
#include "GPU/Renderer/GPUObject.h"

namespace TQ
{

// At least one slot, or the index wrap would divide by zero.
ThreadMessageQueue::ThreadMessageQueue(unsigned short slotCount)
    : slots_(slotCount ? slotCount : 1, nullptr), slotCount_(slotCount ? slotCount : 1)
{
}

ThreadMessageQueue::~ThreadMessageQueue()
{
    for (ThreadMessage*& m : slots_)
        TQ::GPU::ReleaseReference(m);
    for (auto& [key, m] : pendingMerges_)
        if (m)
            m->Release();
}

bool ThreadMessageQueue::PushMessage(ThreadMessage& message)
{
    // With four slots, a fifth push finds the oldest message still in slot 0. The release may
    // delete the new message, so the caller must not touch it after false.
    if (slots_[writeIndex_])
    {
        message.Release();
        return false;
    }
    slots_[writeIndex_] = &message;
    writeIndex_ = (writeIndex_ + 1) % slotCount_;
    return true;
}

ThreadMessage* ThreadMessageQueue::PopMessage()
{
    ThreadMessage* m = slots_[readIndex_];
    if (!m)
        return nullptr;
    slots_[readIndex_] = nullptr;
    readIndex_ = (readIndex_ + 1) % slotCount_;
    return m;
}

size_t ThreadMessageQueue::GetQueuedCount() const
{
    size_t n = 0;
    for (ThreadMessage* m : slots_)
        n += m != nullptr;
    return n;
}

void ThreadMessageQueue::dispatch(ThreadMessage& message)
{
    const uint16_t category = static_cast<uint16_t>(message.category & 0xffff);
    // A receiver may register or remove dispatchers while it handles a message: walk a copy.
    std::vector<ThreadMessageDispatcher*> receivers;
    for (auto [it, end] = dispatchers_.equal_range(category); it != end; ++it)
        receivers.push_back(it->second);
    for (ThreadMessageDispatcher* d : receivers)
        d->DispatchMessage(&message);
}

namespace
{
// The queue's reference to a message on its way out, released also when a receiver throws.
struct Dispatched
{
    ThreadMessage* message;
    ~Dispatched() { message->Release(); }
};
} // namespace

void ThreadMessageQueue::DispatchMessages()
{
    // A message pushed by a receiver during this loop is still popped in the same call.
    while (ThreadMessage* m = PopMessage())
    {
        if (!m->mergeable)
        {
            Dispatched out{m};
            dispatch(*m);
            continue;
        }
        // The first message of a key creates a null entry, which stays in the map for reuse.
        ThreadMessage*& kept = pendingMerges_[m->MergeKey()];
        if (kept)
            kept->Release();
        kept = m;
    }
    for (auto& [key, m] : pendingMerges_)
    {
        if (!m)
            continue;
        Dispatched out{m};
        // Cleared before dispatch so that a throwing receiver, or one that discards all messages,
        // cannot lead to a second release.
        m = nullptr;
        dispatch(*out.message);
    }
}

void ThreadMessageQueue::DiscardAllMessages()
{
    // Popping also brings readIndex_ level with writeIndex_, so the ring stays usable.
    while (ThreadMessage* m = PopMessage())
        m->Release();
    for (auto& [key, m] : pendingMerges_)
        TQ::GPU::ReleaseReference(m);
}

void ThreadMessageQueue::AddMessageDispatcher(unsigned int category, ThreadMessageDispatcher& dispatcher)
{
    const uint16_t c = static_cast<uint16_t>(category);
    for (auto [it, end] = dispatchers_.equal_range(c); it != end; ++it)
        if (it->second == &dispatcher)
        {
            TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"Thread Message Dispatcher with Id: pMessageDispatcher->GetCategoryId() already "
                           L"in the list");
            return;
        }
    dispatchers_.emplace(c, &dispatcher);
}

void ThreadMessageQueue::RemoveMessageDispatcher(ThreadMessageDispatcher& dispatcher)
{
    bool found = false;
    // Goes on after a match because a dispatcher may be registered under several categories.
    for (auto it = dispatchers_.begin(); it != dispatchers_.end();)
        if (it->second == &dispatcher)
        {
            it = dispatchers_.erase(it);
            found = true;
        }
        else
            ++it;
    if (!found)
        TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Thread Message Dispatcher not found in the list! Unable to remove");
}

} // namespace TQ
