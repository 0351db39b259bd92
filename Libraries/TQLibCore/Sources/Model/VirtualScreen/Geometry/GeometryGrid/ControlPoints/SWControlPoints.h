#pragma once

#include "GPU/Common/Vector2DF.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TQ
{

// Segment type chosen for a control point or stored in a segment; files hold 0 or 1.
enum ECONTROLPOINTTYPE : int32_t
{
    ECONTROLPOINTTYPE_STRAIGHT = 0,
    ECONTROLPOINTTYPE_CURVED = 1,
};

class SWControlSegment;

struct SWControlPoint
{
    GPU::Vector2DF uv;       // grid parameter, 0..1
    GPU::Vector2DF position; // normalised canvas coordinates
    int32_t type = ECONTROLPOINTTYPE_STRAIGHT;
    uint8_t selected = 0;
    uint8_t marked = 0;   // asks DeleteMarkedControlPoints to remove the point
    uint8_t toDelete = 0; // scratch of DeleteMarkedControlPoints
    // Non-owning links to the adjacent segments, rebuilt after every structural change.
    SWControlSegment* segNextRow = nullptr;
    SWControlSegment* segNextColumn = nullptr;
    SWControlSegment* segPrevRow = nullptr;
    SWControlSegment* segPrevColumn = nullptr;

    void CopyFrom(const SWControlPoint& other)
    {
        uv = other.uv;
        position = other.position;
        selected = other.selected;
        type = other.type;
    }
};

// One row of control points, in column order.
struct SWControlPoints
{
    uint8_t toDelete = 0;
    std::vector<SWControlPoint> points;

    void CopyFrom(const SWControlPoints& other);
    void SyncEssentialDataWith(const SWControlPoints& other);
};

// Catmull-Rom coefficients of the segment's curve and its constant-step table.
struct SWSplineCache
{
    GPU::Vector2DF coefficients[4];
    float table[101] = {};
};

class SWControlSegment
{
public:
    SWControlSegment() = default;
    explicit SWControlSegment(int32_t type_) : type(type_) {}
    SWControlSegment(SWControlSegment&&) = default;
    SWControlSegment& operator=(SWControlSegment&&) = default;

    void InitHelper()
    {
        if (!spline)
            spline = std::make_unique<SWSplineCache>();
    }
    void DestroyHelper() { spline.reset(); }
    void CopyFrom(const SWControlSegment& other) { type = other.type; }

    std::unique_ptr<SWSplineCache> spline;
    int32_t type = ECONTROLPOINTTYPE_STRAIGHT;
    GPU::Vector2DF boundsCentre{1.0f, 1.0f};
    GPU::Vector2DF boundsHalf{1.0f, 1.0f};
    uint8_t boundsDirty = 1;
    uint8_t splineDirty = 1;
    uint8_t toDelete = 0;
};

// The segments along one grid line; addi is the insertion stamp of the line.
struct SWControlSegments
{
    int32_t addi = 0;
    std::vector<SWControlSegment> segments;
    uint8_t toDelete = 0;

    void CopyFrom(const SWControlSegments& other);
    void SyncEssentialDataWith(const SWControlSegments& other);
};

struct SWControlCell
{
    GPU::Vector2DF paramOrigin;
    GPU::Vector2DF paramExtent;
    GPU::Vector2DF boundsMin;
    GPU::Vector2DF boundsMax;
    uint8_t dirty = 1;
};

struct SWControlCells
{
    std::vector<SWControlCell> cells;
};

} // namespace TQ
