#pragma once

#include <string>

#include "Services/Channel.h"

enum DMXDeviceType
{
    DMXDeviceType_EnttecPro = 1,
    DMXDeviceType_RobeUSB = 2,
};

// The channel of one DMX slot, named by the address it was asked for. It reads -1 until the
// first frame gives it a value. A slot is a level: its trigger source stays discrete, so a
// mapped button acts on every level above the half-way mark, not only on a crossing.
class DMXChannel : public Channel
{
public:
    explicit DMXChannel(const std::wstring& address) : Channel(address)
    {
        value_.store(-1.0f, std::memory_order_relaxed);
    }
};
