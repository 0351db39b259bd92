#pragma once

#include <memory>
#include <mutex>

#include "GPU/Common/Vector2DI.h"

namespace PlatformGL
{
class GLContext;
}

namespace GPU
{
class Renderer;
class Texture2DOGL;

// Textures that a thread other than the renderer's (a source's worker) fills and the renderer
// draws with: a context of its own sharing objects with the renderer's main context, made
// current on the calling thread for each call (the thread's own context is put back after it),
// under a lock of its own, so any thread may use it, one at a time. Pixels go in as BGRA into 2D
// textures of unsized format (a plain copy on Mesa), and every call has finished on the GPU when
// it returns, so the renderer's next draw sees the new picture.
class WorkerTextures
{
public:
    // Null when the renderer is not an OpenGL one or the context cannot be made.
    static std::unique_ptr<WorkerTextures> Create(Renderer& renderer);
    ~WorkerTextures();
    WorkerTextures(const WorkerTextures&) = delete;
    WorkerTextures& operator=(const WorkerTextures&) = delete;

    Renderer& GetRenderer() const { return renderer_; }
    // A new texture of the size wrapped as an engine texture (owned by the caller, the GL name
    // by this object until DeleteTexture); null when it cannot be made.
    Texture2DOGL* MakeTexture(const Vector2DI& size, unsigned int& name);
    // The pixels (rows top first, `rowBytes` apart) into the texture; false when the size is not
    // the texture's or the upload fails.
    bool Upload(unsigned int name, const unsigned char* pixels, int width, int height, int rowBytes);
    void DeleteTexture(unsigned int name);

private:
    WorkerTextures(Renderer& renderer, std::unique_ptr<PlatformGL::GLContext> context);
    // Runs `work` with the context current; false when it cannot be made current.
    template <class Work> bool run(Work&& work);

    Renderer& renderer_;
    std::unique_ptr<PlatformGL::GLContext> context_;
    std::mutex mutex_;
};

} // namespace GPU
