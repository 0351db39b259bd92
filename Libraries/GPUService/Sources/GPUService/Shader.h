#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GPUService/GPUObject.h"
#include "GPUService/ShaderParameter.h"

namespace GPU
{

class Renderer;
class ShaderImpl;

// A compiled shader with its named parameters (sent at every Bind) and a load count.
// Thread: created, bound and deleted on the thread that draws with its renderer.
class Shader : public Object
{
public:
    ~Shader() override;

    virtual Shader* clone() const = 0;

    int Load();
    int Unload();
    // 0, or -70 when the program has no uniform of that name (nothing is stored then).
    int SetParameter(const ShaderParameter& parameter);
    std::string GetCompilationResultString();
    int Bind();
    int Unbind();
    int compile(const std::wstring& source);

    ShaderImpl* GetImplementation() const { return implementation_; }
    Renderer& GetRenderer() const { return *renderer_; }
    const std::wstring& GetSource() const { return source_; }
    const std::vector<ShaderParameter>& GetParameters() const { return parameters_; }
    uint8_t GetLoadCount() const { return loadCount_; }
    int GetShaderType() const { return shaderType_; }

protected:
    Shader(Renderer& renderer, int shaderType);
    Shader(const Shader& other);

    std::wstring source_;
    std::vector<ShaderParameter> parameters_;
    uint8_t loadCount_ = 0;
    ShaderImpl* implementation_ = nullptr;
    int shaderType_;
    Renderer* renderer_;
};

class VertexShader : public Shader
{
protected:
    using Shader::Shader;
};

class PixelShader : public Shader
{
protected:
    using Shader::Shader;
};

} // namespace GPU
