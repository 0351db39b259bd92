#pragma once

#include <cstdint>

namespace GPU
{

// Two signed 32-bit integers; division truncates toward zero and a zero divisor is the caller's fault.
struct Vector2DI
{
    int32_t x = 0;
    int32_t y = 0;

    Vector2DI() = default;
    Vector2DI(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    bool operator==(const Vector2DI& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2DI& o) const { return !(*this == o); }

    Vector2DI operator+(const Vector2DI& o) const { return {x + o.x, y + o.y}; }
    Vector2DI operator-(const Vector2DI& o) const { return {x - o.x, y - o.y}; }
    Vector2DI operator*(const Vector2DI& o) const { return {x * o.x, y * o.y}; }
    Vector2DI operator/(const Vector2DI& o) const { return {x / o.x, y / o.y}; }
};

} // namespace GPU
