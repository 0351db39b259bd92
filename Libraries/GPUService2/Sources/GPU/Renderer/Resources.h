#pragma once

#include "GPU/Renderer/GPUObject.h"
#include "GPU/Renderer/GPUTypes.h"

#include <algorithm>

namespace TQ::GPU
{

class Renderer;
class SamplerState;

// What a texture's memory counts: components x bytes of the format x width x height, times the
// sample count when multisampled, plus every mip level (each side halves, 1 below 4) when mip-mapped.
uint32_t TextureMemorySize(const ZEL_GPU_DESC_TEXTURE& descriptor, uint32_t sampleCount);

// An image resource. The descriptor copy holds the values of creation (sizes cropped to the GPU's
// limits); the memory size is reported to the renderer's statistics.
class Texture : public GPUObject
{
public:
    Texture(SZELGPUAPI api, uint32_t resourceKind) : GPUObject(api), resourceKind_(resourceKind) {}
    ~Texture() override;
    void Destroy() override;

    SamplerState* GetTextureSamplerState() const { return sampler_; }
    void SetTextureSamplerState(SamplerState* sampler);
    // The maximum anisotropy last set on the OpenGL texture (1 as made); samplers set it.
    float GetMaxAnisotropy() const { return maxAnisotropy_; }
    void SetMaxAnisotropy(float value) { maxAnisotropy_ = value; }
    // The first mip level read (0 as made), set by a sampler of one level; every other sampler
    // sets it back to 0.
    int GetBaseLevel() const { return baseLevel_; }
    void SetBaseLevel(int level) { baseLevel_ = level; }
    // The last mip level that holds a picture: the smallest, or the last one GenerateMipLevels made.
    int LastMipLevel() const;
    // Told by its maker: every texel's alpha is 1, so drawing it over anything needs no blending.
    bool IsOpaque() const { return opaque_; }
    void SetOpaque(bool opaque) { opaque_ = opaque; }
    // Makes the mip levels 1 to `last` again from level 0 (all of them unless told), after it was
    // drawn into or uploaded; sampling reads no level below `last` until the next call. Nothing for
    // a texture made without them. On a software renderer each level costs a pass and a wait.
    void GenerateMipLevels(int last = -1);
    // The last mip level a texture drawn at most `scale` texels to a pixel is read from (at least 1).
    static int LastMipLevelFor(float scale);
    // Set by a user that draws the texture smaller than it is (at most `scale` texels to a pixel),
    // for its maker: a texture made again each frame (a live picture) may then be made with mip
    // levels. A maker that asks each frame clears it after reading it.
    // Asked for only above kMipLevelsNeededAbove: up to 2 texels to a pixel each way a bilinear read
    // of level 0 still weighs every texel (at exactly 2 it is the 2 x 2 box average of level 1), so
    // levels made there would cost a pass for the same picture. The 1 % leaves room for the rounding
    // of a footprint measured at a screen's corners.
    static constexpr float kMipLevelsNeededAbove = 2.02f;
    bool MipLevelsWanted() const { return mipScaleWanted_ > kMipLevelsNeededAbove; }
    float MipScaleWanted() const { return mipScaleWanted_; }
    void SetMipLevelsWanted(float scale = kEveryMipLevel)
    {
        mipScaleWanted_ = std::max(mipScaleWanted_, scale);
    }
    void ClearMipLevelsWanted() { mipScaleWanted_ = 0.0f; }
    static constexpr float kEveryMipLevel = 1e30f;
    // For a shell of a texture its owner samples as well: KeepOwnerSampling notes the filters,
    // wraps and first and last levels the owner gave it, RestoreOwnerSampling sets them again (and the
    // anisotropy to 1, as the owner's textures are made) once this renderer's draws are done, and forgets
    // what this renderer applied, so that its next draw sets its own sampler again.
    void KeepOwnerSampling();
    void RestoreOwnerSampling();

    uint32_t GetResourceKind() const { return resourceKind_; }
    const ZEL_GPU_DESC_TEXTURE& GetDescriptor() const { return descriptor_; }
    uint32_t GetMemorySize() const { return memorySize_; }
    // The OpenGL name and target the renderer binds and attaches.
    uint32_t GetOGLName() const { return name_; }
    uint32_t GetOGLTarget() const { return target_; }

