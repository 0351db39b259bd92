// What every registered effect and transition must do, taken from the registries as the program
// fills them (the built-in ones, then the shipped descriptions), so an effect added to either is
// checked without being named here.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../ShaderFX/ShaderFXTestSupport.h"
#include "Effects/EffectLibrary.h"
#include "Framework/Path.h"
#include "Graph/Base/GraphInitParams.h"
#include "Startup/EngineRegistries.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/TransitionProcessor.h"

namespace
{
// The cells and layers keep four parameters of an effect and four of a transition.
constexpr int kMaxParameters = 4;

class RegisteredEffectsTest : public ShaderFXTest
{
protected:
    void SetUp() override
    {
        ShaderFXTest::SetUp();
        // Every effect the machine can run is registered; one above its level would be refused.
        ForceLevel(MeasuredLevel());
        T_Singleton<EffectLibrary>::Reset();
        TransitionLibrary::Reset();
        Path::SetAlias(L"fx", (ProgramResources() + L"/FXFiles").c_str());
        Path::SetAlias(L"tx", (ProgramResources() + L"/TXFiles").c_str());
        Path::SetAlias(L"userres", folder_.wstring().c_str());
        // The program's start-up of the two registries, with the shipped descriptions read from
        // the build's program folder.
        EngineRegistries::BootEffects();
        EngineRegistries::BootTransitions();
    }
    void TearDown() override
    {
        EngineRegistries::Release();
        T_Singleton<EffectLibrary>::Reset();
        TransitionLibrary::Reset();
        ShaderFXTest::TearDown();
    }

    template <class Library> static std::vector<Effect*> All(Library& library)
    {
        std::vector<Effect*> all;
        std::unique_ptr<T_SimpleListIterator<std::remove_pointer_t<decltype(library.FindByIndex(0))>>> it(
            library.GetIterator(false));
        for (; !it->IsDone(); it->Next())
            all.push_back(it->CurrentItem());
        return all;
    }
    std::vector<Effect*> Effects() { return All(*EffectLibrary::Instance()); }
    std::vector<Effect*> Transitions() { return All(*TransitionLibrary::Instance()); }

    static std::vector<float> Defaults(const Effect& effect)
    {
        std::vector<float> values(kMaxParameters, 0.0f);
        for (int i = 0; i < effect.GetParameterCount() && i < kMaxParameters; ++i)
            values[static_cast<size_t>(i)] = effect.GetPameterDefault(i);
        return values;
    }
};

// Registered, an effect is found again by its name and its position (what a project and a
// controller name it by), and tells its parameters in a form the cells can hold.
template <class Library> void CheckDescriptions(Library& library, const std::vector<Effect*>& all)
{
    ASSERT_FALSE(all.empty());
    for (size_t index = 0; index < all.size(); ++index)
    {
        Effect& effect = *all[index];
        const std::wstring name = effect.GetName();
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_FALSE(name.empty());
        int position = -2;
        EXPECT_EQ(library.FindByName(effect.GetName(), &position), &effect);
        EXPECT_EQ(position, static_cast<int>(index));
        EXPECT_EQ(library.FindByIndex(static_cast<int>(index)), &effect);

        const int count = effect.GetParameterCount();
        EXPECT_GE(count, 0);
        EXPECT_LE(count, kMaxParameters);
        std::set<std::wstring> names;
        for (int i = 0; i < count; ++i)
        {
            const wchar_t* parameter = effect.GetParameterName(i);
            ASSERT_NE(parameter, nullptr) << i;
            EXPECT_NE(std::wstring(parameter), L"") << i;
            EXPECT_TRUE(names.insert(parameter).second)
                << "twice: " << testing::PrintToString(std::wstring(parameter));
            EXPECT_GE(effect.GetPameterDefault(i), 0.0f) << i;
            EXPECT_LE(effect.GetPameterDefault(i), 1.0f) << i;
        }
    }
}

TEST_F(RegisteredEffectsTest, EveryEffectAndTransitionIsFoundAgainAndDescribesItsParameters)
{
    CheckDescriptions(*EffectLibrary::Instance(), Effects());
    CheckDescriptions(*TransitionLibrary::Instance(), Transitions());
}

TEST_F(RegisteredEffectsTest, EveryEffectStartsAndDrawsOneFrameAtItsDefaults)
{
    GraphInitParams params;
    params.renderer = renderer_;
    const size_t registered = Effects().size();
    // The engine's start: an effect whose Init fails would leave the library here.
    ASSERT_TRUE(EffectLibrary::Instance()->OnGraphInit(params));
    ASSERT_EQ(Effects().size(), registered);
    GPU::BitmapTexture2D* input = MakeTexture([](int x, int y) { return Argb(255, 32 * x, 32 * y, 128); });
    for (Effect* effect : Effects())
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(effect->GetName())));
        std::unique_ptr<Processor> processor(effect->CreateProcessor());
        ASSERT_NE(processor, nullptr);
        double time = 0.0;
        ASSERT_TRUE(processor->Start(*renderer_, time));
        GPU::RenderTarget2D* target = MakeTarget();
        std::vector<float> values = Defaults(*effect);
        for (double frame : {0.0, 0.04})
        {
            double t = frame;
            processor->BeforeFrame(t);
            processor->ProcessFrame(*renderer_, target, input,
                                    RenderTargetProperties(target->GetSize(), false),
                                    effect->GetParameterCount(), values.data());
            processor->AfterFrame();
            EXPECT_FALSE(renderer_->IsInScene());
        }
        processor->Stop();
    }
    EffectLibrary::Instance()->OnGraphClose();
    EXPECT_EQ(trace_->Count(L"xception"), 0u);
}

TEST_F(RegisteredEffectsTest, EveryTransitionStartsAndMixesOneFrameAtItsDefaults)
{
    GraphInitParams params;
    params.renderer = renderer_;
    const size_t registered = Transitions().size();
    ASSERT_TRUE(TransitionLibrary::Instance()->OnGraphInit(params));
    ASSERT_EQ(Transitions().size(), registered);
    GPU::BitmapTexture2D* below = MakeTexture([](int, int) { return 0xFF000000u; });
    GPU::BitmapTexture2D* layer = MakeTexture([](int, int) { return 0xFFFFFFFFu; });
    const GPU::Vector4DF whole(0, 0, 1, 1);
    for (Effect* transition : Transitions())
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(transition->GetName())));
        std::unique_ptr<Processor> made(transition->CreateProcessor());
        auto* processor = dynamic_cast<TransitionProcessor*>(made.get());
        ASSERT_NE(processor, nullptr);
        double time = 0.0;
        ASSERT_TRUE(processor->Start(*renderer_, time));
        GPU::RenderTarget2D* target = MakeTarget();
        std::vector<float> values = Defaults(*transition);
        double t = 0.0;
        processor->BeforeFrame(t);
        // Half way in, at full opacity.
        const float level = 0.5f, opacity = 1.0f;
        processor->ProcessFrame(*renderer_, target, below, layer,
                                RenderTargetProperties(target->GetSize(), false), level, opacity, whole,
                                whole, GPU::Vector2DI(0, 0), target->GetSize(), GPU::Vector2DF(0, 0),
                                GPU::Vector2DF(1, 1), transition->GetParameterCount(), values.data());
        processor->AfterFrame();
        EXPECT_FALSE(renderer_->IsInScene());
        processor->Stop();
    }
    TransitionLibrary::Instance()->OnGraphClose();
    EXPECT_EQ(trace_->Count(L"xception"), 0u);
}
} // namespace
