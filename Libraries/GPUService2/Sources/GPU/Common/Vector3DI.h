/*
 * Holds three signed 32-bit integers that start at zero and compare equal only when all three
 * components match exactly.
 */
#pragma once

#include <cstdint>

namespace GPU
{

struct Vector3DI
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    Vector3DI() = default;
    Vector3DI(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}

    bool operator==(const Vector3DI& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3DI& o) const { return !(*this == o); }
};

} // namespace GPU
