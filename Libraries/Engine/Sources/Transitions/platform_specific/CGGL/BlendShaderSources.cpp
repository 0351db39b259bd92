#include "Transitions/platform_specific/CGGL/BlendShaderSources.h"

#include "GPUService/Mapping.h"

namespace
{

// The rectangles "texcoAFix" and "texcoBFix" are set on the shader and, as the same values, on the
// quad's sampler windows: the texture matrix applies them, so A and B are fetched at their
// interpolated coordinates (a coordinate computed per pixel makes a software rasteriser's fetch
// about twice as slow).
const char* const kHeader = "SAMPLER_0_2D_DIRECT;\n"
                            "SAMPLER_1_2D_DIRECT;\n"
                            "uniform vec4 texcoAFix;\n"
                            "uniform vec4 texcoBFix;\n"
                            "uniform float factor_A;\n"
                            "uniform float factor_B;\n";

// The modes' helpers, after the header's declarations.
// The modes' helpers, after the header's declarations. Dodge and burn work on whole colours: a
// division by a clamped divisor gives what the per-channel tests did (0 over black for dodge, 1
// over white for burn, full where the divisor vanishes) without their branches.
const char* const kHelpers =
    "float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }\n"
    "vec3 dodge(vec3 a, vec3 b) { return min(vec3(1.0), a / max(vec3(1.0) - b, vec3(1e-6))); }\n"
    "vec3 burn(vec3 a, vec3 b) { return vec3(1.0) - min(vec3(1.0), (vec3(1.0) - a) / max(b, vec3(1e-6))); "
    "}\n";

// Each mode as a function of the lower picture a and the layer b (colour channels only).
const char* const kModes[BCM_Count] = {
    /* none */ "vec3 blend(vec3 a, vec3 b) { return b; }\n",
    /* invert */ "vec3 blend(vec3 a, vec3 b) { return vec3(1.0) - a; }\n",
    /* multiply */ "vec3 blend(vec3 a, vec3 b) { return a * b; }\n",
    /* add */ "vec3 blend(vec3 a, vec3 b) { return a + b; }\n",
    /* subtract */ "vec3 blend(vec3 a, vec3 b) { return a - b; }\n",
    /* difference */ "vec3 blend(vec3 a, vec3 b) { return abs(a - b); }\n",
    /* exclusion */ "vec3 blend(vec3 a, vec3 b) { return a + b - 2.0 * a * b; }\n",
    /* darken */ "vec3 blend(vec3 a, vec3 b) { return luma(b) < luma(a) ? b : a; }\n",
    /* lighten */ "vec3 blend(vec3 a, vec3 b) { return luma(b) > luma(a) ? b : a; }\n",
    /* invert_multiply */ "vec3 blend(vec3 a, vec3 b) { return a * (vec3(1.0) - b); }\n",
    /* pin_light */
    "vec3 blend(vec3 a, vec3 b) { return mix(min(a, 2.0 * b), max(a, 2.0 * b - vec3(1.0)), step(vec3(0.5), "
    "b)); "
    "}\n",
    /* hard_mix */ "vec3 blend(vec3 a, vec3 b) { return step(vec3(1.0), a + b); }\n",
    /* minimum */ "vec3 blend(vec3 a, vec3 b) { return min(a, b); }\n",
    /* maximum */ "vec3 blend(vec3 a, vec3 b) { return max(a, b); }\n",
    /* screen */ "vec3 blend(vec3 a, vec3 b) { return vec3(1.0) - (vec3(1.0) - a) * (vec3(1.0) - b); }\n",
    /* overlay */
    "vec3 blend(vec3 a, vec3 b) { return mix(2.0 * a * b, vec3(1.0) - 2.0 * (vec3(1.0) - a) * (vec3(1.0) - "
    "b), "
    "step(vec3(0.5), a)); }\n",
    /* hard_light */
    "vec3 blend(vec3 a, vec3 b) { return mix(2.0 * a * b, vec3(1.0) - 2.0 * (vec3(1.0) - a) * (vec3(1.0) - "
    "b), "
    "step(vec3(0.5), b)); }\n",
    /* soft_light */ "vec3 blend(vec3 a, vec3 b) { return (vec3(1.0) - 2.0 * b) * a * a + 2.0 * b * a; }\n",
    /* color_dodge */
    "vec3 blend(vec3 a, vec3 b) { return dodge(a, b); }\n",
    /* color_burn */
    "vec3 blend(vec3 a, vec3 b) { return burn(a, b); }\n",
    /* linear_burn */ "vec3 blend(vec3 a, vec3 b) { return a + b - vec3(1.0); }\n",
    /* vivid_light */
    "vec3 blend(vec3 a, vec3 b) { return mix(burn(a, 2.0 * b), dodge(a, 2.0 * b - vec3(1.0)), "
    "step(vec3(0.5), b)); "
    "}\n",
    /* linear_light */ "vec3 blend(vec3 a, vec3 b) { return a + 2.0 * b - vec3(1.0); }\n",
    /* none_no_alpha */ "",
};

const char* const kSample = "    vec4 a = TEX_0_2D_DIRECT(gl_TexCoord[0].xy);\n"
                            "    vec4 b = TEX_1_2D_DIRECT(gl_TexCoord[1].xy);\n";

// The targets store 8 bits a channel, which clamps what the shader writes to 0..1: the shaders leave
// that clamp to the target, and clamp a mode's colour only where the mode can leave 0..1 (%CLAMP%).
const char* const kMix = "void main()\n"
                         "{\n"
                         "%SAMPLE%"
                         "    float wA = 1.0 - (1.0 - factor_A) * b.a;\n"
                         "    float wB = factor_B * b.a;\n"
                         "    vec3 c = %CLAMP%;\n"
                         "    gl_FragColor = vec4(a.rgb * wA + c * wB, a.a * wA + wB);\n"
                         "}\n";

const char* const kCrossFade = "void main()\n"
                               "{\n"
                               "%SAMPLE%"
                               "    gl_FragColor = a * factor_A + b * factor_B;\n"
                               "}\n";

// The modes whose colour can leave 0..1 for pictures within it.
bool LeavesUnitRange(BlenderCopyMode mode)
{
    return mode == BCM_Add || mode == BCM_Subtract || mode == BCM_LinearBurn || mode == BCM_LinearLight;
}

void Replace(std::string& text, const std::string& marker, const std::string& by)
{
    text.replace(text.find(marker), marker.size(), by);
}

// The colour each one-texture form hands to the blend stage, from the layer b and s. The forms are
// drawn only for a weight factor_B within 0..1, so s = factor_B * b.a needs no clamp (a clamp in
// the shader takes llvmpipe off its fast path for simple shaders: the pass costs about twice).
const char* OntoColour(BlenderCopyMode mode)
{
    switch (mode)
    {
    case BCM_None:
    case BCM_Screen:
    case BCM_InvertMultiply:
    case BCM_Add:
    case BCM_Subtract:
    case BCM_Maximum:
        return "b.rgb * s";
    case BCM_Multiply:
    case BCM_Minimum:
        return "mix(vec3(1.0), b.rgb, s)";
    case BCM_Invert:
        return "vec3(s)";
    default:
        return nullptr;
    }
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace

namespace BlendShaderSources
{

std::wstring Get(BlenderCopyMode mode)
{
    if (mode < 0 || mode >= BCM_Count)
        return std::wstring();
    std::string main = mode == BCM_NoneNoAlpha ? kCrossFade : kMix;
    Replace(main, "%SAMPLE%", kSample);
    if (mode != BCM_NoneNoAlpha)
        Replace(main, "%CLAMP%",
                LeavesUnitRange(mode) ? "clamp(blend(a.rgb, b.rgb), 0.0, 1.0)" : "blend(a.rgb, b.rgb)");
    return Widen(std::string(kHeader) + kHelpers + kModes[mode] + main);
}

std::wstring GetOnto(BlenderCopyMode mode)
{
    const char* colour = OntoColour(mode);
    if (!colour)
        return std::wstring();
    return Widen(std::string("SAMPLER_0_2D_DIRECT;\n"
                             "uniform vec4 texcoBFix;\n"
                             "uniform float factor_B;\n"
                             "void main()\n"
                             "{\n"
                             "    vec4 b = TEX_0_2D_DIRECT(gl_TexCoord[0].xy);\n"
                             "    float s = factor_B * b.a;\n"
                             "    gl_FragColor = vec4(") +
                 colour + ", s);\n}\n");
}

std::wstring GetBatch(bool below, const BlenderCopyMode* modes, int count, const char* const* stages,
                      const int* coordinates)
{
    const int units = count + (below ? 1 : 0);
    if (count < 1 || units > GPU::Mapping::MaxShaderUnits)
        return std::wstring();
    auto at = [coordinates](int unit)
    { return "gl_TexCoord[" + std::to_string(coordinates ? coordinates[unit] : unit) + "].xy"; };
    for (int unit = 0; coordinates && unit < units; ++unit)
        if (coordinates[unit] < 0 || coordinates[unit] > unit)
            return std::wstring();
    std::string text;
    for (int unit = 0; unit < units; ++unit)
        text += "SAMPLER_" + std::to_string(unit) + "_2D_DIRECT;\n";
    text += kHelpers;
    // Each mode's function once, named after the mode (a mode's own helpers come with it).
    bool emitted[BCM_Count] = {};
    for (int i = 0; i < count; ++i)
    {
        const BlenderCopyMode mode = modes[i];
        if (mode < 0 || mode >= BCM_Count)
            return std::wstring();
        text += "uniform float factor_A_" + std::to_string(i) + ";\nuniform float factor_B_" +
                std::to_string(i) + ";\n";
        if (stages && stages[i])
        {
            std::string function = stages[i];
            if (function.find("vec4 stage(") == std::string::npos)
                return std::wstring();
            Replace(function, "vec4 stage(", "vec4 stage_" + std::to_string(i) + "(");
            text += "uniform vec4 stage_param_" + std::to_string(i) + ";\n" + function;
        }
        if (emitted[mode] || mode == BCM_NoneNoAlpha)
            continue;
        emitted[mode] = true;
        std::string function = kModes[mode];
        Replace(function, "vec3 blend(", "vec3 blend_" + std::to_string(mode) + "(");
        text += function;
    }
    text += "void main()\n{\n";
    text +=
        below ? "    vec4 a = TEX_0_2D_DIRECT(" + at(0) + ");\n" : std::string("    vec4 a = vec4(0.0);\n");
    text += "    vec4 b;\n    float wA, wB;\n";
    for (int i = 0; i < count; ++i)
    {
        const BlenderCopyMode mode = modes[i];
        const std::string unit = std::to_string(i + (below ? 1 : 0)), n = std::to_string(i);
        text += "    b = TEX_" + unit + "_2D_DIRECT(" + at(i + (below ? 1 : 0)) + ");\n";
        if (stages && stages[i])
            text += "    b = stage_" + n + "(b, stage_param_" + n + ");\n";
        if (mode == BCM_NoneNoAlpha)
        {
            text += "    a = clamp(a * factor_A_" + n + " + b * factor_B_" + n + ", 0.0, 1.0);\n";
            continue;
        }
        const std::string blend = "blend_" + std::to_string(mode) + "(a.rgb, b.rgb)";
        text += "    wA = 1.0 - (1.0 - factor_A_" + n + ") * b.a;\n    wB = factor_B_" + n + " * b.a;\n";
        text += "    a = clamp(vec4(a.rgb * wA + " +
                (LeavesUnitRange(mode) ? "clamp(" + blend + ", 0.0, 1.0)" : blend) +
                " * wB, a.a * wA + wB), 0.0, 1.0);\n";
    }
    text += "    gl_FragColor = a;\n}\n";
    return Widen(text);
}

} // namespace BlendShaderSources
