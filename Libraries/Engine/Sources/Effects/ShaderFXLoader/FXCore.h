#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Effects/ShaderFXLoader/FXPass.h"
#include "Effects/ShaderFXLoader/FXShader.h"
#include "Effects/ShaderFXLoader/FXShape.h"
#include "Effects/ShaderFXLoader/FXTexture.h"
#include "Effects/ShaderFXLoader/FXVariable.h"

class TiXmlElement;
namespace GPU
{
class Renderer;
class Shader;
class ShaderProgram;
} // namespace GPU

// One "shader_fx" description: identity, user variables, shapes, textures, samplers, shaders and
// passes, the GPU level it needs and, once prepared for a renderer, one shader program per pass.
// Read on the UI thread; prepared, copied and run on the engine thread. Immutable after reading
// except for variable values, the textures' GPU objects and the programs.
class FXCore
{
public:
    FXCore();
    // A runner's private copy: the same description, compiled shaders cloned, no programs.
    FXCore(const FXCore& other);
    FXCore& operator=(const FXCore&) = delete;
    ~FXCore();

    // Reads the element into this description (or into `into`); false on the first refusal, after
    // its log line. The half-filled description is then dropped by its owner.
    bool FXLoad(const TiXmlElement* element, FXCore* into = nullptr);
    bool FXInit(GPU::Renderer& renderer);
    void FXClose();

    FXShader* get_vertex_shader(int pass) const;
    FXShader* get_pixel_shader(int pass) const;
    GPU::Shader* GetVertexShader(int pass) const;
    GPU::Shader* GetPixelShader(int pass) const;
    GPU::ShaderProgram* GetShaderProgram(int pass) const;
    FXShape* get_shape(int pass) const;
    const std::wstring& get_icon_filename() const { return iconFile_; }

    int GetParameterCount() const { return variables_.get_fx_variable_count(); }
    const wchar_t* GetParameterName(int index) const;
    float GetPameterDefault(int index) const;

    int32_t GetID() const { return id_; }
    const std::wstring& GetCategory() const { return category_; }
    const std::wstring& GetName() const { return name_; }
    bool GeneratesAlpha() const { return generatesAlpha_; }
    int GetGPULevel() const { return gpuLevel_; }
    FXVariableList& GetVariables() { return variables_; }
    const FXVariableList& GetVariables() const { return variables_; }
    FXShapeList& GetShapes() { return *shapes_; }
    FXTextureList& GetTextures() { return *textures_; }
    FXSamplerList& GetSamplers() { return *samplers_; }
    FXPassList& GetPasses() { return *passes_; }
    const FXPassList& GetPasses() const { return *passes_; }
    FXShaderList& GetShaders() { return *shaders_; }
    int GetProgramCount() const { return static_cast<int>(programs_.size()); }

private:
    bool Read(const TiXmlElement& element);
    bool create_default_samplers();
    int create_default_sampler_for_texture(const std::wstring& name);
    bool validate();
    void InitGPULevel();

    int32_t id_ = -1;
    std::wstring category_;
    std::wstring name_;
    std::wstring iconFile_;
    bool generatesAlpha_ = false;
    int gpuLevel_ = 0;
    std::unique_ptr<FXShapeList> shapes_;
    FXVariableList variables_;
    std::unique_ptr<FXTextureList> textures_;
    std::unique_ptr<FXSamplerList> samplers_;
    std::unique_ptr<FXPassList> passes_;
    std::unique_ptr<FXShaderList> shaders_;
    std::vector<std::unique_ptr<GPU::ShaderProgram>> programs_;
};
