/*
 * Keeps the input and output devices in two owning lists that refuse a device already present.
 * Removing a device only unlinks it, so the caller then has to delete it; those still listed die
 * with the service.
 */
#include "Services/MidiService.h"

#include "Services/MidiDevice.h"
#include "Services/MidiOutDevice.h"

MidiService::MidiService() = default;

namespace
{
template <class Device> void DeleteAll(T_SimpleList<Device>& list)
{
    while (list.GetCount() > 0)
    {
        // A fresh iterator each round and unlinking before the delete keep both list and iterator
        // from referring to a dead device.
        T_SimpleListIterator<Device> it(list);
        it.Begin();
        Device* d = it.CurrentItem();
        list.Unlink(*d);
        delete d;
    }
}
} // namespace

MidiService::~MidiService()
{
    deleteDevices();
}

void MidiService::deleteDevices()
{
    // Inputs first, then outputs, each from first to last.
    DeleteAll(inputs_);
    DeleteAll(outputs_);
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
