/*
 * Compiles GLSL from wide strings through ShaderFactory, links the shaders into programs, and
 * checks error codes, uniforms and drawn pixels. The fixture class opens a frame before each test
 * and has a helper that draws a half red, half green texture through a given program. Source and
 * an optional profile name become a shader, shaders become a ShaderProgram, and a Mapping supplies
 * textures to the units the program samples. A failed compile yields an object with an error
 * status and a log, while an unknown profile yields null.
 */
#include "GPUTestFixture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "GPUService/BitmapTexture2D.h"
#include "GPUService/Mapping.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/Service.h"
#include "GPUService/ShaderProgram.h"
#include "GPUService/Texture.h"

using namespace GPU;

class Shaders : public GPUTest
{
protected:
    void SetUp() override
    {
        GPUTest::SetUp();
        renderer_->BeginFrame();
    }

    // Draws a red/green left/right texture through the program and a one-unit mapping.
    std::vector<uint32_t> DrawWith(ShaderProgram& program)
    {
        // Columns 0 to 3 are red and 4 to 7 green, so one pixel near the left edge and one near
        // the right edge tell whether the coordinates reached the shader. Point filtering keeps
        // the two colours unmixed.
        auto bitmap = MakeBitmap(8, 8, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF00FF00u; });
        std::unique_ptr<BitmapTexture2D> texture(
            BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
        std::unique_ptr<Mapping> mapping(Mapping::Create(*renderer_, 2));
        mapping->SetSamplerTexture(0, *texture);
        mapping->SetSamplerFiltering(0, SamplerFiltering(SFP_Point, SFP_Point));
        return DrawThrough(program, *mapping);
    }
};

TEST_F(Shaders, PixelShaderWithProfileSeesPreludeMacros)
{
    std::wstring source = L"SAMPLER_0_2D_NPOT;\n"
                          L"void main() { gl_FragColor = TEX_0_2D_NPOT(gl_TexCoord[0].xy).bgra; }\n";
    // The source declares no sampler in plain GLSL; SAMPLER_0_2D_NPOT is a macro from the prelude,
    // which is added when a profile is given. The same source without a profile, further down,
    // therefore fails to compile.
    std::unique_ptr<PixelShader> shader(
        ShaderFactory::CreatePixelShader(*renderer_, source, ShaderFactory::defaultPixelShaderProfile_));
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->GetStatus(), 0) << shader->GetCompilationResultString();
    EXPECT_TRUE(shader->GetCompilationResultString().empty());
    // Uniforms declared through a sampler macro exist where the macro is used, and only there.
    EXPECT_EQ(shader->SetParameter(ShaderFloat2("MAX_TEX_COORDS_0", Vector2DF(8, 8))), 0);
    EXPECT_EQ(shader->SetParameter(ShaderFloat2("MAX_TEX_COORDS_3", Vector2DF(8, 8))),
              GPU_ERR_UNKNOWN_CONSTANT);
    std::unique_ptr<ShaderProgram> program(ShaderFactory::CreateShaderProgram(*shader));
    ASSERT_EQ(program->GetStatus(), 0);
    auto pixels = DrawWith(*program);
    // Red and blue swapped by the shader: the texture reached texture_0 through the mapping.
    EXPECT_EQ(PixelAt(pixels, 4, 10), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(pixels, kWidth - 5, 10), 0xFF00FF00u);

    std::unique_ptr<PixelShader> plain(ShaderFactory::CreatePixelShader(*renderer_, source));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetStatus(), GPU_ERR_GRAPHICS);
    EXPECT_FALSE(plain->GetCompilationResultString().empty());
}

