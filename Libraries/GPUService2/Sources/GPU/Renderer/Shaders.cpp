/*
 * Compiles GLSL vertex and pixel sources into an OpenGL program, lists its active uniforms and
 * hands them out as typed parameter objects. Setting a parameter only stores a value on the CPU;
 * ApplyShaderParameters later makes the program current and uploads what is stored. Parameters are
 * created on first request and kept by name, so a uniform nobody asked for is not uploaded. Copies
 * of a program share one reference-counted implementation but keep separate parameter objects. The
 * OpenGL calls act on the current context, so compiling, applying and destroying need it current.
 */
#include "GPU/Renderer/Shaders.h"

#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Renderer.h"
#include "LibBase/System/Debug/TQLog.h"

namespace TQ::GPU
{

// Incremented before use, so the first program gets 1. Being atomic, it gives programs constructed
// on different threads different identifiers; copies draw none from it.
std::atomic<uint32_t> ShaderProgram::shaderUniqueIdGenerator_{0};

// Takes ownership of `desc`, which may be null for placeholders and their views.
ShaderParameter::ShaderParameter(SZELGPUAPI api, const std::string& name, ShaderParameterType type,
                                 bool bound, ShaderParemterDesc* desc)
    : desc_(desc), api_(api), name_(name), type_(type), bound_(bound)
{
}

ShaderParameter::~ShaderParameter() = default;

int32_t ShaderParameter::GetBinding() const
{
    // The cast also yields null when there is no description, so a placeholder answers -1, a
    // location OpenGL's uniform calls silently ignore.
    auto* d = dynamic_cast<const OGLShaderParemterDesc*>(desc_.get());
    return d ? d->binding : -1;
}

uint32_t ShaderParameter::GetOGLProgram() const
{
    auto* d = dynamic_cast<const OGLShaderParemterDesc*>(desc_.get());
    return d ? d->program : 0;
}

// A bound parameter is its own view and converts only to its real type. A placeholder makes one
// view per requested type and owns it: AsFloat called twice returns the same object, while
// AsFloat4 adds a second. These pointers live only as long as the parameter.
template <class View> View* ShaderParameter::typedView(ShaderParameterType type)
{
    if (bound_)
    {
        // The static_cast relies on the type tag matching the class constructed, so a new
        // parameter class needs its own tag. A mismatch gives null, which callers have to check.
        if (type_ == type)
            return static_cast<View*>(this);
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Invalid Type!");
        return nullptr;
    }
    auto found = views_.find(type);
    if (found != views_.end())
        return static_cast<View*>(found->second.get());
    View* view;
    // ShaderTexture's constructor takes a resource kind and sets its type itself, so the general
    // call below would not compile for it. Views are made from the base classes, whose setters and
    // uploads do nothing.
    if constexpr (std::is_same_v<View, ShaderTexture>)
        view = new ShaderTexture(SZELGPUAPI_NONE, name_, false, nullptr, ZEL_GPU_RESOURCE_OTHER);
    else
        view = new View(SZELGPUAPI_NONE, name_, type, false, nullptr);
    views_[type].reset(view);
    return view;
}

ShaderFloat* ShaderParameter::AsFloat()
{
    return typedView<ShaderFloat>(ShaderParameterType_Float);
}
ShaderFloat2* ShaderParameter::AsFloat2()
{
    return typedView<ShaderFloat2>(ShaderParameterType_Float2);
}
ShaderFloat3* ShaderParameter::AsFloat3()
{
    return typedView<ShaderFloat3>(ShaderParameterType_Float3);
}
ShaderFloat4* ShaderParameter::AsFloat4()
{
    return typedView<ShaderFloat4>(ShaderParameterType_Float4);
}
ShaderMatrix4x4* ShaderParameter::AsMatrix4x4()
{
    return typedView<ShaderMatrix4x4>(ShaderParameterType_Matrix4x4);
}
ShaderTexture* ShaderParameter::AsTexture()
{
    return typedView<ShaderTexture>(ShaderParameterType_Texture);
}

// Leaves this program current afterwards; the lower-case variant skips the switch, so that a loop
// over many parameters makes it only once.
void OGLShaderFloat::Apply()
{
    gl::UseProgram(GetOGLProgram());
    apply();
}
void OGLShaderFloat::apply()
{
    gl::Uniform1f(GetBinding(), value);
}
void OGLShaderFloat2::Apply()
{
    gl::UseProgram(GetOGLProgram());
    apply();
}
void OGLShaderFloat2::apply()
{
    gl::Uniform2f(GetBinding(), value.x, value.y);
}
void OGLShaderFloat3::Apply()
{
    gl::UseProgram(GetOGLProgram());
    apply();
}
void OGLShaderFloat3::apply()
{
    gl::Uniform3f(GetBinding(), value.x, value.y, value.z);
}
void OGLShaderFloat4::Apply()
{
    gl::UseProgram(GetOGLProgram());
    apply();
}
void OGLShaderFloat4::apply()
{
    gl::Uniform4f(GetBinding(), value.x, value.y, value.z, value.w);
}
void OGLShaderMatrix4x4::Apply()
{
    gl::UseProgram(GetOGLProgram());
    apply();
}
// One matrix is uploaded, transposed on the way, so value.m stays in the row order used on the
// CPU.
void OGLShaderMatrix4x4::apply()
{
    gl::UniformMatrix4fv(GetBinding(), 1, GL_TRUE, value.m);
}

// Calls the lower-case apply, so the program must already be current. Entries must not be null;
// ShaderProgram::GetParameter stores none. Texture parameters and placeholders inherit the empty
// apply and upload nothing.
void ShaderProgramImpl::ApplyShaderParameters(
    std::map<std::string, std::unique_ptr<ShaderParameter>>& parameters)
{
    for (auto& entry : parameters)
        entry.second->apply();
}

ShaderParameter* ShaderProgramImpl::genInvalidParameter(const std::string& name) const
{
    return new ShaderParameter(api_, name, ShaderParameterType_None, false, nullptr);
}

// Defines come first so that the source can test them; an entry "A 1" becomes "#define A 1". GLSL
// wants #version ahead of other directives, so a source starting with one should be given no
// defines. A null source leaves just the defines.
std::string OGLShaderProgramImpl::BuildSource(const char* source, const std::vector<std::string>* defines)
{
    std::string text;
    if (defines)
        for (const auto& d : *defines)
        {
            text += "#define ";
            text += d;
            text += "\n\r";
        }
    if (source)
        text += source;
    return text;
}

bool OGLShaderProgramImpl::loadShaderSrc(const char* source, uint32_t shader,
                                         const std::vector<std::string>* defines)
{
    const std::string text = BuildSource(source, defines);
    const GLchar* strings[] = {text.c_str()};
    // The null length array means the string is zero-terminated. OpenGL copies the text, so the
    // local string may go out of scope before compilation.
    gl::ShaderSource(shader, 1, strings, nullptr);
    return true;
}

static std::string shaderLog(GLuint shader, bool program)
{
    char buffer[1024] = {};
    GLsizei length = 0;
    if (program)
        gl::GetProgramInfoLog(shader, sizeof buffer, &length, buffer);
    else
        gl::GetShaderInfoLog(shader, sizeof buffer, &length, buffer);
    // Logs longer than the buffer are cut to 1023 characters, and a negative length becomes 0.
    return std::string(buffer, size_t(std::max<GLsizei>(0, std::min<GLsizei>(length, sizeof buffer - 1))));
}

// Decides which uniforms get a texture unit at link time and which become a ShaderTexture. Both
// uses must agree, because a ShaderTexture's binding is read as a unit and not as a location.
static bool isSampler(uint32_t type)
{
    return type >= 0x8B5D && type <= 0x8B63;
}

static ZEL_GPU_RESOURCE samplerKind(uint32_t type)
{
    switch (type)
    {
    case 0x8B5D:
        return ZEL_GPU_RESOURCE_TEXTURE1D;
    case 0x8B5E:
    case 0x8B63:
        return ZEL_GPU_RESOURCE_TEXTURE2D;
    case 0x8B5F:
        return ZEL_GPU_RESOURCE_TEXTURE3D;
    default:
        return ZEL_GPU_RESOURCE_OTHER;
    }
}

// Any earlier program is dropped first, so after a failure the object is unloaded rather than
// still holding the old program. The vertex status is checked first: when both stages fail, only
// the vertex error is logged and returned.
int OGLShaderProgramImpl::createShader(Renderer*, const char* vertexSource, const char* pixelSource,
                                       const std::vector<std::string>* defines)
{
    Destroy();
    const GLuint vs = gl::CreateShader(GL_VERTEX_SHADER);
    const GLuint ps = gl::CreateShader(GL_FRAGMENT_SHADER);
    loadShaderSrc(vertexSource, vs, defines);
    loadShaderSrc(pixelSource, ps, defines);
    gl::CompileShader(vs);
    gl::CompileShader(ps);
    GLint status = 0;
    gl::GetShaderiv(vs, GL_COMPILE_STATUS, &status);
    if (!status)
    {
        const std::string text = shaderLog(vs, false);
        TQLog::UserLog(__FILE__, __LINE__, L"Vertex Shader Compilation Error: %s", text.c_str());
        gl::DeleteShader(vs);
        gl::DeleteShader(ps);
        return -73;
    }
    gl::GetShaderiv(ps, GL_COMPILE_STATUS, &status);
    if (!status)
    {
        const std::string text = shaderLog(ps, false);
        TQLog::UserLog(__FILE__, __LINE__, L"Pixel Shader Compilation Error: %s", text.c_str());
        gl::DeleteShader(vs);
        gl::DeleteShader(ps);
        return -74;
    }
    const GLuint program = gl::CreateProgram();
    gl::AttachShader(program, vs);
    gl::AttachShader(program, ps);
    gl::LinkProgram(program);
    gl::ValidateProgram(program);
    // Attached shaders are only marked for deletion here; OpenGL frees them together with the
    // program.
    gl::DeleteShader(vs);
    gl::DeleteShader(ps);
    gl::GetProgramiv(program, GL_LINK_STATUS, &status);
    if (!status)
    {
        const std::string text = shaderLog(program, true);
        TQLog::UserLog(__FILE__, __LINE__, L"Shader Compilation Error: %s", text.c_str());
        gl::DeleteProgram(program);
        return -71;
    }
    program_ = program;
    // Uniform1i below writes to the current program, so this must come before the sampler units
    // are assigned.
    gl::UseProgram(program_);
    gl::GetProgramiv(program_, GL_ACTIVE_UNIFORMS, &activeUniforms_);
    gl::GetProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longestName_);
    destroyUniformArray();
    uniforms_.resize(size_t(std::max(0, activeUniforms_)));
    GLint unit = 0;
    for (GLint i = 0; i < activeUniforms_; ++i)
    {
        Uniform& u = uniforms_[size_t(i)];
        std::vector<char> name(size_t(std::max(1, longestName_)) + 1, '\0');
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl::GetActiveUniform(program_, GLuint(i), GLsizei(name.size()), &length, &size, &type, name.data());
        u.nameLength = length;
        u.arraySize = size;
        u.type = type;
        u.name.assign(name.data(), size_t(std::max<GLsizei>(0, length)));
        u.location = gl::GetUniformLocation(program_, u.name.c_str());
        u.binding = u.location;
        // Active uniforms without a location, such as members of a uniform block, stay in the list
        // with binding -1. They take no texture unit.
        if (u.location < 0)
        {
            TQLog::UserLog(__FILE__, __LINE__, L"Shader: Failed to get unfirom location of %s",
                           u.name.c_str());
            continue;
        }
        // Units are counted over samplers only: for a matrix, a sampler, a float and another
        // sampler, the samplers get units 0 and 1. The binding then differs from the location,
        // which is no longer needed because the unit stays set in the program.
        if (isSampler(type))
        {
            gl::Uniform1i(u.location, unit);
            u.binding = unit++;
        }
    }
    loaded_ = true;
    return 0;
}

