#pragma once

#include "Services/Channel.h"

// A value widget is itself a controller channel: its value in [0, 1] is observed like any input's.
class UIControlChannel : public Channel
{
public:
    UIControlChannel() = default;
    explicit UIControlChannel(const wchar_t* name) : Channel(name) {}
};
