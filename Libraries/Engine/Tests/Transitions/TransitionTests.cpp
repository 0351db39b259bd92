/*
 * Tests the fades and the library that holds them: curve weights, texture rectangles, registration
 * by GPU level, start-up and neighbour names. The drawing tests render with a
 * TransitionTransparencyProcessor, then read back pixels or the parameters left in its shader. The
 * library tests fill the TransitionLibrary singleton with real fades or with fakes that log their
 * Init calls. Since the library and that log outlive a single test, the fixture resets both before
 * each one.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "../Effects/FxTestSupport.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/Shader.h"
#include "Graph/Base/GraphInitParams.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/Transparency/TransitionTransparencyProcessor.h"

namespace
{

// Names in the order Init was called. It is global because the library calls the fakes and the
// test holds no pointer to them; SetUp empties it.
std::vector<std::wstring> gInits;

class FakeTransition : public Transition
{
public:
    FakeTransition(const wchar_t* name, bool initResult = true) : Transition(name), initResult_(initResult)
    {
        // Keeps the fake from being left out for its GPU level, whatever the machine measures.
        requiredGPULevel_ = 0;
    }
    bool Init(GPU::Renderer&) override
    {
        // Logged before the result is returned, so a failing Init appears in the list as well.
        gInits.push_back(GetName());
        return initResult_;
    }
    void Close() override {}
    Processor* CreateProcessor() override { return nullptr; }
    int GetParameterCount() const override { return 0; }
    const wchar_t* GetParameterName(int) const override { return L""; }
    float GetPameterDefault(int) const override { return 0.0f; }

private:
    bool initResult_;
};

// Finds a parameter by name and returns the value last set on the shader. A missing name marks the
// test as failed but does not stop it; the caller then gets -1, which no fade weight equals.
float ShaderFloat(GPU::Shader& shader, const char* name)
{
    for (const auto& parameter : shader.GetParameters())
        if (GPU::GetParameterName(parameter) == name)
            return boost::get<GPU::ShaderFloat>(parameter).value;
    ADD_FAILURE() << "no parameter " << name;
    return -1.0f;
}

// Same search for a four-component parameter, with a default vector when the name is missing.
GPU::Vector4DF ShaderFloat4(GPU::Shader& shader, const char* name)
{
    for (const auto& parameter : shader.GetParameters())
        if (GPU::GetParameterName(parameter) == name)
            return boost::get<GPU::ShaderFloat4>(parameter).value;
    ADD_FAILURE() << "no parameter " << name;
    return GPU::Vector4DF();
}

// Fixture that gives each test an empty library.
class TransitionTest : public FxTest
{
protected:
    void SetUp() override
    {
        FxTest::SetUp();
        TransitionLibrary::Reset();
        gInits.clear();
    }
    void TearDown() override
    {
        // The library is emptied while what the base fixture set up still exists.
        TransitionLibrary::Reset();
        FxTest::TearDown();
    }
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        // The iterator belongs to the caller, hence the delete after the loop.
        auto* it = TransitionLibrary::Instance()->GetTransitionIterator(false);
        for (; !it->IsDone(); it->Next())
            names.push_back(it->CurrentItem()->GetName());
        delete it;
        return names;
    }
    // Force the GPU level before calling this: which of the three fades end up listed depends on
    // it.
    void RegisterFades()
    {
        for (auto curve : {TC_Linear, TC_Exponential, TC_SmoothExponential})
            TransitionLibrary::Instance()->Add(*new TransitionTransparency(curve), L"Fade");
    }
};

} // namespace

TEST(FadeWeights, FollowTheirCurves)
{
    struct Case
    {
        TransparencyCurve curve;
        float x;
        float a;
        float b;
    };
    // The exponential values fit 1 - exp(-5x) for B and the same with 1 - x for A: at 0.5 both are
    // 1 - exp(-2.5) = 0.91792. The smooth values fit the factor 3: 1 - exp(-1.5) = 0.77687. These
    // weights do not add up to 1, unlike the linear ones.
    const Case cases[] = {
        {TC_Linear, 0.25f, 0.75f, 0.25f},
        {TC_Linear, 1.0f, 0.0f, 1.0f},
        {TC_Exponential, 0.0f, 0.99326f, 0.0f},
        {TC_Exponential, 0.5f, 0.91792f, 0.91792f},
        {TC_Exponential, 1.0f, 0.0f, 0.99326f},
        {TC_SmoothExponential, 0.5f, 0.77687f, 0.77687f},
        {TC_SmoothExponential, 0.0f, 0.95021f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Starting from -1, a weight that is never written cannot pass for a right one.
        float a = -1, b = -1;
        ASSERT_TRUE(TransitionTransparencyProcessor::ComputeWeights(c.curve, c.x, a, b));
        EXPECT_NEAR(a, c.a, 1e-5) << c.curve << " at " << c.x;
        EXPECT_NEAR(b, c.b, 1e-5) << c.curve << " at " << c.x;
    }
    float a = 7, b = 7;
    // An unknown curve is reported through the return value, so callers must check it before they
    // use the weights.
    EXPECT_FALSE(
        TransitionTransparencyProcessor::ComputeWeights(static_cast<TransparencyCurve>(3), 0.5f, a, b));
}

TEST_F(TransitionTest, TexcoFixCountsRowsFromTheBottomForPicturesStoredUpsideDown)
{
    struct Case
    {
        bool upsideDown;
        GPU::Vector4DF rectangle;
        GPU::Vector4DF expected;
    };
    // The offset is in pixels and the size stays a fraction. For the fourth case x = 0.25 * 640 =
    // 160. Stored upside down, the rows below the rectangle are skipped: (1 - 0.5 - 0.25) * 480 =
    // 120. Stored upright, as in the third, y is simply 0.5 * 480 = 240.
    const Case cases[] = {
        {true, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {false, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {false, {0.25f, 0.5f, 0.5f, 0.5f}, {160, 240, 0.5f, 0.5f}},
        {true, {0.25f, 0.5f, 0.5f, 0.25f}, {160, 120, 0.5f, 0.25f}},
        {true, {0.5f, 0.0f, 0.5f, 0.5f}, {320, 240, 0.5f, 0.5f}},
    };
    auto* picture = MakeTexture([](int, int) { return 0u; }, 640, 480);
    // The expected offsets hold only for this size.
    ASSERT_EQ(picture->GetSize(), GPU::Vector2DI(640, 480));
    for (const auto& c : cases)
    {
        // Replaces the flags, so one texture can stand for both ways of storing.
        picture->SetFlags(c.upsideDown ? GPU::TF_BottomUp : 0u);
        GPU::Vector4DF fix = TransitionProcessor::ComputeTexcoFix(*picture, c.rectangle);
        EXPECT_EQ(fix, c.expected) << fix.x << " " << fix.y << " " << fix.z << " " << fix.w;
    }
}

TEST_F(TransitionTest, RectanglesPickTheSamePartOfFlippedAndUnflippedPictures)
{
    if (MeasuredLevel() < 2)
        GTEST_SKIP() << "the blend shaders need GPU level 2";
    ForceLevel(MeasuredLevel());
    ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
    // Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
    auto* picture = MakeTexture(
        [](int x, int y)
        {
            bool right = x >= kSize / 2, bottom = y >= kSize / 2;
            return bottom ? (right ? 0xFFFFFFFFu : 0xFF0000FFu) : (right ? 0xFF00FF00u : 0xFFFF0000u);
        });
    // Copying into a render target gives the same picture stored bottom-up. The two asserts below
    // make sure that the sources really differ in this.
    auto* flipped = MakeTarget();
    Copy(*picture, *flipped);
    ASSERT_TRUE(flipped->GetFlags() & GPU::TF_BottomUp);
    ASSERT_FALSE(picture->GetFlags() & GPU::TF_BottomUp);
    struct Case
    {
        GPU::Vector4DF rectangle;
        uint32_t colour;
    };
    const Case cases[] = {{{0, 0.5f, 0.5f, 0.5f}, 0xFF0000FFu},
                          {{0.5f, 0, 0.5f, 0.5f}, 0xFF00FF00u},
                          {{0, 0, 0.5f, 0.5f}, 0xFFFF0000u},
                          {{0.5f, 0.5f, 0.5f, 0.5f}, 0xFFFFFFFFu}};
    TransitionTransparencyProcessor processor(*renderer_, TC_Linear);
    // The cross-fade without alpha, at weights 1 and 0, is a plain copy of the first picture, so
    // the pixels show nothing but the chosen rectangle.
    processor.SetCopyModeNoneNoAlpha();
    for (GPU::Texture2D* source :
         {static_cast<GPU::Texture2D*>(picture), static_cast<GPU::Texture2D*>(flipped)})
        for (const auto& c : cases)
        {
            auto* target = MakeTarget();
            processor.RenderDefaultCopy(*renderer_, target, source, nullptr, 1.0f, 0.0f, c.rectangle,
                                        GPU::Vector4DF(0, 0, 1, 1), GPU::Vector2DI(0, 0), target->GetSize());
            // Read back from the shader after the draw, this shows that the computed value really
            // arrived there.
            GPU::Vector4DF fix = ShaderFloat4(*processor.GetCurrentShader(), "texcoAFix");
            EXPECT_EQ(fix, TransitionProcessor::ComputeTexcoFix(*source, c.rectangle));
            // Filtering mixes in the neighbouring quadrant along the rectangle's edges only.
            auto pixels = Read(*target);
            for (int y = 1; y < kSize - 1; ++y)
                for (int x = 1; x < kSize - 1; ++x)
                {
                    uint32_t pixel = pixels[y * kSize + x];
                    ASSERT_EQ(pixel, c.colour) << (source == flipped ? "flipped " : "plain ") << c.rectangle.x
                                               << "," << c.rectangle.y << " got " << std::hex << pixel;
                }
        }
}

// Level and opacity count only through their product: 1 * 0.5 and 0.5 * 1 must give the same
// weights, even on a curve that is not linear.
TEST_F(TransitionTest, WeightsFollowLevelTimesOpacity)
{
    if (MeasuredLevel() < 2)
        GTEST_SKIP() << "the weights are read from the blend shader";
    ForceLevel(MeasuredLevel());
    ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
    auto* a = MakeTexture([](int, int) { return 0xFF808080u; });
    TransitionTransparencyProcessor processor(*renderer_, TC_Exponential);
    processor.SetCopyMode(BCM_Add);
    const GPU::Vector4DF full(0, 0, 1, 1);
    auto weights = [&](float level, float opacity)
    {
        auto* target = MakeTarget();
        EXPECT_TRUE(processor.ProcessFrame(*renderer_, target, a, a,
                                           RenderTargetProperties(target->GetSize(), false), level, opacity,
                                           full, full, GPU::Vector2DI(0, 0), target->GetSize(),
                                           GPU::Vector2DF(0, 0), GPU::Vector2DF(1, 1), 0, nullptr));
        // The parameters keep the values of the frame just drawn, so they have to be read before
        // the next one.
        return std::make_pair(ShaderFloat(*processor.GetCurrentShader(), "factor_A"),
                              ShaderFloat(*processor.GetCurrentShader(), "factor_B"));
    };
    auto halfOpacity = weights(1.0f, 0.5f);
    auto halfLevel = weights(0.5f, 1.0f);
    // Exact comparison is possible because both products are exactly 0.5.
    EXPECT_EQ(halfOpacity, halfLevel);
    EXPECT_NEAR(halfLevel.first, 0.91792f, 1e-5);
    EXPECT_NEAR(halfLevel.second, 0.91792f, 1e-5);
}

// Init and CreateProcessor still succeed for an unknown curve. Only ProcessFrame reports the
// failure, by returning false and leaving the target's colour in place.
TEST_F(TransitionTest, UnknownCurveIsAnUnnamedTransitionThatDrawsNothing)
{
    TransitionTransparency odd(static_cast<TransparencyCurve>(7));
    EXPECT_STREQ(odd.GetName(), L"<NO NAME>");
    EXPECT_EQ(odd.GetRequiredGPULevel(), -1);
    ASSERT_TRUE(odd.Init(*renderer_));
    std::unique_ptr<Processor> processor(odd.CreateProcessor());
    auto* transition = dynamic_cast<TransitionProcessor*>(processor.get());
    ASSERT_NE(transition, nullptr);
    auto* target = MakeTarget();
    Clear(*target, 0xFF445566u);
    const GPU::Vector4DF full(0, 0, 1, 1);
    EXPECT_FALSE(transition->ProcessFrame(*renderer_, target, nullptr, nullptr,
                                          RenderTargetProperties(target->GetSize(), false), 1.0f, 1.0f, full,
                                          full, GPU::Vector2DI(0, 0), target->GetSize(), GPU::Vector2DF(0, 0),
                                          GPU::Vector2DF(1, 1), 0, nullptr));
    EXPECT_EQ(Read(*target)[0], 0xFF445566u);
}

TEST_F(TransitionTest, OnlyTheLinearFadeStaysBelowLevelTwo)
{
    ForceLevel(1);
    RegisterFades();
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Linear Fade"}));
    // The library is emptied before the level changes, so the second list comes from a new
    // registration and holds no leftover of the first.
    TransitionLibrary::Reset();
    ForceLevel(2);
    RegisterFades();
    EXPECT_EQ(Names(),
              (std::vector<std::wstring>{L"Linear Fade", L"Exponential Fade", L"Smooth Exponential Fade"}));
    EXPECT_STREQ(TransitionLibrary::Instance()->FindByIndex(0)->GetName(), L"Linear Fade");
    EXPECT_STREQ(TransitionLibrary::Instance()->FindByIndex(0)->GetCategory()->GetName(), L"Fade");
}

// Start-up runs in the order of registration and ends at the first failure: One and Two are
// logged, Three and Four never start.
TEST_F(TransitionTest, AFailingInitStopsTheEngineStartAtThatTransition)
{
    ForceLevel(MeasuredLevel());
    TransitionLibrary* library = TransitionLibrary::Instance();
    library->Add(*new FakeTransition(L"One"), L"Shader");
    library->Add(*new FakeTransition(L"Two", false), L"Shader");
    library->Add(*new FakeTransition(L"Three"), L"Shader");
    library->Add(*new FakeTransition(L"Four"), L"Shader");
    GraphInitParams params;
    params.renderer = renderer_;
    EXPECT_FALSE(library->OnGraphInit(params));
    EXPECT_EQ(gInits, (std::vector<std::wstring>{L"One", L"Two"}));
    // The transition that failed stays dirty, and all four stay registered.
    EXPECT_TRUE(library->FindByName(L"Two")->IsDirty());
    EXPECT_EQ(library->GetCount(), 4);
    EXPECT_NE(TransitionProcessor::GetTransparentTexture(), nullptr)
        << "the blender's resources were loaded first";
    // Closing must release the blender's resources even though the start did not complete.
    library->OnGraphClose();
    EXPECT_EQ(TransitionProcessor::GetTransparentTexture(), nullptr);
}

// The names form a ring with one extra place for no transition, between the last entry and the
// first.
TEST_F(TransitionTest, AdjacentNamesSayNoTransition)
{
    wxString previous, next;
    TransitionLibrary* library = TransitionLibrary::Instance();
    // With an empty library there are no neighbours, so both names are a bare dash.
    library->GetAdjacentTransitionNames(nullptr, previous, next);
    EXPECT_EQ(previous, "-");
    EXPECT_EQ(next, "-");
    for (const wchar_t* name : {L"First", L"Second", L"Third"})
        library->Add(*new FakeTransition(name), L"Shader");
    library->GetAdjacentTransitionNames(library->FindByName(L"First"), previous, next);
    EXPECT_EQ(previous, "-no transition-");
    EXPECT_EQ(next, "Second");
    library->GetAdjacentTransitionNames(library->FindByName(L"Third"), previous, next);
    EXPECT_EQ(previous, "Second");
    EXPECT_EQ(next, "-no transition-");
    // A null transition stands on the extra place, so its neighbours are the last entry and the
    // first.
    library->GetAdjacentTransitionNames(nullptr, previous, next);
    EXPECT_EQ(previous, "Third");
    EXPECT_EQ(next, "First");
}
