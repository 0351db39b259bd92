/*
 * Runs separate vertex and fragment programs, in the style of the Cg runtime, on top of GLSL
 * program objects. Program::Create compiles one shader and links it alone; binding a vertex and a
 * fragment program on the same thread makes Binding::Activate link the pair, or find it in a
 * shared cache. Parameter values are stored in each Program and sent again whenever a binding
 * changes, so they can be set before binding and carry over to new pairs. Bindings are kept per
 * thread, as the current OpenGL context is, while the pair cache is shared under a mutex. Calls
 * that reach OpenGL need a current context.
 */
#include "Cg/CgProgram.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <mutex>
#include <regex>
#include <sstream>

namespace Cg
{

namespace
{

// What this thread has bound. The pointers do not own their programs; active is the program object
// last given to glUseProgram, or 0.
struct ThreadBinding
{
    Program* vertex = nullptr;
    Program* fragment = nullptr;
    GLuint active = 0;
};
thread_local ThreadBinding tBinding;

// Linked (vertex, fragment) pairs, shared by every context (they all share objects).
std::mutex gPairMutex;
// Keyed by the shader object names of both halves. Entries are removed when either Program is
// destroyed.
std::map<std::pair<GLuint, GLuint>, GLuint> gPairs;

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        glGetProgramInfoLog(program, length, nullptr, log.data());
    // The length OpenGL reports includes the terminating zero, which must not stay in the string.
    while (!log.empty() && log.back() == '\0')
        log.pop_back();
    return log;
}

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && log.back() == '\0')
        log.pop_back();
    return log;
}

// GLSL wants #version first; callers' text may come after a prelude, so the directive is moved
// to the front and a default given when there is none.
std::string PrepareSource(const std::string& source, const std::string& entry)
{
    std::string body = source;
    std::string version = "#version 120";
    static const std::regex versionLine(R"((^|\n)[ \t]*#[ \t]*version[^\n]*)");
    std::smatch match;
    if (std::regex_search(body, match, versionLine))
    {
        std::string line = match.str(0);
        // The match may begin with the newline before the directive. Cutting from the '#' on
        // leaves that newline in the body.
        size_t start = line.find('#');
        version = line.substr(start);
        // Keep the line count so that compiler messages still point at the caller's lines.
        body.replace(static_cast<size_t>(match.position(0)) + start, line.size() - start, "");
    }
    int number = 0;
    {
        // Reads the number after the word: "#version 150 core" gives 150. Without a readable
        // number it is 0 and counts as an old version.
        std::istringstream in(version.substr(version.find("version") + 7));
        in >> number;
    }
    std::string header = version + "\n";
    // Rectangle samplers are part of the language from GLSL 1.40 on; older versions need the
    // extension, and it must be enabled before any code.
    if (number < 140)
        header += "#extension GL_ARB_texture_rectangle : enable\n";
    // GLSL starts at main, so another entry name is turned into main by a macro.
    if (!entry.empty() && entry != "main")
        header += "#define " + entry + " main\n";
    header += "#line 1\n";
    return header + body;
}

// The code lines with object-like macros expanded, so that uniforms declared through a macro (the
// sampler macros of a prelude) count as declared where the code uses the macro, and nowhere else.
std::string ExpandedCode(const std::string& source)
{
    std::map<std::string, std::string> macros;
    std::string code;
    static const std::regex define(R"(^\s*#\s*define\s+([A-Za-z_]\w*)(?:\s+(.*))?$)");
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line))
    {
        std::smatch m;
        // Function-like macros do not match, because the name must be followed by a space or the
        // line's end; they are dropped with the other directives. Conditionals are not evaluated,
        // so code in every #if branch is kept, and a later define of a name replaces the earlier
        // one.
        if (std::regex_match(line, m, define))
            macros[m[1].str()] = m[2].matched ? m[2].str() : std::string();
        else if (line.find_first_not_of(" \t") == std::string::npos ||
                 line[line.find_first_not_of(" \t")] != '#')
            code += line + "\n";
    }
    static const std::regex word(R"([A-Za-z_]\w*)");
    // Repeats so that macros naming other macros are resolved too. The limit of four ends the
    // expansion of a macro that names itself.
    for (int pass = 0; pass < 4; ++pass)
    {
        std::string out;
        bool changed = false;
        auto last = code.cbegin();
        for (auto it = std::sregex_iterator(code.begin(), code.end(), word); it != std::sregex_iterator();
             ++it)
        {
            // Copies the text between the last word and this one unchanged.
            out.append(last, (*it)[0].first);
            auto found = macros.find(it->str());
            if (found != macros.end())
            {
                out += found->second;
                changed = true;
            }
            else
            {
                out += it->str();
            }
            last = (*it)[0].second;
        }
        out.append(last, code.cend());
        code = std::move(out);
        if (!changed)
            break;
    }
    return code;
}

