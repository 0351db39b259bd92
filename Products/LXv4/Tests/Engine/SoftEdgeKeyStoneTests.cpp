#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EngineGraphFixture.h"
#include "GPU/RenderLayerListEngine.h"
#include "Graph/RUDGlobalSoftEdgeKeyStoneElement.h"
#include "Graph/RUDLayerElement.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"

namespace
{
constexpr int kW = 64;
constexpr int kH = 48;
const std::string gHome = GPUTestSupport::UseTemporaryHome("soft-edge-keystone-tests");

using Element = RUDGlobalSoftEdgeKeyStoneElement;

int Red(uint32_t argb)
{
    return static_cast<int>((argb >> 16) & 0xFF);
}

class SoftEdgeKeyStoneTest : public EngineGraphTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpGraph(kW, kH));
        ASSERT_TRUE(MasterControl::Instance()->Init());
        // The master control outlives a test: the corners and the pattern start from their defaults.
        for (int id : {MakeFourCC("TOLX"), MakeFourCC("TOLY"), MakeFourCC("TORX"), MakeFourCC("TORY"),
                       MakeFourCC("BOLX"), MakeFourCC("BOLY"), MakeFourCC("BORX"), MakeFourCC("BORY"),
                       MakeFourCC("SECV"), MakeFourCC("SEPN")})
            MasterControl::Instance()->FindVariable(id)->SetFloat(0.0f);
        Set("SESW", 1.0f / 32.0f);
        Set("SESH", 1.0f / 32.0f);
        Set("SEWD", 0.2f);
        // The picture: red rises by 4 a column (the column's centre at x + 0.5), green marks rows.
        source_ = std::make_unique<TestStillSource>(
            kW, kH,
            [](int x, int y) { return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x40u; });
        source_->Init();
        LayerList::Instance()->GetLayer(3).StartVisualSource(source_.get());
    }
    void TearDown() override
    {
        EngineGraphTest::TearDown();
        source_.reset();
        // The corners, the pattern and the screens set here go with the test, as with its process.
        T_Singleton<MasterControl>::Reset();
    }

    static void Set(const char (&id)[5], float value)
    {
        MasterControl::Instance()->FindVariable(MakeFourCC(id))->SetFloat(value);
    }
    Element& SoftEdge() { return *graph_->GetLayerElement(0)->GetSoftEdgeKeyStone(); }

    // The fullscreen zone's picture after a frame, rows from the top.
    std::vector<uint32_t> Shown()
    {
        RenderZoneEngine* zone = graph_->GetRenderLayers()->GetFullscreenDisplayRenderZone();
        EXPECT_NE(zone, nullptr);
        if (!zone || !zone->targetB)
            return {};
        EXPECT_EQ(renderer_->BeginScene(*zone->targetB), 0);
        std::vector<uint32_t> pixels = GPUTestSupport::ReadFramebuffer(kW, kH);
        renderer_->EndScene();
        return pixels;
    }

    std::unique_ptr<TestStillSource> source_;
};

