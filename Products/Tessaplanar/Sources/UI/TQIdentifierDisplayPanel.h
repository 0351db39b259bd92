#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QWidget>

class QGraphicsView;
class TQSelectionController;
namespace TQ
{
class TQOutputManager;
}

// The small picture of the displays above the output tree, with its identify button. It will show
// each display of the current group and select outputs by click; for now it keeps its parts.
class TQIdentifierDisplayPanel : public QWidget, public TQ::T_CallbackObserver<TQIdentifierDisplayPanel>
{
public:
    explicit TQIdentifierDisplayPanel(QWidget* parent = nullptr) : QWidget(parent) {}
    void Init(TQ::TQOutputManager* manager, TQSelectionController* selection, QGraphicsView* view)
    {
        manager_ = manager;
        selection_ = selection;
        view_ = view;
    }
    void UnregisterCallbacks() { registrations.clear(); }

private:
    TQ::TQOutputManager* manager_ = nullptr;
    TQSelectionController* selection_ = nullptr;
    QGraphicsView* view_ = nullptr;
};
