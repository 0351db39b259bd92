/*
 * Shows the outputs of one group as boxes on a grid and lets the user swap two of them by
 * dragging. Init comes first, since it supplies the scene and the manager; ObserveOutputGroup then
 * registers with a group and builds its boxes from the model's arrangement. The chosen dimensions
 * lay the boxes out, and the resulting grid is written back to the model. During a drag,
 * itemChange reports each proposed position to the controller, which prepares a swap that the
 * mouse release completes. The items list, the grid and the pending swap point to the same boxes,
 * which the scene owns.
 */
#include "UI/ScreenArrangementController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"

#include "LibBase/System/Debug/TQLog.h"
#include "ui_TQMainWindow.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

ScreenArrangementController::ScreenArrangementController() = default;

ScreenArrangementController::~ScreenArrangementController()
{
    // The group is looked up again by id instead of being kept as a pointer, so a group that no
    // longer exists is skipped.
    if (observing)
        if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr)
            UnregisterCallback(group->outputManagementNotifier);
    if (outputManager)
        UnregisterCallback(outputManager->groupManagementNotifier);
    // The view is detached only while it still shows this scene, so a scene set by someone else
    // stays in place.
    if (form && form->screenArrangementGraphicsView->scene() == scene.get())
        form->screenArrangementGraphicsView->setScene(nullptr);
}

void ScreenArrangementController::Init(Ui::TQMainWindow* f, TQ::TQOutputManager* manager)
{
    // The form is dereferenced at once and must not be null, while a null manager is accepted and
    // leaves the panel empty.
    form = f;
    outputManager = manager;
    scene = std::make_unique<QGraphicsScene>();
    form->screenArrangementGraphicsView->setScene(scene.get());
    form->screenArrangementGraphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (outputManager)
        RegisterCallback(outputManager->groupManagementNotifier,
                         &ScreenArrangementController::GroupManagerChanged);
}

void ScreenArrangementController::clearItems()
{
    // scene->clear() deletes the boxes, so every other pointer to them (grid, pendingSwap, items)
    // has to be dropped in the same call, or later code would follow dangling pointers.
    grid.clear();
    pendingSwap = nullptr;
    if (scene)
        scene->clear();
    items.clear();
}

void ScreenArrangementController::GroupManagerChanged(TQ::Observable&, TQ::ObservableData* data)
{
    // A group that goes is let go of while it can still be looked up.
    auto* d = dynamic_cast<TQ::TQOutputManager::GroupManagementNotifier::Data*>(data);
    if (!d || d->kind != TQ::TQOutputManager::GroupManagementNotifier::Kind_Removed || !observing ||
        d->targetGroup != currentGroup)
        return;
    if (TQ::TQOutputGroup* group = outputManager->GetOutputGroup(currentGroup))
        UnregisterCallback(group->outputManagementNotifier);
    // currentGroup keeps the old id; observing is what tells whether that id is still being
    // followed, and a queued rebuild checks it.
    observing = false;
    clearItems();
}

void ScreenArrangementController::ObserveOutputGroup(unsigned int groupId)
{
    lastHanded = groupId;
    // Handing over the group already shown also passes through here, so its callback is removed
    // before being registered again and its boxes are built anew.
    if (observing)
    {
        if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr)
            UnregisterCallback(group->outputManagementNotifier);
        observing = false;
        clearItems();
    }
    // No group (nothing selected, as after an import or a new mapping): the panel shows none.
    if (groupId == 0)
        return;
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupId) : nullptr;
    // With an unknown id the old group has already been let go, so the panel stays empty and
    // observing stays false.
    if (!group)
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                           L"Error in Screen Arrengement : groupID does not exist");
        return;
    }
    RegisterCallback(group->outputManagementNotifier, &ScreenArrangementController::UpdateOutputSetting);
    observing = true;
    currentGroup = groupId;
    rebuild();
}

