/*
 * Keeps the tool bar buttons and their menu actions in the same state and carries the global
 * fullscreen flag between the settings and the window. ReadSettings has to run before Init, which
 * puts the loaded flag on both the button and the action. WriteSettings takes the value back from
 * the button rather than from the field, so it saves nothing until Init has supplied a form.
 */
#include "UI/TQToolbarController.h"

#include "ui_TQMainWindow.h"

#include <QSettings>

void TQToolbarController::ReadSettings(QSettings* settings)
{
    if (!settings)
        return;
    globalFullScreen = settings->value("GlobalFullScreen", QString()).toBool();
}

void TQToolbarController::WriteSettings(QSettings* settings) const
{
    if (!settings || !form)
        return;
    settings->setValue("GlobalFullScreen", form->globalFullScreenButton->isChecked());
}

void TQToolbarController::Init(TQMainWindow* w, Ui::TQMainWindow* f, TQ::TQOutputManager* manager)
{
    window = w;
    form = f;
    outputManager = manager;
    if (!form)
        return;
    form->showBrowserButton->setCheckable(true);
    form->showInfoButton->setCheckable(true);
    form->showInfoButton->hide();
    form->showCropButton->setCheckable(true);
    form->globalSnapButton->setCheckable(true);
    form->globalFullScreenButton->setCheckable(true);
    form->globalFullScreenButton->setChecked(globalFullScreen);
    // Signals are held back so that restoring the saved state doesn't set off handlers already
    // connected to the action; the earlier blocking state is put back afterwards.
    const bool blocked = form->actionGo_Fullscreen->blockSignals(true);
    form->actionGo_Fullscreen->setChecked(globalFullScreen);
    form->actionGo_Fullscreen->blockSignals(blocked);

    const std::pair<QPushButton*, QAction*> pairs[] = {
        {form->showBrowserButton, form->actionShow_Browser},
        {form->showInfoButton, form->actionShow_Info},
        {form->showCropButton, form->actionShowCropPanel},
        {form->globalSnapButton, form->actionSnap},
        {form->globalLinkButton, form->actionLink},
        {form->globalFullScreenButton, form->actionGo_Fullscreen},
    };
    // Qt emits toggled only on a change, so the second setChecked of each exchange ends it.
    for (const auto& [button, action] : pairs)
        QObject::connect(button, &QPushButton::toggled, action, &QAction::setChecked);
    for (const auto& [button, action] : pairs)
        QObject::connect(action, &QAction::toggled, button, &QPushButton::setChecked);
    // Done after the connections exist, so that the change also reaches globalSnapButton.
    form->actionSnap->setChecked(true);
}
