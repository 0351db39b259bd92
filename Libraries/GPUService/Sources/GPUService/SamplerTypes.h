/*
 * Describes how a texture is sampled as small values: a wrap mode for each of three axes, a filter
 * for min and for mag, and, separately for colour and alpha, a function with three arguments. The
 * enums have fixed 32-bit storage and written-out values, so inserting or reordering names cannot
 * silently renumber them. The structs have no default constructor, so a description cannot be left
 * half filled.
 */
#pragma once

#include <cstdint>

namespace GPU
{

enum SamplerWrappingParameter : int32_t
{
    SWP_Repeat = 0,
    SWP_ClampToEdge = 1
};
enum SamplerFilteringParameter : int32_t
{
    SFP_Point = 0,
    SFP_Linear = 1
};
enum SamplerColorFunction : int32_t
{
    SCF_Replace = 0,
    SCF_Add = 1,
    SCF_Modulate = 2,
    SCF_Subtract = 3
};
enum SamplerColorArg : int32_t
{
    SCA_TextureColor = 0,
    SCA_TextureAlpha = 1,
    SCA_PreviousColor = 2,
    SCA_PreviousAlpha = 3
};
enum SamplerAlphaFunction : int32_t
{
    SAF_Replace = 0,
    SAF_Add = 1,
    SAF_Modulate = 2
};
// Alpha arguments name only a source, whereas colour arguments also choose between its colour and
// its alpha.
enum SamplerAlphaArg : int32_t
{
    SAA_Texture = 0,
    SAA_Previous = 1
};

struct SamplerWrapping
{
    SamplerWrappingParameter u, v, w;
    SamplerWrapping(SamplerWrappingParameter u_, SamplerWrappingParameter v_, SamplerWrappingParameter w_)
        : u(u_), v(v_), w(w_)
    {
    }
};

struct SamplerFiltering
{
    SamplerFilteringParameter min, mag;
    SamplerFiltering(SamplerFilteringParameter min_, SamplerFilteringParameter mag_) : min(min_), mag(mag_) {}
};

// Three arguments must be given whatever the function; nothing here checks them against it.
struct SamplerColorCombination
{
    SamplerColorFunction function;
    SamplerColorArg arg1, arg2, arg3;
    SamplerColorCombination(SamplerColorFunction f, SamplerColorArg a1, SamplerColorArg a2,
                            SamplerColorArg a3)
        : function(f), arg1(a1), arg2(a2), arg3(a3)
    {
    }
};

struct SamplerAlphaCombination
{
    SamplerAlphaFunction function;
    SamplerAlphaArg arg1, arg2, arg3;
    SamplerAlphaCombination(SamplerAlphaFunction f, SamplerAlphaArg a1, SamplerAlphaArg a2,
                            SamplerAlphaArg a3)
        : function(f), arg1(a1), arg2(a2), arg3(a3)
    {
    }
};

} // namespace GPU
