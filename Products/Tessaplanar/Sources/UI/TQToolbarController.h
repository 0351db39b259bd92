#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"

#include <QObject>

class QSettings;
class TQMainWindow;
namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQOutputManager;
}

// The tool bar's six toggles kept in step with their menu actions in both directions, the hidden
// information button, and the global fullscreen state kept under "GlobalFullScreen".
class TQToolbarController : public QObject, public TQ::T_CallbackObserver<TQToolbarController>
{
public:
    TQToolbarController() = default;

    void ReadSettings(QSettings* settings);
    void Init(TQMainWindow* window, Ui::TQMainWindow* form, TQ::TQOutputManager* manager);
    void WriteSettings(QSettings* settings) const;

    bool GetGlobalFullScreen() const { return globalFullScreen; }

private:
    TQMainWindow* window = nullptr;
    Ui::TQMainWindow* form = nullptr;
    TQ::TQOutputManager* outputManager = nullptr;
    bool globalFullScreen = false;
};