void OGLShaderProgramImpl::ApplyShaderParameters(
    std::map<std::string, std::unique_ptr<ShaderParameter>>& parameters)
{
    gl::UseProgram(program_);
    ShaderProgramImpl::ApplyShaderParameters(parameters);
}

// Returns a new object the caller must own. The name has to match exactly. Three outcomes are
// possible: a bound parameter, a placeholder for an unknown name, or null for a uniform type
// without a class, such as an integer.
ShaderParameter* OGLShaderProgramImpl::GetParameter(const std::string& name, bool log)
{
    for (const Uniform& u : uniforms_)
    {
        if (size_t(u.nameLength) != name.size() || u.name != name)
            continue;
        auto* desc = new OGLShaderParemterDesc(u.binding, program_);
        switch (u.type)
        {
        case GL_FLOAT:
            return new OGLShaderFloat(SZELGPUAPI_OPENGL, name, ShaderParameterType_Float, true, desc);
        case GL_FLOAT_VEC2:
            return new OGLShaderFloat2(SZELGPUAPI_OPENGL, name, ShaderParameterType_Float2, true, desc);
        case GL_FLOAT_VEC3:
            return new OGLShaderFloat3(SZELGPUAPI_OPENGL, name, ShaderParameterType_Float3, true, desc);
        case GL_FLOAT_VEC4:
            return new OGLShaderFloat4(SZELGPUAPI_OPENGL, name, ShaderParameterType_Float4, true, desc);
        case GL_FLOAT_MAT4:
            return new OGLShaderMatrix4x4(SZELGPUAPI_OPENGL, name, ShaderParameterType_Matrix4x4, true, desc);
        default:
            if (isSampler(u.type))
                return new ShaderTexture(api_, name, true, desc, samplerKind(u.type));
            // In the other cases the new parameter owns the description; here nothing took it.
            delete desc;
            return nullptr;
        }
    }
    if (log)
        TQLog::UserLog(__FILE__, __LINE__, L"Shader: GetParameter: Could not find shader parameter %s:",
                       name.c_str());
    return genInvalidParameter(name);
}

