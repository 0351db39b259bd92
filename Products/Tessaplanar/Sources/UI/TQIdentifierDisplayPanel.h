#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QWidget>

#include <list>
#include <string>

class QGraphicsSimpleTextItem;
class QGraphicsView;
class QTimer;
class TQSelectionController;
namespace TQ
{
class TQOutputManager;
struct TQAdapterOutput;
} // namespace TQ

// One display of the miniature, in desktop pixels / 100.
class TQIdentifierDisplayElement : public QGraphicsItem
{
public:
    TQIdentifierDisplayElement(QPointF position, float width, float height, QGraphicsItem* parent = nullptr);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QGraphicsSimpleTextItem* label = nullptr;
    float width, height;
    unsigned int outputId = 0;
    unsigned int groupId = 0;
};

// The mark that follows the pointer across the miniature.
class TQCursorElement : public QGraphicsItem
{
public:
    explicit TQCursorElement(QPointF size);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPointF size;
    QPen pen;
};

// The strip above the output tree: a miniature of the desktop with every display of an output
// group at its place, labelled with its output's name, and a mark following the pointer. Clicking
// displays selects their groups; a selection made elsewhere highlights the displays of its groups.
class TQIdentifierDisplayPanel : public QWidget, public TQ::T_CallbackObserver<TQIdentifierDisplayPanel>
{
public:
    explicit TQIdentifierDisplayPanel(QWidget* parent = nullptr);
    ~TQIdentifierDisplayPanel() override;

    void Init(TQ::TQOutputManager* manager, TQSelectionController* selection, QGraphicsView* view);
    void UnregisterCallbacks();

    void GroupManagerChanged(TQ::Observable&, TQ::ObservableData* data);
    void ExternalSelectionChanged(TQ::Observable&, TQ::ObservableData* data);
    void GPULayoutRegenerated(TQ::Observable&, TQ::ObservableData* data);
    void OutputManagementChanged(TQ::Observable&, TQ::ObservableData* data);
    void DeleteAllDisplayElements();
    TQIdentifierDisplayElement* CreateIdentifierDisplayElement(QPointF position, float width, float height,
                                                               const std::string& label,
                                                               const QString& displayName,
                                                               const TQ::TQAdapterOutput& output,
                                                               const std::wstring& adapterName);
    void UpdateCursorPosition();
    void DisplayElementSelectionChanged();
    static QPointF ConvertToSceneCoordinates(long x, long y);

    const std::list<TQIdentifierDisplayElement*>& GetElements() const { return elements; }
    QGraphicsScene* GetScene() { return &scene; }
    QGraphicsItem* GetCursorElement() const { return cursorElement; }

private:
    void rebuild();

    std::list<TQIdentifierDisplayElement*> elements;
    TQ::TQOutputManager* outputManager = nullptr;
    TQSelectionController* selectionController = nullptr;
    QGraphicsView* view = nullptr;
    QGraphicsScene scene;
    TQCursorElement* cursorElement = nullptr;
    QPointF cursorSize{0.5, 0.5};
    int lastX = 0, lastY = 0;
    bool ownSelection = false;
    QTimer* timer = nullptr;
};
