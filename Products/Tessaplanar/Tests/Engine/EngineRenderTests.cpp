#include "EngineTestSupport.h"
#include "MipLevelMaths.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"

#include "Graph/GraphOutputEditorElement.h"

#include "Graph/GraphElements.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "LibBase/System/Time/TimeService.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "ThreadMessage/ThreadMessageQueue.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TQ;
using namespace TQ::EngineTesting;

namespace
{

class EngineRenderTest : public EngineFixture
{
};

MATCHER_P3(IsColour, r, g, b, "")
{
    return std::abs(arg[0] - r) <= 8 && std::abs(arg[1] - g) <= 8 && std::abs(arg[2] - b) <= 8;
}

TEST_F(EngineRenderTest, AFullCanvasScreenShowsThePictureTheRightWayUp)
{
    LoadQuadrantPicture();
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    ASSERT_EQ(1u, group->GetVirtualScreenOutputs().size());
    ASSERT_EQ(0, Start());
    ASSERT_EQ(EngineAdapter::State_Running, engine->GetState());
    ASSERT_EQ(1u, engine->GetGraph()->GetGroupElements().size()) << "a group with a display gets an element";
    engine->run();
    EXPECT_EQ(1, TestRenderer::presents);
    // A new screen covers the middle half of the canvas (-0.5..0.5 both ways).
    const int w = kWidth, h = kHeight;
    EXPECT_THAT(GroupPixel(3 * w / 8, 3 * h / 8), IsColour(255, 0, 0));
    EXPECT_THAT(GroupPixel(5 * w / 8, 3 * h / 8), IsColour(0, 255, 0));
    EXPECT_THAT(GroupPixel(3 * w / 8, 5 * h / 8), IsColour(0, 0, 255));
    EXPECT_THAT(GroupPixel(5 * w / 8, 5 * h / 8), IsColour(255, 255, 255));
    EXPECT_EQ(0, GroupPixel(w / 8, h / 8)[3]) << "outside the screen the canvas stays transparent";
}

// The GPU layer's render targets hold no samples: with multisampling on (the preference's default)
// a group draws its screens straight into its target, with no second target copied into it.
TEST_F(EngineRenderTest, AMultisampledGroupDrawsStraightIntoItsTarget)
{
    LoadQuadrantPicture();
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    ASSERT_EQ(0, Start());
    engine->GetGraphData()->SetMultiSampled(true);
    engine->run();
    const std::vector<std::string> calls = RecordedFrame();
    EXPECT_EQ(0, std::count(calls.begin(), calls.end(), std::string("glBlitFramebuffer")));
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), std::string("glClear"))) << "one target cleared";
    EXPECT_THAT(GroupPixel(3 * kWidth / 8, 3 * kHeight / 8), IsColour(255, 0, 0));
    EXPECT_THAT(GroupPixel(5 * kWidth / 8, 5 * kHeight / 8), IsColour(255, 255, 255));
}

// A picture with no transparent texel covers what lies below it whole: drawn without blending. One
// with transparency is still blended over the canvas.
class EnginePictureAlphaTest : public EngineFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(EnginePictureAlphaTest, OnlyAPictureWithTransparencyIsBlendedOverTheCanvas)
{
    const int alpha = GetParam();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0, alpha));
    TQImageSource* source = LoadPicture(image, "red.png");
    ASSERT_NE(nullptr, source);
    pool.SelectSource(source->GetId());
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    ASSERT_EQ(0, Start());
    engine->run();
    int draws = 0, unblended = 0;
    TQ::GPU::SetGLCallRecorder(
        [&](const char* name)
        {
            if (std::string(name) != "glDrawRangeElements" && std::string(name) != "glDrawArrays")
                return;
            GLint blending = 0;
            TQ::GPU::gl::GetIntegerv(GL_BLEND, &blending);
            ++draws;
            unblended += blending == 0;
        });
    engine->run();
    TQ::GPU::SetGLCallRecorder({});
    ASSERT_GT(draws, 0);
    const std::array<int, 4> middle = GroupPixel(kWidth / 2, kHeight / 2);
    if (alpha == 255)
    {
        EXPECT_EQ(1, unblended) << "the screen drawn without blending";
        EXPECT_THAT(middle, IsColour(255, 0, 0));
        EXPECT_EQ(255, middle[3]);
        return;
    }
    EXPECT_EQ(0, unblended);
    EXPECT_LT(middle[0], 200) << "half of the red over the transparent canvas";
    EXPECT_LT(middle[3], 200);
}