// Runs before a compile and from the destructor, so it must bear repeated calls; the zeroed name
// prevents a second deletion.
void OGLShaderProgramImpl::Destroy()
{
    loaded_ = false;
    if (program_)
    {
        gl::DeleteProgram(program_);
        program_ = 0;
    }
    destroyUniformArray();
}

// Only the OpenGL API gets an implementation. For another one impl_ stays null, create returns -71
// and GetParameter returns null.
ShaderProgram::ShaderProgram(SZELGPUAPI api) : GPUObject(api), uniqueId_(++shaderUniqueIdGenerator_)
{
    if (api == SZELGPUAPI_OPENGL)
        impl_ = new OGLShaderProgramImpl();
}

// The copy shares the compiled program and with it the attribute locations, so meshes may use the
// vertex-array objects they made for the source: it takes the source's identifier.
ShaderProgram::ShaderProgram(ShaderProgram& source) : GPUObject(source.GetAPI()), uniqueId_(source.uniqueId_)
{
    // The added reference is given back in Destroy, so the compiled program outlives whichever of
    // the two goes first.
    impl_ = source.impl_;
    if (impl_)
        impl_->AddRef();
    // Looks the defaults up again, as the source's pointers lead into its own map. Values set on
    // the source's parameters are not carried over, yet uniform values live in the shared OpenGL
    // program: what one copy uploads stays until the other uploads the same uniform.
    initDefaultShaderParameters();
}

