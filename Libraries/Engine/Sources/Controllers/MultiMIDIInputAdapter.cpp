/*
 * Joins the enabled MIDI inputs into one source by giving each requested selector a merged channel
 * that observes the matching channel of every running input. GetChannel builds these on demand,
 * and OnPreferencesChanged attaches or detaches inputs as they start and stop. Listeners are
 * served through a single registration per device, held only while the listener list is not empty.
 * The mutex is recursive because methods that hold it call others that lock it too.
 */
#include "Controllers/MultiMIDIInputAdapter.h"

#include <algorithm>

#include "Controllers/ChannelMergerAdapter.h"
#include "Framework/Trace.h"
#include "Services/MidiChannel.h"
#include "Services/MidiDevice.h"
#include "Services/MidiService.h"

MultiMIDIInputAdapter::MultiMIDIInputAdapter() : ControllerSource(L"midi", L"all") {}

bool MultiMIDIInputAdapter::Init()
{
    // The inputs play from the start, not only after a change of the preferences.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    OnPreferencesChanged();
    // Logs only inputs the filter leaves off; one that is enabled but fails to start is not
    // reported here.
    MidiService::ForEachInput(
        [&](MidiDevice& d)
        {
            if (!IsEnabled(d))
                Trace::UserLog(__FILE_NAME__, __LINE__,
                               L"MIDI: the input \"%ls\" is turned off in the preferences", d.GetName());
        });
    return true;
}

MultiMIDIInputAdapter::~MultiMIDIInputAdapter()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The merged channels go first: their destructors unregister from the device channels, which
    // must happen before the devices are closed.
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
            MidiService::ForEachInput(
                [&](MidiDevice& d)
                {
                    if (d.IsRunning())
                        d.GetChannel(selector);
                });
            return m;
        }
    // Created even when no running input supplies a channel, so the caller never gets null; inputs
    // started later are attached in OnPreferencesChanged. The merger does not own its sources, but
    // this adapter owns the merger.
    auto* m = new ChannelMergerAdapter(selector, false);
    MidiService::ForEachInput(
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
    // Only stores the filter. Inputs start or stop at the next OnPreferencesChanged.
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
    MidiService::ForEachInput(
        [&](MidiDevice& d)
        {
            const bool enabled = IsEnabled(d);
            if (enabled && !d.IsRunning())
            {
                // A failed input is left out of devices_ and gets no connections. The return
                // leaves only the lambda, not the whole method.
                if (!d.Init() || !d.Start())
                    return;
                if (std::find(devices_.begin(), devices_.end(), &d) == devices_.end())
                    devices_.push_back(&d);
                if (!sniffers_.empty())
                    d.AddSniffer(*this);
                // Channels requested before this input ran gain it as a further source, so
                // pointers already handed out stay valid.
                for (ChannelMergerAdapter* m : merged_)
                    if (Channel* c = d.GetChannel(m->GetName()))
                        m->AddChannel(*c);
            }
            else if (!enabled && d.IsRunning())
            {
                // Detaching comes before Stop and Close, and relies on the device returning the
                // same channel object that was added earlier.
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
    // The test must precede push_back: only the first listener registers the adapter with the
    // devices, as a second registration could deliver events twice.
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
    // Removes one entry, so a listener added twice stays registered once. The devices are released
    // when the last entry goes.
    sniffers_.erase(it);
    if (sniffers_.empty())
        for (MidiDevice* d : devices_)
            d->RemoveSniffer(*this);
}

void MultiMIDIInputAdapter::OnMidiEvent(MidiEvent& event)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Listeners run with the mutex held and must not add or remove listeners from inside the call,
    // since the loop walks the live vector.
    for (MidiSniffer* s : sniffers_)
        s->OnMidiEvent(event);
}

std::wstring MultiMIDIInputAdapter::GetCCChannelFullPath(const std::wstring& name)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // "midi:all:0:cc:7" is cut after the second colon to "0:cc:7", then around "cc" into the
    // prefix "0:" and the suffix ":7". A name without two colons or without "cc" is returned as it
    // is.
    const size_t first = name.find(L':');
    const size_t second = first == std::wstring::npos ? first : name.find(L':', first + 1);
    if (second == std::wstring::npos)
        return name;
    const std::wstring channel = name.substr(second + 1);
    const size_t cc = channel.find(L"cc");
    if (cc == std::wstring::npos)
        return name;
    const std::wstring prefix = channel.substr(0, cc);
    const std::wstring suffix = channel.substr(cc + 2);
    static const wchar_t* const kMarks[] = {L"cc", L"cc+", L"cc+*", L"cc-", L"cc-*", L"cc_", L"cc_*", L"cc*"};
    for (ChannelMergerAdapter* m : merged_)
    {
        const std::wstring& candidate = m->GetName();
        // The length test keeps prefix and suffix from overlapping, so the length of the middle
        // part below cannot wrap around. For "0:cc+*:7" the middle is "cc+*".
        if (candidate.size() < prefix.size() + suffix.size() ||
            candidate.compare(0, prefix.size(), prefix) != 0 ||
            candidate.compare(candidate.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::wstring middle =
            candidate.substr(prefix.size(), candidate.size() - prefix.size() - suffix.size());
        if (std::none_of(std::begin(kMarks), std::end(kMarks),
                         [&](const wchar_t* mark) { return middle == mark; }))
            continue;
        // The first source speaks for the whole merged channel; one without sources is passed
        // over. The iterator belongs to the caller, hence the delete.
        I_Iterator<Channel>* it = m->GetIterator();
        Channel* source = it->IsDone() ? nullptr : it->CurrentItem();
        delete it;
        if (!source)
            continue;
        std::wstring result = L"midi:all:" + prefix + L"cc";
        if (auto* midi = dynamic_cast<MidiChannel*>(source))
        {
            static const wchar_t* const kTypeMarks[] = {L"", L"|", L"+", L"-", L"_", L"="};
            // The marks come from the source's current settings, not from the text of the
            // selector: type 2 with circular set gives "midi:all:0:cc+*:7". Types outside 1 to 5
            // add no mark.
            const int type = midi->GetControllerType();
            if (type > 0 && type < 6)
                result += kTypeMarks[type];
            if (midi->IsCircular())
                result += L"*";
        }
        return result + suffix;
    }
    return name;
}
