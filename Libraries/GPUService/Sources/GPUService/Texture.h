#pragma once

#include <cstdint>
#include <string>

#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector3DI.h"
#include "GPUService/GPUObject.h"

class ZelBitmap;

namespace GPU
{

class Renderer;
class TextureImpl;

enum TextureType : int32_t
{
    TT_1D = 1,
    TT_2D = 2,
    TT_3D = 3,
    TT_CubeMap = 4
};

enum TextureColorFormat : int32_t
{
    TCF_None = 0,
    TCF_Alpha8 = 1,
    TCF_RGB32 = 2,
    TCF_RGBA32 = 3,
    TCF_YCbCr422 = 4,
    TCF_YUV_5 = 5,
    TCF_YUV_6 = 6,
    TCF_DXT1 = 7,
    TCF_DXT3 = 8,
    TCF_DXT5 = 9
};

enum TextureFlags : uint32_t
{
    TF_PowerOfTwo = 0x02,
    TF_BottomUp = 0x04,
    TF_ForeignName = 0x08,
    TF_CopyPixels = 0x10, // upload without reading the bitmap's memory later
    TF_FlipRectangle = 0x20,
    TF_TargetFlag = 0x40
};

// A GPU texture: the front object (size, format, flags) over its back-end object.
// Thread: made, updated, bound and destroyed on the thread that draws with its renderer.
class Texture : public Object
{
public:
    ~Texture() override;

    virtual void AddReference() {}
    virtual void ReleaseReference() {}
    virtual bool IsPooledTexture() { return false; }

    TextureImpl* GetImplementation() const { return implementation_; }
    Renderer& GetRenderer() const { return *renderer_; }
    TextureType GetType() const { return type_; }
    TextureColorFormat GetColorFormat() const { return colorFormat_; }
    uint32_t GetFlags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }

protected:
    Texture(Renderer& renderer, TextureType type, uint32_t flags);

    TextureImpl* implementation_ = nullptr;
    Renderer* renderer_;
    TextureType type_;
    TextureColorFormat colorFormat_ = TCF_None;
    uint32_t flags_;
};

class Texture2D : public Texture
{
public:
    const Vector2DI& GetSize() const { return size_; }
    void setPot();

    // Where 2D textures of any size live: in 2D textures (the default, and the cheaper to sample
    // on a software rasteriser) or, on a GL without non-power-of-two 2D textures, in rectangle
    // textures. Process-wide: every context of the process runs on the same GL. Shaders reach
    // either through the prelude's NPOT sampler macros, in pixel coordinates.
    static void SetRectangleStorage(bool rectangle);
    static bool UsesRectangleStorage();

protected:
    Texture2D(Renderer& renderer, uint32_t flags) : Texture(renderer, TT_2D, flags) {}
    // The constructors' common start: takes the size and format and sets the power-of-two flag;
    // false (status GPU_ERR_CREATION) for an empty size or a missing back-end object.
    bool Prepare(const Vector2DI& size, TextureColorFormat format);
    Vector2DI size_;
};

class Texture3D : public Texture
{
public:
    const Vector3DI& GetSize() const { return size_; }
    void setPot();

protected:
    Texture3D(Renderer& renderer, uint32_t flags) : Texture(renderer, TT_3D, flags) {}
    Vector3DI size_;
};

// Intrusive pointers own a texture only when it counts references (the pool's textures).
void intrusive_ptr_add_ref(Texture2D* texture);
void intrusive_ptr_release(Texture2D* texture);

} // namespace GPU
