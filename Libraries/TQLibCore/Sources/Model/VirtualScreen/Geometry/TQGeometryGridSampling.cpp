/*
 * Rebuilds the sampling grid and then fits the oriented box to its control points. The partner is
 * ignored, because this side takes its texture coordinates from position and needs nothing from
 * the other geometry.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryGridSampling.h"

namespace TQ
{

TQGeometryGridSampling::TQGeometryGridSampling(Vertices& vertices, const unsigned int& groupId,
                                               const unsigned int& virtualScreenId,
                                               const GPU::Vector2DF& aspect, VirtScreenGridNotifier& notifier)
    : TQGeometryGrid(ItemType_Sampling, GRIDTEXCOORDPOLICY_FROM_POSITION, GRIDTEXCOORDPOLICY_GRID_PARAMETER,
                     vertices, groupId, virtualScreenId, aspect, notifier)
{
}

void TQGeometryGridSampling::Reconstruct(TQGeometry*)
{
    grid_->UpdateGrid(nullptr);
    CalcOBBCornerBoxes();
}

} // namespace TQ
