#pragma once

#include "Model/TQEditor.h"

#include "GraphData/GraphData.h"
#include "VivAvev/Meshes/Meshes.h"

#include <memory>

namespace TQ::EditorMeshes
{

// The line mesh with exactly `capacity` lines, made or made again when it has another capacity;
// false (and no mesh) when the renderer cannot make it.
bool ReadyLines(const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
                std::unique_ptr<VivAvev::MeshLineSimple>& mesh, unsigned capacity);
// The sprite mesh of `count` sprites, made when missing or of another count; false (and no mesh)
// when the renderer cannot make it.
bool ReadySprites(const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
                  std::unique_ptr<VivAvev::MeshSprites>& mesh, unsigned count, bool dynamic);
// Deletes the mesh's GPU objects and the mesh.
template <class T_> void Drop(std::unique_ptr<T_>& mesh)
{
    if (mesh)
        mesh->Destroy();
    mesh.reset();
}

// A band or box with every field zero (inactive).
SRubberBand ZeroBand();

// One sprite corner.
::GPU::VERTEX_3P4C2T Corner(float x, float y, float z, const ::GPU::Vector4DF& colour, float u, float v);
// Sprite i: a white square of half size `half` around `point` showing the GUI texture's icon; the
// first corner (point + half) takes the icon's first texture coordinate.
void SetIconSprite(VivAvev::MeshSprites& sprites, unsigned i, const ::GPU::Vector3DF& point,
                   const ::GPU::Vector2DF& half, const GraphData::GuiIcon& icon);
// The band's four edges in `colour`, lines of half width `halfWidth`; false when the mesh cannot be
// made.
bool BandOutline(const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
                 std::unique_ptr<VivAvev::MeshLineSimple>& mesh, const SRubberBand& band,
                 const ::GPU::Vector4DF& colour, const ::GPU::Vector3DF& halfWidth);
// The band as one sprite in `colour` from its (+, +) corner to its (-, -) one; false when the mesh
// cannot be made.
bool BandFill(const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
              std::unique_ptr<VivAvev::MeshSprites>& mesh, const SRubberBand& band,
              const ::GPU::Vector4DF& colour);
// The middle of a - b, and d made unit length (zero stays zero).
::GPU::Vector3DF Mid(const ::GPU::Vector3DF& a, const ::GPU::Vector3DF& b);
::GPU::Vector3DF Unit(const ::GPU::Vector3DF& d);
// a + n * s in the plane z 0.
::GPU::Vector3DF Along(const ::GPU::Vector3DF& a, const ::GPU::Vector3DF& n, float s);
// The far end of an orientation tick on the edge a - b: from the edge's middle, `length` pixels
// of P along the edge's normal as displayed (the group's aspect r, width over height, corrects x).
::GPU::Vector3DF TickEnd(const ::GPU::Vector3DF& a, const ::GPU::Vector3DF& b, float r,
                         const ::GPU::Vector2DF& P, float length);
// The centre cross of half length (X, Y) around K: the horizontal line first.
void AddCross(VivAvev::MeshLineSimple& lines, const ::GPU::Vector3DF& K, float X, float Y);
// Starts a refill of `lines` in `colour`, the lines `width` pixels of P wide.
void BeginLines(VivAvev::MeshLineSimple& lines, const ::GPU::Vector2DF& P, float width,
                const ::GPU::Vector4DF& colour);
// The four edges of the rectangle centre +- half, at z 0: bottom, right, top, left.
void AddRectangle(VivAvev::MeshLineSimple& lines, const ::GPU::Vector2DF& centre,
                  const ::GPU::Vector2DF& half);

} // namespace TQ::EditorMeshes
