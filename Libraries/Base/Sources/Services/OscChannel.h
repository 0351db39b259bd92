#pragma once

#include <deque>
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

    // A value from a message. A button's press and release read in one poll would set and clear
    // the channel before any tick saw it, and the trigger would be lost: a value that takes back a
    // crossing of the half-way mark no tick has shown yet waits for the next tick, and each later
    // crossing for a tick of its own (the taps of a backlog after a stall each trigger; moves that
    // do not cross replace the last one waiting). GUI thread, under the port's mutex, as Tick.
    void Receive(float value);
    // The port's tick: observers hear the value, then the first value waiting is set for the next.
    void Tick();
    // At most this many values wait; beyond, the last one is replaced (taps then merge).
    static constexpr std::size_t kMaxHeld = 64;
    // A value set from outside the messages starts afresh: nothing is held.
    void SetValue(float value, bool notify) override;

private:
    bool HasQualifier(wchar_t c) const;
    void setReceived(float value);

    bool crossed_ = false;         // a message crossed the half-way mark since the last tick
    bool crossedFromHigh_ = false; // from above it
    std::deque<float> held_;
};
