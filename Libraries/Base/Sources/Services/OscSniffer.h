#pragma once

#include <string>

// Hears every OSC address that arrives with a supported argument (learn mode, the OSC dialog).
class OscSniffer
{
public:
    virtual ~OscSniffer() = default;
    virtual void OnOscEvent(const std::wstring& source, const std::wstring& address) = 0;
};
