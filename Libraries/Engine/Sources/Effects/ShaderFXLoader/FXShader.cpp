/*
 * Reads shader elements from a description's XML and turns their text into GPU shader objects on
 * demand. Parsing only stores the name, profile and code; Init compiles them later, using the kind
 * that the list's parse set from the element's tag. The compiled object belongs to its FXShader:
 * copying the FXShader clones it and Close deletes it. Pointers returned by lookups stay owned by
 * the list.
 */
#include "Effects/ShaderFXLoader/FXShader.h"

#include <tinyxml.h>

#include "Effects/ShaderFXLoader/FXText.h"
#include "Framework/Trace.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"

namespace
{
// The code element of the shader technology the GPU service compiles.
const char* CodeElementName()
{
    switch (ShaderFactory::GetShaderType())
    {
    case 0:
        return "HLSL_code";
    case 1:
        return "CG_code";
    default:
        return "GLSL_code";
    }
}
} // namespace

FXShader::FXShader(const FXShader& other)
    : name_(other.name_), profile_(other.profile_), code_(other.code_), kind_(other.kind_),
      compiled_(other.compiled_ ? other.compiled_->clone() : nullptr)
{
}

FXShader::~FXShader()
{
    Close();
}

FXShader* FXShader::parse(const TiXmlElement& element)
{
    auto shader = std::make_unique<FXShader>();
    if (!FXText::Attribute(element, "name", shader->name_))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Shader name not defined");
        return nullptr;
    }
    if (!FXText::CheckLength(L"Shader name", shader->name_))
        return nullptr;
    const TiXmlElement* code = element.FirstChildElement(CodeElementName());
    if (!code)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Shader code not defined for shader \"%ls\"",
                       shader->name_.c_str());
        return nullptr;
    }
    if (!FXText::Attribute(*code, "profile", shader->profile_))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Shader profile not defined for shader \"%ls\"",
                       shader->name_.c_str());
        return nullptr;
    }
    // Only the first child node counts, so an XML comment placed before the code text makes the
    // shader fail to parse.
    const TiXmlNode* text = code->FirstChild();
    if (!text || !text->ToText())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read the shader code for shader \"%ls\"",
                       shader->name_.c_str());
        return nullptr;
    }
    shader->code_ = FXText::FromUtf8(text->Value());
    return shader.release();
}

bool FXShader::Init(GPU::Renderer& renderer)
{
    if (compiled_)
        return true;
    GPU::Shader* shader = nullptr;
    std::wstring code = code_;
    if (kind_ == VertexShader)
        shader = ShaderFactory::CreateVertexShader(renderer, code, profile_);
    else
        shader = ShaderFactory::CreatePixelShader(renderer, code, profile_);
    // The factory can return an object whose compilation failed, so both the pointer and the
    // status are tested. A failed object is kept just long enough to log its message; compiled_
    // stays null, so a later Init tries again.
    if (shader && shader->GetStatus() == 0)
    {
        compiled_ = shader;
        return true;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Error compiling shader: %ls, Compilation message:",
                   name_.c_str());
    if (shader)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"  %ls",
                       FXText::FromUtf8(shader->GetCompilationResultString().c_str()).c_str());
        Trace::UserLog(__FILE_NAME__, __LINE__, L"shader name: %ls", name_.c_str());
        Trace::UserLog(__FILE_NAME__, __LINE__, L"shader code:\n%ls", code_.c_str());
        delete shader;
    }
    return false;
}

void FXShader::Close()
{
    // Clearing the pointer lets Init compile again and keeps the destructor's own Close from
    // deleting twice.
    delete compiled_;
    compiled_ = nullptr;
}

FXShaderList::FXShaderList(const FXShaderList& other)
{
    for (const auto& shader : other.shaders_)
        shaders_.push_back(std::make_unique<FXShader>(*shader));
}

bool FXShaderList::parse(const TiXmlElement& element)
{
    shaders_.clear();
    const struct
    {
        const char* element;
        int kind;
    } kinds[] = {{"vertex_shader", FXShader::VertexShader}, {"pixel_shader", FXShader::PixelShader}};
    // The outer loop fixes the order: a file with pixel shader P followed by vertex shader V is
    // stored as V, P.
    for (const auto& kind : kinds)
        for (const TiXmlElement* item = element.FirstChildElement(kind.element); item;
             item = item->NextSiblingElement(kind.element))
        {
            std::unique_ptr<FXShader> shader(FXShader::parse(*item));
            if (!shader)
                return false;
            // A parsed shader starts as a pixel shader, so its real kind must be set before Init
            // picks the compiler call.
            shader->SetKind(kind.kind);
            shaders_.push_back(std::move(shader));
        }
    return true;
}

FXShader* FXShaderList::get_shader(const std::wstring& name) const
{
    // The first match wins, so a vertex shader hides a pixel shader of the same name.
    for (const auto& shader : shaders_)
        if (shader->GetName() == name)
            return shader.get();
    return nullptr;
}
