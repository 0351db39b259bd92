#pragma once

#include "Framework/T_Installable.h"
#include "Framework/T_SimpleList.h"

class MidiDevice;
class MidiOutDevice;

// Every MIDI input and output device of the program, in the order they were added; owns them.
// The lists are filled and walked on the GUI thread only.
class MidiService : public T_Installable<MidiService>
{
public:
    MidiService();
    ~MidiService() override;

    // The caller deletes the iterator.
    I_Iterator<MidiDevice>* GetMidiInIterator() { return inputs_.GetIterator(); }
    // Calls `visit(MidiDevice&)` with every input of the installed service, in the order they were
    // added; nothing when no service is installed.
    template <class F> static void ForEachInput(F visit);
    I_Iterator<MidiOutDevice>* GetMidiOutIterator() { return outputs_.GetIterator(); }

    bool AddMidiInDevice(MidiDevice& device);
    bool RemoveMidiInDevice(MidiDevice& device);
    bool AddMidiOutDevice(MidiOutDevice& device);
    bool RemoveMidiOutDevice(MidiOutDevice& device);

    int GetMidiInCount() const { return inputs_.GetCount(); }
    int GetMidiOutCount() const { return outputs_.GetCount(); }

protected:
    // Deletes every device; for services whose devices must go before something else they own.
    void deleteDevices();

    T_SimpleList<MidiDevice> inputs_;     // owned; deleted by the destructor
    T_SimpleList<MidiOutDevice> outputs_; // owned; deleted by the destructor
};

template <class F> void MidiService::ForEachInput(F visit)
{
    MidiService* service = Instance();
    if (!service)
        return;
    I_Iterator<MidiDevice>* it = service->GetMidiInIterator();
    for (; !it->IsDone(); it->Next())
        visit(*it->CurrentItem());
    delete it;
}
