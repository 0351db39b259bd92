#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include "GPU/Common/Vector2DI.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QObject>

#include <vector>

namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQOutputManager;
}

// The strip of the current group's physical displays (an output times its span across and down)
// over one box for the whole group ("displaySelectionGraphicsView"); a click selects a display or
// the group box, announces it and turns the setup inspector to its second page.
class TQDisplaySelectionController : public QObject,
                                     public TQ::T_CallbackObserver<TQDisplaySelectionController>
{
public:
    class SelectionNotifier : public TQ::Observable
    {
    public:
        class Data : public TQ::ObservableData
        {
        public:
            int32_t selectionKind = 1; // 1 a display, 0 the group box
            int32_t displayIndex = 0;  // -1 for the group box
        };
    };

    // A box of the strip (a display, or the group behind them).
    class Element : public QGraphicsItem
    {
    public:
        Element(TQDisplaySelectionController* controller, GPU::Vector2DI position, GPU::Vector2DI size,
                bool group);
        QRectF boundingRect() const override;
        void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
        void Select();
        void Deselect();

        GPU::Vector2DI position, size;
        bool hovered = false;
        bool selected = false;

    protected:
        void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
        void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
        void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
        void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

    private:
        TQDisplaySelectionController* controller;
        bool group;
    };
    using DisplayElement = Element;
    using OverallElement = Element;

    TQDisplaySelectionController();
    ~TQDisplaySelectionController() override;

    void Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ObserveOutputGroup(unsigned int groupId);
    // The group last handed over, observed or not.
    unsigned int GetObservedOutputGroup() const { return lastHanded; }
    void UpdateOutputSetting(TQ::Observable&, TQ::ObservableData* data);
    void UpdateGroupDisplaySettings(TQ::Observable&, TQ::ObservableData* data);
    void GroupManagerChanged(TQ::Observable&, TQ::ObservableData* data);
    void UpdateGraphics();
    void CleanGraphics();
    void DisplaySelected(Element* box);
    void OverallSelected();
    void Deselect();
    void selectSetupTab();

    Element* GetGroupBox() const { return groupBox; }
    const std::vector<Element*>& GetDisplayBoxes() const { return displays; }
    int GetSelectionKind() const { return selectionKind; }
    int GetSelectedDisplay() const { return selectedDisplay; }

    SelectionNotifier selectionNotifier;

private:
    void stopObserving();
    void announce(int kind, int index);

    Ui::TQMainWindow* form = nullptr;
    QGraphicsScene scene;
    TQ::TQOutputManager* outputManager = nullptr;
    bool observing = false;
    unsigned int currentGroup = 0;
    unsigned int lastHanded = 0;
    Element* groupBox = nullptr;
    std::vector<Element*> displays;
    int selectionKind = 1;
    int selectedDisplay = 0;
    GPU::Vector2DI span{1, 1};
    GPU::Vector2DI arrangementSize{0, 0};
};
