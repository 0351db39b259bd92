#pragma once

#include <string>

#include "Services/Channel.h"

// The channel of one OSC address: named "address:qualifiers", where '+' marks an incremental
// control, '*' a circular one and 'y' the message's second argument.
class OscChannel : public Channel
{
public:
    explicit OscChannel(const std::wstring& name) : Channel(name) {}

    bool IsIncremental() const { return HasQualifier(L'+'); }
    bool IsY() const { return HasQualifier(L'y'); }
    bool IsX() const { return !IsY(); }
    bool IsCircular() const { return HasQualifier(L'*'); }

    // The address part of a selector; empty for an empty selector.
    static std::wstring ExtractOscPath(const std::wstring& selector);

private:
    bool HasQualifier(wchar_t c) const;
};
