#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector4DF.h"

namespace TQ
{

// An editor's zoom and pan: visible half-extent times zoom (below 1 zooms in), pan and centre offset
// in identity units, per-axis scale.
struct TQEditorSpaceSettings
{
    float zoom = 1.0f;
    GPU::Vector2DF panOffset{0.0f, 0.0f};
    GPU::Vector2DF centreOffset{0.0f, 0.0f};
    GPU::Vector2DF scale{1.0f, 1.0f};

    // All seven floats compared bit for bit.
    bool SameAs(const TQEditorSpaceSettings& other) const;
};

// The three spaces of an editor: editor space (view pixels, y down), identity space (the edited
// picture as -1..1, y up) and pixel space (picture pixels, y down); fits the picture into the view
// with a 10-pixel margin and animates between two editor spaces.
class TQCoordinateConvertor
{
public:
    void SetEditorSpaceDimensions(const GPU::Vector2DF& size);
    void SetPixelSpaceDimensions(const GPU::Vector2DF& size);
    void SetEditorSpaceSettings(const TQEditorSpaceSettings& settings, bool animated);
    // One transition step; false when no transition runs.
    bool Trigger(const double& elapsed);
    void SetAnimationSpeed(float seconds);

    void ConvertEditorToIdentitySpace(GPU::Vector2DF& out, const GPU::Vector2DF& in) const;
    void ConvertIdentityToPixelSpace(GPU::Vector2DF& out, const GPU::Vector2DF& in) const;
    void ConvertPixelToIdentitySpace(GPU::Vector2DF& out, const GPU::Vector2DF& in) const;

    const GPU::Vector2DF& GetEditorDimensions() const { return editorDimensions_; }
    const TQEditorSpaceSettings& GetSettings() const { return settings_; }
    // Left, bottom, right, top in identity space.
    const GPU::Vector4DF& GetVisibleRect() const { return visible_; }
    const GPU::Vector2DF& GetPixelDimensions() const { return pixelDimensions_; }
    const GPU::Vector2DF& GetIdentityPerEditorPixel() const { return identityPerEditorPixel_; }
    const GPU::Vector2DF& GetIdentityPerPicturePixel() const { return identityPerPicturePixel_; }
    float GetTransitionProgress() const { return progress_; }
    float GetTransitionRemaining() const { return remaining_; }

private:
    void recalc(bool full);

    GPU::Vector2DF editorDimensions_{1.0f, 1.0f};
    TQEditorSpaceSettings settings_;
    GPU::Vector4DF visible_{-1.0f, -1.0f, 1.0f, 1.0f};
    GPU::Vector2DF pixelDimensions_{1.0f, 1.0f};
    GPU::Vector2DF identityPerEditorPixel_{0.0f, 0.0f};
    GPU::Vector2DF identityPerPicturePixel_{0.0f, 0.0f};
    TQEditorSpaceSettings start_;
    TQEditorSpaceSettings target_;
    float remaining_ = 0.0f;
    float speed_ = 4.0f;
    float progress_ = 0.0f;
};

} // namespace TQ
