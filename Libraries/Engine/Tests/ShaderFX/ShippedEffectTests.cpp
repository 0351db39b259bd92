/*
 * Runs the shipped effect and transition descriptions, plus small ones written on the spot,
 * through the real loader and renderer and checks the pixels that come out. The usual path is:
 * read a description into an FXCore, wrap it in an effect or transition, Init it, create a
 * processor, draw frames and read the target back. Inputs are flat or split into large blocks, so
 * a single pixel can speak for its area. Expected values are worked out by hand and compared with
 * a small tolerance for rounding.
 */
#include <memory>
#include <string>
#include <vector>

#include "Effects/EffectLibrary.h"
#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXProcessor.h"
#include "Effects/ShaderFXLoader/ShaderFXEffect.h"
#include "Effects/ShaderFXLoader/ShaderFXLoader.h"
#include "Framework/Path.h"
#include "GPU/GPUResourceService.h"
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "Testing/MediaMakers.h"
#include "Services/Channel.h"
#include "Services/ControllerSource.h"
#include "ShaderFXTestSupport.h"
#include "Transitions/ShaderFX/TransitionShaderFX.h"
#include "Transitions/TransitionLibrary.h"

namespace
{
// Stands in for the audio analyser's controller source ("audio:0:volume" and the others).
class FakeAudioSource : public ControllerSource
{
public:
    FakeAudioSource() : ControllerSource(L"audio", L"fake") {}
    bool IsRunning() override { return true; }
    // The class name is hidden by the pixel helper Channel(), hence the elaborated names.
    class Channel* GetChannel(const std::wstring& selector) override
    {
        // The pointer leads into this object, so it is valid only while the source lives.
        // Selectors other than "volume" get null.
        return selector == L"volume" ? &volume : nullptr;
    }
    void Trigger(double) override {}
    class Channel volume
    {
        L"volume"
    };
};

// White for x 0 to 3 and opaque black from 4 on, whatever the row, so samples at x = 1 and x = 6
// fall on opposite sides of the edge.
uint32_t LeftWhite(int x, int)
{
    return x < 4 ? 0xFFFFFFFFu : 0xFF000000u;
}

class ShippedEffectTest : public ShaderFXTest
{
protected:
    // Takes a path with a leading slash, because it is appended directly to the resources folder.
    // A failed read is recorded but doesn't stop the test, so callers still have to assert on the
    // pointer before using it.
    std::shared_ptr<FXCore> Shipped(const wchar_t* file)
    {
        std::shared_ptr<FXCore> fx = Load(ProgramResources() + file);
        EXPECT_NE(fx, nullptr) << "could not read " << testing::PrintToString(std::wstring(file));
        return fx;
    }

    // One frame of a processor at `time` into `target`.
    bool Frame(Processor& processor, GPU::RenderTarget2D& target, GPU::Texture2D* input, double time,
               int count = 0, float* values = nullptr)
    {
        processor.BeforeFrame(time);
        const bool drawn = processor.ProcessFrame(
            *renderer_, &target, input, RenderTargetProperties(target.GetSize(), false), count, values);
        // Runs whether or not anything was drawn, so the scene check below also covers processors
        // that refuse the frame.
        processor.AfterFrame();
        EXPECT_FALSE(renderer_->IsInScene());
        return drawn;
    }

    // Channels count up from the lowest byte of 0xAARRGGBB: 0 is blue, 2 is red, 3 is alpha. For
    // 0xFF402000 this gives 0x40.
    static int Red(uint32_t p) { return Channel(p, 2); }
};
} // namespace

