/*
 * Passes message pointers between two threads through a fixed ring of atomic slots; each side
 * moves only its own index.
 */
#include "Framework/FifoMessenger.h"

// A count of 0 becomes 1, which keeps the modulo below defined.
FifoMessenger::FifoMessenger(unsigned short count) : count_(count ? count : 1)
{
    slots_ = new std::atomic<Message*>[count_];
    for (unsigned short i = 0; i < count_; ++i)
        slots_[i].store(nullptr, std::memory_order_relaxed);
}

FifoMessenger::~FifoMessenger()
{
    delete[] slots_;
}

bool FifoMessenger::PushMessage(Message* message)
{
    if (!message)
        return false;
    std::atomic<Message*>& slot = slots_[writeIndex_];
    if (slot.load(std::memory_order_acquire) != nullptr)
        return false;
    // Pairs with the acquire load in PopMessage: the consumer sees everything written to the
    // message before the push.
    slot.store(message, std::memory_order_release);
    writeIndex_ = static_cast<unsigned short>((writeIndex_ + 1) % count_);
    return true;
}

Message* FifoMessenger::PopMessage()
{
    std::atomic<Message*>& slot = slots_[readIndex_];
    Message* message = slot.load(std::memory_order_acquire);
    if (!message)
        return nullptr;
    slot.store(nullptr, std::memory_order_release);
    readIndex_ = static_cast<unsigned short>((readIndex_ + 1) % count_);
    return message;
}

Message* FifoMessenger::GetFirstMessage()
{
    // Leaves the message in the ring and the index unmoved; for the consumer thread, which owns
    // readIndex_.
    return slots_[readIndex_].load(std::memory_order_acquire);
}
