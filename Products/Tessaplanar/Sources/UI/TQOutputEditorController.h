#pragma once

#include "UI/ItemIDInfo.h"
#include "UI/TQEditorControllerBase.h"

#include "LibBase/Framework/Notifications/Observable.h"
#include "LibBase/Framework/Notifications/T_CallbackObserver.h"
#include "Model/TQCoordinateConvertor.h"
#include "Model/TQEditor.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/ControlPoints/SWControlPoints.h"

#include "GPU/Common/Rectangle.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"

#include <QObject>
#include <QPointF>

#include <list>

class QAbstractButton;
class QAction;
class QEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QSlider;
class QWheelEvent;
class TQOutputEditorWidget;
class VirtScreenGridCtrpMoveCommand;
class VirtScreenGridResizeCommand;
class VirtScreenMoveCommand;
class VirtScreenResizeCommand;
class VirtScreenRotRectangleModCommand;
class VirtScreenRotateCommand;
class VirtScreenTriangleModCommand;

namespace TQ
{
class TQGeometryGrid;
class TQOutputEditor;
class TQOutputGroup;
class SWGridObject;
class TQVirtualScreen;
} // namespace TQ

// The output editor's controller: turns the mouse, wheel and key events of the output editor view
// into edits of the mapping. It hit-tests the surfaces of the group the editor shows, changes the
// selection, runs the drag gestures that move, resize and rotate surfaces and move warp-grid points
// (each one undoable command, applied live while the mouse moves and pushed when it is released),
// snaps what is dragged, pans and zooms the view and opens the two context menus. Distances are in
// identity units; the hit and snap radii are fixed in screen pixels. Qt main thread.
class TQOutputEditorController : public QObject,
                                 public TQEditorControllerBase,
                                 public TQ::T_CallbackObserver<TQOutputEditorController>
{
public:
    class OutputEditorControllerNotifier : public TQ::Observable
    {
    public:
        class Data : public TQ::ObservableData
        {
        public:
            bool addPointMode = false;
        };
    };

    TQOutputEditorController();
    ~TQOutputEditorController() override;

    // window may be null (no form to wire, no tree to select in).
    void Init(TQMainWindow* window, TQ::TQOutputManager* manager, TQSelectionController* selection);
    void RegisterWidget(TQOutputEditorWidget& widget);
    void UnRegisterWidget();
    void ResizeEditor(unsigned const& width, unsigned const& height);
    void Destroy();
    unsigned int GetCurrentGroupID() const;
    void EnableGridAddControlPointMode(bool on);

    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void MouseDoubleClick(QMouseEvent* event);
    void WheelEvent(QWheelEvent* event);
    void KeyPress(QKeyEvent* event);
    void KeyRelease(QKeyEvent*) {}
    void KeyPressTab(QKeyEvent* event);
    void KeyReleaseTab(QKeyEvent* event);
    void EnterEvent(QEvent* event);
    void LeaveEvent(QEvent* event);

    void OutputEditorNotification(TQ::Observable&, TQ::ObservableData* data);
    void EditorSpaceNotification(TQ::Observable&, TQ::ObservableData* data);
    void GroupDisplaySettingsNotification(TQ::Observable&, TQ::ObservableData* data);
    void OutputManagementNotification(TQ::Observable&, TQ::ObservableData* data);
    void GroupManagementNotification(TQ::Observable&, TQ::ObservableData* data);

    // Slots of the editor's tool bar and menus.
    void OnResetView();
    void ZoomIn();
    void ZoomOut();
    void ResetView();
    void OnButtonFSCursor();
    void OnButtonFSEditing();
    void OnButtonFSFlashSelection();
    void OnButtonCheckerBoard();
    void OnSliderChangeCheckerBoard();

    // What tests and the inspector read.
    bool IsAddPointMode() const { return addPointMode; }
    bool IsGestureRunning() const
    {
        return transformPending || rubberBandActive || panning || controlPointBandActive;
    }
    bool HasPendingCommand() const;
    int GetGrabbedHandle() const { return grabbedHandle; }
    const GPU::Vector2DF& GetHandleRadius() const { return handleRadius; }
    const GPU::Vector2DF& GetCornerBoxRadius() const { return cornerBoxRadius; }
    const GPU::Vector2DF& GetHitMargin() const { return hitMargin; }
    const GPU::Vector2DF& GetSnapRadius() const { return snapRadius; }
    const TQ::TQCoordinateConvertor& GetConvertor() const { return convertor; }
    QMenu* GetEditorMenu() const { return editorMenu; }
    QMenu* GetSurfaceMenu() const { return surfaceMenu; }
    QSlider* GetCheckerSlider() const { return checkerSlider; }
    // Editor-space position (view pixels) of an identity-space point, for tests and the window test.
    QPointF IdentityToEditor(const GPU::Vector2DF& p) const;

    // Hit test: every visible, unlocked, live surface of the current group whose box grown by the
    // hit margin holds the point, from the top of the drawing order down; the two lists in step.
    void virtualScreenAABBPointTest(const GPU::Vector2DF& point, std::list<ItemIDInfo>& outputs,
                                    std::list<ItemIDInfo>& samplings, bool useSelection,
                                    bool* hitWasSelected = nullptr, int* selectionNotEmpty = nullptr);
    bool snapToOuterEdge(GPU::Vector3DF& point);
    bool snapToOuterEdge(GPU::Vector2DF& point);

    OutputEditorControllerNotifier notifier;

private:
    GPU::Vector2DF toIdentity(const QPointF& p) const;
    void recalcCornerBoxRadius();
    void recalcGroupAspectRatio();
    void initializeMenus();
    void wireToolbar();
    bool rightButtonPressed(const GPU::Vector2DF& p);
    void showContextMenu();
    void deletePendingCommands();
    void setCurrentGroup(TQ::TQOutputGroup* group);
    void selectCurrentGroupInWindow();
    std::list<ItemIDInfo> samplingsOf(const std::list<ItemIDInfo>& outputs) const;
    // The only selected output surface, when exactly one is selected (looked up again by id).
    TQ::TQVirtualScreen* singleSelected(ItemIDInfo* item = nullptr) const;

    // Moving, snapping and the selection box.
    bool snapOnMove(GPU::Vector2DF& increment);
    void moveSelection(const GPU::Vector2DF& displacement);
    void onRubberBandMousePress(const GPU::Vector2DF& p);
    void onRubberBandMouseMove(const GPU::Vector2DF& p, bool release);
    void calcMultiSelRotationHandlePos(GPU::Vector2DF* handles, GPU::Vector2DF& out) const;
    bool onMousePressSelectionBox(const GPU::Vector2DF& p);
    // The steps of a press of this editor (the shared ones are the base's).
    void pressBesideTheSurfaces(const GPU::Vector2DF& p, bool right, bool clearSelection);
    void selectByPress(const GPU::Vector2DF& p, Qt::KeyboardModifiers mods, bool right,
                       TQ::TQOutputGroup& group, const std::list<ItemIDInfo>& outputs);
    void onMouseMoveMultipleResize(bool release, const GPU::Vector2DF& p);
    void onMouseMoveMultipleRotate(bool release, const GPU::Vector2DF& p);
    void onMouseMoveMove(bool release, const GPU::Vector2DF& p);
    void resizeSelectionByKey(float amount);

    // Shape handles.
    bool onMousePressVSTriangle(const GPU::Vector2DF& p, const ItemIDInfo& item) override;
    bool onMousePressVSRotRectangle(const GPU::Vector2DF& p, const ItemIDInfo& item) override;
    bool onMousePressVSGridOutline(const GPU::Vector2DF& p, const ItemIDInfo& item, TQ::TQGeometryGrid& grid);
    void onMouseMoveReleaseVSTriangle(bool release, const GPU::Vector2DF& p);
    void onMouseMoveReleaseVSRotRectangle(bool release, const GPU::Vector2DF& p);
    void onMouseMoveReleaseVSGrid(bool release, const GPU::Vector2DF& p);
    // The box, angle and handle rules shared by rectangles and grid outlines; false when d is zero.
    bool shapeBoxDrag(const GPU::Vector2DF& p, const GPU::Rectangle& oldBox, float oldAngle,
                      GPU::Rectangle& newBox, float& newAngle, bool grid, Qt::KeyboardModifiers modifiers,
                      bool snap);
    void moveVSTrianglePoint(const ItemIDInfo& item, const GPU::Vector3DF& step);
    bool onKeyPressVSTriangle(QKeyEvent* event, const ItemIDInfo& item, const float& factor) override;
    bool onKeyPressVSRotRectangle(QKeyEvent* event, const ItemIDInfo& item, const float& factor) override;
    GPU::Vector2DF rotateCanvas(const GPU::Vector2DF& v, float angle) const;
    GPU::Vector2DF arrowStep(int key, float factor) const;

    // Warp-grid control points.
    bool onMousePressVSGrid(const GPU::Vector2DF& p, const ItemIDInfo& item) override;
    void snapGridControlPoints(GPU::Vector2DF& d);
    void onGridControlPointRubberBandMouseMove(const TQ::SRubberBand& band, const GPU::Vector2DF& p);
    bool onGridMouseDownAddPointAnyWhere(const GPU::Vector2DF& p);
    bool onGridMouseMoveAddPointAnyWhere(const GPU::Vector2DF& p);
    void removeGhostPoints();
    bool onKeyPressVSGrid(QKeyEvent* event, const ItemIDInfo& item, const float& factor) override;
    // The steps of a grid's keys: a change of its structure (R, F1 to F7, Escape; false when the key
    // is not taken as such), Tab with an arrow, an arrow on a corner box, an arrow on the points.
    bool gridStructureKey(int key, TQ::SWGridObject& grid, const ItemIDInfo& item);
    void toggleSelectedPointTypes(TQ::SWGridObject& grid, const ItemIDInfo& item);
    void gridTabStep(int key, TQ::TQVirtualScreen& vs, TQ::TQGeometryGrid& grid);
    void gridBoxStep(int key, float factor, int box, TQ::TQGeometryGrid& grid, const ItemIDInfo& item);
    bool gridPointsStep(int key, float factor, TQ::SWGridObject& grid, const ItemIDInfo& item);
    void onMouseMoveReleaseControlPoints(bool release, const GPU::Vector2DF& p);

    // Pan.
    void panMove(const GPU::Vector2DF& p, bool release);

    QMenu* editorMenu = nullptr;
    QAction* resetViewAction = nullptr;
    QAction* showAllAction = nullptr;
    QAction* unlockAllAction = nullptr;
    QMenu* surfaceMenu = nullptr;
    QAction* sendBackwardsAction = nullptr;
    QAction* bringForwardsAction = nullptr;
    QAction* sendToBottomAction = nullptr;
    QAction* bringToTopAction = nullptr;
    // The window's Hide/Show and Lock/Unlock actions the "Surface" menu shows at present.
    QAction* visibilityAction = nullptr;
    QAction* lockAction = nullptr;
    bool showSurfaceMenu = false;
    bool showEditorMenu = false;
    QAbstractButton* fsCursorButton = nullptr;
    QAbstractButton* fsEditButton = nullptr;
    QAbstractButton* fsFlashSelectionButton = nullptr;
    QAbstractButton* checkerBoardButton = nullptr;
    QMenu* checkerMenu = nullptr;
    QSlider* checkerSlider = nullptr;
    QPointF pressPosEditor;
    bool tabCombined = false;
    // Tab is held: between KeyPressTab and KeyReleaseTab (the view widget's flag).
    bool tabHeld = false;
    GPU::Vector2DF lastPos{0.0f, 0.0f};
    GPU::Vector2DF grabbedHandlePos{0.0f, 0.0f};
    GPU::Vector2DF shapeCentre{0.0f, 0.0f};
    bool addPointModeAtPress = false;
    bool ignoreEditorSpaceUpdates = false;
    bool rubberBandActive = false;
    bool controlPointBandActive = false;
    float handleAngle = 0.0f;
    float startAngle = 0.0f;
    float shapeAspect = 0.0f;
    float groupAspectRatio = 1.0f;
    bool addPointMode = false;
    GPU::Vector2DF handleRadius{0.0f, 0.0f};
    GPU::Vector2DF cornerBoxRadius{0.0f, 0.0f};
    GPU::Vector2DF hitMargin{0.0f, 0.0f};
    GPU::Vector2DF snapRadius{0.0f, 0.0f};
    TQ::ECONTROLPOINTTYPE curveType = TQ::ECONTROLPOINTTYPE_STRAIGHT;
    TQOutputEditorWidget* widget = nullptr;
    TQ::TQCoordinateConvertor convertor;
    TQ::TQOutputEditor* outputEditor = nullptr;
    TQ::TQOutputGroup* currentGroup = nullptr;
    // The button the press began with (a release reports the button released).
    Qt::MouseButton pressButton = Qt::NoButton;
    VirtScreenResizeCommand* resizeCommand = nullptr;
    VirtScreenRotateCommand* rotateCommand = nullptr;
    VirtScreenTriangleModCommand* triangleCommand = nullptr;
    VirtScreenRotRectangleModCommand* rotRectangleCommand = nullptr;
    VirtScreenGridCtrpMoveCommand* controlPointMoveCommand = nullptr;
    VirtScreenGridResizeCommand* gridResizeCommand = nullptr;
    // An Alt turn happened earlier in the present handle drag (the angle choice of edge handles).
    bool altTurnedInDrag = false;
};