TEST_F(ShippedEffectTest, ShippedFilesLoadFromTheProgramFolderAndRegister)
{
    // Initialize receives a library but no folder, so the aliases have to be in place before
    // either loader starts. The user alias points at the test's own empty folder, which keeps a
    // user's files out of the counts below.
    Path::SetAlias(L"fx", (ProgramResources() + L"/FXFiles").c_str());
    Path::SetAlias(L"tx", (ProgramResources() + L"/TXFiles").c_str());
    Path::SetAlias(L"userres", folder_.wstring().c_str());
    ShaderFXLoader::Instance()->Initialize(EffectLibrary::Instance());
    TransitionShaderFXLoader::Instance()->Initialize(TransitionLibrary::Instance());
    for (const wchar_t* name : {L"Shader Invert", L"Feedback Trails", L"Audio Flash"})
    {
        EXPECT_NE(EffectLibrary::Instance()->FindByName(name), nullptr)
            << testing::PrintToString(std::wstring(name));
        EXPECT_EQ(trace_->Count(std::wstring(L" -> Effect ") + name + L" loaded successfully"), 1u);
    }
    EXPECT_NE(TransitionLibrary::Instance()->FindByName(L"Shader Crossfade"), nullptr);
    EXPECT_EQ(trace_->Count(L"Found: 3 XML files"), 1u);
    EXPECT_EQ(trace_->Count(L"Total count: 3 XML files"), 1u);
    EXPECT_EQ(trace_->Count(L"FAILED"), 0u);
    // A second initialisation reads nothing.
    ShaderFXLoader::Instance()->Initialize(EffectLibrary::Instance());
    // One total comes from the effect loader and one from the transition loader. If the repeated
    // call had scanned again, there would be a third.
    EXPECT_EQ(trace_->Count(L"Total count:"), 2u);
    ShaderFXLoader::Instance()->Release();
    TransitionShaderFXLoader::Instance()->Release();
}

// The first description read keeps the id and the later one is dropped. The expected message names
// Second as the loser, so the test also relies on a.xml being read before b.xml.
TEST_F(ShippedEffectTest, DuplicateIdsAreRefusedNamingBothEffects)
{
    const std::string body = "<passes><pass/></passes></shader_fx>";
    Write("fx/a.xml", "<shader_fx id=\"SAME\" name=\"First\" category=\"C\" icon=\"i\">" + body);
    Write("fx/b.xml", "<shader_fx id=\"SAME\" name=\"Second\" category=\"C\" icon=\"i\">" + body);
    FXList list;
    list.initialize(Path((folder_ / "fx").wstring(), true));
    EXPECT_EQ(list.get_shader_fx_count(), 1);
    EXPECT_TRUE(trace_->Contains(
        L" -> ERROR: Effect Second has the same ID than effect First. It will not be loaded."));
}

TEST_F(ShippedEffectTest, InvertGivesTheComplementOfEveryPixel)
{
    std::shared_ptr<FXCore> fx = Shipped(L"/FXFiles/Invert.xml");
    ASSERT_NE(fx, nullptr);
    ShaderFXEffect effect(fx);
    ASSERT_TRUE(effect.Init(*renderer_));
    std::unique_ptr<Processor> processor(effect.CreateProcessor());
    double start = 0.0;
    ASSERT_TRUE(processor->Start(*renderer_, start));
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF204080u, 0xFFFFFFFFu};
    // Integer division cuts the picture into four blocks of 4 by 4, one colour each. Pixel (1, 6)
    // gives 1 * 2 + 0 = 2, which picks 0xFF204080.
    GPU::BitmapTexture2D* input = MakeTexture([&](int x, int y) { return colours[(y / 4) * 2 + x / 4]; });
    GPU::RenderTarget2D* target = MakeTarget();
    ASSERT_TRUE(Frame(*processor, *target, input, 0.0));
    const std::vector<uint32_t> pixels = Read(*target);
    const struct
    {
        int x, y;
        // Each colour channel becomes 255 minus itself while alpha stays at FF: 20, 40, 80 turns
        // into DF, BF, 7F.
        uint32_t expected;
    } table[] = {{1, 1, 0xFF00FFFFu}, {6, 1, 0xFFFF00FFu}, {1, 6, 0xFFDFBF7Fu}, {6, 6, 0xFF000000u}};
    for (const auto& c : table)
        EXPECT_LE(ChannelDistance(pixels[static_cast<size_t>(c.y * kSize + c.x)], c.expected), 1)
            << c.x << "," << c.y << std::hex << " got " << pixels[static_cast<size_t>(c.y * kSize + c.x)];
    effect.Close();
}