// Finds uniforms by text, so those the compiler removes as unused are included. "uniform mediump
// vec2 a, b[4];" gives a and b.
std::vector<std::string> DeclaredUniforms(const std::string& text)
{
    std::vector<std::string> names;
    const std::string source = ExpandedCode(text);
    static const std::regex declaration(R"(\buniform\s+(?:(?:lowp|mediump|highp)\s+)?\w+\s+([^;]+);)");
    static const std::regex identifier(R"(^\s*([A-Za-z_]\w*))");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), declaration);
         it != std::sregex_iterator(); ++it)
    {
        std::string list = (*it)[1].str();
        std::stringstream parts(list);
        std::string part;
        while (std::getline(parts, part, ','))
        {
            std::smatch m;
            // Takes the leading name only, which leaves out array sizes.
            if (std::regex_search(part, m, identifier))
                names.push_back(m[1].str());
        }
    }
    return names;
}

std::vector<std::string> ActiveUniforms(GLuint program)
{
    std::vector<std::string> names;
    GLint count = 0, maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<char> buffer(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1);
    for (GLint i = 0; i < count; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()), &length,
                           &size, &type, buffer.data());
        std::string name(buffer.data(), static_cast<size_t>(length));
        // Built-in state is not the caller's to set.
        if (name.compare(0, 3, "gl_") == 0)
            continue;
        // Arrays are listed by their first element: "lights[0]" becomes "lights", the name callers
        // use.
        if (auto bracket = name.find('['); bracket != std::string::npos)
            name.erase(bracket);
        names.push_back(name);
    }
    return names;
}

// Either shader may be 0 to link the other alone. The log, when asked for, is filled on success
// too; a failed program is deleted and 0 returned.
GLuint LinkProgram(GLuint a, GLuint b, std::string* log)
{
    GLuint program = glCreateProgram();
    if (a)
        glAttachShader(program, a);
    if (b)
        glAttachShader(program, b);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (log)
        *log = ProgramLog(program);
    if (!linked)
    {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Returns 0 and leaves size alone when the program has no such active uniform; Send ignores float
// values for type 0.
GLenum UniformType(GLuint program, const std::string& name, GLint& size)
{
    const char* names[] = {name.c_str()};
    GLuint index = GL_INVALID_INDEX;
    glGetUniformIndices(program, 1, names, &index);
    if (index == GL_INVALID_INDEX)
    {
        // Arrays may be known to OpenGL only as "name[0]", so that form is tried second.
        std::string element = name + "[0]";
        const char* elementNames[] = {element.c_str()};
        glGetUniformIndices(program, 1, elementNames, &index);
        if (index == GL_INVALID_INDEX)
            return 0;
    }
    GLint type = 0;
    glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_TYPE, &type);
    glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_SIZE, &size);
    return static_cast<GLenum>(type);
}

} // namespace

