/*
 * Turns source text and a profile name into shaders, links shaders into programs and maps profile
 * names to GPU levels. For pixel shaders made with a profile name it first prepends generated
 * macros that hide how textures are stored, so one source works with 2D and rectangle textures. An
 * unknown profile name gives null, while a failed compilation gives a shader with a non-zero
 * status, so callers have to check both.
 */
#include "GPUService/ShaderFactory.h"

#include <cstdio>

#include "GPUService/Mapping.h"
#include "GPUService/ShaderCG.h"
#include "GPUService/ShaderProgram.h"
#include "GPUService/Texture.h"
#include "System/StringService.h"

std::wstring ShaderFactory::defaultPixelShaderProfile_ = L"CG_PROFILE_ARBFP1";
std::wstring ShaderFactory::defaultVertexShaderProfile_;

namespace
{

struct ProfileLevel
{
    const wchar_t* name;
    bool pixel;
    const wchar_t* version;
};

// Holds the same names as the profile table in ShaderImplCG.cpp; keep the two in step, or a
// profile could create shaders yet have no level. The pixel flag selects which version parser
// reads the string.
const ProfileLevel kProfileLevels[] = {
    {L"CG_PROFILE_GLSLF", true, L"2.x"},   {L"CG_PROFILE_ARBFP1", true, L"2.x"},
    {L"CG_PROFILE_FP40", true, L"3.0"},    {L"CG_PROFILE_FP30", true, L"2.x"},
    {L"CG_PROFILE_FP20", true, L"2.0"},    {L"CG_PROFILE_PS_2_X", true, L"2.x"},
    {L"CG_PROFILE_PS_2_0", true, L"2.0"},  {L"CG_PROFILE_PS_1_3", true, L"1.3"},
    {L"CG_PROFILE_PS_1_2", true, L"1.2"},  {L"CG_PROFILE_PS_1_1", true, L"1.1"},
    {L"CG_PROFILE_GLSLV", false, L"2.0"},  {L"CG_PROFILE_ARBVP1", false, L"2.0"},
    {L"CG_PROFILE_VP40", false, L"3.0"},   {L"CG_PROFILE_VP30", false, L"2.x"},
    {L"CG_PROFILE_VP20", false, L"2.0"},   {L"CG_PROFILE_VS_2_X", false, L"2.x"},
    {L"CG_PROFILE_VS_2_0", false, L"2.0"}, {L"CG_PROFILE_VS_1_1", false, L"1.1"},
};

// Expands one pattern for one unit: with unit 2, "#define TEX_%d_1D(texel)
// texture1D(texture_%d,texel)" names TEX_2_1D and texture_2. Four arguments are passed, so a
// pattern may hold at most four %d; surplus arguments are ignored, but a fifth %d would read one
// that is not there. Text beyond 255 characters is cut off. The added newline ends the directive.
std::string Line(const char* pattern, int unit)
{
    char buffer[256];
    // Every %d of the pattern is the unit number.
    std::snprintf(buffer, sizeof buffer, pattern, unit, unit, unit, unit);
    return std::string(buffer) + " \n";
}

} // namespace

std::string ShaderFactory::GetPixelShaderPrelude()
{
    // GLSL forms of the per-unit macros: samplers are global uniforms (use as "SAMPLER_0_2D_NPOT;").
    // NPOT textures are addressed in pixels: rectangle textures are so natively; 2D textures scale
    // the pixel position by "TEXEL_SIZE_<n>" (one over the size), which the renderer sets when it
    // binds a mapping. The DIRECT forms sample at the coordinate the unit's texture matrix gives
    // (0 to 1 on 2D storage, pixels on rectangle storage) with no arithmetic in the shader: a
    // software rasteriser fetches such a coordinate about twice as fast as a computed one, so
    // shaders that read texel for pixel put their offsets into the mapping's window instead.
    auto make = [](bool rectangle)
    {
        // On 2D storage a pixel position is scaled to the 0 to 1 range: in a 256 by 256 texture,
        // (128, 64) times 1/256 gives (0.5, 0.25). Rectangle storage takes (128, 64) as it is.
        const char* const npotSample =
            rectangle ? "#define TEX_%d_2D_NPOT(texel) texture2DRect(texture_%d,(texel))"
                      : "#define TEX_%d_2D_NPOT(texel) texture2D(texture_%d,(texel)*TEXEL_SIZE_%d)";
        // The 2D form also declares TEXEL_SIZE, which the matching TEX macro uses, so a shader
        // must declare its unit with this macro before sampling through TEX_n_2D_NPOT.
        const char* const npotSampler =
            rectangle
                ? "#define SAMPLER_%d_2D_NPOT uniform vec2 MAX_TEX_COORDS_%d; uniform sampler2DRect "
                  "texture_%d"
                : "#define SAMPLER_%d_2D_NPOT uniform vec2 MAX_TEX_COORDS_%d; uniform sampler2D texture_%d; "
                  "uniform vec2 TEXEL_SIZE_%d";
        // Each row holds one or two patterns that are written together for a unit; null marks a
        // missing second one.
        const char* const blocks[][2] = {
            {"#define TEX_%d_1D(texel) texture1D(texture_%d,texel)", nullptr},
            {npotSample, "#define TEX_%d_2D_POT(texel) texture2D(texture_%d,texel)"},
            {"#define TEX_%d_3D(texel) texture3D(texture_%d,texel)", nullptr},
            {"#define SAMPLER_%d_1D uniform sampler1D texture_%d", nullptr},
            {npotSampler,
             "#define SAMPLER_%d_2D_POT uniform vec2 MAX_TEX_COORDS_%d; uniform sampler2D texture_%d"},
            {"#define SAMPLER_%d_3D uniform sampler3D texture_%d", nullptr},
            {"#define TEXEL_SCALE_UP_%d(x) x*MAX_TEX_COORDS_%d", nullptr},
            {"#define TEXEL_SCALE_DOWN_%d(x) x/MAX_TEX_COORDS_%d", nullptr},
            {rectangle ? "#define TEX_%d_2D_DIRECT(texel) texture2DRect(texture_%d,(texel))"
                       : "#define TEX_%d_2D_DIRECT(texel) texture2D(texture_%d,(texel))",
             rectangle ? "#define SAMPLER_%d_2D_DIRECT uniform sampler2DRect texture_%d"
                       : "#define SAMPLER_%d_2D_DIRECT uniform sampler2D texture_%d"},
        };
        std::string text;
        for (const auto& block : blocks)
        {
            text += "// \n";
            // Macros are made for each unit from 0 to MaxShaderUnits - 1; those a shader does not
            // use expand to nothing.
            for (int unit = 0; unit < GPU::Mapping::MaxShaderUnits; ++unit)
            {
                text += Line(block[0], unit);
                if (block[1])
                    text += Line(block[1], unit);
            }
        }
        return text;
    };
    // Both texts are built once, on the first call, and kept. Only the choice between them is made
    // per call, so it follows what UsesRectangleStorage returns at that moment.
    static const std::string texture2D = make(false);
    static const std::string rectangle = make(true);
    return GPU::Texture2D::UsesRectangleStorage() ? rectangle : texture2D;
}

