/*
 * Derives a render zone's name and kind from its id at construction, and its pixel and normalised
 * rectangles from a mapping record or a bare size.
 */
#include "Model/RenderLayers/RenderZone.h"

#include "Framework/Trace.h"

RenderZone::RenderZone(uint32_t id_, const std::wstring& name_) : id(id_), name(name_)
{
    // The id alone decides the kind; for the three ids listed here the name passed in is
    // overwritten.
    switch (id)
    {
    case RLID_FullscreenDisplay:
        name = L"Fullscreen Display";
        kind = RZK_FullscreenDisplay;
        break;
    case RLID_VospaNet:
        name = L"Vospa-Net";
        kind = RZK_NetworkPixelMapping;
        break;
    case RLID_Diodrix:
        name = L"Diodrix";
        kind = RZK_NetworkPixelMapping;
        break;
    default:
        mappingZone = true;
        kind = RZK_MappingZone;
        Trace::UserLog(__FILE_NAME__, __LINE__, L"zone id not supported %d", static_cast<int>(id));
        break;
    }
}

void RenderZone::UpdateFrom(const TQ_IPC_DATA::RenderZoneInfo& record)
{
    const float* g = record.geometry;
    position = GPU::Vector2DI(static_cast<int>(g[4]), static_cast<int>(g[5]));
    size = GPU::Vector2DI(static_cast<int>(g[6]), static_cast<int>(g[7]));
    canvasSize = GPU::Vector2DI(static_cast<int>(g[0]), static_cast<int>(g[1]));
    // A canvas of zero width or height gives an empty source rectangle rather than a division by 0.
    const float w = g[0], h = g[1];
    // Source values are fractions of the canvas: with canvas 1920 x 1080, left 960, top 0 and size
    // 960 x 1080 the result is (0.5, 0, 0.5, 1), the right half.
    if (w != 0.0f && h != 0.0f)
        sourceRectangle = GPU::Vector4DF(g[2] / w, g[3] / h, g[6] / w, g[7] / h);
    else
        sourceRectangle = GPU::Vector4DF(0, 0, 0, 0);
    targetRectangle = GPU::Vector4DF(0, 0, 1, 1);
    name = record.name;
}

void RenderZone::UpdateFrom(const GPU::Vector2DI& size_)
{
    // With no canvas record the zone is its own canvas, so the source covers all of it.
    position = GPU::Vector2DI(0, 0);
    size = size_;
    canvasSize = size_;
    targetRectangle = GPU::Vector4DF(0, 0, 1, 1);
    sourceRectangle = GPU::Vector4DF(0, 0, 1, 1);
}
