/*
 * Holds the drawing helpers that the generator modules share: parsing of option words, blending
 * for the copy modes, texture and vertex colour combination, and the building and drawing of
 * meshes. The parsers write their output only on a match, so a caller's default survives an
 * unknown word. The full-frame helpers depend on each other's numbers: the quad's size, its
 * distance and the field of view together make it fill the target exactly.
 */
#include "Generators/Modules/ModuleDrawing.h"

#include "GPUService/GraphicalObject.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/MeshArraysConfiguration.h"
#include "GPUService/Renderer.h"
#include "GPUService/SamplerTypes.h"
#include "GPUService/Shapes/Cube.h"
#include "GPUService/Shapes/Cylinder.h"
#include "GPUService/Shapes/Donut.h"
#include "GPUService/Shapes/Quad.h"
#include "GPUService/Shapes/Sphere.h"
#include "GPUService/Texture.h"
#include "GPUService/TransformationMatrix.h"
#include "Generators/GeneratorTextures.h"

namespace ModuleDrawing
{
bool ParseCopyMode(const std::wstring& text, int32_t& mode)
{
    // The index becomes the mode, so this order must agree with the GCM_ values that SetCopyMode
    // switches on.
    static const wchar_t* const names[] = {L"copy", L"add", L"subtract", L"multiply", L"minimum", L"maximum"};
    for (int32_t i = 0; i < 6; ++i)
        if (text == names[i])
        {
            mode = i;
            return true;
        }
    return false;
}

void SetCopyMode(GPU::Renderer& renderer, int32_t mode)
{
    switch (mode)
    {
    case GCM_Add:
        // Adds the source times its alpha: 0.5 at alpha 0.5 over 0.4 gives 0.65.
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_One));
        break;
    case GCM_Subtract:
        // Reversed, so the source is taken from the target: 0.5 at alpha 0.5 over 0.4 leaves 0.15.
        renderer.SetBlending(GPU::Blending(GPU::BF_ReverseSubtract, GPU::BSF_SrcAlpha, GPU::BDF_One));
        break;
    case GCM_Multiply:
        // Source times target, 0.5 over 0.4 giving 0.2. The source alpha does not weight the
        // colour, so an opacity carried in it does not soften this mode.
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_DstColor, GPU::BDF_Zero));
        break;
    case GCM_Minimum:
        // Minimum and maximum blending ignore the factors, so here too the source alpha does not
        // scale the colour.
        renderer.SetBlending(GPU::Blending(GPU::BF_Min, GPU::BSF_One, GPU::BDF_One));
        break;
    case GCM_Maximum:
        renderer.SetBlending(GPU::Blending(GPU::BF_Max, GPU::BSF_One, GPU::BDF_One));
        break;
    case GCM_Copy:
    // Unknown modes fall back to ordinary alpha blending.
    default:
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
        break;
    }
}

bool ParseFaceVisibility(const std::wstring& text, int32_t& face)
{
    if (text == L"front")
        face = GPU::F_Front;
    else if (text == L"back")
        face = GPU::F_Back;
    else if (text == L"front_and_back")
        face = GPU::F_Both;
    else
        return false;
    return true;
}

bool ParseVolumeShape(const std::wstring& text, int32_t& shape)
{
    // The index is the shape number that MakeSolid switches on, so the order must match the VS_
    // values.
    static const wchar_t* const names[] = {L"cube", L"sphere", L"plane", L"cylinder", L"donut"};
    for (int32_t i = 0; i < 5; ++i)
        if (text == names[i])
        {
            shape = i;
            return true;
        }
    return false;
}

void TextureTimesVertex(GPU::Mapping& mapping, bool textureAlpha)
{
    // The colour is the texture times the vertex colour in both cases; the flag decides only the
    // alpha.
    mapping.SetColorCombination(0,
                                GPU::SamplerColorCombination(GPU::SCF_Modulate, GPU::SCA_TextureColor,
                                                             GPU::SCA_PreviousColor, GPU::SCA_TextureColor));
    // With true, the texture's alpha is multiplied by the vertex alpha. With false, the vertex
    // alpha passes through alone, so transparent parts of a texture are drawn as solid as the
    // rest.
    if (textureAlpha)
        mapping.SetAlphaCombination(0, GPU::SamplerAlphaCombination(GPU::SAF_Modulate, GPU::SAA_Texture,
                                                                    GPU::SAA_Previous, GPU::SAA_Texture));
    else
        mapping.SetAlphaCombination(0, GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Previous,
                                                                    GPU::SAA_Previous, GPU::SAA_Previous));
}

