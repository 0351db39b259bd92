/*
 * Rebuilds the list of render zones from the output groups and their sampling screens and tells
 * observers about it through notifier. For each screen it sizes the source picture, works out the
 * crop, writes both back to the model and appends a record. Rotated rectangles and grids are sized
 * against canvasResolution_, which a regeneration updates only after its loop, so it works with
 * the value set before it began. Screen geometry lies between -1 and 1 with y upwards, while crops
 * are pixels counted from the top.
 */
#include "Model/TQCanvas.h"

#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/TQSamplingEditor.h"
#include "Model/TQText.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace TQ
{

namespace
{

// Pixel figures are computed in double and clamped there: a cast of a value outside int's range is
// undefined, and a stored size or factor may be anything a file held.
int ToInt(double v)
{
    // NaN would pass through the clamp unchanged, because comparisons with it are false, and
    // casting it is undefined too.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

TQCanvas::TQCanvas(TQOutputManager& manager) : manager_(manager) {}

void TQCanvas::send(int32_t type, const GPU::Vector2DI& groupResolution, uint32_t zoneId)
{
    // The message lives on the stack, so an observer must copy what it wants to keep.
    CanvasNotifier::Data d;
    d.type = type;
    d.groupResolution = groupResolution;
    d.canvasResolution = canvasResolution_;
    d.zoneId = zoneId;
    notifier.NotifyObservers(&d);
}

void TQCanvas::setZoneName(TQ_IPC_DATA::RenderZoneInfo& zone, const std::string& name)
{
    // The limit passed here is what keeps the copy and its terminator inside the 256 slots of the
    // record.
    const std::wstring wide = TQText::DecodeUtf8(name, kMaxZoneNameCharacters);
    size_t i = 0;
    for (; i < wide.size(); ++i)
        zone.name[i] = static_cast<uint32_t>(wide[i]);
    // Slots behind the terminator may still hold the end of a longer earlier name; ZoneName stops
    // at the first zero.
    zone.name[i] = 0;
}

std::wstring TQCanvas::ZoneName(const TQ_IPC_DATA::RenderZoneInfo& zone)
{
    std::wstring out;
    for (size_t i = 0; i < 256 && zone.name[i]; ++i)
        out.push_back(static_cast<wchar_t>(zone.name[i]));
    return out;
}

int TQCanvas::RegenerateCanvasZones(TQOutputGroup* group, bool notify)
{
    // The result is 0 here as well as after a full run; only the regeneration count tells them
    // apart.
    if (held_)
        return 0;
    uint32_t current = kNoId, previous = kNoId;
    if (TQSamplingEditor* editor = manager_.GetSamplingEditor())
    {
        current = editor->GetCurrentVirtualScreenSamplingId();
        previous = editor->GetPrevVirtualScreenSamplingId();
    }
    // The list is rebuilt from nothing, so references into GetZones do not survive a regeneration.
    zones_.clear();
    for (const auto& [gid, g] : manager_.GetOutputGroups())
    {
        const GPU::Vector2DI r = g->GetGroupResolutionWithOverlap();
        // At least one pixel each way, since G serves as the upper limit for the sizes below.
        const GPU::Vector2DI G(std::max(1, r.x), std::max(1, r.y));
        groupResolution_ = g == group ? G : GPU::Vector2DI(1, 1);
        for (const auto& [sid, s] : g->GetVirtualScreenSamplings())
        {
            const TQVirtualScreenOutput* o = s->GetVSOutputParent();
            if (s->IsRemoved() || !o)
                continue;
            STQVirtualScreenSamplingRenderZoneInfo info = s->GetRenderZoneInfo();
            auto pixels = [](float half, int g)
            {
                // The space is 2 units wide, so a half extent is directly the covered share of the
                // group: 0.5 of 1920 gives 960.5, cut to 960. The result stays between 1 and the
                // group's size.
                const int p = ToInt(std::fabs(static_cast<double>(half)) * g + 0.5);
                return std::min(std::max(p, 1), g);
            };
            const GPU::Vector2DI P(pixels(o->GetAABB().halfWidth, G.x), pixels(o->GetAABB().halfHeight, G.y));
            // The sampling editor's current and previous screens get the whole picture at group
            // size instead of their crop.
            const bool full = sid == current || sid == previous;
            GPU::Vector2DI W = info.renderSourceSize;
            calculateRenderSourceSize(W, P, s, static_cast<unsigned>(G.x), static_cast<unsigned>(G.y), full);
            info.renderSourceSize = W;
            const GPU::Rectangle& box = s->GetAABB();
            if (full)
                info.renderSize = W;
            else
                info.renderSize =
                    GPU::Vector2DI(ToInt(static_cast<double>(W.x) * std::fabs(box.halfWidth) + 0.5),
                                   ToInt(static_cast<double>(W.y) * std::fabs(box.halfHeight) + 0.5));
            info.reserved = GPU::Vector2DI(0, 0);
            calculateCropZoneInfo(info.textureRect, info.clipRect, info.cropOffset, W, s);
            s->SetRenderZoneInfo(info, true);
            STQVirtualScreenOutputRenderZoneInfo outputInfo;
            outputInfo.textureRect = info.textureRect;
            const_cast<TQVirtualScreenOutput*>(o)->SetRenderZoneInfo(outputInfo, true);

            TQ_IPC_DATA::RenderZoneInfo zone;
            zone.sourceWidth = W.x;
            zone.sourceHeight = W.y;
            // Only the record sent out drops the crop; the info stored in the sampling keeps its
            // real offset and rectangles.
            zone.cropX = full ? 0 : info.cropOffset.x;
            zone.cropY = full ? 0 : info.cropOffset.y;
            zone.renderWidth = full ? W.x : info.renderSize.x;
            zone.renderHeight = full ? W.y : info.renderSize.y;
            zone.zoneId = sid;
            setZoneName(zone, s->GetName());
            zones_.push_back(zone);
        }
    }
    ++regenerations_;
    GPU::Vector2DI maximum;
    getMaximumOutputResolution(maximum);
    // Forced, so the resolution message goes out even when the maximum is unchanged. By now zones_
    // is complete, and observers that read it see the new list.
    setCanvasResolution(maximum, groupResolution_, true);
    if (notify)
        send(CanvasNotifier::Type_ZonesRegenerated, groupResolution_, 0);
    return 0;
}

void TQCanvas::RegenerateHeldZones(bool notify)
{
    // The hold must end first, or the call below would return at once.
    held_ = false;
    // Written straight to the member without a message; the forced update at the end of the
    // regeneration sends it.
    getMaximumOutputResolution(canvasResolution_);
    RegenerateCanvasZones(nullptr, notify);
}

void TQCanvas::getMaximumOutputResolution(GPU::Vector2DI& out) const
{
    out = GPU::Vector2DI(1, 1);
    for (const auto& [gid, g] : manager_.GetOutputGroups())
    {
        const GPU::Vector2DI r = g->GetGroupResolutionWithOverlap();
        out = GPU::Vector2DI(std::max(out.x, std::max(1, r.x)), std::max(out.y, std::max(1, r.y)));
    }
}

void TQCanvas::calculateRenderSourceSize(GPU::Vector2DI& size, const GPU::Vector2DI& P,
                                         const TQVirtualScreenSampling* s, unsigned gw, unsigned gh,
                                         bool full) const
{
    const TQGeometry* geometry = s->GetGeometry();
    const EVIRTSCREENTGEOMTYPE kind = s->GetKind();
    // Other kinds keep the size passed in, apart from the limits applied at the end.
    if (geometry && (kind == EVIRTSCREENTGEOMTYPE_ROTRECTANGLE || kind == EVIRTSCREENTGEOMTYPE_GRID))
    {
        const double theta = geometry->GetAngle();
        float hx = 0.0f, hy = 0.0f;
        if (kind == EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
        {
            const GPU::Rectangle& r = static_cast<const TQGeometryRotRectangle*>(geometry)->GetRectangle();
            hx = r.halfWidth, hy = r.halfHeight;
        }
        else
        {
            const GPU::Vector2DF& h = static_cast<const TQGeometryGrid*>(geometry)->GetBoxHalfSize();
            hx = h.x, hy = h.y;
        }
        const double cw = canvasResolution_.x, ch = canvasResolution_.y;
        // Width and height of the canvas' bounding box after turning it by theta. At 0 a 1920 x
        // 1080 canvas gives 1920 and 1080; at a quarter turn they swap.
        const double ax = cw * std::fabs(std::cos(theta)) + ch * std::fabs(std::sin(theta));
        const double ay = cw * std::fabs(std::sin(theta)) + ch * std::fabs(std::cos(theta));
        // The share of that turned box the shape covers. Dividing the output pixels by it gives
        // the whole picture's size: unturned, with a half width of 0.5 and 960 output pixels, 960
        // / 0.5 = 1920.
        const double sx = static_cast<float>(static_cast<float>(cw) * hx) / ax;
        const double sy = static_cast<float>(static_cast<float>(ch) * hy) / ay;
        // A flat box has no scale to divide by: it is rendered at the group's size.
        if (sx == 0.0 || sy == 0.0 || !std::isfinite(sx) || !std::isfinite(sy))
            size = GPU::Vector2DI(static_cast<int>(gw), static_cast<int>(gh));
        else
            size = GPU::Vector2DI(ToInt(std::min(std::fabs(P.x / sx), 1e9)),
                                  ToInt(std::min(std::fabs(P.y / sy), 1e9)));
    }
    // At least one pixel: the crop rectangles divide by this size.
    size.x = std::clamp(size.x, 1, std::max(1, static_cast<int>(gw)));
    size.y = std::clamp(size.y, 1, std::max(1, static_cast<int>(gh)));
    if (full)
        size = GPU::Vector2DI(static_cast<int>(gw), static_cast<int>(gh));
}

void TQCanvas::calculateCropZoneInfo(GPU::Vector4DF& tex, GPU::Vector4DF& clip, GPU::Vector2DI& offset,
                                     const GPU::Vector2DI& W, const TQVirtualScreenSampling* s) const
{
    const GPU::Rectangle& b = s->GetAABB();
    const float w = static_cast<float>(W.x), h = static_cast<float>(W.y);
    // Left edge moved from -1..1 to pixels: for w = 1920, centre 0 and half width 0.5 it is 1920 *
    // 0.5 * 0.5 = 480.
    offset.x = ToInt(std::floor(w * ((b.x - b.halfWidth) + 1.0f) * 0.5f));
    // Measured from the upper edge because pixel rows count downwards: for h = 1080, centre 0.5
    // and half height 0.25 it is 1080 * 0.25 * 0.5 = 135.
    offset.y = ToInt(std::floor(h * (1.0f - (b.y + b.halfHeight)) * 0.5f));
    const int cw = ToInt(static_cast<double>(w * b.halfWidth) + 0.5);
    const int ch = ToInt(static_cast<double>(h * b.halfHeight) + 0.5);
    // The rectangles are built from the rounded pixels, not from the box, so they match the crop
    // exactly. With the figures above, x runs from 0.25 to 0.75 and y from 0.125 to 0.375.
    const float left = static_cast<float>(offset.x) / w, top = static_cast<float>(offset.y) / h;
    const float right = left + static_cast<float>(cw) / w, bottom = top + static_cast<float>(ch) / h;
    tex = GPU::Vector4DF(left, bottom, right, top);
    // The same edges back in -1..1 with y upwards: -0.5 to 0.5 across and 0.25 to 0.75 up in that
    // example.
    clip = GPU::Vector4DF(2.0f * left - 1.0f, 1.0f - 2.0f * bottom, 2.0f * right - 1.0f, 1.0f - 2.0f * top);
}

void TQCanvas::setCanvasResolution(const GPU::Vector2DI& resolution, const GPU::Vector2DI& groupResolution,
                                   bool force)
{
    if (!force && resolution == canvasResolution_)
        return;
    // Stored before sending, because send copies the canvas resolution from the member.
    canvasResolution_ = resolution;
    calcCurrentAspectRatio();
    send(CanvasNotifier::Type_Resolution, groupResolution, 0);
}

void TQCanvas::calcCurrentAspectRatio()
{
    // The ratio follows groupResolution_, not the canvas, so a regeneration sets that member
    // before it gets here. The fallback to 1 avoids a division by zero.
    const float x = groupResolution_.x > 0 ? static_cast<float>(groupResolution_.x) : 1.0f;
    const float y = groupResolution_.y > 0 ? static_cast<float>(groupResolution_.y) : 1.0f;
    const GPU::Vector2DF fresh(x / y, y / x);
    if (fresh.x == aspect_.x || fresh.y == aspect_.y)
        return;
    aspect_ = fresh;
    manager_.AspectRatioCanvasHasChanged();
}

void TQCanvas::VirtualScreenNameChanged(unsigned zoneId, const std::string& name)
{
    if (name.size() > 127)
        return;
    for (auto& zone : zones_)
        if (zone.zoneId == zoneId)
        {
            setZoneName(zone, name);
            break;
        }
    // Sent even when no zone has this id.
    send(CanvasNotifier::Type_ZoneRenamed, GPU::Vector2DI(0, 0), zoneId);
}

} // namespace TQ
