/*
 * Runs loaded effects on a real renderer and checks pixels, built-in values, shader programs, log
 * lines, audio textures and meshes. Descriptions are written inline and loaded. They are then
 * driven either through ShaderFXEffect and its Processor, as a host would, or through FXProcessor
 * directly when a test needs to see inside. A frame has the order before, process, after. Several
 * tests change shared state, namely the tempo service, the effect library and the installed audio
 * input, and put it back at their end.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Effects/EffectLibrary.h"
#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXProcessor.h"
#include "Effects/ShaderFXLoader/FXTexture.h"
#include "Effects/ShaderFXLoader/ShaderFXEffect.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "Graph/Base/GraphInitParams.h"
#include "Services/TempoService.h"
#include "ShaderFXTestSupport.h"

namespace
{
// Wraps GLSL in a code element; the CDATA section lets shader text contain < unescaped, as
// kShowTwo does.
std::string Glsl(const std::string& code)
{
    return "<GLSL_code profile=\"CG_PROFILE_ARBFP1\"><![CDATA[" + code + "]]></GLSL_code>";
}

// Gives a pixel shader that ignores its inputs and fills with one colour. The colour is pasted
// into vec4(), so it has to be four numbers separated by commas.
std::string Constant(const char* name, const char* colour)
{
    return std::string("<pixel_shader name=\"") + name + "\">" +
           Glsl(std::string("void main(){ gl_FragColor = vec4(") + colour + "); }") + "</pixel_shader>";
}

// Shows texture unit 0 in the left half and unit 1 in the right half, so that one output picture
// tells about two textures. Dividing by MAX_TEX_COORDS_0 brings the coordinate to the range 0 to
// 1, which puts the split at 0.5.
const char* const kShowTwo =
    "SAMPLER_0_2D_NPOT; SAMPLER_1_2D_NPOT; void main(){"
    " vec2 uv = gl_TexCoord[0].xy / MAX_TEX_COORDS_0;"
    " gl_FragColor = uv.x < 0.5 ? TEX_0_2D_NPOT(gl_TexCoord[0].xy) : TEX_1_2D_NPOT(gl_TexCoord[1].xy); }";

class RunnerTest : public ShaderFXTest
{
protected:
    // Every description made here has the id RUNR and the name "Runner", which is why that name
    // appears in the expected error lines. A test that needs two effects side by side has to write
    // its second one itself.
    std::shared_ptr<FXCore> Make(const std::string& name, const std::string& body)
    {
        return Load(Write(name, "<shader_fx id=\"RUNR\" name=\"Runner\" category=\"C\" icon=\"i\">" + body +
                                    "</shader_fx>"));
    }
    // Runs one complete frame in the required order and returns whether it was drawn. AfterFrame
    // is called even if nothing was drawn, so that each BeforeFrame has its counterpart. Without
    // count and values, the variables stay at their defaults.
    bool Frame(Processor& processor, GPU::RenderTarget2D& target, GPU::Texture2D* input, double time,
               int count = 0, float* values = nullptr)
    {
        processor.BeforeFrame(time);
        const bool drawn = processor.ProcessFrame(
            *renderer_, &target, input, RenderTargetProperties(target.GetSize(), false), count, values);
        processor.AfterFrame();
        return drawn;
    }
};

// Hands out whatever the test has put in its vectors. An empty vector means that no audio is
// available and is reported as false.
class FakeAudioInput : public FXAudioInput
{
public:
    bool GetInputWaveform(std::vector<std::int16_t>& out) override
    {
        out = samples;
        return !out.empty();
    }
    bool GetInputSpectrum(std::vector<unsigned char>& out) override
    {
        out = spectrum;
        return !out.empty();
    }
    std::vector<std::int16_t> samples;
    std::vector<unsigned char> spectrum;
};
} // namespace

TEST_F(RunnerTest, TexturePassesRunBeforeOutputPassesAndFalseConditionsSkip)
{
    // The file order is deliberately awkward: red into x, then the output pass that shows x and y,
    // then green into y. Run strictly in this order, the output of frame 1 could not yet contain
    // the green. The right half shows it, so passes into textures come before passes into the
    // output.
    std::shared_ptr<FXCore> fx = Make(
        "order.xml", "<textures><render_target name=\"x\"/><render_target name=\"y\"/></textures><shaders>" +
                         Constant("red", "1.0, 0.0, 0.0, 1.0") + Constant("green", "0.0, 1.0, 0.0, 1.0") +
                         "<pixel_shader name=\"show\">" + Glsl(kShowTwo) +
                         "</pixel_shader></shaders><passes>"
                         "<pass pixel_shader=\"red\" render_target=\"x\" alpha_blend_enable=\"false\"/>"
                         "<pass pixel_shader=\"show\" texture_sampler_0=\"x\" texture_sampler_1=\"y\" "
                         "alpha_blend_enable=\"false\"/>"
                         "<pass pixel_shader=\"green\" render_target=\"y\" alpha_blend_enable=\"false\" "
                         "condition=\"render_count &gt;= 1\"/></passes>");
    ASSERT_NE(fx, nullptr);
    ShaderFXEffect effect(fx);
    ASSERT_TRUE(effect.Init(*renderer_));
    std::unique_ptr<Processor> processor(effect.CreateProcessor());
    double start = 0.0;
    processor->Start(*renderer_, start);
    // Blue is used by none of the shaders, so it would stand out if the input picture got into the
    // output.
    GPU::BitmapTexture2D* input = MakeTexture([](int, int) { return 0xFF0000FFu; });
    GPU::RenderTarget2D* target = MakeTarget();
    // Frame 0: y's pass is skipped, so y is the pool's cleared target; frame 1: green.
    const uint32_t right[] = {0x00000000u, 0xFF00FF00u};
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(Frame(*processor, *target, input, frame * 0.04));
        const std::vector<uint32_t> pixels = Read(*target);
        // Row 2, column 1 lies in the left half and shows x; column 6 lies in the right half and
        // shows y.
        EXPECT_EQ(pixels[static_cast<size_t>(2 * kSize + 1)], 0xFFFF0000u);
        EXPECT_EQ(pixels[static_cast<size_t>(2 * kSize + 6)], right[frame]);
    }
    effect.Close();
}

TEST_F(RunnerTest, BuiltInsAndDefaultsEachFrame)
{
    // The tempo service is shared by the whole process, so the value set here is cleared again at
    // the end of the test.
    TempoService::Instance()->SetAutoplayTempo(90);
    std::shared_ptr<FXCore> fx =
        Make("builtins.xml", "<variables><ui_variable display_name=\"G\" variable_name=\"g\" "
                             "default=\"4\" range=\"0,8\"/></variables><passes><pass/></passes>");
    ASSERT_NE(fx, nullptr);
    FXProcessor runner(*renderer_, *fx);
    ASSERT_TRUE(runner.IsUsable());
    // Starting at 10 and not at 0 keeps two built-ins apart: timer follows the time passed in,
    // while elapsed_time counts from the start, so at 10.5 they are 10.5 and 0.5.
    runner.FXStart(10.0);
    const struct
    {
        double time;
        float renderCount, elapsed;
    } frames[] = {{10.0, 0.0f, 0.0f}, {10.5, 1.0f, 0.5f}, {11.0, 2.0f, 1.0f}};
    for (const auto& f : frames)
    {
        SCOPED_TRACE(f.time);
        runner.FXBeforeFrame(f.time);
        // With no parameters given, g stays at its default of 4.
        runner.FXProcessFrame(0, nullptr);
        EXPECT_FLOAT_EQ(runner.GetBuiltin("timer")->GetValue(), static_cast<float>(f.time));
        EXPECT_FLOAT_EQ(runner.GetBuiltin("render_count")->GetValue(), f.renderCount);
        EXPECT_FLOAT_EQ(runner.GetBuiltin("elapsed_time")->GetValue(), f.elapsed);
        EXPECT_FLOAT_EQ(runner.GetBuiltin("tempo")->GetValue(), 90.0f);
        const float random = runner.GetBuiltin("random")->GetValue();
        EXPECT_GE(random, 0.0f);
        EXPECT_LT(random, 1.0f);
        EXPECT_FLOAT_EQ(runner.GetDescription().GetVariables().get_fx_variable(0)->GetValue(), 4.0f);
        // These are the neutral settings: factors of 1, and below a hue shift of 0.
        for (const char* one : {"saturation_adjustment", "lightness_adjustment", "red_adjustment",
                                "green_adjustment", "blue_adjustment"})
            EXPECT_FLOAT_EQ(runner.GetBuiltin(one)->GetValue(), 1.0f) << one;
        EXPECT_FLOAT_EQ(runner.GetBuiltin("hue_adjustment")->GetValue(), 0.0f);
        runner.FXAfterFrame();
    }
    // The shared description keeps its own values: each runner works on a copy.
    float half = 0.25f;
    runner.FXProcessFrame(1, &half);
    // The parameter 0.25 on the range 0 to 8 gives 2.
    EXPECT_FLOAT_EQ(runner.GetDescription().GetVariables().get_fx_variable(0)->GetValue(), 2.0f);
    EXPECT_FLOAT_EQ(fx->GetVariables().get_fx_variable(0)->GetValue(), 4.0f);
    TempoService::Instance()->ClearAutoplayTempo();
}

TEST_F(RunnerTest, ShadersCompileOnceAndCompileErrorsAreWrittenOut)
{
    const std::string copy = "SAMPLER_0_2D_NPOT; void main(){ gl_FragColor = apply_color_adjustment("
                             "TEX_0_2D_NPOT(gl_TexCoord[0].xy)); }";
    // Two passes share one pixel shader and the third has none. This separates what exists once
    // per shader from what exists once per pass.
    std::shared_ptr<FXCore> fx =
        Make("shared.xml", "<shaders><pixel_shader name=\"p\">" + Glsl(copy) +
                               "</pixel_shader></shaders><passes><pass pixel_shader=\"p\" "
                               "alpha_blend_enable=\"false\"/><pass pixel_shader=\"p\"/>"
                               "<pass/></passes>");
    ASSERT_NE(fx, nullptr);
    // Creating the effect is enough to add the colour adjustment; neither Init nor Prepare has run
    // when the code is checked below.
    ShaderFXEffect effect(fx);
    // The colour adjustment was put in front once, for both passes.
    const std::wstring& code = fx->GetShaders().get_shader(L"p")->GetCode();
    EXPECT_EQ(code.find(L"uniform float red_adjustment;\nuniform float green_adjustment;\nuniform float "
                        L"blue_adjustment;\nvec4 apply_color_adjustment(vec4 color)"),
              0u);
    ShaderFXEffect::AddColorAdjustment(*fx);
    EXPECT_EQ(fx->GetShaders().get_shader(L"p")->GetCode(), code);
    // Init compiles nothing; Prepare does, once.
    ASSERT_TRUE(effect.Init(*renderer_));
    EXPECT_EQ(fx->GetProgramCount(), 0);
    ASSERT_TRUE(effect.Prepare());
    // There is one entry per pass, including the pass without a shader, whose program is null.
    ASSERT_EQ(fx->GetProgramCount(), 3);
    GPU::ShaderProgram* const first = fx->GetShaderProgram(0);
    ASSERT_TRUE(effect.Prepare());
    // The pointer is unchanged, so the second Prepare kept the program and did not build another.
    EXPECT_EQ(fx->GetShaderProgram(0), first);
    EXPECT_NE(fx->GetShaderProgram(0), nullptr);
    // The programs differ although both passes use the same shader: a program belongs to its pass,
    // while the compiled pixel shader behind it is shared.
    EXPECT_NE(fx->GetShaderProgram(0), fx->GetShaderProgram(1));
    EXPECT_EQ(fx->GetShaderProgram(2), nullptr);
    // Index 3 is past the last pass and gives null.
    EXPECT_EQ(fx->GetShaderProgram(3), nullptr);
    EXPECT_EQ(fx->GetPixelShader(0), fx->GetPixelShader(1));
    // Adjustments at 1: the picture comes through unchanged.
    std::unique_ptr<Processor> processor(effect.CreateProcessor());
    GPU::BitmapTexture2D* input = MakeTexture([](int, int) { return 0xFF336699u; });
    GPU::RenderTarget2D* target = MakeTarget();
    ASSERT_TRUE(Frame(*processor, *target, input, 0.0));
    // A difference of 1 per channel is allowed for rounding on the way through the shader.
    EXPECT_LE(ChannelDistance(Read(*target)[0], 0xFF336699u), 1);
    processor.reset();
    effect.Close();
    EXPECT_EQ(fx->GetShaderProgram(0), nullptr);
    // A new start compiles again, here at the first processor's making.
    ASSERT_TRUE(effect.Init(*renderer_));
    // Init after Close leaves compiling to later, just as the first Init did.
    EXPECT_EQ(fx->GetShaderProgram(0), nullptr);
    processor.reset(effect.CreateProcessor());
    ASSERT_NE(processor, nullptr);
    EXPECT_NE(fx->GetShaderProgram(0), nullptr);
    processor.reset();
    effect.Close();

    // The identifier is not declared, so GLSL has to reject the shader.
    const std::string bad = "void main(){ gl_FragColor = nonsense; }";
    std::shared_ptr<FXCore> broken =
        Make("broken.xml", "<shaders><pixel_shader name=\"bad\">" + Glsl(bad) +
                               "</pixel_shader></shaders><passes><pass pixel_shader=\"bad\"/></passes>");
    ASSERT_NE(broken, nullptr);
    TakeLines();
    // The description is initialised directly here, with no ShaderFXEffect around it, so the error
    // lines can be compared as one complete list.
    EXPECT_FALSE(broken->FXInit(*renderer_));
    const std::vector<std::wstring> lines = TakeLines();
    ASSERT_EQ(lines.size(), 5u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], L"Error compiling shader: bad, Compilation message:");
    EXPECT_EQ(lines[1].rfind(L"  ", 0), 0u);
    // The wording of the compiler's message depends on the driver, so only the indent and the name
    // of the undeclared identifier are checked.
    EXPECT_NE(lines[1].find(L"nonsense"), std::wstring::npos);
    EXPECT_EQ(lines[2], L"shader name: bad");
    // Copying char by char into a wide string works because the shader text is plain ASCII.
    EXPECT_EQ(lines[3], L"shader code:\n" + std::wstring(bad.begin(), bad.end()));
    EXPECT_EQ(lines[4], L"Error compiling pixel shader, effect \"Runner\", shader \"bad\"");
}

// The shader effects are compiled after the engine's first frame, or at their first use before
// it: one whose shaders do not compile gives no processor, and once the library has prepared its
// effects it is taken out, as a failed start's effects are, while the others stay usable.
TEST_F(RunnerTest, EffectsWhoseShadersFailLeaveTheLibraryOnceItIsPrepared)
{
    const std::string bad = "void main(){ gl_FragColor = nonsense; }";
    std::shared_ptr<FXCore> broken =
        Make("broken.xml", "<shaders><pixel_shader name=\"bad\">" + Glsl(bad) +
                               "</pixel_shader></shaders><passes><pass pixel_shader=\"bad\"/></passes>");
    // Written without Make so that it has its own id and name; the library is searched by name
    // below.
    std::shared_ptr<FXCore> good =
        Load(Write("good.xml", "<shader_fx id=\"GOOD\" name=\"Good\" category=\"C\" "
                               "icon=\"i\"><shaders>" +
                                   Constant("red", "1.0, 0.0, 0.0, 1.0") +
                                   "</shaders><passes><pass pixel_shader=\"red\"/>"
                                   "</passes></shader_fx>"));
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(good, nullptr);
    EffectLibrary::Reset();
    ForceLevel(3);
    EffectLibrary* library = EffectLibrary::Instance();
    library->Add(*new ShaderFXEffect(broken), L"C");
    library->Add(*new ShaderFXEffect(good), L"C");
    GraphInitParams params;
    params.renderer = renderer_;
    // Empties the recorded lines, so that the check after OnGraphInit sees only what the start
    // itself wrote.
    TakeLines();
    ASSERT_TRUE(library->OnGraphInit(params));
    // Nothing was compiled at the start: both are still offered.
    EXPECT_EQ(library->GetCount(), 2);
    EXPECT_TRUE(TakeLines().empty());
    Effect* failing = library->FindByName(L"Runner");
    ASSERT_NE(failing, nullptr);
    // A use before the preparation compiles and fails there, with the compiler's lines.
    EXPECT_EQ(failing->CreateProcessor(), nullptr);
    const std::vector<std::wstring> lines = TakeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), L"Error compiling pixel shader, effect \"Runner\", shader \"bad\"");
    // Nothing is taken out before the preparation, and the library is not settled.
    EXPECT_EQ(library->RetireFailed(), -1);
    EXPECT_FALSE(library->IsSettled());
    library->PrepareAll();
    // Preparing marks the failed effect as dirty but leaves it in place. The library counts as
    // settled only after RetireFailed.
    EXPECT_FALSE(library->IsSettled());
    EXPECT_TRUE(failing->IsDirty());
    EXPECT_FALSE(library->FindByName(L"Good")->IsDirty());
    // Returns 1 with one effect taken out. Asked again further down, it returns -1, as the work is
    // done.
    EXPECT_EQ(library->RetireFailed(), 1);
    EXPECT_TRUE(library->IsSettled());
    EXPECT_EQ(library->FindByName(L"Runner"), nullptr);
    EXPECT_EQ(library->GetCount(), 1);
    EXPECT_STREQ(library->FindByIndex(0)->GetName(), L"Good");
    // A cell that still names the failed one reads it, and it gives no processor.
    EXPECT_STREQ(failing->GetName(), L"Runner");
    EXPECT_EQ(failing->CreateProcessor(), nullptr);
    EXPECT_EQ(library->RetireFailed(), -1);
    // The one that compiled draws.
    std::unique_ptr<Processor> processor(library->FindByName(L"Good")->CreateProcessor());
    ASSERT_NE(processor, nullptr);
    double start = 0.0;
    ASSERT_TRUE(processor->Start(*renderer_, start));
    GPU::BitmapTexture2D* input = MakeTexture([](int, int) { return 0xFF336699u; });
    GPU::RenderTarget2D* target = MakeTarget();
    ASSERT_TRUE(Frame(*processor, *target, input, 0.0));
    EXPECT_LE(ChannelDistance(Read(*target)[0], 0xFFFF0000u), 1);
    processor->Stop();
    // The processor goes before the library closes and is reset, since it came from an effect that
    // the library holds.
    processor.reset();
    library->OnGraphClose();
    EffectLibrary::Reset();
}

TEST_F(RunnerTest, AudioTexturesAreSharedCountedAndSampled)
{
    FakeAudioInput audio;
    // The installed object is a local variable, so it has to be uninstalled before the test
    // returns.
    FXAudioInput::Install(&audio);
    std::shared_ptr<FXCore> fx =
        Make("audio.xml", "<passes><pass texture_sampler_0=\"input_waveform\"/></passes>");
    ASSERT_NE(fx, nullptr);
    auto first = std::make_unique<FXProcessor>(*renderer_, *fx);
    auto second = std::make_unique<FXProcessor>(*renderer_, *fx);
    // Each runner whose effect reads input_waveform counts as one user of the single shared
    // texture.
    EXPECT_EQ(FXTexture_WaveForm::GetUsers(), 2);
    GPU::BitmapTexture2D* shared = FXTexture_WaveForm::GetSharedTexture();
    ASSERT_NE(shared, nullptr);
    // Texels are spread over however many samples there are: with 1024 samples, texel 511 reads
    // sample 1021. With a single sample, texel 300 still reads sample 0 and not past the end.
    const struct
    {
        size_t count;
        int texel;
        int sample;
    } table[] = {{1024, 511, 1021}, {1024, 0, 0}, {1, 300, 0}};
    for (const auto& c : table)
    {
        SCOPED_TRACE(c.count);
        audio.samples.resize(c.count);
        // The values climb in steps of 256 from the lowest 16-bit value. Sample 1021 has i % 256 =
        // 253, which gives 32000 or 0x7D00; the high byte 0x7D with its top bit flipped is 0xFD,
        // which is 253 again.
        for (size_t i = 0; i < c.count; ++i)
            audio.samples[i] = static_cast<std::int16_t>(static_cast<int>(i % 256) * 256 - 32768);
        ASSERT_EQ(FXTexture_WaveForm::update_waveform_texture_if_used(*renderer_), 0);
        const ZelBitmap& bitmap = *shared->GetBitmap();
        // The high byte with its top bit flipped: the sample index modulo 256 here.
        const int expected = c.sample % 256;
        EXPECT_EQ(bitmap.GetDataPtr()[c.texel], expected);
        // The second row of the bitmap holds the same values as the first.
        EXPECT_EQ(bitmap.GetDataPtr()[bitmap.GetRowBytes() + c.texel], expected);
    }
    audio.samples.clear();
    // Without samples there is nothing to write, and the update reports -1 where it gave 0 before.
    EXPECT_EQ(FXTexture_WaveForm::update_waveform_texture_if_used(*renderer_), -1);
    first.reset();
    // The texture outlives the first runner because the second still uses it. It goes with the
    // last user.
    EXPECT_EQ(FXTexture_WaveForm::GetSharedTexture(), shared);
    second.reset();
    EXPECT_EQ(FXTexture_WaveForm::GetUsers(), 0);
    EXPECT_EQ(FXTexture_WaveForm::GetSharedTexture(), nullptr);
    FXAudioInput::Install(nullptr);
}

TEST_F(RunnerTest, PresetShapesBuildTheirMeshes)
{
    std::shared_ptr<FXCore> fx =
        Make("shapes.xml",
             "<shapes><preset_shape name=\"plane\" type=\"plane\" size=\"0.5\"/>"
             "<preset_shape name=\"cube\" type=\"cube\"/><preset_shape name=\"ball\" type=\"sphere\" "
             "resolution=\"6\"/><preset_shape name=\"can\" type=\"cylinder\" resolution=\"8,4\"/>"
             "<preset_shape name=\"ring\" type=\"torus\" size=\"1,1,0.25\" resolution=\"8,4\"/></shapes>"
             "<passes><pass shape=\"plane\"/><pass shape=\"cube\"/><pass shape=\"ball\"/>"
             "<pass shape=\"can\"/><pass shape=\"ring\"/><pass/></passes>");
    ASSERT_NE(fx, nullptr);
    FXProcessor runner(*renderer_, *fx);
    ASSERT_TRUE(runner.IsUsable());
    std::unique_ptr<GPU::Mapping> mapping(GPU::Mapping::Create(*renderer_, 2));
    // "plane" was given only its x size of 0.5, so it reaches from -0.5 to 0.5 across and keeps
    // the full height. "none" is the built-in shape and covers -1 to 1 both ways.
    const struct
    {
        const wchar_t* shape;
        float minX, maxX, minY, maxY;
    } extents[] = {{L"plane", -0.5f, 0.5f, -1.0f, 1.0f}, {L"none", -1.0f, 1.0f, -1.0f, 1.0f}};
    for (const auto& e : extents)
    {
        std::unique_ptr<GPU::GraphicalObject> object(
            fx->GetShapes().get_shape(e.shape)->create_graphic_object(*renderer_, *mapping));
        ASSERT_NE(object, nullptr);
        const GPU::Mesh& mesh = *object->GetMesh();
        // The limits start beyond any real coordinate, so the first vertex replaces them.
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
            for (int k = 0; k < 2; ++k)
            {
                // Positions lie one after another as x, y, z, so 3 * v + k picks x or y of vertex
                // v.
                lo[k] = std::min(lo[k], mesh.positions[3 * v + k]);
                hi[k] = std::max(hi[k], mesh.positions[3 * v + k]);
            }
        EXPECT_FLOAT_EQ(lo[0], e.minX);
        EXPECT_FLOAT_EQ(hi[0], e.maxX);
        EXPECT_FLOAT_EQ(lo[1], e.minY);
        EXPECT_FLOAT_EQ(hi[1], e.maxY);
    }
    // The cylinder and the torus take their segments from the resolution.
    std::unique_ptr<GPU::GraphicalObject> ring(
        fx->GetShapes().get_shape(L"ring")->create_graphic_object(*renderer_, *mapping));
    ASSERT_NE(ring, nullptr);
    // A resolution of 8 by 4 segments needs one more vertex each way, 9 * 5 = 45, as the closing
    // row and column have vertices of their own.
    EXPECT_EQ(ring->GetMesh()->vertexCount, 9u * 5u);
}
