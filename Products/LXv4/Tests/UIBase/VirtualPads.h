#pragma once

// A MIDI source "Pads" of the virtual MIDI backend behind the "all" input adapter, with a fake
// clock for learn's burst filter (its zero is 10 s). What controls the notes reach (mappings, the
// control tree) must go before the pads do.

#include <cstdint>
#include <memory>

#include "Controllers/MultiMIDIInputAdapter.h"
#include "Framework/TimeService.h"
#include "Midi/VirtualMidi.h"
#include "Services/ControllerService.h"
#include "Services/OSXMidiService.h"
#include "Testing/FakeClock.h"

class VirtualPads
{
public:
    VirtualPads() : clock_(std::make_unique<ScopedFakeClock>())
    {
        clock_->clock->Set(10000);
        T_Singleton<TimeService>::Reset();
        T_Singleton<TimeService>::Instance();
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Virtual);
        source_ = PlatformMidi::VirtualMidi::CreateSource("Pads");
        MidiService::Install(new OSXMidiService);
        MultiMIDIInputAdapter::Instance()->OnPreferencesChanged();
    }
    ~VirtualPads()
    {
        T_Singleton<MultiMIDIInputAdapter>::Reset();
        MidiService::Uninstall();
        PlatformMidi::VirtualMidi::Reset();
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Default);
        T_Singleton<TimeService>::Reset();
        clock_.reset();
    }
    VirtualPads(const VirtualPads&) = delete;
    VirtualPads& operator=(const VirtualPads&) = delete;

    // A note on, drained by the control tick at the given clock time.
    void Note(int note, int atMs)
    {
        clock_->clock->Set(atMs);
        PlatformMidi::VirtualMidi::FeedPacket(source_, {0x90, static_cast<std::uint8_t>(note), 100});
        PlatformMidi::VirtualMidi::Flush();
        ControllerService::Instance()->Trigger(atMs / 1000.0);
    }

    // Its note off.
    void NoteOff(int note, int atMs)
    {
        clock_->clock->Set(atMs);
        PlatformMidi::VirtualMidi::FeedPacket(source_, {0x80, static_cast<std::uint8_t>(note), 0});
        PlatformMidi::VirtualMidi::Flush();
        ControllerService::Instance()->Trigger(atMs / 1000.0);
    }

private:
    std::unique_ptr<ScopedFakeClock> clock_;
    PlatformMidi::UniqueId source_ = 0;
};
