/*
 * Turns mouse, wheel, key and drop input on the sampling editor view into selection changes, view
 * navigation and undoable edits of virtual screen samplings. Mouse positions are converted from
 * editor pixels to identity space first, and hit tests, snapping and command offsets work there. A
 * press settles on a pan, a rubber band or one pending command; moves replay that command live,
 * and the release pushes it to the undo service or takes it back. In the other direction, model
 * notifications keep the convertor, the hit radii and the title current. Init has to come before
 * RegisterWidget, and Destroy undoes both.
 */
#include "UI/TQSamplingEditorController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQCanvas.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/TQSamplingEditor.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/TQInputSourcePool.h"
#include "Model/VisualSources/TQImageSource.h"

#include "LibBase/System/Debug/TQLog.h"
#include "UI/TQGeometryCommands.h"
#include "UI/TQMainwindow/TQMainWindow.h"
#include "UI/TQSamplingEditorWidget.h"
#include "UI/TQSelectionController.h"
#include "UI/TQSurfaceCommands.h"
#include "UI/TQUndoService.h"
#include "UI/TQWarpGridCommands.h"
#include "ui_TQMainWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

namespace
{
constexpr unsigned int kNone = 0xFFFFFFFFu;
// Distances in editor pixels. recalcCornerBoxRadius scales them to identity units, so handles and
// snapping keep the same reach on screen at any zoom.
constexpr float kHandlePixels = 8.0f, kCornerBoxPixels = 15.0f, kHitMarginPixels = 35.0f, kSnapPixels = 7.0f;

GPU::Vector2DF sub(const GPU::Vector2DF& a, const GPU::Vector2DF& b)
{
    return GPU::Vector2DF(a.x - b.x, a.y - b.y);
}
GPU::Vector2DF add(const GPU::Vector2DF& a, const GPU::Vector2DF& b)
{
    return GPU::Vector2DF(a.x + b.x, a.y + b.y);
}
// Box test around p with r as half extents, borders included. The axes are compared separately
// because one editor pixel may have different identity sizes in x and y.
bool within(const GPU::Vector2DF& q, const GPU::Vector2DF& p, const GPU::Vector2DF& r)
{
    return std::fabs(q.x - p.x) <= r.x && std::fabs(q.y - p.y) <= r.y;
}
} // namespace

TQSamplingEditorController::TQSamplingEditorController() = default;

// Destroy may already have run by then. A second run does nothing harmful, because the first one
// leaves the pointers it tests null.
TQSamplingEditorController::~TQSamplingEditorController()
{
    Destroy();
}

void TQSamplingEditorController::Init(TQMainWindow& window, TQ::TQOutputManager& manager,
                                      TQSelectionController& selection, TQ::TQInputSourcePool* sources)
{
    Init(&window, &manager, &selection, sources);
}

// Null arguments are tolerated: without a manager there is no sampling editor and no callback, and
// without a window no button is connected. Calling this twice without Destroy in between would
// connect the buttons twice, so one click would zoom by two steps.
void TQSamplingEditorController::Init(TQMainWindow* window, TQ::TQOutputManager* manager,
                                      TQSelectionController* selection, TQ::TQInputSourcePool* sources)
{
    bind(window, manager, selection);
    sourcePool = sources;
    samplingEditor = manager ? manager->GetSamplingEditor() : nullptr;
    if (samplingEditor)
    {
        // The picture size is read here directly, so the convertor has it before any notification
        // arrives. Later changes come through updatePixelSpaceDimensions.
        convertor.SetPixelSpaceDimensions(samplingEditor->GetPixelDimensions());
        RegisterCallback(samplingEditor->samplingEditorNotifier,
                         &TQSamplingEditorController::SamplingEditorNotification);
        RegisterCallback(samplingEditor->editorSpaceNotifier,
                         &TQSamplingEditorController::EditorSpaceNotification);
    }
    if (manager)
    {
        if (manager->GetCanvas())
            RegisterCallback(manager->GetCanvas()->notifier, &TQSamplingEditorController::CanvasNotification);
        RegisterCallback(manager->generalOptionsNotifier,
                         &TQSamplingEditorController::GeneralOptionNotification);
    }
    recalcCornerBoxRadius();
    if (window && window->GetForm())
    {
        Ui::TQMainWindow* ui = window->GetForm();
        titleLabel = ui->samplingEditorTitleLabel;
        // Passing this as the context object ties the connection to the controller's lifetime and
        // lets Destroy cut it by receiver, which a bare lambda would not allow.
        QObject::connect(ui->samplingEditorZoomInButton, &QPushButton::clicked, this, [this] { ZoomIn(); });
        QObject::connect(ui->samplingEditorZoomOutButton, &QPushButton::clicked, this, [this] { ZoomOut(); });
        QObject::connect(ui->samplingEditorResetViewButton, &QPushButton::clicked, this,
                         [this] { ResetView(); });
        QObject::connect(ui->showAllVSSamplingButton, &QAbstractButton::toggled, this,
                         [this](bool show) { ShowAllVirtualScreens(show); });
        for (QWidget* button : {static_cast<QWidget*>(ui->samplingEditorZoomInButton),
                                static_cast<QWidget*>(ui->samplingEditorZoomOutButton),
                                static_cast<QWidget*>(ui->samplingEditorResetViewButton),
                                static_cast<QWidget*>(ui->showAllVSSamplingButton)})
            button->style()->polish(button);
    }
    updateSamplingEditorTitle();
}

// Drops commands of a drag that has not been released. MouseRelease clears its pointer before it
// pushes a move or a resize, so a command handed to the undo service is not deleted here a second
// time.
void TQSamplingEditorController::deletePendingCommands()
{
    delete moveCommand;
    moveCommand = nullptr;
    delete resizeCommand;
    resizeCommand = nullptr;
    delete triangleCommand;
    triangleCommand = nullptr;
    delete rotRectangleCommand;
    rotRectangleCommand = nullptr;
    delete controlPointMoveCommand;
    controlPointMoveCommand = nullptr;
    delete gridResizeCommand;
    gridResizeCommand = nullptr;
    transformPending = false;
}

