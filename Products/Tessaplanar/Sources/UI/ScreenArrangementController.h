/*
 * Declares a controller with its own graphics scene and the item type that stands for one output
 * in it. The two refer to each other by plain pointers: the controller keeps lists of items, and
 * an item keeps its controller. Form and manager are null until Init hands them over, and
 * ObserveOutputGroup then names the group to show. Methods taking an Observable and its data have
 * the shape of notification callbacks.
 */
#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QObject>

#include <vector>

class OutputGraphicsItem;
namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQOutputManager;
struct Dimensions;
} // namespace TQ

// The small view of the current group's outputs in their grid ("screenArrangementGraphicsView"):
// one box per output, laid out row by row; dragging one onto another swaps the two, and the new
// order goes to the model.
class ScreenArrangementController : public QObject, public TQ::T_CallbackObserver<ScreenArrangementController>
{
public:
    ScreenArrangementController();
    ~ScreenArrangementController() override;

    void Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager);
    void ObserveOutputGroup(unsigned int groupId);
    // The group last handed over, observed or not.
    unsigned int GetObservedOutputGroup() const { return lastHanded; }
    void UpdateOutputSetting(TQ::Observable&, TQ::ObservableData* data);
    void GroupManagerChanged(TQ::Observable&, TQ::ObservableData* data);
    void GridDimensionsChanged(int index);
    void CreateOutput(unsigned int outputId);
    void UpdateDimensionList(int count);
    void FitViewToItems();
    void UpdateScreenArrangement();
    void RectanglePositionChanged(OutputGraphicsItem* item, QPointF position);
    void RectangleReleased(OutputGraphicsItem* item);
    QPointF ConvertGridToSceneCoord(QPoint cell) const;
    // The cell under a position, false when there is none.
    bool CellAt(QPointF position, QPoint& cell) const;

    // The scene is a member, so this pointer is good only while the controller lives. A view that
    // shows the scene does not become its owner.
    QGraphicsScene* GetScene() { return &scene; }
    const std::vector<OutputGraphicsItem*>& GetItems() const { return items; }
    double OriginX() const { return originX; }
    double OriginY() const { return originY; }
    bool IsPlacing() const { return placing; }

private:
    void clearItems();
    void rebuild();
    void scheduleRebuild();

    Ui::TQMainWindow* form = nullptr;
    QGraphicsScene scene;
    TQ::TQOutputManager* outputManager = nullptr;
    bool observing = false;
    unsigned int currentGroup = 0;
    unsigned int lastHanded = 0;
    // Dimensions is only declared in this header. The constructor and destructor, which need the
    // complete type for this vector, are therefore defined outside the class.
    std::vector<TQ::Dimensions> possibleDimensions;
    int cellWidth = 70, cellHeight = 70, spacing = 5, margin = 10;
    bool placing = false;
    std::vector<std::vector<OutputGraphicsItem*>> grid;
    double originX = 0, originY = 0;
    // Plain pointers: an item added to the scene belongs to the scene, which deletes it on clear
    // or destruction, so these must be dropped whenever the scene is cleared.
    std::vector<OutputGraphicsItem*> items;
    OutputGraphicsItem* pendingSwap = nullptr;
    bool rebuildQueued = false;
};

// One output of the arrangement view.
class OutputGraphicsItem : public QGraphicsItem
{
public:
    OutputGraphicsItem(ScreenArrangementController* controller, const QString& label, unsigned int outputId,
                       int width, int height, QGraphicsItem* parent = nullptr);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Column comes first: SetGridPosition(2, 1) stores x 2 and y 1. It records the cell only and
    // does not move the item.
    void SetGridPosition(int column, int row) { cell = QPoint(column, row); }

    unsigned int outputId;
    QPoint destination{0, 0};
    QPoint cell{0, 0};
    QPointF pressPosition;
    bool hovered = false;
    bool placingItem = true;
    QString label;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    // Qt reports position changes here only for items with the ItemSendsGeometryChanges flag.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    ScreenArrangementController* controller;
    int width, height;
};
