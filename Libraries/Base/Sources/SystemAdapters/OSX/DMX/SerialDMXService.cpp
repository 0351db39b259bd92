/*
 * Finds the serial ports a DMX interface may sit on, tries to open a device on them and keeps the
 * ones that answered. The work has three steps that must run in order: Prepare builds closed
 * devices in prepared_, Open tries them, and Finish moves the open ones into the owned list. Init
 * runs the three in a row without a cancel flag. StartDevices then works on the list alone, so it
 * sees nothing before Finish.
 */
#include "SystemAdapters/OSX/DMX/SerialDMXService.h"

#include <cwchar>

#include "Framework/Trace.h"
#include "Services/DMX/DMXInterfaces.h"
#include "Services/DMX/EnttecProService.h"
#include "Services/DMX/RobeUSBService.h"
#include "SystemAdapters/OSX/DMX/DMXSerial.h"
#include "SystemAdapters/OSX/DMX/OSXEnttecProDevice.h"
#include "SystemAdapters/OSX/DMX/OSXRobeUSBDevice.h"

template <class Service, class Device>
SerialDMXService<Service, Device>::SerialDMXService(const wchar_t* nameFormat, const char* file)
    : T_SimpleList<DMXDevice>(true), nameFormat_(nameFormat), file_(file)
{
}

template <class Service, class Device> SerialDMXService<Service, Device>::~SerialDMXService()
{
    // Must come first: the members, prepared_ among them, are destroyed only after this body, so a
    // listing thread still in Open has devices to work on until it ends.
    StopDMXInterfaces();
}

template <class Service, class Device> bool SerialDMXService<Service, Device>::Init(const wchar_t* baseName)
{
    try
    {
        Prepare(baseName, std::wstring());
        Open(nullptr);
        Finish();
        return true;
    }
    catch (...)
    {
        Trace::UserLog(file_, __LINE__, L"Exception catched listing %ls devices", baseName_.c_str());
        prepared_.clear();
        return false;
    }
}

// Counts the devices running afterwards, not those newly started: with one already running, one
// that starts and one that fails, the result is 2.
template <class Service, class Device> int SerialDMXService<Service, Device>::StartDevices()
{
    int running = 0;
    T_SimpleListIterator<DMXDevice> it(*this);
    for (it.Begin(); !it.IsDone(); it.Next())
        if (it.CurrentItem()->IsRunning() || it.CurrentItem()->Start())
            ++running;
    return running;
}

template <class Service, class Device>
void SerialDMXService<Service, Device>::Prepare(const wchar_t* baseName, const std::wstring& namedPorts)
{
    baseName_ = baseName ? baseName : L"";
    prepared_.clear();
    for (const std::wstring& path : DMXSerial::Ports(namedPorts))
    {
        wchar_t name[256];
        std::swprintf(name, 256, nameFormat_, baseName_.c_str(), path.c_str());
        prepared_.push_back(std::make_unique<Device>(name, path));
        prepared_.back()->SetBasename(baseName_);
    }
}

template <class Service, class Device>
void SerialDMXService<Service, Device>::Open(const std::atomic<bool>* cancel)
{
    for (const std::unique_ptr<Device>& device : prepared_)
    {
        if (cancel && cancel->load(std::memory_order_acquire))
            return;
        // A port already claimed is not touched; its device stays closed, so Finish drops it.
        if (DMXSerial::IsPortClaimed(device->GetPortPath()))
            continue;
        Trace::UserLog(file_, __LINE__, L"Try to open %ls port: \"%ls\"", baseName_.c_str(),
                       device->GetPortPath().c_str());
        device->SetCancel(cancel);
        device->Init();
        // The device may outlive the listing that owns the flag, so it must not keep the pointer.
        device->SetCancel(nullptr);
    }
}

template <class Service, class Device> int SerialDMXService<Service, Device>::Finish()
{
    int kept = 0;
    for (std::unique_ptr<Device>& device : prepared_)
        if (device->IsOpen())
        {
            // The list owns its devices, so ownership passes from the unique_ptr to it here; the
            // clear below then destroys only the devices that did not open.
            Insert(*device.release());
            ++kept;
        }
    prepared_.clear();
    return kept;
}

// The member templates are defined in this source file, so a further service and device pair needs
// its own instantiation here to link.
template class SerialDMXService<EnttecProService, OSXEnttecProDevice>;
template class SerialDMXService<RobeUSBService, OSXRobeUSBDevice>;
