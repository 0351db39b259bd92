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

// Per-object texture-unit settings (units 0 to 6), bound by the renderer before drawing.
// Thread: used on the thread that draws with its renderer.
class Mapping : public Object
{
public:
    static constexpr int MaxUnits = 8;

    // A mapping of `units` units with the defaults; status -2 for 8 or more units.
    static Mapping* Create(Renderer& renderer, unsigned char units);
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
    Renderer* renderer_;
    MappingImpl* implementation_ = nullptr;
    unsigned char units_ = 0;
    boost::container::static_vector<SamplerWrapping, MaxUnits> wrappings_;
    boost::container::static_vector<SamplerFiltering, MaxUnits> filterings_;
    boost::container::static_vector<SamplerColorCombination, MaxUnits> colors_;
    boost::container::static_vector<SamplerAlphaCombination, MaxUnits> alphas_;
    boost::container::static_vector<const Texture*, MaxUnits> textures_;
    boost::container::static_vector<Vector4DF, MaxUnits> windows_;
};

} // namespace GPU
