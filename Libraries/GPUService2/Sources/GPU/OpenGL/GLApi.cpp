/*
 * Holds the process-wide function table and the call recorder, and fills the table once from EGL.
 * LoadGLApi has to run before the first wrapper call, because the table starts out all null.
 */
#include "GPU/OpenGL/GLApi.h"

#include <EGL/egl.h>

#include <mutex>

namespace TQ::GPU
{

namespace
{
GLApi api;
GLCallRecorder recorder;
std::once_flag loadOnce;
} // namespace

bool LoadGLApi()
{
    // The result sticks: a load that found a name missing is not tried again, and later calls
    // return the same false.
    std::call_once(loadOnce,
                   []
                   {
                       bool all = true;
#define TQ_GL_LOAD(ret, name, params, args)                                                                  \
    api.name = reinterpret_cast<ret(*) params>(eglGetProcAddress("gl" #name));                               \
    all = all && api.name != nullptr;
                       TQ_GL_FUNCTIONS(TQ_GL_LOAD)
#undef TQ_GL_LOAD
                       api.loaded = all;
                   });
    return api.loaded;
}

GLApi& GetGLApi()
{
    return api;
}

GLCallRecorder SetGLCallRecorder(GLCallRecorder next)
{
    GLCallRecorder previous = std::move(recorder);
    recorder = std::move(next);
    return previous;
}

void RecordGLCall(const char* name)
{
    // An empty std::function throws when called, so it is tested first.
    if (recorder)
        recorder(name);
}

const char* GLErrorString(GLenum error)
{
    switch (error)
    {
    case GL_NO_ERROR:
        return "no error";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "unknown OpenGL error";
    }
}

} // namespace TQ::GPU
