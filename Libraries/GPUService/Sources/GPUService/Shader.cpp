/*
 * Keeps the state of a shader that does not depend on the back end and forwards the real work to
 * its ShaderImpl. SetParameter only stores a value; it reaches the program at the next Bind. Calls
 * made without an implementation return an error or an empty result instead of dereferencing null.
 */
#include "GPUService/Shader.h"

#include "GPUService/ShaderImpl.h"

namespace GPU
{

// The explicit reference return type avoids a copy; the result lives only as long as the
// parameter. Each type in the variant needs a name member.
const std::string& GetParameterName(const ShaderParameter& parameter)
{
    return boost::apply_visitor([](const auto& p) -> const std::string& { return p.name; }, parameter);
}

Shader::Shader(Renderer& renderer, int shaderType)
    : Object(L"Shader"), shaderType_(shaderType), renderer_(&renderer)
{
    parameters_.reserve(10);
}

Shader::Shader(const Shader& other)
    : Object(other.name_), source_(other.source_), parameters_(other.parameters_),
      loadCount_(other.loadCount_),
      implementation_(other.implementation_ ? other.implementation_->clone() : nullptr),
      shaderType_(other.shaderType_), renderer_(other.renderer_)
{
    // The base is built from the name alone, so the status has to be carried over separately.
    status_ = other.status_;
    // The cloned back end must be pointed at this shader, not at the one it was copied from.
    if (implementation_)
        implementation_->SetShader(*this);
}

Shader::~Shader()
{
    if (loadCount_ > 0)
    {
        --loadCount_;
        if (loadCount_ == 0 && implementation_)
            implementation_->Unload();
    }
    delete implementation_;
}

int Shader::Load()
{
    if (loadCount_ > 0)
    {
        ++loadCount_;
        return 0;
    }
    // Only the first load reaches the back end; later ones just raise the count.
    int result = implementation_ ? implementation_->Load() : GPU_ERR_GRAPHICS;
    ++loadCount_;
    return result;
}

int Shader::Unload()
{
    if (loadCount_ == 0)
        return GPU_ERR_UNLOAD;
    --loadCount_;
    if (loadCount_ == 0)
        return implementation_ ? implementation_->Unload() : 0;
    return 0;
}

int Shader::SetParameter(const ShaderParameter& parameter)
{
    if (!implementation_ || !implementation_->DoesConstantExist(parameter))
        return GPU_ERR_UNKNOWN_CONSTANT;
    const std::string& name = GetParameterName(parameter);
    // One entry is kept per name, so setting a name again replaces its value, even with one of
    // another type.
    for (auto& stored : parameters_)
    {
        if (GetParameterName(stored) == name)
        {
            stored = parameter;
            return 0;
        }
    }
    parameters_.push_back(parameter);
    return 0;
}

std::string Shader::GetCompilationResultString()
{
    return implementation_ ? implementation_->GetCompilationErrorString() : std::string();
}

int Shader::Bind()
{
    if (!implementation_)
        return GPU_ERR_GRAPHICS;
    // The program is bound first; if that fails, no constants are sent.
    int result = implementation_->Bind();
    if (result != 0)
        return result;
    return implementation_->BindConstants(parameters_);
}

int Shader::Unbind()
{
    return implementation_ ? implementation_->Unbind() : GPU_ERR_GRAPHICS;
}

int Shader::compile(const std::wstring& source)
{
    return implementation_ ? implementation_->Compile(source) : GPU_ERR_GRAPHICS;
}

} // namespace GPU