TEST_F(ShippedEffectTest, FeedbackKeepsItsTrailAcrossFrames)
{
    std::shared_ptr<FXCore> fx = Shipped(L"/FXFiles/Feedback.xml");
    ASSERT_NE(fx, nullptr);
    ShaderFXEffect effect(fx);
    ASSERT_TRUE(effect.Init(*renderer_));
    // One processor serves all the frames below, because the trail has to survive from one
    // ProcessFrame to the next.
    std::unique_ptr<Processor> processor(effect.CreateProcessor());
    double start = 0.0;
    ASSERT_TRUE(processor->Start(*renderer_, start));
    GPU::BitmapTexture2D* flash = MakeTexture(LeftWhite);
    GPU::BitmapTexture2D* black = MakeTexture([](int, int) { return 0xFF000000u; });
    GPU::RenderTarget2D* target = MakeTarget();
    // Decay 0.5 (its default): white, then half, then a quarter once the picture goes black.
    const struct
    {
        GPU::Texture2D* input;
        // The rows build on each other and can't be reordered: 255 * 0.5 is about 128, and half of
        // that is 64. The last flash must come back to 255 and no higher, and the right side
        // staying at 0 shows that the trail doesn't spread sideways.
        int left, right;
    } frames[] = {{flash, 255, 0}, {black, 128, 0}, {black, 64, 0}, {flash, 255, 0}};
    double time = 0.0;
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(time);
        ASSERT_TRUE(Frame(*processor, *target, frame.input, time));
        const std::vector<uint32_t> pixels = Read(*target);
        EXPECT_NEAR(Red(pixels[static_cast<size_t>(3 * kSize + 1)]), frame.left, 2);
        EXPECT_NEAR(Red(pixels[static_cast<size_t>(3 * kSize + 6)]), frame.right, 2);
        time += 0.04;
    }
    effect.Close();
}

TEST_F(ShippedEffectTest, AudioFlashFollowsTheVolumeChannel)
{
    std::shared_ptr<FXCore> fx = Shipped(L"/FXFiles/AudioFlash.xml");
    ASSERT_NE(fx, nullptr);
    // Declared ahead of the effect and processor, so it is destroyed after them and a channel
    // pointer they may hold doesn't outlive its source.
    FakeAudioSource audio;
    ShaderFXEffect effect(fx);
    ASSERT_TRUE(effect.Init(*renderer_));
    std::unique_ptr<Processor> processor(effect.CreateProcessor());
    double start = 0.0;
    ASSERT_TRUE(processor->Start(*renderer_, start));
    GPU::BitmapTexture2D* input = MakeTexture([](int, int) { return 0xFF402000u; });
    GPU::RenderTarget2D* target = MakeTarget();
    const struct
    {
        float volume;
        float amount;
        // Red moves from the input's 0x40 (64) towards 255 by volume times amount. At 0.5 and 1.0
        // that is 64 + 191 * 0.5 = 159.5, hence 160; with amount 0 it stays at 64.
        int red;
    } table[] = {{0.0f, 1.0f, 0x40}, {1.0f, 1.0f, 255}, {0.5f, 1.0f, 160}, {0.5f, 0.0f, 0x40}};
    for (const auto& c : table)
    {
        SCOPED_TRACE(c.volume);
        audio.volume.SetValue(c.volume, false);
        // Frame takes a pointer to mutable floats and the table is const, so the value needs a
        // copy of its own.
        float amount = c.amount;
        ASSERT_TRUE(Frame(*processor, *target, input, 0.0, 1, &amount));
        EXPECT_NEAR(Red(Read(*target)[9]), c.red, 2);
        // Checks the builtin apart from the picture: in the last row amount 0 hides the flash, yet
        // the level must still read 0.5.
        EXPECT_FLOAT_EQ(
            static_cast<ShaderFXProcessor&>(*processor).GetRunner().GetBuiltin("audiolevel")->GetValue(),
            c.volume);
    }
    effect.Close();
}

