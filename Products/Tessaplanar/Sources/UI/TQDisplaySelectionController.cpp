/*
 * Draws an output group as a grid of display boxes on one larger group box and announces which of
 * them is selected. ObserveOutputGroup copies the group's arrangement size and display span, and
 * notifications refresh these copies. UpdateGraphics then discards all boxes, builds new ones and
 * selects again. The selection is kept as a kind (1 a display, 0 the whole group) and an index,
 * not as a pointer, so it survives a rebuild. Init must come first, since groups are looked up
 * through its manager.
 */
#include "UI/TQDisplaySelectionController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"

#include "LibBase/System/Debug/TQLog.h"
#include "ui_TQMainWindow.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

TQDisplaySelectionController::TQDisplaySelectionController() = default;

TQDisplaySelectionController::~TQDisplaySelectionController()
{
    // Needs the manager to find the group. The view is then detached before the scene it shows is
    // destroyed, but only if it still shows this one.
    stopObserving();
    if (outputManager)
        UnregisterCallback(outputManager->groupManagementNotifier);
    if (form)
    {
        form->displaySelectionGraphicsView->removeEventFilter(this);
        if (form->displaySelectionGraphicsView->scene() == scene.get())
            form->displaySelectionGraphicsView->setScene(nullptr);
    }
    CleanGraphics();
}

void TQDisplaySelectionController::Init(Ui::TQMainWindow* f, TQ::TQOutputManager* manager)
{
    form = f;
    outputManager = manager;
    scene = std::make_unique<QGraphicsScene>();
    // The view does not take ownership; the scene stays with this controller.
    form->displaySelectionGraphicsView->setScene(scene.get());
    form->displaySelectionGraphicsView->installEventFilter(this);
    if (outputManager)
        RegisterCallback(outputManager->groupManagementNotifier,
                         &TQDisplaySelectionController::GroupManagerChanged);
}

// The boxes are sized from the view, so a resize rebuilds them. Returning false lets the view
// handle the event as well.
bool TQDisplaySelectionController::eventFilter(QObject* watched, QEvent* event)
{
    if (form && watched == form->displaySelectionGraphicsView && event->type() == QEvent::Resize)
        UpdateGraphics();
    return false;
}

void TQDisplaySelectionController::stopObserving()
{
    if (!observing)
        return;
    // Looked up again by id instead of through a kept pointer, so a group that is already gone is
    // simply skipped.
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr)
    {
        UnregisterCallback(group->outputManagementNotifier);
        UnregisterCallback(group->groupDisplaySettingsNotifier);
    }
    observing = false;
}

void TQDisplaySelectionController::GroupManagerChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputManager::GroupManagementNotifier::Data*>(data);
    if (d && d->kind == TQ::TQOutputManager::GroupManagementNotifier::Kind_Removed && observing &&
        d->targetGroup == currentGroup)
    {
        stopObserving();
        CleanGraphics();
    }
}

void TQDisplaySelectionController::ObserveOutputGroup(unsigned int groupId)
{
    lastHanded = groupId;
    // The old group is dropped before the new id is checked, so 0 or an unknown id leaves the
    // panel empty. It also keeps the callbacks from being registered twice when the same group is
    // handed over again.
    if (observing)
    {
        stopObserving();
        CleanGraphics();
    }
    // No group (nothing selected, as after an import or a new mapping): the panel shows none.
    if (groupId == 0)
        return;
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupId) : nullptr;
    if (!group)
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                           L"Error in Screen Arrengement : groupID does not exist");
        return;
    }
    RegisterCallback(group->outputManagementNotifier, &TQDisplaySelectionController::UpdateOutputSetting);
    RegisterCallback(group->groupDisplaySettingsNotifier,
                     &TQDisplaySelectionController::UpdateGroupDisplaySettings);
    observing = true;
    currentGroup = groupId;
    // A newly observed group starts with its first display selected, whatever was selected before.
    selectionKind = 1;
    selectedDisplay = 0;
    span = group->GetDisplayInfo().displaySpan;
    arrangementSize = group->GetScreenArrangement().size;
    UpdateGraphics();
}

void TQDisplaySelectionController::UpdateOutputSetting(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputGroup::OutputManagementNotifier::Data*>(data);
    // Attaching or detaching an output changes the arrangement without a notification of its own.
    if (!d || d->kind < 0 || d->kind > 4)
        return;
    // If the group cannot be found, the last known size stays in use for the redraw.
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(d->groupId) : nullptr)
        arrangementSize = group->GetScreenArrangement().size;
    UpdateGraphics();
}

void TQDisplaySelectionController::UpdateGroupDisplaySettings(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputGroup::GroupDisplaySettingsNotifier::Data*>(data);
    if (!d || (d->kind != 0 && d->kind != 5))
        return;
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(d->groupId) : nullptr)
        span = group->GetDisplayInfo().displaySpan;
    UpdateGraphics();
}

void TQDisplaySelectionController::CleanGraphics()
{
    // clear() deletes the boxes, so the pointers below must be dropped with it. The selection kind
    // and index stay for the next rebuild.
    if (scene)
        scene->clear();
    displays.clear();
    groupBox = nullptr;
}

