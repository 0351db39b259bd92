#pragma once

#include <utility>
#include <vector>

#include "Services/DMX/DMXDevice.h"

// A DMX interface without hardware, the source "dmx" device "desk", always running: tests hand it
// frames as a listener thread would.
class FakeDMXDesk : public DMXDevice
{
public:
    FakeDMXDesk() : DMXDevice(L"desk", DMXDeviceType_EnttecPro) {}
    bool IsRunning() override { return true; }
    bool Init() override { return true; }
    void Close() override {}
    bool Start() override { return true; }
    void Stop() override {}

    // A frame of a universe with the given slots (channel, value) set and the others 0.
    void frame(const std::vector<std::pair<int, unsigned char>>& set, int universe = 0)
    {
        unsigned char slots[kSlotCount] = {};
        for (const auto& [channel, value] : set)
            slots[channel - 1] = value;
        updateFrame(universe, slots, kSlotCount);
    }
};
