#pragma once

#include <atomic>
#include <string>

// One family of DMX interfaces on serial ports (Enttec DMX USB Pro, Robe DMX-USB). The ports
// tried are those whose USB identity is a DMX interface's, and those named (the preference, or
// MRV_SERIAL_PORTS in its place when set); nothing else is opened. `Init` lists and opens at once;
// the program's listing does it in steps, the opening on a thread of its own (DMXInterfaces.h).
class DMXInterfaceService
{
public:
    virtual ~DMXInterfaceService() = default;
    // Lists and opens the interfaces; `baseName` names the family in log lines and device names.
    // True when the listing ran to its end. GUI thread.
    virtual bool Init(const wchar_t* baseName) = 0;
    // Starts every opened interface; how many run. GUI thread.
    virtual int StartDevices() = 0;

    // A device, not opened, for each port to try. GUI thread.
    // `namedPorts`: paths separated by ':'.
    virtual void Prepare(const wchar_t* baseName, const std::wstring& namedPorts) = 0;
    // Opens the prepared devices whose ports no interface holds yet; `cancel`, once set, ends it
    // at the next read. One thread, between Prepare and Finish.
    virtual void Open(const std::atomic<bool>* cancel) = 0;
    // Keeps the devices that opened, frees the others; how many it kept. GUI thread.
    virtual int Finish() = 0;
};
