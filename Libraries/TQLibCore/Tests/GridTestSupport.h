/*
 * Gives grid tests a warp grid that stands alone, with builders and checks around it. The fixture
 * owns the aspect pair and the vertex array, and the grid works on both by being built on them. A
 * test edits the grid or its core data, calls UpdateGrid and then checks the structure or the
 * vertices.
 */
#pragma once

#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace TQ
{

// A warp grid with its own vertex array and square-canvas aspect pair.
struct GridFixture
{
    explicit GridFixture(GRIDTEXCOORDPOLICY p0 = GRIDTEXCOORDPOLICY_FROM_POSITION)
        : grid(std::make_unique<SWGridObject>(p0, GRIDTEXCOORDPOLICY_GRID_PARAMETER, vertices, aspect))
    {
    }

    SWGridObjectCoreData& core() { return grid->GetCoreData(); }

    // Replaces the grid by an even columns x rows grid over the whole canvas.
    void MakeRegular(int columns, int rows, int type = ECONTROLPOINTTYPE_STRAIGHT)
    {
        // Needs at least two columns and two rows, since the steps divide by columns - 1 and rows
        // - 1. Row 0 is the bottom: its y is -1 while its uv.y is 1. With three columns, the
        // middle one gets uv.x = 0.5 and x = 0.
        SWGridObjectCoreData data;
        data.rows.resize(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
            {
                SWControlPoint p;
                p.uv = GPU::Vector2DF(static_cast<float>(j) / (columns - 1),
                                      1.0f - static_cast<float>(i) / (rows - 1));
                p.position = GPU::Vector2DF(-1.0f + 2.0f * j / (columns - 1), -1.0f + 2.0f * i / (rows - 1));
                p.type = type;
                data.rows[static_cast<size_t>(i)].points.push_back(p);
            }
        data.size = GPU::Vector2DI(columns, rows);
        // A line has one segment fewer than it has points: horizontal lines span the columns,
        // vertical ones the rows.
        data.hLines.resize(static_cast<size_t>(rows));
        for (auto& l : data.hLines)
            for (int j = 0; j + 1 < columns; ++j)
                l.segments.emplace_back(type);
        data.vLines.resize(static_cast<size_t>(columns));
        for (auto& l : data.vLines)
            for (int i = 0; i + 1 < rows; ++i)
                l.segments.emplace_back(type);
        // Setting the data alone does not bring the vertices up to date, so the update follows at
        // once.
        grid->SetCoreData(data);
        grid->UpdateGrid(nullptr);
    }

    // The vertices are stored row by row, so the row index is multiplied by the grid's vertex
    // width.
    const GPU::VERTEX_3P4C2T2T& V(int vy, int vx) const
    {
        return vertices[static_cast<size_t>(vy) * static_cast<size_t>(grid->GetVertexGridSize().x) +
                        static_cast<size_t>(vx)];
    }

    // The structural invariants every edit must keep.
    void ExpectConsistent() const
    {
        const SWGridObjectCoreData& c = grid->GetCoreData();
        ASSERT_TRUE(c.IsConsistent());
        const int n = c.size.x, m = c.size.y, s = c.ivs;
        EXPECT_GE(n, 2);
        EXPECT_GE(m, 2);
        // Between two neighbouring points lie s extra vertices. Two points with s = 3 give 2 + 1 *
        // 3 = 5.
        EXPECT_EQ(grid->GetVertexGridSize().x, n + (n - 1) * s);
        EXPECT_EQ(grid->GetVertexGridSize().y, m + (m - 1) * s);
        EXPECT_EQ(vertices.size(),
                  static_cast<size_t>(grid->GetVertexGridSize().x * grid->GetVertexGridSize().y));
        for (const auto& line : c.hLines)
            for (const auto& seg : line.segments)
                EXPECT_NE(seg.spline, nullptr);
    }

    void ExpectFiniteVertices() const
    {
        for (const auto& v : vertices)
        {
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "non-finite vertex";
        }
    }

    // The grid is built on aspect and vertices, so both must stay declared before it: members are
    // constructed in this order and destroyed in reverse.
    GPU::Vector2DF aspect{1.0f, 1.0f};
    std::vector<GPU::VERTEX_3P4C2T2T> vertices;
    std::unique_ptr<SWGridObject> grid;
};

} // namespace TQ