INSTANTIATE_TEST_SUITE_P(OpaqueAndHalf, EnginePictureAlphaTest, ::testing::Values(255, 128));

TEST_F(EngineRenderTest, APictureDrawnSmallerIsSampledThroughItsMipLevels)
{
    // White where neither the column nor the row is every third: 4/9 white, 113 on average. The
    // screen shows the 2048 x 1536 picture on 32 x 24 pixels, 64 x 64 texels to a pixel, more
    // than the sampler's probes of the whole picture cover: read there, pixels would be 0, 85,
    // 170 or 255, or averages of a few lines, depending on where they fall.
    const int w = 2048, h = 1536;
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x % 3 == 2 || y % 3 == 2 ? 0xff000000u : 0xffffffffu);
    const std::string path = dir + "/stripes.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    TQImageSource* source = pool.LoadSourceImage(std::wstring(path.begin(), path.end()));
    ASSERT_NE(nullptr, source);
    pool.SelectSource(source->GetId());
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    ASSERT_EQ(0, Start());
    engine->run();
    engine->run();
    ASSERT_FALSE(engine->GetGraphData()->GetSamplingsById().empty());
    const TQ::GPU::Texture2D* sampled =
        engine->GetGraphData()->GetSamplingsById().begin()->second->GetSamplingTexture();
    ASSERT_NE(nullptr, sampled);
    EXPECT_EQ(1, sampled->GetDescriptor().MipMapped) << "the picture has its mip levels";
    for (int y = kHeight / 4 + 2; y < 3 * kHeight / 4 - 2; y += 3)
        for (int x = kWidth / 4 + 2; x < 3 * kWidth / 4 - 2; x += 3)
        {
            const std::array<int, 4> p = GroupPixel(x, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], 113, 20) << x << "," << y << " channel " << c << " value " << p[c];
            EXPECT_EQ(255, p[3]) << x << "," << y;
        }
}

// A picture `scale` times the size of the screen showing it, and the mip level every pixel of the
// screen should read.
struct EvenScale
{
    int scale, level;
    bool testCard = false; // shown as the group's test card over the whole output, not on a screen
};

void PrintTo(const EvenScale& c, std::ostream* os)
{
    *os << "1/" << c.scale << (c.testCard ? " test card" : " screen");
}

class EngineEvenScaleTest : public EngineFixture, public ::testing::WithParamInterface<EvenScale>
{
};