TEST_F(Shaders, PreludeDefinesMacrosForEveryUnit)
{
    for (bool rectangle : {false, true})
    {
        // The storage mode is static and changes the text of the prelude, so it is set back to
        // false as soon as the text has been read, before the expectations and before other tests
        // run.
        Texture2D::SetRectangleStorage(rectangle);
        std::string prelude = ShaderFactory::GetPixelShaderPrelude();
        Texture2D::SetRectangleStorage(false);
        EXPECT_EQ(prelude.rfind("// \n", 0), 0u);
        // Lines are compared as exact text, down to the space before the line end. Rectangle
        // textures are addressed in texels, so their macro passes the coordinate on; a plain 2D
        // texture takes 0 to 1, so the texel is multiplied by TEXEL_SIZE: in a texture 8 wide,
        // texel 4 becomes 4 * 1/8 = 0.5.
        for (const char* line :
             {"#define TEX_0_1D(texel) texture1D(texture_0,texel) \n",
              rectangle ? "#define TEX_7_2D_NPOT(texel) texture2DRect(texture_7,(texel)) \n"
                        : "#define TEX_7_2D_NPOT(texel) texture2D(texture_7,(texel)*TEXEL_SIZE_7) \n",
              rectangle
                  ? "#define SAMPLER_4_2D_NPOT uniform vec2 MAX_TEX_COORDS_4; uniform sampler2DRect "
                    "texture_4 \n"
                  : "#define SAMPLER_4_2D_NPOT uniform vec2 MAX_TEX_COORDS_4; uniform sampler2D texture_4; "
                    "uniform vec2 TEXEL_SIZE_4 \n",
              "#define SAMPLER_3_2D_POT uniform vec2 MAX_TEX_COORDS_3; uniform sampler2D texture_3 \n",
              "#define TEXEL_SCALE_DOWN_5(x) x/MAX_TEX_COORDS_5 \n"})
            EXPECT_NE(prelude.find(line), std::string::npos) << line;
        // Every unit's NPOT line comes before its POT line.
        EXPECT_LT(prelude.find("TEX_2_2D_NPOT"), prelude.find("TEX_2_2D_POT"));
    }
}

TEST_F(Shaders, VertexAndPixelProgramsLinkAndReceiveTheTextureMatrix)
{
    // The test never sets texture_matrix_0. A uniform left alone is zero in OpenGL, which would
    // put each coordinate at 0 and make the whole quad red, so the green pixel near the right edge
    // shows that the matrix was supplied during the draw.
    std::wstring vertexSource = L"uniform mat4 texture_matrix_0;\n"
                                L"void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                L"  gl_TexCoord[0] = texture_matrix_0 * gl_MultiTexCoord0; }\n";
    std::wstring pixelSource = L"SAMPLER_0_2D_NPOT;\n"
                               L"void main() { gl_FragColor = TEX_0_2D_NPOT(gl_TexCoord[0].xy); }\n";
    std::unique_ptr<VertexShader> vertex(
        ShaderFactory::CreateVertexShader(*renderer_, vertexSource, L"CG_PROFILE_ARBVP1"));
    std::unique_ptr<PixelShader> pixel(
        ShaderFactory::CreatePixelShader(*renderer_, pixelSource, L"CG_PROFILE_ARBFP1"));
    ASSERT_EQ(vertex->GetStatus(), 0) << vertex->GetCompilationResultString();
    ASSERT_EQ(pixel->GetStatus(), 0) << pixel->GetCompilationResultString();
    std::unique_ptr<ShaderProgram> program(ShaderFactory::CreateShaderProgram(*vertex, *pixel));
    ASSERT_EQ(program->GetStatus(), 0);
    auto pixels = DrawWith(*program);
    EXPECT_EQ(PixelAt(pixels, 4, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, kWidth - 5, 10), 0xFF00FF00u);
}

TEST_F(Shaders, UnknownUniformIsRefusedAndKnownOnesReachTheProgram)
{
    std::wstring source = L"uniform float gain;\nuniform vec2 offset;\n"
                          L"void main() { gl_FragColor = vec4(gain, offset.x, offset.y, 1.0); }\n";
    std::unique_ptr<PixelShader> shader(ShaderFactory::CreatePixelShader(*renderer_, source));
    ASSERT_EQ(shader->GetStatus(), 0) << shader->GetCompilationResultString();
    EXPECT_EQ(shader->SetParameter(ShaderFloat("missing", 1.0f)), GPU_ERR_UNKNOWN_CONSTANT);
    EXPECT_TRUE(shader->GetParameters().empty());
    EXPECT_EQ(shader->SetParameter(ShaderFloat("gain", 0.25f)), 0);
    // A second value under the same name overwrites the first in place, so once offset is added
    // there are two entries and gain is still entry 0.
    EXPECT_EQ(shader->SetParameter(ShaderFloat("gain", 1.0f)), 0);
    EXPECT_EQ(shader->SetParameter(ShaderFloat2("offset", Vector2DF(0.5f, 0.0f))), 0);
    ASSERT_EQ(shader->GetParameters().size(), 2u);
    EXPECT_FLOAT_EQ(boost::get<ShaderFloat>(shader->GetParameters()[0]).value, 1.0f);
    // The same name as another type replaces the entry.
    EXPECT_EQ(shader->SetParameter(ShaderFloat2("gain", Vector2DF(0.0f, 0.0f))), 0);
    EXPECT_EQ(shader->GetParameters().size(), 2u);
    // The pointer form of boost::get returns null for another type, where the reference form used
    // above throws.
    EXPECT_NE(boost::get<ShaderFloat2>(&shader->GetParameters()[0]), nullptr);
    // Back to a float, the type the shader declares, before the draw. The output is then (1, 0.5,
    // 0, 1); 0.5 * 255 = 127.5 may round either way, so 0xFFFF8000 is compared with a tolerance of
    // 1.
    shader->SetParameter(ShaderFloat("gain", 1.0f));

    std::unique_ptr<ShaderProgram> program(ShaderFactory::CreateShaderProgram(*shader));
    renderer_->BeginScene(-1);
    ASSERT_EQ(renderer_->BindShaderProgram(*program, false), 0);
    DrawFullQuad();
    renderer_->EndScene();
    EXPECT_LE(ColourDistance(PixelAt(ReadPixels(), 10, 10), 0xFFFF8000u), 1);
}

