/*
 * Draws a grid of lines in screen pixels and, if asked, a frame around one cell. SetGrid works out
 * the cell sides and builds the line mesh; SetHighlight uses the same stored layout to place its
 * frame. A layout change drops the highlight, so it has to be set again afterwards. Display draws
 * the lines first and the frame over them.
 */
#include "GPUService/GPUScreenGrid.h"

#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/SurfaceTools.h"
#include "GPUService/TransformationMatrix.h"

namespace
{
// One bar as two triangles: (left-top, left-bottom, right-top), (right-top, left-bottom, right-bottom).
void WriteBar(float*& p, float x0, float y0, float x1, float y1)
{
    // Advances the caller's pointer by 18 floats, so successive calls fill a mesh bar after bar.
    const float v[18] = {x0, y0, 0, x0, y1, 0, x1, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0};
    for (float f : v)
        *p++ = f;
}

// (total - thickness x (count + 1)) / count, never below 0 (a grid smaller than its lines).
unsigned long CellSide(long total, unsigned long thickness, unsigned long count)
{
    // A total of 100 with thickness 2 and 4 cells leaves 90 after five lines, so a side is 22. The
    // remainder is dropped and the drawn grid spans 98. The count must not be 0.
    const long lines = static_cast<long>(thickness * (count + 1));
    return total > lines ? static_cast<unsigned long>(total - lines) / count : 0;
}
} // namespace

GPUScreenGrid::GPUScreenGrid(GPU::Renderer& renderer) : GPU::GraphicalObject(renderer) {}

GPUScreenGrid::~GPUScreenGrid()
{
    // This mesh is held by the class itself and never passed to SetMesh.
    delete highlightMesh_;
}

void GPUScreenGrid::SetGrid(const GPU::Vector2DI& position, const GPU::Vector2DI& size, unsigned long rows,
                            unsigned long columns, unsigned long thickness, const GPU::Vector2DI& screenSize,
                            const GPU::Color& color)
{
    if (screenSize.x == 0 || screenSize.y == 0)
        return;
    // Clamped before the comparison below, which works on stored clamped values, and before
    // CellSide divides by them.
    rows = rows < 1 ? 1 : rows;
    columns = columns < 1 ? 1 : columns;
    if (mesh_ && position == position_ && size == size_ && rows == rows_ && columns == columns_ &&
        thickness == thickness_ && screenSize == screenSize_)
        return;
    position_ = position;
    size_ = size;
    rows_ = rows;
    columns_ = columns;
    thickness_ = thickness;
    screenSize_ = screenSize;
    // The old frame was placed for the previous layout. Resetting the index also makes the next
    // SetHighlight rebuild its positions.
    ClearHighlight();
    cellWidth_ = CellSide(size.x, thickness, columns);
    cellHeight_ = CellSide(size.y, thickness, rows);
    // There are columns + 1 vertical bars and columns * (rows + 1) horizontal pieces, 6 vertices
    // each. For 2 rows and 3 columns that is 4 + 9 = 13 bars and 78 vertices.
    const unsigned long vertices = 6 * columns * (rows + 2) + 6;
    // The mesh is kept while the count matches, as after a move or resize, and its positions are
    // simply overwritten.
    if (!mesh_ || mesh_->vertexCount != vertices)
        SetMesh(GPU::Mesh::Create(*renderer_, vertices, GPU::VCM_Triangles,
                                  GPU::MeshArraysConfiguration(true, false)));
    const float t = static_cast<float>(thickness);
    const float cw = static_cast<float>(cellWidth_);
    const float ch = static_cast<float>(cellHeight_);
    const float px = static_cast<float>(position.x);
    const float py = static_cast<float>(position.y);
    float* p = mesh_->positions;
    for (unsigned long k = 0; k <= columns; ++k)
    {
        const float x = px + static_cast<float>(k) * (cw + t);
        WriteBar(p, x, py, x + t, py + t + static_cast<float>(rows) * (ch + t));
    }
    for (unsigned long c = 0; c < columns; ++c)
    {
        // A horizontal piece starts just right of a vertical line and reaches over the next one.
        const float x = px + static_cast<float>(c) * (cw + t) + t;
        for (unsigned long k = 0; k <= rows; ++k)
        {
            const float y = py + static_cast<float>(k) * (ch + t);
            WriteBar(p, x, y, x + cw + t, y + t);
        }
    }
    mesh_->UpdateVertexBuffer();
    SurfaceTools::SetMeshColor(*mesh_, color);
}

