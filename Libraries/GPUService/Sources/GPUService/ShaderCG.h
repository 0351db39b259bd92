/*
 * Concrete vertex and pixel shaders whose back end is a ShaderImplCG. Constructors are private, so
 * instances come from Create or clone, both of which return a new object.
 */
#pragma once

#include "GPUService/Shader.h"
#include "GPUService/ShaderImplCG.h"

namespace GPU
{

// Shaders compiled by the shader-program layer.
class VertexShaderCG : public VertexShader
{
public:
    // Returned whatever its status (non-zero after a failed compilation).
    static VertexShaderCG* Create(Renderer& renderer, const std::wstring& source, CGprofile profile);
    // The defaulted copy constructor reaches Shader's, which clones the back end too, so the two
    // shaders do not share one.
    Shader* clone() const override { return new VertexShaderCG(*this); }

private:
    VertexShaderCG(Renderer& renderer) : VertexShader(renderer, 2) {}
    VertexShaderCG(const VertexShaderCG& other) = default;
};

class PixelShaderCG : public PixelShader
{
public:
    static PixelShaderCG* Create(Renderer& renderer, const std::wstring& source, CGprofile profile);
    Shader* clone() const override { return new PixelShaderCG(*this); }

private:
    PixelShaderCG(Renderer& renderer) : PixelShader(renderer, 2) {}
    PixelShaderCG(const PixelShaderCG& other) = default;
};

} // namespace GPU