TEST_P(EngineEvenScaleTest, APictureShownAtAnEvenSmallerSizeReadsAsTheBoxAverageOfOneLevel)
{
    // A screen on 32 x 24 pixels (the middle half of the 64 x 48 output) or the test card on all of
    // it. At 1/2 every pixel is one texel of level 1; at 1/3 the whole picture picks level 2 and
    // reads it bilinearly, where a trilinear filter would mix in level 1 (about 15 levels off on
    // this noise) and the anisotropic one the texels of level 0.
    const EvenScale c = GetParam();
    // The screen covers the middle half of the output; the test card all of it.
    const int areaW = c.testCard ? kWidth : kWidth / 2, areaH = c.testCard ? kHeight : kHeight / 2;
    const int left = c.testCard ? 0 : kWidth / 4, top = c.testCard ? 0 : kHeight / 4;
    const int w = areaW * c.scale, h = areaH * c.scale;
    QImage image(w, h, QImage::Format_ARGB32);
    std::vector<std::vector<float>> grey(static_cast<size_t>(h), std::vector<float>(static_cast<size_t>(w)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int g = noiseLevel(x, y);
            grey[size_t(y)][size_t(x)] = float(g);
            image.setPixel(x, y, qRgb(g, g, g));
        }
    TQImageSource* source = LoadPicture(image, "noise.png");
    ASSERT_NE(nullptr, source);
    if (c.testCard)
    {
        group->SetGroupOutputTestScreenSource(source);
        group->SetGroupOutputTestScreenMode(EGROUPTESTPATTERNMODE_IMAGE);
    }
    else
    {
        pool.SelectSource(source->GetId());
        mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    }
    ASSERT_EQ(0, Start());
    engine->run();
    engine->run();
    const std::vector<std::vector<float>> level = boxLevel(grey, c.level);
    int off = 0, worst = 0;
    for (int y = top + 1; y < top + areaH - 1; ++y)
        for (int x = left + 1; x < left + areaW - 1; ++x)
        {
            const float expected = bilinear(level, (float(x - left) + 0.5f) / float(areaW),
                                            (float(y - top) + 0.5f) / float(areaH));
            const int d = int(std::abs(float(GroupPixel(x, y)[0]) - expected) + 0.5f);
            worst = std::max(worst, d);
            off += d > 3;
        }
    EXPECT_EQ(0, off) << "pixels more than 3 levels from level " << c.level << "'s, the worst " << worst;
}

INSTANTIATE_TEST_SUITE_P(HalfAndThird, EngineEvenScaleTest,
                         ::testing::Values(EvenScale{2, 1}, EvenScale{3, 2}, EvenScale{3, 2, true}),
                         [](const ::testing::TestParamInfo<EvenScale>& info)
                         {
                             return std::string(info.param.scale == 2 ? "Half" : "Third") +
                                    (info.param.testCard ? "TestCard" : "Screen");
                         });

TEST_F(EngineRenderTest, APictureSqueezedAlongOneAxisKeepsItsLinesAcrossTheOther)
{
    // 128 x 24 on 32 x 24 pixels: 4 texels to a pixel across, 1 down. Rows alternate black and
    // white; a filter that took its level from the longer step would read them all grey.
    const int w = 128, h = 24;
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y % 2 ? 0xffffffffu : 0xff000000u);
    TQImageSource* source = LoadPicture(image, "rows.png");
    ASSERT_NE(nullptr, source);
    pool.SelectSource(source->GetId());
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    ASSERT_EQ(0, Start());
    engine->run();
    engine->run();
    for (int y = 14; y < 34; y += 2)
        for (int x = 20; x < 44; x += 5)
        {
            const int a = GroupPixel(x, y)[0], b = GroupPixel(x, y + 1)[0];
            EXPECT_GT(std::abs(a - b), 30) << x << "," << y << ": " << a << " above " << b;
        }
}

TEST_F(EngineRenderTest, ADenseWarpGridIsDrawnThinnedOnASmallOutputWithTheSamePicture)
{
    // Red follows the picture's columns and green its rows, so that any texture coordinate the
    // thinned mesh gets wrong shows as a channel difference.
    const int w = 256, h = 256;
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x, y, 128));
    const std::string path = dir + "/ramps.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    TQImageSource* source = pool.LoadSourceImage(std::wstring(path.begin(), path.end()));
    ASSERT_NE(nullptr, source);
    pool.SelectSource(source->GetId());
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_GRID);
    ASSERT_EQ(1u, group->GetVirtualScreenOutputs().size());
    TQVirtualScreenOutput* screen = group->GetVirtualScreenOutputs().begin()->second;
    // Many curved control points, bent: a dense vertex grid on 64 x 48 pixels.
    SWGridObject* grid = BendIntoDenseCurvedGrid(screen, 0.9f);
    ASSERT_NE(nullptr, grid);
    screen->SetVisible(true, false);
    const ::GPU::Vector2DI full = grid->GetVertexGridSize();
    ASSERT_GT(full.x * full.y, 2000) << full.x << " x " << full.y;
    ASSERT_EQ(0, Start());
    engine->run();
    GraphVirtualScreenData* data = GroupData()->getVirtualScreenOutput(screen->GetId());
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(full.x, data->GetGridMeshSize().x);

    auto picture = [&]
    {
        std::vector<std::array<int, 4>> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(GroupPixel(x, y));
        return pixels;
    };
    const std::vector<std::array<int, 4>> thinned = picture();
    VivAvev::MeshWithVertices* drawn = data->GetOutputDrawMesh();
    ASSERT_NE(nullptr, drawn);
    const int fullTriangles = 2 * (full.x - 1) * (full.y - 1);
    EXPECT_LT(drawn->TriangleCount() * 4, fullTriangles) << drawn->TriangleCount() << " of " << fullTriangles;
    EXPECT_EQ(data->GetGridMesh()->size.x, full.x) << "the editors keep every vertex";

    engine->GetGraphData()->thinOutputMeshes = false;
    engine->run();
    EXPECT_EQ(data->GetGridMesh(), data->GetOutputDrawMesh());
    const std::vector<std::array<int, 4>> whole = picture();
    ASSERT_EQ(whole.size(), thinned.size());
    // Every pixel, its outline's too: the thinned mesh keeps the grid's outline.
    int covered = 0;
    for (size_t i = 0; i < whole.size(); ++i)
    {
        covered += whole[i][3] == 255;
        EXPECT_EQ(whole[i][3], thinned[i][3]) << i % kWidth << "," << i / kWidth << " covered differently";
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(whole[i][c], thinned[i][c], 4) << i % kWidth << "," << i / kWidth << " channel " << c;
    }
    EXPECT_GT(covered, int(whole.size()) / 4) << "the grid covers much of the output";
}

