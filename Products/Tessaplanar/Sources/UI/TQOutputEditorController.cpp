/*
 * Turns mouse, wheel, key and tool bar input on the editor canvas into view changes, selections
 * and undoable edits of the current group's surfaces. A press is converted to identity space and
 * settles what the gesture is; a transforming one creates a pending command, MouseMove() keeps
 * updating that command, and MouseRelease() finishes it through the undo service. Keys build a
 * command and push it in one go. The handlers share pressPos, grabbedHandle, shapeCentre and the
 * angles, so whatever starts a gesture must fill them before the drag code reads them. Init() has
 * to come before RegisterWidget(), and the notifications keep the convertor, the radii and the
 * group in step and drop gestures whose group goes away.
 */
#include "UI/TQOutputEditorController.h"

#include "Model/TQOutputEditor.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "UI/TQGeometryCommands.h"
#include "UI/TQMainwindow/TQMainWindow.h"
#include "UI/TQOutputEditorWidget.h"
#include "UI/TQSelectionController.h"
#include "UI/TQUndoService.h"
#include "UI/TQWarpGridCommands.h"
#include "ui_TQMainWindow.h"

#include "LibBase/System/Debug/TQLog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidgetAction>

#include <cmath>
#include <set>

using GPU::Vector2DF;
using GPU::Vector3DF;

namespace
{

// Marks a missing item: samplingsOf() gives it to a surface without a sampling, and a group that
// carries it is treated as no group.
constexpr unsigned int kNoId = 0xFFFFFFFFu;
constexpr float kTwoPi = 6.2831855f;

// Moves a result of atan2 from -pi..pi to 0..2 pi, so -1.5708 becomes 4.7124. One turn at most is
// added.
float positiveAngle(float a)
{
    return a < 0.0f ? a + kTwoPi : a;
}

Vector2DF sub(const Vector2DF& a, const Vector2DF& b)
{
    return Vector2DF(a.x - b.x, a.y - b.y);
}

Vector2DF add(const Vector2DF& a, const Vector2DF& b)
{
    return Vector2DF(a.x + b.x, a.y + b.y);
}

float length(const Vector2DF& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A rectangular test with its own reach per axis, because a pixel can measure differently in x and
// y. A point exactly on the border counts as inside.
bool within(const Vector2DF& a, const Vector2DF& b, const Vector2DF& r)
{
    return std::fabs(a.x - b.x) <= r.x && std::fabs(a.y - b.y) <= r.y;
}

// Gives null for a null surface, for another kind and for a failed cast, so callers use it both as
// the test of the kind and as the access.
TQ::TQGeometryTriangle* triangleOf(TQ::TQVirtualScreen* vs)
{
    return vs && vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE
               ? dynamic_cast<TQ::TQGeometryTriangle*>(vs->GetGeometry())
               : nullptr;
}

TQ::TQGeometryRotRectangle* rotRectangleOf(TQ::TQVirtualScreen* vs)
{
    return vs && vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE
               ? dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry())
               : nullptr;
}

// As triangleOf(), for grids. The geometry's grid object can still be null, so callers test
// GetGridObject() as well.
TQ::TQGeometryGrid* gridOf(TQ::TQVirtualScreen* vs)
{
    return vs && vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID
               ? dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry())
               : nullptr;
}

// The selected control points of a grid, row by row.
std::list<ItemControlPointInfo> selectedPoints(TQ::SWGridObject& grid)
{
    std::list<ItemControlPointInfo> out;
    auto& rows = grid.GetCoreData().rows;
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].points.size(); ++j)
            if (rows[i].points[j].selected)
            {
                ItemControlPointInfo info;
                // The index is (row, column), so its x is the row. The pointer leads into the
                // grid's own vectors and holds only while rows and points are neither added nor
                // removed.
                info.gridIndex = GPU::Vector2DI(int(i), int(j));
                info.controlPoint = &rows[i].points[j];
                out.push_back(info);
            }
    return out;
}

// The next corner box of a surface in an arrow key's direction.
void selectNextCornerBox(TQ::TQVirtualScreen& vs, int key)
{
    // Any key that is not left, up or right counts as down, so callers test isArrow() first.
    if (key == Qt::Key_Left)
        vs.SelectNextCornerBoxLeft(true);
    else if (key == Qt::Key_Up)
        vs.SelectNextCornerBoxUp(true);
    else if (key == Qt::Key_Right)
        vs.SelectNextCornerBoxRight(true);
    else
        vs.SelectNextCornerBoxDown(true);
}

// Deletes a pending command (or menu) and forgets it.
template <class T> void drop(T*& pointer)
{
    // The pointer comes by reference and must end as null, because the mouse handlers and
    // HasPendingCommand() tell a running drag by it. Null on entry is fine.
    delete pointer;
    pointer = nullptr;
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// The direction of a rectangle or grid handle from the centre, in the shape's own frame.
Vector2DF handleDirection(int handle, float w, float h)
{
    // Handles 0 to 7 run round the shape from (-1, -1), with y pointing up; the even ones are
    // corners and the odd ones edge centres. Handle 8 turns the shape and shares the direction of
    // handle 0. With w = 2 and h = 1, handle 2 gives (2, -1).
    static const float t[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},  {1, 1},
                                  {0, 1},   {-1, 1}, {-1, 0}, {-1, -1}};
    if (handle < 0 || handle > 8)
        return Vector2DF(0.0f, 0.0f);
    return Vector2DF(t[handle][0] * w, t[handle][1] * h);
}

} // namespace

TQOutputEditorController::TQOutputEditorController() = default;

TQOutputEditorController::~TQOutputEditorController()
{
    Destroy();
}

// --------------------------------------------------------------------------------------------------
// Life cycle and binding

void TQOutputEditorController::Init(TQMainWindow* window, TQ::TQOutputManager* manager,
                                    TQSelectionController* selection)
{
    // bind() comes before the test for an editor, so the window, manager and selection are set
    // even when there is nothing to edit.
    bind(window, manager, selection);
    outputEditor = manager ? manager->GetOutputEditor() : nullptr;
    if (!outputEditor)
        return;
    // The convertor needs the picture size and the view before the radii below can be worked out
    // from it.
    convertor.SetPixelSpaceDimensions(outputEditor->GetPixelDimensions());
    convertor.SetEditorSpaceSettings(outputEditor->GetEditorSpace(), false);
    RegisterCallback(outputEditor->outputEditorNotifier, &TQOutputEditorController::OutputEditorNotification);
    RegisterCallback(outputEditor->editorSpaceNotifier, &TQOutputEditorController::EditorSpaceNotification);
    RegisterCallback(manager->groupManagementNotifier,
                     &TQOutputEditorController::GroupManagementNotification);
    // The group is set first because recalcGroupAspectRatio() reads currentGroup.
    setCurrentGroup(outputEditor->GetCurrentOutputGroup());
    recalcGroupAspectRatio();
    recalcCornerBoxRadius();
    wireToolbar();
}

void TQOutputEditorController::RegisterWidget(TQOutputEditorWidget& w)
{
    widget = &w;
    // The view widget registers its native view with the output editor; without one the engine
    // has nothing to draw the editor into.
    if (!outputEditor || !outputEditor->GetView())
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                           L"Output editor: the view could not be registered, the editor is not drawn");
    // A widget that has no layout yet may report 0, which would leave the convertor without a
    // usable size.
    ResizeEditor(unsigned(std::max(1, w.width())), unsigned(std::max(1, w.height())));
    initializeMenus();
}

void TQOutputEditorController::UnRegisterWidget()
{
    // Only editorMenu is deleted here. resetViewAction belongs to it and dies with it, while
    // surfaceMenu is a child of the widget, which deletes it.
    drop(editorMenu);
    resetViewAction = nullptr;
    surfaceMenu = nullptr;
    widget = nullptr;
}

void TQOutputEditorController::ResizeEditor(unsigned const& width, unsigned const& height)
{
    // A width or height of 0 counts as 1, for the convertor and for the view alike.
    convertor.SetEditorSpaceDimensions(Vector2DF(float(width ? width : 1), float(height ? height : 1)));
    if (outputEditor && outputEditor->GetView())
        outputEditor->ResizeView(width ? width : 1, height ? height : 1);
    // The radii stand for fixed numbers of pixels but are kept in identity units, so they change
    // with the size of the view.
    recalcCornerBoxRadius();
}

void TQOutputEditorController::Destroy()
{
    // The form's buttons can outlive the controller's work, and their handlers call into it. The
    // members among them are null when wireToolbar() did not run, hence the test of each entry.
    if (window_ && window_->GetForm())
    {
        Ui::TQMainWindow* ui = window_->GetForm();
        for (QObject* o :
             {static_cast<QObject*>(ui->outputEditorZoomInButton),
              static_cast<QObject*>(ui->outputEditorZoomOutButton), static_cast<QObject*>(fsCursorButton),
              static_cast<QObject*>(fsEditButton), static_cast<QObject*>(fsFlashSelectionButton),
              static_cast<QObject*>(checkerBoardButton), static_cast<QObject*>(checkerSlider)})
            if (o)
                QObject::disconnect(o, nullptr, this, nullptr);
    }
    deletePendingCommands();
    // Callbacks are removed while the pointers still lead to the notifiers. On a second call the
    // pointers are null and these steps are skipped.
    if (outputEditor)
    {
        UnregisterCallback(outputEditor->outputEditorNotifier);
        UnregisterCallback(outputEditor->editorSpaceNotifier);
    }
    if (outputManager_)
        UnregisterCallback(outputManager_->groupManagementNotifier);
    // Takes the two callbacks off the group before the group pointer is forgotten.
    setCurrentGroup(nullptr);
    // The widget must lose its way back to the controller before UnRegisterWidget() clears the
    // pointer to it.
    if (widget)
        widget->SetController(nullptr);
    UnRegisterWidget();
    outputManager_ = nullptr;
    outputEditor = nullptr;
    checkerSlider = nullptr;
    fsCursorButton = fsEditButton = fsFlashSelectionButton = checkerBoardButton = nullptr;
}

unsigned int TQOutputEditorController::GetCurrentGroupID() const
{
    // Without a group the answer is 0, not kNoId.
    return currentGroup ? currentGroup->GetId() : 0;
}

void TQOutputEditorController::setCurrentGroup(TQ::TQOutputGroup* group)
{
    // Returning early for the same group keeps its callbacks from being registered a second time.
    if (group == currentGroup)
        return;
    if (currentGroup)
    {
        UnregisterCallback(currentGroup->groupDisplaySettingsNotifier);
        UnregisterCallback(currentGroup->outputManagementNotifier);
    }
    currentGroup = group;
    if (currentGroup)
    {
        RegisterCallback(currentGroup->groupDisplaySettingsNotifier,
                         &TQOutputEditorController::GroupDisplaySettingsNotification);
        RegisterCallback(currentGroup->outputManagementNotifier,
                         &TQOutputEditorController::OutputManagementNotification);
    }
}

bool TQOutputEditorController::HasPendingCommand() const
{
    // Counts only drags that change a surface; a pan or a rubber band is not a pending command.
    return moveCommand || resizeCommand || rotateCommand || triangleCommand || rotRectangleCommand ||
           controlPointMoveCommand || gridResizeCommand;
}

// A gesture in progress is dropped as it is: its command is deleted without touching the model,
// which may just have been replaced.
void TQOutputEditorController::deletePendingCommands()
{
    drop(moveCommand);
    drop(resizeCommand);
    drop(rotateCommand);
    drop(triangleCommand);
    drop(rotRectangleCommand);
    drop(controlPointMoveCommand);
    drop(gridResizeCommand);
    transformPending = false;
    rubberBandActive = false;
    controlPointBandActive = false;
    pressInProgress = false;
    // A pan that is cut off never reaches its release in panMove(), so the block on view updates
    // has to be lifted here. Otherwise the convertor would ignore later zooms and pans.
    if (panning)
    {
        panning = false;
        ignoreEditorSpaceUpdates = false;
    }
}

// --------------------------------------------------------------------------------------------------
// Spaces and radii

GPU::Vector2DF TQOutputEditorController::toIdentity(const QPointF& p) const
{
    // The way back is IdentityToEditor().
    Vector2DF out;
    convertor.ConvertEditorToIdentitySpace(out, Vector2DF(float(p.x()), float(p.y())));
    return out;
}

QPointF TQOutputEditorController::IdentityToEditor(const GPU::Vector2DF& p) const
{
    // The visible rectangle holds left, bottom, right and top in x, y, z and w. Identity space has
    // y up and the widget has y down, so y is subtracted from the height. With (-1, -1, 1, 1)
    // visible in 800 x 600 pixels, (0.5, 0.5) lands on (600, 150).
    const GPU::Vector4DF& v = convertor.GetVisibleRect();
    const Vector2DF& size = convertor.GetEditorDimensions();
    return QPointF((p.x - v.x) / (v.z - v.x) * size.x, size.y - (p.y - v.y) / (v.w - v.y) * size.y);
}

void TQOutputEditorController::recalcCornerBoxRadius()
{
    // Converts pixel distances into identity units for each axis. If a pixel measures 0.0025
    // units, a handle reaches 0.02, a corner box 0.0375, the hit margin 0.0875 and snapping
    // 0.0175. This has to be repeated after a zoom or resize, or handles would seem to grow or
    // shrink under the pointer.
    const Vector2DF u = convertor.GetIdentityPerEditorPixel();
    handleRadius = Vector2DF(8.0f * u.x, 8.0f * u.y);
    cornerBoxRadius = Vector2DF(15.0f * u.x, 15.0f * u.y);
    hitMargin = Vector2DF(35.0f * u.x, 35.0f * u.y);
    snapRadius = Vector2DF(7.0f * u.x, 7.0f * u.y);
}

