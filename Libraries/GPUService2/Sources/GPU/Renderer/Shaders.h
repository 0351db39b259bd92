#pragma once

#include "GPU/Common/Matrix4x4.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/Vector4DF.h"
#include "GPU/Renderer/GPUObject.h"
#include "GPU/Renderer/GPUTypes.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TQ::GPU
{

using ::GPU::Vector2DF;
using ::GPU::Vector3DF;

class Renderer;

enum ShaderParameterType : uint32_t
{
    ShaderParameterType_None = 0,
    ShaderParameterType_Float = 1,
    ShaderParameterType_Float2 = 2,
    ShaderParameterType_Float3 = 3,
    ShaderParameterType_Float4 = 4,
    ShaderParameterType_Matrix4x4 = 9,
    ShaderParameterType_Texture = 11,
};

// Where a parameter lives in its program.
class ShaderParemterDesc
{
public:
    virtual ~ShaderParemterDesc() = default;
};

class OGLShaderParemterDesc : public ShaderParemterDesc
{
public:
    OGLShaderParemterDesc(int32_t b, uint32_t p) : binding(b), program(p) {}
    // The uniform location, or for a sampler the texture unit it was given at link time.
    int32_t binding;
    uint32_t program;
};

class ShaderFloat;
class ShaderFloat2;
class ShaderFloat3;
class ShaderFloat4;
class ShaderMatrix4x4;
class ShaderTexture;

// A named uniform of a linked program. A placeholder (type 0, not bound) stands for a name the
// program does not have: its typed views accept values and upload nothing.
class ShaderParameter
{
public:
    ShaderParameter(SZELGPUAPI api, const std::string& name, ShaderParameterType type, bool bound,
                    ShaderParemterDesc* desc);
    virtual ~ShaderParameter();
    ShaderParameter(const ShaderParameter&) = delete;
    ShaderParameter& operator=(const ShaderParameter&) = delete;

    // Makes the program current and uploads now.
    virtual void Apply() {}
    // Uploads; the program must be current.
    virtual void apply() {}

    ShaderFloat* AsFloat();
    ShaderFloat2* AsFloat2();
    ShaderFloat3* AsFloat3();
    ShaderFloat4* AsFloat4();
    ShaderMatrix4x4* AsMatrix4x4();
    ShaderTexture* AsTexture();

    const std::string& GetName() const { return name_; }
    ShaderParameterType GetType() const { return type_; }
    bool IsBound() const { return bound_; }
    SZELGPUAPI GetAPI() const { return api_; }
    // The location or texture unit; -1 without a description.
    int32_t GetBinding() const;
    uint32_t GetOGLProgram() const;

protected:
    template <class View> View* typedView(ShaderParameterType type);

    std::unique_ptr<ShaderParemterDesc> desc_;
    SZELGPUAPI api_;
    std::string name_;
    ShaderParameterType type_;
    bool bound_;
    std::map<ShaderParameterType, std::unique_ptr<ShaderParameter>> views_;
};

class ShaderFloat : public ShaderParameter
{
public:
    using ShaderParameter::ShaderParameter;
    virtual void SetFloat(const float&) {}
};
class ShaderFloat2 : public ShaderParameter
{
public:
    using ShaderParameter::ShaderParameter;
    virtual void SetFloat2(const Vector2DF&) {}
};
class ShaderFloat3 : public ShaderParameter
{
public:
    using ShaderParameter::ShaderParameter;
    virtual void SetFloat3(const Vector3DF&) {}
};
class ShaderFloat4 : public ShaderParameter
{
public:
    using ShaderParameter::ShaderParameter;
    virtual void SetFloat4(const Vector4DF&) {}
};
class ShaderMatrix4x4 : public ShaderParameter
{
public:
    using ShaderParameter::ShaderParameter;
    virtual void SetMatrix(const Matrix4x4&) {}
};
class ShaderTexture : public ShaderParameter
{
public:
    ShaderTexture(SZELGPUAPI api, const std::string& name, bool bound, ShaderParemterDesc* desc,
                  ZEL_GPU_RESOURCE kind)
        : ShaderParameter(api, name, ShaderParameterType_Texture, bound, desc), resourceKind(kind)
    {
    }
    ZEL_GPU_RESOURCE resourceKind;
};

class OGLShaderFloat : public ShaderFloat
{
public:
    using ShaderFloat::ShaderFloat;
    void SetFloat(const float& v) override { value = v; }
    void Apply() override;
    void apply() override;
    float value = 0.0f;
};
class OGLShaderFloat2 : public ShaderFloat2
{
public:
    using ShaderFloat2::ShaderFloat2;
    void SetFloat2(const Vector2DF& v) override { value = v; }
    void Apply() override;
    void apply() override;
    Vector2DF value{0.0f, 0.0f};
};
class OGLShaderFloat3 : public ShaderFloat3
{
public:
    using ShaderFloat3::ShaderFloat3;
    void SetFloat3(const Vector3DF& v) override { value = v; }
    void Apply() override;
    void apply() override;
    Vector3DF value{0.0f, 0.0f, 0.0f};
};
class OGLShaderFloat4 : public ShaderFloat4
{
public:
    using ShaderFloat4::ShaderFloat4;
    void SetFloat4(const Vector4DF& v) override { value = v; }
    void Apply() override;
    void apply() override;
    Vector4DF value{0.0f, 0.0f, 0.0f, 0.0f};
};
// Uploaded with OpenGL's transpose flag: GLSL sees the row reading and multiplies position * matrix.
class OGLShaderMatrix4x4 : public ShaderMatrix4x4
{
public:
    using ShaderMatrix4x4::ShaderMatrix4x4;
    void SetMatrix(const Matrix4x4& m) override { value = m; }
    void Apply() override;
    void apply() override;
    Matrix4x4 value;
};

// The compiled program, shared by a program and its copies.
class ShaderProgramImpl : public GPUObject
{
public:
    using GPUObject::GPUObject;
    virtual int createShader(Renderer* renderer, const char* vertexSource, const char* pixelSource,
                             const std::vector<std::string>* defines) = 0;
    virtual void ApplyShaderParameters(std::map<std::string, std::unique_ptr<ShaderParameter>>& parameters);
    virtual ShaderParameter* GetParameter(const std::string& name, bool log) = 0;
    virtual bool IsLoaded() const = 0;
    virtual uint32_t GetOGLProgram() const { return 0; }
    ShaderParameter* genInvalidParameter(const std::string& name) const;
};

class OGLShaderProgramImpl : public ShaderProgramImpl
{
public:
    OGLShaderProgramImpl() : ShaderProgramImpl(SZELGPUAPI_OPENGL) {}
    ~OGLShaderProgramImpl() override { Destroy(); }
    // 0; -73 when the vertex shader does not compile, -74 the pixel shader, -71 when they do not link.
    int createShader(Renderer* renderer, const char* vertexSource, const char* pixelSource,
                     const std::vector<std::string>* defines) override;
    void ApplyShaderParameters(std::map<std::string, std::unique_ptr<ShaderParameter>>& parameters) override;
    ShaderParameter* GetParameter(const std::string& name, bool log) override;
    void Destroy() override;
    bool IsLoaded() const override { return loaded_; }
    uint32_t GetOGLProgram() const override { return program_; }

    struct Uniform
    {
        int32_t location = -1;
        int32_t binding = -1; // the location, or the texture unit of a sampler
        int32_t nameLength = 0;
        int32_t arraySize = 0;
        uint32_t type = 0;
        std::string name;
    };
    const std::vector<Uniform>& GetUniforms() const { return uniforms_; }

    // The text handed to the compiler: a "#define " line per define, then the source.
    static std::string BuildSource(const char* source, const std::vector<std::string>* defines);

private:
    bool loadShaderSrc(const char* source, uint32_t shader, const std::vector<std::string>* defines);
    void destroyUniformArray() { uniforms_.clear(); }

    bool loaded_ = false;
    uint32_t program_ = 0;
    int32_t activeUniforms_ = -1;
    int32_t longestName_ = -1;
    std::vector<Uniform> uniforms_;
};

// A GLSL program with its named, typed parameters and the five defaults filled from the render
// state: "g_mWorld", "g_mView", "g_mProjection", "g_mWorldViewProjection", "g_vViewportDim".
class ShaderProgram : public GPUObject
{
public:
    explicit ShaderProgram(SZELGPUAPI api);
    // A second program over the same compiled program, with its own parameters.
    explicit ShaderProgram(ShaderProgram& source);
    ~ShaderProgram() override;

    // 0, or -71 when the shaders do not compile or link. `name` null: "Shader <id>".
    int create(Renderer* renderer, const char* vertexSource, const char* pixelSource, const char* name,
               const std::vector<std::string>* defines);
    // The parameter of that name, owned by the program; a placeholder for a name the program does
    // not have; null when the program is not loaded or the uniform's type has no parameter class.
    ShaderParameter* GetParameter(const std::string& name, bool log);
    void removeParameter(const std::string& name);
    // Fills the defaults from the renderer's current state and uploads every parameter.
    int ApplyShaderParameters(Renderer* renderer);
    void Destroy() override;
    void initDefaultShaderParameters();

    uint32_t GetOGLProgram() const { return impl_ ? impl_->GetOGLProgram() : 0; }
    uint32_t GetUniqueId() const { return uniqueId_; }
    const std::string& GetName() const { return name_; }
    bool UsesTransforms() const { return usesTransforms_; }
    ShaderProgramImpl* GetImpl() const { return impl_; }

    static std::atomic<uint32_t> shaderUniqueIdGenerator_;

protected:
    ShaderProgramImpl* impl_ = nullptr;
    std::string name_;
    bool usesTransforms_ = false;
    ShaderMatrix4x4* world_ = nullptr;
    ShaderMatrix4x4* view_ = nullptr;
    ShaderMatrix4x4* projection_ = nullptr;
    ShaderMatrix4x4* worldViewProjection_ = nullptr;
    ShaderFloat4* viewportDim_ = nullptr;
    uint32_t uniqueId_;
    std::map<std::string, std::unique_ptr<ShaderParameter>> parameters_;
};

} // namespace TQ::GPU
