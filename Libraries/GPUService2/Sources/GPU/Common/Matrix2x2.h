#pragma once

namespace GPU
{

// Four floats in row order; unlike Matrix4x4 the default is all zeros.
struct Matrix2x2
{
    float m[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    Matrix2x2() = default;
    explicit Matrix2x2(const float* values)
    {
        for (int i = 0; i < 4; ++i)
            m[i] = values[i];
    }
    Matrix2x2(float m0, float m1, float m2, float m3) : m{m0, m1, m2, m3} {}
};

} // namespace GPU
