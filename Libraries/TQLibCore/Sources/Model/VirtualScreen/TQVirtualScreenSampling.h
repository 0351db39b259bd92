#pragma once

#include "Model/VirtualScreen/TQVirtualScreen.h"

#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector4DF.h"

namespace TQ
{

class TQVirtualScreenOutput;

// What the canvas computes for a sampling side: the picture the companion renders for the zone and
// the part of it the zone takes.
struct STQVirtualScreenSamplingRenderZoneInfo
{
    GPU::Vector2DI renderSourceSize{0, 0};
    GPU::Vector2DI renderSize{0, 0};
    GPU::Vector2DI reserved{0, 0};
    GPU::Vector4DF textureRect{0.0f, 1.0f, 1.0f, 0.0f}; // left, bottom, right, top; v from the top
    GPU::Vector4DF clipRect{-1.0f, -1.0f, 1.0f, 1.0f};  // left, bottom, right, top; y up
    GPU::Vector2DI cropOffset{0, 0};                    // pixels from the top-left corner
};

// The sampling side of a pair: the part of the source picture that is taken.
class TQVirtualScreenSampling : public TQVirtualScreen
{
public:
    TQVirtualScreenSampling(TQOutputGroup& group, uint32_t id, EVIRTSCREENTGEOMTYPE kind,
                            const GPU::Vector2DF& aspect, VSManagementNotifier& notifier,
                            TQVirtualScreenOutput& output, VirtScreenGridNotifier& gridNotifier);
    ~TQVirtualScreenSampling() override;

    void Create() override;
    void Destroy() override;
    void Remove(bool removed) override { removed_ = removed; }
    void SetName(const std::string& name, bool notify) override;
    void SetVisible(bool visible, bool notify) override;
    void SetLocked(bool locked, bool notify) override;
    void Reconstruct(bool notify) override;
    void Move(const GPU::Vector2DF& delta, bool notify) override;
    void Resize(const GPU::Rectangle& box, bool notify) override;
    TQVirtualScreenCommonParameters* GetCommonParameters() override;

    void SetVSOutputParent(TQVirtualScreenOutput* output);
    TQVirtualScreenOutput* GetVSOutputParent() const { return parent_; }

    void SetRenderZoneInfo(const STQVirtualScreenSamplingRenderZoneInfo& info, bool bump);
    const STQVirtualScreenSamplingRenderZoneInfo& GetRenderZoneInfo() const { return renderZone_; }
    int32_t GetRenderZoneRevision() const { return renderZoneRevision_; }

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    bool restoreContent(const tinyxml2::XMLElement* element) override;

private:
    uint32_t parentId() const;
    void parentUpdated();

    TQVirtualScreenOutput* parent_ = nullptr; // one reference held
    STQVirtualScreenSamplingRenderZoneInfo renderZone_;
    int32_t renderZoneRevision_ = 1;
};

} // namespace TQ
