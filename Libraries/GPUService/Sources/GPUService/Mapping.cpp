/*
 * Keeps the texture, sampler and combiner settings of each texture unit and forwards most of them
 * to a back-end implementation. Construction checks the unit count, creates the implementation,
 * and gives every unit the same defaults on both sides. Later setters reject a unit out of range,
 * record the value here for the getters, then pass it on; clearing a texture and setting a window
 * change only the record.
 */
#include "GPUService/Mapping.h"

#include "GPUService/MappingImpl.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"

namespace GPU
{

namespace
{
const SamplerWrapping kDefaultWrapping(SWP_ClampToEdge, SWP_ClampToEdge, SWP_ClampToEdge);
const SamplerFiltering kDefaultFiltering(SFP_Linear, SFP_Linear);
const SamplerColorCombination kDefaultColor(SCF_Replace, SCA_TextureColor, SCA_TextureColor,
                                            SCA_TextureColor);
const SamplerAlphaCombination kDefaultAlpha(SAF_Replace, SAA_Texture, SAA_Texture, SAA_Texture);
} // namespace

Mapping* Mapping::Create(Renderer& renderer, unsigned char units)
{
    return new Mapping(renderer, units);
}

Mapping* Mapping::CreateForShaders(Renderer& renderer, unsigned char units)
{
    return new Mapping(renderer, units, GetShaderUnitLimit(renderer));
}

// A report of 0 shader units falls back to the fixed-function count. With 0 and 4 the limit is 4;
// with 32 shader units it is capped at 16.
int Mapping::GetShaderUnitLimit(const Renderer& renderer)
{
    const GPUCapabilities capabilities = renderer.GetGPUCapabilities();
    const uint32_t units = capabilities.ShaderTextureUnits > 0 ? capabilities.ShaderTextureUnits
                                                               : capabilities.MultitextureUnits;
    // The comparison is made unsigned, before the cast, so a huge reported count is capped and
    // cannot turn negative.
    return units < static_cast<uint32_t>(MaxShaderUnits) ? static_cast<int>(units) : MaxShaderUnits;
}

bool Mapping::SamplesAlike(const Texture& a, const Vector4DF& windowA, const Texture& b,
                           const Vector4DF& windowB)
{
    // Only these two flags are compared; textures differing in other flags can still match.
    const uint32_t matrixFlags = TF_BottomUp | TF_FlipRectangle;
    // The type tests come first because the casts to Texture2D below hold only for 2D textures.
    return a.GetType() == TT_2D && b.GetType() == TT_2D && windowA == windowB &&
           (a.GetFlags() & matrixFlags) == (b.GetFlags() & matrixFlags) &&
           static_cast<const Texture2D&>(a).GetSize() == static_cast<const Texture2D&>(b).GetSize();
}

Mapping::Mapping(Renderer& renderer) : Object(L"Mapping"), renderer_(&renderer) {}

// The limit is inclusive, so 7 units are accepted and 8 are refused.
Mapping::Mapping(Renderer& renderer, unsigned char units) : Mapping(renderer, units, MaxUnits - 1) {}

Mapping::Mapping(Renderer& renderer, unsigned char units, int most) : Object(L"Mapping"), renderer_(&renderer)
{
    if (units > most)
    {
        // units_ is still 0 here, so every setter on the refused mapping returns
        // GPU_ERR_TEXTURE_UNIT before it touches the null implementation.
        SetStatus(GPU_ERR_CREATION);
        return;
    }
    // Set before the implementation is created from *this, so that GetUnitCount already answers
    // correctly.
    units_ = units;
    implementation_ = MappingImpl::Create(*this);
    if (!implementation_ || implementation_->GetStatus() != 0)
    {
        SetStatus(GPU_ERR_CREATION);
        return;
    }
    implementation_->AllocateData();
    // All six lists get exactly `units` entries, which lets the setters index them after the
    // single check against units_.
    wrappings_.assign(units, kDefaultWrapping);
    filterings_.assign(units, kDefaultFiltering);
    colors_.assign(units, kDefaultColor);
    alphas_.assign(units, kDefaultAlpha);
    textures_.assign(units, nullptr);
    windows_.assign(units, Vector4DF(0, 0, 1, 1));
    // The defaults are sent to the implementation as well, so it agrees with the lists from the
    // start.
    for (unsigned char unit = 0; unit < units; ++unit)
    {
        implementation_->SetSamplerWrapping(unit, kDefaultWrapping);
        implementation_->SetSamplerFiltering(unit, kDefaultFiltering);
        implementation_->SetColorCombination(unit, kDefaultColor);
        implementation_->SetAlphaCombination(unit, kDefaultAlpha);
    }
}

Mapping::~Mapping()
{
    if (implementation_)
    {
        implementation_->DeAllocateData();
        delete implementation_;
    }
}

int Mapping::SetSamplerTexture(unsigned char unit, const Texture& texture)
{
    if (unit >= units_)
        return GPU_ERR_TEXTURE_UNIT;
    // Only the address is kept. The mapping does not own the texture, which must outlive its use
    // here or be cleared first.
    textures_[unit] = &texture;
    return implementation_->SetSamplerTexture(unit, *texture.GetImplementation());
}

int Mapping::ClearSamplerTexture(unsigned char unit)
{
    if (unit >= units_)
        return GPU_ERR_TEXTURE_UNIT;
    // The implementation is not told; GetTexture returning null is what marks the unit as empty.
    textures_[unit] = nullptr;
    return 0;
}

int Mapping::SetSamplerWrapping(unsigned char unit, const SamplerWrapping& wrapping)
{
    if (unit >= units_)
        return GPU_ERR_TEXTURE_UNIT;
    wrappings_[unit] = wrapping;
    return implementation_->SetSamplerWrapping(unit, wrapping);
}

int Mapping::SetSamplerFiltering(unsigned char unit, const SamplerFiltering& filtering)
{
    if (unit >= units_)
        return GPU_ERR_TEXTURE_UNIT;
    filterings_[unit] = filtering;
    return implementation_->SetSamplerFiltering(unit, filtering);
}

int Mapping::SetColorCombination(unsigned char unit, const SamplerColorCombination& combination)
{
    if (unit >= units_)
        return GPU_ERR_TEXTURE_UNIT;
    colors_[unit] = combination;
    return implementation_->SetColorCombination(unit, combination);
}

int Mapping::SetAlphaCombination(unsigned char unit, const SamplerAlphaCombination& combination)
{
    if (unit >= units_)
        return GPU_ERR_TEXTURE_UNIT;
    alphas_[unit] = combination;
    return implementation_->SetAlphaCombination(unit, combination);
}

int Mapping::SetSamplerWindow(unsigned char unit, const Vector4DF& window)
{
    if (unit >= units_)
        return GPU_ERR_TEXTURE_UNIT;
    // Stored without a range check and read back through GetSamplerWindow.
    windows_[unit] = window;
    return 0;
}

} // namespace GPU