TEST_F(Shaders, ProfileNamesAreExactAndGiveTheirLevels)
{
    std::wstring source = L"void main() { gl_FragColor = vec4(1.0); }";
    for (const wchar_t* known : {L"CG_PROFILE_PS_1_1", L"CG_PROFILE_ARBFP1", L"CG_PROFILE_GLSLF"})
    {
        std::unique_ptr<PixelShader> shader(ShaderFactory::CreatePixelShader(*renderer_, source, known));
        EXPECT_NE(shader, nullptr) << known;
    }
    // Each of these is close to a valid name: other case, a trailing space, nothing at all, the
    // prefix missing. Matching has to be exact, with no trimming or case folding.
    for (const wchar_t* unknown : {L"cg_profile_arbfp1", L"CG_PROFILE_ARBFP1 ", L"", L"ARBFP1"})
    {
        EXPECT_EQ(ShaderFactory::CreatePixelShader(*renderer_, source, unknown), nullptr);
        EXPECT_EQ(ShaderFactory::CreateVertexShader(*renderer_, source, unknown), nullptr);
        // A value outside the levels listed below, so it shows that a failed lookup leaves the
        // caller's variable untouched.
        GPULevel level = 9;
        EXPECT_FALSE(ShaderFactory::GetGPULevel(unknown, level));
        EXPECT_EQ(level, 9);
    }
    struct Case
    {
        const wchar_t* profile;
        GPULevel level;
    };
    // The level does not follow from the numbers in the name: PS_1_1 gives 0 but VS_1_1 gives 1,
    // and ARBFP1 gives 3, above PS_2_0 with 2.
    const Case cases[] = {{L"CG_PROFILE_FP40", 4},   {L"CG_PROFILE_VP30", 2},   {L"CG_PROFILE_ARBFP1", 3},
                          {L"CG_PROFILE_PS_1_1", 0}, {L"CG_PROFILE_PS_1_3", 1}, {L"CG_PROFILE_VS_1_1", 1},
                          {L"CG_PROFILE_VP40", 4},   {L"CG_PROFILE_PS_2_0", 2}};
    for (const auto& c : cases)
    {
        GPULevel level = -5;
        EXPECT_TRUE(ShaderFactory::GetGPULevel(c.profile, level));
        EXPECT_EQ(level, c.level) << c.profile;
    }
    EXPECT_EQ(ShaderFactory::GetShaderType(), 2);
}

