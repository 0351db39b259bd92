/*
 * Loading fills the check boxes from the output manager and the preferences, and each box's change
 * signal runs a toggle method that writes the value back. InitialInit must supply both objects
 * before Launch or Open can show anything.
 */
#include "UI/TQPreferencesDialog.h"

#include "Application/TQPreferences.h"
#include "Model/TQOutputManager.h"
#include "ui_TQPreferencesDialog.h"

#include <QCheckBox>

TQPreferencesDialog::TQPreferencesDialog(QWidget* parent, QApplication*)
    : QDialog(parent), ui(std::make_unique<Ui_TQPreferencesDialog>())
{
    // Creates the check boxes, so it must precede the connections.
    ui->setupUi(this);
    connect(ui->chkMultiSampling, &QCheckBox::stateChanged, this, [this] { ToggleMultiSampling(); });
    connect(ui->chkAnimations, &QCheckBox::stateChanged, this, [this] { ToggleAnimations(); });
    connect(ui->chkMoveGUI, &QCheckBox::stateChanged, this, [this] { ToggleAutomaticMoveGUI(); });
    connect(ui->chkLaunchFullscreenAtStartup, &QCheckBox::stateChanged, this,
            [this] { ToggleFullscreenAtStartup(); });
}

// Defined here because unique_ptr needs the complete form type to delete it, and the header only
// declares that type.
TQPreferencesDialog::~TQPreferencesDialog() = default;

void TQPreferencesDialog::InitialInit(TQ::TQOutputManager* manager, TQPreferences* prefs)
{
    // Both pointers are borrowed and must stay valid while the dialog can be used.
    outputManager = manager;
    preferences = prefs;
}

bool TQPreferencesDialog::load()
{
    if (!outputManager || !preferences)
        return false;
    // The slots run as the boxes are set: they store the same values back.
    ui->chkMultiSampling->setChecked(outputManager->IsMultiSampled());
    ui->chkAnimations->setChecked(outputManager->AreAnimationsEnabled());
    ui->chkMoveGUI->setChecked(preferences->autoRelocateGUI);
    ui->chkLaunchFullscreenAtStartup->setChecked(preferences->launchAtStartup);
    ui->chkLaunchFullscreenAtStartup->hide();
    ui->chkAnimations->hide();
    // Matters for Open: show() returns at once, yet the dialog still blocks input to other
    // windows. exec() is modal in any case.
    setModal(true);
    return true;
}

void TQPreferencesDialog::Launch()
{
    if (load())
        exec();
}

bool TQPreferencesDialog::Open()
{
    if (!load())
        return false;
    show();
    return true;
}

void TQPreferencesDialog::ToggleMultiSampling()
{
    if (!outputManager || !preferences)
        return;
    outputManager->SetMultiSampled(ui->chkMultiSampling->isChecked());
    // Read back from the manager instead of the box, so the preference records the state the
    // manager actually holds. If the box asks for true and the manager stays at false, false is
    // stored.
    preferences->multiSampling = outputManager->IsMultiSampled();
}

void TQPreferencesDialog::ToggleAnimations()
{
    // This value goes to the manager only; no preference is written.
    if (outputManager)
        outputManager->SetAnimationsEnabled(ui->chkAnimations->isChecked());
}

void TQPreferencesDialog::ToggleAutomaticMoveGUI()
{
    if (preferences)
        preferences->autoRelocateGUI = ui->chkMoveGUI->isChecked();
}

void TQPreferencesDialog::ToggleFullscreenAtStartup()
{
    if (preferences)
        preferences->launchAtStartup = ui->chkLaunchFullscreenAtStartup->isChecked();
}
