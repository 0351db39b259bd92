/*
 * Interface between Shader and the code that compiles and binds a program. Shader owns its
 * implementation and deletes it through this base, hence the virtual destructor, while the
 * implementation only points back at the shader and renderer.
 */
#pragma once

#include <string>
#include <vector>

#include "GPUService/ShaderParameter.h"

namespace GPU
{

class Renderer;
class Shader;

// Back-end object of a shader: the compiled program.
class ShaderImpl
{
public:
    virtual ~ShaderImpl() = default;

    virtual bool DoesConstantExist(const ShaderParameter& parameter) const = 0;
    virtual int Bind() = 0;
    virtual int Unbind() = 0;
    virtual int Compile(const std::wstring& source) = 0;
    virtual int Load() = 0;
    virtual int Unload() = 0;
    virtual int BindConstants(const std::vector<ShaderParameter>& parameters) = 0;
    virtual std::string GetCompilationErrorString() = 0;
    virtual ShaderImpl* clone() const = 0;

    // Needed after clone, when the copy belongs to another shader.
    void SetShader(Shader& shader) { shader_ = &shader; }

protected:
    ShaderImpl(Shader& shader, Renderer& renderer) : shader_(&shader), renderer_(&renderer) {}
    Shader* shader_;
    Renderer* renderer_;
};

} // namespace GPU
