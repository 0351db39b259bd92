#pragma once

#include "GPU/Common/Vector2DI.h"
#include "GPUService/GPUTypes.h"
#include "GPUService/GraphicalObject.h"

namespace GPU
{
class Mesh;
}

// The lines of a cell grid in screen pixels, with one cell optionally framed in another colour.
// The line mesh is rebuilt only when the layout changes, the frame only when the cell changes.
class GPUScreenGrid : public GPU::GraphicalObject
{
public:
    explicit GPUScreenGrid(GPU::Renderer& renderer);
    ~GPUScreenGrid() override;

    // Draws nothing until SetGrid has succeeded once.
    int Display() override;
    // Rows and columns are at least 1; a screen of zero width or height changes nothing.
    void SetGrid(const GPU::Vector2DI& position, const GPU::Vector2DI& size, unsigned long rows,
                 unsigned long columns, unsigned long thickness, const GPU::Vector2DI& screenSize,
                 const GPU::Color& color);
    void SetHighlight(int cell, const GPU::Color& color);
    void ClearHighlight();

    int GetHighlightedCell() const { return highlighted_; }
    GPU::Mesh* GetHighlightMesh() const { return highlightMesh_; }
    unsigned long GetCellWidth() const { return cellWidth_; }
    unsigned long GetCellHeight() const { return cellHeight_; }

private:
    int highlighted_ = -1;
    GPU::Vector2DI position_;
    GPU::Vector2DI size_;
    unsigned long rows_ = 0;
    unsigned long columns_ = 0;
    unsigned long thickness_ = 1;
    GPU::Vector2DI screenSize_;
    GPU::Mesh* highlightMesh_ = nullptr;
    GPU::Color highlightColor_{0.0f, 0.0f, 0.0f, 0.0f};
    unsigned long cellWidth_ = 0;
    unsigned long cellHeight_ = 0;
};
