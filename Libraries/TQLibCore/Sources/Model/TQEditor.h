#pragma once

#include "LibBase/Framework/Notifications/Observable.h"
#include "LibBase/Framework/Notifications/T_CallbackObserver.h"
#include "Model/TQCoordinateConvertor.h"
#include "Model/TQDisplays.h"

#include "GPU/Common/Vector2DF.h"

#include <cstdint>
#include <memory>

namespace TQ
{

class TQOutputGroup;
class TQOutputManager;

// The rubber band or the selection box of an editor, in identity units.
struct SRubberBand
{
    bool active = false;
    GPU::Vector2DF centre{1.0f, 1.0f};
    GPU::Vector2DF halfSize{1.0f, 1.0f};
    float angle = 0.0f;
    GPU::Vector2DF pivot{0.0f, 0.0f};
    int32_t style = 0;
    int32_t activeHandle = -1;
};

// The state of one editor view: the view it draws into, its editor space, rubber band, selection box
// and the selection box's eight handle points.
class TQEditor : public T_CallbackObserver<TQEditor>
{
public:
    class RubberBandNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            SRubberBand band;
            int32_t kind = 0; // 0 rubber band, 1 selection box
        };
    };
    class EditorSpaceNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            const TQEditorSpaceSettings* settings = nullptr;
        };
    };
    class ViewNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            int32_t kind = 0; // 0 size
            uint32_t groupId = 0xFFFFFFFFu;
            uint32_t editorId = 0;
            TQDisplaySettingsOutputRef view;
        };
    };

    TQEditor(const std::shared_ptr<TQDisplaySettings>& displaySettings, TQOutputManager* manager);
    ~TQEditor() override;

    virtual void Destroy();
    virtual void recalcMultiSelAABBBoxCornerBoxes(const SRubberBand& box) = 0;
    virtual void OutputGroupIsRemoved(unsigned int id) = 0;

    void RegisterView(const TQDisplaySettingsOutputRef& view);
    void UnRegisterView();
    void ResizeView(unsigned int width, unsigned int height);
    void SetEditorSpaceSettings(const TQEditorSpaceSettings& settings, bool force);
    void SetRubberBand(const SRubberBand& band);
    void SetSelectionAABB(const SRubberBand& box, bool notify);
    void GroupManagementChanged(Observable&, ObservableData* data);

    uint32_t GetId() const { return id_; }
    const TQDisplaySettingsOutputRef& GetView() const { return view_; }
    const TQEditorSpaceSettings& GetEditorSpace() const { return editorSpace_; }
    const SRubberBand& GetRubberBand() const { return rubberBand_; }
    const SRubberBand& GetSelectionBox() const { return selectionBox_; }
    const GPU::Vector2DF& GetHandlePoint(int i) const { return handles_[i]; }

    ViewNotifier viewNotifier;
    RubberBandNotifier rubberBandNotifier;
    EditorSpaceNotifier editorSpaceNotifier;

protected:
    // Makes the group with that id (0xFFFFFFFF: none) the one held in slot, with one reference;
    // false when nothing changed.
    bool switchGroup(TQOutputGroup*& slot, unsigned int id);

    TQOutputManager* manager_;
    TQDisplaySettingsOutputRef view_;
    std::shared_ptr<TQDisplaySettings> displaySettings_;
    uint32_t id_;
    TQEditorSpaceSettings editorSpace_;
    SRubberBand rubberBand_;
    SRubberBand selectionBox_;
    GPU::Vector2DF handles_[8];
};

} // namespace TQ