void Colour(GPU::GraphicalObject& object, float r, float g, float b, float a)
{
    GPU::Mesh* mesh = object.GetMesh();
    // A mesh without a colour array is left as it is.
    if (!mesh || !mesh->colors)
        return;
    for (uint32_t v = 0; v < mesh->vertexCount; ++v)
    {
        // Four floats per vertex: vertex 2 starts at index 8.
        float* c = mesh->colors + 4 * v;
        c[0] = r;
        c[1] = g;
        c[2] = b;
        c[3] = a;
    }
    mesh->UpdateColorsBuffer();
}

// Builds the chosen shape on the caller's mapping and returns it as a new object for the caller to
// delete. Each shape uses only its own resolution argument, and the cube and the plane use none.
GPU::GraphicalObject* MakeSolid(GPU::Renderer& renderer, GPU::Mapping& mapping, int32_t shape, float size,
                                int resolution, const GPU::Vector2DI& roundResolution, int donutResolution,
                                bool normals)
{
    const GPU::MeshArraysConfiguration layout(true, normals, {GPU::TCT_2D});
    const float s = size;
    GPU::GraphicalObject* solid = nullptr;
    switch (shape)
    {
    case VS_Cube:
        solid = new GPU::Cube(renderer, mapping, layout, s);
        break;
    case VS_Plane:
        solid = new GPU::Quad(renderer, mapping, layout, GPU::Vector2DI(1, 1), GPU::Vector2DF(s, s));
        break;
    case VS_Cylinder:
        // The third dimension is a fifth of the others: a size of 1 gives 0.2.
        solid = new GPU::SymetricCylinder(renderer, mapping, layout, GPU::Vector3DF(s, s, s / 5.0f),
                                          roundResolution);
        break;
    case VS_Donut:
        solid = new GPU::Donut(renderer, mapping, layout, GPU::Vector3DF(s, s, s),
                               GPU::Vector2DF(s / 3.0f, s / 3.0f),
                               GPU::Vector2DI(donutResolution, donutResolution));
        break;
    case VS_Sphere:
    default:
        // Raised to at least 1, because a negative value cast to unsigned long would become
        // enormous.
        solid = new GPU::SymetricSphere(renderer, mapping, layout, GPU::Vector3DF(s, s, s),
                                        static_cast<unsigned long>(resolution > 0 ? resolution : 1));
        break;
    }
    // White is neutral in the product of texture and vertex colour, so the texture shows unchanged
    // until a caller recolours the mesh.
    Colour(*solid, 1.0f, 1.0f, 1.0f, 1.0f);
    return solid;
}

GPU::Quad* MakeFullQuad(GPU::Renderer& renderer, GPU::Mapping& mapping)
{
    // Two units wide and high, the extent DrawFullFrame needs at its viewing distance.
    auto* quad = new GPU::Quad(renderer, mapping, GPU::MeshArraysConfiguration(true, true, {GPU::TCT_2D}),
                               GPU::Vector2DI(1, 1), GPU::Vector2DF(2.0f, 2.0f));
    Colour(*quad, 1.0f, 1.0f, 1.0f, 1.0f);
    return quad;
}

void MakeTexturedQuad(GPU::Renderer& renderer, GPU::Mapping*& mapping, GPU::Quad*& quad)
{
    // The mapping must exist before the quad, which is built on it. Both pointers are overwritten
    // without a delete, so the caller releases old objects first and owns the new ones.
    mapping = GPU::Mapping::Create(renderer, 1);
    quad = MakeFullQuad(renderer, *mapping);
    TextureTimesVertex(*mapping, true);
}

void DrawFullFrame(GPU::Renderer& renderer, GPU::Quad& quad)
{
    FullFrameProjection(renderer);
    GPU::TransformationMatrix* modelview = renderer.GetModelviewMatrix();
    modelview->LoadIdentity();
    // At distance 1 a 90 degree view reaches tan(45) = 1 to each side, which is exactly half the
    // quad's width of 2.
    modelview->Translate(GPU::Vector3DF(0.0f, 0.0f, -1.0f));
    quad.Display();
}

void FullFrameProjection(GPU::Renderer& renderer)
{
    GPU::TransformationMatrix* projection = renderer.GetProjectionMatrix();
    projection->LoadIdentity();
    // The aspect ratio stays 1 whatever the target's shape, so the square quad is stretched over
    // the full frame instead of leaving bars.
    projection->Perspective(90.0f, 1.0f, 0.01f, 100.0f);
}

void BindTexture(GPU::Mapping& mapping, GeneratorTexture* texture)
{
    // A null texture and one without a GPU texture are treated alike: the sampler is cleared, so
    // the picture bound before is not drawn again.
    GPU::Texture2D* gpu = texture ? texture->GetGPUTexture() : nullptr;
    if (gpu)
        mapping.SetSamplerTexture(0, *gpu);
    else
        mapping.ClearSamplerTexture(0);
}
} // namespace ModuleDrawing
