#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Framework/T_SimpleList.h"
#include "Services/DMX/DMXDevice.h"

// What the Enttec and Robe services share (`Service`: EnttecProService or RobeUSBService,
// `Device` its driver): a device for each port to try, named by the family's format ("%ls" the
// base name, then the port), opened by Open; the list of those that opened (owned).
template <class Service, class Device> class SerialDMXService : public Service, public T_SimpleList<DMXDevice>
{
public:
    // `file`: the source file the listing's log lines name.
    SerialDMXService(const wchar_t* nameFormat, const char* file);
    // Ends a listing under way first: its thread may be opening this service's devices.
    ~SerialDMXService() override;

    bool Init(const wchar_t* baseName) override;
    int StartDevices() override;
    void Prepare(const wchar_t* baseName, const std::wstring& namedPorts) override;
    void Open(const std::atomic<bool>* cancel) override;
    int Finish() override;

private:
    const wchar_t* nameFormat_;
    const char* file_;
    std::wstring baseName_;
    std::vector<std::unique_ptr<Device>> prepared_; // Prepare to Finish; Open works on them
};
