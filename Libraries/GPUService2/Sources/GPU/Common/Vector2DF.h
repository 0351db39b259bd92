#pragma once

namespace GPU
{

// Plain two-component float vector; callers do their arithmetic on the fields.
struct Vector2DF
{
    float x = 0.0f;
    float y = 0.0f;

    Vector2DF() = default;
    Vector2DF(float x_, float y_) : x(x_), y(y_) {}
};

} // namespace GPU
