/*
 * Compiles shader source into a Cg::Program, binds it and sends it the stored parameters.
 * Everything hangs on program_, which is set only by a successful Compile: until then Bind and
 * BindConstants fail and no constant is reported to exist. The compiler's listing is kept in
 * error_ when compilation fails.
 */
#include "GPUService/ShaderImplCG.h"

#include "GPUService/GPUObject.h"
#include "System/StringService.h"

namespace GPU
{

namespace
{

struct ProfileName
{
    const wchar_t* name;
    CGprofile profile;
};

const ProfileName kProfiles[] = {
    {L"CG_PROFILE_GLSLF", Cg::Profile::GLSLF},   {L"CG_PROFILE_ARBFP1", Cg::Profile::ARBFP1},
    {L"CG_PROFILE_FP40", Cg::Profile::FP40},     {L"CG_PROFILE_FP30", Cg::Profile::FP30},
    {L"CG_PROFILE_FP20", Cg::Profile::FP20},     {L"CG_PROFILE_PS_2_X", Cg::Profile::PS_2_X},
    {L"CG_PROFILE_PS_2_0", Cg::Profile::PS_2_0}, {L"CG_PROFILE_PS_1_3", Cg::Profile::PS_1_3},
    {L"CG_PROFILE_PS_1_2", Cg::Profile::PS_1_2}, {L"CG_PROFILE_PS_1_1", Cg::Profile::PS_1_1},
    {L"CG_PROFILE_GLSLV", Cg::Profile::GLSLV},   {L"CG_PROFILE_ARBVP1", Cg::Profile::ARBVP1},
    {L"CG_PROFILE_VP40", Cg::Profile::VP40},     {L"CG_PROFILE_VP30", Cg::Profile::VP30},
    {L"CG_PROFILE_VP20", Cg::Profile::VP20},     {L"CG_PROFILE_VS_2_X", Cg::Profile::VS_2_X},
    {L"CG_PROFILE_VS_2_0", Cg::Profile::VS_2_0}, {L"CG_PROFILE_VS_1_1", Cg::Profile::VS_1_1},
};

} // namespace

void ShaderImplCG::Init()
{
    // Programs compile on the current context; there is no separate runtime context to make.
}

void ShaderImplCG::Destroy() {}

// The profile is written only on a match, so after false it still holds the caller's value.
bool ShaderImplCG::GetProfileFromString(const std::wstring& name, CGprofile& profile)
{
    for (const auto& entry : kProfiles)
    {
        if (name == entry.name)
        {
            profile = entry.profile;
            return true;
        }
    }
    return false;
}

int ShaderImplCG::Compile(const std::wstring& source)
{
    std::string narrow = StringService::Convert(source);
    std::string listing;
    // The entry point has to be called main. Compiling into a local first means that a failure
    // leaves an earlier program_ in place.
    auto program = Cg::Program::Create(narrow, profile_, "main", listing);
    if (!program)
    {
        error_ = listing;
        return GPU_ERR_GRAPHICS;
    }
    program_ = std::move(program);
    // Clears the listing of an earlier failed attempt, so that it is not reported for a program
    // that compiled.
    error_.clear();
    return 0;
}

int ShaderImplCG::Bind()
{
    if (!program_)
        return GPU_ERR_GRAPHICS;
    Cg::BindProgram(*program_);
    return 0;
}

int ShaderImplCG::Unbind()
{
    // Works by profile, not by program, so it needs no compiled program.
    Cg::UnbindProgram(profile_);
    return 0;
}

bool ShaderImplCGPlatformSpecific::DoesConstantExist(const ShaderParameter& parameter) const
{
    // False without a program, which makes Shader::SetParameter refuse values for a shader that
    // did not compile.
    return program_ && program_->HasParameter(GetParameterName(parameter));
}

int ShaderImplCGPlatformSpecific::BindConstants(const std::vector<ShaderParameter>& parameters)
{
    if (!program_)
        return GPU_ERR_GRAPHICS;
    Cg::Program& program = *program_;
    // A visitor with one overload for each kind of parameter, so the type held in the variant
    // picks the matching Set call. A new kind of parameter needs an overload here.
    struct Sender
    {
        Cg::Program& program;
        void operator()(const ShaderFloat& p) const { program.Set(p.name, p.value); }
        void operator()(const ShaderFloat2& p) const { program.Set(p.name, p.value.x, p.value.y); }
        void operator()(const ShaderFloat3& p) const { program.Set(p.name, p.value.x, p.value.y, p.value.z); }
        void operator()(const ShaderFloat4& p) const
        {
            program.Set(p.name, p.value.x, p.value.y, p.value.z, p.value.w);
        }
        // Passes the 16 elements in the order they are stored, without transposing them.
        void operator()(const ShaderMatrix4x4& p) const { program.SetArray(p.name, p.value.m, 16); }
        // This parameter carries no numbers, only which matrix is wanted; the program is told to
        // use that state matrix. A value outside the three cases sends nothing, and BindConstants
        // still returns 0.
        void operator()(const ShaderTransformationMatrix& p) const
        {
            switch (p.value)
            {
            case TMT_Modelview:
                program.SetStateMatrix(p.name, Cg::StateMatrix::Modelview);
                break;
            case TMT_Projection:
                program.SetStateMatrix(p.name, Cg::StateMatrix::Projection);
                break;
            case TMT_ModelviewProjection:
                program.SetStateMatrix(p.name, Cg::StateMatrix::ModelviewProjection);
                break;
            default:
                break;
            }
        }
    };
    Sender sender{program};
    for (const auto& parameter : parameters)
        boost::apply_visitor(sender, parameter);
    return 0;
}

} // namespace GPU