void TQOutputEditorController::recalcGroupAspectRatio()
{
    groupAspectRatio = currentGroup ? currentGroup->GetGroupAspectRatioWithOverlap().x : 1.0f;
    // Written as a negated comparison so that NaN is caught together with zero and negative
    // values. The ratio is a divisor in the angle calculations, so it must stay positive and
    // finite.
    if (!(groupAspectRatio > 0.0f) || !std::isfinite(groupAspectRatio))
        groupAspectRatio = 1.0f;
}

// --------------------------------------------------------------------------------------------------
// Notifications

void TQOutputEditorController::OutputEditorNotification(TQ::Observable&, TQ::ObservableData*)
{
    if (!outputEditor)
        return;
    convertor.SetPixelSpaceDimensions(outputEditor->GetPixelDimensions());
    if (outputEditor->GetCurrentOutputGroup() != currentGroup)
    {
        // Another group (or none, as when the mapping is replaced): a gesture on the old one ends.
        deletePendingCommands();
        EnableGridAddControlPointMode(false);
        setCurrentGroup(outputEditor->GetCurrentOutputGroup());
    }
    // Done whether or not the group changed, because the picture's size may have changed with the
    // same group.
    recalcGroupAspectRatio();
    recalcCornerBoxRadius();
}

void TQOutputEditorController::EditorSpaceNotification(TQ::Observable&, TQ::ObservableData* data)
{
    // During a pan the convertor keeps the view of the press; see panMove().
    if (ignoreEditorSpaceUpdates)
        return;
    auto* d = dynamic_cast<TQ::TQEditor::EditorSpaceNotifier::Data*>(data);
    // Data of another type, or none at all, makes the cast give null and the notification is
    // ignored.
    if (!d || !d->settings)
        return;
    convertor.SetEditorSpaceSettings(*d->settings, false);
    recalcCornerBoxRadius();
    recalcGroupAspectRatio();
}

void TQOutputEditorController::GroupDisplaySettingsNotification(TQ::Observable&, TQ::ObservableData*)
{
    if (!outputEditor)
        return;
    // The ratio and the radii below depend on the display settings through the picture size, so
    // that size is refreshed first.
    convertor.SetPixelSpaceDimensions(outputEditor->GetPixelDimensions());
    recalcGroupAspectRatio();
    recalcCornerBoxRadius();
}

void TQOutputEditorController::OutputManagementNotification(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputGroup::OutputManagementNotifier::Data*>(data);
    // Only these two kinds refresh the picture size; the others leave the convertor as it is.
    if (!d || !outputEditor || (d->kind != 3 && d->kind != 4))
        return;
    convertor.SetPixelSpaceDimensions(outputEditor->GetPixelDimensions());
}

// A group removed (New and Import remove every group first) ends any gesture: its commands may hold
// references to surfaces about to be destroyed.
void TQOutputEditorController::GroupManagementNotification(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputManager::GroupManagementNotifier::Data*>(data);
    if (d && d->kind == TQ::TQOutputManager::GroupManagementNotifier::Kind_Removed)
    {
        deletePendingCommands();
        EnableGridAddControlPointMode(false);
    }
}

// --------------------------------------------------------------------------------------------------
// Look-ups

TQ::TQVirtualScreen* TQOutputEditorController::singleSelected(ItemIDInfo* out) const
{
    // Gives a surface only when exactly one is selected. On the two early returns out is left
    // untouched.
    if (!selection_)
        return nullptr;
    const auto selected = selection_->GetSelectedVirtualScreenOutputsInfo();
    if (selected.size() != 1)
        return nullptr;
    ItemIDInfo item = selected.begin()->second;
    // The surface comes from lookUp() and not from the pointer stored in the selection. It may be
    // null, and out is filled even then.
    item.virtualScreen = lookUp(item);
    if (out)
        *out = item;
    return item.virtualScreen;
}

std::list<ItemIDInfo> TQOutputEditorController::samplingsOf(const std::list<ItemIDInfo>& outputs) const
{
    // Makes one entry per output, in the same order. A surface without a sampling still gets an
    // entry, with kNoId and a null pointer, so both lists keep the same length.
    std::list<ItemIDInfo> out;
    for (const ItemIDInfo& o : outputs)
    {
        auto* vs = dynamic_cast<TQ::TQVirtualScreenOutput*>(o.virtualScreen);
        TQ::TQVirtualScreenSampling* s = vs ? vs->GetSamplingVirtualScreen() : nullptr;
        ItemIDInfo i;
        i.itemID = s ? s->GetId() : kNoId;
        i.parentID = o.parentID;
        i.itemType = ItemType_VirtualScreenSampling;
        i.wasSelected = o.wasSelected;
        i.virtualScreen = s;
        out.push_back(i);
    }
    return out;
}

void TQOutputEditorController::selectCurrentGroupInWindow()
{
    if (window_ && currentGroup)
        window_->SelectOutputGroup(currentGroup->GetId());
}

void TQOutputEditorController::virtualScreenAABBPointTest(const Vector2DF& point,
                                                          std::list<ItemIDInfo>& outputs,
                                                          std::list<ItemIDInfo>& samplings, bool useSelection,
                                                          bool* hitWasSelected, int* selectionNotEmpty)
{
    // Reset before the early return, so the caller gets a definite answer without a group as well.
    // selectionNotEmpty is written only when the selection is used.
    if (hitWasSelected)
        *hitWasSelected = false;
    TQ::TQOutputGroup* group = outputEditor ? outputEditor->GetCurrentOutputGroup() : nullptr;
    if (!group)
        return;
    std::map<unsigned int, ItemIDInfo> selected;
    if (useSelection && selection_)
    {
        selected = selection_->GetSelectedVirtualScreenOutputsInfo();
        if (selectionNotEmpty)
            *selectionNotEmpty = selected.empty() ? 0 : 1;
    }
    // The order is walked from its last entry to its first, and the hits are listed in that
    // sequence, which topmostHolding() later works on. Hidden, locked and removed surfaces are
    // passed over.
    const auto& order = group->GetZOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
    {
        TQ::TQVirtualScreenOutput* vs = *it;
        // The test uses the bounding box widened by 35 pixels, so that handles outside a shape can
        // be reached. A hit here therefore does not mean that the point lies on the shape itself.
        if (!vs || !vs->IsVisible() || vs->IsLocked() || vs->IsRemoved() || !vs->IsInAABB(point, hitMargin))
            continue;
        ItemIDInfo o;
        o.itemID = vs->GetId();
        o.parentID = group->GetId();
        o.itemType = ItemType_VirtualScreenOutput;
        o.wasSelected = useSelection && selected.count(vs->GetId()) > 0;
        o.virtualScreen = vs;
        outputs.push_back(o);
        // The sampling is appended in the same step, which keeps the two lists parallel.
        samplings.splice(samplings.end(), samplingsOf({o}));
        if (o.wasSelected && hitWasSelected)
            *hitWasSelected = true;
    }
}

// --------------------------------------------------------------------------------------------------
// Press, move, release

void TQOutputEditorController::MousePress(QMouseEvent* event)
{
    // The tests that follow are ordered by precedence: pan, right button, add-point mode, handles
    // of the selection box, handles of the selected shape, and last selecting and moving. The
    // first one that takes the press ends the function.
    const Qt::KeyboardModifiers mods = KeyboardModifiers();
    pressPosEditor = event->localPos();
    const Vector2DF p = toIdentity(pressPosEditor);
    TQ::TQOutputGroup* group = outputEditor ? outputEditor->GetCurrentOutputGroup() : nullptr;
    if (!group || group->GetId() == kNoId || !selection_)
        return;
    // Catches a change of group that the controller has not followed yet; the drag code relies on
    // currentGroup being right.
    if (group != currentGroup)
        setCurrentGroup(group);
    // Drags measure their displacement from this point, so it is set before a gesture can begin.
    pressPos = p;
    pressInProgress = true;
    controlPointBandActive = false;
    // The press only notes which menu is due. It opens on release, and only if the pointer hardly
    // moved.
    showSurfaceMenu = showEditorMenu = false;
    // Kept apart because the press itself switches the mode off, while MouseRelease() still has to
    // know that it was on.
    addPointModeAtPress = addPointMode;
    altTurnedInDrag = false;
    pressButton = event->button();
    const bool right = event->button() == Qt::RightButton;

    if (isPanPress(event->button(), mods))
    {
        EnableGridAddControlPointMode(false);
        startPan(outputEditor->GetEditorSpace().panOffset);
        return;
    }
    if (right && rightButtonPressed(p))
        return;
    // If no point can be added here, the mode is already off and the press goes on as an ordinary
    // one.
    if (addPointMode && onGridMouseDownAddPointAnyWhere(p))
        return;
    // Tried before the surfaces, so that a handle of the box stays within reach when another
    // surface lies beneath it.
    if (!right && outputEditor->GetSelectionBox().active && onMousePressSelectionBox(p))
        return;

    std::list<ItemIDInfo> outputs, samplings;
    bool hitWasSelected = false;
    int selectionNotEmpty = 0;
    virtualScreenAABBPointTest(p, outputs, samplings, true, &hitWasSelected, &selectionNotEmpty);
    // Not even the widened box of a surface was hit, so the selection is cleared and a rubber band
    // begins.
    if (outputs.empty())
    {
        pressBesideTheSurfaces(p, right, true);
        selection_->RecalcMultiSelectionBoxes();
        selectCurrentGroupInWindow();
        return;
    }
    // Handles of a single selected surface come before selecting; otherwise a press on a handle
    // that lies over a neighbour would select the neighbour.
    if (!right && selection_->GetSelectedVirtualScreenOutputsInfo().size() == 1 &&
        pressHandlesOfTheSelected(p, outputs))
        return;
    selectByPress(p, mods, right, *group, outputs);
    selection_->RecalcMultiSelectionBoxes();
    // Read again because selectByPress() may have changed the selection, even to nothing when
    // Shift took away the last surface.
    const auto now = selection_->GetSelectedVirtualScreenOutputsInfo();
    if (now.empty())
    {
        selectCurrentGroupInWindow();
        return;
    }
    if (right)
    {
        showSurfaceMenu = true;
        return;
    }
    // selectByPress() may have begun a rubber band instead, and then the drag must not move the
    // surfaces as well.
    if (!rubberBandActive)
        startMove(ItemType_VirtualScreenOutput, now);
}

// A press on none of the surfaces: a rubber band begins (the editor's menu with the right button),
// and the selection is cleared when asked.
void TQOutputEditorController::pressBesideTheSurfaces(const Vector2DF& p, bool right, bool clearSelection)
{
    // Also sets rubberBandActive, which sends the following moves to the band.
    onRubberBandMousePress(p);
    outputEditor->SetSelectionAABB(TQ::SRubberBand(), true);
    if (right)
        showEditorMenu = true;
    if (clearSelection)
        selection_->GraphicalEditorSelectionChanged({}, {});
}

// The selection a press on the surfaces of the hit walk makes: Shift, or Control on a surface,
// toggles it; a plain press selects the surface alone unless it was selected; Control beside the
// shapes keeps the selection; any other press beside them begins a rubber band and clears it.
void TQOutputEditorController::selectByPress(const Vector2DF& p, Qt::KeyboardModifiers mods, bool right,
                                             TQ::TQOutputGroup& group, const std::list<ItemIDInfo>& outputs)
{
    // The result is an index into outputs, or below 0 when the point lies only in the margin
    // around the shapes. clicked points into that list and is valid as long as the list is.
    const int at = topmostHolding(outputs, p);
    const ItemIDInfo* clicked = at < 0 ? nullptr : &*std::next(outputs.begin(), at);
    if (clicked && !clicked->wasSelected)
        releaseHandles(*clicked->virtualScreen);
    std::list<ItemIDInfo> chosen;
    bool keepSelection = false;
    // The modifiers are compared for equality, so Shift and Control held together do not toggle.
    if (mods == Qt::ShiftModifier || (mods == Qt::ControlModifier && clicked))
        chosen = toggledSelection(clicked, selection_->GetSelectedVirtualScreenOutputsInfo(),
                                  [&group](ItemIDInfo& item)
                                  {
                                      // Items of another group, and items the group no longer has,
                                      // are refused; for the rest the surface pointer is refreshed
                                      // from the group.
                                      if (item.parentID != group.GetId())
                                          return false;
                                      item.virtualScreen = group.GetVirtualScreenOutput(item.itemID);
                                      return item.virtualScreen != nullptr;
                                  });
    else
    {
        if (clicked)
            chosen.push_back(*clicked);
        // A plain press on a surface that is already selected leaves the selection alone, so that
        // several selected surfaces can be dragged by one of them.
        keepSelection = mods != Qt::ControlModifier && clicked && clicked->wasSelected;
    }
    // An empty choice also arises when Shift takes away the only selected surface; it is then
    // treated like a press beside the shapes.
    if (chosen.empty())
        pressBesideTheSurfaces(p, right, !keepSelection);
    else if (!keepSelection)
        selection_->GraphicalEditorSelectionChanged(chosen, samplingsOf(chosen));
}

void TQOutputEditorController::MouseMove(QMouseEvent* event)
{
    const Vector2DF p = toIdentity(event->localPos());
    if (!outputEditor)
        return;
    // The pointer for the fullscreen outputs follows every move over the editor, with or without a
    // gesture.
    outputEditor->SetFullscreenMousePos(p);
    // Without a single selected grid this call ends the mode and returns false, and the move is
    // handled normally.
    if (addPointMode && onGridMouseMoveAddPointAnyWhere(p))
        return;
    if (panning)
    {
        panMove(p, false);
        return;
    }
    // Tested before the ordinary band, as rubberBandActive is set for both kinds.
    if (controlPointBandActive)
    {
        onRubberBandMouseMove(p, false);
        return;
    }
    if (pressInProgress && rubberBandActive)
    {
        onRubberBandMouseMove(p, false);
        return;
    }
    // Without this gate a move after a press that started no transform would go on to the command
    // handlers.
    if (!pressInProgress || !transformPending)
        return;
    // One drag has one command, and the first pointer that is not null receives the move.
    // MouseRelease() uses the same order.
    if (moveCommand)
        onMouseMoveMove(false, p);
    else if (resizeCommand)
        onMouseMoveMultipleResize(false, p);
    else if (rotateCommand)
        onMouseMoveMultipleRotate(false, p);
    else if (triangleCommand)
        onMouseMoveReleaseVSTriangle(false, p);
    else if (rotRectangleCommand)
        onMouseMoveReleaseVSRotRectangle(false, p);
    else if (controlPointMoveCommand)
        onMouseMoveReleaseControlPoints(false, p);
    else if (gridResizeCommand)
        onMouseMoveReleaseVSGrid(false, p);
}