ShaderProgram::~ShaderProgram()
{
    ShaderProgram::Destroy();
}

int ShaderProgram::create(Renderer* renderer, const char* vertexSource, const char* pixelSource,
                          const char* name, const std::vector<std::string>* defines)
{
    // Set before compiling so that the failure message can carry it; program 7 without a name
    // becomes "Shader 7".
    name_ = name ? std::string(name) : "Shader " + std::to_string(uniqueId_);
    // The separate codes for the two stages end here: callers see -71 for any failure.
    const int result = impl_ ? impl_->createShader(renderer, vertexSource, pixelSource, defines) : -71;
    if (result < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Shader (%s): Failure compiling shader", name_.c_str());
        return -71;
    }
    initDefaultShaderParameters();
    return 0;
}

ShaderParameter* ShaderProgram::GetParameter(const std::string& name, bool log)
{
    if (!impl_ || !impl_->IsLoaded())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       L"ERROR: (POSSIBLE FATAL ERROR) Shader program not loaded!");
        return nullptr;
    }
    auto found = parameters_.find(name);
    if (found != parameters_.end())
        return found->second.get();
    ShaderParameter* parameter = impl_->GetParameter(name, log);
    // Placeholders are kept too, so a missing name is logged at most once while its entry lasts.
    // Null is not stored, and such a name is looked up again on the next call.
    if (parameter)
        parameters_[name].reset(parameter);
    return parameter;
}

