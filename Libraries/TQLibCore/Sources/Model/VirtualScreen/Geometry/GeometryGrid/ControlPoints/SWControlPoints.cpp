/*
 * Copies control points and grid-line segments between two sets of core data, resizing the target
 * to the source's count first.
 */
#include "Model/VirtualScreen/Geometry/GeometryGrid/ControlPoints/SWControlPoints.h"

namespace TQ
{

void SWControlPoints::CopyFrom(const SWControlPoints& other)
{
    points.resize(other.points.size());
    for (size_t i = 0; i < points.size(); ++i)
        points[i].CopyFrom(other.points[i]);
}

// Leaves each point's type as it is in the target, unlike CopyFrom.
void SWControlPoints::SyncEssentialDataWith(const SWControlPoints& other)
{
    points.resize(other.points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        points[i].uv = other.points[i].uv;
        points[i].position = other.points[i].position;
        points[i].selected = other.points[i].selected;
    }
}

void SWControlSegments::CopyFrom(const SWControlSegments& other)
{
    addi = other.addi;
    SyncEssentialDataWith(other);
}

// Takes over the segment types but not addi, so the line keeps its own insertion stamp.
void SWControlSegments::SyncEssentialDataWith(const SWControlSegments& other)
{
    segments.resize(other.segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
        segments[i].CopyFrom(other.segments[i]);
}

} // namespace TQ
