#pragma once

#include "Model/TQEditor.h"

namespace TQ
{

class TQOutputGroup;
class TQVirtualScreenSampling;

// The sampling editor: the source picture of the selected sampling virtual screen. After a change of
// selection the previous pair is kept for 35 application ticks, so that its zone stays whole while
// the engine's view may still show it.
class TQSamplingEditor : public TQEditor
{
public:
    static constexpr int kGraceTicks = 35;

    class SamplingEditorNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            int32_t kind = 0; // 0 selection changed, 1 show-all changed
            uint32_t groupId = 0xFFFFFFFFu;
            uint32_t samplingId = 0xFFFFFFFFu;
            uint32_t outputId = 0xFFFFFFFFu;
            bool showAll = false;
        };
    };

    TQSamplingEditor(const std::shared_ptr<TQDisplaySettings>& displaySettings, TQOutputManager& manager);
    ~TQSamplingEditor() override;

    void Destroy() override;
    void recalcMultiSelAABBBoxCornerBoxes(const SRubberBand& box) override;
    void OutputGroupIsRemoved(unsigned int) override {}

    void SetCurrentVirtualScreenSampling(const unsigned int& group, const unsigned int& sampling, bool);
    TQVirtualScreenSampling* GetCurrentVirtualScreenSampling() const { return sampling_; }
    TQOutputGroup* GetCurrentVirtualScreenSamplingGroup() const { return group_; }
    uint32_t GetCurrentVirtualScreenSamplingId() const;
    uint32_t GetCurrentVirtualScreenSamplingGroupId() const;
    uint32_t GetCurrentVirtualScreenOutputId() const;
    uint32_t GetPrevVirtualScreenSamplingId() const;
    GPU::Vector2DF GetPixelDimensions() const;
    bool IsCropModeEnabled() const { return cropMode_; }
    void SetCropMode(const bool& enabled);
    void ShowAllVirtualScreens(bool on);
    void Trigger();
    int GetGraceCountdown() const { return grace_; }

    SamplingEditorNotifier samplingEditorNotifier;

private:
    void releasePrevious();
    void regenerate();

    TQOutputGroup* group_ = nullptr;                  // one reference held
    TQVirtualScreenSampling* sampling_ = nullptr;     // not counted; a member of group_
    TQOutputGroup* prevGroup_ = nullptr;              // one reference held
    TQVirtualScreenSampling* prevSampling_ = nullptr; // one reference held
    int grace_ = 0;
    bool cropMode_ = true;
};

// Holds a current group; nothing gives it a view yet.
class TQGeometricCorrectionEditor : public TQEditor
{
public:
    TQGeometricCorrectionEditor(const std::shared_ptr<TQDisplaySettings>& displaySettings,
                                TQOutputManager& manager);
    ~TQGeometricCorrectionEditor() override;

    void Destroy() override;
    void recalcMultiSelAABBBoxCornerBoxes(const SRubberBand&) override {}
    void OutputGroupIsRemoved(unsigned int) override {}
    void SetCurrentOutputGroup(const unsigned int& id);
    TQOutputGroup* GetCurrentOutputGroup() const { return group_; }

private:
    TQOutputGroup* group_ = nullptr; // one reference held
};

} // namespace TQ