TEST_F(EngineRenderTest, ScreensWithoutPictureAreBlackAndHiddenOnesAreNotDrawn)
{
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    ASSERT_EQ(1u, group->GetVirtualScreenOutputs().size());
    group->SetGroupOutputTestScreenMode(EGROUPTESTPATTERNMODE_1); // grey where nothing is drawn
    ASSERT_EQ(0, Start());
    engine->run();
    EXPECT_THAT(GroupPixel(kWidth / 2, kHeight / 2), IsColour(0, 0, 0)) << "no source: the black texture";

    for (const auto& [id, s] : group->GetVirtualScreenOutputs())
        s->SetVisible(false, false);
    auto* m = new ThreadMessage_VirtualScreen_General;
    m->action = ThreadMessage_VirtualScreen_General::Action_Changed;
    for (const auto& [id, s] : group->GetVirtualScreenOutputs())
        m->outputs.push_back({group->GetId(), id});
    engine->PushThreadMessage(*m);
    engine->run();
    EXPECT_THAT(GroupPixel(kWidth / 2, kHeight / 2), IsColour(128, 128, 128));
}

// Editing on the full-screen outputs draws a grid screen's lines over its picture: light grey while
// it is not selected, red once it is. The lines of the grid's border are 5 output pixels wide and
// lie inside the screen's edge (a new grid covers the whole canvas).
TEST_F(EngineRenderTest, FullScreenEditingDrawsAGridScreensBorderLinesInsideItsEdge)
{
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_GRID);
    ASSERT_EQ(1u, group->GetVirtualScreenOutputs().size());
    const uint32_t id = group->GetVirtualScreenOutputs().begin()->first;
    ASSERT_EQ(0, Start());
    engine->run();
    const int x = 2, y = kHeight / 2 - 5; // 2 pixels inside the left edge, off the centre cross
    EXPECT_THAT(GroupPixel(x, y), IsColour(0, 0, 0)) << "no decorations on the outputs";

    engine->GetGraphData()->SetFullScreenEditing(true, true);
    engine->run();
    const std::array<int, 4> grey = GroupPixel(x, y);
    EXPECT_GT(grey[0], 40);
    EXPECT_NEAR(grey[0], grey[1], 8);
    EXPECT_NEAR(grey[0], grey[2], 8);
    EXPECT_THAT(GroupPixel(kWidth / 4, kHeight / 4), IsColour(0, 0, 0)) << "inside, off the lines";

    auto* m = new ThreadMessage_VirtualScreen_General;
    m->action = ThreadMessage_VirtualScreen_General::Action_Selection;
    m->groupId = group->GetId();
    m->outputs.push_back({group->GetId(), id});
    engine->PushThreadMessage(*m);
    engine->run();
    const std::array<int, 4> red = GroupPixel(x, y);
    EXPECT_GT(red[0], 150);
    EXPECT_LT(red[1], 60);
    EXPECT_LT(red[2], 60);
}

