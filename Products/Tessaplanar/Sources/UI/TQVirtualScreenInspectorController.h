#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"
#include "UI/ItemIDInfo.h"

#include "GPU/Common/Rectangle.h"
#include "GPU/Common/Vector2DF.h"

#include <QObject>

#include <list>
#include <utility>

class QDoubleSpinBox;
class TQSelectionController;
namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQCoordinateConvertor;
class TQOutputGroup;
class TQOutputManager;
class TQVirtualScreen;
struct SWControlPoint;
} // namespace TQ

// The angle constant of the inspectors' degree texts: the float nearest 3.1416.
extern const float PI_CONST;

// Which inspector: the sampling side's or the output side's.
enum VsInspectorType : int32_t
{
    VsInspectorType_Sampling = 0,
    VsInspectorType_Output = 1,
};

// What both surface inspectors share: they follow the selection, show the position, size, angle and
// selected point of the one selected surface in pixels and degrees of its group's canvas, and turn
// each typed value into one undo command; refreshes from the model run with the boxes' signals
// blocked, so showing a value never makes a command. Qt main thread.
class TQVirtualScreenInspectorController : public QObject,
                                           public TQ::T_CallbackObserver<TQVirtualScreenInspectorController>
{
public:
    explicit TQVirtualScreenInspectorController(VsInspectorType type);
    ~TQVirtualScreenInspectorController() override;

    virtual void OutputEditorControllerNotification(TQ::Observable&, TQ::ObservableData*) {}
    virtual void Init(Ui::TQMainWindow* ui, TQ::TQOutputManager* outputManager,
                      TQSelectionController* selectionController);
    virtual void DoConnect();
    virtual void UI_ShowInspectorContent(bool show) = 0;
    virtual void UI_ShowSizeInfo(bool show) = 0;
    virtual void UI_ShowRotationInfo(bool show) = 0;
    virtual void UI_ShowGlobalGridInfo(bool show) = 0;
    virtual void UI_ShowPointPosition(bool show) = 0;
    virtual void UI_ShowInterpolationEditor(bool show) = 0;
    virtual void UI_ShowGridCheckBox(bool show) = 0;
    virtual void BlockOutputNotifications(bool block);
    virtual void UpdateVSTriangle(TQ::TQVirtualScreen* vs);
    virtual void UpdateVSRotRectangle(TQ::TQVirtualScreen* vs);
    virtual void UpdateVSGrid(TQ::TQVirtualScreen* vs);
    virtual void UpdateControlPointPosition();
    virtual void UpdateGridControlButtons() {}
    virtual void UpdateCornerBoxPosition(TQ::TQVirtualScreen* vs);
    virtual void UpdateEditGridCheckBox(bool checked) = 0;
    virtual void UpdateVSMask(TQ::TQVirtualScreen*) {}
    virtual void UpdateSamplingOption(TQ::TQVirtualScreen*) {}
    virtual void IChangedOfGeometricType() {}
    virtual void SendMoveCommand(const GPU::Vector2DF& position);
    virtual void SendResizeCommand(const GPU::Vector2DF& size);
    virtual void SendResizeAABBCommand(const GPU::Rectangle& oldBox, const GPU::Rectangle& newBox);

    // Slots of the seven boxes.
    void vsCentreXBoxEdited(double v);
    void vsCentreYBoxEdited(double v);
    void vsRotationBoxEdited(double d);
    void vsWidthBoxEdited(double v);
    void vsHeightBoxEdited(double v);
    void vsXBoxEdited(double v);
    void vsYBoxEdited(double v);

    void DisplayTopLeftCoordinates(bool topLeft);
    // Copies each source's geometry onto its target (source first) as one undo step.
    void copyGeometry(const std::list<std::pair<TQ::TQVirtualScreen*, TQ::TQVirtualScreen*>>& pairs);
    void copyGeometry(TQ::TQVirtualScreen* source, TQ::TQVirtualScreen* target);
    TQ::TQVirtualScreen* GetVirtualScreen() const;

    void ItemSelectionChanged(TQ::Observable&, TQ::ObservableData* data);
    void VirtualScreenChanged(TQ::Observable&, TQ::ObservableData* data);
    void GroupDisplaySettingsNotification(TQ::Observable&, TQ::ObservableData* data);
    void VsGridChanged(TQ::Observable&, TQ::ObservableData* data);

    bool IsObserving() const { return observing; }
    const ItemIDInfo& GetCurrentItem() const { return *currentItem; }
    const GPU::Vector2DF& GetShownSize() const { return shownSize; }
    const GPU::Vector2DF& GetShownPosition() const { return shownPosition; }
    float GetShownRotation() const { return shownRotation; }
    const std::list<ItemControlPointInfo>& GetSelectedControlPoints() const { return selectedControlPoints; }

    // Degrees of a stored angle (between -180 and 180), and radians of typed degrees.
    static double RadiansToDegrees(float radians);
    static float DegreesToRadians(double degrees);

protected:
    // The seven boxes of this inspector: position x, y, width, height, angle, point x, y.
    virtual QDoubleSpinBox* box(int role) const = 0;
    int itemType() const { return inspectorType == VsInspectorType_Sampling ? 3 : 2; }
    void ObserveVirtualScreen(const ItemIDInfo& item, TQ::TQVirtualScreen* vs);
    void ObserveControlPoint();
    void hide();
    void showValues(TQ::TQVirtualScreen* vs);
    TQ::TQOutputGroup* currentGroup() const;
    void showPoint(QDoubleSpinBox* x, QDoubleSpinBox* y, const GPU::Vector2DF& identity);
    void showBox(TQ::TQVirtualScreen* vs, const GPU::Rectangle& box, float angle,
                 const GPU::Vector2DF& topLeft);
    GPU::Vector2DF pixelToIdentity(const GPU::Vector2DF& pixel) const;
    GPU::Vector2DF identityToPixel(const GPU::Vector2DF& identity) const;
    GPU::Vector2DF identitySizeToPixels(const GPU::Vector2DF& size) const;
    GPU::Vector2DF pixelSizeToIdentity(const GPU::Vector2DF& size) const;
    GPU::Vector2DF pixelSpace() const;
    void editPoint(int axis, double v);

    enum Role
    {
        Role_X = 0,
        Role_Y = 1,
        Role_Width = 2,
        Role_Height = 3,
        Role_Rotation = 4,
        Role_PointX = 5,
        Role_PointY = 6,
    };

    VsInspectorType inspectorType;
    Ui::TQMainWindow* ui = nullptr;
    TQ::TQOutputManager* outputManager = nullptr;
    TQSelectionController* selectionController = nullptr;
    TQ::TQCoordinateConvertor* coordinateConvertor = nullptr;
    ItemIDInfo* currentItem = nullptr;
    bool observing = false;
    int32_t geometryKind = 0;
    int32_t selectedCornerBox = -1;
    std::list<ItemControlPointInfo> selectedControlPoints;
    std::list<TQ::SWControlPoint> selectedControlPointData;
    GPU::Vector2DF shownSize{0.0f, 0.0f};
    GPU::Vector2DF shownPosition{0.0f, 0.0f};
    float shownRotation = 0.0f;
    bool displayTopLeft = true;
};