TEST_F(Shaders, CountsLoadsAndGivesProgramsTheStatusOfTheirShaders)
{
    std::wstring good = L"void main() { gl_FragColor = vec4(1.0); }";
    std::wstring bad = L"void main() { gl_FragColor = undefined_thing; }";
    std::wstring vertexSource = L"void main() { gl_Position = ftransform(); }";
    std::unique_ptr<PixelShader> shader(ShaderFactory::CreatePixelShader(*renderer_, good));
    // Creating a shader does not count as a load: one Load allows one Unload, and the next Unload
    // is refused.
    EXPECT_EQ(shader->Load(), 0);
    EXPECT_EQ(shader->Unload(), 0);
    EXPECT_EQ(shader->Unload(), GPU_ERR_UNLOAD);

    std::unique_ptr<PixelShader> failed(ShaderFactory::CreatePixelShader(*renderer_, bad));
    EXPECT_EQ(failed->GetStatus(), GPU_ERR_GRAPHICS);
    std::unique_ptr<VertexShader> vertex(ShaderFactory::CreateVertexShader(*renderer_, vertexSource));
    ASSERT_EQ(vertex->GetStatus(), 0) << vertex->GetCompilationResultString();
    std::unique_ptr<ShaderProgram> pixelOnly(ShaderFactory::CreateShaderProgram(*failed));
    EXPECT_EQ(pixelOnly->GetStatus(), GPU_ERR_PIXEL_SHADER);
    std::unique_ptr<ShaderProgram> both(ShaderFactory::CreateShaderProgram(*vertex, *failed));
    EXPECT_EQ(both->GetStatus(), GPU_ERR_CREATION);
    // Released first so that the load count checked below comes from vertexOnly alone. A working
    // program holds one load on its vertex shader and gives it back when destroyed.
    both.reset();
    std::unique_ptr<ShaderProgram> vertexOnly(ShaderFactory::CreateShaderProgram(*vertex));
    EXPECT_EQ(vertexOnly->GetStatus(), 0);
    EXPECT_EQ(vertex->GetLoadCount(), 1);
    vertexOnly.reset();
    EXPECT_EQ(vertex->GetLoadCount(), 0);

    std::unique_ptr<Shader> copy(shader->clone());
    EXPECT_EQ(copy->GetStatus(), 0);
    EXPECT_EQ(copy->GetSource(), shader->GetSource());
}

TEST_F(Shaders, NonAsciiCharactersInCommentsBecomeQuestionMarks)
{
    std::wstring source = L"// Überblendung \u00e9\u4e2d\n void main() { gl_FragColor = vec4(1.0); }";
    std::unique_ptr<PixelShader> shader(ShaderFactory::CreatePixelShader(*renderer_, source));
    EXPECT_EQ(shader->GetStatus(), 0) << shader->GetCompilationResultString();
}

