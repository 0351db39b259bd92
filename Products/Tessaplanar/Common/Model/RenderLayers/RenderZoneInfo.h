#pragma once

#include <cstdint>
#include <string>

namespace TQ_IPC_DATA
{
// One render-zone record of the mapping program: eight geometry values (canvas width and height,
// the zone's left and top on the canvas, its position and size inside its own target), the zone
// id (the virtual-screen id) and its name.
struct RenderZoneInfo
{
    float geometry[8] = {};
    uint32_t id = 0;
    std::wstring name;
};
} // namespace TQ_IPC_DATA