GPU::PixelShader* ShaderFactory::CreatePixelShader(GPU::Renderer& renderer, std::wstring& source)
{
    return GPU::PixelShaderCG::Create(renderer, source, Cg::Profile::ARBFP1);
}

GPU::VertexShader* ShaderFactory::CreateVertexShader(GPU::Renderer& renderer, std::wstring& source)
{
    return GPU::VertexShaderCG::Create(renderer, source, Cg::Profile::ARBVP1);
}

GPU::PixelShader* ShaderFactory::CreatePixelShader(GPU::Renderer& renderer, std::wstring& source,
                                                   std::wstring profileName)
{
    CGprofile profile = Cg::Profile::Unknown;
    // Checked before anything is allocated, so returning null leaves nothing to free.
    if (!GPU::ShaderImplCG::GetProfileFromString(profileName, profile))
        return nullptr;
    // The macros must stand ahead of the code that uses them. The joined text is a new string, so
    // the caller's source stays as it was, while the shader's GetSource returns it with the
    // prelude.
    std::wstring text = StringService::Convert(GetPixelShaderPrelude()) + source;
    return GPU::PixelShaderCG::Create(renderer, text, profile);
}

GPU::VertexShader* ShaderFactory::CreateVertexShader(GPU::Renderer& renderer, std::wstring& source,
                                                     std::wstring profileName)
{
    CGprofile profile = Cg::Profile::Unknown;
    if (!GPU::ShaderImplCG::GetProfileFromString(profileName, profile))
        return nullptr;
    return GPU::VertexShaderCG::Create(renderer, source, profile);
}

GPU::ShaderProgram* ShaderFactory::CreateShaderProgram(GPU::PixelShader& pixelShader)
{
    // The cast is not checked at run time: the argument must really be a PixelShaderCG, as the
    // pixel shaders created by this factory are. The same holds for the vertex casts below.
    return GPU::ShaderProgramCG::CreateFromPixelShader(static_cast<GPU::PixelShaderCG&>(pixelShader));
}

GPU::ShaderProgram* ShaderFactory::CreateShaderProgram(GPU::VertexShader& vertexShader)
{
    return GPU::ShaderProgramCG::CreateFromVertexShader(static_cast<GPU::VertexShaderCG&>(vertexShader));
}

GPU::ShaderProgram* ShaderFactory::CreateShaderProgram(GPU::VertexShader& vertexShader,
                                                       GPU::PixelShader& pixelShader)
{
    return GPU::ShaderProgramCG::Create(static_cast<GPU::VertexShaderCG&>(vertexShader),
                                        static_cast<GPU::PixelShaderCG&>(pixelShader));
}

bool ShaderFactory::GetGPULevel(std::wstring profileName, GPULevel& level)
{
    for (const auto& entry : kProfileLevels)
    {
        // The match is exact, including case. For example, CG_PROFILE_FP40 is a pixel entry, so
        // "3.0" goes to the pixel version parser.
        if (profileName == entry.name)
        {
            level = entry.pixel ? GPULevelService::GetLevelFromPixelVersionString(entry.version)
                                : GPULevelService::GetLevelFromVertexVersionString(entry.version);
            return true;
        }
    }
    return false;
}
