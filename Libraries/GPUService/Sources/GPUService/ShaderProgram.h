/*
 * Declares a program that borrows its shaders, and a variant of it that is created through static
 * functions taking the matching shader types.
 */
#pragma once

#include "GPUService/GPUObject.h"

namespace GPU
{

class Renderer;
class Shader;
class PixelShaderCG;
class VertexShaderCG;

// A vertex and/or a pixel shader bound together (not owned; they must outlive the program).
class ShaderProgram : public Object
{
public:
    ShaderProgram(Shader* vertexShader, Shader* pixelShader);
    explicit ShaderProgram(Shader* vertexShader);
    ~ShaderProgram() override;

    int Bind();
    int Unbind();
    Shader* GetVertexShader() const { return vertexShader_; }
    Shader* GetPixelShader() const { return pixelShader_; }
    Renderer* GetRenderer() const { return renderer_; }

protected:
    // An empty tag: without it the vertex-only and pixel-only constructors would both take a
    // single Shader* and could not be told apart.
    struct PixelOnly
    {
    };
    ShaderProgram(PixelOnly, Shader* pixelShader);

private:
    void Construct(Shader* vertexShader, Shader* pixelShader);

    Shader* vertexShader_ = nullptr;
    Shader* pixelShader_ = nullptr;
    // Taken from the vertex shader if there is one, otherwise from the pixel shader; null until a
    // shader has passed its status check.
    Renderer* renderer_ = nullptr;
    // Set once Load() has been called on the shader, and read by the destructor to decide what to
    // unload.
    bool vertexLoaded_ = false;
    bool pixelLoaded_ = false;
};

class ShaderProgramCG : public ShaderProgram
{
public:
    // Returned whatever their status.
    static ShaderProgramCG* Create(VertexShaderCG& vertexShader, PixelShaderCG& pixelShader);
    static ShaderProgramCG* CreateFromVertexShader(VertexShaderCG& vertexShader);
    static ShaderProgramCG* CreateFromPixelShader(PixelShaderCG& pixelShader);

private:
    using ShaderProgram::ShaderProgram;
};

} // namespace GPU
