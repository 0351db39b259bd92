#pragma once

#include <string>

#include "GPU/Common/Vector2DI.h"
#include "Generators/GeneratorModule.h"

class GeneratorTexture;
namespace GPU
{
class GraphicalObject;
class Mapping;
class Quad;
class Renderer;
} // namespace GPU

// What the built-in generator modules share: their module objects, the copy modes, the solids and
// face visibility, the texturing of their drawables. Engine thread.

// A module of one processor kind, registered under `name`.
template <class P, int Level = 0> class GeneratorModuleKind : public GeneratorModule
{
public:
    explicit GeneratorModuleKind(const wchar_t* name) : GeneratorModule(name) {}
    GeneratorModuleProcessor* CreateProcessor() override { return new P(); }
    int GetGPULevel() override { return Level; }
};

enum GeneratorCopyMode : int32_t
{
    GCM_Copy = 0,
    GCM_Add = 1,
    GCM_Subtract = 2,
    GCM_Multiply = 3,
    GCM_Minimum = 4,
    GCM_Maximum = 5
};

// The solid kinds of "Volume" and "AnimatedParticles".
enum VolumeShape : int32_t
{
    VS_Cube = 0,
    VS_Sphere = 1,
    VS_Plane = 2,
    VS_Cylinder = 3,
    VS_Donut = 4
};

namespace ModuleDrawing
{
// "copy", "add", "subtract", "multiply", "minimum", "maximum" (exact case); false for other text.
bool ParseCopyMode(const std::wstring& text, int32_t& mode);
void SetCopyMode(GPU::Renderer& renderer, int32_t mode);
// "front", "back", "front_and_back".
bool ParseFaceVisibility(const std::wstring& text, int32_t& face);
bool ParseVolumeShape(const std::wstring& text, int32_t& shape);
// Unit 0: colour texture x vertex; alpha vertex only, or texture x vertex.
void TextureTimesVertex(GPU::Mapping& mapping, bool textureAlpha);
// Every vertex colour of a drawable (when it has colours), uploaded.
void Colour(GPU::GraphicalObject& object, float r, float g, float b, float a);
// A solid of the volume kinds on a shared mapping: colours, normals when asked, one 2D texture set.
GPU::GraphicalObject* MakeSolid(GPU::Renderer& renderer, GPU::Mapping& mapping, int32_t shape, float size,
                                int resolution, const GPU::Vector2DI& roundResolution, int donutResolution,
                                bool normals);
// The full-frame 2 x 2 quad of the flat modules: colours, normals, one 2D texture set.
GPU::Quad* MakeFullQuad(GPU::Renderer& renderer, GPU::Mapping& mapping);
// A mapping of one unit (colour and alpha: texture x vertex) and the full-frame quad on it.
void MakeTexturedQuad(GPU::Renderer& renderer, GPU::Mapping*& mapping, GPU::Quad*& quad);
// Draws a quad 1 unit away through FullFrameProjection, so that a 2 x 2 quad fills the target.
void DrawFullFrame(GPU::Renderer& renderer, GPU::Quad& quad);
// Perspective of 90 degrees, aspect 1, 0.01 to 100: a 2 x 2 quad 1 unit away fills the target.
void FullFrameProjection(GPU::Renderer& renderer);
// Binds the texture's current GPU texture to unit 0 of a mapping (clears the unit without one).
void BindTexture(GPU::Mapping& mapping, GeneratorTexture* texture);
} // namespace ModuleDrawing
