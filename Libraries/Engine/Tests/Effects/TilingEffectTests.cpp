#include <cmath>

#include "BuiltinEffectTest.h"
#include "Effects/Kaleido/Kaleido.h"
#include "Effects/Kaleido/KaleidoProcessor.h"
#include "Effects/RotoZoom/RotoZoom.h"
#include "Effects/RotoZoom/RotoZoomProcessor.h"

namespace
{

const int kSide = 32;

// Top-left red, top-right green, bottom-left blue, bottom-right white.
uint32_t Quadrants(int x, int y)
{
    const bool right = x >= kSide / 2, bottom = y >= kSide / 2;
    if (!bottom)
        return right ? 0xFF00FF00u : 0xFFFF0000u;
    return right ? 0xFFFFFFFFu : 0xFF0000FFu;
}

// The pixel whose centre is nearest a point in clip space.
int At(float x, float y)
{
    const int px = static_cast<int>((x + 1) * kSide / 2), py = static_cast<int>((1 - y) * kSide / 2);
    return py * kSide + px;
}

class TilingEffectTest : public BuiltinEffectTest
{
protected:
    TilingEffectTest() { rendererSize_ = kSide; }
};

} // namespace

TEST_F(TilingEffectTest, KaleidoCutsFourToThirtySixMirroredSegments)
{
    struct Case
    {
        int count;
        float divisions;
        int segments;
    };
    const Case cases[] = {{2, 0.0f, 4},  {2, 1.0f, 36}, {1, 1.0f, 4},
                          {2, 0.5f, 20}, {2, 0.2f, 8},  {0, 0.0f, 4}};
    Kaleido effect;
    auto processor = Make(effect);
    auto* input = MakeTexture(Quadrants, kSide, kSide);
    for (const Case& c : cases)
    {
        float values[] = {0.0f, c.divisions};
        EXPECT_EQ(KaleidoProcessor::SegmentCount(c.count, values), c.segments) << c.divisions;
        auto* target = MakeTarget(kSide, kSide);
        ASSERT_TRUE(Run(*processor, *target, input, c.count, values));
        auto out = Read(*target);
        // Unturned, the centre shows the picture's top-left corner and the first segment's outer
        // corner, at 45 degrees, the picture's top-right corner.
        EXPECT_EQ(out[At(0.02f, 0.02f)], 0xFFFF0000u) << c.segments;
        EXPECT_EQ(out[At(0.97f, 0.97f)], 0xFF00FF00u) << c.segments;
        // Neighbours mirror each other across their shared edge; both diagonals are such edges.
        int differ = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                differ += ChannelDistance(out[y * kSide + x], out[x * kSide + y]) > 8;
                differ +=
                    ChannelDistance(out[y * kSide + x], out[(kSide - 1 - x) * kSide + kSide - 1 - y]) > 8;
            }
        EXPECT_LE(differ, 2 * kSide) << c.segments << " segments"; // pixels on the diagonals are shared
        for (uint32_t pixel : out)
            ASSERT_EQ(pixel >> 24, 0xFFu) << "the segments cover the whole target";
    }
}

TEST_F(TilingEffectTest, KaleidoTurnsWithTheSquareOfSpeed)
{
    Kaleido effect;
    auto processor = Make(effect);
    auto* kaleido = static_cast<KaleidoProcessor*>(processor.get());
    auto* input = MakeTexture(Quadrants, kSide, kSide);
    auto* target = MakeTarget(kSide, kSide);
    struct Frame
    {
        double time;
        float speed, rotation;
    };
    const Frame frames[] = {{0.1, 0.0f, 0.0f}, {0.2, 1.0f, 1.0f}, {0.3, 0.5f, 1.25f}, {0.3, 1.0f, 1.25f}};
    for (const Frame& f : frames)
    {
        float values[] = {f.speed, 0.2f};
        ASSERT_TRUE(Run(*processor, *target, input, 2, values, f.time));
        EXPECT_NEAR(kaleido->GetRotation(), f.rotation, 1e-5f) << f.time;
    }
    // The rotation outlives a restart.
    processor->Stop();
    double start = 1.0;
    ASSERT_TRUE(processor->Start(*renderer_, start));
    EXPECT_NEAR(kaleido->GetRotation(), 1.25f, 1e-5f);
}

