/*
 * Does component-wise arithmetic on four floats, against another vector or one scalar applied to
 * all four, w included; each operator returns a new value and leaves its operands alone.
 */
#pragma once

namespace GPU
{

// Four floats; also an RGBA colour in this order.
struct Vector4DF
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector4DF() = default;
    Vector4DF(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Exact float comparison: a NaN component makes a vector unequal to itself, while 0.0f and
    // -0.0f match.
    bool operator==(const Vector4DF& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vector4DF& o) const { return !(*this == o); }

    Vector4DF operator+(const Vector4DF& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vector4DF operator-(const Vector4DF& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Vector4DF operator*(const Vector4DF& o) const { return {x * o.x, y * o.y, z * o.z, w * o.w}; }
    Vector4DF operator/(const Vector4DF& o) const { return {x / o.x, y / o.y, z / o.z, w / o.w}; }

    Vector4DF operator+(float f) const { return {x + f, y + f, z + f, w + f}; }
    Vector4DF operator-(float f) const { return {x - f, y - f, z - f, w - f}; }
    Vector4DF operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    // A zero divisor gives infinities or NaN under IEEE arithmetic rather than an error.
    Vector4DF operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
};

} // namespace GPU
