/*
 * Checks how graphics capabilities become a shader level, an allowed texture size and a copy-mode
 * answer. Most tests feed hand-built capabilities to Classify and read the result back from the
 * same service object, so the getters depend on the call before them. Forced levels are then laid
 * over a classified result. The last test instead lets Init measure the renderer supplied by the
 * GPU fixture.
 */
#include <gtest/gtest.h>

#include "GPUService/GPULevelService.h"
#include "GPUTestFixture.h"

namespace
{

// Everything except the shader versions and instruction count is set to pass, so a test can switch
// off one capability and know that it alone changed the outcome.
GPUCapabilities Capabilities(int vsMajor, int vsMinor, int psMajor, int psMinor, int instructions)
{
    GPUCapabilities c;
    c.RenderTargetSupport = true;
    c.NpotTextureSupport = true;
    c.MultitextureUnits = 8;
    c.TextureSizeMax = 8192;
    c.BlendSubtractSupport = true;
    c.BlendMinMaxSupport = true;
    c.VertexShaderMajorVersion = vsMajor;
    c.VertexShaderMinorVersion = vsMinor;
    c.PixelShaderMajorVersion = psMajor;
    c.PixelShaderMinorVersion = psMinor;
    c.PixelShader20NumInstruction = instructions;
    return c;
}

} // namespace

TEST(GPULevelService, ClassifiesShaderVersionsIntoLevels)
{
    struct Case
    {
        int vsMajor, vsMinor, psMajor, psMinor, instructions;
        const wchar_t* vertexText;
        const wchar_t* pixelText;
        GPULevel level;
    };
    // Rows pin the edges: with shaders 2.0/2.0, 511 instructions give "2.0" and level 2, while 512
    // give "2.x" and level 3. The weaker side limits the level, so vertex 1.1 with pixel 3.0 is
    // level 0. Vertex 4.7 reads as "0.0", and pixel 2.6 loses its minor number.
    const Case cases[] = {
        {1, 1, 3, 0, 0, L"1.1", L"3.0", 0},   {2, 0, 2, 0, 511, L"2.0", L"2.0", 2},
        {2, 0, 2, 0, 512, L"2.0", L"2.x", 3}, {1, 0, 3, 0, 0, L"1.0", L"3.0", 0},
        {3, 0, 2, 0, 0, L"3.0", L"2.0", 2},   {3, 0, 3, 0, 0, L"3.0", L"3.0", 4},
        {4, 7, 2, 6, 0, L"0.0", L"2.0", 0},   {1, 1, 1, 3, 0, L"1.1", L"1.3", 1},
        {2, 0, 1, 2, 0, L"2.0", L"1.2", 0},   {0, 0, 0, 0, 0, L"0.0", L"0.0", 0},
    };
    for (const auto& c : cases)
    {
        GPULevelService service;
        // True even for rows of level 0: the result tells that the basics are present, not that
        // the level is high.
        EXPECT_TRUE(
            service.Classify(Capabilities(c.vsMajor, c.vsMinor, c.psMajor, c.psMinor, c.instructions)));
        EXPECT_EQ(service.getVertexVersionStringFromCaps(), c.vertexText);
        EXPECT_EQ(service.getPixelVersionStringFromCaps(), c.pixelText);
        EXPECT_EQ(service.GetLevel(), c.level) << c.vertexText << " / " << c.pixelText;
    }
    // The version text must match whole; a known prefix such as "2.x" is not enough.
    EXPECT_EQ(GPULevelService::GetLevelFromPixelVersionString(L"2.x0"), -1);
}

TEST(GPULevelService, RefusesMachinesMissingTheBasics)
{
    GPUCapabilities oneUnit = Capabilities(3, 0, 3, 0, 0);
    oneUnit.MultitextureUnits = 1;
    GPUCapabilities noNpot = Capabilities(3, 0, 3, 0, 0);
    noNpot.NpotTextureSupport = false;
    for (const auto& caps : {oneUnit, noNpot})
    {
        GPULevelService service;
        EXPECT_FALSE(service.Classify(caps));
        // -1 means no level at all, as on a fresh service, and differs from the valid level 0.
        EXPECT_EQ(service.GetLevel(), -1);
    }
    GPULevelService fresh;
    EXPECT_EQ(fresh.GetLevel(), -1);
}

TEST(GPULevelService, KeepsLevelWithoutMinMaxBlendingButNoCopyModes)
{
    GPUCapabilities caps = Capabilities(2, 0, 2, 0, 512);
    caps.BlendMinMaxSupport = false;
    GPULevelService service;
    EXPECT_TRUE(service.Classify(caps));
    EXPECT_EQ(service.GetLevel(), 3);
    EXPECT_FALSE(service.CopyModesSupported());
}

TEST(GPULevelService, BestResolutionHonoursNpotAndMaximum)
{
    GPULevelService service;
    GPUCapabilities caps = Capabilities(2, 0, 2, 0, 512);
    service.Classify(caps);
    EXPECT_EQ(service.GetBestResolution(1000), 1000u);
    caps.NpotTextureSupport = false;
    service.Classify(caps);
    // Without NPOT support the size drops to a power of two: 1000 becomes 512, not the nearer
    // 1024.
    EXPECT_EQ(service.GetBestResolution(1000), 512u);
    caps = Capabilities(2, 0, 2, 0, 512);
    caps.TextureSizeMax = 2048;
    service.Classify(caps);
    EXPECT_EQ(service.GetBestResolution(4096), 2048u);
}

TEST(GPULevelService, ForcedLevelOverridesTheMeasurement)
{
    GPULevelService service;
    service.Classify(Capabilities(2, 0, 2, 0, 512));
    const char* args[] = {"Morvane", "-forcelevel", "1"};
    EXPECT_TRUE(service.ApplyForcedLevel(3, args));
    EXPECT_EQ(service.GetLevel(), 1);
    // A forced level is not capped at 4, the highest in the table above.
    const char* large[] = {"Morvane", "-forcelevel", "7"};
    EXPECT_TRUE(service.ApplyForcedLevel(3, large));
    EXPECT_EQ(service.GetLevel(), 7);
    const char* bad[] = {"Morvane", "-forcelevel", "x"};
    EXPECT_FALSE(service.ApplyForcedLevel(3, bad));
    // A refused argument leaves the earlier forced level in place.
    EXPECT_EQ(service.GetLevel(), 7);
    const char* missing[] = {"Morvane", "-forcelevel"};
    EXPECT_FALSE(service.ApplyForcedLevel(2, missing));
}

using GPULevelMeasurement = GPUTest;

TEST_F(GPULevelMeasurement, MeasuresLevelThreeOnThisRenderer)
{
    GPULevelService service;
    DisplayProperties properties;
    ASSERT_TRUE(service.Init(&properties));
    EXPECT_EQ(service.GetLevel(), 3);
    EXPECT_TRUE(service.CopyModesSupported());
    GPUCapabilities caps = service.GetCapabilities();
    EXPECT_TRUE(caps.RenderTargetSupport);
    EXPECT_TRUE(caps.NpotTextureSupport);
    EXPECT_GE(caps.MultitextureUnits, 2u);
    EXPECT_EQ(caps.PixelShaderConstantFloatCount, 32);
    EXPECT_EQ(properties.width, 0);
}