// The order matters: callbacks and the view are released through the manager and editor pointers,
// so those are cleared last. Clearing them earlier would leave the notifiers holding callbacks
// into a dead controller.
void TQSamplingEditorController::Destroy()
{
    if (window_ && window_->GetForm())
    {
        Ui::TQMainWindow* ui = window_->GetForm();
        QObject::disconnect(ui->samplingEditorZoomInButton, nullptr, this, nullptr);
        QObject::disconnect(ui->samplingEditorZoomOutButton, nullptr, this, nullptr);
        QObject::disconnect(ui->samplingEditorResetViewButton, nullptr, this, nullptr);
        QObject::disconnect(ui->showAllVSSamplingButton, nullptr, this, nullptr);
    }
    deletePendingCommands();
    if (outputManager_)
    {
        UnregisterCallback(outputManager_->generalOptionsNotifier);
        if (outputManager_->GetCanvas())
            UnregisterCallback(outputManager_->GetCanvas()->notifier);
    }
    if (samplingEditor)
    {
        UnregisterCallback(samplingEditor->samplingEditorNotifier);
        UnregisterCallback(samplingEditor->editorSpaceNotifier);
    }
    // The widget has to forget the controller now, since UnRegisterWidget clears the pointer
    // needed to reach it.
    if (widget)
        widget->SetController(nullptr);
    UnRegisterWidget();
    displaySettings.reset();
    outputManager_ = nullptr;
    samplingEditor = nullptr;
    window_ = nullptr;
    titleLabel = nullptr;
}

// Needs Init first, because the view comes from the sampling editor. If there is no view, the
// widget pointer is dropped again and initializeMenus then returns without building a menu.
void TQSamplingEditorController::RegisterWidget(TQSamplingEditorWidget& view)
{
    widget = &view;
    widget->BindEditor(samplingEditor);
    displaySettings = samplingEditor ? samplingEditor->GetView() : nullptr;
    // The model's view already has a size, so it is fed through ResizeEditor to bring the
    // convertor and the hit radii in line before the first mouse event.
    if (displaySettings)
        ResizeEditor(static_cast<unsigned>(displaySettings->width),
                     static_cast<unsigned>(displaySettings->height));
    else
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                           L"ERROR: Sampling Editor failed to register to model!");
        widget = nullptr;
    }
    initializeMenus();
}

// Has to run while the widget still lives, because the menu is the widget's child and Qt would
// delete it along with its parent, leaving editorMenu dangling.
void TQSamplingEditorController::UnRegisterWidget()
{
    destroyMenus();
    // displaySettings is set only after a successful RegisterWidget, so a failed registration does
    // not unregister a view it never got.
    if (outputManager_ && displaySettings && samplingEditor)
        samplingEditor->UnRegisterView();
    displaySettings.reset();
    if (widget)
        widget->BindEditor(nullptr);
    widget = nullptr;
}

void TQSamplingEditorController::initializeMenus()
{
    if (!widget)
        return;
    editorMenu = new QMenu("Editor", widget);
    resetViewAction = editorMenu->addAction("Reset View");
    QObject::connect(resetViewAction, &QAction::triggered, this, [this] { OnResetView(); });
}

void TQSamplingEditorController::destroyMenus()
{
    delete editorMenu;
    editorMenu = nullptr;
    // The action belongs to the menu and went with it; only the pointer is left to clear.
    resetViewAction = nullptr;
}

void TQSamplingEditorController::ResizeEditor(unsigned const& width, unsigned const& height)
{
    // A collapsed view of width or height 0 counts as one pixel for the convertor, which keeps a
    // zero dimension out of the mapping. The model below still receives the unclamped numbers.
    convertor.SetEditorSpaceDimensions(
        GPU::Vector2DF(static_cast<float>(width ? width : 1), static_cast<float>(height ? height : 1)));
    if (samplingEditor)
        samplingEditor->ResizeView(width, height);
    recalcCornerBoxRadius();
}

// Has to follow any change of view size or editor space, otherwise handles would be hit at the
// reach of the previous zoom. For example, an 800 pixel wide view showing an identity width of 2
// has 0.0025 units per pixel, so the handle radius is 0.02 and the hit margin 0.0875 in x.
void TQSamplingEditorController::recalcCornerBoxRadius()
{
    const GPU::Vector2DF& u = convertor.GetIdentityPerEditorPixel();
    handleRadius = GPU::Vector2DF(kHandlePixels * u.x, kHandlePixels * u.y);
    cornerBoxRadius = GPU::Vector2DF(kCornerBoxPixels * u.x, kCornerBoxPixels * u.y);
    hitMargin = GPU::Vector2DF(kHitMarginPixels * u.x, kHitMarginPixels * u.y);
    snapRadius = GPU::Vector2DF(kSnapPixels * u.x, kSnapPixels * u.y);
}

GPU::Vector2DF TQSamplingEditorController::EditorToIdentity(const GPU::Vector2DF& editorPixel) const
{
    GPU::Vector2DF out;
    convertor.ConvertEditorToIdentitySpace(out, editorPixel);
    return out;
}

GPU::Vector2DF TQSamplingEditorController::IdentityToEditor(const GPU::Vector2DF& identity) const
{
    // The inverse of the convertor's editor mapping: the visible rectangle spans the view.
    const GPU::Vector4DF& v = convertor.GetVisibleRect();
    const GPU::Vector2DF& size = convertor.GetEditorDimensions();
    // The y axis flips, because editor pixels count downward and identity y grows upward. With a
    // visible rectangle from -1 to 1 on both axes and an 800 by 600 view, identity (0, 0.5) lands
    // on pixel (400, 150).
    return GPU::Vector2DF((identity.x - v.x) / (v.z - v.x) * size.x,
                          (v.w - identity.y) / (v.w - v.y) * size.y);
}

// Notifications

void TQSamplingEditorController::SamplingEditorNotification(TQ::Observable&, TQ::ObservableData*)
{
    // The payload is not looked at: title and pixel size are both derived anew from the model,
    // since both depend on crop mode and on the current sampling.
    updateSamplingEditorTitle();
    updatePixelSpaceDimensions();
}

void TQSamplingEditorController::EditorSpaceNotification(TQ::Observable&, TQ::ObservableData* data)
{
    // The cast yields null for a missing payload or one of another type, and such a notification
    // is skipped.
    auto* d = dynamic_cast<TQ::TQEditor::EditorSpaceNotifier::Data*>(data);
    // During a pan the convertor keeps the mapping it had at the press, so pressPos and the
    // current position are measured in the same space. If it followed each published offset, the
    // next move would be measured against an already shifted view and the picture would jitter.
    if (!d || !d->settings || ignoreEditorSpaceUpdates)
        return;
    convertor.SetEditorSpaceSettings(*d->settings, false);
    recalcCornerBoxRadius();
}