TEST(SoftEdgeKeyStoneMaths, WindowsRampsAndCornersFollowTheSettings)
{
    // Span 2 × 1 at width 0.2: each screen shows 1 / (2 · 0.93) of the width, the windows overlap.
    struct WindowCase
    {
        int m, r, across, down;
        float width;
        Element::Window expected;
    };
    const WindowCase windows[] = {
        {0, 0, 2, 1, 0.2f, {0.0f, 0.0f, 0.537634f, 1.0f}},
        {1, 0, 2, 1, 0.2f, {0.462366f, 0.0f, 0.537634f, 1.0f}},
        {0, 0, 1, 1, 0.5f, {0.0f, 0.0f, 1.0f, 1.0f}},
        // Whatever the span, a window is 1/span of the picture over 1 - 0.35 · width, the first
        // starts at 0 and the last ends at 1.
        {2, 1, 3, 2, 0.4f, {1.0f - 0.387597f, 1.0f - 0.581395f, 0.387597f, 0.581395f}},
        {1, 0, 3, 2, 0.4f, {(1.0f - 0.387597f) / 2, 0.0f, 0.387597f, 0.581395f}},
    };
    for (const WindowCase& c : windows)
    {
        SCOPED_TRACE(std::to_string(c.m) + "," + std::to_string(c.r) + " of " + std::to_string(c.across) +
                     "x" + std::to_string(c.down));
        const Element::Window w = Element::ScreenWindow(c.m, c.r, c.across, c.down, c.width);
        EXPECT_NEAR(w.tx, c.expected.tx, 1e-5);
        EXPECT_NEAR(w.ty, c.expected.ty, 1e-5);
        EXPECT_NEAR(w.gx, c.expected.gx, 1e-5);
        EXPECT_NEAR(w.gy, c.expected.gy, 1e-5);
    }

    // The ramp: 255 throughout for curve 0; gamma-corrected power curves otherwise.
    struct RampCase
    {
        float curve;
        int index;
        int expected;
    };
    const RampCase ramps[] = {{0.0f, 0, 255},          {0.0f, 511, 255},        {1.0f / 3.0f, 0, 0},
                              {1.0f / 3.0f, 256, 186}, {1.0f / 3.0f, 511, 254}, {1.0f, 128, 38}};
    for (const RampCase& c : ramps)
        EXPECT_EQ(Element::FadeRamp(c.curve)[c.index], c.expected) << c.curve << " at " << c.index;

    // Keystone top-left (0.5, 0.5) alone moves that corner to (-0.5, 0.5); the others stay.
    RUDKeyStoneSettings k;
    k.topLeftX = 0.5f;
    k.topLeftY = 0.5f;
    struct Corner
    {
        float u, v, x, y, expectedX, expectedY;
    };
    const Corner corners[] = {
        {0, 0, -1, 1, -0.5f, 0.5f}, {1, 0, 1, 1, 1, 1}, {0, 1, -1, -1, -1, -1}, {1, 1, 1, -1, 1, -1}};
    for (const Corner& c : corners)
    {
        float x = c.x, y = c.y;
        Element::KeyStonePoint(k, c.u, c.v, x, y);
        EXPECT_FLOAT_EQ(x, c.expectedX) << c.u << "," << c.v;
        EXPECT_FLOAT_EQ(y, c.expectedY) << c.u << "," << c.v;
    }
}

TEST_F(SoftEdgeKeyStoneTest, TwoScreensShowOverlappingWindowsFadedTowardsEachOther)
{
    struct Probe
    {
        int x;
        float sourceU; // where the output column samples the picture, 0..1
        float fade;    // the ramp at that column, 0..1
    };
    struct Case
    {
        const char* name;
        float spanAcross; // the controller's value (span × 1/32)
        float width, curve;
        bool bypassed;
        std::vector<Probe> probes;
    };
    const float w = 0.537634f;
    // The fade strips are 0.14 clip units wide: 4.48 columns of 64.
    auto fadeAt = [](int column) // the right screen's left strip, from the seam at column 32
    {
        return static_cast<float>(Element::FadeRamp(1.0f / 3.0f)[int((column - 32 + 0.5f) / 4.48f * 512)]) /
               255;
    };
    const std::vector<Case> cases = {
        {"one screen: the picture as it is",
         1.0f / 32,
         0.2f,
         1.0f / 3.0f,
         true,
         {{5, 5.5f / 64, 1}, {50, 50.5f / 64, 1}}},
        {"a controller at 0 still means one screen", 0.0f, 0.2f, 1.0f / 3.0f, true, {{20, 20.5f / 64, 1}}},
        {"three screens at width 0", 3.0f / 32, 0.0f, 1.0f / 3.0f, true, {{40, 40.5f / 64, 1}}},
        {"two screens, curve 0: overlap without a fade",
         2.0f / 32,
         0.2f,
         0.0f,
         false,
         {{8, 8.5f / 32 * w, 1},
          {30, 30.5f / 32 * w, 1},
          {33, (1 - w) + 1.5f / 32 * w, 1},
          {60, (1 - w) + 28.5f / 32 * w, 1}}},
        {"two screens, curve 1/3: the seam fades",
         2.0f / 32,
         0.2f,
         1.0f / 3.0f,
         false,
         {{32, (1 - w) + 0.5f / 32 * w, fadeAt(32)},
          {34, (1 - w) + 2.5f / 32 * w, fadeAt(34)},
          {45, (1 - w) + 13.5f / 32 * w, 1},
          {29, 29.5f / 32 * w,
           static_cast<float>(Element::FadeRamp(1.0f / 3.0f)[int((32.0f - 29.5f) / 4.48f * 512)]) / 255}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Set("SESW", c.spanAcross);
        Set("SEWD", c.width);
        Set("SECV", c.curve);
        const long draws = (Frame(), Frame());
        EXPECT_EQ(SoftEdge().IsBypassed(), c.bypassed);
        // Bypassed, only the layer draws; two screens add two pictures and a strip each.
        EXPECT_EQ(draws, c.bypassed ? 1 : 5);
        const std::vector<uint32_t> shown = Shown();
        ASSERT_EQ(shown.size(), static_cast<size_t>(kW * kH));
        for (const Probe& p : c.probes)
        {
            const uint32_t got = shown[24 * kW + p.x];
            const float expected = (p.sourceU * kW - 0.5f) * 4.0f * p.fade;
            EXPECT_NEAR(Red(got), expected, 4.0f + 4.0f * p.fade)
                << "column " << p.x << std::hex << " got " << got;
        }
    }
    EXPECT_FLOAT_EQ(SoftEdge().GetFadeSizeX(), 0.07f);
}

TEST_F(SoftEdgeKeyStoneTest, KeystoneMovesACornerAndLeavesTheRestOfThePicture)
{
    Set("TOLX", 0.5f);
    Set("TOLY", 0.5f);
    Frame();
    EXPECT_EQ(Frame(), 2); // the layer and the warped grid
    EXPECT_FALSE(SoftEdge().IsBypassed());
    const std::vector<uint32_t> shown = Shown();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kW * kH));
    // Outside the warped picture: cleared to transparent.
    EXPECT_EQ(shown[2 * kW + 2], 0u);
    // The moved corner, a quarter in from the top left, shows the picture's top-left texels.
    const uint32_t corner = shown[13 * kW + 17];
    EXPECT_NE(corner >> 24, 0u);
    EXPECT_LE(Red(corner), 24);
    // The untouched corners stay where they were.
    EXPECT_LE(
        GPUTestSupport::ChannelDistance(shown[46 * kW + 62], 0xFF000000u | 250u << 16 | 235u << 8 | 0x40u),
        12);
    EXPECT_LE(GPUTestSupport::ChannelDistance(shown[1 * kW + 62], 0xFF000000u | 250u << 16 | 5u << 8 | 0x40u),
              12);
}