TEST_F(TilingEffectTest, RotoZoomTileEdgeGrowsWithTheZoomPhase)
{
    struct Case
    {
        float phase, edge;
    };
    const Case edges[] = {
        {0.0f, 2 / 15.001f}, {0.5f, 12 / 15.001f}, {0.25f, 4.5f / 15.001f}, {0.999f, 41.92f / 15.001f}};
    for (const Case& c : edges)
        EXPECT_NEAR(RotoZoomProcessor::TileEdge(c.phase), c.edge, 1e-3f) << c.phase;

    RotoZoom effect;
    auto processor = Make(effect);
    auto* roto = static_cast<RotoZoomProcessor*>(processor.get());
    auto* input = MakeTexture(Quadrants, kSide, kSide);
    auto* target = MakeTarget(kSide, kSide);
    struct Frame
    {
        double time;
        float rotation, zoom;
        float angle, phase;
    };
    // Zoom Speed 1 runs through a period in 2/3 s; Rotation Speed 1 turns by -5 radians a second.
    const Frame frames[] = {{0.1, 0.5f, 0.5f, 0.0f, 0.0f},
                            {0.2, 1.0f, 1.0f, -0.5f, 0.15f},
                            {0.6, 0.5f, 1.0f, -0.5f, 0.75f},
                            {0.7, 0.0f, 0.0f, 0.0f, 0.6f},
                            {0.9, 0.5f, 0.0f, 0.0f, 0.3f}};
    for (const Frame& f : frames)
    {
        float values[] = {f.rotation, f.zoom};
        ASSERT_TRUE(Run(*processor, *target, input, 2, values, f.time));
        EXPECT_NEAR(roto->GetAngle(), f.angle, 1e-5f) << f.time;
        EXPECT_NEAR(roto->GetZoomPhase(), f.phase, 1e-5f) << f.time;
    }
}

TEST_F(TilingEffectTest, RotoZoomRightAfterStartShowsTheOpaqueSecondLayer)
{
    RotoZoom effect;
    auto processor = Make(effect);
    auto* input = MakeTexture(Quadrants, kSide, kSide);
    auto* target = MakeTarget(kSide, kSide);
    float still[] = {0.5f, 0.5f};
    ASSERT_TRUE(Run(*processor, *target, input, 2, still, 0.1));
    auto out = Read(*target);
    // Tiles of edge 0.8 (zoom phase 0.5, fully opaque) centred on the target, each the whole
    // picture upright.
    struct Point
    {
        float x, y;
        uint32_t colour;
    };
    const Point points[] = {{-0.2f, 0.2f, 0xFFFF0000u},  {0.2f, 0.2f, 0xFF00FF00u},
                            {-0.2f, -0.2f, 0xFF0000FFu}, {0.2f, -0.2f, 0xFFFFFFFFu},
                            {0.6f, 0.2f, 0xFFFF0000u},   {0.6f, -0.2f, 0xFF0000FFu}};
    for (const Point& p : points)
        EXPECT_LE(ChannelDistance(out[At(p.x, p.y)], p.colour), 2)
            << p.x << "," << p.y << " " << std::hex << out[At(p.x, p.y)];
}

TEST_F(TilingEffectTest, RotoZoomClearsTheCornersItsTurnedGridLeavesOpen)
{
    RotoZoom effect;
    auto processor = Make(effect);
    auto* input = MakeTexture([](int, int) { return 0xFF808080u; }, kSide, kSide);
    auto* target = MakeTarget(kSide, kSide);
    Clear(*target, 0xFFFF00FFu);
    // One frame of pi/20 s at Rotation Speed 1 turns the grid by 45 degrees; the zoom phase
    // reaches 0.1, where the first layer spans 17 x 0.16 = 2.7 clip units, short of the corners.
    const double frame = M_PI / 20;
    float values[] = {1.0f, 0.5f + 0.1f / 3.0f / static_cast<float>(frame)};
    ASSERT_TRUE(Run(*processor, *target, input, 2, values, frame));
    auto* roto = static_cast<RotoZoomProcessor*>(processor.get());
    ASSERT_NEAR(roto->GetAngle(), -M_PI / 4, 1e-4);
    ASSERT_NEAR(roto->GetZoomPhase(), 0.1f, 1e-4f);
    auto out = Read(*target);
    // The corner: the second layer (alpha sin(0.6 pi)) over transparent black, not over magenta.
    const float a2 = std::sin(0.6f * static_cast<float>(M_PI));
    const int grey = static_cast<int>(std::lround(128 * a2));
    EXPECT_LE(ChannelDistance(out[0] | 0xFF000000u, Argb(255, grey, grey, grey)), 2) << std::hex << out[0];
    // The middle: grey on grey (the blend also weighs the alpha channel).
    EXPECT_LE(ChannelDistance(out[At(0.0f, 0.0f)] | 0xFF000000u, 0xFF808080u), 1);
}
