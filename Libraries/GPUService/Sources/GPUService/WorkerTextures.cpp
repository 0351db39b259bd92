/*
 * Makes, fills and deletes textures from threads other than the drawing one, through a second GL
 * context that shares objects with the renderer's main context. Public calls check their
 * arguments, then pass their GL work to run, which takes the lock, switches context, waits for the
 * GPU and switches back. A texture is known by its GL name between calls; the wrapper object that
 * MakeTexture returns is for the renderer.
 */
#include "GPUService/WorkerTextures.h"

#include "GL/GLContext.h"
#include "GPUService/OGL/GLHeaders.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/Texture2DOGL.h"

namespace GPU
{

std::unique_ptr<WorkerTextures> WorkerTextures::Create(Renderer& renderer)
{
    auto* gl = dynamic_cast<RendererOGL*>(&renderer);
    if (!gl || !gl->GetMainContext())
        return nullptr;
    // Passing the main context is what shares the texture names; without it the renderer could not
    // draw what is made here.
    std::unique_ptr<PlatformGL::GLContext> context =
        PlatformGL::GLContext::Create(16, 16, gl->GetMainContext(), 0);
    if (!context)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<WorkerTextures>(new WorkerTextures(renderer, std::move(context)));
}

WorkerTextures::WorkerTextures(Renderer& renderer, std::unique_ptr<PlatformGL::GLContext> context)
    : renderer_(renderer), context_(std::move(context))
{
}

// Defined here because the header merely declares GLContext, and unique_ptr needs the complete
// type to delete it.
WorkerTextures::~WorkerTextures() = default;

template <class Work> bool WorkerTextures::run(Work&& work)
{
    // The mutex is not recursive: work must not call back into MakeTexture, Upload or
    // DeleteTexture, or the thread would lock itself out.
    std::lock_guard<std::mutex> lock(mutex_);
    PlatformGL::GLContext* previous = PlatformGL::GLContext::GetCurrent();
    if (!context_->MakeCurrent())
        return false;
    const bool done = work();
    // The renderer draws from its own context: the texture must be complete before that.
    glFinish();
    if (previous)
        previous->MakeCurrent();
    else
        PlatformGL::GLContext::ClearCurrent();
    return done;
}

Texture2DOGL* WorkerTextures::MakeTexture(const Vector2DI& size, unsigned int& name)
{
    name = 0;
    if (size.x <= 0 || size.y <= 0)
        return nullptr;
    // Stays null when run cannot make the context current or the work fails, so the result of run
    // need not be looked at.
    Texture2DOGL* texture = nullptr;
    run(
        [&]
        {
            GLuint made = 0;
            glGenTextures(1, &made);
            if (!made)
                return false;
            glBindTexture(GL_TEXTURE_2D, made);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            // Unsized, with BGRA data: stored as BGRA, so every upload is a plain copy.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            if (glGetError() != GL_NO_ERROR)
            {
                glDeleteTextures(1, &made);
                return false;
            }
            // The wrapper does not own the GL name, so the failure path below has to delete both,
            // the wrapper first and then the name.
            texture = Texture2DOGL::Create(renderer_, made, size, TCF_RGBA32, 0, L"WorkerTexture");
            if (texture && texture->GetStatus() != 0)
            {
                delete texture;
                texture = nullptr;
            }
            if (!texture)
            {
                glDeleteTextures(1, &made);
                return false;
            }
            name = made;
            return true;
        });
    return texture;
}

bool WorkerTextures::Upload(unsigned int name, const unsigned char* pixels, int width, int height,
                            int rowBytes)
{
    // Rows must hold at least width pixels of 4 bytes and be a whole number of pixels apart, since
    // GL takes the row length in pixels.
    if (!name || !pixels || width <= 0 || height <= 0 || rowBytes < width * 4 || rowBytes % 4 != 0)
        return false;
    return run(
        [&]
        {
            GLint w = 0, h = 0;
            glBindTexture(GL_TEXTURE_2D, name);
            // Asks GL for the real size: glTexSubImage2D would accept a smaller picture and
            // replace just one corner of the texture.
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            bool done = w == width && h == height;
            if (done)
            {
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                // For a width of 100 and 448 bytes per row this is 112, so GL skips 12 pixels
                // after each row.
                glPixelStorei(GL_UNPACK_ROW_LENGTH, rowBytes / 4);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                                pixels);
                // Unpack state stays with the context, so it goes back to the default of tightly
                // packed rows.
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                done = glGetError() == GL_NO_ERROR;
            }
            glBindTexture(GL_TEXTURE_2D, 0);
            return done;
        });
}

void WorkerTextures::DeleteTexture(unsigned int name)
{
    // Name 0 is what MakeTexture reports on failure, so it may be passed here and does nothing.
    if (!name)
        return;
    run(
        [&]
        {
            GLuint doomed = name;
            glDeleteTextures(1, &doomed);
            return true;
        });
}

} // namespace GPU