TEST_F(SoftEdgeKeyStoneTest, TestPatternReplacesThePictureAndKeepsItsFirstSeams)
{
    Set("SEPN", 1.0f);
    Set("SESW", 4.0f / 32);
    Set("SEWD", 0.0f);
    Frame();
    Frame();
    EXPECT_FALSE(SoftEdge().IsBypassed());
    EXPECT_EQ(SoftEdge().GetVerticalSeamMarkers(), 3);
    struct Probe
    {
        int x, y;
        uint32_t expected;
    };
    // Rows from the top; the pattern's bands are counted from the bottom.
    const Probe probes[] = {
        {20, 2, 0xFFFFFFFFu},  // top white band
        {5, 12, 0xFFFF0000u},  // red steps, full intensity above the smaller ones
        {5, 15, 0xFF00FF00u},  // green steps
        {20, 24, 0xFFFFFFFFu}, // the middle white band
        {16, 4, 0xFF000000u},  // the black seam marker at a quarter of the width
    };
    std::vector<uint32_t> shown = Shown();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kW * kH));
    for (const Probe& p : probes)
        EXPECT_LE(GPUTestSupport::ChannelDistance(shown[p.y * kW + p.x], p.expected), 3) << p.x << "," << p.y;

    // A later span does not rebuild the pattern.
    Set("SESW", 2.0f / 32);
    Frame();
    EXPECT_EQ(SoftEdge().GetVerticalSeamMarkers(), 3);
    shown = Shown();
    EXPECT_LE(GPUTestSupport::ChannelDistance(shown[4 * kW + 16], 0xFF000000u), 3);
}

TEST_F(SoftEdgeKeyStoneTest, OutputsThroughTheMappingProgramAreNeverSoftEdged)
{
    graph_->Stop();
    graph_->Close();
    params_.mappingMode = 1;
    ASSERT_TRUE(graph_->Init(params_));
    ASSERT_TRUE(graph_->Start());
    Set("SEPN", 1.0f);
    Set("TOLX", 0.3f);
    Frame();
    EXPECT_TRUE(SoftEdge().IsBypassed());
}

} // namespace
