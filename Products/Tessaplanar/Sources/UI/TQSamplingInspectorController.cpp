/*
 * Connects the sampling panel's widgets to the shared inspector logic of the base class. The base
 * reaches the number boxes through box() and switches sections of the panel through the UI_Show
 * overrides. User changes to the two check boxes take different routes to the model: the keystone
 * switch pushes a command on the undo service, while the quality option is set directly on the
 * output group.
 */
#include "UI/TQSamplingInspectorController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/TQVirtualScreen.h"

#include "UI/TQGeometryCommands.h"
#include "UI/TQUndoService.h"
#include "UI/TQVirtualScreenOutputInspectorController.h"
#include "ui_TQMainWindow.h"

TQSamplingInspectorController::TQSamplingInspectorController()
    : TQVirtualScreenInspectorController(VsInspectorType_Sampling)
{
}

TQSamplingInspectorController::~TQSamplingInspectorController()
{
    // The group is looked up again here instead of being remembered; if it no longer exists, there
    // is no notifier to leave.
    if (observing)
        if (TQ::TQOutputGroup* group = currentGroup())
            UnregisterCallback(group->vsManagementNotifier);
}

void TQSamplingInspectorController::Init(TQVirtualScreenOutputInspectorController* outputInspector,
                                         Ui::TQMainWindow* form, TQ::TQOutputManager* manager,
                                         TQSelectionController* selection)
{
    vsOutputInspector = outputInspector;
    // The base receives the form before DoConnect runs, because DoConnect makes no check box
    // connections while ui is null.
    TQVirtualScreenInspectorController::Init(form, manager, selection);
    DoConnect();
}

void TQSamplingInspectorController::DoConnect()
{
    TQVirtualScreenInspectorController::DoConnect();
    if (!ui)
        return;
    QObject::connect(ui->keyStoneCheckBox, &QCheckBox::stateChanged, this,
                     [this](int s) { KeyStoneChecked(s); });
    QObject::connect(ui->highQalitySurfaceCheckBox, &QCheckBox::stateChanged, this,
                     [this](int s) { HighQalitySurfaceChecked(s); });
}

QDoubleSpinBox* TQSamplingInspectorController::box(int role) const
{
    if (!ui)
        return nullptr;
    // The position in this array is the role number: 0 and 1 are the centre, 2 and 3 the size, 4
    // the rotation, 5 and 6 the X and Y boxes. Reordering it would silently bind values to the
    // wrong boxes. Any other role gives null, as does a missing form.
    QDoubleSpinBox* boxes[7] = {ui->samplingCentreXBox, ui->samplingCentreYBox,  ui->samplingWidthBox,
                                ui->samplingHeightBox,  ui->samplingRotationBox, ui->samplingXBox,
                                ui->samplingYBox};
    return role >= 0 && role < 7 ? boxes[role] : nullptr;
}

void TQSamplingInspectorController::UI_ShowInspectorContent(bool show)
{
    if (!ui)
        return;
    ui->scrollAreaContentVsSamplingInspector->setVisible(show);
    ui->samplingActions->setVisible(show);
}

void TQSamplingInspectorController::UI_ShowSizeInfo(bool show)
{
    if (ui)
        ui->samplingInspectorContentSize->setVisible(show);
}

void TQSamplingInspectorController::UI_ShowRotationInfo(bool show)
{
    if (ui)
        ui->samplingInspectorContentRotation->setVisible(show);
}

void TQSamplingInspectorController::UI_ShowPointPosition(bool show)
{
    if (ui)
        ui->samplingInspectorPointPositionContent->setVisible(show);
}

void TQSamplingInspectorController::UI_ShowGridCheckBox(bool show)
{
    if (ui)
        ui->keyStoneCheckBox->setVisible(show);
}

void TQSamplingInspectorController::UpdateEditGridCheckBox(bool checked)
{
    if (!ui)
        return;
    // Without the block, setChecked would emit stateChanged and KeyStoneChecked would push an undo
    // command for a mere display refresh. The earlier blocking state is put back, so an outer
    // block stays in force.
    const bool blocked = ui->keyStoneCheckBox->blockSignals(true);
    ui->keyStoneCheckBox->setChecked(checked);
    ui->keyStoneCheckBox->blockSignals(blocked);
}

void TQSamplingInspectorController::UpdateSamplingOption(TQ::TQVirtualScreen* vs)
{
    if (ui && vs)
        ui->highQalitySurfaceCheckBox->setChecked(vs->GetUseHighQualityRendering());
}

void TQSamplingInspectorController::IChangedOfGeometricType()
{
    if (vsOutputInspector)
        vsOutputInspector->VSSamplingGeomtricTypeChanged();
}

void TQSamplingInspectorController::KeyStoneChecked(int state)
{
    // A check box can also report a partially checked state, which stands for neither geometry and
    // is ignored.
    if ((state != Qt::Checked && state != Qt::Unchecked) || !outputManager || !selectionController)
        return;
    // Checked asks for the warp grid, unchecked for the rotated rectangle.
    TQUndoService::Instance()->Push(new VirtScreenModGeometryModifierCommand(
        *outputManager, *selectionController, *currentItem,
        state == Qt::Checked ? TQ::EVIRTSCREENTGEOMTYPE_GRID : TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, false));
}

void TQSamplingInspectorController::HighQalitySurfaceChecked(int state)
{
    if (state != Qt::Checked && state != Qt::Unchecked)
        return;
    // currentItem is read only once a group has been found.
    if (TQ::TQOutputGroup* group = currentGroup())
        group->SetVirtualScreensUseHighQualityRendering(currentItem->itemID, state == Qt::Checked);
}
