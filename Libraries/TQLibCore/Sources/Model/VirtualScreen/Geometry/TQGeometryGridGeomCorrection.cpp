/*
 * Builds an output-side grid with the same item type and texture coordinate policies as
 * TQGeometryGridOutput; the difference lies in the empty overrides. setNewRectangle is not among
 * them and still reshapes the grid.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryGridGeomCorrection.h"

namespace TQ
{

TQGeometryGridGeomCorrection::TQGeometryGridGeomCorrection(Vertices& vertices, const unsigned int& groupId,
                                                           const unsigned int& virtualScreenId,
                                                           const GPU::Vector2DF& aspect,
                                                           VirtScreenGridNotifier& notifier)
    : TQGeometryGrid(ItemType_Output, GRIDTEXCOORDPOLICY_FROM_PARTNER, GRIDTEXCOORDPOLICY_GRID_PARAMETER,
                     vertices, groupId, virtualScreenId, aspect, notifier)
{
}

} // namespace TQ