TEST_F(EngineRenderTest, ForceToBlackFadesAndOptionMessagesReachTheMirror)
{
    // The engine starts in a process that has run for a while: its first frame's fade still runs.
    struct EarlierStart
    {
        TimeService& clock = T_StaticSingleton<TimeService>::Instance();
        const double started = clock.startTime;
        EarlierStart() { clock.startTime -= 30.0; }
        ~EarlierStart() { clock.startTime = started; }
    } earlier;
    ASSERT_EQ(0, Start());
    GraphData* d = engine->GetGraphData();
    auto option = [&](int32_t which, bool value, float f = 0.0f)
    {
        auto* m = new ThreadMessage_General_Options;
        m->option = which;
        m->value = value;
        m->value2 = f;
        EXPECT_FALSE(engine->PushThreadMessage(*m));
    };
    option(ThreadMessage_General_Options::Option_ForceToBlack, true);
    option(ThreadMessage_General_Options::Option_CheckerOverlay, true, 10.0f);
    engine->run();
    EXPECT_TRUE(d->IsForceToBlack());
    EXPECT_TRUE(d->IsFadeRunning());
    EXPECT_NEAR(2.5005f, d->checkerValue, 1e-5f);
    option(ThreadMessage_General_Options::Option_ForceToBlack, true); // unchanged: no new fade
    const float before = d->GetFadeValue();
    engine->run();
    EXPECT_LE(d->GetFadeValue(), before);
    // A fade ends after one second of frames and never goes below 0.
    d->ProcessFrame(1e6);
    EXPECT_FALSE(d->IsFadeRunning());
    EXPECT_EQ(0.0f, d->GetFadeValue());
}

TEST_F(EngineRenderTest, ReconstructionFollowsGroupsAndOutputs)
{
    ASSERT_EQ(0, Start());
    Graph* graph = engine->GetGraph();
    ASSERT_EQ(1u, graph->GetGroupElements().size());
    ASSERT_EQ(1u, graph->GetOutputElements().size());
    GraphOutputGroupElement* before = graph->GetGroupElements().begin()->second;
    // The element list starts with the source element and the two editor views, then the group,
    // then the output; the views hang on the source element.
    ASSERT_EQ(5u, graph->GetElements().size());
    EXPECT_EQ("GraphSourceElement", graph->GetElements()[0]->GetName());
    EXPECT_EQ("GraphSamplingEditorElement", graph->GetElements()[1]->GetName());
    EXPECT_EQ("GraphOutputEditorElement", graph->GetElements()[2]->GetName());
    ASSERT_NE(nullptr, graph->GetOutputEditorElement());
    EXPECT_EQ(graph->GetOutputEditorElement()->GetInputPin()->GetConnection(),
              graph->GetSourceElement()->GetOutputPin());
    EXPECT_FALSE(graph->GetOutputEditorElement()->IsTerminal()) << "a view without a swap chain is not drawn";
    EXPECT_EQ(graph->GetOutputElements().begin()->second->GetInputPin()->GetConnection(),
              before->GetOutputPin());
    log.clear();
    ASSERT_EQ(0, graph->ReconstructGraph(*engine->GetGraphData()));
    EXPECT_EQ(before, graph->GetGroupElements().begin()->second) << "an unchanged mirror keeps its elements";
    EXPECT_TRUE(Logged(L"Graph:")) << "every reconstruction prints the graph";

    // A display output that the engine's settings have switched off gets no data and no element;
    // its group then has no display and is not rendered.
    engine->Stop();
    MakeLayout(false);
    ASSERT_EQ(0, Start());
    EXPECT_TRUE(Logged(L"no outputs enabled"));
    EXPECT_EQ(EngineAdapter::State_Starting, engine->GetState());
    auto* m = new ThreadMessage_General_Options;
    EXPECT_TRUE(engine->PushThreadMessage(*m)) << "messages to an engine that is not running are dropped";
}

