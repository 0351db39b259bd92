#pragma once

// Shader-program layer: compiles vertex and fragment programs from text for a named profile and
// an entry point, finds their parameters by name, binds them and sets values. Programs are GLSL
// compiled on the current OpenGL context; a bound vertex program and a bound fragment program are
// linked together on demand (and the pair cached), so either stage may also be bound alone with
// fixed-function processing for the other.
//
// All calls need a current OpenGL context; the bound programs are tracked per thread (each thread
// draws with its own current context).

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Cg
{

enum class Profile
{
    Unknown = 0,
    // fragment profiles
    GLSLF,
    ARBFP1,
    FP40,
    FP30,
    FP20,
    PS_2_X,
    PS_2_0,
    PS_1_3,
    PS_1_2,
    PS_1_1,
    // vertex profiles
    GLSLV,
    ARBVP1,
    VP40,
    VP30,
    VP20,
    VS_2_X,
    VS_2_0,
    VS_1_1
};

bool IsFragmentProfile(Profile profile);
bool IsVertexProfile(Profile profile);
// True when the current context can run programs of the profile's stage (GLSL available).
bool IsProfileSupported(Profile profile);

// Which OpenGL state matrix a parameter receives.
enum class StateMatrix
{
    Modelview,
    Projection,
    ModelviewProjection,
    Texture
};

class Program
{
public:
    // Compiles `source` for `profile` with `entry` as the entry point. Null on failure; the
    // compiler's log is in `listing` either way (empty on a clean compilation).
    static std::shared_ptr<Program> Create(const std::string& source, Profile profile,
                                           const std::string& entry, std::string& listing);
    ~Program();

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Profile GetProfile() const { return profile_; }
    bool IsFragment() const { return IsFragmentProfile(profile_); }

    // A parameter exists when the program declares a uniform of that name.
    bool HasParameter(const std::string& name) const;

    // Setting values: false for an unknown name. Values are kept and re-sent whenever the program
    // becomes part of the active combination.
    bool Set(const std::string& name, float x);
    bool Set(const std::string& name, float x, float y);
    bool Set(const std::string& name, float x, float y, float z);
    bool Set(const std::string& name, float x, float y, float z, float w);
    bool SetArray(const std::string& name, const float* values, int count);
    // Reads the matrix from the current OpenGL state now (the texture matrix of the active unit).
    bool SetStateMatrix(const std::string& name, StateMatrix which);
    // A sampler reads the texture bound to `unit`.
    bool SetSampler(const std::string& name, int unit);

    unsigned int GetShaderObject() const { return shader_; }

private:
    friend class Binding;
    struct Value
    {
        int kind = 0; // 1..4 floats, 16 matrix, -1 sampler
        float data[16] = {};
        int sampler = 0;
    };

    // Where a uniform of the program linked alone lives and what it was last sent.
    struct Uniform
    {
        int location = -1;
        unsigned int type = 0;
        int size = 1;
        bool sent = false;
        Value value;
    };

    Program() = default;
    bool Store(const std::string& name, const Value& value);
    void ApplyAll(unsigned int glProgram);
    void Apply(unsigned int glProgram, const std::string& name, const Value& value);
    static void Send(unsigned int glProgram, int location, unsigned int type, const Value& value);

    Profile profile_ = Profile::Unknown;
    unsigned int shader_ = 0;
    unsigned int solo_ = 0; // this program linked alone
    std::vector<std::string> declared_;
    std::map<std::string, Value> values_;
    // For solo_, which lives and dies with this program: looked up once, and a value already
    // there is not sent again. Linked pairs look their uniforms up at each activation.
    std::map<std::string, Uniform> soloUniforms_;
};

// The programs bound on this thread.
void BindProgram(Program& program);
// Unbinds whatever program is bound for the profile's stage.
void UnbindProgram(Profile profile);
// The program bound for a stage on this thread, or null.
Program* GetBoundProgram(bool fragment);
// The OpenGL program object in use for the current combination (0 for fixed function).
unsigned int GetActiveProgramObject();

} // namespace Cg