void TQOutputEditorController::MouseRelease(QMouseEvent* event)
{
    const Vector2DF p = toIdentity(event->localPos());
    // A release ends add-point mode and removes its ghost points, whatever the button did.
    EnableGridAddControlPointMode(false);
    const QPointF delta = event->localPos() - pressPosEditor;
    // Measured in editor pixels and not in identity units, so the tolerance is the same at every
    // zoom. A shift of (1, 1) is still a click, (2, 0) is a drag.
    const bool click = std::fabs(delta.x()) < 2.0 && std::fabs(delta.y()) < 2.0;
    const bool rightReleased = event->button() == Qt::RightButton;
    if (panning)
    {
        panMove(p, true);
        return;
    }
    if (controlPointBandActive)
    {
        // controlPointBandActive must still be set during this call, because
        // onRubberBandMouseMove() uses it to tell the two kinds of band apart.
        onRubberBandMouseMove(p, true);
        controlPointBandActive = rubberBandActive = pressInProgress = false;
        if (click && !addPointModeAtPress && rightReleased)
            showContextMenu();
        return;
    }
    controlPointBandActive = false;
    panning = false;
    if (pressInProgress)
    {
        // The same choice as in MouseMove(), with release set, so that the command is finished
        // instead of updated.
        if (rubberBandActive)
            onRubberBandMouseMove(p, true);
        else if (moveCommand)
            onMouseMoveMove(true, p);
        else if (resizeCommand)
            onMouseMoveMultipleResize(true, p);
        else if (rotateCommand)
            onMouseMoveMultipleRotate(true, p);
        else if (triangleCommand)
            onMouseMoveReleaseVSTriangle(true, p);
        else if (rotRectangleCommand)
            onMouseMoveReleaseVSRotRectangle(true, p);
        else if (controlPointMoveCommand)
            onMouseMoveReleaseControlPoints(true, p);
        else if (gridResizeCommand)
            onMouseMoveReleaseVSGrid(true, p);
        // The handlers above have finished with the command, so later moves must not look for one.
        transformPending = false;
        if (click && rightReleased)
            showContextMenu();
    }
    pressInProgress = false;
}

void TQOutputEditorController::showContextMenu()
{
    if (surfaceMenu)
        surfaceMenu->hide();
    if (editorMenu)
        editorMenu->hide();
    // When both menus are marked, the surface menu wins.
    if (showSurfaceMenu && surfaceMenu)
    {
        bool canBringForward = false, canSendBackward = false;
        if (selection_)
            selection_->GetPossibleZorderOperationsForSelection(canBringForward, canSendBackward);
        // The actions are null until initializeMenus() has run with a window.
        for (QAction* a : {bringForwardsAction, bringToTopAction})
            if (a)
                a->setEnabled(canBringForward);
        for (QAction* a : {sendBackwardsAction, sendToBottomAction})
            if (a)
                a->setEnabled(canSendBackward);
        // Hide or Show, Lock or Unlock: whichever the selected surface's state asks for now.
        if (window_)
        {
            // The wanted action is inserted before the one on show, which must still be in the
            // menu as the anchor; only then is the old one removed. The reference is updated so
            // that the next call knows what the menu holds.
            auto swap = [this](QAction*& shown, QAction* wanted)
            {
                if (!shown || !wanted || shown == wanted)
                    return;
                surfaceMenu->insertAction(shown, wanted);
                surfaceMenu->removeAction(shown);
                shown = wanted;
            };
            swap(visibilityAction, window_->GetVisibleSurfaceAction());
            swap(lockAction, window_->GetLockedSurfaceAction());
        }
        surfaceMenu->popup(QCursor::pos());
    }
    else if (showEditorMenu && editorMenu)
        editorMenu->popup(QCursor::pos());
    // popup() returns at once, so the flags can be cleared while the menu is still open.
    showSurfaceMenu = showEditorMenu = false;
}

void TQOutputEditorController::MouseDoubleClick(QMouseEvent* event)
{
    OnResetView();
    event->accept();
}

void TQOutputEditorController::EnterEvent(QEvent*)
{
    if (outputEditor)
        outputEditor->ShowFullScreenMouse();
}

void TQOutputEditorController::LeaveEvent(QEvent*)
{
    if (outputEditor)
        outputEditor->HideFullScreenMouse();
}

// --------------------------------------------------------------------------------------------------
// Keys

GPU::Vector2DF TQOutputEditorController::arrowStep(int key, float f) const
{
    // The step is f pixels of the output picture, in identity units, so the zoom does not enter
    // into it. Up is positive y. If a picture pixel measures 0.001 and f is 10, Left gives (-0.01,
    // 0). A key that is no arrow gives no step.
    const Vector2DF step = convertor.GetIdentityPerPicturePixel();
    switch (key)
    {
    case Qt::Key_Left:
        return Vector2DF(-f * step.x, 0.0f);
    case Qt::Key_Right:
        return Vector2DF(f * step.x, 0.0f);
    case Qt::Key_Up:
        return Vector2DF(0.0f, f * step.y);
    case Qt::Key_Down:
        return Vector2DF(0.0f, -f * step.y);
    default:
        return Vector2DF(0.0f, 0.0f);
    }
}

void TQOutputEditorController::KeyPress(QKeyEvent* event)
{
    TQ::TQOutputGroup* group = outputEditor ? outputEditor->GetCurrentOutputGroup() : nullptr;
    if (!group || group->GetId() == kNoId || !selection_)
        return;
    const float f = keyStepFactor(event->modifiers());
    ItemIDInfo item;
    // A single selected surface is offered the key first, for its corner, handle or grid points.
    // Only a key it does not use resizes or moves the whole selection.
    if (singleSelected(&item) && keyPressShape(event, item, f))
        return;
    const int key = event->key();
    // The amount is one step of picture pixels in x, negative for minus.
    if (key == Qt::Key_Plus || key == Qt::Key_Minus)
        resizeSelectionByKey((key == Qt::Key_Plus ? f : -f) * convertor.GetIdentityPerPicturePixel().x);
    else if (isArrow(key))
        moveSelection(arrowStep(key, f));
}

void TQOutputEditorController::KeyPressTab(QKeyEvent*)
{
    // Tab alone acts when it is released. An arrow pressed in the meantime sets tabCombined, and
    // the release then does nothing more.
    tabHeld = true;
    tabCombined = false;
}