void TQDisplaySelectionController::UpdateGraphics()
{
    CleanGraphics();
    if (!form || !scene)
        return;
    // An arrangement of 2 by 1 outputs with a span of 2 by 2 shows 4 columns and 2 rows.
    const int columns = arrangementSize.x * span.x, rows = arrangementSize.y * span.y;
    const int w = form->displaySelectionGraphicsView->width(),
              h = form->displaySelectionGraphicsView->height();
    // Also protects the divisions by columns and rows below.
    if (columns <= 0 || rows <= 0)
        return;
    // A 200 by 200 view with 2 columns and 1 row: margin 20, unit min(180 / 2, 180 / 1) = 90, gap
    // 18, group 180 by 90 at (10, 55). Each box is (180 - 3 * 18) / 2 = 63 wide and 90 - 2 * 18 =
    // 54 high, and they start at x 28 and 109, y 73.
    const int margin = std::min(w, h) / 10;
    const int availableW = w - margin, availableH = h - margin;
    const int unit = std::min(availableW / columns, availableH / rows);
    const int gap = unit / 5;
    const GPU::Vector2DI groupSize(unit * columns, unit * rows);
    const GPU::Vector2DI origin((w - groupSize.x) / 2, (h - groupSize.y) / 2);
    const GPU::Vector2DI box((groupSize.x - (columns + 1) * gap) / columns,
                             (groupSize.y - (rows + 1) * gap) / rows);
    // Row by row, so a display's index is j * columns + i: with 4 columns, row 1 and column 2 give
    // 6. This is the index observers receive.
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            auto* display = new Element(
                this,
                GPU::Vector2DI(origin.x + i * box.x + (i + 1) * gap, origin.y + j * box.y + (j + 1) * gap),
                box, false);
            display->setZValue(1.0);
            displays.push_back(display);
            scene->addItem(display);
        }
    groupBox = new Element(this, origin, groupSize, true);
    // Below the displays' 1.0, so they are drawn over it and get the mouse first; the group box is
    // hit only in the gaps.
    groupBox->setZValue(0.5);
    scene->addItem(groupBox);
    scene->setSceneRect(0, 0, w, h);
    // Goes through the normal selection methods, so a rebuild, even one after a resize, announces
    // the selection again. An index beyond the new number of displays selects nothing.
    if (selectionKind == 0)
        OverallSelected();
    else if (selectedDisplay >= 0 && selectedDisplay < static_cast<int>(displays.size()))
        DisplaySelected(displays[static_cast<size_t>(selectedDisplay)]);
}

void TQDisplaySelectionController::announce(int kind, int index)
{
    // The data lives on the stack, so observers must not keep the pointer after the call.
    SelectionNotifier::Data d;
    d.selectionKind = kind;
    d.displayIndex = index;
    selectionNotifier.NotifyObservers(&d);
}

void TQDisplaySelectionController::DisplaySelected(Element* box)
{
    // Has to come before the kind and index change, because Deselect uses them to find the box
    // that is still highlighted.
    Deselect();
    const auto it = std::find(displays.begin(), displays.end(), box);
    if (it == displays.end())
        return;
    selectedDisplay = static_cast<int>(it - displays.begin());
    selectionKind = 1;
    box->Select();
    announce(1, selectedDisplay);
}

void TQDisplaySelectionController::OverallSelected()
{
    Deselect();
    selectionKind = 0;
    if (groupBox)
        groupBox->Select();
    // -1 as index, since no single display is meant.
    announce(0, -1);
}

// Removes only the highlight; kind and index stay as they are. The range check matters because a
// rebuild may have left fewer displays.
void TQDisplaySelectionController::Deselect()
{
    if (selectionKind == 1 && selectedDisplay >= 0 && selectedDisplay < static_cast<int>(displays.size()))
        displays[static_cast<size_t>(selectedDisplay)]->Deselect();
    else if (selectionKind == 0 && groupBox)
        groupBox->Deselect();
}

void TQDisplaySelectionController::selectSetupTab()
{
    if (form)
        form->setupInspector_2->setCurrentIndex(1);
}

TQDisplaySelectionController::Element::Element(TQDisplaySelectionController* c, GPU::Vector2DI p,
                                               GPU::Vector2DI s, bool g)
    : position(p), size(s), controller(c), group(g)
{
    setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
    setAcceptHoverEvents(true);
}

QRectF TQDisplaySelectionController::Element::boundingRect() const
{
    // The position is part of the rectangle and is not set with setPos, so item and scene
    // coordinates are the same.
    return QRectF(position.x, position.y, size.x, size.y);
}

void TQDisplaySelectionController::Element::paint(QPainter* painter, const QStyleOptionGraphicsItem*,
                                                  QWidget*)
{
    painter->setPen(QPen(hovered ? QColor(255, 255, 255, 255) : QColor(0, 0, 0, 255), 0.5, Qt::SolidLine,
                         Qt::SquareCap, Qt::BevelJoin));
    // Selected wins over the group and display greys; hovering changes only the outline.
    painter->setBrush(selected ? QColor(62, 139, 210) : group ? QColor(50, 50, 50) : QColor(100, 100, 100));
    painter->drawRect(boundingRect());
}

void TQDisplaySelectionController::Element::Select()
{
    selected = true;
    update();
}

void TQDisplaySelectionController::Element::Deselect()
{
    selected = false;
    update();
}

void TQDisplaySelectionController::Element::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    hovered = true;
    update();
}

void TQDisplaySelectionController::Element::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    hovered = false;
    update();
}

// A display does not call the base class, which would ignore the press on an item that is neither
// movable nor selectable and let it pass to the group box beneath, selecting the whole group
// instead.
void TQDisplaySelectionController::Element::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (group)
    {
        QGraphicsItem::mousePressEvent(event);
        controller->OverallSelected();
    }
    else
        controller->DisplaySelected(this);
    controller->selectSetupTab();
}

void TQDisplaySelectionController::Element::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (group)
        QGraphicsItem::mouseReleaseEvent(event);
}