void TQSamplingEditorController::CanvasNotification(TQ::Observable&, TQ::ObservableData*)
{
    updatePixelSpaceDimensions();
}

void TQSamplingEditorController::GeneralOptionNotification(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputManager::GeneralOptionsNotifier::Data*>(data);
    if (!d || d->option != 9)
        return;
    updatePixelSpaceDimensions();
    updateSamplingEditorTitle();
}

// The title shows a name only in crop mode with a current sampling; otherwise the empty text
// clears what stood there before.
void TQSamplingEditorController::updateSamplingEditorTitle()
{
    if (!samplingEditor || !titleLabel)
        return;
    QString text;
    if (samplingEditor->IsCropModeEnabled())
        if (TQ::TQVirtualScreenSampling* vs = samplingEditor->GetCurrentVirtualScreenSampling())
            text = QString::fromUtf8(vs->GetName().c_str());
    titleLabel->setText(text);
}

// Crop mode measures in pixels of the current sampling's group, including overlap, and otherwise
// in pixels of the editor's picture. This decides how far one arrow key step goes, since KeyPress
// reads its step from the convertor.
void TQSamplingEditorController::updatePixelSpaceDimensions()
{
    if (!samplingEditor)
        return;
    GPU::Vector2DF size;
    if (samplingEditor->IsCropModeEnabled())
    {
        // The size stays zero when crop mode has no current sampling or no group for it. The
        // aspect below then falls back to 1 instead of dividing by zero.
        size = GPU::Vector2DF(0.0f, 0.0f);
        if (samplingEditor->GetCurrentVirtualScreenSampling())
            if (TQ::TQOutputGroup* group = samplingEditor->GetCurrentVirtualScreenSamplingGroup())
            {
                const GPU::Vector2DI r = group->GetGroupResolutionWithOverlap();
                size = GPU::Vector2DF(static_cast<float>(r.x), static_cast<float>(r.y));
            }
    }
    else
        size = samplingEditor->GetPixelDimensions();
    convertor.SetPixelSpaceDimensions(size);
    pixelAspect = size.y != 0.0f ? size.x / size.y : 1.0f;
    recalcCornerBoxRadius();
}

// View navigation

void TQSamplingEditorController::publishEditorSpace(const TQ::TQEditorSpaceSettings& settings, bool force)
{
    if (samplingEditor)
        samplingEditor->SetEditorSpaceSettings(settings, force);
}

// A smaller zoom value shows a smaller part of the picture, so zooming in multiplies by 0.95. One
// step in and one step out give 0.95 * 1.05 = 0.9975, not exactly the starting zoom.
void TQSamplingEditorController::ZoomIn()
{
    zoomBy(samplingEditor, 0.95f);
}

void TQSamplingEditorController::ZoomOut()
{
    zoomBy(samplingEditor, 1.05f);
}

void TQSamplingEditorController::ResetView()
{
    resetZoomAndPan(samplingEditor);
}

void TQSamplingEditorController::OnResetView()
{
    ResetView();
}

// Zooms around the cursor. The distance d from the pan offset to the point under the cursor scales
// with the zoom, so the offset has to move by the share that d loses or gains. With the offset at
// 0 and the cursor at 0.4, zooming in moves the offset to 0.02; the remaining distance is 0.38,
// and the cursor still points at 0.4.
void TQSamplingEditorController::WheelEvent(QWheelEvent* event)
{
    if (samplingEditor)
    {
        const QPointF at = event->position();
        const GPU::Vector2DF w = EditorToIdentity(
            GPU::Vector2DF(static_cast<float>(std::round(at.x())), static_cast<float>(std::round(at.y()))));
        TQ::TQEditorSpaceSettings s = samplingEditor->GetEditorSpace();
        const GPU::Vector2DF d = sub(w, s.panOffset);
        if (event->angleDelta().y() > 0)
        {
            const float f = 1.0f - 0.95f;
            s.panOffset = GPU::Vector2DF(s.panOffset.x + d.x * f, s.panOffset.y + d.y * f);
            s.zoom *= 0.95f;
        }
        else
        {
            // Zooming out pushes the offset away from the cursor instead: from 0 to -0.02 in the
            // same example, with the distance grown to 0.42.
            const float f = 1.05f - 1.0f;
            s.panOffset = GPU::Vector2DF(s.panOffset.x - d.x * f, s.panOffset.y - d.y * f);
            s.zoom *= 1.05f;
        }
        publishEditorSpace(s, false);
    }
    // Accepted even without an editor, so that Qt does not pass the wheel on to a parent widget.
    event->accept();
}

void TQSamplingEditorController::ShowAllVirtualScreens(bool show)
{
    // Kept here as well as in the model, because snapToOuterEdge uses it to decide whether
    // neighbouring surfaces are snap targets.
    showAll = show;
    if (samplingEditor)
        samplingEditor->ShowAllVirtualScreens(show);
}

// Hit test and selection

ItemIDInfo TQSamplingEditorController::samplingItem(TQ::TQVirtualScreen* vs) const
{
    ItemIDInfo item;
    item.itemID = vs->GetId();
    item.parentID = vs->GetGroupId();
    item.itemType = ItemType_VirtualScreenSampling;
    item.virtualScreen = vs;
    return item;
}

// Describes the output that belongs to a sampling. Without such an output the item still carries
// its type and flag but no ids or pointer of its own, so the list of outputs stays as long as the
// list of samplings beside it.
ItemIDInfo TQSamplingEditorController::partnerItem(TQ::TQVirtualScreen* vs, bool wasSelected) const
{
    ItemIDInfo item;
    auto* sampling = dynamic_cast<TQ::TQVirtualScreenSampling*>(vs);
    TQ::TQVirtualScreenOutput* partner = sampling ? sampling->GetVSOutputParent() : nullptr;
    if (partner)
    {
        item.itemID = partner->GetId();
        item.parentID = partner->GetGroupId();
        item.virtualScreen = partner;
    }
    item.itemType = ItemType_VirtualScreenOutput;
    item.wasSelected = wasSelected;
    return item;
}