class Binding
{
public:
    // Makes the OpenGL program match this thread's bindings. It must follow each change to the
    // vertex or fragment slot.
    static void Activate()
    {
        ThreadBinding& b = tBinding;
        GLuint program = 0;
        if (b.vertex && b.fragment)
        {
            // Held while linking as well, so two threads cannot link the same pair twice.
            std::lock_guard<std::mutex> lock(gPairMutex);
            auto key = std::make_pair(b.vertex->shader_, b.fragment->shader_);
            auto found = gPairs.find(key);
            if (found != gPairs.end())
            {
                program = found->second;
            }
            else
            {
                // Only a successful link is cached; a pair that fails is tried again at the next
                // activation.
                program = LinkProgram(key.first, key.second, nullptr);
                // A pair that does not link falls back to the fragment program alone.
                if (program)
                    gPairs[key] = program;
                else
                    program = b.fragment->solo_;
            }
        }
        else if (b.vertex)
        {
            program = b.vertex->solo_;
        }
        else if (b.fragment)
        {
            program = b.fragment->solo_;
        }
        // With nothing bound this is 0, which hands drawing back to the fixed-function pipeline.
        glUseProgram(program);
        b.active = program;
        if (program)
        {
            // A newly chosen pair has none of the stored values yet, so both halves send theirs.
            // The fragment program comes second, so its value wins where both set the same name.
            if (b.vertex)
                b.vertex->ApplyAll(program);
            if (b.fragment)
                b.fragment->ApplyAll(program);
        }
    }
};

bool IsFragmentProfile(Profile profile)
{
    // Depends on the order of the enum: the fragment profiles must stay together from GLSLF to
    // PS_1_1.
    return profile >= Profile::GLSLF && profile <= Profile::PS_1_1;
}

bool IsVertexProfile(Profile profile)
{
    return profile >= Profile::GLSLV && profile <= Profile::VS_1_1;
}

bool IsProfileSupported(Profile profile)
{
    if (profile == Profile::Unknown)
        return false;
    // Null without a current context. Otherwise each known profile counts as supported, because
    // all of them are compiled as GLSL.
    const GLubyte* language = glGetString(GL_SHADING_LANGUAGE_VERSION);
    return language != nullptr && language[0] != 0;
}

