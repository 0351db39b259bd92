#pragma once

#include <atomic>

// Base of the messages handed over through a FifoMessenger.
class Message
{
public:
    virtual ~Message() = default;
};

// Lock-free ring between exactly one producer thread and one consumer thread. A slot going from
// null to a message hands it to the consumer; going back to null hands the slot to the producer.
class FifoMessenger
{
public:
    explicit FifoMessenger(unsigned short count);
    ~FifoMessenger();
    FifoMessenger(const FifoMessenger&) = delete;
    FifoMessenger& operator=(const FifoMessenger&) = delete;

    // Producer side: false when the ring is full (the message stays with the caller).
    bool PushMessage(Message* message);
    // Consumer side: the oldest message, now owned by the caller, or null when empty.
    Message* PopMessage();
    Message* GetFirstMessage();
    unsigned short GetCount() const { return count_; }

private:
    std::atomic<Message*>* slots_;
    unsigned short writeIndex_ = 0; // producer only
    unsigned short readIndex_ = 0;  // consumer only
    unsigned short count_;
};