// Collects the editable surfaces near p, walking the z-order from its end, so both lists come out
// in the same order. The test uses the bounding box with hitMargin, so a listed surface need not
// contain p; callers narrow it down by shape.
void TQSamplingEditorController::virtualScreenAABBPointTest(GPU::Vector2DF const& p,
                                                            std::list<ItemIDInfo>* outputs,
                                                            std::list<ItemIDInfo>* samplings,
                                                            bool useSelection, bool* hitWasSelected,
                                                            unsigned long* selectedCount)
{
    // The result parameters are written before the early return below, so callers read defined
    // values even without a manager.
    if (hitWasSelected)
        *hitWasSelected = false;
    std::map<unsigned int, ItemIDInfo> selected;
    if (useSelection && selection_)
        selected = selection_->GetSelectedVirtualScreenSamplingInfo();
    // Counts the whole selection, not the hits. MousePress relies on this to tell a single
    // selected surface from several.
    if (selectedCount)
        *selectedCount = static_cast<unsigned long>(selected.size());
    if (!outputManager_)
        return;
    const std::vector<TQ::TQVirtualScreenSampling*>& order = outputManager_->GetSamplingZOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
    {
        TQ::TQVirtualScreenSampling* vs = *it;
        if (!vs || !vs->IsVisible() || vs->IsLocked() || vs->IsRemoved() || !vs->IsInAABB(p, hitMargin))
            continue;
        ItemIDInfo item = samplingItem(vs);
        item.wasSelected = selected.count(vs->GetId()) != 0;
        if (item.wasSelected && hitWasSelected)
            *hitWasSelected = true;
        if (samplings)
            samplings->push_back(item);
        if (outputs)
            outputs->push_back(partnerItem(vs, item.wasSelected));
    }
}

// Starts a band of zero size at p that stays inactive until the first move. With a half size of
// zero, centre minus half size is p itself, which is how later events recover the anchor.
void TQSamplingEditorController::onRubberBandMousePress(GPU::Vector2DF const& p)
{
    TQ::SRubberBand band;
    band.active = false;
    band.centre = p;
    band.halfSize = GPU::Vector2DF(0.0f, 0.0f);
    if (samplingEditor)
        samplingEditor->SetRubberBand(band);
    rubberBandActive = true;
}

// Replaces the selection with the surfaces whose bounding box lies entirely inside the band; a
// partly covered one does not count. It runs on each band move as well as on release, so the
// selection follows the drag.
void TQSamplingEditorController::rubberBandSelection(const GPU::Vector2DF& anchor, const GPU::Vector2DF& p)
{
    if (!outputManager_ || !selection_)
        return;
    // Minimum and maximum allow dragging in any direction. An anchor of (0.6, 0.2) and a position
    // of (-0.2, 0.4) give centre (0.2, 0.3) and half extents 0.4 and 0.1, never negative ones.
    GPU::Rectangle r;
    r.x = (std::min(anchor.x, p.x) + std::max(anchor.x, p.x)) * 0.5f;
    r.y = (std::min(anchor.y, p.y) + std::max(anchor.y, p.y)) * 0.5f;
    r.halfWidth = (std::max(anchor.x, p.x) - std::min(anchor.x, p.x)) * 0.5f;
    r.halfHeight = (std::max(anchor.y, p.y) - std::min(anchor.y, p.y)) * 0.5f;
    std::list<ItemIDInfo> outputs, samplings;
    for (const auto& [groupId, group] : outputManager_->GetOutputGroups())
        for (const auto& [id, vs] : group->GetVirtualScreenSamplings())
        {
            if (!vs->IsVisible() || vs->IsLocked() || vs->IsRemoved() || !vs->IsAABBContainedIn(r))
                continue;
            samplings.push_back(samplingItem(vs));
            outputs.push_back(partnerItem(vs, false));
        }
    selection_->GraphicalEditorSelectionChanged(outputs, samplings);
    selection_->RecalcMultiSelectionBoxes();
}

// Decides what the following moves and the release will do. The order of the tests is the
// priority: pan, crop mode, selection box handles, rubber band on empty ground, handles of the one
// selected surface, and finally selection with a move.
void TQSamplingEditorController::MousePress(QMouseEvent* event)
{
    const GPU::Vector2DF p = EditorToIdentity(
        GPU::Vector2DF(static_cast<float>(event->pos().x()), static_cast<float>(event->pos().y())));
    if (!samplingEditor || !outputManager_ || !selection_)
        return;
    // Later events measure their offset from this point. It is set together with pressInProgress,
    // without which MouseMove and MouseRelease do nothing for a drag other than a pan.
    pressPos = p;
    pressInProgress = true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Tested first, so that the view can be panned in crop mode and over surfaces too.
    if (isPanPress(event->button(), modifiers))
    {
        startPan(samplingEditor->GetEditorSpace().panOffset);
        return;
    }
    if (samplingEditor->IsCropModeEnabled())
    {
        pressInCropMode(p);
        return;
    }
    // The box handles come before the surface hit test, because a handle may lie over empty ground
    // or over another surface, where the press would otherwise change the selection.
    if (samplingEditor->GetSelectionBox().active && pressOnSelectionBox(p))
        return;

    std::list<ItemIDInfo> outputs, samplings;
    bool hitWasSelected = false;
    unsigned long selectedCount = 0;
    virtualScreenAABBPointTest(p, &outputs, &samplings, true, &hitWasSelected, &selectedCount);
    // No surface is within the margin, so the press clears the selection and its box and begins a
    // rubber band.
    if (samplings.empty())
    {
        onRubberBandMousePress(p);
        samplingEditor->SetSelectionAABB(TQ::SRubberBand{false}, true);
        selection_->GraphicalEditorSelectionChanged({}, {});
        selection_->RecalcMultiSelectionBoxes();
        return;
    }
    // Shape handles react only while exactly one surface is selected; a larger selection is
    // resized through its common box instead.
    if (selectedCount == 1 && pressHandlesOfTheSelected(p, samplings))
        return;
    selectByPress(p, modifiers, samplings);
    selection_->RecalcMultiSelectionBoxes();
    // The selection must be settled before this, since the move takes its items from it.
    startMove(ItemType_VirtualScreenSampling, selection_->GetSelectedVirtualScreenSamplingInfo());
}

// Crop mode edits the surface the editor shows, whatever is selected: its handles, or a move.
void TQSamplingEditorController::pressInCropMode(const GPU::Vector2DF& p)
{
    TQ::TQVirtualScreenSampling* vs = samplingEditor->GetCurrentVirtualScreenSampling();
    if (!vs)
        return;
    ItemIDInfo item = samplingItem(vs);
    item.wasSelected = true;
    // Handles are tried first, since a handle at the rim would otherwise often count as a press
    // inside the polygon and start a move.
    if (!pressShapeHandles(p, item) && vs->IsInVSPolygon(p))
    {
        // A press may arrive while an older move is still pending, for instance when its release
        // never reached the controller; without the delete that command would leak.
        delete moveCommand;
        moveCommand = new VirtScreenMoveCommand(*outputManager_, *selection_, ItemType_VirtualScreenSampling);
        moveCommand->items.push_back(item);
        transformPending = true;
    }
}

