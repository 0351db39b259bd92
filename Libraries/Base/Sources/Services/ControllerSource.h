#pragma once

#include <string>

class Channel;

// One input device of one class ("midi", "osc", "keyboard", "dmx", "audio"). It owns its channels
// and is registered with the ControllerService for its whole life, running or not.
class ControllerSource
{
public:
    ControllerSource(const std::wstring& sourceClass, const std::wstring& name);
    virtual ~ControllerSource();
    ControllerSource(const ControllerSource&) = delete;
    ControllerSource& operator=(const ControllerSource&) = delete;

    virtual bool IsRunning() = 0;
    // The channel of a selector in this source's grammar, or null when it is not valid.
    virtual Channel* GetChannel(const std::wstring& selector) = 0;
    // Once per control tick while running: move pending input into the channels and notify.
    virtual void Trigger(double now) = 0;

    const wchar_t* GetClass() const { return class_.c_str(); }
    const wchar_t* GetName() const { return name_.c_str(); }

protected:
    std::wstring class_;
    std::wstring name_;
};
