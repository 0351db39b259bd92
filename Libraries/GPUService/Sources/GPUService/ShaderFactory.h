#pragma once

#include <string>

#include "GPUService/GPULevelService.h"

namespace GPU
{
class PixelShader;
class Renderer;
class ShaderProgram;
class VertexShader;
} // namespace GPU

// Creates shaders and programs from source text, with the profile's prelude for pixel shaders.
class ShaderFactory
{
public:
    static std::wstring defaultPixelShaderProfile_;
    static std::wstring defaultVertexShaderProfile_;

    // Default profiles, source unchanged (no prelude).
    static GPU::PixelShader* CreatePixelShader(GPU::Renderer& renderer, std::wstring& source);
    static GPU::VertexShader* CreateVertexShader(GPU::Renderer& renderer, std::wstring& source);
    // Null for an unknown profile name; pixel shaders get the sampler and texture prelude.
    static GPU::PixelShader* CreatePixelShader(GPU::Renderer& renderer, std::wstring& source,
                                               std::wstring profileName);
    static GPU::VertexShader* CreateVertexShader(GPU::Renderer& renderer, std::wstring& source,
                                                 std::wstring profileName);

    static GPU::ShaderProgram* CreateShaderProgram(GPU::PixelShader& pixelShader);
    static GPU::ShaderProgram* CreateShaderProgram(GPU::VertexShader& vertexShader);
    static GPU::ShaderProgram* CreateShaderProgram(GPU::VertexShader& vertexShader,
                                                   GPU::PixelShader& pixelShader);

    // The shader language of the shader-effect descriptions this platform reads: 2, GLSL.
    static int GetShaderType() { return 2; }
    // False for an unknown profile name (level unchanged).
    static bool GetGPULevel(std::wstring profileName, GPULevel& level);

    // The macros prepended to pixel shaders made with a profile name.
    static std::string GetPixelShaderPrelude();
};
