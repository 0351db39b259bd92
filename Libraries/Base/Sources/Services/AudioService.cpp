#include "Services/AudioService.h"

#include <new>
#include <thread>

#include "Services/AudioServiceEvent.h"

AudioService::AudioService() = default;
AudioService::~AudioService() = default;

void AudioService::Publish(const ObserverList& list, int count)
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

void AudioService::AddObserver(Observer& observer)
{
    std::lock_guard<std::mutex> lock(listMutex_);
    int current = active_.load();
    int count = counts_[current];
    if (count >= kMaxObservers)
        throw std::bad_alloc();
    ObserverList list = lists_[current];
    list[count] = &observer;
    RegisterObserver(observer);
    Publish(list, count + 1);
}

void AudioService::RemoveObserver(Observer& observer)
{
    std::lock_guard<std::mutex> lock(listMutex_);
    int current = active_.load();
    int count = counts_[current];
    ObserverList list = {};
    int kept = 0;
    bool removed = false;
    for (int i = 0; i < count; ++i)
    {
        if (!removed && lists_[current][i] == &observer)
        {
            removed = true;
            continue;
        }
        list[kept++] = lists_[current][i];
    }
    if (!removed)
        return;
    UnregisterObserver(observer);
    Publish(list, kept);
}

int AudioService::GetObserverCount()
{
    std::lock_guard<std::mutex> lock(listMutex_);
    return counts_[active_.load()];
}

void AudioService::NotifyAudioObservers(AudioServiceEvent& event)
{
    int index;
    for (;;)
    {
        index = active_.load();
        users_[index].fetch_add(1);
        if (active_.load() == index)
            break;
        users_[index].fetch_sub(1);
    }
    const ObserverList& list = lists_[index];
    int count = counts_[index];
    for (int i = 0; i < count; ++i)
        list[i]->CheckedObserverUpdate(*this, &event);
    users_[index].fetch_sub(1);
}

void AudioService::FilterInput(std::int16_t* samples, int count)
{
    float gain = inputGain_.load(std::memory_order_relaxed);
    float dc = dcEstimate_;
    for (int i = 0; i < count; ++i)
    {
        float x = samples[i];
        dc = 0.9999f * dc + 0.0001f * x;
        float y = (x - dc) * gain;
        if (y > 32767.0f)
            y = 32767.0f;
        else if (y < -32767.0f)
            y = -32767.0f;
        samples[i] = static_cast<std::int16_t>(y);
    }
    dcEstimate_ = dc;
}