void ScreenArrangementController::UpdateOutputSetting(TQ::Observable&, TQ::ObservableData* data)
{
    // Attaching or detaching an output rebuilds the group's arrangement without an arrangement
    // notification of its own, so those changes rebuild the view too.
    auto* d = dynamic_cast<TQ::TQOutputGroup::OutputManagementNotifier::Data*>(data);
    if (d && d->kind >= 1 && d->kind <= 4)
        scheduleRebuild();
}

// A change may come from inside an item's own event handler (the release that wrote a swap): the
// items are rebuilt once that handler has returned.
void ScreenArrangementController::scheduleRebuild()
{
    if (rebuildQueued)
        return;
    // Several changes before control returns to the event loop share one rebuild. The flag is
    // reset before rebuilding, so a change raised by the rebuild itself can queue another.
    rebuildQueued = true;
    // Passing this as the context object drops the call if the controller is destroyed first. The
    // group may also have gone in the meantime, hence the test of observing inside.
    QTimer::singleShot(0, this,
                       [this]
                       {
                           rebuildQueued = false;
                           if (observing)
                               rebuild();
                       });
}

void ScreenArrangementController::rebuild()
{
    clearItems();
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr;
    if (!group)
        return;
    const std::vector<unsigned int> ids = group->GetScreenArrangement().ids;
    for (const unsigned int id : ids)
        CreateOutput(id);
    // This does more than fill a list: it picks the matching dimensions, lays out the boxes and,
    // when a grid results, writes the arrangement to the model.
    UpdateDimensionList(static_cast<int>(items.size()));
    FitViewToItems();
}

void ScreenArrangementController::CreateOutput(unsigned int outputId)
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(currentGroup) : nullptr;
    TQ::TQOutput* output = group ? group->GetOutput(outputId) : nullptr;
    // An id that names no output of the group (an empty cell) gets no box.
    if (!output)
        return;
    if (!scene)
        return;
    auto* item = new OutputGraphicsItem(this, QString::fromStdString(output->GetName()), outputId, cellWidth,
                                        cellHeight);
    // From here on the scene owns the box; items merely refers to it.
    scene->addItem(item);
    item->setFlag(QGraphicsItem::ItemIsMovable, true);
    items.push_back(item);
    int column = 0, row = 0;
    if (group->GetScreenArrangement().GetScreenPosition(outputId, column, row))
        item->SetGridPosition(column, row);
}

void ScreenArrangementController::UpdateDimensionList(int count)
{
    // A negative count is raised to 0, since the conversion to unsigned would otherwise turn it
    // into a huge number.
    possibleDimensions =
        TQ::ScreenArrangement::GetPossibleDimensions(static_cast<unsigned>(std::max(count, 0)));
    int columns = 0, rows = 0;
    for (const OutputGraphicsItem* item : items)
    {
        columns = std::max(columns, item->cell.x());
        rows = std::max(rows, item->cell.y());
    }
    // The current shape is taken from the highest occupied column and row. Boxes in cells (0,0),
    // (1,0) and (0,1) give 1 and 1, so a 2 by 2 entry is sought. Without a match the index stays
    // -1 and no layout takes place.
    int index = -1;
    for (size_t i = 0; i < possibleDimensions.size(); ++i)
        if (possibleDimensions[i].columns == columns + 1 && possibleDimensions[i].rows == rows + 1)
            index = static_cast<int>(i);
    GridDimensionsChanged(index);
}

