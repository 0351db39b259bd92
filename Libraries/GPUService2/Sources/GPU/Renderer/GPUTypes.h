#pragma once

#include "GPU/Common/Matrix4x4.h"
#include "GPU/Common/TransformationMatrix.h"
#include "GPU/Common/Vector4DF.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TQ::GPU
{

using ::GPU::Matrix4x4;
using ::GPU::TransformationMatrix;
using ::GPU::Vector4DF;

// Result codes of the renderer and its objects.
constexpr int GPU_OK = 0;
constexpr int GPU_FAILED = -3;
constexpr int GPU_WRONG_API = -10;

// A rectangle in pixels with its origin at the top-left corner of the render target.
struct GPURect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const GPURect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const GPURect& o) const { return !(*this == o); }
};

enum ZEL_GPU_FORMAT : uint32_t
{
    ZEL_GPU_FORMAT_NONE = 0,
    ZEL_GPU_FORMAT_FLOAT4 = 1,
    ZEL_GPU_FORMAT_FLOAT3 = 2,
    ZEL_GPU_FORMAT_FLOAT2 = 3,
    ZEL_GPU_FORMAT_RGBA8 = 4,
    ZEL_GPU_FORMAT_D24S8 = 5,
    ZEL_GPU_FORMAT_D32 = 6,
    ZEL_GPU_FORMAT_D16 = 7,
};

// Components and bytes per component of a format; values above 7 have none.
unsigned int FormatComponents(uint32_t format);
unsigned int FormatBytesPerComponent(uint32_t format);

enum ZEL_GPU_RESOURCE : uint32_t
{
    ZEL_GPU_RESOURCE_OTHER = 0,
    ZEL_GPU_RESOURCE_TEXTURE1D = 1,
    ZEL_GPU_RESOURCE_TEXTURE2D = 2,
    ZEL_GPU_RESOURCE_TEXTURE3D = 3,
};

struct ZEL_GPU_DESC_TEXTURE
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Format = ZEL_GPU_FORMAT_RGBA8;
    uint8_t Dynamic = 0;
    uint8_t MipMapped = 0;
    uint8_t MultiSampled = 0;
    uint8_t RenderTarget = 0; // set by the library
};

// Pixels in rows of RowPitch bytes (0 or less than a row: tightly packed).
struct ZEL_GPU_DESC_TEXTURE_DATA
{
    uint32_t RowPitch = 0;
    const void* pData = nullptr;
};

struct ZEL_GPU_DESC_VERTEXBUFFER
{
    uint32_t VertexCount = 0;
    uint32_t Dynamic = 0; // low byte: updated often
};

struct ZEL_GPU_DESC_INDEXBUFFER
{
    uint32_t IndexCount = 0;
    uint32_t Dynamic = 0;
    uint32_t IndexFormat = 2; // 2: 16-bit indices, anything else 32-bit
};

struct INPUT_LAYOUT_DESC
{
    std::string SemanticName;
    uint32_t SemanticIndex = 0;
    uint32_t Format = ZEL_GPU_FORMAT_NONE;
};

struct ZEL_GPU_DESC_BLEND
{
    uint32_t BlendOp = 0;       // 0 add, 1 subtract, 2 reverse subtract, 3 min, 4 max
    uint32_t SrcBlend = 2;      // factors 1..8: zero, one, other colour, 1 - other colour, src alpha,
    uint32_t DestBlend = 1;     // 1 - src alpha, dst alpha, 1 - dst alpha
    uint32_t SrcBlendAlpha = 0; // 0: alpha uses SrcBlend/DestBlend
    uint32_t DestBlendAlpha = 0;
};

struct ZEL_GPU_DESC_DEPTH_STENCIL
{
    uint8_t DepthEnable = 0;
};

struct ZEL_GPU_DESC_RASTERIZER
{
    uint32_t FillMode = 0; // 0 solid, 1 wireframe
    uint32_t CullMode = 0; // 0 none, 1 front, 2 back
    uint32_t DepthClip = 1;
};

struct ZEL_GPU_DESC_SAMPLER
{
    uint32_t Filter = 0;   // 0, 1, 4, 5, 16, 17, 20, 21, 85 (anisotropic)
    uint32_t AddressU = 1; // 1 wrap, 2 clamp, 3 mirror
    uint32_t AddressV = 1;
    uint32_t AddressW = 1;
    // 0 or more: a mip-mapped texture is read from that level alone, bilinearly (no level of
    // detail worked out per pixel); its last level where it has fewer.
    int32_t Level = -1;
};

struct ZEL_GPU_DESC_RENDERER
{
    int32_t adapter = -1;
    uint32_t samples = 4;
    uint8_t flagA = 0;
    uint8_t flagB = 1;
    void* sharedContext = nullptr; // a PlatformGL::GLContext to share objects with, or null
    uint8_t lastFlag = 1;
};

// Clear flags.
constexpr unsigned long CLEAR_COLOR = 0x1;
constexpr unsigned long CLEAR_DEPTH = 0x2;
constexpr unsigned long CLEAR_STENCIL = 0x4;

} // namespace TQ::GPU