TEST_F(ShippedEffectTest, ProcessorWithoutInputOrTexturesPassesThrough)
{
    // A 1D picture is read but cannot be made into a texture: the runner is unusable and draws nothing.
    Write("fx/pixel.png", "not a picture");
    const std::wstring path =
        Write("fx/oned.xml", "<shader_fx id=\"ONED\" name=\"OneD\" category=\"C\" icon=\"i\"><textures>"
                             "<picture name=\"p\" file=\"pixel.png\" type=\"1D\" size=\"4\"/></textures>"
                             "<passes><pass texture_sampler_0=\"p\"/></passes></shader_fx>");
    std::shared_ptr<FXCore> fx = Load(path);
    // The broken picture doesn't make the description itself fail to load. The failure shows up
    // later, when the processor's runner is asked whether it is usable.
    ASSERT_NE(fx, nullptr);
    ShaderFXEffect effect(fx);
    ASSERT_TRUE(effect.Init(*renderer_));
    std::unique_ptr<Processor> processor(effect.CreateProcessor());
    auto& runner = static_cast<ShaderFXProcessor&>(*processor).GetRunner();
    EXPECT_FALSE(runner.IsUsable());
    GPU::RenderTarget2D* target = MakeTarget();
    // A marker colour that neither the white input nor a black clear could produce, so finding it
    // afterwards proves that the target was left alone.
    Clear(*target, 0xFF123456u);
    GPU::BitmapTexture2D* input = MakeTexture([](int, int) { return 0xFFFFFFFFu; });
    EXPECT_FALSE(Frame(*processor, *target, input, 0.0));
    EXPECT_EQ(Read(*target)[0], 0xFF123456u);

    std::shared_ptr<FXCore> invert = Shipped(L"/FXFiles/Invert.xml");
    ShaderFXEffect usable(invert);
    ASSERT_TRUE(usable.Init(*renderer_));
    std::unique_ptr<Processor> other(usable.CreateProcessor());
    // Here the description is fine and the missing input alone causes the refusal. The target
    // isn't cleared again, so this check builds on the marker having survived the first half.
    EXPECT_FALSE(Frame(*other, *target, nullptr, 0.0));
    EXPECT_EQ(Read(*target)[0], 0xFF123456u);
    effect.Close();
    usable.Close();
}

TEST_F(ShippedEffectTest, CrossfadeAtHalfMixesDeckAWithDeckB)
{
    ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
    std::shared_ptr<FXCore> fx = Shipped(L"/TXFiles/Crossfade.xml");
    ASSERT_NE(fx, nullptr);
    TransitionShaderFX transition(*fx);
    ASSERT_TRUE(transition.Init(*renderer_));
    std::unique_ptr<Processor> processor(transition.CreateProcessor());
    auto& tp = static_cast<TransitionShaderFXProcessor&>(*processor);
    double start = 0.0;
    ASSERT_TRUE(tp.Start(*renderer_, start));
    tp.SetCopyMode(BCM_None);
    GPU::BitmapTexture2D* a = MakeTexture([](int, int) { return 0xFFFF0000u; });
    GPU::BitmapTexture2D* b = MakeTexture([](int, int) { return 0xFF0000FFu; });
    GPU::RenderTarget2D* target = MakeTarget();
    const GPU::Vector4DF whole(0, 0, 1, 1);
    const struct
    {
        float level;
        // Red is 255 * (1 - level) and blue is 255 * level. Level 0.25 gives 191.25 and 63.75,
        // which shows the direction of the fade; 0.5 alone would look the same with the decks
        // swapped.
        int red, blue;
    } table[] = {{0.5f, 128, 128}, {0.25f, 191, 64}, {1.0f, 0, 255}};
    for (const auto& c : table)
    {
        SCOPED_TRACE(c.level);
        double t = 0.0;
        tp.BeforeFrame(t);
        ASSERT_TRUE(tp.ProcessFrame(
            *renderer_, target, a, b, RenderTargetProperties(target->GetSize(), false), c.level, 1.0f, whole,
            whole, GPU::Vector2DI(0, 0), target->GetSize(), GPU::Vector2DF(), GPU::Vector2DF(), 0, nullptr));
        tp.AfterFrame();
        const uint32_t pixel = Read(*target)[10];
        EXPECT_NEAR(Channel(pixel, 2), c.red, 2) << std::hex << pixel;
        EXPECT_NEAR(Channel(pixel, 0), c.blue, 2) << std::hex << pixel;
    }
    // Without a picture for deck B the transition must report that it drew nothing.
    EXPECT_FALSE(tp.ProcessFrame(
        *renderer_, target, a, nullptr, RenderTargetProperties(target->GetSize(), false), 0.5f, 1.0f, whole,
        whole, GPU::Vector2DI(0, 0), target->GetSize(), GPU::Vector2DF(), GPU::Vector2DF(), 0, nullptr));
    transition.Close();
}