void ScreenArrangementController::GridDimensionsChanged(int index)
{
    // An index out of range keeps the grid as it is; the steps after this block still run, and an
    // empty grid then writes nothing.
    if (index >= 0 && index < static_cast<int>(possibleDimensions.size()))
    {
        const int columns = possibleDimensions[static_cast<size_t>(index)].columns;
        const int rows = possibleDimensions[static_cast<size_t>(index)].rows;
        placing = true;
        grid.assign(static_cast<size_t>(rows),
                    std::vector<OutputGraphicsItem*>(static_cast<size_t>(columns), nullptr));
        // Centres the grid on scene coordinate 0. With 3 columns the origin is one full pitch plus
        // half a cell to the left, so the middle column's centre falls on x = 0; with 1 column it
        // is just half a cell.
        originX = static_cast<double>(static_cast<float>(columns - 1) * -0.5f *
                                          static_cast<float>(cellWidth + spacing) -
                                      static_cast<float>(cellWidth / 2));
        originY = static_cast<double>(static_cast<float>(rows - 1) * -0.5f *
                                          static_cast<float>(cellHeight + spacing) -
                                      static_cast<float>(cellHeight / 2));
        // Sorting by row, then column, keeps the reading order when the shape changes; boxes that
        // share a cell keep their relative order.
        std::stable_sort(items.begin(), items.end(),
                         [](const OutputGraphicsItem* a, const OutputGraphicsItem* b) {
                             return a->cell.y() != b->cell.y() ? a->cell.y() < b->cell.y()
                                                               : a->cell.x() < b->cell.x();
                         });
        for (size_t k = 0; k < items.size(); ++k)
        {
            // Boxes fill the grid row by row: with 3 columns, k = 4 goes to row 1, column 1.
            const int row = static_cast<int>(k) / columns, column = static_cast<int>(k) % columns;
            if (row >= rows)
                break;
            OutputGraphicsItem* item = items[k];
            item->placingItem = true;
            item->setPos(originX + column * (cellWidth + spacing), originY + row * (cellHeight + spacing));
            item->placingItem = false;
            item->SetGridPosition(column, row);
            grid[static_cast<size_t>(row)][static_cast<size_t>(column)] = item;
        }
        placing = false;
    }
    FitViewToItems();
    UpdateScreenArrangement();
}

void ScreenArrangementController::FitViewToItems()
{
    if (!scene)
        return;
    // The grid is centred on 0, so the rectangle can be mirrored: an origin of -100 and a margin
    // of 20 give a left edge of -120 and a width of 240. itemChange keeps dragged boxes inside
    // this rectangle.
    const float left = static_cast<float>(originX) - static_cast<float>(margin);
    const float top = static_cast<float>(originY) - static_cast<float>(margin);
    scene->setSceneRect(left, top, -2.0f * left, -2.0f * top);
}

void ScreenArrangementController::UpdateScreenArrangement()
{
    if (grid.empty() || !outputManager)
        return;
    TQ::ScreenArrangement arrangement;
    arrangement.Init(static_cast<int>(grid.front().size()), static_cast<int>(grid.size()));
    size_t i = 0;
    // Ids are stored row by row with 0 for an empty cell: a 2 by 2 grid holding outputs 5, 7 and 9
    // in order becomes 5, 7, 9, 0.
    for (const auto& row : grid)
        for (const OutputGraphicsItem* item : row)
            arrangement.ids[i++] = item ? item->outputId : 0u;
    outputManager->SetScreenArrangement(currentGroup, arrangement);
}

QPointF ScreenArrangementController::ConvertGridToSceneCoord(QPoint cell) const
{
    return QPointF(cell.x() * (cellWidth + spacing) + originX, cell.y() * (cellHeight + spacing) + originY);
}

bool ScreenArrangementController::CellAt(QPointF p, QPoint& cell) const
{
    const int dx = static_cast<int>(p.x() - originX);
    const int dy = static_cast<int>(p.y() - originY);
    const int pitchX = cellWidth + spacing / 2, pitchY = cellHeight + spacing / 2;
    // The point is a box's top left corner, and it counts only in the first part of a pitch, under
    // half a cell. If cellWidth were 60 and spacing 20, the pitch would be 70: an offset of 95
    // leaves 25 and gives column 1, while 105 leaves 35 and is refused.
    if (dx % pitchX >= cellWidth / 2 || dy % pitchY >= cellHeight / 2)
        return false;
    const int column = dx / pitchX, row = dy / pitchY;
    // Far right or low in a wide grid, the pitch can name a cell one past the grid.
    if (grid.empty() || column < 0 || row < 0 || row >= static_cast<int>(grid.size()) ||
        column >= static_cast<int>(grid.front().size()))
        return false;
    cell = QPoint(column, row);
    return true;
}

