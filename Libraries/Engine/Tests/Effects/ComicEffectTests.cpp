#include <deque>

#include "BuiltinEffectTest.h"
#include "Effects/Comic/BlackComicPage2.h"
#include "Effects/Comic/Comic.h"
#include "Effects/Comic/ComicArea.h"
#include "Effects/Comic/ComicProcessor.h"

namespace
{

const int kSide = 64;

// A Comic processor fed a scripted beat signal, one value per frame (no beat once it runs out).
class ScriptedBeats : public ComicProcessor
{
public:
    using ComicProcessor::ComicProcessor;
    std::deque<bool> beats;

protected:
    bool IsBeatTime() override
    {
        if (beats.empty())
            return false;
        const bool beat = beats.front();
        beats.pop_front();
        return beat;
    }
};

class ComicEffectTest : public BuiltinEffectTest
{
protected:
    ComicEffectTest() { rendererSize_ = kSide; }

    std::unique_ptr<ScriptedBeats> Start(double time = 0.0)
    {
        auto processor = std::make_unique<ScriptedBeats>(*renderer_);
        EXPECT_TRUE(processor->Start(*renderer_, time));
        return processor;
    }
};

// The centre of a panel of the page, as a pixel of the target.
int PanelCentre(int panel)
{
    const float x[] = {0.033f, 0.587f, 0.033f, 0.386f, 0.661f};
    const float y[] = {0.051f, 0.051f, 0.526f, 0.526f, 0.526f};
    const float w[] = {0.525f, 0.374f, 0.324f, 0.248f, 0.3f};
    const int px = static_cast<int>((x[panel] + w[panel] / 2) * kSide);
    const int py = static_cast<int>((y[panel] + 0.211f) * kSide);
    return py * kSide + px;
}

} // namespace

TEST_F(ComicEffectTest, PanelsKeepTheCentredPartOfThePictureInTheirProportions)
{
    auto processor = Start();
    const BlackComicPage2* page = processor->GetPage();
    ASSERT_EQ(page->GetAreaCount(), 5);
    const ComicArea* first = page->GetArea(0);
    EXPECT_NEAR(first->GetTextureMin().x, 0.0f, 1e-6f);
    EXPECT_NEAR(first->GetTextureMax().x, 1.0f, 1e-6f);
    EXPECT_NEAR(first->GetTextureMin().y, 0.0981f, 1e-4f);
    EXPECT_NEAR(first->GetTextureMax().y, 0.9019f, 1e-4f);
    // Taller than wide: the full height, a centred strip across.
    const ComicArea* narrow = page->GetArea(3);
    EXPECT_NEAR(narrow->GetTextureMin().y, 0.0f, 1e-6f);
    EXPECT_NEAR(narrow->GetTextureMin().x, 0.5f - 0.5f * 0.248f / 0.422f, 1e-5f);
    // Started panels are in clip space: panel 0's bottom-left corner and size.
    EXPECT_NEAR(first->GetPosition().x, 2 * 0.033f - 1, 1e-5f);
    EXPECT_NEAR(first->GetPosition().y, 2 * (1 - 0.051f - 0.422f) - 1, 1e-5f);
    EXPECT_NEAR(first->GetSize().x, 1.05f, 1e-5f);
}

TEST_F(ComicEffectTest, TimeModeMovesTheLivePanelOnEveryPeriodAndFreezesTheLastOne)
{
    auto processor = Start();
    auto* red = MakeTexture([](int, int) { return 0xFFFF0000u; }, kSide, kSide);
    auto* blue = MakeTexture([](int, int) { return 0xFF0000FFu; }, kSide, kSide);
    float values[] = {0.0f, 0.2f}; // a period of 0.2² x 30 = 1.2 s
    struct Step
    {
        int tenths; // the frame's time in tenths of a second
        int panel;  // live after the frame
    };
    const Step steps[] = {{0, 0},  {12, 0}, {13, 1}, {25, 1}, {26, 2}, {39, 3},
                          {51, 3}, {52, 4}, {64, 4}, {65, 0}, {70, 0}};
    int tenths = 0;
    for (const Step& step : steps)
    {
        auto* target = MakeTarget(kSide, kSide);
        for (; tenths <= step.tenths; ++tenths)
        {
            // Red up to the first change, blue afterwards.
            ASSERT_TRUE(Run(*processor, *target, tenths <= 13 ? red : blue, 2, values, tenths / 10.0));
        }
        ASSERT_EQ(processor->GetActivePanel(), step.panel) << "at " << step.tenths / 10.0 << " s";
        if (step.tenths == 0 || step.tenths == 25)
        {
            auto out = Read(*target);
            EXPECT_EQ(out[0], 0xFF000000u) << "the page is black";
            // Every panel starts with the first picture and keeps it until it is live; the first
            // one froze on red at 1.3 s, the live one shows blue.
            for (int panel = 0; panel < 5; ++panel)
                EXPECT_EQ(out[PanelCentre(panel)],
                          step.tenths == 25 && panel == 1 ? 0xFF0000FFu : 0xFFFF0000u)
                    << "panel " << panel << " at " << step.tenths;
        }
    }
}

TEST_F(ComicEffectTest, BeatModeCountsRisingEdgesOnly)
{
    auto* input = MakeTexture([](int, int) { return 0xFF808080u; }, kSide, kSide);
    struct Case
    {
        int count;
        float speed;
        std::deque<bool> beats;
        int beatsCounted, panel;
    };
    const Case cases[] = {
        // Speed 0.2: more than int(1.2 + 0.5) = 1 beat, so every second beat; long beats count once.
        {2, 0.2f, {true, true, true, false, true, false, false, true, true, false}, 3, 1},
        {2, 0.2f, {true, false, true, false, true, false, true, false}, 4, 2},
        // Speed 0: every beat.
        {2, 0.0f, {true, false, true, true, false, true}, 3, 3},
        // No beats: the first panel stays live.
        {2, 0.2f, {false, false, false, false, false, false}, 0, 0},
        // One value: a period of 1, every second beat.
        {1, 0.0f, {true, false, true, false}, 2, 1},
    };
    for (const Case& c : cases)
    {
        auto processor = Start();
        processor->beats = c.beats;
        float values[] = {1.0f, c.speed};
        double time = 0.0;
        while (!processor->beats.empty())
        {
            auto* target = MakeTarget(kSide, kSide);
            ASSERT_TRUE(Run(*processor, *target, input, c.count, values, time += 0.02));
        }
        EXPECT_EQ(processor->GetBeatCount(), c.beatsCounted);
        EXPECT_EQ(processor->GetActivePanel(), c.panel) << "speed " << c.speed << " count " << c.count;
    }
}
