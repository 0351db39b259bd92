#pragma once

namespace GPU
{

// Plain three-component float vector; callers do their arithmetic on the fields.
struct Vector3DF
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3DF() = default;
    Vector3DF(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

} // namespace GPU