void ScreenArrangementController::RectanglePositionChanged(OutputGraphicsItem* item, QPointF p)
{
    if (placing)
        return;
    QPoint cell;
    // The first other cell reached fixes the swap; until the release, moving on over further cells
    // changes nothing.
    if (!CellAt(p, cell) || pendingSwap || cell == item->cell)
        return;
    OutputGraphicsItem* other = grid[static_cast<size_t>(cell.y())][static_cast<size_t>(cell.x())];
    if (!other)
        return;
    // Half of the swap happens now: the other box takes the dragged box's old place on screen and
    // in the grid. The destination cell still refers to the other box until RectangleReleased puts
    // the dragged one there.
    pendingSwap = other;
    other->placingItem = true;
    other->setPos(item->pressPosition);
    other->placingItem = false;
    other->cell = item->cell;
    grid[static_cast<size_t>(item->cell.y())][static_cast<size_t>(item->cell.x())] = other;
    item->destination = cell;
}

void ScreenArrangementController::RectangleReleased(OutputGraphicsItem* item)
{
    // A plain click or a drag that met no other box ends here: the box returns to where it was
    // pressed and the model is not written.
    if (!pendingSwap)
    {
        item->setPos(item->pressPosition);
        return;
    }
    item->placingItem = true;
    // The box snaps to the remembered destination, wherever the mouse let go. placingItem keeps
    // itemChange from treating this move as another drag.
    item->setPos(ConvertGridToSceneCoord(item->destination));
    item->placingItem = false;
    item->cell = item->destination;
    grid[static_cast<size_t>(item->cell.y())][static_cast<size_t>(item->cell.x())] = item;
    pendingSwap = nullptr;
    UpdateScreenArrangement();
}

OutputGraphicsItem::OutputGraphicsItem(ScreenArrangementController* c, const QString& text, unsigned int id,
                                       int w, int h, QGraphicsItem* parent)
    : QGraphicsItem(parent), outputId(id), label(text), controller(c), width(w), height(h)
{
    // Without this flag Qt does not send itemChange the position changes on which the clamping and
    // the swap depend.
    setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
    setAcceptHoverEvents(true);
}

QRectF OutputGraphicsItem::boundingRect() const
{
    return QRectF(0, 0, 60, 60);
}

void OutputGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(QPen(QColor(0, 0, 0, 255), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(hovered ? QColor(160, 160, 160) : QColor(100, 100, 100));
    painter->drawRect(boundingRect());
    painter->drawText(boundingRect(), Qt::AlignCenter, label);
}

void OutputGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    hovered = true;
    update();
}

void OutputGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    hovered = false;
    update();
}

void OutputGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mousePressEvent(event);
    // This position serves twice: as the place to return to without a swap, and as the new place
    // of the box swapped with this one.
    pressPosition = pos();
}

void OutputGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mouseReleaseEvent(event);
    controller->RectangleReleased(this);
}

QVariant OutputGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Moves made by the controller itself pass through unchanged, as does a box outside a scene,
    // which has no rectangle to be held in.
    if (change != ItemPositionChange || placingItem || !scene())
        return QGraphicsItem::itemChange(change, value);
    QPointF p = value.toPointF();
    const QRectF r = scene()->sceneRect();
    if (p.x() < r.left())
        p.setX(r.left());
    if (p.y() < r.top())
        p.setY(r.top());
    // The position is the top left corner, so the size is added first: with a right edge of 120
    // and a width of 60, x = 75 would reach 135 and is set back to 60.
    if (p.x() + width > r.right())
        p.setX(r.right() - width);
    if (p.y() + height > r.bottom())
        p.setY(r.bottom() - height);
    controller->RectanglePositionChanged(this, p);
    // Qt sends this change before moving the box and uses the returned value, so returning p is
    // what makes the clamping take effect.
    return QGraphicsItem::itemChange(change, p);
}