TEST_F(ShippedEffectTest, TransitionTexturePassesSeeDeckBAndOutputPassesTheMix)
{
    ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
    // Writes trans_level into alpha, so one pixel reveals both the sampled colour and the level
    // the shader received.
    const char* show =
        "<GLSL_code profile=\"CG_PROFILE_ARBFP1\"><![CDATA[SAMPLER_0_2D_NPOT; uniform float trans_level;"
        "void main(){ vec4 c = TEX_0_2D_NPOT(gl_TexCoord[0].xy); gl_FragColor = vec4(c.rgb, trans_level); }"
        "]]></GLSL_code>";
    const char* copy = "<GLSL_code profile=\"CG_PROFILE_ARBFP1\"><![CDATA[SAMPLER_0_2D_NPOT;"
                       "void main(){ gl_FragColor = TEX_0_2D_NPOT(gl_TexCoord[0].xy); }]]></GLSL_code>";
    const std::string shaders = std::string("<shaders><pixel_shader name=\"show\">") + show +
                                "</pixel_shader><pixel_shader name=\"copy\">" + copy +
                                "</pixel_shader></shaders>";
    const struct
    {
        const char* file;
        std::string passes;
        // Tells which picture input_visual_B stands for. A pass drawing to the output gets the mix
        // of both decks, while a pass drawing into a render target gets plain deck B. In deck.xml
        // the output pass is listed before the pass that fills "seen", so with a single frame
        // drawn the right colour also requires texture passes to run first.
        bool seesDeckB;
    } cases[] = {
        {"mix.xml",
         "<passes><pass pixel_shader=\"show\" texture_sampler_0=\"input_visual_B\" "
         "alpha_blend_enable=\"false\"/></passes>",
         false},
        {"deck.xml",
         "<textures><render_target name=\"seen\"/></textures><passes>"
         "<pass pixel_shader=\"show\" texture_sampler_0=\"seen\" alpha_blend_enable=\"false\"/>"
         "<pass pixel_shader=\"copy\" texture_sampler_0=\"input_visual_B\" render_target=\"seen\" "
         "alpha_blend_enable=\"false\"/></passes>",
         true},
    };
    GPU::BitmapTexture2D* a = MakeTexture([](int, int) { return 0xFF800000u; });
    GPU::BitmapTexture2D* b = MakeTexture([](int, int) { return 0xFF000080u; });
    GPU::RenderTarget2D* target = MakeTarget();
    const GPU::Vector4DF whole(0, 0, 1, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Both cases can use the same id because Load reads through a fresh FXList on every call,
        // so the duplicate check has nothing to compare with.
        std::shared_ptr<FXCore> fx = Load(Write(
            std::string("tx/") + c.file, "<shader_fx id=\"TXTT\" name=\"T\" category=\"C\" icon=\"i\">" +
                                             shaders + c.passes + "</shader_fx>"));
        ASSERT_NE(fx, nullptr);
        TransitionShaderFX transition(*fx);
        ASSERT_TRUE(transition.Init(*renderer_));
        std::unique_ptr<Processor> processor(transition.CreateProcessor());
        auto& tp = static_cast<TransitionShaderFXProcessor&>(*processor);
        double t = 0.0;
        tp.Start(*renderer_, t);
        // With "add" the mixed picture (A + B) differs from deck B.
        tp.SetCopyMode(BCM_Add);
        tp.BeforeFrame(t);
        ASSERT_TRUE(tp.ProcessFrame(
            *renderer_, target, a, b, RenderTargetProperties(target->GetSize(), false), 0.5f, 1.0f, whole,
            whole, GPU::Vector2DI(0, 0), target->GetSize(), GPU::Vector2DF(), GPU::Vector2DF(), 0, nullptr));
        tp.AfterFrame();
        EXPECT_FLOAT_EQ(tp.GetRunner().GetBuiltin("trans_level")->GetValue(), 0.5f);
        const uint32_t pixel = Read(*target)[20];
        // Level 0.5 arrives as alpha 128. Blending is switched off in the passes so that this
        // value reaches the target as written.
        EXPECT_NEAR(Channel(pixel, 3), 128, 2) << std::hex << pixel;
        EXPECT_NEAR(Channel(pixel, 0), 0x80, 2) << std::hex << pixel;
        // Red separates the cases: A + B gives 800080 and deck B alone gives 000080. Blue is 0x80
        // in both and only shows that deck B arrived.
        EXPECT_NEAR(Channel(pixel, 2), c.seesDeckB ? 0 : 0x80, 2) << std::hex << pixel;
        transition.Close();
    }
}