// A handle of the selection box of several surfaces begins a resize of them all.
bool TQSamplingEditorController::pressOnSelectionBox(const GPU::Vector2DF& p)
{
    const TQ::SRubberBand& box = samplingEditor->GetSelectionBox();
    grabbedHandle = -1;
    // Cheap rejection before the eight handles are compared. The box is widened by the handle
    // radius because a handle on the edge reaches outside it, and fabs guards against signed half
    // sizes such as those MouseMove gives the rubber band.
    if (std::fabs(box.centre.x - p.x) <= std::fabs(box.halfSize.x) + handleRadius.x &&
        std::fabs(box.centre.y - p.y) <= std::fabs(box.halfSize.y) + handleRadius.y)
        for (int i = 0; i < 8; ++i)
            if (within(samplingEditor->GetHandlePoint(i), p, handleRadius))
            {
                grabbedHandle = i;
                break;
            }
    if (grabbedHandle == -1)
        return false;
    delete resizeCommand;
    resizeCommand = new VirtScreenResizeCommand(*outputManager_, *selection_, ItemType_VirtualScreenSampling);
    // The box at the press stays the fixed basis for the entire drag; resizeBoxAfter derives each
    // new box from it.
    resizeCommand->boxBefore = GPU::Rectangle{box.centre.x, box.centre.y, box.halfSize.x, box.halfSize.y};
    for (const auto& [id, item] : selection_->GetSelectedVirtualScreenSamplingInfo())
    {
        resizeCommand->items.push_back(item);
        TQ::TQVirtualScreen* vs = item.virtualScreen ? item.virtualScreen : lookUp(item);
        resizeCommand->boxesBefore.push_back(vs ? vs->GetAABB() : GPU::Rectangle{1.0f, 1.0f, 1.0f, 1.0f});
    }
    resizeCommand->StartResize();
    transformPending = true;
    return true;
}

// The selection a press on the surfaces of the hit walk makes: Shift or Control on a surface
// toggles it; a plain press on a surface not selected selects it alone; a press beside the shapes
// clears the selection; a press on a selected surface keeps it.
void TQSamplingEditorController::selectByPress(const GPU::Vector2DF& p, Qt::KeyboardModifiers modifiers,
                                               const std::list<ItemIDInfo>& samplings)
{
    // The hit walk lists bounding box hits; a negative index here means that p lies beside the
    // shapes themselves. The press then ends with empty lists, which clears the selection.
    const int at = topmostHolding(samplings, p);
    const ItemIDInfo* clicked = at < 0 ? nullptr : &*std::next(samplings.begin(), at);
    if (clicked && !clicked->wasSelected)
        releaseHandles(*clicked->virtualScreen);
    std::list<ItemIDInfo> chosen;
    // The comparison is exact, so Shift and Control held together do not toggle.
    if (clicked && (modifiers == Qt::ShiftModifier || modifiers == Qt::ControlModifier))
        chosen = toggledSelection(clicked, selection_->GetSelectedVirtualScreenSamplingInfo(),
                                  [this](ItemIDInfo& item)
                                  {
                                      // Entries of the stored selection are looked up again by id
                                      // and refreshed; a surface that no longer exists is reported
                                      // with false.
                                      TQ::TQVirtualScreen* vs = lookUp(item);
                                      if (vs)
                                          item = samplingItem(vs);
                                      return vs != nullptr;
                                  });
    else if (clicked && clicked->wasSelected)
        return;
    else if (clicked)
        chosen.push_back(*clicked);
    std::list<ItemIDInfo> partners;
    for (const ItemIDInfo& item : chosen)
        partners.push_back(partnerItem(item.virtualScreen, false));
    selection_->GraphicalEditorSelectionChanged(partners, chosen);
}

// Handles run anticlockwise from the bottom left corner: 0, 2, 4 and 6 are corners, 1, 3, 5 and 7
// the edges between. The offset d is the total since the press and is applied to boxBefore, so
// rounding does not add up over a drag.
void TQSamplingEditorController::resizeBoxAfter(const GPU::Vector2DF& d, bool symmetric)
{
    const GPU::Rectangle& b = resizeCommand->boxBefore;
    float L = b.x - b.halfWidth, R = b.x + b.halfWidth, B = b.y - b.halfHeight, T = b.y + b.halfHeight;
    const bool left = grabbedHandle == 0 || grabbedHandle == 6 || grabbedHandle == 7;
    const bool right = grabbedHandle == 2 || grabbedHandle == 3 || grabbedHandle == 4;
    const bool bottom = grabbedHandle == 0 || grabbedHandle == 1 || grabbedHandle == 2;
    const bool top = grabbedHandle == 4 || grabbedHandle == 5 || grabbedHandle == 6;
    if (left)
        L += d.x, R -= symmetric ? d.x : 0.0f;
    if (right)
        R += d.x, L -= symmetric ? d.x : 0.0f;
    if (bottom)
        B += d.y, T -= symmetric ? d.y : 0.0f;
    if (top)
        T += d.y, B -= symmetric ? d.y : 0.0f;
    // Back to centre and half extents. For a box at x 0 with half width 0.5, dragging handle 3 by
    // 0.2 gives edges -0.5 and 0.7, so centre 0.1 and half width 0.6. Symmetric dragging moves the
    // left edge to -0.7 as well, so the centre stays 0 and the half width becomes 0.7.
    resizeCommand->boxAfter = GPU::Rectangle{(L + R) * 0.5f, (B + T) * 0.5f, (R - L) * 0.5f, (T - B) * 0.5f};
}

