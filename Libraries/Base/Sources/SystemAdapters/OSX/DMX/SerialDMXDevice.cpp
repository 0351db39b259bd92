/*
 * Carries a serial DMX interface through its life, leaving the protocol to the derived class.
 * Init() opens and configures the port, then calls handshake(); Start() runs listen() on the
 * listener thread, which loops in runListener(); Stop() joins it, and Close() gives the port back.
 * port_ is shared with that thread, so it may be dropped only after the join.
 */
#include "SystemAdapters/OSX/DMX/SerialDMXDevice.h"

#include "Framework/Trace.h"
#include "Services/DMX/DMXEnttecProDevice.h"
#include "Services/DMX/RobeUSBDevice.h"

template <class Family>
SerialDMXDevice<Family>::SerialDMXDevice(const std::wstring& name, const std::wstring& portPath,
                                         const char* listenerName, const Messages& messages)
    : Family(name, portPath), listenerName_(listenerName), messages_(messages)
{
    this->reset();
}

template <class Family> bool SerialDMXDevice<Family>::Init()
{
    if (initialised_)
        return true;
    const wchar_t* base = baseName_.c_str();
    const wchar_t* path = this->portPath_.c_str();
    // Dropping the port lets Init() be tried again from the beginning; a null message means the
    // failure isn't logged here.
    const auto fail = [&](const wchar_t* message)
    {
        if (message)
            Trace::UserLog(__FILE_NAME__, __LINE__, message, base, path);
        port_.reset();
        return false;
    };
    try
    {
        std::string error;
        port_ = PlatformSerial::Port::Open(DMXSerial::Narrow(this->portPath_), error);
        if (!port_)
            return fail(messages_.openFailed);
        if (!DMXSerial::ApplyTerminalSettings(*port_, base))
            return fail(messages_.settingsFailed);
        if (!handshake())
            return fail(nullptr);
        initialised_ = true;
        // Only a port that passed the handshake is claimed, so others stay open to the other
        // family's probing.
        DMXSerial::ClaimPort(this->portPath_);
        return true;
    }
    catch (...)
    {
        return fail(messages_.exception);
    }
}

template <class Family> void SerialDMXDevice<Family>::Close()
{
    if (IsRunning())
        Stop();
    if (initialised_)
    {
        // Needs the port still open, hence before the reset.
        if (!port_->RestoreSettings() && messages_.restoreFailed)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", messages_.restoreFailed);
        port_.reset();
        DMXSerial::ReleasePort(this->portPath_);
    }
    initialised_ = false;
}

template <class Family> bool SerialDMXDevice<Family>::Start()
{
    if (!initialised_)
        return false;
    return IsRunning() || listener_.Start(this->running_, listenerName_, [this] { listen(); });
}

template <class Family> void SerialDMXDevice<Family>::Stop()
{
    listener_.Stop(this->running_, port_.get());
}

template <class Family> bool SerialDMXDevice<Family>::runListener(const std::function<bool()>& step)
{
    bool gone = false;
    while (!listener_.StopRequested())
    {
        // After a failure the thread isn't ended but sleeps until it is woken, then tests the stop
        // request again; step() isn't called any more.
        if (gone)
        {
            port_->WaitForWake(-1);
            continue;
        }
        if (!step())
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: the interface on \"%ls\" stopped answering",
                           baseName_.c_str(), this->portPath_.c_str());
            gone = true;
        }
    }
    return gone;
}

// The member bodies are visible only here, so each family needs its own instantiation.
template class SerialDMXDevice<DMXEnttecProDevice>;
template class SerialDMXDevice<RobeUSBDevice>;