TEST_F(ShippedEffectTest, PicturesBesideTheDescriptionAreSampledAndShared)
{
    // The PNG handler has to be registered before the processor is created, since that is when the
    // pictures are loaded.
    VisualSourceService::Instance()->AddVisualSourceHandler(new PNGLoader());
    std::filesystem::create_directories(folder_ / "pictures");
    ASSERT_TRUE(MakePicture("-size 8x8 xc:#FF8000", (folder_ / "pictures" / "orange.png").string()));
    const std::wstring path = Write(
        "pictures/picture.xml",
        "<shader_fx id=\"PICT\" name=\"Picture\" category=\"C\" icon=\"i\"><textures>"
        "<picture name=\"one\" file=\"orange.png\" size=\"8,8\"/><picture name=\"two\" file=\"orange.png\" "
        "size=\"8,8\"/></textures><shaders><pixel_shader name=\"show\"><GLSL_code "
        "profile=\"CG_PROFILE_ARBFP1\">"
        "<![CDATA[SAMPLER_0_2D_NPOT; void main(){ gl_FragColor = TEX_0_2D_NPOT(gl_TexCoord[0].xy); }]]>"
        "</GLSL_code></pixel_shader></shaders><passes><pass pixel_shader=\"show\" texture_sampler_0=\"two\" "
        "alpha_blend_enable=\"false\"/></passes></shader_fx>");
    std::shared_ptr<FXCore> fx = Load(path);
    ASSERT_NE(fx, nullptr);
    ShaderFXEffect effect(fx);
    ASSERT_TRUE(effect.Init(*renderer_));
    // Measured after Init and just before the processor exists, so the difference counts what
    // creating the processor adds.
    const size_t poolBefore = GPUResourceService::Instance()->GetPoolSize();
    std::unique_ptr<Processor> processor(effect.CreateProcessor());
    ASSERT_TRUE(static_cast<ShaderFXProcessor&>(*processor).GetRunner().IsUsable());
    // Two picture entries name the same file at the same size, so they must share one pooled
    // resource; separate loads would add 2.
    EXPECT_EQ(GPUResourceService::Instance()->GetPoolSize(), poolBefore + 1);
    GPU::BitmapTexture2D* input = MakeTexture([](int, int) { return 0xFF0000FFu; });
    GPU::RenderTarget2D* target = MakeTarget();
    ASSERT_TRUE(Frame(*processor, *target, input, 0.0));
    // The pass samples "two", so the second name must lead to the shared picture. The input is
    // blue, which makes a plain pass-through easy to tell from the orange #FF8000.
    EXPECT_LE(ChannelDistance(Read(*target)[27], 0xFFFF8000u), 1);
    // Destroyed explicitly so that the processor lets go of its pictures before the effect closes
    // and the service is reset.
    processor.reset();
    effect.Close();
    // Keeps the handler added by this test from carrying over into later ones.
    T_Singleton<VisualSourceService>::Reset();
}
