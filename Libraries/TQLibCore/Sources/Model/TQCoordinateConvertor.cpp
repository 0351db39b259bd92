/*
 * Maps points between the editor view, an identity space from -1 to 1 with y upwards, and picture
 * pixels. Every change of sizes or settings goes through recalc, which derives the visible
 * identity rectangle that the editor conversion reads. Animated settings are stored as a start and
 * a target, and repeated Trigger calls move the view between them.
 */
#include "Model/TQCoordinateConvertor.h"

#include <algorithm>
#include <cstring>

namespace TQ
{

bool TQEditorSpaceSettings::SameAs(const TQEditorSpaceSettings& o) const
{
    const float a[7] = {zoom, panOffset.x, panOffset.y, centreOffset.x, centreOffset.y, scale.x, scale.y};
    const float b[7] = {o.zoom,           o.panOffset.x, o.panOffset.y, o.centreOffset.x,
                        o.centreOffset.y, o.scale.x,     o.scale.y};
    // Compares bits, not values: 0.0 and -0.0 count as different, and a NaN equals itself when its
    // bits match.
    return std::memcmp(a, b, sizeof a) == 0;
}

void TQCoordinateConvertor::SetEditorSpaceDimensions(const GPU::Vector2DF& size)
{
    // A zero size becomes 1 because the conversions and recalc divide by it.
    editorDimensions_ = GPU::Vector2DF(size.x != 0.0f ? size.x : 1.0f, size.y != 0.0f ? size.y : 1.0f);
    recalc(true);
}

void TQCoordinateConvertor::SetPixelSpaceDimensions(const GPU::Vector2DF& size)
{
    pixelDimensions_ = GPU::Vector2DF(size.x != 0.0f ? size.x : 1.0f, size.y != 0.0f ? size.y : 1.0f);
    recalc(true);
}

void TQCoordinateConvertor::SetEditorSpaceSettings(const TQEditorSpaceSettings& settings, bool animated)
{
    if (!animated)
    {
        settings_ = settings;
        remaining_ = 0.0f;
        recalc(true);
        return;
    }
    // The start is the current state, so an animation begun during another continues from where
    // the view stands.
    start_ = settings_;
    settings_ = settings;
    target_ = settings;
    // The per-pixel factors take the target's values for the whole transition.
    recalc(true);
    remaining_ = 1.0f;
}

bool TQCoordinateConvertor::Trigger(const double& elapsed)
{
    if (remaining_ <= 0.0f)
        return false;
    // Counts down from 1 to 0, whatever the duration; the limit stops a long frame from
    // overshooting the target.
    remaining_ = std::max(0.0f, static_cast<float>(remaining_ - elapsed * speed_));
    // Fast at first, then slowing: with a duration of 0.5 the speed is 2, so after 0.25 half
    // remains and progress is already 0.75.
    progress_ = 1.0f - remaining_ * remaining_;
    auto lerp = [this](float a, float b) { return a + progress_ * (b - a); };
    settings_.zoom = lerp(start_.zoom, target_.zoom);
    settings_.panOffset = GPU::Vector2DF(lerp(start_.panOffset.x, target_.panOffset.x),
                                         lerp(start_.panOffset.y, target_.panOffset.y));
    settings_.centreOffset = GPU::Vector2DF(lerp(start_.centreOffset.x, target_.centreOffset.x),
                                            lerp(start_.centreOffset.y, target_.centreOffset.y));
    settings_.scale =
        GPU::Vector2DF(lerp(start_.scale.x, target_.scale.x), lerp(start_.scale.y, target_.scale.y));
    recalc(false);
    // The call that reaches the target still returns true; the next one returns false.
    return true;
}

void TQCoordinateConvertor::SetAnimationSpeed(float seconds)
{
    speed_ = seconds > 0.0f ? 1.0f / seconds : 1.0f;
}

void TQCoordinateConvertor::recalc(bool full)
{
    // A view no larger than its margins is treated as one pixel of room.
    const float a = std::max(editorDimensions_.x - 20.0f, 1.0f);
    const float b = std::max(editorDimensions_.y - 20.0f, 1.0f);
    const TQEditorSpaceSettings& s = settings_;
    // Height to width of the scaled picture. It decides which side limits the fit; the other side
    // shows extra room so that the picture keeps its proportions.
    const float m = (pixelDimensions_.y * s.scale.y) / (pixelDimensions_.x * s.scale.x);
    float hx, hy;
    if (a * m > b)
    {
        hx = s.scale.x * a * m / b;
        hy = s.scale.y;
    }
    else
    {
        hx = s.scale.x;
        // An 820 x 620 view leaves 800 x 600; a 1920 x 1080 picture at scale 1 needs 800 x 450 of
        // it, so hy grows to 600 / 450 = 1.333 while hx stays 1.
        hy = s.scale.y * b / (a * m);
    }
    // Widens the range from the reduced view to the full one, so the margins show too: 1 becomes
    // 1.025 for 800 of 820 pixels.
    hx *= (1.0f + 20.0f / a) * s.zoom;
    hy *= (1.0f + 20.0f / b) * s.zoom;
    const float cx = s.panOffset.x + s.centreOffset.x, cy = s.panOffset.y + s.centreOffset.y;
    visible_ = GPU::Vector4DF(cx - hx, cy - hy, cx + hx, cy + hy);
    if (full)
    {
        identityPerEditorPixel_ = GPU::Vector2DF((visible_.z - visible_.x) / editorDimensions_.x,
                                                 (visible_.w - visible_.y) / editorDimensions_.y);
        // Identity space is 2 units across, so this factor depends on the picture alone and not on
        // zoom.
        identityPerPicturePixel_ = GPU::Vector2DF(2.0f / pixelDimensions_.x, 2.0f / pixelDimensions_.y);
    }
}

void TQCoordinateConvertor::ConvertEditorToIdentitySpace(GPU::Vector2DF& out, const GPU::Vector2DF& in) const
{
    out.x = in.x / editorDimensions_.x * (visible_.z - visible_.x) + visible_.x;
    // Editor y counts downwards, so it is flipped: the top left corner gives the left edge and the
    // highest visible y.
    out.y = (editorDimensions_.y - in.y) / editorDimensions_.y * (visible_.w - visible_.y) + visible_.y;
}

void TQCoordinateConvertor::ConvertIdentityToPixelSpace(GPU::Vector2DF& out, const GPU::Vector2DF& in) const
{
    out.x = (in.x * 0.5f + 0.5f) * pixelDimensions_.x;
    // For a 1920 x 1080 picture the identity point (-1, 1) becomes pixel (0, 0), and (0, 0)
    // becomes (960, 540).
    out.y = pixelDimensions_.y - (in.y * 0.5f + 0.5f) * pixelDimensions_.y;
}

void TQCoordinateConvertor::ConvertPixelToIdentitySpace(GPU::Vector2DF& out, const GPU::Vector2DF& in) const
{
    out.x = (in.x / pixelDimensions_.x - 0.5f) * 2.0f;
    out.y = ((pixelDimensions_.y - in.y) / pixelDimensions_.y - 0.5f) * 2.0f;
}

} // namespace TQ