void TQSamplingEditorController::MouseMove(QMouseEvent* event)
{
    const GPU::Vector2DF p = EditorToIdentity(
        GPU::Vector2DF(static_cast<float>(event->pos().x()), static_cast<float>(event->pos().y())));
    if (panning && samplingEditor)
    {
        TQ::TQEditorSpaceSettings s = samplingEditor->GetEditorSpace();
        // The view moves against the mouse, so the picture follows the cursor. The offset is
        // computed from the one at the press, not from the last move, and small errors cannot
        // build up.
        s.panOffset = sub(panAtPress, sub(p, pressPos));
        // Set before publishing, so that the notification caused by this change is already
        // ignored.
        ignoreEditorSpaceUpdates = true;
        publishEditorSpace(s, false);
        return;
    }
    if (!pressInProgress || !samplingEditor)
        return;
    if (rubberBandActive)
    {
        const TQ::SRubberBand& published = samplingEditor->GetRubberBand();
        // The half size is signed here, which is why this always gives back the press point: an
        // anchor of 0.6 and a position of -0.2 are stored as centre 0.2 and half size -0.4, and
        // 0.2 + 0.4 is 0.6. It is computed before the new band replaces the published one.
        const GPU::Vector2DF anchor = sub(published.centre, published.halfSize);
        TQ::SRubberBand band = published;
        band.active = true;
        band.centre = GPU::Vector2DF((anchor.x + p.x) * 0.5f, (anchor.y + p.y) * 0.5f);
        band.halfSize = GPU::Vector2DF((p.x - anchor.x) * 0.5f, (p.y - anchor.y) * 0.5f);
        samplingEditor->SetRubberBand(band);
        rubberBandSelection(anchor, p);
        return;
    }
    if (!transformPending)
        return;
    if (moveCommand)
    {
        // The raw offset since the press minus what has been applied so far. With a press at 0.10,
        // the mouse at 0.25 and 0.12 applied, 0.03 is left. Working from the raw offset lets a
        // snapped surface come loose once the mouse has moved far enough.
        GPU::Vector2DF increment = sub(sub(p, pressPos), moveCommand->position);
        snapOnMove(increment);
        // The old and the new offset together tell redo which step is still to be made, so the old
        // one has to be saved before position changes.
        moveCommand->previousPosition = moveCommand->position;
        moveCommand->position = add(moveCommand->position, increment);
        moveCommand->redo();
    }
    else if (resizeCommand)
    {
        resizeBoxAfter(sub(p, pressPos), event->modifiers() == Qt::ControlModifier);
        resizeCommand->redo();
    }
    else if (triangleCommand)
        onMouseMoveReleaseVSTriangle(false, p);
    else if (rotRectangleCommand)
        onMouseMoveReleaseVSRotRectangle(false, p);
    else if (gridResizeCommand)
        onMouseMoveReleaseVSGrid(false, p);
    else if (controlPointMoveCommand)
        controlPointMoveRelease(false, p);
}

void TQSamplingEditorController::MouseRelease(QMouseEvent* event)
{
    const GPU::Vector2DF p = EditorToIdentity(
        GPU::Vector2DF(static_cast<float>(event->pos().x()), static_cast<float>(event->pos().y())));
    if (panning && samplingEditor)
    {
        TQ::TQEditorSpaceSettings s = samplingEditor->GetEditorSpace();
        s.panOffset = sub(panAtPress, sub(p, pressPos));
        // The flag is dropped before the final publish, so that this notification reaches the
        // convertor and the mapping catches up with the pan.
        ignoreEditorSpaceUpdates = false;
        publishEditorSpace(s, true);
        panning = false;
        pressInProgress = false;
        return;
    }
    panning = false;
    if (!pressInProgress)
        return;
    pressInProgress = false;
    if (!samplingEditor)
        return;
    if (rubberBandActive)
    {
        const TQ::SRubberBand& published = samplingEditor->GetRubberBand();
        // Read before the band is reset below, because published refers to the editor's own band.
        const GPU::Vector2DF anchor = sub(published.centre, published.halfSize);
        rubberBandSelection(anchor, p);
        samplingEditor->SetRubberBand(TQ::SRubberBand{false});
        rubberBandActive = false;
        return;
    }
    if (!transformPending)
        return;
    if (moveCommand)
    {
        GPU::Vector2DF increment = sub(sub(p, pressPos), moveCommand->position);
        // An increment this small means the last live move already reached the spot, so it is not
        // snapped again.
        if (std::fabs(increment.x) > 0.0001f || std::fabs(increment.y) > 0.0001f)
            snapOnMove(increment);
        const GPU::Vector2DF final = add(moveCommand->position, increment);
        VirtScreenMoveCommand* command = moveCommand;
        // Cleared before the command is pushed or deleted, so deletePendingCommands cannot touch
        // it afterwards.
        moveCommand = nullptr;
        if (final.x == 0.0f && final.y == 0.0f)
        {
            // The live moves are taken back before the command goes, so nothing is left moved.
            command->previousPosition = command->position;
            command->position = final;
            command->redo();
            delete command;
        }
        else
        {
            // The live moves have already covered the way up to position, so the push needs only
            // the last step. Afterwards the previous offset goes to zero, so that a redo after an
            // undo covers the entire drag.
            command->previousPosition = command->position;
            command->position = final;
            TQUndoService::Instance()->Push(command);
            command->previousPosition = GPU::Vector2DF(0.0f, 0.0f);
        }
    }
    else if (resizeCommand)
    {
        VirtScreenResizeCommand* command = resizeCommand;
        const GPU::Vector2DF d = sub(p, pressPos);
        // A press on a handle without a net drag leaves no undo step. The starting box is applied
        // once more first, as live resizes may have changed the surfaces in between.
        if (d.x == 0.0f && d.y == 0.0f)
        {
            resizeCommand = nullptr;
            command->boxAfter = command->boxBefore;
            command->redo();
            delete command;
        }
        else
        {
            // Has to come before resizeCommand is cleared, because resizeBoxAfter reads and writes
            // through that pointer.
            resizeBoxAfter(d, event->modifiers() == Qt::ControlModifier);
            resizeCommand = nullptr;
            TQUndoService::Instance()->Push(command);
            // Measured after the push, when the surfaces have their final size. One box is stored
            // per item in the same order, as with boxesBefore.
            for (const ItemIDInfo& item : command->items)
            {
                TQ::TQOutputGroup* g =
                    outputManager_ ? outputManager_->GetOutputGroup(item.parentID) : nullptr;
                TQ::TQVirtualScreen* vs = g ? g->GetVirtualScreenSampling(item.itemID) : nullptr;
                command->boxesAfter.push_back(vs ? vs->GetAABB() : GPU::Rectangle{1.0f, 1.0f, 1.0f, 1.0f});
            }
        }
    }
    else if (triangleCommand)
        onMouseMoveReleaseVSTriangle(true, p);
    else if (rotRectangleCommand)
        onMouseMoveReleaseVSRotRectangle(true, p);
    else if (gridResizeCommand)
        onMouseMoveReleaseVSGrid(true, p);
    else if (controlPointMoveCommand)
        controlPointMoveRelease(true, p);
    transformPending = false;
}

