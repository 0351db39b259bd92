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

TEST(GridThinningTest, KeepsTheEndsAndTheLinesWhereTheGridBends)
{
    const ::GPU::Vector2DF ppu(100, 100), tpu(100, 100); // the grid spans 100 x 100 pixels
    const int W = 41, H = 41;                            // 2.5-pixel cells
    struct Case
    {
        const char* name;
        std::function<void(float, float, VERTEX_3P4C2T2T&)> place;
        std::vector<int> columns; // the columns kept
    };
    const Case cases[] = {
        {"flat", [](float, float, VERTEX_3P4C2T2T&) {}, {0, W - 1}},
        // Column 20 is a crease: the grid goes up to it and down after it.
        {"position crease",
         [](float s, float, VERTEX_3P4C2T2T& p) { p.y += 0.2f * (0.5f - std::abs(s - 0.5f)); },
         {0, 20, W - 1}},
        // The picture's coordinates crease at column 12 where the surface stays flat.
        {"texture crease",
         [](float s, float, VERTEX_3P4C2T2T& p)
         { p.u = s < 0.3f ? s * 2.0f : 0.6f + (s - 0.3f) * 0.4f / 0.7f; },
         {0, 12, W - 1}},
        // The colour ramps to transparent from column 30 on (an edge blend).
        {"colour crease",
         [](float s, float, VERTEX_3P4C2T2T& p) { p.a = s < 0.75f ? 1.0f : (1.0f - s) * 4.0f; },
         {0, 30, W - 1}},
    };
    for (const Case& c : cases)
    {
        const std::vector<VERTEX_3P4C2T2T> v = makeGrid(W, H, c.place);
        const GridLines lines = VivAvev::ThinGridLines(v.data(), {W, H}, ppu, tpu, 0.25f);
        EXPECT_EQ(c.columns, lines.columns) << c.name;
        EXPECT_EQ((std::vector<int>{0, H - 1}), lines.rows) << c.name << ": nothing bends along the rows";
    }
}

// A curve keeps as many lines as its bend needs at the size drawn: more where it is drawn larger,
// every line where each bends by more than the tolerance.
TEST(GridThinningTest, ACurveKeepsTheLinesItsBendNeedsAtItsSize)
{
    const int W = 121, H = 5;
    auto bent = [](float amplitude, float waves) {
        return [=](float s, float, VERTEX_3P4C2T2T& p)
        { p.y += amplitude * std::sin(6.2831853f * waves * s); };
    };
    const std::vector<VERTEX_3P4C2T2T> gentle = makeGrid(W, H, bent(0.02f, 0.5f));
    const size_t small =
        VivAvev::ThinGridLines(gentle.data(), {W, H}, {100, 100}, {100, 100}, 0.25f).columns.size();
    const size_t large =
        VivAvev::ThinGridLines(gentle.data(), {W, H}, {1000, 1000}, {1000, 1000}, 0.25f).columns.size();
    EXPECT_GT(small, 2u);
    EXPECT_LT(small, size_t(W) / 8) << "a gentle bend on 100 pixels";
    EXPECT_GT(large, small) << "drawn ten times larger";
    EXPECT_LT(large, size_t(W));
    // A zigzag of a pixel up and down from column to column: every line stays.
    const std::vector<VERTEX_3P4C2T2T> zigzag = makeGrid(W, H,
                                                         [](float s, float, VERTEX_3P4C2T2T& p)
                                                         {
                                                             const long c = std::lround(s * float(W - 1));
                                                             p.y += c % 2 ? 0.01f : -0.01f;
                                                         });
    EXPECT_EQ(size_t(W),
              VivAvev::ThinGridLines(zigzag.data(), {W, H}, {100, 100}, {100, 100}, 0.25f).columns.size());
    // Each kept cell holds the curve within the tolerance at every vertex it leaves out.
    for (const GridLines& lines :
         {VivAvev::ThinGridLines(gentle.data(), {W, H}, {100, 100}, {100, 100}, 0.25f),
          VivAvev::ThinGridLines(gentle.data(), {W, H}, {1000, 1000}, {1000, 1000}, 0.25f)})
    {
        const float ppu = lines.columns.size() == small ? 100.0f : 1000.0f;
        for (size_t i = 1; i < lines.columns.size(); ++i)
        {
            const int a = lines.columns[i - 1], b = lines.columns[i];
            for (int m = a + 1; m < b; ++m)
            {
                const float t = float(m - a) / float(b - a);
                const float y = gentle[size_t(a)].y + (gentle[size_t(b)].y - gentle[size_t(a)].y) * t;
                EXPECT_LE(std::abs(y - gentle[size_t(m)].y) * ppu, 0.25f) << "column " << m;
            }
        }
    }
    EXPECT_TRUE(VivAvev::ThinGridLines(nullptr, {W, H}, {100, 100}, {100, 100}, 0.25f).columns.empty());
    EXPECT_TRUE(VivAvev::ThinGridLines(gentle.data(), {1, H}, {100, 100}, {100, 100}, 0.25f).rows.empty());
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
    const GridLines wide = VivAvev::ThinGridLines(v.data(), {W, H}, {1000, 1000}, {1000, 1000}, 0.25f);
    // Each line alone is straight, but one cell over the whole grid is 75 pixels off inside; the
    // lines come closer until a cell's inside is within a quarter pixel: 3 lines apart it is 0.42
    // pixels off (the twist 0.3 s t over cells of 3 / 40), 2 apart 0.19.
    ASSERT_GT(wide.columns.size(), 2u);
    EXPECT_LT(wide.columns.size(), size_t(W));
    for (size_t i = 1; i < wide.columns.size(); ++i)
        EXPECT_LE(wide.columns[i] - wide.columns[i - 1], 2);
    const GridLines straight =
        VivAvev::ThinGridLines(makeGrid(W, H, [](float, float, VERTEX_3P4C2T2T&) {}).data(), {W, H},
                               {1000, 1000}, {1000, 1000}, 0.25f);
    EXPECT_EQ((std::vector<int>{0, W - 1}), straight.columns) << "untwisted, the same grid is one cell";
}