TEST_F(EngineRenderTest, FailedFramesRestartTheEngineTenTimesThenItStaysStopped)
{
    ASSERT_EQ(0, Start());
    TestRenderer::created = 0;
    TestRenderer::failPresent = true;
    for (int i = 1; i <= 10; ++i)
    {
        engine->run();
        ASSERT_TRUE(engine->HasFrameFailed()) << i;
        const int presents = TestRenderer::presents;
        engine->run();
        EXPECT_EQ(presents, TestRenderer::presents) << "a failed engine draws nothing until it restarts";
        engine->Trigger();
        EXPECT_FALSE(engine->HasFrameFailed());
        EXPECT_EQ(i, engine->GetFailureCount());
        EXPECT_EQ(EngineAdapter::State_Running, engine->GetState()) << "restarted";
    }
    EXPECT_EQ(10, TestRenderer::created);
    EXPECT_EQ(10, CountLogged(L"Trying to restart the engine because the engine failed!"));
    engine->run();
    engine->Trigger();
    EXPECT_EQ(1, CountLogged(L"Engine failed too many times, not trying to restart!"));
    EXPECT_EQ(10, engine->GetFailureCount());
    EXPECT_EQ(10, TestRenderer::created) << "no eleventh restart";
    EXPECT_EQ(EngineAdapter::State_Stopped, engine->GetState()) << "stopped for good, and says so";
    EXPECT_TRUE(engine->PushThreadMessage(*new ThreadMessage_General_Options)) << "messages are dropped";
    engine->Trigger();
    EXPECT_EQ(1, CountLogged(L"Engine failed too many times")) << "the flag was cleared: nothing more";
}

// An exception anywhere in a frame (here a receiver of the frame's messages) is logged and fails
// the frame; the watchdog restarts the engine, which draws again.
TEST_F(EngineRenderTest, AFrameThatThrowsFailsAndTheWatchdogRestartsTheEngine)
{
    struct Thrower : ThreadMessageDispatcher
    {
        void DispatchMessage(ThreadMessage*) override { throw std::runtime_error("source data broke"); }
    } thrower;
    ASSERT_EQ(0, Start());
    engine->GetQueue()->AddMessageDispatcher(ETHM_CATEGORY_SOURCE, thrower);
    engine->PushThreadMessage(*new ThreadMessage_Source_General);
    TestRenderer::created = 0;
    engine->run();
    EXPECT_TRUE(engine->HasFrameFailed());
    EXPECT_EQ(0, TestRenderer::presents);
    EXPECT_TRUE(Logged(L"Exception [source data broke]"));
    engine->GetQueue()->RemoveMessageDispatcher(thrower);
    engine->Trigger();
    EXPECT_EQ(1, TestRenderer::created);
    EXPECT_EQ(EngineAdapter::State_Running, engine->GetState());
    engine->run();
    EXPECT_FALSE(engine->HasFrameFailed());
    EXPECT_EQ(1, TestRenderer::presents);
}

