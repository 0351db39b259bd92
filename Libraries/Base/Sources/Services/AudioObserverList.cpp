#include "Services/AudioObserverList.h"

#include <new>
#include <thread>

#include "Framework/Observer.h"

void AudioObserverList::publish(const List& list, int count)
{
    int old = active_.load();
    int next = 1 - old;
    // The spare array may still be walked by a callback that picked it up before the last switch.
    while (users_[next].load() != 0)
        std::this_thread::yield();
    lists_[next] = list;
    counts_[next] = count;
    // Sequentially consistent: the store must be seen before the wait below reads the old
    // array's users, or a callback that picked up the old index could still be walking it.
    active_.store(next);
    while (users_[old].load() != 0)
        std::this_thread::yield();
}

void AudioObserverList::Add(Observer& observer)
{
    std::lock_guard<std::mutex> lock(listMutex_);
    int current = active_.load();
    int count = counts_[current];
    if (count >= kMaxObservers)
        throw std::bad_alloc();
    List list = lists_[current];
    list[static_cast<std::size_t>(count)] = &observer;
    publish(list, count + 1);
}

bool AudioObserverList::Remove(Observer& observer)
{
    std::lock_guard<std::mutex> lock(listMutex_);
    int current = active_.load();
    int count = counts_[current];
    List list = {};
    int kept = 0;
    bool removed = false;
    for (int i = 0; i < count; ++i)
    {
        if (!removed && lists_[current][static_cast<std::size_t>(i)] == &observer)
        {
            removed = true;
            continue;
        }
        list[static_cast<std::size_t>(kept++)] = lists_[current][static_cast<std::size_t>(i)];
    }
    if (removed)
        publish(list, kept);
    return removed;
}

int AudioObserverList::GetCount()
{
    std::lock_guard<std::mutex> lock(listMutex_);
    return counts_[active_.load()];
}

int AudioObserverList::enter()
{
    for (;;)
    {
        int index = active_.load();
        users_[index].fetch_add(1);
        if (active_.load() == index)
            return index;
        users_[index].fetch_sub(1);
    }
}

int AudioObserverList::GetCountNow()
{
    int index = enter();
    int count = counts_[index];
    users_[index].fetch_sub(1);
    return count;
}

void AudioObserverList::Notify(Observable& source, ObservableData* data)
{
    int index = enter();
    const List& list = lists_[index];
    int count = counts_[index];
    for (int i = 0; i < count; ++i)
        list[static_cast<std::size_t>(i)]->CheckedObserverUpdate(source, data);
    users_[index].fetch_sub(1);
}
