#pragma once

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
namespace GPU
{
class Renderer;
class Shader;
} // namespace GPU

// One vertex or pixel shader of a description: its name, profile and code, and once compiled the
// shader object. Compiled, cloned and freed on the engine thread.
class FXShader
{
public:
    enum Kind
    {
        PixelShader = 0,
        VertexShader = 1
    };

    FXShader() = default;
    // A compiled shader is cloned; an uncompiled one stays uncompiled.
    FXShader(const FXShader& other);
    FXShader& operator=(const FXShader&) = delete;
    ~FXShader();

    // A new shader, or null after its log line.
    static FXShader* parse(const TiXmlElement& element);
    // True at once when compiled; otherwise compiles (log lines on failure).
    bool Init(GPU::Renderer& renderer);
    void Close();

    const std::wstring& GetName() const { return name_; }
    const std::wstring& GetProfile() const { return profile_; }
    const std::wstring& GetCode() const { return code_; }
    void SetCode(const std::wstring& code) { code_ = code; }
    int GetKind() const { return kind_; }
    void SetKind(int kind) { kind_ = kind; }
    GPU::Shader* GetCompiled() const { return compiled_; }

private:
    std::wstring name_;
    std::wstring profile_;
    std::wstring code_;
    int kind_ = PixelShader;
    GPU::Shader* compiled_ = nullptr;
};

// The vertex shaders in file order, then the pixel shaders; names are shared by both kinds.
class FXShaderList
{
public:
    FXShaderList() = default;
    FXShaderList(const FXShaderList& other);
    FXShaderList& operator=(const FXShaderList&) = delete;

    bool parse(const TiXmlElement& element);
    FXShader* get_shader(const std::wstring& name) const;
    int GetCount() const { return static_cast<int>(shaders_.size()); }
    FXShader* GetShader(int index) const { return shaders_[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<FXShader>> shaders_;
};
