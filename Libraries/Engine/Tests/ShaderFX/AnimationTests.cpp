#include <cmath>
#include <memory>
#include <string>

#include <tinyxml.h>

#include "Effects/Animation/AnimationItemProcessor.h"
#include "Effects/Animation/Model/Animation.h"
#include "Effects/ShaderFXLoader/FXAnimationShape.h"
#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/ShaderFXEffect.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "Services/TempoService.h"
#include "ShaderFXTestSupport.h"

namespace
{
// Two cues of one second; the first sets Pos and RGBA, the second only Pos.
std::string TwoCues(const char* loop, const char* interpolate)
{
    return std::string("<Animation LoopMode=\"") + loop +
           "\"><Items><Item name=\"q\" type=\"SimpleQuad\"/><Item name=\"c\" "
           "type=\"CustomQuad\"/></Items><Sequence>"
           "<Cue length=\"1\" interpolate=\"true\">q.Pos=\"0,0,0\" q.RGBA=\"1,0,0,1\" q.Visible=\"true\" "
           "q.Pos=\"9,9,9\""
           "</Cue><Cue length=\"1\" interpolate=\"" +
           interpolate + "\">q.Pos = \"1,0,0\" q.Visible=\"false\" c.T2=\"1,1\"</Cue></Sequence></Animation>";
}

class AnimationTest : public ShaderFXTest
{
protected:
    std::unique_ptr<Animation> Parse(const std::string& text)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        const TiXmlElement* root = document.RootElement();
        return std::unique_ptr<Animation>(root ? Animation::Parse(*root) : nullptr);
    }
};
} // namespace

TEST_F(AnimationTest, ValuesFollowTheCueTableAtChosenTimes)
{
    const struct
    {
        const char* loop;
        const char* interpolate;
        double time;
        float x;      // q.Pos.x
        bool visible; // q.Visible
        int target;   // target cue
    } table[] = {
        {"loop", "true", 0.25, 0.25f, false, 1}, {"loop", "true", 1.0, 1.0f, false, 1},
        {"loop", "true", 1.5, 0.5f, true, 0},    {"loop", "true", 2.25, 0.25f, false, 1},
        {"loop", "true", -0.75, 0.75f, true, 0}, {"pingpong", "true", 1.5, 0.5f, true, 0},
        {"once", "true", 1.5, 1.0f, false, 1},   {"once", "true", 2.25, 0.25f, false, 1},
        {"loop", "false", 0.0, 0.0f, true, 1},   {"loop", "false", 0.1, 1.0f, false, 1},
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE(testing::Message() << c.loop << " interpolate " << c.interpolate << " at " << c.time);
        std::unique_ptr<Animation> animation = Parse(TwoCues(c.loop, c.interpolate));
        ASSERT_NE(animation, nullptr);
        EXPECT_DOUBLE_EQ(animation->GetSequenceLength(), 2.0);
        AnimationObject object(*renderer_, *animation);
        ASSERT_TRUE(object.Init());
        object.SetSequenceTime(c.time, true);
        EXPECT_EQ(object.GetTargetCue(), c.target);
        const AnimationItemProcessor& quad = *object.GetProcessors()[0];
        EXPECT_NEAR(quad.GetValue(L"Pos")->triple.x, c.x, 1e-6);
        EXPECT_EQ(quad.GetValue(L"Visible")->flag, c.visible);
        // Never set by the second cue: the first cue's red holds everywhere.
        EXPECT_FLOAT_EQ(quad.GetValue(L"RGBA")->quadruple.y, 0.0f);
        EXPECT_FLOAT_EQ(quad.GetValue(L"RGBA")->quadruple.x, 1.0f);
        // Unmentioned properties keep their defaults.
        EXPECT_FLOAT_EQ(quad.GetValue(L"Size")->pair.x, 2.0f);
    }
}

TEST_F(AnimationTest, SimpleQuadCornersTurnAboutTheOriginStepByStep)
{
    std::unique_ptr<Animation> animation = Parse(
        "<Animation><Items><Item name=\"q\" type=\"SimpleQuad\"/></Items><Sequence><Cue>q.Pos=\"0.5,0.5,0\" "
        "q.Size=\"1,1\" q.Rotation=\"0,0,1.5707963\"</Cue></Sequence></Animation>");
    ASSERT_NE(animation, nullptr);
    AnimationObject object(*renderer_, *animation);
    ASSERT_TRUE(object.Init());
    object.SetSequenceTime(0.0, true);
    AnimationItemProcessor& quad = *object.GetProcessors()[0];
    ASSERT_EQ(renderer_->BeginScene(*MakeTarget()), 0);
    quad.Display();
    renderer_->EndScene();
    const float* p = quad.GetSurface().GetMesh()->positions;
    // Corners (0,1), (0,0), (1,1), (1,0): not a rigid turn, (1,0,0) lands near the origin and
    // (0,1,0) at (-1,1,0).
    const float expected[4][2] = {{-1.0f, 1.0f}, {0.0f, 0.0f}, {-1.0f, 1.0f}, {0.0f, 0.0f}};
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_NEAR(p[3 * v], expected[v][0], 1e-6) << v;
        EXPECT_NEAR(p[3 * v + 1], expected[v][1], 1e-6) << v;
    }
}

