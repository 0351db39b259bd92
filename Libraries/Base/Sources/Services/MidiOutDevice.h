#pragma once

#include <string>

// The abstract MIDI output device used for controller feedback; sends run on the calling thread.
class MidiOutDevice
{
public:
    explicit MidiOutDevice(const std::wstring& name) : name_(name) {}
    virtual ~MidiOutDevice() = default;
    MidiOutDevice(const MidiOutDevice&) = delete;
    MidiOutDevice& operator=(const MidiOutDevice&) = delete;

    virtual const wchar_t* GetName() { return name_.c_str(); }
    virtual bool Init() = 0;
    virtual void Close() = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void SendShort(unsigned char status, unsigned char data1, unsigned char data2) = 0;
    // 0xF0, the five header bytes, the data, 0xF7.
    virtual void SendSYSEXBuffer(const unsigned char* header, const unsigned char* data, int length) = 0;
    // The bytes as they are.
    virtual void SendSYSEXBuffer(const unsigned char* data, int length) = 0;

    bool IsRunning() const { return running_; }
    // The universal identity request to all device ids.
    void SendEnquiry();

protected:
    bool running_ = false;
    std::wstring name_;
};