// The thinned cells' triangles keep the grid's outline vertex for vertex and cover what the full
// grid covers, once, all wound as MeshGrid winds its cells.
TEST(GridThinningTest, TheTrianglesKeepTheOutlineAndCoverTheGridOnce)
{
    const int W = 41, H = 31;
    const std::vector<VERTEX_3P4C2T2T> v = makeGrid(W, H,
                                                    [](float s, float t, VERTEX_3P4C2T2T& p)
                                                    {
                                                        p.x += 0.04f * std::sin(3.14159f * t);
                                                        p.y += 0.04f * std::sin(3.14159f * s);
                                                    });
    const GridLines lines = VivAvev::ThinGridLines(v.data(), {W, H}, {100, 100}, {100, 100}, 0.25f);
    ASSERT_LT(lines.columns.size(), size_t(W));
    ASSERT_GT(lines.columns.size(), 2u);
    const std::vector<VERTEX_3P4C2T2T> t = VivAvev::ThinGridTriangles(v.data(), {W, H}, lines);
    ASSERT_EQ(0u, t.size() % 3);
    auto area = [](const VERTEX_3P4C2T2T& a, const VERTEX_3P4C2T2T& b, const VERTEX_3P4C2T2T& c)
    { return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)); };
    // MeshGrid's triangles of the same grid: k, k + W, k + W + 1 and k, k + W + 1, k + 1.
    double full = 0;
    for (int r = 0; r + 1 < H; ++r)
        for (int c = 0; c + 1 < W; ++c)
        {
            const int k = r * W + c;
            full += area(v[k], v[k + W], v[k + W + 1]) + area(v[k], v[k + W + 1], v[k + 1]);
        }
    const double sign = full > 0 ? 1.0 : -1.0;
    double covered = 0;
    for (size_t i = 0; i < t.size(); i += 3)
    {
        const double a = area(t[i], t[i + 1], t[i + 2]);
        EXPECT_GT(a * sign, 0.0) << "triangle " << i / 3 << " wound the other way";
        covered += a;
    }
    EXPECT_NEAR(full, covered, std::abs(full) * 1e-5);
    EXPECT_LT(t.size() / 3, size_t(2 * (W - 1) * (H - 1)) / 4);
    // Every segment of the outline is an edge of a triangle, in MeshGrid's direction.
    auto same = [](const VERTEX_3P4C2T2T& a, const VERTEX_3P4C2T2T& b) { return a.x == b.x && a.y == b.y; };
    auto hasEdge = [&](const VERTEX_3P4C2T2T& a, const VERTEX_3P4C2T2T& b)
    {
        for (size_t i = 0; i < t.size(); i += 3)
            for (int e = 0; e < 3; ++e)
                if (same(t[i + size_t(e)], a) && same(t[i + size_t((e + 1) % 3)], b))
                    return true;
        return false;
    };
    auto at = [&](int r, int c) -> const VERTEX_3P4C2T2T& { return v[size_t(r) * W + c]; };
    for (int c = 0; c + 1 < W; ++c)
    {
        EXPECT_TRUE(hasEdge(at(0, c + 1), at(0, c))) << "first row, column " << c;
        EXPECT_TRUE(hasEdge(at(H - 1, c), at(H - 1, c + 1))) << "last row, column " << c;
    }
    for (int r = 0; r + 1 < H; ++r)
    {
        EXPECT_TRUE(hasEdge(at(r, 0), at(r + 1, 0))) << "first column, row " << r;
        EXPECT_TRUE(hasEdge(at(r + 1, W - 1), at(r, W - 1))) << "last column, row " << r;
    }
    EXPECT_TRUE(VivAvev::ThinGridTriangles(nullptr, {W, H}, lines).empty());
    EXPECT_TRUE(VivAvev::ThinGridTriangles(v.data(), {W, H}, GridLines{{0, W - 1}, {0}}).empty());
    EXPECT_TRUE(VivAvev::ThinGridTriangles(v.data(), {W, H}, GridLines{{0, W}, {0, H - 1}}).empty())
        << "a line beyond the grid";
}

} // namespace