// In crop mode, or beside the surfaces, a double click resets the view; inside a surface it
// switches crop mode on. The release that follows finds no press in progress and does nothing.
void TQSamplingEditorController::MouseDoubleClick(QMouseEvent* event)
{
    const GPU::Vector2DF p = EditorToIdentity(
        GPU::Vector2DF(static_cast<float>(event->pos().x()), static_cast<float>(event->pos().y())));
    event->accept();
    if (!samplingEditor || !outputManager_)
        return;
    if (samplingEditor->IsCropModeEnabled())
    {
        OnResetView();
        return;
    }
    std::list<ItemIDInfo> samplings;
    virtualScreenAABBPointTest(p, nullptr, &samplings, false, nullptr, nullptr);
    // The bounding box hits include the margin, so the polygon decides whether the click was
    // really inside.
    for (const ItemIDInfo& item : samplings)
        if (item.virtualScreen && item.virtualScreen->IsInVSPolygon(p))
        {
            outputManager_->SetSamplingEditingCropMode(true);
            return;
        }
    OnResetView();
}

// Keys

void TQSamplingEditorController::KeyPress(QKeyEvent* event)
{
    if (!samplingEditor || !outputManager_)
        return;
    // The keys act on the surface shown in crop mode, whatever is selected, and otherwise on the
    // selection.
    std::map<unsigned int, ItemIDInfo> items;
    if (samplingEditor->IsCropModeEnabled())
    {
        if (TQ::TQVirtualScreenSampling* vs = samplingEditor->GetCurrentVirtualScreenSampling())
        {
            ItemIDInfo item = samplingItem(vs);
            item.wasSelected = true;
            items[vs->GetId()] = item;
        }
    }
    else if (selection_)
        items = selection_->GetSelectedVirtualScreenSamplingInfo();

    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const float factor = keyStepFactor(modifiers);

    // With exactly one surface its shape gets the first chance at the key, and if it takes it, the
    // surface is not moved too. The pointer is looked up again by id, since the stored one may be
    // out of date.
    if (items.size() == 1)
    {
        ItemIDInfo item = items.begin()->second;
        TQ::TQOutputGroup* group = outputManager_->GetOutputGroup(item.parentID);
        TQ::TQVirtualScreen* vs = group ? group->GetVirtualScreenSampling(item.itemID) : nullptr;
        item.virtualScreen = vs;
        if (vs && keyPressShape(event, item, factor))
            return;
    }
    // One step is one picture pixel in identity units, scaled by the modifiers. Identity y grows
    // upward, so the Up key adds and the Down key subtracts.
    const GPU::Vector2DF& step = convertor.GetIdentityPerPicturePixel();
    switch (event->key())
    {
    case Qt::Key_Left:
        moveSelection(GPU::Vector2DF(-factor * step.x, 0.0f), items);
        break;
    case Qt::Key_Right:
        moveSelection(GPU::Vector2DF(factor * step.x, 0.0f), items);
        break;
    case Qt::Key_Up:
        moveSelection(GPU::Vector2DF(0.0f, factor * step.y), items);
        break;
    case Qt::Key_Down:
        moveSelection(GPU::Vector2DF(0.0f, -factor * step.y), items);
        break;
    default:
        break;
    }
}

void TQSamplingEditorController::moveSelection(GPU::Vector2DF const& displacement,
                                               std::map<unsigned int, ItemIDInfo>& items)
{
    // An empty selection returns here, so an arrow key without a target leaves no empty undo step.
    if (!samplingEditor || items.empty() || !outputManager_ || !selection_)
        return;
    std::list<ItemIDInfo> listed;
    for (const auto& [id, item] : items)
        listed.push_back(item);
    pushMove(ItemType_VirtualScreenSampling, listed, displacement);
}

// Snapping

bool TQSamplingEditorController::snapToOuterEdge(GPU::Vector3DF& point)
{
    // Moves the point to the best target in reach and returns true, or leaves it as it is. Edges
    // of neighbouring surfaces are tried first, then the corners and edges of the square from -1
    // to 1.
    if (!snapEnabled)
        return false;
    // Brings y distances to the scale of x, so that the nearest target is judged by distance on
    // screen. With a snap radius of (0.0175, 0.035) the ratio is 0.5, and a y distance of 0.02
    // counts as 0.01.
    const float ratio = snapRadius.y != 0.0f ? snapRadius.x / snapRadius.y : 1.0f;
    float best = 99999.0f;
    GPU::Vector3DF bestPoint = point;
    bool found = false;
    if (showAll)
    {
        TQ::TQOutputGroup* group =
            samplingEditor ? samplingEditor->GetCurrentVirtualScreenSamplingGroup() : nullptr;
        // While all surfaces are shown, a missing group ends the search here, before the border of
        // the square is considered.
        if (!group)
            return false;
        const std::map<unsigned int, ItemIDInfo> selected =
            selection_ ? selection_->GetSelectedVirtualScreenOutputsInfo()
                       : std::map<unsigned int, ItemIDInfo>();
        for (const auto& [id, output] : group->GetVirtualScreenOutputs())
        {
            // Selected surfaces move along with the point, so snapping to them would hold the drag
            // to itself. The ids compared are those of the outputs, matching the map being walked.
            if (selected.count(id))
                continue;
            TQ::TQVirtualScreenSampling* partner = output->GetSamplingVirtualScreen();
            // Locked surfaces are not skipped: they cannot be picked by the mouse, but they still
            // serve as snap targets.
            if (!partner || !partner->IsVisible() || partner->IsRemoved())
                continue;
            float distance = 0.0f;
            GPU::Vector3DF target;
            if (partner->SnapToOuterEdge(point, snapRadius, ratio, distance, target) && distance < best)
            {
                best = distance;
                bestPoint = target;
                found = true;
            }
        }
    }
    // The border counts only when no neighbour was in reach, so a neighbour wins even if the
    // border is nearer.
    if (!found)
    {
        const float dL = std::fabs(point.x + 1.0f), dR = std::fabs(point.x - 1.0f);
        const float dB = std::fabs(point.y + 1.0f), dT = std::fabs(point.y - 1.0f);
        const GPU::Vector2DF corners[4] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
        bool corner = false;
        for (const GPU::Vector2DF& c : corners)
        {
            const float dx = std::fabs(point.x - c.x), dy = std::fabs(point.y - c.y);
            // A corner fixes both axes at once. With a radius of 0.02 each way, the point (0.99,
            // 0.985) is 0.01 and 0.015 away from (1, 1) and lands exactly there.
            if (dx <= snapRadius.x && dy <= snapRadius.y)
            {
                const float distance = std::sqrt((ratio * dy) * (ratio * dy) + dx * dx);
                if (distance < best)
                {
                    best = distance;
                    bestPoint = GPU::Vector3DF(c.x, c.y, point.z);
                    found = true;
                }
                // Keeps the edge tests below from running, which would align just one axis.
                corner = true;
                break;
            }
        }
        if (!corner)
        {
            auto take = [&](float distance, const GPU::Vector3DF& target)
            {
                if (distance < best)
                {
                    best = distance;
                    bestPoint = target;
                    found = true;
                }
            };
            // An edge attracts only points beside it, not those beyond its ends. A point close to
            // edges on both axes has already been taken as a corner.
            if (point.y >= -1.0f && point.y <= 1.0f)
            {
                if (dL <= snapRadius.x)
                    take(dL, GPU::Vector3DF(-1.0f, point.y, point.z));
                else if (dR <= snapRadius.x)
                    take(dR, GPU::Vector3DF(1.0f, point.y, point.z));
            }
            if (point.x >= -1.0f && point.x <= 1.0f)
            {
                if (dB <= snapRadius.y)
                    take(ratio * dB, GPU::Vector3DF(point.x, -1.0f, point.z));
                else if (dT <= snapRadius.y)
                    take(ratio * dT, GPU::Vector3DF(point.x, 1.0f, point.z));
            }
        }
    }
    if (found)
        point = bestPoint;
    return found;
}

