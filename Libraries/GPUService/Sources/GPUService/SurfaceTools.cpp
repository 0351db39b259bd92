/*
 * Fills whole colour and texture-coordinate arrays of a mesh and prepares mappings for textured
 * surfaces. The mesh functions write the arrays in memory first and then tell the mesh to update
 * its buffer, skipping arrays it does not have.
 */
#include "GPUService/SurfaceTools.h"

#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"

namespace SurfaceTools
{

void SetMeshColor(GPU::Mesh& mesh, const GPU::Color& color)
{
    if (!mesh.colors)
        return;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        float* c = mesh.colors + 4 * v;
        c[0] = color.r;
        c[1] = color.g;
        c[2] = color.b;
        c[3] = color.a;
    }
    mesh.UpdateColorsBuffer();
}

// pairs must hold two floats for each vertex of the mesh; the same pairs go into each array.
void WriteTexels(GPU::Mesh& mesh, const float* pairs)
{
    for (uint8_t array = 0; array < mesh.arrayCount; ++array)
    {
        const int k = mesh.configuration.GetTexelComponents(array);
        float* texels = mesh.texels[array];
        if (k == 0 || !texels)
            continue;
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            // Source and target strides differ: with k = 3, vertex 2 is written from float 6 but
            // read from pairs[4] and pairs[5].
            float* t = texels + static_cast<size_t>(k) * v;
            t[0] = pairs[2 * v];
            if (k >= 2)
                t[1] = pairs[2 * v + 1];
            if (k >= 3)
                t[2] = 0.0f;
        }
        mesh.UpdateTexelsBuffer(array);
    }
}

GPU::Mapping* CreateSurfaceMapping(GPU::Renderer& renderer, unsigned char units, bool previousAlpha,
                                   bool forShaders)
{
    GPU::Mapping* mapping =
        forShaders ? GPU::Mapping::CreateForShaders(renderer, units) : GPU::Mapping::Create(renderer, units);
    // previousAlpha changes only the second argument; the other two sources are the texture in
    // both cases.
    const GPU::SamplerAlphaCombination alpha(GPU::SAF_Replace,
                                             previousAlpha ? GPU::SAA_Previous : GPU::SAA_Texture,
                                             GPU::SAA_Texture, GPU::SAA_Texture);
    // Goes by the count the mapping reports rather than by the units argument, so the loop matches
    // the units it really has.
    for (unsigned char unit = 0; unit < mapping->GetUnitCount(); ++unit)
        mapping->SetAlphaCombination(unit, alpha);
    return mapping;
}

} // namespace SurfaceTools