void ShaderProgram::removeParameter(const std::string& name)
{
    if (!impl_ || !impl_->IsLoaded())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       L"ERROR: (POSSIBLE FATAL ERROR) Shader program not loaded!");
        return;
    }
    // Destroys the parameter, which ends any pointer to it or to its views that a caller still
    // holds.
    parameters_.erase(name);
}

// Caches pointers to the defaults the program really uses. Placeholders made by the lookup are
// removed again, so the map does not fill with unused names and a later logged request still
// reports the name as missing.
void ShaderProgram::initDefaultShaderParameters()
{
    usesTransforms_ = false;
    world_ = view_ = projection_ = worldViewProjection_ = nullptr;
    viewportDim_ = nullptr;
    ShaderMatrix4x4** slots[] = {&world_, &view_, &projection_, &worldViewProjection_};
    const char* names[] = {"g_mWorld", "g_mView", "g_mProjection", "g_mWorldViewProjection"};
    for (int i = 0; i < 4; ++i)
    {
        ShaderParameter* p = GetParameter(names[i], false);
        if (p && p->IsBound())
        {
            *slots[i] = p->AsMatrix4x4();
            // Set even if the uniform is not a matrix and AsMatrix4x4 returned null, so users of
            // the slots must still test each pointer.
            usesTransforms_ = true;
        }
        else if (p)
            removeParameter(names[i]);
    }
    ShaderParameter* p = GetParameter("g_vViewportDim", false);
    if (p && p->IsBound())
        viewportDim_ = p->AsFloat4();
    else if (p)
        removeParameter("g_vViewportDim");
}

int ShaderProgram::ApplyShaderParameters(Renderer* renderer)
{
    if (!impl_ || !impl_->IsLoaded())
        return GPU_FAILED;
    // Without a renderer or a current state the defaults keep their last values, and the upload
    // below still takes place.
    RenderState* state = renderer ? renderer->GetCurrentState() : nullptr;
    if (state && usesTransforms_)
    {
        const Matrix4x4& w = *state->world.current;
        const Matrix4x4& v = *state->view.current;
        const Matrix4x4& p = *state->projection.current;
        if (world_)
            world_->SetMatrix(w);
        if (view_)
            view_->SetMatrix(v);
        if (projection_)
            projection_->SetMatrix(p);
        if (worldViewProjection_)
        {
            // Multiplied in the order world, view, projection, to suit shaders that compute
            // position * matrix. Working on a copy leaves the render state's world matrix
            // unchanged.
            Matrix4x4 wvp(w);
            wvp.Multiply(v);
            wvp.Multiply(p);
            worldViewProjection_->SetMatrix(wvp);
        }
    }
    if (state && viewportDim_)
    {
        const float w = float(state->viewport.width);
        const float h = float(state->viewport.height);
        // Holds the size and its reciprocal, so shaders can turn pixels into fractions by
        // multiplying: 800 x 600 gives (800, 600, 0.00125, 0.00167). A side of 0 gets the
        // reciprocal 1 instead of a division by zero.
        viewportDim_->SetFloat4(Vector4DF(w, h, w != 0.0f ? 1.0f / w : 1.0f, h != 0.0f ? 1.0f / h : 1.0f));
    }
    impl_->ApplyShaderParameters(parameters_);
    return 0;
}

void ShaderProgram::Destroy()
{
    // The default pointers below lead into this map, so they are cleared along with it. The
    // compiled program itself goes only when the last copy releases it.
    parameters_.clear();
    world_ = view_ = projection_ = worldViewProjection_ = nullptr;
    viewportDim_ = nullptr;
    usesTransforms_ = false;
    ReleaseReference(impl_);
}

} // namespace TQ::GPU