bool TQSamplingEditorController::snapToOuterEdge(GPU::Vector2DF& point)
{
    // The z value is a filler; the search carries it through but does not compare it.
    GPU::Vector3DF p(point.x, point.y, 0.0f);
    const bool snapped = snapToOuterEdge(p);
    point = GPU::Vector2DF(p.x, p.y);
    return snapped;
}

// Corrects the increment so that a point of the first moved surface meets a target. The other
// surfaces of the move get the same increment, which keeps their distances to one another.
bool TQSamplingEditorController::snapOnMove(GPU::Vector2DF& increment)
{
    if (!moveCommand || moveCommand->items.empty() || !snapEnabled || !outputManager_)
        return false;
    const ItemIDInfo& first = moveCommand->items.front();
    TQ::TQVirtualScreen* vs = first.virtualScreen;
    if (!vs)
        if (TQ::TQOutputGroup* g = outputManager_->GetOutputGroup(first.parentID))
            vs = g->GetVirtualScreenSampling(first.itemID);
    if (!vs || !vs->GetGeometry())
        return false;
    std::vector<GPU::Vector2DF> points;
    switch (vs->GetKind())
    {
    case TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE:
        if (auto* t = dynamic_cast<TQ::TQGeometryTriangle*>(vs->GetGeometry()))
            for (int i = 0; i < 3; ++i)
                points.emplace_back(t->GetCorner(i).x, t->GetCorner(i).y);
        break;
    case TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        // Guarded by the vertex count, so a surface with fewer than four vertices contributes just
        // those it has.
        for (size_t i = 0; i < 4 && i < vs->GetVertices().size(); ++i)
            points.emplace_back(vs->GetVertices()[i].x, vs->GetVertices()[i].y);
        break;
    case TQ::EVIRTSCREENTGEOMTYPE_GRID:
        if (auto* g = dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry()))
            if (const TQ::SWGridObject* grid = g->GetGridObject())
            {
                // Collects the rim of the grid: the first and last row in full, then both ends of
                // the later rows. For 3 rows of 4 points that makes 8 + 4 = 12 entries, two of
                // them repeated from the last row, which costs only a second test.
                const auto& rows = grid->GetCoreData().rows;
                if (!rows.empty())
                {
                    const auto& firstLine = rows.front().points;
                    const auto& lastLine = rows.back().points;
                    for (size_t i = 0; i < firstLine.size(); ++i)
                    {
                        points.push_back(firstLine[i].position);
                        if (i < lastLine.size())
                            points.push_back(lastLine[i].position);
                    }
                    for (size_t r = 1; r < rows.size(); ++r)
                        if (!rows[r].points.empty())
                        {
                            points.push_back(rows[r].points.front().position);
                            points.push_back(rows[r].points.back().position);
                        }
                }
            }
        break;
    // Other kinds give no points, so their moves are not snapped.
    default:
        break;
    }
    bool any = false;
    // The points are where the surface stands now, so the increment is added before testing. A
    // point at x 0.80 with an increment of 0.19 reaches 0.99; snapped to 1.0, the increment
    // becomes 0.20. Later points are tested with the corrected increment, and a later snap
    // replaces an earlier one.
    for (const GPU::Vector2DF& q : points)
    {
        GPU::Vector3DF t(q.x + increment.x, q.y + increment.y, 0.0f);
        if (snapToOuterEdge(t))
        {
            increment = GPU::Vector2DF(t.x - q.x, t.y - q.y);
            any = true;
        }
    }
    return any;
}

// Drops

bool TQSamplingEditorController::ItemDropped(int dragType, int itemID, int)
{
    // Only drag type 0 creates a surface; false tells the caller that the drop was not used.
    if (dragType != 0)
        return false;
    // Creating the rectangle through the undo service, not directly in the model, makes the drop
    // undoable.
    TQUndoService::Instance()->Push(new CreateVirtualScreenCommand(CreateVirtualScreenCommand::Create,
                                                                   TQ::EVIRTSCREENTGEOMTYPE_RECTANGLE,
                                                                   static_cast<unsigned int>(itemID), 0));
    return true;
}

bool TQSamplingEditorController::FileDropped(QString const& path)
{
    // Only a local regular file is read: the widget hands the path QUrl::toLocalFile() gives.
    if (!sourcePool || path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A relative path would depend on the working directory, and a folder is not a picture, so
    // both are refused before anything is loaded.
    if (!info.isAbsolute() || !info.isFile())
        return false;
    // As the sources panel's "Load Image", the picture loaded becomes the one the surfaces take.
    TQ::TQSource* source = sourcePool->LoadSourceImage(info.absoluteFilePath().toStdWString());
    // When loading fails, the source selected before stays selected.
    if (!source)
        return false;
    sourcePool->SelectSource(source->GetId());
    return true;
}
