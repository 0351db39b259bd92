#pragma once

#include <array>
#include <atomic>
#include <mutex>

class Observable;
class ObservableData;
class Observer;

// A fixed list of observers that an audio callback walks without waiting and without allocating.
// The list is published as one of two fixed arrays switched atomically; Add and Remove (GUI
// thread) build the other array and then wait until no callback still walks the old one, so after
// Remove returns the observer is not called again.
class AudioObserverList
{
public:
    static constexpr int kMaxObservers = 16;

    // Throws std::bad_alloc past kMaxObservers observers.
    void Add(Observer& observer);
    // False when the observer was not in the list.
    bool Remove(Observer& observer);
    int GetCount();
    // The same count read without a lock (audio threads).
    int GetCountNow();

    // Calls every observer in registration order on the calling thread, as notified by `source`.
    void Notify(Observable& source, ObservableData* data);

private:
    using List = std::array<Observer*, kMaxObservers>;
    void publish(const List& list, int count); // under listMutex_
    int enter();                               // the active index, marked in use

    List lists_[2] = {};
    int counts_[2] = {0, 0};
    std::atomic<int> active_{0};
    std::atomic<int> users_[2] = {0, 0};
    std::mutex listMutex_; // GUI side only: serialises Add and Remove
};
