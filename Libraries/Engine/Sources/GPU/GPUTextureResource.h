#pragma once

#include <cstdint>

#include "Framework/Path.h"
#include "GPU/Common/Vector3DI.h"

class VisualSource;
namespace GPU
{
class Renderer;
class Texture;
} // namespace GPU

// One image file shared as a texture: the file opened as a visual source (kept across engine
// runs) and the texture made from its picture (2: a 2D texture, 3: a 3D texture of `size`).
// The count starts at 1 (the pool's); a user that keeps the resource adds 1 to `referenceCount`
// itself and later calls Release. Thread: the engine thread; the count is a plain integer.
class GPUTextureResource
{
public:
    GPUTextureResource() = default;
    ~GPUTextureResource();
    GPUTextureResource(const GPUTextureResource&) = delete;
    GPUTextureResource& operator=(const GPUTextureResource&) = delete;

    // Opens the file at its own size and starts it; false when no source handler opens it.
    bool Init(const Path& path, int kind, const GPU::Vector3DI& size);
    bool CreateGPUResource(GPU::Renderer& renderer);
    // The texture, made on first request (null, logged, when that fails; the next call retries).
    GPU::Texture* GetTexture(GPU::Renderer& renderer);
    void ReleaseGPUResource();
    // Drops one reference; the last one destroys and deletes the resource. The remaining count.
    int Release();
    void Destroy();

    VisualSource* GetSource() const { return source; }
    const Path& GetPath() const { return path; }
    int GetKind() const { return kind; }
    const GPU::Vector3DI& GetSize() const { return size; }

    GPU::Texture* texture = nullptr;
    VisualSource* source = nullptr;
    Path path;
    int32_t kind = 0;
    GPU::Vector3DI size;
    int32_t referenceCount = 1;
};
