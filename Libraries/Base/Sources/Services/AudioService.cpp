/*
 * Keeps audio observers both in the list that callbacks walk and in the base class registration,
 * and filters input samples in place. AudioServiceRegistration ties an observer to the service
 * that was installed when it was added.
 */
#include "Services/AudioService.h"

#include "Services/AudioServiceEvent.h"

AudioService::AudioService() = default;
AudioService::~AudioService() = default;

void AudioService::AddObserver(Observer& observer)
{
    observers_.Add(observer);
    RegisterObserver(observer);
}

void AudioService::RemoveObserver(Observer& observer)
{
    if (observers_.Remove(observer))
        UnregisterObserver(observer);
}

int AudioService::GetObserverCount()
{
    return observers_.GetCount();
}

void AudioService::NotifyAudioObservers(AudioServiceEvent& event)
{
    observers_.Notify(*this, &event);
}

void AudioService::FilterInput(std::int16_t* samples, int count)
{
    float gain = inputGain_.load(std::memory_order_relaxed);
    float dc = dcEstimate_;
    for (int i = 0; i < count; ++i)
    {
        float x = samples[i];
        // The mean moves by a ten-thousandth of the gap per sample, so it follows a steady offset
        // but hardly touches the sound: a first sample of 1000 moves it from 0 to 0.1.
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

bool AudioServiceRegistration::Add(Observer& observer)
{
    if (registered_)
        return true;
    const std::shared_ptr<AudioService>& installed = AudioService::instance_();
    if (!installed)
        return false;
    installed->AddObserver(observer);
    service_ = installed;
    registered_ = true;
    return true;
}

void AudioServiceRegistration::Remove(Observer& observer)
{
    if (!registered_)
        return;
    registered_ = false;
    // lock() gives null once the service is freed, and otherwise keeps it alive during the call.
    if (std::shared_ptr<AudioService> service = service_.lock())
        service->RemoveObserver(observer);
    service_.reset();
}
