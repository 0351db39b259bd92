#pragma once

#include "Model/TQEditor.h"

namespace TQ
{

class TQOutputGroup;

// The output editor: one output group's canvas, with the full-screen mouse pointer.
class TQOutputEditor : public TQEditor
{
public:
    class OutputEditorNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            uint32_t groupId = 0xFFFFFFFFu;
        };
    };
    class OutputMousePos : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            uint32_t groupId = 0; // 0: the pointer is hidden
            GPU::Vector2DF position{0.0f, 0.0f};
        };
    };

    TQOutputEditor(const std::shared_ptr<TQDisplaySettings>& displaySettings, TQOutputManager& manager);
    ~TQOutputEditor() override;

    void Destroy() override;
    // Corners turned about the pivot as a rectangle of the real display.
    void recalcMultiSelAABBBoxCornerBoxes(const SRubberBand& box) override;
    void OutputGroupIsRemoved(unsigned int id) override;

    void SetCurrentOutputGroup(const unsigned int& id);
    TQOutputGroup* GetCurrentOutputGroup() const { return group_; }
    GPU::Vector2DF GetPixelDimensions() const;
    void SetFullscreenMousePos(const GPU::Vector2DF& position);
    void ShowFullScreenMouse();
    void HideFullScreenMouse();
    void EnableFullScreenMouse(const bool& enabled);
    bool IsFullScreeMouseEnabled() const { return mouseEnabled_; }

    OutputEditorNotifier outputEditorNotifier;
    OutputMousePos mouseNotifier;

private:
    void sendMouse();

    TQOutputGroup* group_ = nullptr; // one reference held
    GPU::Vector2DF mousePosition_{0.0f, 0.0f};
    bool mouseShown_ = false;
    bool mouseEnabled_ = true;
};

} // namespace TQ
