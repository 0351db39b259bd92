#pragma once

#include "Services/Channel.h"

// The channel of one key, named by the key's label. A tap shorter than one control tick would set
// and clear the channel before any tick saw it, and the trigger would be lost: such a release waits
// for the tick that shows the press, and takes effect at the following one. GUI thread, under the
// keyboard service's mutex.
class KeyboardChannel : public Channel
{
public:
    explicit KeyboardChannel(const std::wstring& label) : Channel(label) {}

    void Press()
    {
        SetValue(1.0f, true);
        unseenPress_ = true;
        heldRelease_ = false;
    }
    void Release()
    {
        if (unseenPress_)
            heldRelease_ = true;
        else
            SetValue(0.0f, true);
    }
    // The service's tick: observers hear the value, then a held release is made for the next one.
    void Tick()
    {
        Trigger();
        unseenPress_ = false;
        if (heldRelease_)
        {
            heldRelease_ = false;
            SetValue(0.0f, true);
        }
    }

private:
    bool unseenPress_ = false;
    bool heldRelease_ = false;
};
