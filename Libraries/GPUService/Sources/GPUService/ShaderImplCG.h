/*
 * Splits a shader back-end into three layers: a base that keeps the profile, the program and the
 * error text, a middle class that adds the binding of constants, and two leaf classes that can be
 * created and cloned. The profile is handed in at construction, while the program starts out
 * empty. A clone copies the shared pointer, so it refers to the same program object as its source.
 */
#pragma once

#include <memory>
#include <string>

#include "Cg/CgProgram.h"
#include "GPUService/ShaderImpl.h"

using CGprofile = Cg::Profile;

namespace GPU
{

// Shader back-end over the shader-program layer.
class ShaderImplCG : public ShaderImpl
{
public:
    static void Init();
    static void Destroy();
    // Exact, case-sensitive profile names; false for any other.
    static bool GetProfileFromString(const std::wstring& name, CGprofile& profile);

    int Bind() override;
    int Unbind() override;
    int Compile(const std::wstring& source) override;
    // Loading and unloading have nothing to do here and report 0, which ShaderProgram takes as
    // success.
    int Load() override { return 0; }
    int Unload() override { return 0; }
    std::string GetCompilationErrorString() override { return error_; }

    CGprofile GetProfile() const { return profile_; }
    // Borrowed from the shared pointer: null while no program is set, and it does not keep the
    // program alive.
    Cg::Program* GetProgram() const { return program_.get(); }

protected:
    ShaderImplCG(Shader& shader, Renderer& renderer, CGprofile profile)
        : ShaderImpl(shader, renderer), profile_(profile)
    {
    }
    // Protected because copies are made through clone() in the leaf classes; the error text is
    // copied by value, the program only by reference count.
    ShaderImplCG(const ShaderImplCG& other) = default;

    CGprofile profile_;
    // Clones share the compiled program.
    std::shared_ptr<Cg::Program> program_;
    std::string error_;
};

// Leaves clone() to the leaf classes, since only they know which type to create.
class ShaderImplCGPlatformSpecific : public ShaderImplCG
{
public:
    bool DoesConstantExist(const ShaderParameter& parameter) const override;
    int BindConstants(const std::vector<ShaderParameter>& parameters) override;

protected:
    using ShaderImplCG::ShaderImplCG;
};

class VertexShaderImplCGPlatformSpecific : public ShaderImplCGPlatformSpecific
{
public:
    VertexShaderImplCGPlatformSpecific(Shader& shader, Renderer& renderer, CGprofile profile)
        : ShaderImplCGPlatformSpecific(shader, renderer, profile)
    {
    }
    // The caller receives a new object through a raw pointer and has to take ownership of it.
    ShaderImpl* clone() const override { return new VertexShaderImplCGPlatformSpecific(*this); }
};

// Holds the same state as the vertex class; its own type is what makes clone() return a pixel
// implementation.
class PixelShaderImplCGPlatformSpecific : public ShaderImplCGPlatformSpecific
{
public:
    PixelShaderImplCGPlatformSpecific(Shader& shader, Renderer& renderer, CGprofile profile)
        : ShaderImplCGPlatformSpecific(shader, renderer, profile)
    {
    }
    ShaderImpl* clone() const override { return new PixelShaderImplCGPlatformSpecific(*this); }
};

} // namespace GPU