void GPUScreenGrid::SetHighlight(int cell, const GPU::Color& color)
{
    const int previous = highlighted_;
    const bool colorChanged = color.r != highlightColor_.r || color.g != highlightColor_.g ||
                              color.b != highlightColor_.b || color.a != highlightColor_.a;
    highlighted_ = cell;
    highlightColor_ = color;
    // A negative cell hides the frame: the index is already stored and Display skips it.
    if (cell < 0 || (cell == previous && !colorChanged))
        return;
    // An index past the grid is stored as well, but Display applies the same limit before drawing.
    if (static_cast<unsigned long>(cell) >= rows_ * columns_)
        return;
    bool made = false;
    if (cell != previous || !highlightMesh_)
    {
        if (!highlightMesh_)
        {
            highlightMesh_ = GPU::Mesh::Create(*renderer_, 24, GPU::VCM_Triangles,
                                               GPU::MeshArraysConfiguration(true, false));
            made = true;
        }
        // Cells are numbered row by row from 0: with 3 columns, cell 5 is row 1, column 2.
        const unsigned long row = static_cast<unsigned long>(cell) / columns_;
        const unsigned long column = static_cast<unsigned long>(cell) % columns_;
        const float t = static_cast<float>(thickness_);
        const float cw = static_cast<float>(cellWidth_);
        const float ch = static_cast<float>(cellHeight_);
        const float x0 = static_cast<float>(position_.x) + static_cast<float>(column) * (t + cw);
        const float y0 = static_cast<float>(position_.y) + static_cast<float>(row) * (t + ch);
        float* p = highlightMesh_->positions;
        // Left, right, top and bottom bars, 4 * 6 = 24 vertices, lying on the grid lines around
        // the cell.
        WriteBar(p, x0, y0, x0 + t, y0 + ch + 2 * t);
        WriteBar(p, x0 + cw + t, y0, x0 + cw + 2 * t, y0 + ch + 2 * t);
        WriteBar(p, x0 + t, y0, x0 + cw + 2 * t, y0 + t);
        WriteBar(p, x0 + t, y0 + ch + t, x0 + cw + 2 * t, y0 + ch + 2 * t);
        highlightMesh_->UpdateVertexBuffer();
    }
    // A frame made now is coloured even when the colour did not change.
    if (colorChanged || made)
        SurfaceTools::SetMeshColor(*highlightMesh_, color);
}

void GPUScreenGrid::ClearHighlight()
{
    highlighted_ = -1;
    highlightColor_ = GPU::Color(0.0f, 0.0f, 0.0f, 0.0f);
}

int GPUScreenGrid::Display()
{
    // Before a successful SetGrid there is nothing to draw, and that counts as success.
    if (!mesh_)
        return 0;
    renderer_->SetRenderState(GPU::RST_DepthTest, false);
    renderer_->SetRenderState(GPU::RST_Lighting, false);
    renderer_->SetFaceVisibility(GPU::F_Both);
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
    // The lines are drawn with the mesh's own colour, so a mapping left bound by earlier drawing
    // is removed.
    if (renderer_->GetBoundMapping())
        renderer_->UnbindMapping();
    GPU::TransformationMatrix* modelview = renderer_->GetModelviewMatrix();
    // The projection goes onto the modelview stack and is popped after drawing, so the caller's
    // matrix survives. The render states set above are not put back.
    modelview->Push();
    modelview->Orthographic(0.0f, static_cast<float>(screenSize_.x), static_cast<float>(screenSize_.y), 0.0f,
                            0.0f, 1.0f);
    int result = renderer_->DrawMesh(*mesh_, -1);
    if (highlighted_ >= 0 && highlightMesh_ && static_cast<unsigned long>(highlighted_) < rows_ * columns_)
        result = renderer_->DrawMesh(*highlightMesh_, -1);
    modelview->Pop();
    return result;
}
