#pragma once

#include <boost/container/static_vector.hpp>

#include "GPU/Common/Vector4DF.h"
#include "GPUService/GPUObject.h"
#include "GPUService/SamplerTypes.h"

namespace GPU
{

class MappingImpl;
class Renderer;
class Texture;

// Per-object texture-unit settings (units 0 to 6, or more for a mapping drawn only through shader
// programs), bound by the renderer before drawing.
// Thread: used on the thread that draws with its renderer.
class Mapping : public Object
{
public:
    // Create's mappings fit the fixed-function stage: fewer units than this.
    static constexpr int MaxUnits = 8;
    // CreateForShaders' mappings: at most this many units, and no more than the renderer's
    // programs can sample.
    static constexpr int MaxShaderUnits = 16;

    // A mapping of `units` units with the defaults; status -2 for 8 or more units.
    static Mapping* Create(Renderer& renderer, unsigned char units);
    // The same for a mapping only ever drawn with a shader program bound (its units past the
    // fixed-function ones have no combiner or texture matrix of their own); status -2 for more
    // units than GetShaderUnitLimit.
    static Mapping* CreateForShaders(Renderer& renderer, unsigned char units);
    // The most units a shader program draws with on `renderer`: what it reports (the fixed-function
    // units where it reports nothing else), up to MaxShaderUnits.
    static int GetShaderUnitLimit(const Renderer& renderer);
    // Whether draws sample the two textures through the two windows at the same coordinates (the
    // renderer makes the same texture matrix of both): a program may then read the second at the
    // first one's interpolated coordinates.
    static bool SamplesAlike(const Texture& a, const Vector4DF& windowA, const Texture& b,
                             const Vector4DF& windowB);
    // An empty mapping: no units, no back-end object.
    explicit Mapping(Renderer& renderer);
    Mapping(Renderer& renderer, unsigned char units);
    ~Mapping() override;

    int SetSamplerTexture(unsigned char unit, const Texture& texture);
    // The unit holds no texture any more: binding the mapping leaves it alone.
    int ClearSamplerTexture(unsigned char unit);
    int SetSamplerWrapping(unsigned char unit, const SamplerWrapping& wrapping);
    int SetSamplerFiltering(unsigned char unit, const SamplerFiltering& filtering);
    int SetColorCombination(unsigned char unit, const SamplerColorCombination& combination);
    int SetAlphaCombination(unsigned char unit, const SamplerAlphaCombination& combination);
    // The part of the unit's texture a draw reads, as (x, y) offset in the texture's pixels and
    // (w, h) scale of the 0..1 coordinates, after the unit's own flips. The renderer folds it into
    // the unit's texture matrix, so that shaders sample at the interpolated coordinate with no
    // arithmetic of their own. (0, 0, 1, 1), the default, reads the whole texture.
    int SetSamplerWindow(unsigned char unit, const Vector4DF& window);

    Renderer& GetRenderer() const { return *renderer_; }
    MappingImpl* GetImplementation() const { return implementation_; }
    unsigned char GetUnitCount() const { return units_; }
    const Texture* GetTexture(unsigned char unit) const
    {
        return unit < textures_.size() ? textures_[unit] : nullptr;
    }
    const SamplerWrapping& GetWrapping(unsigned char unit) const { return wrappings_[unit]; }
    const SamplerFiltering& GetFiltering(unsigned char unit) const { return filterings_[unit]; }
    const SamplerColorCombination& GetColorCombination(unsigned char unit) const { return colors_[unit]; }
    const SamplerAlphaCombination& GetAlphaCombination(unsigned char unit) const { return alphas_[unit]; }
    const Vector4DF& GetSamplerWindow(unsigned char unit) const { return windows_[unit]; }

private:
    Mapping(Renderer& renderer, unsigned char units, int most);

    Renderer* renderer_;
    MappingImpl* implementation_ = nullptr;
    unsigned char units_ = 0;
    boost::container::static_vector<SamplerWrapping, MaxShaderUnits> wrappings_;
    boost::container::static_vector<SamplerFiltering, MaxShaderUnits> filterings_;
    boost::container::static_vector<SamplerColorCombination, MaxShaderUnits> colors_;
    boost::container::static_vector<SamplerAlphaCombination, MaxShaderUnits> alphas_;
    boost::container::static_vector<const Texture*, MaxShaderUnits> textures_;
    boost::container::static_vector<Vector4DF, MaxShaderUnits> windows_;
};

} // namespace GPU
