#pragma once

// What a picture read through its mip levels should look like: a noise picture, its levels as a
// box filter makes them, and bilinear filtering of one level.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace TQ::EngineTesting
{

// A grey level per texel that no filter of a few texels smooths out: a hash of its place.
inline int noiseLevel(int x, int y)
{
    unsigned h = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return int((h ^ (h >> 15)) & 255u);
}

// The picture's mip level `level` as grey levels: each level the rounded average of 2 x 2 texels of
// the one above.
inline std::vector<std::vector<float>> boxLevel(const std::vector<std::vector<float>>& top, int level)
{
    std::vector<std::vector<float>> l = top;
    for (int k = 0; k < level; ++k)
    {
        std::vector<std::vector<float>> half(l.size() / 2, std::vector<float>(l[0].size() / 2));
        for (size_t y = 0; y < half.size(); ++y)
            for (size_t x = 0; x < half[0].size(); ++x)
                half[y][x] = std::round(
                    (l[2 * y][2 * x] + l[2 * y][2 * x + 1] + l[2 * y + 1][2 * x] + l[2 * y + 1][2 * x + 1]) /
                    4.0f);
        l = std::move(half);
    }
    return l;
}

// Bilinear filtering of `l` at texture coordinates (u, v), v from the top row, clamped to the edge.
inline float bilinear(const std::vector<std::vector<float>>& l, float u, float v)
{
    const int w = int(l[0].size()), h = int(l.size());
    const float x = u * float(w) - 0.5f, y = v * float(h) - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int xi, int yi)
    { return l[size_t(std::clamp(yi, 0, h - 1))][size_t(std::clamp(xi, 0, w - 1))]; };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

} // namespace TQ::EngineTesting
