#pragma once

// Plain data types of the renderer.

#include <cstdint>

namespace GPU
{

enum BlendingFunction : int32_t
{
    BF_Add = 0,
    BF_Subtract = 1,
    BF_ReverseSubtract = 2,
    BF_Min = 3,
    BF_Max = 4
};

enum BlendingSrcFactor : int32_t
{
    BSF_Zero = 0,
    BSF_One = 1,
    BSF_DstColor = 2,
    BSF_OneMinusDstColor = 3,
    BSF_SrcAlpha = 4,
    BSF_OneMinusSrcAlpha = 5,
    BSF_DstAlpha = 6,
    BSF_OneMinusDstAlpha = 7
};

enum BlendingDstFactor : int32_t
{
    BDF_Zero = 0,
    BDF_One = 1,
    BDF_SrcColor = 2,
    BDF_OneMinusSrcColor = 3,
    BDF_SrcAlpha = 4,
    BDF_OneMinusSrcAlpha = 5,
    BDF_DstAlpha = 6,
    BDF_OneMinusDstAlpha = 7
};

enum RenderStateType : int32_t
{
    RST_Blending = 0,
    RST_DepthTest = 1,
    RST_Lighting = 2,
    RST_AlphaTest = 3
};
enum RasterizationMode : int32_t
{
    RM_Fill = 0,
    RM_Line = 1,
    RM_Point = 2
};
// Which faces stay visible.
enum Face : int32_t
{
    F_Front = 0,
    F_Back = 1,
    F_Both = 2
};
enum TransformationMatrixType : int32_t
{
    TMT_Modelview = 0,
    TMT_Projection = 1,
    TMT_ModelviewProjection = 2
};

struct Blending
{
    BlendingFunction function;
    BlendingSrcFactor src;
    BlendingDstFactor dst;
    Blending(BlendingFunction f, BlendingSrcFactor s, BlendingDstFactor d) : function(f), src(s), dst(d) {}
};

struct BlendingSeparate
{
    BlendingFunction function; // of the colour channels
    BlendingSrcFactor colorSrc;
    BlendingDstFactor colorDst;
    BlendingSrcFactor alphaSrc;
    BlendingDstFactor alphaDst;
    BlendingFunction alphaFunction;
    BlendingSeparate(BlendingFunction f, BlendingSrcFactor cs, BlendingDstFactor cd, BlendingSrcFactor as,
                     BlendingDstFactor ad)
        : BlendingSeparate(f, cs, cd, f, as, ad)
    {
    }
    BlendingSeparate(BlendingFunction f, BlendingSrcFactor cs, BlendingDstFactor cd, BlendingFunction af,
                     BlendingSrcFactor as, BlendingDstFactor ad)
        : function(f), colorSrc(cs), colorDst(cd), alphaSrc(as), alphaDst(ad), alphaFunction(af)
    {
    }
};

struct Color
{
    float r, g, b, a;
    Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

struct RendererParameters
{
    bool flag = true; // not read by the OpenGL back-end
    bool waitForVerticalRetrace = false;
    int32_t value = -1; // not read by the OpenGL back-end
    RendererParameters() = default;
};

} // namespace GPU

// Capability record of a renderer, filled once at its initialisation.
struct GPUCapabilities
{
    bool RenderTargetSupport = false;
    uint32_t TextureSizeMax = 0;
    bool NpotTextureSupport = false;   // rectangle textures
    bool Npot2DTextureSupport = false; // 2D textures of any size
    bool VolumeTextureSupport = false;
    uint32_t MultitextureUnits = 0;
    bool MultitextureAddSupport = false;
    bool MultitextureDot3Support = false;
    bool BlendSubtractSupport = false;
    bool BlendMinMaxSupport = false;
    int32_t PixelShaderMinorVersion = 0;
    int32_t PixelShaderMajorVersion = 0;
    int32_t PixelShader20NumInstruction = 0;
    int32_t VertexShaderMinorVersion = 0;
    int32_t VertexShaderMajorVersion = 0;
    int32_t VertexShaderConstantBoolCount = 0;
    int32_t VertexShaderConstantFloatCount = 0;
    int32_t VertexShaderConstantIntCount = 0;
    int32_t PixelShaderConstantBoolCount = 0;
    int32_t PixelShaderConstantFloatCount = 0;
    int32_t PixelShaderConstantIntCount = 0;
    int32_t Reserved = 0;
    // The texture units a draw through a shader program may sample (more than the fixed-function
    // units above on most renderers); 0 where the renderer does not tell.
    uint32_t ShaderTextureUnits = 0;
};