// Returns null on failure with the reason in listing. On success listing holds the compiler's log,
// which may contain warnings.
std::shared_ptr<Program> Program::Create(const std::string& source, Profile profile, const std::string& entry,
                                         std::string& listing)
{
    listing.clear();
    if (profile == Profile::Unknown)
    {
        listing = "unknown profile";
        return nullptr;
    }
    std::string text = PrepareSource(source, entry);
    // Any known profile outside the fragment range is compiled as a vertex shader.
    GLuint shader = glCreateShader(IsFragmentProfile(profile) ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    if (!shader)
    {
        listing = "no current OpenGL context";
        return nullptr;
    }
    const char* sources[] = {text.c_str()};
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    listing = ShaderLog(shader);
    if (!compiled)
    {
        glDeleteShader(shader);
        return nullptr;
    }
    std::string linkLog;
    // The shader is also linked alone: this program serves when no partner is bound and tells
    // which uniforms are active.
    GLuint solo = LinkProgram(shader, 0, &linkLog);
    if (!solo)
    {
        listing += linkLog;
        glDeleteShader(shader);
        return nullptr;
    }
    std::shared_ptr<Program> program(new Program());
    program->profile_ = profile;
    program->shader_ = shader;
    program->solo_ = solo;
    // The text scan keeps names the compiler dropped, so setting them still succeeds; the active
    // list adds names the scan cannot see, such as struct members. Duplicates do no harm, as the
    // list is only searched.
    program->declared_ = DeclaredUniforms(text);
    for (auto& name : ActiveUniforms(solo))
        program->declared_.push_back(name);
    return program;
}

// Clears the bindings of the calling thread only, so a Program must not be destroyed while another
// thread has it bound.
Program::~Program()
{
    if (tBinding.vertex == this)
        tBinding.vertex = nullptr;
    if (tBinding.fragment == this)
        tBinding.fragment = nullptr;
    {
        std::lock_guard<std::mutex> lock(gPairMutex);
        for (auto it = gPairs.begin(); it != gPairs.end();)
        {
            // OpenGL may give a deleted shader's name to a new one, and a stale entry would then
            // match the wrong pair.
            if (it->first.first == shader_ || it->first.second == shader_)
            {
                if (tBinding.active == it->second)
                    tBinding.active = 0;
                glDeleteProgram(it->second);
                it = gPairs.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    if (tBinding.active == solo_)
        tBinding.active = 0;
    if (solo_)
        glDeleteProgram(solo_);
    if (shader_)
        glDeleteShader(shader_);
}

bool Program::HasParameter(const std::string& name) const
{
    if (name.empty())
        return false;
    for (auto& declared : declared_)
        if (declared == name)
            return true;
    return false;
}

// Keeps the value for later activations and, if this program is bound on the calling thread, sends
// it at once. False means the name is not declared, and nothing is stored.
bool Program::Store(const std::string& name, const Value& value)
{
    if (!HasParameter(name))
        return false;
    values_[name] = value;
    if (tBinding.active && (tBinding.vertex == this || tBinding.fragment == this))
        Apply(tBinding.active, name, value);
    return true;
}

bool Program::Set(const std::string& name, float x)
{
    Value v;
    // For float values kind is the number of floats held; -1 marks a sampler.
    v.kind = 1;
    v.data[0] = x;
    return Store(name, v);
}

bool Program::Set(const std::string& name, float x, float y)
{
    Value v;
    v.kind = 2;
    v.data[0] = x;
    v.data[1] = y;
    return Store(name, v);
}

bool Program::Set(const std::string& name, float x, float y, float z)
{
    Value v;
    v.kind = 3;
    v.data[0] = x;
    v.data[1] = y;
    v.data[2] = z;
    return Store(name, v);
}

bool Program::Set(const std::string& name, float x, float y, float z, float w)
{
    Value v;
    v.kind = 4;
    v.data[0] = x;
    v.data[1] = y;
    v.data[2] = z;
    v.data[3] = w;
    return Store(name, v);
}

bool Program::SetArray(const std::string& name, const float* values, int count)
{
    Value v;
    // Clamped to 0..16, the most a Value is given: a count of 20 stores the first 16 floats.
    v.kind = count < 0 ? 0 : (count > 16 ? 16 : count);
    if (values)
        std::memcpy(v.data, values, sizeof(float) * static_cast<size_t>(v.kind));
    return Store(name, v);
}

// Stores a copy of the matrix as it is now. Later changes to the OpenGL matrix are not followed,
// so callers set it again after each change.
bool Program::SetStateMatrix(const std::string& name, StateMatrix which)
{
    Value v;
    v.kind = 16;
    switch (which)
    {
    case StateMatrix::Modelview:
        glGetFloatv(GL_MODELVIEW_MATRIX, v.data);
        break;
    case StateMatrix::Projection:
        glGetFloatv(GL_PROJECTION_MATRIX, v.data);
        break;
    case StateMatrix::Texture:
        glGetFloatv(GL_TEXTURE_MATRIX, v.data);
        break;
    case StateMatrix::ModelviewProjection:
    {
        float m[16], p[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        // column-major: result = P * M
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
            {
                // Row r of P times column c of M. Element 13, for c = 3 and r = 1, sums p[k * 4 +
                // 1] * m[12 + k] over k.
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += p[k * 4 + r] * m[c * 4 + k];
                v.data[c * 4 + r] = sum;
            }
        break;
    }
    }
    return Store(name, v);
}

bool Program::SetSampler(const std::string& name, int unit)
{
    Value v;
    // Makes Send pass the texture unit as an integer, whatever the uniform's type.
    v.kind = -1;
    v.sampler = unit;
    return Store(name, v);
}

void Program::ApplyAll(unsigned int glProgram)
{
    for (auto& [name, value] : values_)
        Apply(glProgram, name, value);
}

void Program::Apply(unsigned int glProgram, const std::string& name, const Value& value)
{
    // Location, type and last value are cached for the solo program only; a paired program is
    // queried on every call.
    if (glProgram && glProgram == solo_)
    {
        // A name is looked up once. A location of -1 is remembered too, so unused names cost no
        // further OpenGL calls.
        auto [it, made] = soloUniforms_.try_emplace(name);
        Uniform& uniform = it->second;
        if (made)
        {
            uniform.location = glGetUniformLocation(glProgram, name.c_str());
            if (uniform.location >= 0)
                uniform.type = UniformType(glProgram, name, uniform.size);
        }
        if (uniform.location < 0)
            return; // declared but not used by the compiled code
        // Compares raw bytes, so values that differ only in unused bytes are sent again, which is
        // harmless.
        if (uniform.sent && std::memcmp(&uniform.value, &value, sizeof value) == 0)
            return;
        Send(glProgram, uniform.location, uniform.type, value);
        uniform.value = value;
        uniform.sent = true;
        return;
    }
    GLint location = glGetUniformLocation(glProgram, name.c_str());
    if (location < 0)
        return; // declared but not used by the compiled code
    GLint size = 1;
    GLenum type = UniformType(glProgram, name, size);
    Send(glProgram, location, type, value);
}

// Chooses the OpenGL call by the uniform's declared type, not by which setter was used. The
// glProgramUniform calls name their program, so it need not be the one in use.
void Program::Send(unsigned int glProgram, int location, unsigned int type, const Value& value)
{
    if (value.kind == -1)
    {
        glProgramUniform1i(glProgram, location, value.sampler);
        return;
    }
    const float* d = value.data;
    switch (type)
    {
    case GL_FLOAT:
        glProgramUniform1fv(glProgram, location, value.kind > 1 ? value.kind : 1, d);
        break;
    case GL_FLOAT_VEC2:
        glProgramUniform2fv(glProgram, location, value.kind >= 4 ? value.kind / 2 : 1, d);
        break;
    case GL_FLOAT_VEC3:
        // The count is in whole vectors: 3 floats give one vec3, and 16 give five with the last
        // float unused.
        glProgramUniform3fv(glProgram, location, value.kind >= 6 ? value.kind / 3 : 1, d);
        break;
    case GL_FLOAT_VEC4:
        glProgramUniform4fv(glProgram, location, value.kind >= 8 ? value.kind / 4 : 1, d);
        break;
    case GL_FLOAT_MAT4:
        // Reads all 16 floats whatever kind says.
        glProgramUniformMatrix4fv(glProgram, location, 1, GL_FALSE, d);
        break;
    case GL_FLOAT_MAT3:
    {
        // Takes the upper left 3x3 of a column-major 4x4 matrix, skipping the fourth element of
        // each column; the value is expected in 4x4 layout.
        float m[9] = {d[0], d[1], d[2], d[4], d[5], d[6], d[8], d[9], d[10]};
        glProgramUniformMatrix3fv(glProgram, location, 1, GL_FALSE, m);
        break;
    }
    case GL_INT:
    case GL_BOOL:
        glProgramUniform1i(glProgram, location, static_cast<GLint>(d[0]));
        break;
    // Types not listed, and type 0 from UniformType, are left unset without an error.
    default:
        break;
    }
}

// Stores only a pointer, so the caller must keep the program alive while it is bound. The other
// stage stays bound and is paired with the new program.
void BindProgram(Program& program)
{
    if (program.IsFragment())
        tBinding.fragment = &program;
    else
        tBinding.vertex = &program;
    Binding::Activate();
}

// Every profile that is not a fragment one clears the vertex slot. A program left in the other
// slot then runs alone.
void UnbindProgram(Profile profile)
{
    if (IsFragmentProfile(profile))
        tBinding.fragment = nullptr;
    else
        tBinding.vertex = nullptr;
    Binding::Activate();
}

// Null when this thread has nothing bound for that stage.
Program* GetBoundProgram(bool fragment)
{
    return fragment ? tBinding.fragment : tBinding.vertex;
}

unsigned int GetActiveProgramObject()
{
    return tBinding.active;
}

} // namespace Cg