// The mouse moves of one tick reach the engine as one message, the newest, after the tick's other
// messages: a receiver beside the mirror sees the options in push order and then the third move,
// and the one frame drawn shows the cursor cross at the third position only.
TEST_F(EngineRenderTest, MouseMovesOfOneTickArriveAsTheNewestAfterTheOtherMessages)
{
    struct Recorder : ThreadMessageDispatcher
    {
        std::vector<std::string> seen;
        void DispatchMessage(ThreadMessage* m) override
        {
            std::string entry = std::to_string(m->type);
            if (m->type == ETHM_GENERAL_OUTPUTMOUSE)
                entry += "@" + std::to_string(static_cast<ThreadMessage_General_OutputMouse*>(m)->position.x);
            if (m->type == ETHM_GENERAL_OPTIONS)
                entry += "#" + std::to_string(static_cast<ThreadMessage_General_Options*>(m)->option);
            seen.push_back(entry);
        }
    } recorder;
    ASSERT_EQ(0, Start());
    engine->GetQueue()->AddMessageDispatcher(ETHM_CATEGORY_GENERAL, recorder);
    const auto mouse = [&](float x, float y)
    {
        auto* m = new ThreadMessage_General_OutputMouse;
        m->groupId = group->GetId();
        m->position = ::GPU::Vector2DF(x, y);
        engine->PushThreadMessage(*m);
    };
    const auto option = [&](int32_t which)
    {
        auto* m = new ThreadMessage_General_Options;
        m->option = which;
        m->value = true;
        engine->PushThreadMessage(*m);
    };
    mouse(-0.5f, -0.5f);
    option(ThreadMessage_General_Options::Option_FullScreenMouse);
    mouse(0.0f, 0.0f);
    option(ThreadMessage_General_Options::Option_ShowNames);
    mouse(0.5f, 0.25f);
    engine->run();
    engine->GetQueue()->RemoveMessageDispatcher(recorder);
    EXPECT_EQ((std::vector<std::string>{"8#8", "8#5", "7@0.500000"}), recorder.seen);
    EXPECT_EQ(1, TestRenderer::presents);
    // Columns of the three positions, on a row away from the third one's horizontal line (row 18,
    // a pixel either way: the cross is centred on the position's pixel).
    const auto lit = [&](int x, int y)
    {
        int alpha = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                alpha = std::max(alpha, GroupPixel(x + dx, y + dy)[3]);
        return alpha > 0;
    };
    EXPECT_TRUE(lit(3 * kWidth / 4, 40)) << "the newest position's vertical line";
    EXPECT_TRUE(lit(5, 18)) << "and its horizontal line";
    EXPECT_FALSE(lit(kWidth / 4, 40)) << "no cross at the first position";
    EXPECT_FALSE(lit(kWidth / 2, 40)) << "nor at the second";

    // The cross goes through the centre of the pixel a position falls in, one pixel wide there: a
    // position a little right of column 48's left edge lights column 48 alone. The far corner
    // (1, 1) names the pixel just outside the canvas: nothing of the cross is on it.
    const auto alphaAt = [&](int x, int y) { return GroupPixel(x, y)[3]; };
    mouse(0.51f, 0.26f);
    engine->run();
    EXPECT_GT(alphaAt(48, 40), 0);
    EXPECT_EQ(0, alphaAt(47, 40));
    EXPECT_EQ(0, alphaAt(49, 40));
    mouse(1.0f, 1.0f);
    engine->run();
    for (int y = 0; y < kHeight; y += 4)
        EXPECT_EQ(0, alphaAt(kWidth - 1, y)) << y;
    for (int x = 0; x < kWidth; x += 4)
        EXPECT_EQ(0, alphaAt(x, 0)) << x;
}

TEST_F(EngineRenderTest, FailedResizeFailsTheFrameAndAGroupUpdateRestarts)
{
    ASSERT_EQ(0, Start());
    // A group's outputs changed in place: queued, the swap chains follow at the next frame.
    auto* update = new ThreadMessage_General_OutputGroupDisplaySettingsUpdate;
    auto changed = settings->outputs[0]->clone();
    changed->width = 80;
    update->outputs.push_back(changed);
    TestRenderer::created = 0;
    engine->PushThreadMessage(*update);
    EXPECT_EQ(0, TestRenderer::created) << "a size change of a current-mode output needs no restart";
    engine->GetDisplayOutputDispatcher()->failNextResize = true;
    engine->run();
    EXPECT_TRUE(engine->HasFrameFailed());
    EXPECT_TRUE(Logged(L"EngineAdapter: Resize Failed!"));
    engine->Trigger();
    EXPECT_EQ(1, TestRenderer::created);

    // Switching the screen mode cannot be done in place.
    auto* mode = new ThreadMessage_General_OutputGroupDisplaySettingsUpdate;
    auto other = settings->outputs[0]->clone();
    other->outputType = TQ::GPU::DisplaySettingsOutput::OutputType_FullscreenOwnMode;
    mode->outputs.push_back(other);
    engine->PushThreadMessage(*mode);
    EXPECT_EQ(2, TestRenderer::created);
    engine->PushThreadMessage(*new ThreadMessage_General_OutputGroupUpdate);
    EXPECT_EQ(3, TestRenderer::created) << "a group update always restarts";
    EXPECT_EQ(1, engine->GetFailureCount()) << "restarts asked for by messages are not counted";
}

} // namespace