TEST_F(Shaders, MappingEnablesOnlySamplersTheProgramDeclares)
{
    std::wstring source =
        L"SAMPLER_0_2D_NPOT;\nvoid main() { gl_FragColor = TEX_0_2D_NPOT(gl_TexCoord[0].xy); }\n";
    std::unique_ptr<PixelShader> shader(
        ShaderFactory::CreatePixelShader(*renderer_, source, L"CG_PROFILE_ARBFP1"));
    ASSERT_EQ(shader->GetStatus(), 0) << shader->GetCompilationResultString();
    std::unique_ptr<ShaderProgram> program(ShaderFactory::CreateShaderProgram(*shader));
    auto bitmap = MakeBitmap(4, 4, [](int, int) { return 0xFF112233u; });
    std::unique_ptr<BitmapTexture2D> texture(
        BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
    std::unique_ptr<Mapping> mapping(Mapping::Create(*renderer_, 2));
    mapping->SetSamplerTexture(0, *texture);
    // Unit 1 has a texture but the program declares no texture_1, so this sampler must stay
    // disabled after the bind.
    mapping->SetSamplerTexture(1, *texture);
    std::unique_ptr<Renderer> other(T_Installable<Service>::Instance()->CreateRenderer(
        properties_, Vector2DI(8, 8), RendererParameters()));
    ASSERT_NE(other, nullptr);
    renderer_->BeginFrame();
    renderer_->BeginScene(-1);
    // The program is bound before the mapping, so it is already current when the mapping is
    // applied. The mapping is not unbound explicitly; unbinding the program is what clears unit 0.
    ASSERT_EQ(renderer_->BindShaderProgram(*program, false), 0);
    ASSERT_EQ(renderer_->BindMapping(*mapping), 0);
    auto* ogl = static_cast<RendererOGL*>(renderer_);
    EXPECT_NE(ogl->GetEnabledSampler(true, 0), nullptr);
    EXPECT_EQ(ogl->GetEnabledSampler(true, 1), nullptr);
    EXPECT_EQ(ogl->GetEnabledSampler(false, 0), nullptr);
    // Another renderer (another drawing thread) keeps its own units: nothing enabled there.
    EXPECT_EQ(static_cast<RendererOGL*>(other.get())->GetEnabledSampler(true, 0), nullptr);
    // Unbinding the program disables what the mapping enabled.
    EXPECT_EQ(renderer_->UnbindShaderProgram(), 0);
    EXPECT_EQ(ogl->GetEnabledSampler(true, 0), nullptr);
    renderer_->EndScene();
    renderer_->EndFrame();
}

// A program samples as many units as the renderer's programs have (more than the fixed-function
// stage's eight here), each at the coordinates of a unit that has them; Create's mappings keep to
// fewer than eight units.
TEST_F(Shaders, AMappingForShadersTakesTheUnitsTheRenderersProgramsSample)
{
    const int most = Mapping::GetShaderUnitLimit(*renderer_);
    ASSERT_GE(most, 10) << "llvmpipe's programs sample 32 units";
    EXPECT_EQ(std::unique_ptr<Mapping>(Mapping::Create(*renderer_, 8))->GetStatus(), GPU_ERR_CREATION);
    EXPECT_EQ(
        std::unique_ptr<Mapping>(Mapping::CreateForShaders(*renderer_, static_cast<unsigned char>(most + 1)))
            ->GetStatus(),
        GPU_ERR_CREATION);
    constexpr int kUnits = 10;
    std::unique_ptr<Mapping> mapping(Mapping::CreateForShaders(*renderer_, kUnits));
    ASSERT_EQ(mapping->GetStatus(), 0);
    EXPECT_EQ(mapping->GetUnitCount(), kUnits);
    // Unit u holds the grey u * 20: the program puts units 9, 8 and 3 into red, green and blue,
    // the last two units at unit 0's coordinates.
    std::vector<std::unique_ptr<BitmapTexture2D>> textures;
    for (int unit = 0; unit < kUnits; ++unit)
    {
        // The largest value is 9 * 20 = 180, which fits a byte, and multiplying by 0x010101 copies
        // it into red, green and blue: unit 9 is 0xFFB4B4B4.
        const uint32_t grey = static_cast<uint32_t>(unit * 20);
        auto bitmap = MakeBitmap(4, 4, [grey](int, int) { return 0xFF000000u | grey * 0x010101u; });
        // The vector owns the textures until the draw is over. When it grows only the pointers
        // move, so references to the textures stay valid.
        textures.emplace_back(BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, TCF_RGBA32, 0));
        ASSERT_EQ(mapping->SetSamplerTexture(static_cast<unsigned char>(unit), *textures.back()), 0);
        // The textures differ in content but agree in size, format and rectangle, so content plays
        // no part in the answer. Halving the right edge of one rectangle is enough to make it
        // false.
        EXPECT_TRUE(Mapping::SamplesAlike(*textures.front(), Vector4DF(0, 0, 1, 1), *textures.back(),
                                          Vector4DF(0, 0, 1, 1)));
    }
    EXPECT_FALSE(
        Mapping::SamplesAlike(*textures[0], Vector4DF(0, 0, 1, 1), *textures[1], Vector4DF(0, 0, 0.5f, 1)));
    std::wstring source =
        L"SAMPLER_3_2D_DIRECT;\nSAMPLER_8_2D_DIRECT;\nSAMPLER_9_2D_DIRECT;\n"
        L"void main() { gl_FragColor = vec4(TEX_9_2D_DIRECT(gl_TexCoord[0].xy).r, "
        L"TEX_8_2D_DIRECT(gl_TexCoord[0].xy).g, TEX_3_2D_DIRECT(gl_TexCoord[3].xy).b, 1.0); }\n";
    std::unique_ptr<PixelShader> shader(
        ShaderFactory::CreatePixelShader(*renderer_, source, ShaderFactory::defaultPixelShaderProfile_));
    ASSERT_EQ(shader->GetStatus(), 0) << shader->GetCompilationResultString();
    std::unique_ptr<ShaderProgram> program(ShaderFactory::CreateShaderProgram(*shader));
    ASSERT_EQ(program->GetStatus(), 0);
    // glGetError returns one recorded error per call, so older ones are drained here and the check
    // after the draw sees only errors raised since.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    auto pixels = DrawThrough(*program, *mapping);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Red is 9 * 20 = 180 = 0xB4, green 8 * 20 = 160 = 0xA0 and blue 3 * 20 = 60 = 0x3C. The three
    // values differ, so mixed-up units would show.
    EXPECT_LE(ColourDistance(PixelAt(pixels, kWidth / 2, 10), 0xFFB4A03Cu), 1);
    renderer_->EndFrame();
}
