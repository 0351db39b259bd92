#pragma once

#include <QDialog>

#include <memory>

class QApplication;
class TQPreferences;
class Ui_TQPreferencesDialog;

namespace TQ
{
class TQOutputManager;
}

// The preferences dialog: "Multi sampling" (the output manager's option, which the preferences
// follow) and "Try to keep interface on a free display"; the animations and fullscreen-at-start
// boxes are kept hidden. Every change takes effect at once; Cancel undoes nothing. Main thread.
class TQPreferencesDialog : public QDialog
{
public:
    TQPreferencesDialog(QWidget* parent, QApplication* application);
    ~TQPreferencesDialog() override;

    void InitialInit(TQ::TQOutputManager* manager, TQPreferences* prefs);
    // Loads the boxes from the current values and runs the dialog modally; nothing without
    // InitialInit. Open() does the same without waiting (tests).
    void Launch();
    bool Open();

    void ToggleMultiSampling();
    void ToggleAnimations();
    void ToggleAutomaticMoveGUI();
    void ToggleFullscreenAtStartup();

    Ui_TQPreferencesDialog* GetForm() const { return ui.get(); }

private:
    bool load();

    std::unique_ptr<Ui_TQPreferencesDialog> ui;
    TQ::TQOutputManager* outputManager = nullptr;
    TQPreferences* preferences = nullptr;
};
