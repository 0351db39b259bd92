#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"
#include "Model/TQCoordinateConvertor.h"
#include "Model/TQDisplays.h"
#include "UI/ItemIDInfo.h"
#include "UI/TQEditorControllerBase.h"

#include "GPU/Common/Rectangle.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"

#include <QObject>
#include <QString>

#include <list>
#include <map>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QWheelEvent;
class TQSamplingEditorWidget;
class VirtScreenGridCtrpMoveCommand;
class VirtScreenGridResizeCommand;
class VirtScreenMoveCommand;
class VirtScreenResizeCommand;
class VirtScreenRotRectangleModCommand;
class VirtScreenTriangleModCommand;
namespace TQ
{
class TQInputSourcePool;
class TQSamplingEditor;
} // namespace TQ

// Turns the mouse, wheel, key and drop events of the sampling editor's view into edits of what each
// surface takes from the source picture: hit tests over the sampling sides of every group, the
// selection, moves and box resizes of the selected sampling sides (their handles are in
// TQSamplingEditorHandles.cpp), snapping, pan and zoom, crop mode on a double click, and surfaces or
// image sources made from drops. Every change of a surface is an undo command made when the gesture
// begins, applied live while the mouse moves and pushed when it ends. Positions are in identity
// space (the picture as -1..1, y up) unless said otherwise. Qt main thread.
class TQSamplingEditorController : public QObject,
                                   public TQEditorControllerBase,
                                   public TQ::T_CallbackObserver<TQSamplingEditorController>
{
public:
    TQSamplingEditorController();
    ~TQSamplingEditorController() override;

    void Init(TQMainWindow& window, TQ::TQOutputManager& manager, TQSelectionController& selection,
              TQ::TQInputSourcePool* sources);
    void Init(TQMainWindow* window, TQ::TQOutputManager* manager, TQSelectionController* selection,
              TQ::TQInputSourcePool* sources);
    void Destroy();

    void RegisterWidget(TQSamplingEditorWidget& widget);
    void UnRegisterWidget();
    void ResizeEditor(unsigned const& width, unsigned const& height);

    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void MouseDoubleClick(QMouseEvent* event);
    void WheelEvent(QWheelEvent* event);
    void KeyPress(QKeyEvent* event);
    void KeyRelease(QKeyEvent*) {}

    // An output-tree row dropped on the view: an output group gets a new rectangle surface.
    bool ItemDropped(int dragType, int itemID, int);
    // A dropped file (local path) becomes an image source of the input pool.
    bool FileDropped(QString const& path);

    void virtualScreenAABBPointTest(GPU::Vector2DF const& p, std::list<ItemIDInfo>* outputs,
                                    std::list<ItemIDInfo>* samplings, bool useSelection, bool* hitWasSelected,
                                    unsigned long* selectedCount);
    void moveSelection(GPU::Vector2DF const& displacement, std::map<unsigned int, ItemIDInfo>& items);
    bool snapToOuterEdge(GPU::Vector3DF& point);
    bool snapToOuterEdge(GPU::Vector2DF& point);
    bool snapOnMove(GPU::Vector2DF& increment);
    bool snapToOuterEdgeCropMode(GPU::Vector3DF&) { return false; }

    // Slots.
    void OnResetView();
    void ZoomIn();
    void ZoomOut();
    void ResetView();
    void ShowAllVirtualScreens(bool show);

    // Observers.
    void SamplingEditorNotification(TQ::Observable&, TQ::ObservableData*);
    void EditorSpaceNotification(TQ::Observable&, TQ::ObservableData* data);
    void CanvasNotification(TQ::Observable&, TQ::ObservableData*);
    void GeneralOptionNotification(TQ::Observable&, TQ::ObservableData* data);

    // What tests and the window read.
    const TQ::TQCoordinateConvertor& GetConvertor() const { return convertor; }
    const GPU::Vector2DF& GetHandleRadius() const { return handleRadius; }
    const GPU::Vector2DF& GetCornerBoxRadius() const { return cornerBoxRadius; }
    const GPU::Vector2DF& GetSnapRadius() const { return snapRadius; }
    int GetGrabbedHandle() const { return grabbedHandle; }
    bool IsTransformPending() const { return transformPending; }
    bool IsRubberBandActive() const { return rubberBandActive; }
    bool IsPanning() const { return panning; }
    bool IsShowAll() const { return showAll; }
    float GetPixelAspect() const { return pixelAspect; }
    QMenu* GetEditorMenu() const { return editorMenu; }
    TQSamplingEditorWidget* GetWidget() const { return widget; }
    // Identity position of an editor pixel, and back.
    GPU::Vector2DF EditorToIdentity(const GPU::Vector2DF& editorPixel) const;
    GPU::Vector2DF IdentityToEditor(const GPU::Vector2DF& identity) const;

private:
    void updatePixelSpaceDimensions();
    void updateSamplingEditorTitle();
    void recalcCornerBoxRadius();
    void initializeMenus();
    void destroyMenus();
    void onRubberBandMousePress(GPU::Vector2DF const& p);
    // The steps of a press of this editor (the shared ones are the base's).
    void pressInCropMode(const GPU::Vector2DF& p);
    bool pressOnSelectionBox(const GPU::Vector2DF& p);
    void selectByPress(const GPU::Vector2DF& p, Qt::KeyboardModifiers modifiers,
                       const std::list<ItemIDInfo>& samplings);
    void publishEditorSpace(const TQ::TQEditorSpaceSettings& settings, bool force);
    // The surfaces of every group whose boxes lie in the rubber band from anchor to p.
    void rubberBandSelection(const GPU::Vector2DF& anchor, const GPU::Vector2DF& p);
    void deletePendingCommands();
    void resizeBoxAfter(const GPU::Vector2DF& d, bool symmetric);
    ItemIDInfo samplingItem(TQ::TQVirtualScreen* sampling) const;
    ItemIDInfo partnerItem(TQ::TQVirtualScreen* sampling, bool wasSelected) const;

    // Shape handles and control points (TQSamplingEditorHandles.cpp).
    bool onMousePressVSTriangle(GPU::Vector2DF const& p, ItemIDInfo const& item) override;
    bool onMousePressVSRotRectangle(GPU::Vector2DF const& p, ItemIDInfo const& item) override;
    bool onMousePressVSGrid(GPU::Vector2DF const& p, ItemIDInfo const& item) override;
    void onMouseMoveReleaseVSTriangle(bool release, GPU::Vector2DF const& p);
    void onMouseMoveReleaseVSRotRectangle(bool release, GPU::Vector2DF const& p);
    void onMouseMoveReleaseVSGrid(bool release, GPU::Vector2DF const& p);
    void controlPointMoveRelease(bool release, GPU::Vector2DF const& p);
    bool snapGridControlPoints(GPU::Vector2DF& d);
    bool onKeyPressVSTriangle(QKeyEvent* event, ItemIDInfo const& item, const float& factor) override;
    bool onKeyPressVSRotRectangle(QKeyEvent* event, ItemIDInfo const& item, const float& factor) override;
    bool onKeyPressVSGrid(QKeyEvent* event, ItemIDInfo const& item, const float& factor) override;
    void moveVSTrianglePoint(ItemIDInfo const& item, GPU::Vector3DF const& step);
    // The modifier keys held now (the shared seam, so tests can hold keys).
    Qt::KeyboardModifiers heldModifiers() const;
    // One drag step of a box handle (rectangle or grid outline) into the new box and angle; false
    // when nothing changes.
    bool boxHandleDrag(const GPU::Vector2DF& p, bool snap, Qt::KeyboardModifiers modifiers, float oldAngle,
                       const GPU::Rectangle& oldBox, float& newAngle, GPU::Rectangle& newBox, bool grid);

    QMenu* editorMenu = nullptr;
    QAction* resetViewAction = nullptr;
    QLabel* titleLabel = nullptr;
    GPU::Vector2DF shapeCentre{0.0f, 0.0f};
    bool ignoreEditorSpaceUpdates = false;
    GPU::Vector2DF handleRadius{0.0f, 0.0f};
    GPU::Vector2DF cornerBoxRadius{0.0f, 0.0f};
    GPU::Vector2DF hitMargin{0.0f, 0.0f};
    bool rubberBandActive = false;
    float handleAngle = 0.0f;
    float startAngle = 0.0f;
    float pixelAspect = 1.0f;
    float shapeAspect = 1.0f;
    GPU::Vector2DF lastPos{0.0f, 0.0f};
    GPU::Vector2DF grabbedHandlePos{0.0f, 0.0f};
    GPU::Vector2DF snapRadius{0.0f, 0.0f};
    bool showAll = false;
    TQSamplingEditorWidget* widget = nullptr;
    TQ::TQDisplaySettingsOutputRef displaySettings;
    TQ::TQCoordinateConvertor convertor;
    TQ::TQInputSourcePool* sourcePool = nullptr;
    TQ::TQSamplingEditor* samplingEditor = nullptr;
    VirtScreenResizeCommand* resizeCommand = nullptr;
    VirtScreenTriangleModCommand* triangleCommand = nullptr;
    VirtScreenRotRectangleModCommand* rotRectangleCommand = nullptr;
    VirtScreenGridCtrpMoveCommand* controlPointMoveCommand = nullptr;
    VirtScreenGridResizeCommand* gridResizeCommand = nullptr;
};
