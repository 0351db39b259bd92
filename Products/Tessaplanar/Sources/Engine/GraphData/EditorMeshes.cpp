/*
 * Creates the editors' line and sprite meshes on demand and computes the points that fill them.
 * The Ready functions keep a mesh whose size fits and replace it otherwise; lines are then added
 * between BeginLineDrawing and EndLineDrawing, while sprites are set and then uploaded with
 * UpdateSpriteData. BandOutline and BandFill run that whole sequence for a rubber band. The meshes
 * stay in the caller's unique_ptr.
 */
#include "GraphData/EditorMeshes.h"

#include <cmath>

namespace TQ::EditorMeshes
{

bool ReadyLines(const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
                std::unique_ptr<VivAvev::MeshLineSimple>& mesh, unsigned capacity)
{
    // The match is exact: a mesh for 8 lines is replaced when 4 are wanted. The output editor
    // counts back from capacity to leave out the last line, so spare room would upset it.
    if (mesh && mesh->capacity == capacity)
        return true;
    Drop(mesh);
    if (!renderer)
        return false;
    mesh = std::make_unique<VivAvev::MeshLineSimple>();
    if (mesh->Create(renderer, capacity) < 0 || !mesh->mesh)
    {
        mesh.reset();
        return false;
    }
    return true;
}

bool ReadySprites(const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
                  std::unique_ptr<VivAvev::MeshSprites>& mesh, unsigned count, bool dynamic)
{
    // Only the count is compared; dynamic matters just when a mesh is created.
    if (mesh && mesh->spriteCount == count)
        return true;
    Drop(mesh);
    if (!renderer)
        return false;
    mesh = std::make_unique<VivAvev::MeshSprites>();
    if (mesh->Create(renderer, count, dynamic) < 0 || !mesh->mesh)
    {
        mesh.reset();
        return false;
    }
    return true;
}

SRubberBand ZeroBand()
{
    SRubberBand b;
    b.active = false;
    b.centre = b.halfSize = b.pivot = ::GPU::Vector2DF(0.0f, 0.0f);
    b.angle = 0.0f;
    b.style = 0;
    b.activeHandle = 0;
    return b;
}

::GPU::VERTEX_3P4C2T Corner(float x, float y, float z, const ::GPU::Vector4DF& colour, float u, float v)
{
    ::GPU::VERTEX_3P4C2T c;
    c.x = x;
    c.y = y;
    c.z = z;
    c.r = colour.x;
    c.g = colour.y;
    c.b = colour.z;
    c.a = colour.w;
    c.u = u;
    c.v = v;
    return c;
}

void SetIconSprite(VivAvev::MeshSprites& sprites, unsigned i, const ::GPU::Vector3DF& point,
                   const ::GPU::Vector2DF& half, const GraphData::GuiIcon& icon)
{
    const ::GPU::Vector4DF white(1.0f, 1.0f, 1.0f, 1.0f);
    // The icon's first texture corner goes with the larger x and y. Point (10, 20) with half size
    // (4, 4) spans (6, 16) to (14, 24).
    sprites.SetSprite(
        i, Corner(point.x + half.x, point.y + half.y, point.z, white, icon.first.x, icon.first.y),
        Corner(point.x - half.x, point.y - half.y, point.z, white, icon.second.x, icon.second.y));
}

::GPU::Vector3DF Mid(const ::GPU::Vector3DF& a, const ::GPU::Vector3DF& b)
{
    return ::GPU::Vector3DF((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

::GPU::Vector3DF Unit(const ::GPU::Vector3DF& d)
{
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero-length vector stays zero instead of dividing by zero.
    return l > 0.0f ? ::GPU::Vector3DF(d.x / l, d.y / l, d.z / l) : ::GPU::Vector3DF(0.0f, 0.0f, 0.0f);
}

::GPU::Vector3DF Along(const ::GPU::Vector3DF& a, const ::GPU::Vector3DF& n, float s)
{
    return ::GPU::Vector3DF(a.x + n.x * s, a.y + n.y * s, 0.0f);
}

::GPU::Vector3DF TickEnd(const ::GPU::Vector3DF& a, const ::GPU::Vector3DF& b, float r,
                         const ::GPU::Vector2DF& P, float length)
{
    // The tick starts from the edge's middle and runs at right angles to it. With a = (0, 0, 0), b
    // = (2, 0, 0), r = 1, P = (1, 1) and length 10, m is (1, 0, 0), u is (-1, 0, 0) and the end is
    // (1, 10, 0).
    const ::GPU::Vector3DF m = Mid(a, b);
    const ::GPU::Vector3DF u = Unit(::GPU::Vector3DF((a.x - b.x) * r, a.y - b.y, a.z - b.z));
    return ::GPU::Vector3DF(m.x + P.x * length * u.y, m.y - P.y * length * u.x, m.z + u.z);
}

void AddCross(VivAvev::MeshLineSimple& lines, const ::GPU::Vector3DF& K, float X, float Y)
{
    lines.AddLine(::GPU::Vector3DF(K.x - X, K.y, 0.0f), ::GPU::Vector3DF(K.x + X, K.y, 0.0f));
    lines.AddLine(::GPU::Vector3DF(K.x, K.y - Y, 0.0f), ::GPU::Vector3DF(K.x, K.y + Y, 0.0f));
}

void BeginLines(VivAvev::MeshLineSimple& lines, const ::GPU::Vector2DF& P, float width,
                const ::GPU::Vector4DF& colour)
{
    // P scales the width separately for each axis: width 2 with P = (0.01, 0.02) gives half widths
    // 0.01 and 0.02. The caller must finish with EndLineDrawing.
    lines.halfWidth = ::GPU::Vector3DF(0.5f * width * P.x, 0.5f * width * P.y, 0.5f * width * P.x);
    lines.colour = colour;
    lines.BeginLineDrawing();
}

void AddRectangle(VivAvev::MeshLineSimple& lines, const ::GPU::Vector2DF& c, const ::GPU::Vector2DF& h)
{
    const ::GPU::Vector3DF a(c.x - h.x, c.y - h.y, 0.0f), b(c.x + h.x, c.y - h.y, 0.0f);
    const ::GPU::Vector3DF d(c.x + h.x, c.y + h.y, 0.0f), e(c.x - h.x, c.y + h.y, 0.0f);
    lines.AddLine(a, b);
    lines.AddLine(b, d);
    lines.AddLine(d, e);
    lines.AddLine(e, a);
}

bool BandOutline(const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
                 std::unique_ptr<VivAvev::MeshLineSimple>& mesh, const SRubberBand& band,
                 const ::GPU::Vector4DF& colour, const ::GPU::Vector3DF& halfWidth)
{
    // Four lines are exactly what AddRectangle adds.
    if (!ReadyLines(renderer, mesh, 4))
        return false;
    mesh->colour = colour;
    mesh->halfWidth = halfWidth;
    mesh->BeginLineDrawing();
    AddRectangle(*mesh, band.centre, band.halfSize);
    mesh->EndLineDrawing();
    return true;
}

bool BandFill(const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
              std::unique_ptr<VivAvev::MeshSprites>& mesh, const SRubberBand& band,
              const ::GPU::Vector4DF& colour)
{
    if (!ReadySprites(renderer, mesh, 1, true))
        return false;
    const ::GPU::Vector2DF& c = band.centre;
    const ::GPU::Vector2DF& h = band.halfSize;
    mesh->SetSprite(0, Corner(c.x + h.x, c.y + h.y, 0.0f, colour, 0.0f, 0.0f),
                    Corner(c.x - h.x, c.y - h.y, 0.0f, colour, 0.0f, 0.0f));
    // Uploads the corners just set, needed on each call because the mesh is reused.
    mesh->UpdateSpriteData();
    return true;
}

} // namespace TQ::EditorMeshes
