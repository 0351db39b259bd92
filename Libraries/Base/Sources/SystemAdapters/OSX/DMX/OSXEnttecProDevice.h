#pragma once

#include <string>
#include <vector>

#include "Services/DMX/DMXEnttecProDevice.h"
#include "SystemAdapters/OSX/DMX/SerialDMXDevice.h"

// An Enttec DMX USB Pro on a serial port, through the widget's message protocol: 0x7E, label,
// length (low, high), data, 0xE7. Opened, it is asked for DMX on change only; its listener thread
// keeps the latest slots, which the control tick hands to the DMX model.
class OSXEnttecProDevice : public SerialDMXDevice<DMXEnttecProDevice>
{
public:
    enum Label
    {
        kLabelReceivedDMX = 5,
        kLabelGetWidgetParameters = 3,
        kLabelReceiveDMXOnChange = 8,
        kLabelChangeOfState = 9,
    };
    static constexpr int kMaxChangeLength = 599;
    static constexpr int kMaxMessageLength = 600;

    OSXEnttecProDevice(const std::wstring& name, const std::wstring& portPath);
    ~OSXEnttecProDevice() override;

    // -1 when not open; else the widget's firmware version and 0.
    int GetFirmwareVersion(unsigned& version) const;

    // One widget message; 0 on success, -1 otherwise.
    int sendData(int label, const unsigned char* bytes, int count);
    // The first `count` data bytes of the next message of `label` (0: of the next message); 0 on
    // success, -1 otherwise.
    int receiveData(int label, unsigned char* bytes, int count);

private:
    bool handshake() override;
    void listen() override;
    void consume(unsigned char byte);
    void applyChangeOfState();
    void applyReceivedFrame();

    // The listener's message parser (listener thread only).
    enum class ParseState
    {
        Start,
        Label,
        LengthLow,
        LengthHigh,
        Data,
        End,
    };
    ParseState state_ = ParseState::Start;
    int label_ = 0;
    int length_ = 0;
    std::vector<unsigned char> data_;
};