TEST_F(AnimationTest, ShapeSpeedTempoLockAndFirstFrame)
{
    TempoService::Instance()->SetAutoplayTempo(120);
    const struct
    {
        const char* attributes;
        double second; // animation time one runner second after the first trigger
    } table[] = {{"speed=\"0.5\"", 0.0},
                 {"", 1.2},
                 {"speed=\"1\"", 10.8},
                 {"speed=\"0\"", -10.8},
                 {"bpm_sync=\"on\"", 4.0},
                 {"speed=\"audio:0:nothing\"", 1.2},
                 {"control_mode=\"position_control\" position=\"0.5\"", 0.9995},
                 {"control_mode=\"position_control\" position=\"0.5\" fade_in=\"4\"", 0.25}};
    for (const auto& c : table)
    {
        SCOPED_TRACE(c.attributes);
        const std::string text = std::string("<animation_shape name=\"s\" ") + c.attributes + ">" +
                                 TwoCues("loop", "true") + "</animation_shape>";
        TiXmlDocument document;
        document.Parse(text.c_str());
        std::unique_ptr<FXAnimationShape> shape(FXAnimationShape::parse(*document.RootElement()));
        ASSERT_NE(shape, nullptr);
        std::unique_ptr<FXShape> copy(shape->clone());
        auto& runnerShape = static_cast<FXAnimationShape&>(*copy);
        std::unique_ptr<GPU::Mapping> mapping(GPU::Mapping::Create(*renderer_, 2));
        // Two passes drawing the same shape: both are shown at the shape's time.
        std::unique_ptr<GPU::GraphicalObject> first(runnerShape.create_graphic_object(*renderer_, *mapping));
        std::unique_ptr<GPU::GraphicalObject> second(runnerShape.create_graphic_object(*renderer_, *mapping));
        ASSERT_NE(first, nullptr);
        runnerShape.Trigger(5.0, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(runnerShape.GetAnimationTime(), 0.0);
        runnerShape.Trigger(6.0, nullptr, nullptr);
        EXPECT_NEAR(runnerShape.GetAnimationTime(), c.second, 1e-4);
        EXPECT_NEAR(static_cast<AnimationObject&>(*first).GetSequenceTime(),
                    static_cast<AnimationObject&>(*second).GetSequenceTime(), 1e-9);
    }
    TempoService::Instance()->ClearAutoplayTempo();
}

TEST_F(AnimationTest, PositionDrivenQuadDrawsTheInputWhereTheCueSaysAndClearsToBlack)
{
    const std::string text =
        "<shader_fx id=\"ANIM\" name=\"Anim\" category=\"C\" icon=\"i\"><variables>"
        "<ui_variable display_name=\"Position\" variable_name=\"pos\"/></variables><shapes>"
        "<animation_shape name=\"slide\" control_mode=\"position_control\" "
        "position=\"pos\"><Animation><Items>"
        "<Item name=\"q\" type=\"SimpleQuad\"/></Items><Sequence>"
        "<Cue clear=\"true\">q.Pos=\"-0.5,0,0\" q.Size=\"1,2\"</Cue><Cue>q.Pos=\"0.5,0,0\"</Cue>"
        "</Sequence></Animation></animation_shape></shapes>"
        "<passes><pass shape=\"slide\"/></passes></shader_fx>";
    std::shared_ptr<FXCore> fx = Load(Write("anim.xml", text));
    ASSERT_NE(fx, nullptr);
    ShaderFXEffect effect(fx);
    ASSERT_TRUE(effect.Init(*renderer_));
    std::unique_ptr<Processor> processor(effect.CreateProcessor());
    double time = 0.0;
    ASSERT_TRUE(processor->Start(*renderer_, time));
    GPU::BitmapTexture2D* input = MakeTexture([](int, int) { return 0xFFFFFFFFu; });
    GPU::RenderTarget2D* target = MakeTarget();
    const struct
    {
        float position;
        uint32_t left, right;
    } frames[] = {{0.25f, 0xFFFFFFFFu, 0xFF123456u}, // the first frame shows sequence time 0
                  {0.25f, 0xFF123456u, 0xFFFFFFFFu},
                  // Back towards the first cue, which clears to opaque black.
                  {0.75f, 0xFFFFFFFFu, 0xFF000000u}};
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(time);
        float value = frame.position;
        Clear(*target, 0xFF123456u);
        processor->BeforeFrame(time);
        ASSERT_TRUE(processor->ProcessFrame(*renderer_, target, input,
                                            RenderTargetProperties(target->GetSize(), false), 1, &value));
        processor->AfterFrame();
        const std::vector<uint32_t> pixels = Read(*target);
        EXPECT_EQ(pixels[static_cast<size_t>(4 * kSize + 1)], frame.left);
        EXPECT_EQ(pixels[static_cast<size_t>(4 * kSize + 6)], frame.right);
        time += 0.04;
    }
    effect.Close();
}
