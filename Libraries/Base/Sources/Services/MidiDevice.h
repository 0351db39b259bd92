#pragma once

#include <mutex>
#include <string>

#include "Framework/T_SimpleList.h"
#include "Services/ControllerSource.h"
#include "Services/MidiChannel.h"
#include "Services/MidiEvent.h"
#include "Services/MidiReceptor.h"
#include "Services/MidiSniffer.h"
#include "Services/T_Stack.h"

// The abstract MIDI input device: input threads queue events, the control tick drains them into
// channels on the GUI thread. Channels live in fixed tables indexed by MIDI channel and number.
// Lock order: device mutex, then the queue's own mutex.
class MidiDevice : public ControllerSource,
                   public T_Stack<MidiEvent>,
                   public T_SimpleList<MidiReceptor>,
                   public T_SimpleList<MidiSniffer>
{
public:
    // Events a device keeps while nobody drains it; beyond that the oldest are dropped.
    static constexpr int kMaxQueuedEvents = 4096;

    explicit MidiDevice(const std::wstring& name);
    ~MidiDevice() override;

    bool IsRunning() override { return running_; }
    Channel* GetChannel(const std::wstring& selector) override;
    void Trigger(double now) override;

    virtual bool Init() = 0;
    virtual void Close() = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActivated() { return activated_; }
    virtual void setActive(bool active) { activated_ = active; }

    // Any thread. Takes ownership of the event.
    void QueueEvent(MidiEvent& event);
    // Input thread: a complete system-exclusive message to every receptor, now.
    void ProcessLongMessage(void* data, int length);

    void AddReceptor(MidiReceptor& receptor);
    void RemoveReceptor(MidiReceptor& receptor);
    void AddSniffer(MidiSniffer& sniffer);
    void RemoveSniffer(MidiSniffer& sniffer);

    void treatCC(MidiChannel* channel, int value, bool high);
    void treatNoteOn(MidiChannel* channel, int velocity);
    void treatNoteOff(MidiChannel* channel);

    int GetQueuedEventCount() { return T_Stack<MidiEvent>::GetCount(); }

protected:
    bool running_ = false;  // set by the concrete device's Start/Stop (GUI thread)
    bool activated_ = true; // GUI thread
    std::recursive_mutex deviceMutex_;

private:
    void TriggerActivity(MidiChannel* channel, double lastEvent, double now);
    void TriggerTables(MidiChannel** cc, MidiChannel** note, MidiChannel** at);
    static void ApplyTable(MidiChannel* omni, MidiChannel* perChannel, float value);

    // Everything below is guarded by deviceMutex_.
    double lastEventTime_ = -1.0;
    MidiChannel* activity_ = nullptr;
    double channelLastEventTime_[16];
    MidiChannel* channelActivity_[16] = {};
    MidiChannel* omniCC_[128] = {};
    MidiChannel* omniNote_[128] = {};
    MidiChannel* omniAT_[128] = {};
    MidiChannel* omniPB_ = nullptr;
    MidiChannel* omniCAT_ = nullptr;
    MidiChannel* cc_[16][128] = {};
    MidiChannel* note_[16][128] = {};
    MidiChannel* at_[16][128] = {};
    MidiChannel* pb_[16] = {};
    MidiChannel* cat_[16] = {};
    // Channels made per MIDI channel (index 16: omni), so the tick skips empty tables.
    int created_[17] = {};
    bool overflowLogged_ = false; // one log line per overflow, re-armed when the queue drains
};
