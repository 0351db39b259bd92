#include "Services/MidiService.h"

#include "Services/MidiDevice.h"
#include "Services/MidiOutDevice.h"

MidiService::MidiService() = default;

MidiService::~MidiService()
{
    // Inputs first, then outputs, each from first to last.
    while (inputs_.GetCount() > 0)
    {
        T_SimpleListIterator<MidiDevice> it(inputs_);
        it.Begin();
        MidiDevice* d = it.CurrentItem();
        inputs_.Unlink(*d);
        delete d;
    }
    while (outputs_.GetCount() > 0)
    {
        T_SimpleListIterator<MidiOutDevice> it(outputs_);
        it.Begin();
        MidiOutDevice* d = it.CurrentItem();
        outputs_.Unlink(*d);
        delete d;
    }
}

bool MidiService::AddMidiInDevice(MidiDevice& device)
{
    if (inputs_.Contains(device))
        return false;
    inputs_.Insert(device);
    return true;
}

bool MidiService::RemoveMidiInDevice(MidiDevice& device)
{
    return inputs_.Unlink(device);
}

bool MidiService::AddMidiOutDevice(MidiOutDevice& device)
{
    if (outputs_.Contains(device))
        return false;
    outputs_.Insert(device);
    return true;
}

bool MidiService::RemoveMidiOutDevice(MidiOutDevice& device)
{
    return outputs_.Unlink(device);
}
