/*
 * Expands one list of OpenGL functions into matching pieces of code: a table of function pointers,
 * the loader's lookups and a set of inline wrappers. A call such as gl::Enable(GL_BLEND) first
 * reaches RecordGLCall and then the pointer stored in the process-wide table. LoadGLApi has to
 * have filled that table by then, since the wrappers call straight through the pointers. As in
 * plain OpenGL, the calls act on the context that is current in the calling thread.
 */
#pragma once

// The OpenGL entry points the mapping renderer uses, loaded once per process through EGL. Every call
// goes through the inline wrappers of namespace TQ::GPU::gl, which report the call's name to an
// installed recorder first: tests count the calls the renderer makes without a driver of their own.

#define GL_GLEXT_PROTOTYPES 0
#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>

// Each entry gives the return type, the name without its gl prefix, the parameter list and the
// argument list. The name is spelled once and serves as table member, wrapper name and, with "gl"
// in front, as lookup string and recorded name. The parentheses keep the commas of a list inside
// one macro argument and let the list stand directly after a function name. The argument list must
// repeat the parameter names in the same order, because it is what the wrapper passes on. A new
// function needs only an entry here, but if its name cannot be resolved, LoadGLApi returns false
// for the whole table.
#define TQ_GL_FUNCTIONS(X)                                                                                   \
    X(GLenum, GetError, (), ())                                                                              \
    X(void, GetIntegerv, (GLenum p, GLint * v), (p, v))                                                      \
    X(const GLubyte*, GetString, (GLenum p), (p))                                                            \
    X(void, Enable, (GLenum c), (c))                                                                         \
    X(void, Disable, (GLenum c), (c))                                                                        \
    X(void, BlendEquation, (GLenum m), (m))                                                                  \
    X(void, BlendFunc, (GLenum s, GLenum d), (s, d))                                                         \
    X(void, BlendFuncSeparate, (GLenum s, GLenum d, GLenum sa, GLenum da), (s, d, sa, da))                   \
    X(void, PolygonMode, (GLenum f, GLenum m), (f, m))                                                       \
    X(void, CullFace, (GLenum m), (m))                                                                       \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                          \
    X(void, ClearDepth, (GLdouble d), (d))                                                                   \
    X(void, Clear, (GLbitfield m), (m))                                                                      \
    X(void, UseProgram, (GLuint p), (p))                                                                     \
    X(void, BindFramebuffer, (GLenum t, GLuint f), (t, f))                                                   \
    X(void, DrawBuffers, (GLsizei n, const GLenum* b), (n, b))                                               \
    X(void, ActiveTexture, (GLenum t), (t))                                                                  \
    X(void, BindTexture, (GLenum t, GLuint n), (t, n))                                                       \
    X(void, TexParameteri, (GLenum t, GLenum p, GLint v), (t, p, v))                                         \
    X(void, TexParameterf, (GLenum t, GLenum p, GLfloat v), (t, p, v))                                       \
    X(void, GetTexParameteriv, (GLenum t, GLenum p, GLint * v), (t, p, v))                                   \
    X(void, GenTextures, (GLsizei n, GLuint * t), (n, t))                                                    \
    X(void, DeleteTextures, (GLsizei n, const GLuint* t), (n, t))                                            \
    X(void, TexImage2D,                                                                                      \
      (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty, const void* p),       \
      (t, l, i, w, h, b, f, ty, p))                                                                          \
    X(void, TexSubImage2D,                                                                                   \
      (GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum ty, const void* p),       \
      (t, l, x, y, w, h, f, ty, p))                                                                          \
    X(void, PixelStorei, (GLenum p, GLint v), (p, v))                                                        \
    X(void, GenerateMipmap, (GLenum t), (t))                                                                 \
    X(void, GenRenderbuffers, (GLsizei n, GLuint * r), (n, r))                                               \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* r), (n, r))                                       \
    X(void, BindRenderbuffer, (GLenum t, GLuint r), (t, r))                                                  \
    X(void, RenderbufferStorage, (GLenum t, GLenum f, GLsizei w, GLsizei h), (t, f, w, h))                   \
    X(void, RenderbufferStorageMultisample, (GLenum t, GLsizei s, GLenum f, GLsizei w, GLsizei h),           \
      (t, s, f, w, h))                                                                                       \
    X(void, GenFramebuffers, (GLsizei n, GLuint * f), (n, f))                                                \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* f), (n, f))                                        \
    X(void, FramebufferRenderbuffer, (GLenum t, GLenum a, GLenum rt, GLuint r), (t, a, rt, r))               \
    X(void, FramebufferTexture2D, (GLenum t, GLenum a, GLenum tt, GLuint tx, GLint l), (t, a, tt, tx, l))    \
    X(GLenum, CheckFramebufferStatus, (GLenum t), (t))                                                       \
    X(void, BlitFramebuffer,                                                                                 \
      (GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield m, GLenum fl),     \
      (a, b, c, d, e, f, g, h, m, fl))                                                                       \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p),               \
      (x, y, w, h, f, t, p))                                                                                 \
    X(void, ReadBuffer, (GLenum b), (b))                                                                     \
    X(void, Finish, (), ())                                                                                  \
    X(void, GenBuffers, (GLsizei n, GLuint * b), (n, b))                                                     \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* b), (n, b))                                             \
    X(void, BindBuffer, (GLenum t, GLuint b), (t, b))                                                        \
    X(void, BufferData, (GLenum t, GLsizeiptr s, const void* d, GLenum u), (t, s, d, u))                     \
    X(void, BufferSubData, (GLenum t, GLintptr o, GLsizeiptr s, const void* d), (t, o, s, d))                \
    X(void, GenVertexArrays, (GLsizei n, GLuint * a), (n, a))                                                \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* a), (n, a))                                        \
    X(void, BindVertexArray, (GLuint a), (a))                                                                \
    X(void, EnableVertexAttribArray, (GLuint i), (i))                                                        \
    X(void, VertexAttribPointer, (GLuint i, GLint s, GLenum t, GLboolean n, GLsizei st, const void* p),      \
      (i, s, t, n, st, p))                                                                                   \
    X(void, DrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c))                                           \
    X(void, DrawElements, (GLenum m, GLsizei c, GLenum t, const void* i), (m, c, t, i))                      \
    X(void, DrawRangeElements, (GLenum m, GLuint s, GLuint e, GLsizei c, GLenum t, const void* i),           \
      (m, s, e, c, t, i))                                                                                    \
    X(GLint, GetAttribLocation, (GLuint p, const GLchar* n), (p, n))                                         \
    X(GLuint, CreateShader, (GLenum t), (t))                                                                 \
    X(void, ShaderSource, (GLuint s, GLsizei c, const GLchar* const* t, const GLint* l), (s, c, t, l))       \
    X(void, CompileShader, (GLuint s), (s))                                                                  \
    X(void, GetShaderiv, (GLuint s, GLenum p, GLint * v), (s, p, v))                                         \
    X(void, GetShaderInfoLog, (GLuint s, GLsizei m, GLsizei * l, GLchar * t), (s, m, l, t))                  \
    X(void, DeleteShader, (GLuint s), (s))                                                                   \
    X(GLuint, CreateProgram, (), ())                                                                         \
    X(void, AttachShader, (GLuint p, GLuint s), (p, s))                                                      \
    X(void, LinkProgram, (GLuint p), (p))                                                                    \
    X(void, ValidateProgram, (GLuint p), (p))                                                                \
    X(void, GetProgramiv, (GLuint p, GLenum n, GLint * v), (p, n, v))                                        \
    X(void, GetProgramInfoLog, (GLuint p, GLsizei m, GLsizei * l, GLchar * t), (p, m, l, t))                 \
    X(void, DeleteProgram, (GLuint p), (p))                                                                  \
    X(void, GetActiveUniform,                                                                                \
      (GLuint p, GLuint i, GLsizei m, GLsizei * l, GLint * s, GLenum * t, GLchar * n),                       \
      (p, i, m, l, s, t, n))                                                                                 \
    X(GLint, GetUniformLocation, (GLuint p, const GLchar* n), (p, n))                                        \
    X(void, Uniform1i, (GLint l, GLint v), (l, v))                                                           \
    X(void, Uniform1f, (GLint l, GLfloat v), (l, v))                                                         \
    X(void, Uniform2f, (GLint l, GLfloat a, GLfloat b), (l, a, b))                                           \
    X(void, Uniform3f, (GLint l, GLfloat a, GLfloat b, GLfloat c), (l, a, b, c))                             \
    X(void, Uniform4f, (GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (l, a, b, c, d))               \
    X(void, UniformMatrix4fv, (GLint l, GLsizei c, GLboolean t, const GLfloat* v), (l, c, t, v))

namespace TQ::GPU
{

// One pointer per listed function, plus a flag for the table as a whole. Loading goes on after a
// missing name, so a single non-null pointer does not show that the table is complete; loaded
// does. eglGetProcAddress may return an address even for a function the current context does not
// support, so loaded means that every name was resolved, not that every call will work.
struct GLApi
{
// Turns an entry into a member that starts as null: the one for Enable becomes
// void(*Enable)(GLenum c) = nullptr. The argument list is not used here. The macro is undefined
// right after its use, so its name does not reach the files that include this header.
#define TQ_GL_POINTER(ret, name, params, args) ret(*name) params = nullptr;
    // The order of the list becomes the order of the members. Inserting an entry moves the later
    // ones, so all code that includes this header has to be rebuilt together.
    TQ_GL_FUNCTIONS(TQ_GL_POINTER)
#undef TQ_GL_POINTER
    bool loaded = false;
};

// Loads the entry points (once); false when one is missing. Needs a current context on some
// implementations, so the renderer calls it after making its first context current.
bool LoadGLApi();
// Hands out the one table itself, not a copy: a write through the reference changes what later
// wrapper calls do. It loads nothing, so the pointers are still null if LoadGLApi has not run. The
// table is a static object, so the reference can be kept.
GLApi& GetGLApi();

// The recorder sees the name of every call ("glEnable") before it is made; an empty one records
// nothing. Returns the previous recorder.
using GLCallRecorder = std::function<void(const char* name)>;
// There is one recorder for the whole process, whichever context the calls go to. Passing the
// returned recorder back in restores the earlier state, so a temporary recorder can be nested
// inside another. The installed function is kept until the next replacement, so anything it
// captures by reference must live at least that long.
GLCallRecorder SetGLCallRecorder(GLCallRecorder recorder);
// The wrappers pass a string literal, so a recorder may keep the pointer without copying the text.
// A recorder that itself calls a gl wrapper comes back here and recurses unless it stops itself.
void RecordGLCall(const char* name);

// The name of an OpenGL error code ("GL_INVALID_ENUM"), for log lines.
const char* GLErrorString(GLenum error);

namespace gl
{
// For Enable this defines a function taking GLenum c that calls RecordGLCall("glEnable") and then
// GetGLApi().Enable(c). The return is valid for void functions too, because C++ lets a void
// function return a void expression, so one macro serves both kinds. Recording comes first, so a
// call that never returns from the driver is still the last name the recorder saw.
#define TQ_GL_WRAPPER(ret, name, params, args)                                                               \
    inline ret name params                                                                                   \
    {                                                                                                        \
        RecordGLCall("gl" #name);                                                                            \
        return GetGLApi().name args;                                                                         \
    }
// The wrappers are defined in the header, and inline lets several source files include it without
// duplicate definitions at link time. The nested namespace keeps short names such as Clear, Finish
// and Enable out of the rest of TQ::GPU.
TQ_GL_FUNCTIONS(TQ_GL_WRAPPER)
#undef TQ_GL_WRAPPER
} // namespace gl

} // namespace TQ::GPU
