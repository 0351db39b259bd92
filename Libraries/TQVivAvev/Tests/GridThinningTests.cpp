#include "VivAvev/Meshes/Meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{

using VivAvev::GridLines;
using VivAvev::VERTEX_3P4C2T2T;

// A W x H vertex grid over [-0.5, 0.5]^2 whose vertex (r, c) is placed by `place` from its grid
// parameters (s, t) in [0, 1]; texture coordinates are (s, t) and the colour white.
std::vector<VERTEX_3P4C2T2T> makeGrid(int W, int H,
                                      const std::function<void(float, float, VERTEX_3P4C2T2T&)>& place)
{
    std::vector<VERTEX_3P4C2T2T> v(size_t(W) * H);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
        {
            VERTEX_3P4C2T2T& p = v[size_t(r) * W + c];
            const float s = float(c) / float(W - 1), t = float(r) / float(H - 1);
            p.x = s - 0.5f, p.y = t - 0.5f;
            p.u = p.u2 = s, p.v = p.v2 = t;
            p.r = p.g = p.b = p.a = 1.0f;
            place(s, t, p);
        }
    return v;
}

bool has(const std::vector<int>& lines, int i)
{
    return std::find(lines.begin(), lines.end(), i) != lines.end();
}

TEST(GridThinningTest, KeepsTheEndsAndTheLinesWhereTheGridBends)
{
    const ::GPU::Vector2DF ppu(100, 100), tpu(100, 100); // the grid spans 100 x 100 pixels
    const int W = 41, H = 41;                            // 2.5-pixel cells
    struct Case
    {
        const char* name;
        std::function<void(float, float, VERTEX_3P4C2T2T&)> place;
        int column; // a column that must stay (-1: none)
    };
    const Case cases[] = {
        {"flat", [](float, float, VERTEX_3P4C2T2T&) {}, -1},
        // Column 20 is a crease: the grid goes up to it and down after it.
        {"position crease",
         [](float s, float, VERTEX_3P4C2T2T& p) { p.y += 0.2f * (0.5f - std::abs(s - 0.5f)); }, 20},
        // The picture's coordinates crease at column 12 where the surface stays flat.
        {"texture crease",
         [](float s, float, VERTEX_3P4C2T2T& p)
         { p.u = s < 0.3f ? s * 2.0f : 0.6f + (s - 0.3f) * 0.4f / 0.7f; },
         12},
        // The colour ramps to transparent from column 30 on (an edge blend).
        {"colour crease",
         [](float s, float, VERTEX_3P4C2T2T& p) { p.a = s < 0.75f ? 1.0f : (1.0f - s) * 4.0f; }, 30},
    };
    for (const Case& c : cases)
    {
        const std::vector<VERTEX_3P4C2T2T> v = makeGrid(W, H, c.place);
        const GridLines lines = VivAvev::ThinGridLines(v.data(), {W, H}, ppu, tpu, 8.0f, 0.25f);
        ASSERT_GE(lines.columns.size(), 2u) << c.name;
        EXPECT_EQ(0, lines.columns.front()) << c.name;
        EXPECT_EQ(W - 1, lines.columns.back()) << c.name;
        EXPECT_EQ(0, lines.rows.front()) << c.name;
        EXPECT_EQ(H - 1, lines.rows.back()) << c.name;
        // Nothing bends along the rows: 8-pixel cells, 3 steps of 2.5 pixels.
        EXPECT_LE(lines.rows.size(), 15u) << c.name;
        EXPECT_LT(lines.columns.size(), size_t(W)) << c.name;
        if (c.column >= 0)
        {
            EXPECT_TRUE(has(lines.columns, c.column)) << c.name << ": the crease's column stays";
        }
        for (size_t i = 1; i < lines.columns.size(); ++i)
            EXPECT_LE(lines.columns[i] - lines.columns[i - 1], 3) << c.name << ": cells of at most 8 pixels";
        const std::vector<VERTEX_3P4C2T2T> picked = VivAvev::PickGridVertices(v.data(), {W, H}, lines);
        ASSERT_EQ(lines.columns.size() * lines.rows.size(), picked.size()) << c.name;
        const VERTEX_3P4C2T2T& last = picked.back();
        EXPECT_EQ(v.back().x, last.x) << c.name;
        EXPECT_EQ(v.back().y, last.y) << c.name;
    }
}

TEST(GridThinningTest, AGridAlreadyCoarseOnTheOutputKeepsEveryLine)
{
    const int W = 11, H = 11; // 10-pixel cells
    const std::vector<VERTEX_3P4C2T2T> v = makeGrid(W, H, [](float, float, VERTEX_3P4C2T2T&) {});
    const GridLines lines = VivAvev::ThinGridLines(v.data(), {W, H}, {100, 100}, {100, 100}, 8.0f, 0.25f);
    EXPECT_EQ(size_t(W), lines.columns.size());
    EXPECT_EQ(size_t(H), lines.rows.size());
    EXPECT_TRUE(VivAvev::ThinGridLines(nullptr, {W, H}, {100, 100}, {100, 100}, 8.0f, 0.25f).columns.empty());
    EXPECT_TRUE(VivAvev::ThinGridLines(v.data(), {1, H}, {100, 100}, {100, 100}, 8.0f, 0.25f).rows.empty());
}

// A twisted grid whose rows and columns are each straight, so that each line alone could go, but
// whose cells' insides are not what two triangles of the corners draw: the kept lines come closer.
TEST(GridThinningTest, ATwistedGridKeepsTheLinesItsCellsInsidesNeed)
{
    const int W = 41, H = 41;
    const std::vector<VERTEX_3P4C2T2T> v = makeGrid(W, H,
                                                    [](float s, float t, VERTEX_3P4C2T2T& p)
                                                    {
                                                        // A hyperbolic paraboloid in texture coordinates.
                                                        p.u = s + 0.3f * (s - 0.5f) * (t - 0.5f);
                                                    });
    const GridLines wide = VivAvev::ThinGridLines(v.data(), {W, H}, {1000, 1000}, {1000, 1000}, 80.0f, 0.25f);
    // 25-pixel cells, 80 asked: 3 lines apart, but then a cell's inside is 0.375 pixels off (the
    // twist 0.3 s t over cells of 3 / 40); 2 apart it is 0.19.
    ASSERT_GT(wide.columns.size(), 2u);
    EXPECT_LT(wide.columns.size(), size_t(W));
    for (size_t i = 1; i < wide.columns.size(); ++i)
        EXPECT_LE(wide.columns[i] - wide.columns[i - 1], 2);
    const GridLines straight =
        VivAvev::ThinGridLines(makeGrid(W, H, [](float, float, VERTEX_3P4C2T2T&) {}).data(), {W, H},
                               {1000, 1000}, {1000, 1000}, 80.0f, 0.25f);
    EXPECT_EQ(3, straight.columns[1]) << "untwisted, the same grid keeps every third line";
}

} // namespace
