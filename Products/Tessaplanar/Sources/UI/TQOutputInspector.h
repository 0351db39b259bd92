#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QStackedWidget>

namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQOutputManager;
}

// The output-group inspector's two pages (nothing selected, a group). The group inspector fills
// and switches them; until then the form's pages stay as they are.
class TQOutputInspector : public QStackedWidget, public TQ::T_CallbackObserver<TQOutputInspector>
{
public:
    explicit TQOutputInspector(QWidget* parent = nullptr) : QStackedWidget(parent) {}
    void Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager)
    {
        form_ = form;
        manager_ = manager;
    }

private:
    Ui::TQMainWindow* form_ = nullptr;
    TQ::TQOutputManager* manager_ = nullptr;
};
