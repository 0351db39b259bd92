/*
 * Rebuilds the output grid and takes its texture coordinates from a partner geometry. Reconstruct
 * updates the grid before the coordinates are assigned and fits the oriented box last.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryGridOutput.h"

namespace TQ
{

TQGeometryGridOutput::TQGeometryGridOutput(Vertices& vertices, const unsigned int& groupId,
                                           const unsigned int& virtualScreenId, const GPU::Vector2DF& aspect,
                                           VirtScreenGridNotifier& notifier)
    : TQGeometryGrid(ItemType_Output, GRIDTEXCOORDPOLICY_FROM_PARTNER, GRIDTEXCOORDPOLICY_GRID_PARAMETER,
                     vertices, groupId, virtualScreenId, aspect, notifier)
{
}

void TQGeometryGridOutput::Reconstruct(TQGeometry* partner)
{
    grid_->UpdateGrid(nullptr);
    UpdateTextureCoords(partner);
    CalcOBBCornerBoxes();
}

// A grid partner is sampled through its grid object, a rotated rectangle through the u and v of
// its first four vertices. With no partner, another kind or fewer than four vertices, the present
// coordinates stay.
void TQGeometryGridOutput::UpdateTextureCoords(TQGeometry* partner)
{
    if (!partner)
        return;
    if (partner->GetKind() == EVIRTSCREENTGEOMTYPE_GRID)
    {
        if (auto* g = dynamic_cast<TQGeometryGrid*>(partner))
            grid_->UpdateTexcoordsBasedOnGrid(*g->GetGridObject());
    }
    else if (partner->GetKind() == EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
    {
        const Vertices& pv = partner->GetVertices();
        if (pv.size() < 4)
            return;
        grid_->UpdateTexcoordsBasedOnQuad(GPU::Vector2DF(pv[0].u, pv[0].v), GPU::Vector2DF(pv[1].u, pv[1].v),
                                          GPU::Vector2DF(pv[2].u, pv[2].v), GPU::Vector2DF(pv[3].u, pv[3].v));
    }
}

} // namespace TQ
