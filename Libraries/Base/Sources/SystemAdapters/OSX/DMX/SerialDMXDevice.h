#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "Serial/SerialPort.h"
#include "SystemAdapters/OSX/DMX/DMXSerial.h"

// What the Enttec and Robe drivers share on top of their family's model (`Family`:
// DMXEnttecProDevice or RobeUSBDevice): the serial port and its opening around the family's
// handshake, the listener thread and the slots it hands to the control tick, closing. A driver's
// own destructor calls Close, since its listener runs the driver's `listen`.
template <class Family> class SerialDMXDevice : public Family
{
public:
    // What a family logs of the steps they share: "%ls" the base name, then the port (the restore
    // failure is logged with the format "%ls"); null logs nothing.
    struct Messages
    {
        const wchar_t* openFailed;
        const wchar_t* settingsFailed;
        const wchar_t* exception;
        const wchar_t* restoreFailed;
    };

    SerialDMXDevice(const std::wstring& name, const std::wstring& portPath, const char* listenerName,
                    const Messages& messages);

    bool IsRunning() override { return this->running_.load(std::memory_order_acquire); }
    // Once a frame came: the slots into the model, then the model's trigger.
    void Trigger(double now) override { listener_.Feed(*this, now); }
    // Opens the port, sets it raw and runs the family's handshake; true when open (also when it
    // already was).
    bool Init() override;
    void Close() override;
    bool Start() override;
    // Asks the listener to end and waits for it.
    void Stop() override;

    void SetBasename(const std::wstring& name) { baseName_ = name; }
    bool IsOpen() const { return initialised_; }
    // A flag that, once set, ends an Init under way at its next read (a listing that must stop).
    void SetCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }

protected:
    // Once the port is open and set: the family's exchange; true when the interface answered.
    virtual bool handshake() = 0;
    // The listener thread's body.
    virtual void listen() = 0;
    // The listener's loop: `step` until Stop. A step that finds the interface gone says so
    // (false): that is logged once and the loop only waits for Stop. True when it went.
    bool runListener(const std::function<bool()>& step);
    // What ends the reads of the moment: the listener's stop request while running, else the
    // cancel flag of an Init.
    const std::atomic<bool>* stopFlag() { return IsRunning() ? listener_.StopFlag() : cancel_; }
    bool stopped() { return stopFlag() && stopFlag()->load(std::memory_order_acquire); }

    std::unique_ptr<PlatformSerial::Port> port_; // opened by Init; the listener reads it
    bool initialised_ = false;
    DMXSerial::SlotListener listener_;
    std::wstring baseName_;

private:
    const char* listenerName_;
    Messages messages_;
    const std::atomic<bool>* cancel_ = nullptr;
};
