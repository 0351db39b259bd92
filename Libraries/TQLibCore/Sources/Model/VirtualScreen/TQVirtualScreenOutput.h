/*
 * Describes the output side's state and who owns it. It holds counted references to its sampling
 * partner and its mask source, and solely owns the common parameters, which the sampling side
 * reaches through its parent pointer. Since the partner refers back, counting alone does not free
 * the pair; Destroy on either side drops both references.
 */
#pragma once

#include "Model/VirtualScreen/TQVirtualScreen.h"

#include "LibBase/System/FileSystem/Path.h"

#include "GPU/Common/Vector4DF.h"

namespace TQ
{

class TQSource;
class TQVirtualScreenSampling;

// The numbers are written to the MASK element's mode attribute, so changing them would alter the
// meaning of saved data.
enum EVSMASKMODE : int32_t
{
    EVSMASKMODE_TRANSPARENT = 0,
    EVSMASKMODE_BLACK = 1,
};

// Left, bottom, right, top of the render zone in the render source's texture (v from the top).
struct STQVirtualScreenOutputRenderZoneInfo
{
    // The default takes the whole texture. Since v runs from the top, bottom is the larger value:
    // the lower half would be 0, 1, 1, 0.5.
    GPU::Vector4DF textureRect{0.0f, 1.0f, 1.0f, 0.0f};
};

// The output side of a pair: where the picture is drawn on the group's canvas, with its mask.
class TQVirtualScreenOutput : public TQVirtualScreen
{
public:
    TQVirtualScreenOutput(TQOutputGroup& group, uint32_t id, EVIRTSCREENTGEOMTYPE kind,
                          const GPU::Vector2DF& aspect, VSManagementNotifier& notifier,
                          VirtScreenGridNotifier& gridNotifier);
    ~TQVirtualScreenOutput() override;

    void Create() override;
    void Destroy() override;
    void Remove(bool removed) override;
    void SetName(const std::string& name, bool notify) override;
    void ModifyOutputGroup(TQOutputGroup& group) override;
    void SetVisible(bool visible, bool notify) override;
    void SetLocked(bool locked, bool notify) override;
    void Reconstruct(bool notify) override;
    void Move(const GPU::Vector2DF& delta, bool notify) override;
    void Resize(const GPU::Rectangle& box, bool notify) override;
    // Null once Destroy has run.
    TQVirtualScreenCommonParameters* GetCommonParameters() override { return common_.get(); }

    void AddSamplingVirtualScreen(TQVirtualScreenSampling* sampling);
    void RemoveSamplingVirtualScreen();
    // Borrowed pointer: no reference is added for the caller.
    TQVirtualScreenSampling* GetSamplingVirtualScreen() const { return partner_; }
    void VirtualScreenSamplingHasBeenUpdated();
    // Drags one of the boxes 0..7 of the bounding box by delta.
    void Size(const GPU::Vector2DF& delta, int box, bool notify);

    void SetMaskEnabled(bool enabled);
    void SetMaskMode(EVSMASKMODE mode);
    void SetMaskInverted(bool inverted);
    void SetMaskSource(TQSource* source);
    // The argument is ignored.
    void MaskUnload(bool);
    TQSource* GetMaskSource() const { return maskSource_; }
    Path GetMaskSourcePath() const { return maskPath_; }
    bool IsMaskEnabled() const { return maskEnabled_; }
    EVSMASKMODE GetMaskMode() const { return maskMode_; }
    bool IsMaskInverted() const { return maskInverted_; }
    int32_t GetMaskRevision() const { return maskRevision_; }

    void SetRenderZoneInfo(const STQVirtualScreenOutputRenderZoneInfo& info, bool bump);
    const STQVirtualScreenOutputRenderZoneInfo& GetRenderZoneInfo() const { return renderZone_; }
    int32_t GetRenderZoneRevision() const { return renderZoneRevision_; }

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    bool restoreContent(const tinyxml2::XMLElement* element) override;

private:
    void maskChanged();

    TQVirtualScreenSampling* partner_ = nullptr; // one reference held
    bool maskEnabled_ = false;
    // Raised by each effective mask setter and by restoring a MASK element, but not by MaskUnload.
    int32_t maskRevision_ = 0;
    EVSMASKMODE maskMode_ = EVSMASKMODE_TRANSPARENT;
    TQSource* maskSource_ = nullptr; // one reference held
    // Can be set while maskSource_ is null, namely after a restore or an unload.
    Path maskPath_;
    bool maskInverted_ = false;
    STQVirtualScreenOutputRenderZoneInfo renderZone_;
    // Grows only when SetRenderZoneInfo receives different bytes and bump is true.
    int32_t renderZoneRevision_ = 1;
    std::unique_ptr<TQVirtualScreenCommonParameters> common_;
};

} // namespace TQ