void TQOutputEditorController::KeyReleaseTab(QKeyEvent*)
{
    ItemIDInfo item;
    TQ::TQVirtualScreen* vs = nullptr;
    // The surface is assigned inside the condition, after the other tests, so vs is set whenever
    // the block is entered.
    if (!tabCombined && outputEditor && outputEditor->GetCurrentOutputGroup() && (vs = singleSelected(&item)))
    {
        if (vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE ||
            vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
            vs->SelectNextCornerBox(true);
        else if (TQ::TQGeometryGrid* grid = gridOf(vs))
        {
            // With no corner box selected Tab steps through the grid's control points, otherwise
            // through its boxes.
            if (vs->GetSelectedCornerBox() < 0 && grid->GetGridObject())
            {
                grid->GetGridObject()->SelectNextControlPoint();
                grid->SendControlPointSelectionUpdate();
            }
            else
                vs->SelectNextCornerBox(true);
        }
    }
    // Cleared on every release, even if nothing was selected; a stale tabHeld would turn later
    // arrow keys into steps between points.
    tabHeld = false;
    tabCombined = false;
}

// --------------------------------------------------------------------------------------------------
// Add-point mode

void TQOutputEditorController::EnableGridAddControlPointMode(bool on)
{
    // Many handlers switch the mode off as a precaution, and this return keeps the observers from
    // being told when nothing changed.
    if (addPointMode == on)
        return;
    addPointMode = on;
    if (on)
    {
        // Entering the mode abandons a drag held by one of these commands; nothing is pushed.
        drop(moveCommand);
        drop(resizeCommand);
        drop(triangleCommand);
        drop(rotRectangleCommand);
        drop(controlPointMoveCommand);
        transformPending = false;
        panning = false;
    }
    // Runs on entering as well as on leaving, so that no preview of an earlier pointer position
    // stays on the grid.
    removeGhostPoints();
    OutputEditorControllerNotifier::Data d;
    d.addPointMode = on;
    // The data lives on the stack, so an observer may use it only during this call.
    notifier.NotifyObservers(&d);
}

void TQOutputEditorController::removeGhostPoints()
{
    if (!selection_)
        return;
    for (const auto& [id, item] : selection_->GetSelectedVirtualScreenOutputsInfo())
        if (TQ::TQGeometryGrid* grid = gridOf(lookUp(item)))
            if (grid->GetGridObject() && !grid->GetGridObject()->GetGhostPoints().empty())
            {
                // Only a grid that has ghost points is cleared and announced, which spares the
                // others a needless update.
                grid->GetGridObject()->GetGhostPoints().clear();
                grid->SendGhostControlPointUpdate();
            }
}

// --------------------------------------------------------------------------------------------------
// View navigation

void TQOutputEditorController::ZoomIn()
{
    zoomBy(outputEditor, 0.95f);
}

void TQOutputEditorController::ZoomOut()
{
    zoomBy(outputEditor, 1.05f);
}

void TQOutputEditorController::ResetView()
{
    resetZoomAndPan(outputEditor);
}

void TQOutputEditorController::OnResetView()
{
    // Default settings stand for the reset view, and the convertor follows through
    // EditorSpaceNotification().
    if (outputEditor)
        outputEditor->SetEditorSpaceSettings(TQ::TQEditorSpaceSettings(), false);
}

void TQOutputEditorController::WheelEvent(QWheelEvent* event)
{
    if (!outputEditor)
        return;
    const QPointF at = event->position();
    // The pointer is rounded to whole pixels before it is converted.
    const Vector2DF w = toIdentity(QPointF(std::round(at.x()), std::round(at.y())));
    const QPoint angle = event->angleDelta();
    // A wheel turned sideways has no vertical angle, and its horizontal one is used instead.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    TQ::TQEditorSpaceSettings s = outputEditor->GetEditorSpace();
    // The centre moves towards (or away from) the pointer by the zoom's change, so that the canvas
    // point under the pointer stays under it.
    const float in = 1.0f - 0.95f, out = 1.05f - 1.0f;
    if (delta > 0)
    {
        // With the offset at 0 and the pointer at 0.4, the offset becomes 0.02. The distance to
        // the pointer is then 0.38, which is 0.95 times the old one, just as the zoom is.
        s.panOffset =
            Vector2DF(s.panOffset.x + (w.x - s.panOffset.x) * in, s.panOffset.y + (w.y - s.panOffset.y) * in);
        s.zoom *= 0.95f;
    }
    else
    {
        // The reverse case: offset 0 and pointer 0.4 give -0.02, and the distance of 0.42 is 1.05
        // times the old one. One step in and one out leave a zoom of 0.9975, not exactly 1.
        s.panOffset = Vector2DF(s.panOffset.x - (w.x - s.panOffset.x) * out,
                                s.panOffset.y - (w.y - s.panOffset.y) * out);
        s.zoom *= 1.05f;
    }
    outputEditor->SetEditorSpaceSettings(s, false);
    event->accept();
}

void TQOutputEditorController::panMove(const Vector2DF& p, bool release)
{
    TQ::TQEditorSpaceSettings s = outputEditor->GetEditorSpace();
    // Worked out from the press and not from the last move, so rounding does not add up. The
    // offset goes against the pointer, which makes the canvas follow it: pressed at 0.2 and now at
    // 0.5, the offset is 0.3 less than at the press.
    s.panOffset = Vector2DF(panAtPress.x - (p.x - pressPos.x), panAtPress.y - (p.y - pressPos.y));
    if (!release)
    {
        // The convertor keeps the view of the press, so the pointer is measured in a fixed frame.
        ignoreEditorSpaceUpdates = true;
        outputEditor->SetEditorSpaceSettings(s, false);
        return;
    }
    // The block is lifted before the final settings are sent, so that their notification reaches
    // the convertor.
    ignoreEditorSpaceUpdates = false;
    outputEditor->SetEditorSpaceSettings(s, true);
    panning = false;
    pressInProgress = false;
}

// --------------------------------------------------------------------------------------------------
// Tool bar and menus

void TQOutputEditorController::wireToolbar()
{
    // Needs what bind() stored, so Init() calls it after that. Without a window, form or manager
    // the buttons stay unconnected.
    if (!window_ || !window_->GetForm() || !outputManager_)
        return;
    Ui::TQMainWindow* ui = window_->GetForm();
    fsCursorButton = ui->pshFSCursor;
    fsEditButton = ui->pshFSEdit;
    fsFlashSelectionButton = ui->pshFSFlashSelection;
    checkerBoardButton = ui->pshCheckerBoard;
    // The controller is the context object of these connections, so Qt drops them when the
    // controller is destroyed.
    QObject::connect(ui->outputEditorZoomInButton, &QAbstractButton::clicked, this, [this] { ZoomIn(); });
    QObject::connect(ui->outputEditorZoomOutButton, &QAbstractButton::clicked, this, [this] { ZoomOut(); });
    QObject::connect(ui->outputEditorResetViewButton, &QAbstractButton::clicked, this,
                     [this] { ResetView(); });
    QObject::connect(fsCursorButton, &QAbstractButton::clicked, this, [this] { OnButtonFSCursor(); });
    QObject::connect(fsEditButton, &QAbstractButton::clicked, this, [this] { OnButtonFSEditing(); });
    QObject::connect(fsFlashSelectionButton, &QAbstractButton::clicked, this,
                     [this] { OnButtonFSFlashSelection(); });
    QObject::connect(checkerBoardButton, &QAbstractButton::clicked, this, [this] { OnButtonCheckerBoard(); });
    // Must come before setChecked() below, which has no effect on a button that is not checkable.
    checkerBoardButton->setCheckable(true);
    // The buttons take their state from the manager. setChecked() does not emit clicked, so the
    // values are not written back.
    fsCursorButton->setChecked(outputManager_->IsFullScreenMouse());
    fsEditButton->setChecked(outputManager_->IsFullScreenEditing());
    fsFlashSelectionButton->setChecked(outputManager_->IsFullScreenSelection());
    checkerBoardButton->setChecked(outputManager_->IsCheckerOverlay());
    for (QWidget* w :
         {static_cast<QWidget*>(ui->outputEditorZoomInButton),
          static_cast<QWidget*>(ui->outputEditorZoomOutButton),
          static_cast<QWidget*>(ui->outputEditorResetViewButton), static_cast<QWidget*>(checkerBoardButton)})
        QApplication::style()->polish(w);

    checkerMenu = new QMenu(checkerBoardButton);
    auto* action = new QWidgetAction(checkerMenu);
    checkerSlider = new QSlider();
    checkerSlider->setGeometry(0, 0, 20, 100);
    checkerSlider->setRange(0, 100);
    // The manager keeps a fraction and the slider percent: 0.5 becomes 50. It is set before
    // valueChanged is connected, so that setting it does not call the manager.
    checkerSlider->setValue(int(outputManager_->GetCheckerOverlayValue() * 100.0f));
    // The action takes ownership of the slider, which therefore goes with the menu.
    action->setDefaultWidget(checkerSlider);
    checkerMenu->addAction(action);
    // Only a QToolButton can carry a menu; with another kind of button the slider has no place to
    // open from.
    if (auto* tool = qobject_cast<QToolButton*>(checkerBoardButton))
        tool->setMenu(checkerMenu);
    QObject::connect(checkerSlider, &QSlider::valueChanged, this,
                     [this](int) { OnSliderChangeCheckerBoard(); });
}

void TQOutputEditorController::OnButtonFSCursor()
{
    // The button has already switched its own state when clicked arrives, so isChecked() is the
    // new value. The pointers are null after Destroy(), here and in the handlers below.
    if (fsCursorButton && outputManager_)
        outputManager_->SetFullScreenMouse(fsCursorButton->isChecked());
}

void TQOutputEditorController::OnButtonFSEditing()
{
    if (fsEditButton && outputManager_)
        outputManager_->SetFullScreenEditing(fsEditButton->isChecked());
}

void TQOutputEditorController::OnButtonFSFlashSelection()
{
    if (fsFlashSelectionButton && outputManager_)
        outputManager_->SetFullScreenSelection(fsFlashSelectionButton->isChecked());
}

void TQOutputEditorController::OnButtonCheckerBoard()
{
    if (checkerBoardButton && outputManager_)
        outputManager_->SetCheckerOverlay(checkerBoardButton->isChecked());
}

void TQOutputEditorController::OnSliderChangeCheckerBoard()
{
    // The reverse of the scale used in wireToolbar(): 50 becomes 0.5.
    if (checkerSlider && outputManager_)
        outputManager_->SetCheckerOverlayValue(float(checkerSlider->value()) * 0.01f);
}

void TQOutputEditorController::initializeMenus()
{
    // The menus are children of the widget, so there is nothing to build before RegisterWidget()
    // has set it.
    if (!widget)
        return;
    delete editorMenu;
    editorMenu = new QMenu("Editor", widget);
    resetViewAction = editorMenu->addAction("Reset View");
    QObject::connect(resetViewAction, &QAction::triggered, this, [this] { OnResetView(); });
    editorMenu->addSeparator();
    // Made with the controller as parent and not a menu, because Show All appears in both menus.
    showAllAction = new QAction("Show All", this);
    unlockAllAction = new QAction("Unlock All", this);
    if (window_)
    {
        QObject::connect(showAllAction, &QAction::triggered, window_,
                         [this] { window_->OnShow_All_Surfaces(); });
        QObject::connect(unlockAllAction, &QAction::triggered, window_,
                         [this] { window_->UnLock_All_Surfaces(); });
    }
    editorMenu->addAction(showAllAction);
    editorMenu->addAction(unlockAllAction);

    surfaceMenu = new QMenu("Surface", widget);
    if (window_)
    {
        // These are the main window's own actions, so the menu shares their text, state and
        // handlers with the window. showContextMenu() sets which of them are enabled.
        sendToBottomAction = window_->GetVSSendBottomAction();
        sendBackwardsAction = window_->GetVSSendBackwardsAction();
        bringForwardsAction = window_->GetVSBringForwardsAction();
        bringToTopAction = window_->GetVSBringTopAction();
        surfaceMenu->addActions(
            {sendToBottomAction, sendBackwardsAction, bringForwardsAction, bringToTopAction});
        surfaceMenu->addSeparator();
        // Remembered so that showContextMenu() can find and replace them when the surface's state
        // asks for the opposite action.
        visibilityAction = window_->GetVisibleSurfaceAction();
        lockAction = window_->GetLockedSurfaceAction();
        surfaceMenu->addAction(visibilityAction);
        surfaceMenu->addAction(lockAction);
        surfaceMenu->addSeparator();
        surfaceMenu->addAction(window_->getCopyFromOutput());
        surfaceMenu->addAction(window_->getCopyFromSampling());
        surfaceMenu->addSeparator();
        QAction* hideOthers = surfaceMenu->addAction("Hide Other Surfaces");
        QObject::connect(hideOthers, &QAction::triggered, window_,
                         [this] { window_->OnHide_Other_Surfaces(); });
    }
    surfaceMenu->addAction(showAllAction);
    surfaceMenu->addSeparator();
}

// --------------------------------------------------------------------------------------------------
// Snapping, moving and the selection box

bool TQOutputEditorController::snapToOuterEdge(Vector2DF& point)
{
    // Goes through the version for three coordinates with z = 0. The point comes back unchanged if
    // nothing was near.
    Vector3DF p(point.x, point.y, 0.0f);
    const bool snapped = snapToOuterEdge(p);
    point = Vector2DF(p.x, p.y);
    return snapped;
}

bool TQOutputEditorController::snapToOuterEdge(Vector3DF& point)
{
    if (!snapEnabled || !outputEditor || !outputEditor->GetCurrentOutputGroup())
        return false;
    TQ::TQOutputGroup* group = outputEditor->GetCurrentOutputGroup();
    // Scales y distances to x, so that distances along both axes can be compared. With radii of
    // 0.0175 and 0.035 the ratio is 0.5, and 0.02 in y counts as 0.01.
    const float ratio = snapRadius.y != 0.0f ? snapRadius.x / snapRadius.y : 1.0f;
    std::map<unsigned int, ItemIDInfo> selected;
    if (selection_)
        selected = selection_->GetSelectedVirtualScreenOutputsInfo();
    float best = 99999.0f;
    bool found = false;
    Vector3DF bestPoint = point;
    auto offer = [&](const Vector3DF& target, float distance)
    {
        // The nearest target wins, and of two equally near ones the first offered stays.
        if (distance < best)
        {
            best = distance;
            bestPoint = target;
            found = true;
        }
    };
    for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
    {
        // Selected surfaces are left out because they are the ones being moved and would attract
        // themselves. Locked ones still serve as targets.
        if (!vs || selected.count(id) || !vs->IsVisible() || vs->IsRemoved())
            continue;
        float distance = 0.0f;
        Vector3DF target;
        if (vs->SnapToOuterEdge(point, snapRadius, ratio, distance, target))
            offer(target, distance);
    }
    // The canvas, from -1 to 1 on both axes, is tried only when no surface offered a target.
    if (!found)
    {
        const float x = point.x, y = point.y;
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        bool corner = false;
        for (const auto& c : corners)
        {
            const float dx = std::fabs(x - c[0]), dy = std::fabs(y - c[1]);
            // A corner goes before the edges and settles both coordinates. With a radius of
            // 0.0175, (0.99, -0.995) snaps to (1, -1).
            if (dx <= snapRadius.x && dy <= snapRadius.y)
            {
                offer(Vector3DF(c[0], c[1], point.z), std::sqrt((ratio * dy) * (ratio * dy) + dx * dx));
                corner = true;
                break;
            }
        }
        if (!corner)
        {
            const float dL = std::fabs(x + 1.0f), dR = std::fabs(x - 1.0f);
            const float dB = std::fabs(y + 1.0f), dT = std::fabs(y - 1.0f);
            // An edge attracts only along its own length, not beyond its ends. Only the coordinate
            // across the edge changes: (-1.01, 0.3) becomes (-1, 0.3).
            if (y >= -1.0f && y <= 1.0f)
            {
                if (dL <= snapRadius.x)
                    offer(Vector3DF(-1.0f, y, point.z), dL);
                else if (dR <= snapRadius.x)
                    offer(Vector3DF(1.0f, y, point.z), dR);
            }
            if (x >= -1.0f && x <= 1.0f)
            {
                if (dB <= snapRadius.y)
                    offer(Vector3DF(x, -1.0f, point.z), ratio * dB);
                else if (dT <= snapRadius.y)
                    offer(Vector3DF(x, 1.0f, point.z), ratio * dT);
            }
        }
    }
    // The caller's point is touched only when a target was found.
    if (found)
        point = bestPoint;
    return found;
}

bool TQOutputEditorController::snapOnMove(Vector2DF& increment)
{
    // Called during a move only, and works on the surfaces that the move command holds.
    if (!moveCommand || moveCommand->items.empty() || !snapEnabled)
        return false;
    bool any = false;
    auto trial = [&](float qx, float qy)
    {
        // Asks where a point would be after the increment, and if it snaps, changes the increment
        // so that this point lands on the target. A corner at 0.90 with an increment of 0.09
        // reaches 0.99, snaps to 1 and makes the increment 0.10. Later points start from the
        // corrected increment, so the last one that snaps decides.
        Vector3DF t(qx + increment.x, qy + increment.y, 0.0f);
        if (snapToOuterEdge(t))
        {
            increment = Vector2DF(t.x - qx, t.y - qy);
            any = true;
        }
    };
    for (const ItemIDInfo& item : moveCommand->items)
    {
        TQ::TQVirtualScreen* vs = lookUp(item);
        if (!vs)
            continue;
        if (TQ::TQGeometryTriangle* t = triangleOf(vs))
        {
            for (int i = 0; i < 3; ++i)
                trial(t->GetCorner(i).x, t->GetCorner(i).y);
        }
        else if (rotRectangleOf(vs))
        {
            const auto& v = vs->GetVertices();
            // The first four vertices are taken as the corners of the turned rectangle, where its
            // plain bounding box would not do.
            for (size_t i = 0; i < 4 && i < v.size(); ++i)
                trial(v[i].x, v[i].y);
        }
        else if (TQ::TQGeometryGrid* g = gridOf(vs))
        {
            if (!g->GetGridObject())
                continue;
            const auto& rows = g->GetGridObject()->GetCoreData().rows;
            if (rows.empty())
                continue;
            // Of a grid only the rim is tried: the first and last row in full, and the two ends of
            // the other rows.
            const auto& first = rows.front().points;
            const auto& last = rows.back().points;
            for (size_t i = 0; i < first.size(); ++i)
            {
                trial(first[i].position.x, first[i].position.y);
                if (i < last.size())
                    trial(last[i].position.x, last[i].position.y);
            }
            for (size_t r = 1; r < rows.size(); ++r)
                if (!rows[r].points.empty())
                {
                    trial(rows[r].points.front().position.x, rows[r].points.front().position.y);
                    trial(rows[r].points.back().position.x, rows[r].points.back().position.y);
                }
        }
    }
    return any;
}

void TQOutputEditorController::onMouseMoveMove(bool release, const Vector2DF& p)
{
    const Vector2DF d = sub(p, pressPos);
    // The command remembers how much of the drag is applied, and the increment is the rest. If the
    // pointer is 0.30 from the press and 0.25 is applied, 0.05 is left.
    Vector2DF increment = sub(d, moveCommand->position);
    if (!release)
    {
        snapOnMove(increment);
        // previousPosition must hold what is already applied before redo() runs, since the
        // surfaces have moved that far in earlier steps.
        moveCommand->previousPosition = moveCommand->position;
        moveCommand->position = add(moveCommand->position, increment);
        moveCommand->redo();
        return;
    }
    // A pointer that has not moved since the last step is not snapped again, so the surfaces stay
    // where the drag last showed them.
    if (std::fabs(increment.x) > 0.0001f || std::fabs(increment.y) > 0.0001f)
        snapOnMove(increment);
    else
        increment = Vector2DF(0.0f, 0.0f);
    Vector2DF final = add(moveCommand->position, increment);
    // Released within a ten-thousandth of the press: no move at all, whatever the moves in between.
    if (std::fabs(d.x) <= 0.0001f && std::fabs(d.y) <= 0.0001f)
        final = Vector2DF(0.0f, 0.0f);
    VirtScreenMoveCommand* command = moveCommand;
    // The member is cleared before the push. A notification raised by the push that ends in
    // deletePendingCommands() then cannot delete a command that the undo service holds.
    moveCommand = nullptr;
    command->previousPosition = command->position;
    command->position = final;
    if (final.x != 0.0f || final.y != 0.0f)
    {
        TQUndoService::Instance()->Push(command);
        // Set only after the push, which still needs the position already applied. From here on
        // the command spans the whole move from the press, so one undo takes all of it back.
        command->previousPosition = Vector2DF(0.0f, 0.0f);
        return;
    }
    // Back where it began: what the drag applied is taken back, and nothing is pushed.
    command->redo();
    delete command;
}

void TQOutputEditorController::moveSelection(const Vector2DF& displacement)
{
    TQ::TQOutputGroup* group = outputEditor ? outputEditor->GetCurrentOutputGroup() : nullptr;
    if (!group || group->GetId() == kNoId || !selection_)
        return;
    std::list<ItemIDInfo> items;
    // Only surfaces of the current group are moved, even if the selection holds others.
    for (const auto& [id, item] : selection_->GetSelectedVirtualScreenOutputsInfo())
        if (item.parentID == group->GetId())
            items.push_back(item);
    pushMove(ItemType_VirtualScreenOutput, items, displacement);
}

void TQOutputEditorController::resizeSelectionByKey(float amount)
{
    if (!selection_ || !outputEditor)
        return;
    // A resize still pending from a drag would work on the same surfaces, so it is dropped.
    drop(resizeCommand);
    auto* command = new VirtScreenResizeCommand(*outputManager_, *selection_, ItemType_VirtualScreenOutput);
    for (const auto& [id, item] : selection_->GetSelectedVirtualScreenOutputsInfo())
    {
        ItemIDInfo o = item;
        o.virtualScreen = lookUp(o);
        if (!o.virtualScreen)
            continue;
        command->items.push_back(o);
        command->boxesBefore.push_back(o.virtualScreen->GetAABB());
    }
    const TQ::SRubberBand& box = outputEditor->GetSelectionBox();
    command->boxBefore = GPU::Rectangle(box.centre.x, box.centre.y, box.halfSize.x, box.halfSize.y);
    // Only the half width is changed: 0.5 with an amount of 0.001 becomes 0.501.
    command->boxAfter = GPU::Rectangle(box.centre.x, box.centre.y, box.halfSize.x + amount, box.halfSize.y);
    // Comes after the items and their boxes are filled in, because it prepares the command for
    // them.
    command->StartResize();
    TQUndoService::Instance()->Push(command);
    // Read after the push, which is what applies the resize; before it the boxes would still be
    // the old ones.
    for (const ItemIDInfo& item : command->items)
        if (TQ::TQVirtualScreen* vs = lookUp(item))
            command->boxesAfter.push_back(vs->GetAABB());
}

void TQOutputEditorController::onRubberBandMousePress(const Vector2DF& p)
{
    TQ::SRubberBand band;
    // The band starts with no size and not yet active, so a simple click shows none. Its centre is
    // the press point, from which the moves recover the anchor.
    band.active = false;
    band.centre = p;
    band.halfSize = Vector2DF(0.0f, 0.0f);
    outputEditor->SetRubberBand(band);
    rubberBandActive = true;
}

void TQOutputEditorController::onRubberBandMouseMove(const Vector2DF& p, bool release)
{
    const TQ::SRubberBand published = outputEditor->GetRubberBand();
    // The half size keeps its sign, so centre minus half size is the press point in whichever
    // direction the band was pulled. Pressed at 0.4 and pulled to 0, the centre is 0.2 and the
    // half size -0.2, which gives 0.4 again.
    const Vector2DF anchor = sub(published.centre, published.halfSize);
    TQ::SRubberBand band;
    band.active = true;
    band.centre = Vector2DF((anchor.x + p.x) / 2.0f, (anchor.y + p.y) / 2.0f);
    band.halfSize = Vector2DF((p.x - anchor.x) / 2.0f, (p.y - anchor.y) / 2.0f);
    band.style = controlPointBandActive ? 1 : 0;
    // The right-button band over a grid selects control points instead of surfaces. The points are
    // also updated on release, before the band is taken away.
    if (controlPointBandActive)
    {
        if (!release)
            outputEditor->SetRubberBand(band);
        onGridControlPointRubberBandMouseMove(band, p);
        if (release)
        {
            TQ::SRubberBand off;
            off.style = 1;
            outputEditor->SetRubberBand(off);
        }
        return;
    }
    if (!release)
        outputEditor->SetRubberBand(band);
    // The containment test needs half sizes that are not negative, unlike the published band.
    const GPU::Rectangle rect((anchor.x + p.x) / 2.0f, (anchor.y + p.y) / 2.0f,
                              std::fabs(p.x - anchor.x) / 2.0f, std::fabs(p.y - anchor.y) / 2.0f);
    std::list<ItemIDInfo> outputs;
    if (TQ::TQOutputGroup* group = outputEditor->GetCurrentOutputGroup())
        for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
        {
            // A surface counts only when its whole bounding box lies in the band. The list is
            // built anew on each move, so a surface that the band no longer covers is dropped
            // again.
            if (!vs || !vs->IsVisible() || vs->IsLocked() || vs->IsRemoved() || !vs->IsAABBContainedIn(rect))
                continue;
            ItemIDInfo o;
            o.itemID = id;
            o.parentID = group->GetId();
            o.itemType = ItemType_VirtualScreenOutput;
            o.virtualScreen = vs;
            outputs.push_back(o);
        }
    selection_->GraphicalEditorSelectionChanged(outputs, samplingsOf(outputs));
    if (!release)
    {
        selection_->RecalcMultiSelectionBoxes();
        return;
    }
    outputEditor->SetRubberBand(TQ::SRubberBand());
    rubberBandActive = false;
    selection_->RecalcMultiSelectionBoxes();
    // A band that caught nothing leaves the group itself as the window's selection.
    if (outputs.empty())
        selectCurrentGroupInWindow();
}

void TQOutputEditorController::calcMultiSelRotationHandlePos(Vector2DF* handles, Vector2DF& out) const
{
    // The handle sits 15 editor pixels off the middle of the side between handles 4 and 6.
    const Vector2DF m((handles[4].x + handles[6].x) / 2.0f, (handles[4].y + handles[6].y) / 2.0f);
    const Vector2DF e = sub(handles[6], handles[4]);
    // The normal is worked out with x scaled by the group's ratio, so it stands upright on the
    // side as seen. With handles 4 and 6 at (0.5, 0.5) and (-0.5, 0.5) and a ratio of 1, the
    // normal is (0, 1). A side without length falls back to straight up.
    const float norm = std::sqrt((groupAspectRatio * e.x) * (groupAspectRatio * e.x) + e.y * e.y);
    const Vector2DF n =
        norm > 0.0f ? Vector2DF(e.y / norm, -groupAspectRatio * e.x / norm) : Vector2DF(0.0f, 1.0f);
    const Vector2DF u = convertor.GetIdentityPerEditorPixel();
    out = Vector2DF(m.x + 15.0f * n.x * u.x, m.y + 15.0f * n.y * u.y);
}

bool TQOutputEditorController::onMousePressSelectionBox(const Vector2DF& p)
{
    Vector2DF handles[8];
    for (int i = 0; i < 8; ++i)
        handles[i] = outputEditor->GetHandlePoint(i);
    grabbedHandle = -1;
    // The loop ends at the first handle in reach, so where two overlap in a small box the lower
    // number wins.
    for (int i = 0; i < 8 && grabbedHandle < 0; ++i)
        if (within(handles[i], p, handleRadius))
            grabbedHandle = i;
    // The rotation handle has number 8 and is tried only when none of the eight others was hit.
    if (grabbedHandle < 0)
    {
        Vector2DF rotation;
        calcMultiSelRotationHandlePos(handles, rotation);
        if (within(rotation, p, handleRadius))
            grabbedHandle = 8;
    }
    TQ::SRubberBand box = outputEditor->GetSelectionBox();
    // Published even after a miss, so that a handle marked earlier loses its mark.
    box.activeHandle = grabbedHandle;
    outputEditor->SetSelectionAABB(box, true);
    if (grabbedHandle < 0)
        return false;
    // Height over width at the press; the resize keeps this proportion. A box without width counts
    // as square.
    shapeAspect = box.halfSize.x != 0.0f ? box.halfSize.y / box.halfSize.x : 1.0f;
    std::map<unsigned int, ItemIDInfo> items;
    for (const auto& [id, item] : selection_->GetSelectedVirtualScreenOutputsInfo())
    {
        ItemIDInfo o = item;
        o.virtualScreen = lookUp(o);
        // Surfaces that can no longer be found are left out, so the code below can use the
        // pointers without testing them.
        if (o.virtualScreen)
            items.emplace(id, o);
    }
    if (grabbedHandle == 8)
    {
        selection_->RecalcMultiSelectionBoxes();
        delete rotateCommand;
        rotateCommand =
            new VirtScreenRotateCommand(*outputManager_, *selection_, items, ItemType_VirtualScreenOutput);
        const Vector2DF& pivot = rotateCommand->GetPivot();
        // y is divided by the group's ratio so that the angle is measured with equal units on both
        // axes. onMouseMoveMultipleRotate() uses the same formula and subtracts this value.
        startAngle = positiveAngle(std::atan2((p.y - pivot.y) / groupAspectRatio, p.x - pivot.x));
        transformPending = true;
        return true;
    }
    delete resizeCommand;
    resizeCommand = new VirtScreenResizeCommand(*outputManager_, *selection_, ItemType_VirtualScreenOutput);
    // The box of the press stays in the command as the base for the whole drag, since each move
    // starts from it.
    resizeCommand->boxBefore = GPU::Rectangle(box.centre.x, box.centre.y, box.halfSize.x, box.halfSize.y);
    resizeCommand->boxAfter = resizeCommand->boxBefore;
    for (const auto& [id, item] : items)
    {
        resizeCommand->items.push_back(item);
        resizeCommand->boxesBefore.push_back(item.virtualScreen->GetAABB());
    }
    resizeCommand->StartResize();
    transformPending = true;
    selection_->RecalcMultiSelectionBoxes();
    return true;
}

void TQOutputEditorController::onMouseMoveMultipleResize(bool release, const Vector2DF& p)
{
    // Starts from the box of the press each time, so moving the pointer back also restores the
    // size.
    const GPU::Rectangle& b = resizeCommand->boxBefore;
    float L = b.x - b.halfWidth, R = b.x + b.halfWidth, B = b.y - b.halfHeight, T = b.y + b.halfHeight;
    const Vector2DF d = sub(p, pressPos);
    // The direction from the centre to the press tells which sides were grabbed. It is normalised
    // so that the thresholds below do not depend on the size of the box.
    Vector2DF u = Vector2DF(pressPos.x - b.x, pressPos.y - b.y);
    const float n = length(u);
    if (n > 0.0f)
        u = Vector2DF(u.x / n, u.y / n);
    // The centre stays where it is, so a side moves by twice the drag and each half grows by the
    // drag itself: a half height of 0.5 dragged by 0.1 becomes 0.6.
    if (u.y < -0.001f)
        B += 2.0f * d.y;
    else if (u.y > 0.001f)
        T += 2.0f * d.y;
    if (u.x < -0.001f)
        L += 2.0f * d.x;
    else if (u.x > 0.001f)
        R += 2.0f * d.x;
    const float aspect = shapeAspect != 0.0f ? shapeAspect : 1.0f;
    // The axis on which the press lay farther out sets the size, and the other follows in
    // proportion. With half sizes 0.5 and 0.25, a pull of 0.1 to the right gives a width of 1.2, a
    // height of 0.6 and halves of 0.6 and 0.3.
    if (std::fabs(u.y) > std::fabs(u.x))
    {
        if (u.y < 0.01f)
            L = R - (T - B) / aspect;
        else
            R = L + (T - B) / aspect;
    }
    else
    {
        if (u.x < 0.01f)
            B = T - (R - L) * aspect;
        else
            T = B + (R - L) * aspect;
    }
    resizeCommand->boxAfter = GPU::Rectangle(b.x, b.y, (R - L) / 2.0f, (T - B) / 2.0f);
    if (!release)
    {
        resizeCommand->redo();
        return;
    }
    VirtScreenResizeCommand* command = resizeCommand;
    // Cleared before the push for the same reason as in onMouseMoveMove(). The boxes are read
    // after the push, which applies the final size.
    resizeCommand = nullptr;
    TQUndoService::Instance()->Push(command);
    for (const ItemIDInfo& item : command->items)
        if (TQ::TQVirtualScreen* vs = lookUp(item))
            command->boxesAfter.push_back(vs->GetAABB());
}

void TQOutputEditorController::onMouseMoveMultipleRotate(bool release, const Vector2DF& p)
{
    const Vector2DF& pivot = rotateCommand->GetPivot();
    const float a = positiveAngle(std::atan2((p.y - pivot.y) / groupAspectRatio, p.x - pivot.x));
    // This is the whole turn since the press, not a step. Passing the zero angle does no harm:
    // from 6.2 to 0.1 gives -6.1, the same turn as about 0.18.
    rotateCommand->rotation = a - startAngle;
    if (!release)
    {
        rotateCommand->redo();
        return;
    }
    VirtScreenRotateCommand* command = rotateCommand;
    rotateCommand = nullptr;
    if (command->rotation != 0.0f)
        TQUndoService::Instance()->Push(command);
    else
    {
        // Back at the starting angle there is nothing to record, but the moves in between were
        // applied and have to be taken back.
        command->undo();
        delete command;
    }
}

// --------------------------------------------------------------------------------------------------
// Shape handles

GPU::Vector2DF TQOutputEditorController::rotateCanvas(const Vector2DF& v, float angle) const
{
    const float c = std::cos(angle), s = std::sin(angle);
    // A turn in identity space alone would skew the shape when its units differ in x and y. So y
    // is brought to the units of x, turned and scaled back: with a ratio of 2, (1, 0) turned by a
    // quarter becomes (0, 2). A positive angle turns anticlockwise.
    const float w = v.y / groupAspectRatio;
    return Vector2DF(v.x * c - w * s, (w * c + v.x * s) * groupAspectRatio);
}

bool TQOutputEditorController::onMousePressVSTriangle(const Vector2DF& p, const ItemIDInfo& item)
{
    TQ::TQVirtualScreen* vs = item.virtualScreen;
    TQ::TQGeometryTriangle* t = triangleOf(vs);
    if (!t)
        return false;
    grabbedHandle = -1;
    for (int i = 0; i < 3 && grabbedHandle < 0; ++i)
        if (within(Vector2DF(t->GetCorner(i).x, t->GetCorner(i).y), p, handleRadius))
            grabbedHandle = i;
    if (grabbedHandle < 0)
    {
        const Vector2DF u = convertor.GetIdentityPerEditorPixel();
        // The base is in identity units and the offset in pixels, so the handle keeps its distance
        // from the shape at every zoom.
        const Vector2DF handle(t->GetRotationHandleBase().x + t->GetRotationHandleOffset().x * u.x,
                               t->GetRotationHandleBase().y + t->GetRotationHandleOffset().y * u.y);
        if (within(handle, p, handleRadius))
            grabbedHandle = 3;
    }
    // Also called with -1 after a miss, which clears the mark on a corner chosen before.
    vs->SetSelectedCornerBox(grabbedHandle, true);
    if (grabbedHandle < 0)
        return false;
    delete triangleCommand;
    triangleCommand = new VirtScreenTriangleModCommand(*outputManager_, *selection_);
    triangleCommand->item = item;
    // Old and new start out equal, so the command means no change until the first move.
    for (int i = 0; i < 3; ++i)
        triangleCommand->oldCorners[i] = triangleCommand->newCorners[i] = t->GetCorner(i);
    transformPending = true;
    shapeCentre = t->GetCentre2D();
    // The angle of the last pointer position, which the rotation handle advances with each move.
    handleAngle = std::atan2(p.y - shapeCentre.y, p.x - shapeCentre.x);
    return true;
}

void TQOutputEditorController::onMouseMoveReleaseVSTriangle(bool release, const Vector2DF& p)
{
    VirtScreenTriangleModCommand* c = triangleCommand;
    const Vector2DF m = shapeCentre;
    const Vector2DF d = sub(p, pressPos);
    const Qt::KeyboardModifiers mods = KeyboardModifiers();
    auto relative = [&](int i) { return Vector2DF(c->oldCorners[i].x - m.x, c->oldCorners[i].y - m.y); };
    // The rotation works in steps: the new corners are turned by the change since the last event,
    // and handleAngle moves on with the pointer.
    if (grabbedHandle == 3)
    {
        const float a = std::atan2(p.y - m.y, p.x - m.x);
        const float delta = a - handleAngle;
        handleAngle = a;
        for (auto& corner : c->newCorners)
        {
            const Vector2DF r = rotateCanvas(Vector2DF(corner.x - m.x, corner.y - m.y), delta);
            corner.x = m.x + r.x;
            corner.y = m.y + r.y;
        }
    }
    else if (grabbedHandle >= 0 && grabbedHandle < 3 && mods == Qt::ShiftModifier)
    {
        const Vector2DF pm = sub(pressPos, m), qm = sub(p, m);
        if (length(pm) > 0.0f)
        {
            // A negative product means that the pointer has passed to the far side of the centre.
            // The triangle then shrinks to almost nothing instead of turning inside out.
            const bool crossed = pm.x * qm.x + pm.y * qm.y < 0.0f;
            // The scale is the pointer's distance from the centre over that of the press: pressed
            // at 0.5 and now at 0.75, it is 1.5.
            float s = (crossed ? 0.001f : length(qm)) / length(pm);
            if (snapEnabled)
                for (int i = 0; i < 3; ++i)
                {
                    const Vector2DF r = relative(i);
                    const float z = c->oldCorners[i].z - 0.0f;
                    Vector3DF trial(m.x + r.x * s, m.y + r.y * s, z * s);
                    const Vector3DF before = trial;
                    // A snap counts only if it moved the corner. The scale is then set so that
                    // this corner's distance from the centre equals that of the target; the
                    // following corners are tried with the new scale.
                    if (snapToOuterEdge(trial) &&
                        (trial.x != before.x || trial.y != before.y || trial.z != before.z))
                    {
                        const float num = std::sqrt((trial.x - m.x) * (trial.x - m.x) +
                                                    (trial.y - m.y) * (trial.y - m.y) + trial.z * trial.z);
                        const float den = std::sqrt(r.x * r.x + r.y * r.y + z * z);
                        if (den > 0.0f)
                            s = num / den;
                    }
                }
            for (int i = 0; i < 3; ++i)
            {
                const Vector2DF r = relative(i);
                c->newCorners[i] = Vector3DF(m.x + r.x * s, m.y + r.y * s, c->oldCorners[i].z * s);
            }
        }
    }
    else if (grabbedHandle >= 0 && grabbedHandle < 3 && mods == Qt::AltModifier)
    {
        const Vector2DF pm = sub(pressPos, m), qm = sub(p, m);
        if (length(pm) > 0.0f)
        {
            // Alt turns and scales in one go, both measured from the press and applied to the old
            // corners, so nothing adds up between moves.
            const float delta = std::atan2(qm.y, qm.x) - std::atan2(pm.y, pm.x);
            const float s = length(qm) / length(pm);
            for (int i = 0; i < 3; ++i)
            {
                const Vector2DF r = relative(i);
                const Vector2DF t = rotateCanvas(Vector2DF(r.x * s, r.y * s), delta);
                c->newCorners[i] = Vector3DF(m.x + t.x, m.y + t.y, c->oldCorners[i].z * s);
            }
        }
    }
    else if (grabbedHandle >= 0 && grabbedHandle < 3)
    {
        // Shift or Alt held earlier in this drag may have changed the other corners, so all three
        // go back before the grabbed one is moved.
        for (int i = 0; i < 3; ++i)
            c->newCorners[i] = c->oldCorners[i];
        Vector3DF moved(c->oldCorners[grabbedHandle].x + d.x, c->oldCorners[grabbedHandle].y + d.y,
                        c->oldCorners[grabbedHandle].z);
        snapToOuterEdge(moved);
        c->newCorners[grabbedHandle] = moved;
    }
    StepDragCommand(triangleCommand, release, true);
}

bool TQOutputEditorController::onMousePressVSRotRectangle(const Vector2DF& p, const ItemIDInfo& item)
{
    TQ::TQVirtualScreen* vs = item.virtualScreen;
    TQ::TQGeometryRotRectangle* r = rotRectangleOf(vs);
    if (!r)
        return false;
    grabbedHandle = -1;
    // A corner box is looked for first, and its number and position come back through the last two
    // arguments.
    if (!r->IsCornerBoxInRadius(p, cornerBoxRadius, grabbedHandle, &grabbedHandlePos))
    {
        grabbedHandle = -1;
        const Vector2DF u = convertor.GetIdentityPerEditorPixel();
        const Vector2DF handle(r->GetRotationHandleBase().x + r->GetRotationHandleOffset().x * u.x,
                               r->GetRotationHandleBase().y + r->GetRotationHandleOffset().y * u.y);
        if (within(handle, p, handleRadius))
        {
            grabbedHandle = 8;
            grabbedHandlePos = handle;
        }
    }
    vs->SetSelectedCornerBox(grabbedHandle, true);
    if (grabbedHandle < 0)
        return false;
    delete rotRectangleCommand;
    rotRectangleCommand = new VirtScreenRotRectangleModCommand(*outputManager_, *selection_);
    rotRectangleCommand->item = item;
    // The old values are the base of each drag step and what undo returns to; the new ones are
    // rewritten on every move.
    rotRectangleCommand->oldAngle = rotRectangleCommand->newAngle = r->GetAngle();
    rotRectangleCommand->oldBox = rotRectangleCommand->newBox = r->GetRectangle();
    transformPending = true;
    const GPU::Rectangle& box = r->GetRectangle();
    shapeCentre = Vector2DF(box.x, box.y);
    const float W = 2.0f * box.halfWidth, H = 2.0f * box.halfHeight;
    // A box with almost no width would give an enormous ratio, so it counts as square.
    shapeAspect = std::fabs(W) > 0.00001f ? H / W : 1.0f;
    const Vector2DF v = handleDirection(grabbedHandle, W, H);
    // The direction of the handle on the canvas: its angle in the unturned shape plus the shape's
    // own. For a square turned by 0.3, handle 4 gives 0.785 + 0.3 = 1.085.
    handleAngle = positiveAngle(std::atan2(v.y, v.x)) + r->GetAngle();
    const Vector2DF& m = shapeCentre;
    const Vector2DF k = r->GetCornerBox(3);
    // Box 3 lies on the shape's own x axis, so this is how far the press is turned from that axis.
    // shapeBoxDrag() subtracts it from the pointer's angle to get the shape's angle, and the shape
    // does not jump when it is grabbed.
    startAngle = positiveAngle(std::atan2((p.y - m.y) / groupAspectRatio, p.x - m.x) -
                               std::atan2((k.y - m.y) / groupAspectRatio, k.x - m.x));
    lastPos = pressPos;
    return true;
}

// The drag of a rectangle's or a grid outline's handle. When Alt turned the shape earlier in the
// same drag and is no longer held, the old and new angles differ: both the displacement in the
// shape's frame and the turn back of an edge handle's centre shift then use the new angle, so the
// opposite side stays where it is on the canvas.
bool TQOutputEditorController::shapeBoxDrag(const Vector2DF& p, const GPU::Rectangle& oldBox, float oldAngle,
                                            GPU::Rectangle& newBox, float& newAngle, bool grid,
                                            Qt::KeyboardModifiers mods, bool snap)
{
    const Vector2DF m = shapeCentre;
    // Alt lets the handle follow the pointer round the centre. The press point is turned by the
    // same angle, so that what remains between it and the pointer is only the stretch.
    if (mods == Qt::AltModifier)
    {
        const float a = positiveAngle(std::atan2(p.y - m.y, p.x - m.x));
        const float delta = a - handleAngle;
        lastPos = add(m, rotateCanvas(sub(pressPos, m), delta));
        newAngle = oldAngle + delta;
        altTurnedInDrag = true;
    }
    Vector3DF q(p.x, p.y, 0.0f);
    Vector2DF d;
    // On a snap the displacement is counted from the handle, since the handle and not the pointer
    // must land on the target. A handle at 0.90 was pressed at 0.91; when the pointer at 0.99
    // snaps to 1, the displacement is 0.10 and not 0.08.
    if (snap && snapToOuterEdge(q))
        d = Vector2DF(q.x - grabbedHandlePos.x, q.y - grabbedHandlePos.y);
    else
        d = sub(p, lastPos);
    // No displacement leaves the new box as it was and reports that nothing changed.
    if (d.x == 0.0f && d.y == 0.0f)
        return false;
    // Turned back by the shape's angle, so that l.x and l.y run along its width and height.
    const Vector2DF l = rotateCanvas(d, -newAngle);
    const bool symmetric = mods == Qt::ShiftModifier || mods == Qt::AltModifier;
    // With the opposite side fixed, half the displacement goes to the half size and half to the
    // centre. A half width of 0.5 pulled by 0.2 becomes 0.6 and the centre moves by 0.1, so the
    // far side stays. With Shift or Alt the centre is fixed and the half width becomes 0.7.
    const float k = symmetric ? 1.0f : 0.5f;
    switch (grabbedHandle)
    {
    case 0:
    case 2:
    case 4:
    case 6:
    {
        // Pulling outwards must enlarge the box at every corner, so the sign follows the side on
        // which the corner lies.
        const float sx = (grabbedHandle == 0 || grabbedHandle == 6) ? -1.0f : 1.0f;
        const float sy = (grabbedHandle == 0 || grabbedHandle == 2) ? -1.0f : 1.0f;
        newBox.halfWidth = oldBox.halfWidth + sx * l.x * k;
        newBox.halfHeight = oldBox.halfHeight + sy * l.y * k;
        if (symmetric)
        {
            newBox.x = oldBox.x;
            newBox.y = oldBox.y;
            // The height follows from the width by the ratio taken at the press, and the pull in y
            // is not used.
            newBox.halfHeight = shapeAspect * newBox.halfWidth;
        }
        else
        {
            // The centre is a point on the canvas, so it moves by half of d, the displacement that
            // was not turned.
            newBox.x = oldBox.x + d.x / 2.0f;
            newBox.y = oldBox.y + d.y / 2.0f;
        }
        break;
    }
    case 1:
    case 3:
    case 5:
    case 7:
    {
        const bool vertical = grabbedHandle == 1 || grabbedHandle == 5;
        // An edge handle obeys only the part of the pull across its edge; a sideways pull changes
        // nothing.
        const Vector2DF local = vertical ? Vector2DF(0.0f, l.y) : Vector2DF(l.x, 0.0f);
        if (vertical)
            newBox.halfHeight = oldBox.halfHeight + (grabbedHandle == 1 ? -l.y : l.y) * k;
        else
            newBox.halfWidth = oldBox.halfWidth + (grabbedHandle == 7 ? -l.x : l.x) * k;
        if (symmetric)
        {
            newBox.x = oldBox.x;
            newBox.y = oldBox.y;
        }
        else
        {
            const Vector2DF shift = rotateCanvas(local, newAngle);
            newBox.x = oldBox.x + shift.x / 2.0f;
            newBox.y = oldBox.y + shift.y / 2.0f;
        }
        break;
    }
    case 8:
        // The pointer's angle, with x scaled by the group's ratio, less the offset taken at the
        // press.
        newAngle = std::atan2(p.y - m.y, (p.x - m.x) * groupAspectRatio) - startAngle;
        break;
    default:
        return false;
    }
    (void)grid;
    return true;
}

void TQOutputEditorController::onMouseMoveReleaseVSRotRectangle(bool release, const Vector2DF& p)
{
    VirtScreenRotRectangleModCommand* c = rotRectangleCommand;
    // The command's old box and angle are handed in as the base, while the new ones keep what
    // earlier moves of this drag made of them.
    const bool changed =
        shapeBoxDrag(p, c->oldBox, c->oldAngle, c->newBox, c->newAngle, false, KeyboardModifiers(), true);
    StepDragCommand(rotRectangleCommand, release, changed);
}

bool TQOutputEditorController::onMousePressVSGridOutline(const Vector2DF& p, const ItemIDInfo& item,
                                                         TQ::TQGeometryGrid& grid)
{
    grabbedHandle = -1;
    const auto& boxes = grid.GetCornerBoxes();
    // The list of boxes may be shorter than eight, so both limits are tested.
    for (int i = 0; i < 8 && i < int(boxes.size()) && grabbedHandle < 0; ++i)
        if (within(Vector2DF(boxes[size_t(i)].x, boxes[size_t(i)].y), p, cornerBoxRadius))
        {
            grabbedHandle = i;
            grabbedHandlePos = Vector2DF(boxes[size_t(i)].x, boxes[size_t(i)].y);
        }
    if (grabbedHandle < 0)
    {
        const Vector2DF u = convertor.GetIdentityPerEditorPixel();
        const Vector2DF handle(grid.GetRotationHandleBase().x + grid.GetRotationHandleOffset().x * u.x,
                               grid.GetRotationHandleBase().y + grid.GetRotationHandleOffset().y * u.y);
        if (within(handle, p, cornerBoxRadius))
        {
            grabbedHandle = 8;
            grabbedHandlePos = handle;
        }
    }
    item.virtualScreen->SetSelectedCornerBox(grabbedHandle, true);
    // Sent on a miss too, so that the display follows the cleared box and points.
    grid.SendControlPointSelectionUpdate();
    if (grabbedHandle < 0)
        return false;
    delete gridResizeCommand;
    // The command brings the grid's outline as boxBefore, which the lines below use as the box at
    // the press.
    gridResizeCommand = new VirtScreenGridResizeCommand(*outputManager_, *selection_, item);
    const GPU::Rectangle& box = gridResizeCommand->boxBefore;
    const float W = 2.0f * box.halfWidth, H = 2.0f * box.halfHeight;
    shapeAspect = std::fabs(W) > 0.00001f ? H / W : 1.0f;
    shapeCentre = gridResizeCommand->anchor = Vector2DF(box.x, box.y);
    const Vector2DF v = handleDirection(grabbedHandle, W, H);
    handleAngle = positiveAngle(std::atan2(v.y, v.x)) + grid.GetAngle();
    // A grid takes a fixed offset here, where a rectangle measures it. With the pointer straight
    // above the centre, about 1.571, the angle in shapeBoxDrag() comes out near 0.
    startAngle = 1.57f;
    lastPos = pressPos;
    transformPending = true;
    return true;
}

void TQOutputEditorController::onMouseMoveReleaseVSGrid(bool release, const Vector2DF& p)
{
    VirtScreenGridResizeCommand* c = gridResizeCommand;
    // Works like the rectangle's drag, on the grid's outline.
    const bool changed = shapeBoxDrag(p, c->boxBefore, c->angleBefore, c->boxAfter, c->angleAfter, true,
                                      KeyboardModifiers(), true);
    StepDragCommand(gridResizeCommand, release, changed);
}

void TQOutputEditorController::moveVSTrianglePoint(const ItemIDInfo& item, const Vector3DF& step)
{
    TQ::TQGeometryTriangle* t = triangleOf(item.virtualScreen);
    // The corner comes from grabbedHandle, which the caller must have set; a value outside 0 to 2
    // moves nothing.
    if (!t || grabbedHandle < 0 || grabbedHandle > 2)
        return;
    auto* c = new VirtScreenTriangleModCommand(*outputManager_, *selection_);
    c->item = item;
    for (int i = 0; i < 3; ++i)
        c->oldCorners[i] = c->newCorners[i] = t->GetCorner(i);
    Vector3DF& corner = c->newCorners[grabbedHandle];
    corner = Vector3DF(corner.x + step.x, corner.y + step.y, corner.z + step.z);
    TQUndoService::Instance()->Push(c);
}

bool TQOutputEditorController::onKeyPressVSTriangle(QKeyEvent* event, const ItemIDInfo& item, const float& f)
{
    TQ::TQVirtualScreen* vs = item.virtualScreen;
    TQ::TQGeometryTriangle* t = triangleOf(vs);
    if (!t)
        return false;
    const int key = event->key();
    // The arrow goes to the next corner, and tabCombined keeps the release of Tab from stepping
    // once more.
    if (tabHeld && isArrow(key))
    {
        selectNextCornerBox(*vs, key);
        tabCombined = true;
        return true;
    }
    // The keys use the same member as the mouse, because moveVSTrianglePoint() reads it.
    grabbedHandle = vs->GetSelectedCornerBox();
    if (isArrow(key) && grabbedHandle >= 0 && grabbedHandle <= 2)
    {
        const Vector2DF s = arrowStep(key, f);
        moveVSTrianglePoint(item, Vector3DF(s.x, s.y, 0.0f));
        return true;
    }
    if (key == Qt::Key_Plus || key == Qt::Key_Minus)
    {
        // g is the mean of the three corners and the fixed point of the scaling.
        Vector3DF g(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i)
        {
            g.x += t->GetCorner(i).x / 3.0f;
            g.y += t->GetCorner(i).y / 3.0f;
            g.z += t->GetCorner(i).z / 3.0f;
        }
        const Vector3DF c0 = t->GetCorner(0);
        const float r = std::sqrt((c0.x - g.x) * (c0.x - g.x) + (c0.y - g.y) * (c0.y - g.y) +
                                  (c0.z - g.z) * (c0.z - g.z));
        // All corners in one point leave nothing to scale. The key still counts as used, so it
        // does not resize the selection instead.
        if (r <= 0.0f)
            return true;
        const float step = f * convertor.GetIdentityPerPicturePixel().x;
        // The distance of corner 0 from the mean changes by one step and the other corners follow
        // in the same proportion: from 0.5 with a step of 0.01 to 0.51, a factor of 1.02.
        float r2 = key == Qt::Key_Plus ? r + step : r - step;
        // A step larger than the distance would turn the triangle inside out, so it stops at a
        // very small size.
        if (r2 < 0.0f)
            r2 = 0.001f;
        auto* c = new VirtScreenTriangleModCommand(*outputManager_, *selection_);
        c->item = item;
        for (int i = 0; i < 3; ++i)
        {
            const Vector3DF p = t->GetCorner(i);
            c->oldCorners[i] = p;
            c->newCorners[i] =
                Vector3DF(g.x + (p.x - g.x) * r2 / r, g.y + (p.y - g.y) * r2 / r, g.z + (p.z - g.z) * r2 / r);
        }
        TQUndoService::Instance()->Push(c);
        return true;
    }
    return false;
}

bool TQOutputEditorController::onKeyPressVSRotRectangle(QKeyEvent* event, const ItemIDInfo& item,
                                                        const float& f)
{
    TQ::TQVirtualScreen* vs = item.virtualScreen;
    TQ::TQGeometryRotRectangle* r = rotRectangleOf(vs);
    if (!r)
        return false;
    const int key = event->key();
    if (tabHeld && isArrow(key))
    {
        selectNextCornerBox(*vs, key);
        tabCombined = true;
        return true;
    }
    grabbedHandle = vs->GetSelectedCornerBox();
    if (isArrow(key) && grabbedHandle >= 0 && grabbedHandle <= 7)
    {
        auto* c = new VirtScreenRotRectangleModCommand(*outputManager_, *selection_);
        c->item = item;
        c->oldAngle = c->newAngle = r->GetAngle();
        c->oldBox = c->newBox = r->GetRectangle();
        const GPU::Rectangle& box = r->GetRectangle();
        // Fills the members that a mouse press on this handle would have set, since shapeBoxDrag()
        // reads them.
        shapeCentre = Vector2DF(box.x, box.y);
        shapeAspect = std::fabs(box.halfWidth) > 0.000005f ? box.halfHeight / box.halfWidth : 1.0f;
        grabbedHandlePos = r->GetCornerBox(grabbedHandle);
        pressPos = lastPos = grabbedHandlePos;
        // The arrow is played as a drag from the handle to one step beyond it. Snapping is off, as
        // it would pull a small step back to an edge nearby, and no modifiers are passed, so the
        // opposite side stays.
        shapeBoxDrag(add(grabbedHandlePos, arrowStep(key, f)), c->oldBox, c->oldAngle, c->newBox, c->newAngle,
                     false, Qt::NoModifier, false);
        TQUndoService::Instance()->Push(c);
        return true;
    }
    if (key == Qt::Key_Plus || key == Qt::Key_Minus)
    {
        auto* c = new VirtScreenRotRectangleModCommand(*outputManager_, *selection_);
        c->item = item;
        c->oldAngle = c->newAngle = r->GetAngle();
        c->oldBox = c->newBox = r->GetRectangle();
        const float s = (key == Qt::Key_Plus ? f : -f) * convertor.GetIdentityPerPicturePixel().x;
        const float W = 2.0f * c->oldBox.halfWidth, H = 2.0f * c->oldBox.halfHeight;
        // Each half takes half the step, so the full width changes by s and the height in
        // proportion. With a width of 1, a height of 0.5 and s = 0.01, the halves grow by 0.005
        // and 0.0025 about a fixed centre.
        c->newBox.halfWidth += s / 2.0f;
        c->newBox.halfHeight += (W != 0.0f ? H / W : 1.0f) * s / 2.0f;
        TQUndoService::Instance()->Push(c);
        return true;
    }
    return false;
}

// --------------------------------------------------------------------------------------------------
// Warp-grid control points

bool TQOutputEditorController::onMousePressVSGrid(const Vector2DF& p, const ItemIDInfo& item)
{
    TQ::TQVirtualScreen* vs = item.virtualScreen;
    TQ::TQGeometryGrid* g = gridOf(vs);
    TQ::SWGridObject* grid = g ? g->GetGridObject() : nullptr;
    if (!grid)
        return false;
    const Qt::KeyboardModifiers mods = KeyboardModifiers();
    GPU::Vector2DI index(-1, -1);
    TQ::SWControlPoint* point = nullptr;
    const bool hit = grid->IsControlPointInRadius(p, handleRadius, index, &point) && point;
    // A plain press beside the points or on an unselected one starts a new selection. On a
    // selected point it keeps them all, so they can be dragged together; Shift and Control add to
    // what is there.
    if (mods != Qt::ShiftModifier && mods != Qt::ControlModifier && (!hit || !point->selected))
        grid->DeSelectAllControlPoints();
    if (hit)
        point->selected = 1;
    grabbedHandle = -1;
    bool handle = false;
    // The outline's handles are tried only when no point is selected. Otherwise the box mark is
    // cleared, so points and boxes are not selected at the same time.
    if (!grid->AreThereAnyControlPointsSelected())
        handle = onMousePressVSGridOutline(p, item, *g);
    else
    {
        vs->SetSelectedCornerBox(-1, true);
        g->SendControlPointSelectionUpdate();
    }
    if (hit)
    {
        delete controlPointMoveCommand;
        controlPointMoveCommand =
            new VirtScreenGridCtrpMoveCommand(*outputManager_, *selection_, item, linkSurfaces);
        // Collected after the hit point was marked, so the list contains it together with the
        // points selected earlier.
        const std::list<ItemControlPointInfo> points = selectedPoints(*grid);
        if (!points.empty())
        {
            controlPointMoveCommand->setControlPointList(points);
            transformPending = true;
        }
        else
        {
            transformPending = false;
            drop(controlPointMoveCommand);
        }
    }
    return hit || handle;
}

void TQOutputEditorController::snapGridControlPoints(Vector2DF& d)
{
    if (!snapEnabled || !controlPointMoveCommand)
        return;
    TQ::TQGeometryGrid* g = gridOf(controlPointMoveCommand->getVirtualScreen());
    TQ::SWGridObject* grid = g ? g->GetGridObject() : nullptr;
    if (!grid || controlPointMoveCommand->GetControlPoints().empty())
        return;
    // The points already carry the displacement applied so far, so it is subtracted to get the
    // positions at the press.
    const Vector2DF applied = controlPointMoveCommand->GetPosition();
    for (const ItemControlPointInfo& info : controlPointMoveCommand->GetControlPoints())
    {
        TQ::SWControlPoint* point =
            grid->GetCoreData().GetControlPointPointer(info.gridIndex.x, info.gridIndex.y);
        if (!point)
            continue;
        const Vector2DF o = sub(point->position, applied);
        Vector3DF t(o.x + d.x, o.y + d.y, 0.0f);
        // With a point at 0.55 and 0.05 applied, its origin is 0.50. A displacement of 0.49 takes
        // it to 0.99, which snaps to 1 and makes the displacement 0.50. The points after it are
        // tried with the corrected value, so the whole set moves as one.
        if (snapToOuterEdge(t))
            d = Vector2DF(t.x - o.x, t.y - o.y);
    }
}

void TQOutputEditorController::onMouseMoveReleaseControlPoints(bool release, const Vector2DF& p)
{
    // The whole displacement since the press, not the step since the last move.
    Vector2DF d = sub(p, pressPos);
    snapGridControlPoints(d);
    StepControlPointDrag(controlPointMoveCommand, release, d);
}

bool TQOutputEditorController::rightButtonPressed(const Vector2DF& p)
{
    // In add-point mode the right button only leaves the mode; the press starts nothing else.
    if (addPointMode)
    {
        EnableGridAddControlPointMode(false);
        return true;
    }
    TQ::TQVirtualScreen* vs = singleSelected();
    TQ::TQGeometryGrid* g = gridOf(vs);
    if (g && g->GetGridObject() && vs->IsVisible() && !vs->IsLocked())
    {
        // The first right press on a grid with selected points just deselects them. Only when none
        // was selected is the surface menu marked, to open if the button is released without a
        // drag.
        if (g->GetGridObject()->AreThereAnyControlPointsSelected())
        {
            g->GetGridObject()->DeSelectAllControlPoints();
            g->SendControlPointSelectionUpdate();
        }
        else
            showSurfaceMenu = true;
        // Set along with the band, which makes the moves select control points and not surfaces.
        controlPointBandActive = true;
        selection_->RecalcMultiSelectionBoxes();
        onRubberBandMousePress(p);
        outputEditor->SetSelectionAABB(TQ::SRubberBand(), true);
        return true;
    }
    controlPointBandActive = false;
    return false;
}

void TQOutputEditorController::onGridControlPointRubberBandMouseMove(const TQ::SRubberBand& band,
                                                                     const Vector2DF&)
{
    TQ::TQGeometryGrid* g = gridOf(singleSelected());
    if (!g || !g->GetGridObject())
        return;
    bool changed = false;
    for (auto& row : g->GetGridObject()->GetCoreData().rows)
        for (auto& point : row.points)
        {
            // The half sizes carry a sign here, so their absolute values are compared. A point on
            // the border is inside.
            const uint8_t inside =
                std::fabs(band.centre.x - point.position.x) <= std::fabs(band.halfSize.x) &&
                        std::fabs(band.centre.y - point.position.y) <= std::fabs(band.halfSize.y)
                    ? 1
                    : 0;
            // The band replaces the selection: points outside it are deselected. One update is
            // sent afterwards, and only if a point changed.
            if (point.selected != inside)
            {
                point.selected = inside;
                changed = true;
            }
        }
    if (changed)
        g->SendControlPointSelectionUpdate();
}

bool TQOutputEditorController::onGridMouseMoveAddPointAnyWhere(const Vector2DF& p)
{
    TQ::TQGeometryGrid* g = gridOf(singleSelected());
    TQ::SWGridObject* grid = g ? g->GetGridObject() : nullptr;
    // The mode makes sense only for a single selected grid, so it ends as soon as there is none.
    if (!grid)
    {
        EnableGridAddControlPointMode(false);
        return false;
    }
    std::vector<TQ::SSWGRIDTEXCORESOLVE> results;
    Vector2DF radius = cornerBoxRadius;
    grid->ResolveVertexPosToTexcoordPos(p, results, false, &radius);
    auto& ghosts = grid->GetGhostPoints();
    // The preview is built anew for each pointer position.
    ghosts.clear();
    const auto& rows = grid->GetCoreData().rows;
    auto ghost = [&](float u, float v)
    {
        ::GPU::VERTEX_3P2T vertex{};
        // The grid coordinates are set first, because UpdatePoint() fills in the vertex from them.
        vertex.u = u;
        vertex.v = v;
        grid->UpdatePoint(vertex, nullptr);
        ghosts.push_back(vertex);
    };
    for (const TQ::SSWGRIDTEXCORESOLVE& r : results)
    {
        const float u = r.texcoord.x, v = r.texcoord.y;
        ghost(u, v);
        if (rows.empty() || rows.front().points.empty())
            continue;
        // Off the existing columns a click would add a whole column, so the preview shows a point
        // in every row. With rows at v = 0, 0.5 and 1 and the pointer at (0.3, 0.2), the extra
        // ghosts lie at u = 0.3 on those three rows.
        if (!r.onColumnLine)
        {
            const auto& first = rows.front().points;
            // Looks for the column interval that holds u and falls back to the last column. Both
            // directions are tested because the coordinates may run downwards.
            size_t i = first.size() - 1;
            for (size_t k = 0; k + 1 < first.size(); ++k)
                if ((first[k].uv.x <= u && u <= first[k + 1].uv.x) ||
                    (first[k + 1].uv.x <= u && u <= first[k].uv.x))
                {
                    i = k;
                    break;
                }
            for (const auto& row : rows)
                if (i < row.points.size() && row.points[i].uv.y != v)
                    ghost(u, row.points[i].uv.y);
        }
        // The same for a new row: one ghost at the height v for each column, except where the
        // first ghost already stands.
        if (!r.onRowLine)
        {
            size_t j = rows.size() - 1;
            for (size_t k = 0; k + 1 < rows.size(); ++k)
            {
                const float v0 = rows[k].points.front().uv.y, v1 = rows[k + 1].points.front().uv.y;
                if ((v0 <= v && v <= v1) || (v1 <= v && v <= v0))
                {
                    j = k;
                    break;
                }
            }
            for (const auto& point : rows[j].points)
                if (point.uv.x != u)
                    ghost(point.uv.x, v);
        }
    }
    g->SendGhostControlPointUpdate();
    return true;
}

bool TQOutputEditorController::onGridMouseDownAddPointAnyWhere(const Vector2DF& p)
{
    // The mode ends before the point is added, so one F5 serves for one press. The ghost points go
    // with it.
    EnableGridAddControlPointMode(false);
    ItemIDInfo item;
    TQ::TQGeometryGrid* g = gridOf(singleSelected(&item));
    TQ::SWGridObject* grid = g ? g->GetGridObject() : nullptr;
    if (!grid)
        return false;
    std::vector<TQ::SSWGRIDTEXCORESOLVE> results;
    Vector2DF radius = cornerBoxRadius;
    grid->ResolveVertexPosToTexcoordPos(p, results, true, &radius);
    // Nothing in reach: MousePress() goes on and treats it as an ordinary press.
    if (results.empty())
        return false;
    auto* c = new VirtScreenGridModCommand(*outputManager_, *selection_, item,
                                           VirtScreenGridModCommand::EVSGRIDCOMMAND_ADD_ANYWHERE, false);
    // The points must be in the command before the push, because the push carries it out.
    c->setNewAnywhereControlPoints(results);
    TQUndoService::Instance()->Push(c);
    return true;
}

bool TQOutputEditorController::onKeyPressVSGrid(QKeyEvent* event, const ItemIDInfo& item, const float& f)
{
    TQ::TQVirtualScreen* vs = item.virtualScreen;
    TQ::TQGeometryGrid* g = gridOf(vs);
    TQ::SWGridObject* grid = g ? g->GetGridObject() : nullptr;
    if (!grid)
        return false;
    const int key = event->key();
    // While Tab is held only the arrows are the grid's (they step through its points or boxes).
    if (tabHeld && !isArrow(key))
        return false;
    if (gridStructureKey(key, *grid, item))
        return true;
    if (!isArrow(key))
        return false;
    if (tabHeld)
    {
        gridTabStep(key, *vs, *g);
        return true;
    }
    // A selected box comes before selected points. With neither, gridPointsStep() returns false
    // and KeyPress() moves the whole surface.
    const int box = vs->GetSelectedCornerBox();
    if (box >= 0 && box <= 7)
    {
        gridBoxStep(key, f, box, *g, item);
        return true;
    }
    return gridPointsStep(key, f, *grid, item);
}

bool TQOutputEditorController::gridStructureKey(int key, TQ::SWGridObject& grid, const ItemIDInfo& item)
{
    // The keys that push one change of the grid's structure, with what must hold for it.
    struct StructureKey
    {
        int key;
        VirtScreenGridModCommand::EVSGRIDCOMMAND operation;
        bool (TQ::SWGridObject::*allowed)() const;
    };
    // A null condition means that the key always pushes its command.
    static const StructureKey keys[] = {
        {Qt::Key_R, VirtScreenGridModCommand::EVSGRIDCOMMAND_RESET, nullptr},
        {Qt::Key_F1, VirtScreenGridModCommand::EVSGRIDCOMMAND_ADD_COLUMN,
         &TQ::SWGridObject::CanEvolveHorizontalControlPoints},
        {Qt::Key_F2, VirtScreenGridModCommand::EVSGRIDCOMMAND_REMOVE_COLUMN, nullptr},
        {Qt::Key_F3, VirtScreenGridModCommand::EVSGRIDCOMMAND_ADD_ROW,
         &TQ::SWGridObject::CanEvolveVerticalControlPoints},
        {Qt::Key_F4, VirtScreenGridModCommand::EVSGRIDCOMMAND_REMOVE_ROW, nullptr},
    };
    for (const StructureKey& k : keys)
        if (k.key == key)
        {
            // A key that is refused is reported as not used, and the caller goes on with it.
            if (k.allowed && !(grid.*k.allowed)())
                return false;
            TQUndoService::Instance()->Push(
                new VirtScreenGridModCommand(*outputManager_, *selection_, item, k.operation, false));
            return true;
        }
    switch (key)
    {
    case Qt::Key_F5:
        // At the maximum of points in either direction the mode does not start, but the key counts
        // as used.
        if (!grid.ExceededHorizontalControlPointMaximum() && !grid.ExceededVerticalControlPointMaximum())
            EnableGridAddControlPointMode(true);
        return true;
    case Qt::Key_F6:
    {
        // The type is remembered in the controller and flips with each F6, whatever types the
        // points have now.
        curveType = curveType == TQ::ECONTROLPOINTTYPE_STRAIGHT ? TQ::ECONTROLPOINTTYPE_CURVED
                                                                : TQ::ECONTROLPOINTTYPE_STRAIGHT;
        auto* c = new VirtScreenGridModCommand(*outputManager_, *selection_, item,
                                               VirtScreenGridModCommand::EVSGRIDCOMMAND_SET_ALL_TYPES, false);
        c->setCurveType(curveType);
        TQUndoService::Instance()->Push(c);
        return true;
    }
    case Qt::Key_F7:
        if (!grid.AreThereAnyControlPointsSelected())
            return false;
        toggleSelectedPointTypes(grid, item);
        return true;
    case Qt::Key_Escape:
        // Escape belongs to the grid only while points are being added.
        if (!addPointMode)
            return false;
        EnableGridAddControlPointMode(false);
        return true;
    default:
        return false;
    }
}

// The selected points, and the four segments at each, take the opposite of the first selected
// point's type, as one grid installed by the command.
void TQOutputEditorController::toggleSelectedPointTypes(TQ::SWGridObject& grid, const ItemIDInfo& item)
{
    // The changes are made on a copy, so the grid keeps its old state until the command installs
    // the new one.
    std::unique_ptr<TQ::SWGridObjectCoreData> copy(grid.GetCoreData().GetCopy());
    GPU::Vector2DI first(-1, -1);
    TQ::SWControlPoint* firstPoint = nullptr;
    grid.GetFirstSelectedControlPoint(first, firstPoint);
    // If the first selected point is curved, all selected ones become straight; otherwise they
    // become curved, even when the selection is mixed.
    const int32_t type = firstPoint && firstPoint->type == TQ::ECONTROLPOINTTYPE_CURVED
                             ? TQ::ECONTROLPOINTTYPE_STRAIGHT
                             : TQ::ECONTROLPOINTTYPE_CURVED;
    for (auto& row : copy->rows)
        for (auto& point : row.points)
        {
            if (!point.selected)
                continue;
            point.type = type;
            for (int slot = 0; slot < 4; ++slot)
                if (TQ::SWControlSegment* s = SegmentOfSlot(point, slot))
                {
                    s->type = type;
                    // Marks the stored curve and bounds as out of date, since both were worked out
                    // for the old type.
                    s->splineDirty = 1;
                    s->boundsDirty = 1;
                }
        }
    auto* c = new VirtScreenGridModCommand(*outputManager_, *selection_, item,
                                           VirtScreenGridModCommand::EVSGRIDCOMMAND_SET_GRID, false);
    // The command takes ownership of the copy and must have it before the push.
    c->gridAfter = std::move(copy);
    TQUndoService::Instance()->Push(c);
}

// Tab held with an arrow: the next corner box, or the next control point, that way.
void TQOutputEditorController::gridTabStep(int key, TQ::TQVirtualScreen& vs, TQ::TQGeometryGrid& g)
{
    // While a corner box is selected the arrows go from box to box, otherwise from point to point.
    if (vs.GetSelectedCornerBox() >= 0)
        selectNextCornerBox(vs, key);
    else
    {
        TQ::SWGridObject* grid = g.GetGridObject();
        if (key == Qt::Key_Left)
            grid->SelectNextControlPointLeft();
        else if (key == Qt::Key_Up)
            grid->SelectNextControlPointUp();
        else if (key == Qt::Key_Right)
            grid->SelectNextControlPointRight();
        else
            grid->SelectNextControlPointDown();
        g.SendControlPointSelectionUpdate();
    }
    // Keeps the release of Tab from making a further step.
    tabCombined = true;
}

// An arrow with a corner box selected: the box handle moves one step, as one resize of the grid.
void TQOutputEditorController::gridBoxStep(int key, float f, int box, TQ::TQGeometryGrid& g,
                                           const ItemIDInfo& item)
{
    auto* c = new VirtScreenGridResizeCommand(*outputManager_, *selection_, item);
    const GPU::Rectangle& b = c->boxBefore;
    // Prepares the members that shapeBoxDrag() reads, as onMousePressVSGridOutline() does for the
    // mouse.
    shapeCentre = Vector2DF(b.x, b.y);
    shapeAspect = std::fabs(b.halfWidth) > 0.000005f ? b.halfHeight / b.halfWidth : 1.0f;
    grabbedHandle = box;
    const auto& boxes = g.GetCornerBoxes();
    grabbedHandlePos = Vector2DF(boxes[size_t(box)].x, boxes[size_t(box)].y);
    pressPos = lastPos = grabbedHandlePos;
    // One step without snapping or modifiers, as for the rectangle's keys, so the opposite side of
    // the outline stays.
    shapeBoxDrag(add(grabbedHandlePos, arrowStep(key, f)), c->boxBefore, c->angleBefore, c->boxAfter,
                 c->angleAfter, true, Qt::NoModifier, false);
    TQUndoService::Instance()->Push(c);
}

// An arrow with control points selected: they move one step, as one undoable move.
bool TQOutputEditorController::gridPointsStep(int key, float f, TQ::SWGridObject& grid,
                                              const ItemIDInfo& item)
{
    const std::list<ItemControlPointInfo> points = selectedPoints(grid);
    // Without selected points the key stays unused.
    if (points.empty())
        return false;
    auto* c = new VirtScreenGridCtrpMoveCommand(*outputManager_, *selection_, item, linkSurfaces);
    c->setControlPointList(points);
    // The previous position is zero and the new one a full step, so the push applies the step once
    // and undo takes back the same amount.
    c->setDiffPrevPosition(Vector2DF(0.0f, 0.0f));
    c->setDiffPosition(arrowStep(key, f));
    TQUndoService::Instance()->Push(c);
    return true;
}
