#include "VivAvev/Meshes/Meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using VivAvev::TextureFootprint;
using VivAvev::VERTEX_3P4C2T2T;

VERTEX_3P4C2T2T corner(float x, float y, float u, float v)
{
    VERTEX_3P4C2T2T p{};
    p.x = x, p.y = y, p.u = p.u2 = u, p.v = p.v2 = v;
    return p;
}

// A 2 x 2 grid (one cell) with its corners at (x0, y0)-(x1, y1), the whole picture on it, turned by
// `angle` about the origin.
std::vector<VERTEX_3P4C2T2T> quad(float x0, float y0, float x1, float y1, float angle = 0.0f)
{
    std::vector<VERTEX_3P4C2T2T> v = {corner(x0, y0, 0, 1), corner(x1, y0, 1, 1), corner(x0, y1, 0, 0),
                                      corner(x1, y1, 1, 0)};
    for (VERTEX_3P4C2T2T& p : v)
    {
        const float x = p.x, y = p.y;
        p.x = x * std::cos(angle) - y * std::sin(angle);
        p.y = x * std::sin(angle) + y * std::cos(angle);
    }
    return v;
}

TEST(TextureFootprintTest, GivesTheTexelsPerPixelAndTheStretchOfASurface)
{
    // Canvas units span 2 over a 200 x 100 output: 100 x 50 pixels per unit.
    const ::GPU::Vector2DF ppu(100.0f, 50.0f);
    const struct
    {
        const char* what;
        std::vector<VERTEX_3P4C2T2T> vertices;
        ::GPU::Vector2DF texels;
        float scale, stretch;
    } cases[] = {
        // 100 x 50 pixels showing 200 x 100 texels.
        {"half size", quad(-0.5f, -0.5f, 0.5f, 0.5f), {200.0f, 100.0f}, 2.0f, 1.0f},
        {"same size", quad(-0.5f, -0.5f, 0.5f, 0.5f), {100.0f, 50.0f}, 1.0f, 1.0f},
        {"twice the size", quad(-0.5f, -0.5f, 0.5f, 0.5f), {50.0f, 25.0f}, 0.5f, 1.0f},
        // 400 texels across 100 pixels, 50 down 50: the longer step picks the level.
        {"squeezed across", quad(-0.5f, -0.5f, 0.5f, 0.5f), {400.0f, 50.0f}, 4.0f, 4.0f},
        // Turned a quarter: the picture's width lies along the output's 100 pixels down, its height
        // along 100 pixels across.
        {"turned a quarter", quad(-1.0f, -0.5f, 1.0f, 0.5f, 1.5707963f), {200.0f, 200.0f}, 2.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        const TextureFootprint f = VivAvev::MeasureGridFootprint(c.vertices.data(), {2, 2}, ppu, c.texels);
        EXPECT_NEAR(c.scale, f.minScale, 1e-3f * c.scale) << c.what;
        EXPECT_NEAR(c.scale, f.maxScale, 1e-3f * c.scale) << c.what;
        EXPECT_NEAR(c.stretch, f.maxStretch, 1e-3f * c.stretch) << c.what;
    }
}

TEST(TextureFootprintTest, AKeystonedSurfaceSpansItsScalesAndSliversDoNotCountAsStretched)
{
    // Free triangles: a trapezoid whose top edge is half the bottom one, 64 x 64 texels on it.
    const ::GPU::Vector2DF ppu(32.0f, 32.0f), texels(64.0f, 64.0f);
    const std::vector<VERTEX_3P4C2T2T> trapezoid = {
        corner(-1.0f, -1.0f, 0, 1), corner(1.0f, -1.0f, 1, 1), corner(0.5f, 1.0f, 1, 0),
        corner(-1.0f, -1.0f, 0, 1), corner(0.5f, 1.0f, 1, 0),  corner(-0.5f, 1.0f, 0, 0),
    };
    const TextureFootprint f = VivAvev::MeasureTextureFootprint(trapezoid.data(), nullptr, 2, ppu, texels);
    EXPECT_LT(f.minScale, f.maxScale);
    EXPECT_GE(f.minScale, 1.0f);
    EXPECT_LE(f.maxScale, 2.5f);
    // A triangle 4 pixels wide and one high, 64 texels down it: it picks a level, it stretches
    // nothing.
    const std::vector<VERTEX_3P4C2T2T> sliver = {corner(-1.0f, 0.0f, 0, 0),
                                                 corner(-1.0f + 4.0f / 32.0f, 0.0f, 1, 0),
                                                 corner(-1.0f + 2.0f / 32.0f, 1.0f / 32.0f, 0.5f, 1)};
    const uint16_t indices[3] = {0, 1, 2};
    const TextureFootprint s = VivAvev::MeasureTextureFootprint(sliver.data(), indices, 1, ppu, texels);
    EXPECT_NEAR(64.0f, s.maxScale, 0.5f);
    EXPECT_EQ(0.0f, s.maxStretch);
    // Nothing to measure: zeros.
    const TextureFootprint none = VivAvev::MeasureTextureFootprint(nullptr, nullptr, 3, ppu, texels);
    EXPECT_EQ(0.0f, none.maxScale);
}

} // namespace