    void internal_memory_Add();
    void internal_memory_Remove();

protected:
    SamplerState* sampler_ = nullptr;
    float maxAnisotropy_ = 1.0f;
    int baseLevel_ = 0;
    bool opaque_ = false;
    int lastLevelMade_ = -1; // -1: every level
    float mipScaleWanted_ = 0.0f;
    bool ownerSamplingKept_ = false;
    int ownerSampling_[6] = {}; // min and mag filters, wraps S and T, the first and last levels read
    uint32_t resourceKind_;
    ZEL_GPU_DESC_TEXTURE descriptor_{};
    Renderer* renderer_ = nullptr; // referenced
    uint32_t memorySize_ = 0;
    bool memoryCounted_ = false;
    uint32_t name_ = 0;
    uint32_t target_ = 0;
    bool ownsName_ = true;

    void setRenderer(Renderer* renderer);
    // Makes the OpenGL texture; sizes of 0 are refused, sizes above the GPU's limit cropped.
    int createOGLStorage(ZEL_GPU_DESC_TEXTURE& descriptor, const ZEL_GPU_DESC_TEXTURE_DATA* data,
                         uint32_t target);
};

class Texture2D : public Texture
{
public:
    explicit Texture2D(SZELGPUAPI api) : Texture(api, ZEL_GPU_RESOURCE_TEXTURE2D) {}

    int create(Renderer* renderer, ZEL_GPU_DESC_TEXTURE& descriptor, const ZEL_GPU_DESC_TEXTURE_DATA* data);
    int createOGL(Renderer* renderer, ZEL_GPU_DESC_TEXTURE& descriptor, const ZEL_GPU_DESC_TEXTURE_DATA* data,
                  uint32_t target);
    // Wraps a texture made elsewhere; its name is never deleted here.
    int createOGLTextureShell(Renderer* renderer, ZEL_GPU_DESC_TEXTURE& descriptor, uint32_t name,
                              uint32_t target);
};

class RenderTarget2D : public Texture2D
{
public:
    explicit RenderTarget2D(SZELGPUAPI api) : Texture2D(api) {}
    ~RenderTarget2D() override;
    void Destroy() override;
    int createRenderTarget(Renderer* renderer, ZEL_GPU_DESC_TEXTURE& descriptor);
};

class DepthBuffer : public GPUObject
{
public:
    explicit DepthBuffer(SZELGPUAPI api) : GPUObject(api) {}
    ~DepthBuffer() override;
    void Destroy() override;
    int createDepthBuffer(Renderer* renderer, ZEL_GPU_DESC_TEXTURE& descriptor);

    const ZEL_GPU_DESC_TEXTURE& GetDescriptor() const { return descriptor_; }
    uint32_t GetMemorySize() const { return memorySize_; }
    uint32_t GetOGLName() const { return name_; }
    void internal_memory_Add();

private:
    ZEL_GPU_DESC_TEXTURE descriptor_{0, 0, 0, 0, 0, 0, 0};
    Renderer* renderer_ = nullptr; // referenced
    uint32_t memorySize_ = 0;
    bool memoryCounted_ = false;
    uint32_t name_ = 0;
};

// Colour targets and a depth buffer bound together. Holds no references: the renderer's cache drops
// the object when one of its attachments is destroyed.
class OGLFBO : public GPUObject
{
public:
    OGLFBO(uint32_t count, Texture2D* const* targets, DepthBuffer* depth);
    ~OGLFBO() override;
    void Destroy() override;
    int Create();

    bool Matches(uint32_t count, Texture2D* const* targets, DepthBuffer* depth) const;
    bool Uses(const void* attachment) const;
    uint32_t GetName() const { return name_; }
    uint32_t GetCount() const { return count_; }

private:
    uint32_t count_ = 0;
    Texture2D* targets_[4] = {};
    DepthBuffer* depth_ = nullptr;
    uint32_t name_ = 0;
};

} // namespace TQ::GPU
