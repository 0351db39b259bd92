/*
 * Chooses how the contrast effect is rendered and supplies the shader text. CreateProcessor
 * returns the blending processor on GPU level 0, the shader one on any other level, and null
 * without a renderer.
 */
#include "Effects/Contrast/Contrast.h"

#include "Effects/Contrast/ContrastProcessorGPULevel0.h"
#include "Effects/Contrast/ContrastProcessorGPULevel1.h"
#include "GPUService/GPULevelService.h"

Contrast::Contrast() : BuiltInEffect(L"Contrast")
{
    // Wins a name clash only against an effect of lower level, on every machine.
    requiredGPULevel_ = GPULevelService::Instance()->GetLevel() >= 2 ? 2 : 0;
}

Processor* Contrast::CreateProcessor()
{
    if (!renderer_)
        return nullptr;
    if (GPULevelService::Instance()->GetLevel() != 0)
        return new ContrastProcessorGPULevel1(*renderer_, *this);
    return new ContrastProcessorGPULevel0(*renderer_, *this);
}

const wchar_t* Contrast::GetShaderSource()
{
    // The uniforms take the derived v and k, not the raw parameters: with v = 0.1 and k = 0.5, a
    // channel of 0.4 becomes 0.75. Alpha passes unchanged.
    return L"SAMPLER_0_2D_NPOT;\n"
           L"uniform float brightness;\n"
           L"uniform float contrast;\n"
           L"void main()\n"
           L"{\n"
           L"    vec4 c = TEX_0_2D_NPOT(gl_TexCoord[0].xy);\n"
           L"    gl_FragColor = vec4(clamp((c.rgb + vec3(brightness)) * (1.0 + contrast), 0.0, 1.0), c.a);\n"
           L"}\n";
}
