#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Framework/T_Singleton.h"
#include "Services/ControllerSource.h"
#include "Services/MidiSniffer.h"

class ChannelMergerAdapter;
class MidiDevice;

// The MIDI source "all": one merged channel per selector over every enabled MIDI input.
// GUI thread; its mutex guards the merged channels, the device list and the listeners.
class MultiMIDIInputAdapter : public T_Singleton<MultiMIDIInputAdapter>,
                              public ControllerSource,
                              public MidiSniffer
{
public:
    using EnabledFilter = std::function<bool(MidiDevice&)>;

    MultiMIDIInputAdapter();
    ~MultiMIDIInputAdapter() override;
    // Starts the enabled inputs of the MIDI service and logs those the filter leaves off. Set the
    // filter first: an input the preferences turn off is never opened.
    bool Init();

    bool IsRunning() override { return true; }
    Channel* GetChannel(const std::wstring& selector) override;
    void Trigger(double) override {}

    // Which inputs the preferences enable; every input when no filter is set.
    void SetEnabledFilter(EnabledFilter filter);
    // Starts the enabled inputs that are not running, stops and closes those no longer enabled.
    void OnPreferencesChanged();

    void AddSniffer(MidiSniffer& sniffer);
    void RemoveSniffer(MidiSniffer& sniffer);
    void OnMidiEvent(MidiEvent& event) override;

    // The full address under which a controller-change channel is already used, with its type and
    // circular marks ("midi:all:0:cc+*:7" for "midi:all:0:cc:7"); the name itself when none is.
    std::wstring GetCCChannelFullPath(const std::wstring& name);

private:
    bool IsEnabled(MidiDevice& device);

    std::recursive_mutex mutex_;
    std::vector<ChannelMergerAdapter*> merged_; // owned
    std::vector<MidiDevice*> devices_;          // the inputs this adapter started
    std::vector<MidiSniffer*> sniffers_;
    EnabledFilter enabled_;
};
