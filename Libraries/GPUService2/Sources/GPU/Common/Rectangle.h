#pragma once

namespace GPU
{

// Every bounding box of the mapping document: centre and half size. The minimum corner is
// centre - half, the size twice the half size.
struct Rectangle
{
    float x = 0.0f;
    float y = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;

    Rectangle() = default;
    Rectangle(float x_, float y_, float halfWidth_, float halfHeight_)
        : x(x_), y(y_), halfWidth(halfWidth_), halfHeight(halfHeight_)
    {
    }
};

} // namespace GPU
