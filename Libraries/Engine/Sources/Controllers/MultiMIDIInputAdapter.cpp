#include "Controllers/MultiMIDIInputAdapter.h"

#include <algorithm>

#include "Controllers/ChannelMergerAdapter.h"
#include "Services/MidiDevice.h"
#include "Services/MidiService.h"

namespace
{
template <class F> void ForEachInput(F f)
{
    MidiService* service = MidiService::Instance();
    if (!service)
        return;
    I_Iterator<MidiDevice>* it = service->GetMidiInIterator();
    for (; !it->IsDone(); it->Next())
        f(*it->CurrentItem());
    delete it;
}
} // namespace

MultiMIDIInputAdapter::MultiMIDIInputAdapter() : ControllerSource(L"midi", L"all") {}

MultiMIDIInputAdapter::~MultiMIDIInputAdapter()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (ChannelMergerAdapter* m : merged_)
        delete m;
    merged_.clear();
    for (MidiDevice* d : devices_)
    {
        if (!sniffers_.empty())
            d->RemoveSniffer(*this);
        if (d->IsRunning())
        {
            d->Stop();
            d->Close();
        }
    }
}

Channel* MultiMIDIInputAdapter::GetChannel(const std::wstring& selector)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (ChannelMergerAdapter* m : merged_)
        if (selector == m->GetName())
        {
            // Asking again lets changed controller modifiers reach the devices.
            ForEachInput(
                [&](MidiDevice& d)
                {
                    if (d.IsRunning())
                        d.GetChannel(selector);
                });
            return m;
        }
    auto* m = new ChannelMergerAdapter(selector, false);
    ForEachInput(
        [&](MidiDevice& d)
        {
            if (!d.IsRunning())
                return;
            if (Channel* c = d.GetChannel(selector))
                m->AddChannel(*c);
        });
    merged_.push_back(m);
    return m;
}

void MultiMIDIInputAdapter::SetEnabledFilter(EnabledFilter filter)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    enabled_ = std::move(filter);
}

bool MultiMIDIInputAdapter::IsEnabled(MidiDevice& device)
{
    return !enabled_ || enabled_(device);
}

void MultiMIDIInputAdapter::OnPreferencesChanged()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ForEachInput(
        [&](MidiDevice& d)
        {
            const bool enabled = IsEnabled(d);
            if (enabled && !d.IsRunning())
            {
                if (!d.Init() || !d.Start())
                    return;
                if (std::find(devices_.begin(), devices_.end(), &d) == devices_.end())
                    devices_.push_back(&d);
                if (!sniffers_.empty())
                    d.AddSniffer(*this);
                for (ChannelMergerAdapter* m : merged_)
                    if (Channel* c = d.GetChannel(m->GetName()))
                        m->AddChannel(*c);
            }
            else if (!enabled && d.IsRunning())
            {
                for (ChannelMergerAdapter* m : merged_)
                    if (Channel* c = d.GetChannel(m->GetName()))
                        m->RemoveChannel(*c);
                if (!sniffers_.empty())
                    d.RemoveSniffer(*this);
                d.Stop();
                d.Close();
                devices_.erase(std::remove(devices_.begin(), devices_.end(), &d), devices_.end());
            }
        });
}

void MultiMIDIInputAdapter::AddSniffer(MidiSniffer& sniffer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (sniffers_.empty())
        for (MidiDevice* d : devices_)
            if (d->IsRunning())
                d->AddSniffer(*this);
    sniffers_.push_back(&sniffer);
}

void MultiMIDIInputAdapter::RemoveSniffer(MidiSniffer& sniffer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find(sniffers_.begin(), sniffers_.end(), &sniffer);
    if (it == sniffers_.end())
        return;
    sniffers_.erase(it);
    if (sniffers_.empty())
        for (MidiDevice* d : devices_)
            d->RemoveSniffer(*this);
}

void MultiMIDIInputAdapter::OnMidiEvent(MidiEvent& event)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (MidiSniffer* s : sniffers_)
        s->OnMidiEvent(event);
}
