/*
 * Connects the output side's widgets to undo commands for grids, interpolation and masks, and
 * shows the model's state in the same widgets. Clicks run through small handlers that build a
 * command for the current item and push it to TQUndoService; the Update methods carry values the
 * other way. The base class holds the form, the current item and the selected points that both
 * directions use. Init() has to run first, as it stores the pointers and makes the connections;
 * without a form the widget methods do nothing. Adding single points is a mode of the output
 * editor, not a command made here.
 */
#include "UI/TQVirtualScreenOutputInspectorController.h"

#include "UI/TQOutputEditorController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/VisualSources/TQSource.h"

#include "UI/TQGeometryCommands.h"
#include "UI/TQMaskThumbnailWidget.h"
#include "UI/TQSegmentInterpolationEditor.h"
#include "UI/TQUndoService.h"
#include "ui_TQMainWindow.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QSettings>
#include <QStyle>

TQVirtualScreenOutputInspectorController::TQVirtualScreenOutputInspectorController()
    : TQVirtualScreenInspectorController(VsInspectorType_Output)
{
}

TQVirtualScreenOutputInspectorController::~TQVirtualScreenOutputInspectorController()
{
    // The action is a child of this object and is also listed in maskMenu, which belongs to the
    // thumbnail widget. Deleting it here takes it out of both, so neither is left with a dangling
    // pointer.
    delete clearMaskAction;
    clearMaskAction = nullptr;
}

void TQVirtualScreenOutputInspectorController::Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager,
                                                    TQSelectionController* selection,
                                                    TQ::TQMaskSourcePool* masks,
                                                    TQOutputEditorController* editor)
{
    TQVirtualScreenInspectorController::Init(form, manager, selection);
    maskSourcePool = masks;
    outputEditorController = editor;
    // Must exist before DoConnect(), which connects the action only when it is set; created later,
    // the menu entry would do nothing.
    clearMaskAction = new QAction(tr("Clear Mask"), this);
    if (ui)
    {
        maskMenu = new QMenu(ui->vsMaskThumbnail);
        maskMenu->addAction(clearMaskAction);
    }
    DoConnect();
    // The add-point button follows the output editor's add-point mode, also when the editor leaves it.
    if (outputEditorController)
        RegisterCallback(outputEditorController->notifier,
                         static_cast<Method>(
                             &TQVirtualScreenOutputInspectorController::OutputEditorControllerNotification));
    UI_ShowInspectorContent(false);
}

// Meant to run once per form: the receivers are lambdas, which Qt cannot recognise as duplicates,
// so a second run would make one click push two commands. Most buttons are connected through
// clicked, which setChecked() does not emit; the edit-grid check box uses stateChanged, which it
// does emit, so UpdateEditGridCheckBox() has to block signals.
void TQVirtualScreenOutputInspectorController::DoConnect()
{
    TQVirtualScreenInspectorController::DoConnect();
    if (!ui)
        return;
    // The position in this array is the index given to ControlPointButtonClicked() and must match
    // its operations table: 0 reset, 1 add column, 2 remove column, 3 add row, 4 remove row.
    QPushButton* gridButtons[5] = {ui->pshOutputGridReset, ui->addPointGridHButton,
                                   ui->removePointGridHButton, ui->addPointGridVButton,
                                   ui->removePointGridVButton};
    for (int i = 0; i < 5; ++i)
        QObject::connect(gridButtons[i], &QPushButton::clicked, this,
                         [this, i] { ControlPointButtonClicked(i); });
    QObject::connect(ui->pshOutputGridAddRandomPoint, &QPushButton::clicked, this,
                     [this] { GridAddRandomPointClicked(); });
    QObject::connect(ui->vsOutputEditGridCheckBox, &QCheckBox::stateChanged, this,
                     [this](int s) { VsOutputEditGridChecked(s); });
    QObject::connect(ui->gridGlobalInterpolationLinearButton, &QPushButton::clicked, this,
                     [this] { vsGridLinearTypeSelected(); });
    QObject::connect(ui->gridGlobalInterpolationCurvedButton, &QPushButton::clicked, this,
                     [this] { vsGridCurvedTypeSelected(); });
    QObject::connect(ui->segmentInterpolationEditor,
                     &TQSegmentInterpolationEditor::segmentInterpolationChange, this,
                     [this](GRID_ELEMENT_CTRP e) { vsGridSegmentInterpolChanged(e); });
    QObject::connect(ui->vsMaskModeBlack, &QPushButton::clicked, this, [this] { MaskModeBlackClicked(); });
    QObject::connect(ui->vsMaskModeTransparent, &QPushButton::clicked, this,
                     [this] { MaskModeTransparentClicked(); });
    QObject::connect(ui->vsMaskThumbnail, &TQMaskThumbnailWidget::clicked, this,
                     [this] { MaskThumbnailClicked(); });
    QObject::connect(ui->openMaskButton, &QPushButton::clicked, this, [this] { MaskThumbnailClicked(); });
    QObject::connect(ui->vsMaskThumbnail, &TQMaskThumbnailWidget::rightclicked, this,
                     [this] { MaskThumbnailRightClicked(); });
    QObject::connect(ui->vsMaskCheckEnable, &QCheckBox::clicked, this, [this] { MaskCheckEnableClicked(); });
    QObject::connect(ui->vsMaskInvert, &QPushButton::clicked, this, [this] { MaskInvertClicked(); });
    if (clearMaskAction)
        QObject::connect(clearMaskAction, &QAction::triggered, this, [this] { MaskClearMask(); });
    for (QWidget* w :
         {static_cast<QWidget*>(ui->gridGlobalInterpolationLinearButton),
          static_cast<QWidget*>(ui->gridGlobalInterpolationCurvedButton),
          static_cast<QWidget*>(ui->vsMaskModeBlack), static_cast<QWidget*>(ui->vsMaskModeTransparent),
          static_cast<QWidget*>(ui->vsMaskInvert), static_cast<QWidget*>(ui->openMaskButton)})
        w->style()->polish(w);
    // MaskInvertClicked() reads isChecked(), which stays false on a button that is not checkable.
    ui->vsMaskInvert->setCheckable(true);
    ui->vsMaskThumbnail->setStyleSheet(
        "QWidget#vsMaskThumbnail\n{\nborder:2px solid rgb(0, 255, 0);\nborder-color: "
        "rgb(0, 255, 0);\n\tbackground-color: rgb(188, 185, 185);\n}");
}

// The array follows the base class's Role order, so a new or moved role must be changed in both
// places. The names can mislead: Role_X (0) is vsOutputCentreXBox, while vsOutputXBox is
// Role_PointX (5). Without a form or for a role outside 0 to 6 the result is null.
QDoubleSpinBox* TQVirtualScreenOutputInspectorController::box(int role) const
{
    if (!ui)
        return nullptr;
    QDoubleSpinBox* boxes[7] = {ui->vsOutputCentreXBox, ui->vsOutputCentreYBox,  ui->vsOutputWidthBox,
                                ui->vsOutputHeightBox,  ui->vsOutputRotationBox, ui->vsOutputXBox,
                                ui->vsOutputYBox};
    return role >= 0 && role < 7 ? boxes[role] : nullptr;
}

// A store passed in stays the caller's; with null a default QSettings is made for this call and
// deleted at the end. The key must stay the same as in WriteSettings(), or the last folder is not
// found again.
void TQVirtualScreenOutputInspectorController::ReadSettings(QSettings* settings)
{
    QSettings* store = settings ? settings : new QSettings();
    lastMaskFolder = store->value("MaskSourcePath", QString()).toString();
    if (!settings)
        delete store;
}

void TQVirtualScreenOutputInspectorController::WriteSettings(QSettings* settings)
{
    QSettings* store = settings ? settings : new QSettings();
    store->setValue("MaskSourcePath", lastMaskFolder);
    // Deleting the temporary store also writes its pending changes out.
    if (!settings)
        delete store;
}

// Layout

void TQVirtualScreenOutputInspectorController::UI_ShowInspectorContent(bool show)
{
    if (!ui)
        return;
    ui->vsOutputInspectorContent->setVisible(show);
    ui->vsOutputActions->setVisible(show);
}

void TQVirtualScreenOutputInspectorController::UI_ShowSizeInfo(bool show)
{
    if (ui)
        ui->vsOutputInspectorContentSize->setVisible(show);
}

void TQVirtualScreenOutputInspectorController::UI_ShowRotationInfo(bool show)
{
    if (ui)
        ui->vsOutputInspectorContentRotation->setVisible(show);
}

void TQVirtualScreenOutputInspectorController::UI_ShowGlobalGridInfo(bool show)
{
    if (ui)
        ui->vsOutputInspectorContentGlobalInterpolation->setVisible(show);
}

void TQVirtualScreenOutputInspectorController::UI_ShowPointPosition(bool show)
{
    if (!ui)
        return;
    ui->vsOutputInspectorPointPositionContent->setVisible(show);
    ui->vsOutputInspectorPointContent->setVisible(ui->vsOutputInspectorPointPositionContent->isVisible() ||
                                                  show);
}

void TQVirtualScreenOutputInspectorController::UI_ShowInterpolationEditor(bool show)
{
    if (!ui)
        return;
    ui->vsOutputInspectorInterpolationContent->setVisible(show);
    // The point container is shared with the position fields, so hiding the editor leaves it up
    // while they are on screen. isVisible() is also false while a parent widget is hidden, so the
    // result depends on what is showing at the time of the call.
    ui->vsOutputInspectorPointContent->setVisible(ui->vsOutputInspectorPointPositionContent->isVisible() ||
                                                  show);
}

void TQVirtualScreenOutputInspectorController::UI_ShowGridCheckBox(bool show)
{
    if (ui)
        ui->vsOutputEditGridCheckBox->setVisible(show);
}

void TQVirtualScreenOutputInspectorController::UpdateEditGridCheckBox(bool checked)
{
    if (!ui)
        return;
    // Without the block, setChecked() would emit stateChanged and VsOutputEditGridChecked() would
    // push a geometry command just because a value was shown. The earlier block state is put back,
    // not simply false, so a caller's own block survives.
    const bool blocked = ui->vsOutputEditGridCheckBox->blockSignals(true);
    ui->vsOutputEditGridCheckBox->setChecked(checked);
    ui->vsOutputEditGridCheckBox->blockSignals(blocked);
}

// Offers the check box only for the two kinds it switches between, rotated rectangle and grid. An
// ID of 0xFFFFFFFF means that no item is current; then, or when no surface is found, the
// visibility stays as it was.
void TQVirtualScreenOutputInspectorController::VSSamplingGeomtricTypeChanged()
{
    if (!ui || currentItem->parentID == 0xFFFFFFFFu || currentItem->itemID == 0xFFFFFFFFu)
        return;
    if (TQ::TQVirtualScreen* vs = GetVirtualScreen())
        ui->vsOutputEditGridCheckBox->setVisible(vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE ||
                                                 vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID);
}

// Values

void TQVirtualScreenOutputInspectorController::UpdateVSMask(TQ::TQVirtualScreen* vs)
{
    // A null pointer or a surface that is not an output fails the cast, and the mask widgets keep
    // what they show.
    auto* output = dynamic_cast<TQ::TQVirtualScreenOutput*>(vs);
    if (!ui || !output)
        return;
    TQ::TQSource* mask = output->GetMaskSource();
    ui->vsMaskThumbnail->SetThumbNail(mask ? mask->GetQtThumbnail() : nullptr);
    if (output->GetMaskMode() == TQ::EVSMASKMODE_BLACK)
    {
        ui->vsMaskModeBlack->setChecked(true);
        ui->vsMaskModeTransparent->setChecked(false);
    }
    else if (output->GetMaskMode() == TQ::EVSMASKMODE_TRANSPARENT)
    {
        ui->vsMaskModeBlack->setChecked(false);
        ui->vsMaskModeTransparent->setChecked(true);
    }
    // The setChecked() calls in this method emit no clicked signal, and the mask handlers listen
    // to clicked only, so showing the model's state does not push a mask command.
    ui->vsMaskInvert->setChecked(output->IsMaskInverted());
    ui->vsMaskCheckEnable->setChecked(output->IsMaskEnabled());
}

void TQVirtualScreenOutputInspectorController::UpdateVSGrid(TQ::TQVirtualScreen* vs)
{
    TQVirtualScreenInspectorController::UpdateVSGrid(vs);
    UpdateGridControlButtons();
}

// The base call comes first, so the segment editor is given the point data as that call leaves it.
// The editor is repainted only when it reports a change through its return value.
void TQVirtualScreenOutputInspectorController::UpdateControlPointPosition()
{
    TQVirtualScreenInspectorController::UpdateControlPointPosition();
    if (ui && ui->segmentInterpolationEditor->UpdateSegmentData(&selectedControlPointData))
        ui->segmentInterpolationEditor->repaint();
}

// Works out which grid buttons make sense for the current size. When there is no current item or
// no grid object the buttons keep their last state.
void TQVirtualScreenOutputInspectorController::UpdateGridControlButtons()
{
    if (!ui || currentItem->parentID == 0xFFFFFFFFu || currentItem->itemID == 0xFFFFFFFFu)
        return;
    TQ::SWGridObject* grid = VirtScreenGridModCommand::getGridObject(GetVirtualScreen());
    if (!grid)
        return;
    const TQ::SWGridObjectCoreData& core = grid->GetCoreData();
    const bool hMax = grid->ExceededHorizontalControlPointMaximum();
    const bool vMax = grid->ExceededVerticalControlPointMaximum();
    QPushButton* buttons[5] = {ui->addPointGridHButton, ui->removePointGridHButton, ui->addPointGridVButton,
                               ui->removePointGridVButton, ui->pshOutputGridAddRandomPoint};
    // A column or row more doubles the lines: the button goes off before that would pass the maximum.
    const bool enabled[5] = {grid->CanEvolveHorizontalControlPoints(), hMax || core.size.x >= 3,
                             grid->CanEvolveVerticalControlPoints(), vMax || core.size.y >= 3,
                             !hMax && !vMax};
    for (int i = 0; i < 5; ++i)
    {
        const bool blocked = buttons[i]->blockSignals(true);
        buttons[i]->setEnabled(enabled[i]);
        buttons[i]->blockSignals(blocked);
    }
}

// Grid and geometry commands

bool TQVirtualScreenOutputInspectorController::isGridOutput() const
{
    // The order matters: the ID and the pointer are tested before GetVirtualScreen() is asked, and
    // its result is tested before GetKind() is called on it.
    return currentItem->itemID != 0xFFFFFFFFu && currentItem->itemType == ItemType_VirtualScreenOutput &&
           currentItem->virtualScreen && GetVirtualScreen() &&
           GetVirtualScreen()->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID;
}

void TQVirtualScreenOutputInspectorController::ControlPointButtonClicked(int index)
{
    static const VirtScreenGridModCommand::EVSGRIDCOMMAND operations[5] = {
        VirtScreenGridModCommand::EVSGRIDCOMMAND_RESET, VirtScreenGridModCommand::EVSGRIDCOMMAND_ADD_COLUMN,
        VirtScreenGridModCommand::EVSGRIDCOMMAND_REMOVE_COLUMN,
        VirtScreenGridModCommand::EVSGRIDCOMMAND_ADD_ROW,
        VirtScreenGridModCommand::EVSGRIDCOMMAND_REMOVE_ROW};
    // The command takes the manager and the selection controller by reference, so both pointers
    // are checked before they are dereferenced.
    if (index < 0 || index > 4 || !outputManager || !selectionController)
        return;
    TQUndoService::Instance()->Push(new VirtScreenGridModCommand(*outputManager, *selectionController,
                                                                 *currentItem, operations[index], false));
}

void TQVirtualScreenOutputInspectorController::VsOutputEditGridChecked(int state)
{
    // A partially checked state is neither of the two geometries and is ignored. Unchecking goes
    // to the rotated rectangle, the other kind for which VSSamplingGeomtricTypeChanged() shows
    // this check box.
    if ((state != Qt::Checked && state != Qt::Unchecked) || !outputManager || !selectionController)
        return;
    TQUndoService::Instance()->Push(new VirtScreenModGeometryModifierCommand(
        *outputManager, *selectionController, *currentItem,
        state == Qt::Checked ? TQ::EVIRTSCREENTGEOMTYPE_GRID : TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, false));
}

void TQVirtualScreenOutputInspectorController::vsGridLinearTypeSelected()
{
    vsGridCurveTypeChanged(TQ::ECONTROLPOINTTYPE_STRAIGHT);
}

void TQVirtualScreenOutputInspectorController::vsGridCurvedTypeSelected()
{
    vsGridCurveTypeChanged(TQ::ECONTROLPOINTTYPE_CURVED);
}

// Shared by the linear and curved buttons. It gives one type to all points of the grid, whatever
// is selected; vsGridSegmentInterpolChanged() is the one that works on the selected points.
void TQVirtualScreenOutputInspectorController::vsGridCurveTypeChanged(TQ::ECONTROLPOINTTYPE type)
{
    if (!isGridOutput())
        return;
    auto* c = new VirtScreenGridModCommand(*outputManager, *selectionController, *currentItem,
                                           VirtScreenGridModCommand::EVSGRIDCOMMAND_SET_ALL_TYPES, false);
    c->setCurveType(type);
    TQUndoService::Instance()->Push(c);
}

// Hands the command the editor's full state and not just the changed part: the overall type from
// GRID_ELEMENT_CTRP_ALL, then the types of slots 0 to 3. element tells it which part the user
// changed, and selectedControlPoints which points are meant. All of this is set before Push(),
// after which the command is no longer in this method's hands.
void TQVirtualScreenOutputInspectorController::vsGridSegmentInterpolChanged(GRID_ELEMENT_CTRP element)
{
    if (!isGridOutput() || !ui)
        return;
    const TQSegmentInterpolationEditor* editor = ui->segmentInterpolationEditor;
    auto* c = new VirtScreenGridModCommand(*outputManager, *selectionController, *currentItem,
                                           VirtScreenGridModCommand::EVSGRIDCOMMAND_SET_POINT_TYPES, false);
    c->setControlPointIndexes(selectedControlPoints);
    c->setCurveType(
        static_cast<TQ::ECONTROLPOINTTYPE>(editor->GetElement(GRID_ELEMENT_CTRP_ALL).interpolation));
    for (int slot = 0; slot < 4; ++slot)
        c->setCurveSegType(static_cast<TQ::ECONTROLPOINTTYPE>(editor->GetElement(slot).interpolation), slot);
    c->setGridElType(element);
    TQUndoService::Instance()->Push(c);
}

void TQVirtualScreenOutputInspectorController::GridDeleteControlPointClicked()
{
    if (!outputManager || !selectionController)
        return;
    auto* c = new VirtScreenGridModCommand(*outputManager, *selectionController, *currentItem,
                                           VirtScreenGridModCommand::EVSGRIDCOMMAND_DELETE_POINTS, false);
    // The points come from the base class's selection list, which the command receives here before
    // it is pushed.
    c->setControlPointIndexes(selectedControlPoints);
    TQUndoService::Instance()->Push(c);
}

void TQVirtualScreenOutputInspectorController::GridAddRandomPointClicked()
{
    // The add-point mode belongs to the output editor's controller, which tells the button back.
    if (outputEditorController && ui)
        outputEditorController->EnableGridAddControlPointMode(ui->pshOutputGridAddRandomPoint->isChecked());
}

// Closes the loop with GridAddRandomPointClicked(): the button asks for the mode, and the editor's
// answer sets the button. setChecked() emits no clicked signal, so the answer does not ask again.
// Data of another type fails the cast and is ignored.
void TQVirtualScreenOutputInspectorController::OutputEditorControllerNotification(TQ::Observable&,
                                                                                  TQ::ObservableData* data)
{
    const auto* mode = dynamic_cast<TQOutputEditorController::OutputEditorControllerNotifier::Data*>(data);
    if (mode && ui)
        ui->pshOutputGridAddRandomPoint->setChecked(mode->addPointMode);
}

// Masks

void TQVirtualScreenOutputInspectorController::pushMask(int option, bool enabled, const std::wstring& path,
                                                        int mode, bool inverted)
{
    if (!outputManager || !selectionController || !maskSourcePool)
        return;
    auto* c = new VirtScreenMaskCommand(*outputManager, *selectionController, *maskSourcePool);
    c->option = option;
    c->settings.enabled = enabled;
    c->settings.path = TQ::Path(path);
    c->settings.mode = static_cast<TQ::EVSMASKMODE>(mode);
    c->settings.inverted = inverted;
    c->items.push_back(*currentItem);
    // Called when items already holds the surface and the command is not yet pushed; keep it in
    // this place.
    c->storeCurrentMaskingOptions();
    TQUndoService::Instance()->Push(c);
}

// Used by both the thumbnail and the open button. A chooser_ that is set replaces the file dialog
// and is given the last folder in the same way. An empty list, as after a cancelled dialog,
// changes nothing, not even the remembered folder.
void TQVirtualScreenOutputInspectorController::MaskThumbnailClicked()
{
    auto* output = dynamic_cast<TQ::TQVirtualScreenOutput*>(GetVirtualScreen());
    if (!maskSourcePool || !currentItem->virtualScreen ||
        currentItem->itemType != ItemType_VirtualScreenOutput || !output)
        return;
    const QStringList files =
        chooser_ ? chooser_(lastMaskFolder)
                 : QFileDialog::getOpenFileNames(nullptr, tr("Open Mask"), lastMaskFolder,
                                                 tr("Image Files (*.png *.jpeg *.jpg *.bmp)"));
    if (files.isEmpty())
        return;
    // Keeps the part up to and including the last slash: "C:/masks/a.png" gives "C:/masks/". A
    // name without a slash gives an empty folder, since lastIndexOf() returns -1 and left(0) is
    // taken.
    lastMaskFolder = files.front().left(files.front().lastIndexOf('/') + 1);
    // Each chosen file becomes its own command, in list order. Option_All sets everything at once,
    // so the surface's present mode and inversion are passed along, and enabled = true turns the
    // mask on.
    for (const QString& file : files)
        pushMask(VirtScreenMaskCommand::Option_All, true, file.toStdWString(), output->GetMaskMode(),
                 output->IsMaskInverted());
}

void TQVirtualScreenOutputInspectorController::MaskThumbnailRightClicked()
{
    // popup() returns at once; the choice arrives later through the triggered signal connected in
    // DoConnect().
    if (maskMenu)
        maskMenu->popup(QCursor::pos());
}

// The button has already toggled when this runs, so isChecked() is the new state. Clicking black
// while it is on switches it off and selects transparent, so the two buttons work as one switch.
// Setting the other button emits no clicked signal, hence one command per click.
void TQVirtualScreenOutputInspectorController::MaskModeBlackClicked()
{
    if (!ui)
        return;
    if (ui->vsMaskModeBlack->isChecked())
    {
        ui->vsMaskModeTransparent->setChecked(false);
        pushMask(VirtScreenMaskCommand::Option_Mode, false, L"", TQ::EVSMASKMODE_BLACK, false);
    }
    else
    {
        ui->vsMaskModeTransparent->setChecked(true);
        pushMask(VirtScreenMaskCommand::Option_Mode, false, L"", TQ::EVSMASKMODE_TRANSPARENT, false);
    }
}

void TQVirtualScreenOutputInspectorController::MaskModeTransparentClicked()
{
    if (!ui)
        return;
    // Mirror of MaskModeBlackClicked(): if this click switched transparent off, black is checked
    // and black is the mode sent.
    const bool transparent = ui->vsMaskModeTransparent->isChecked();
    ui->vsMaskModeBlack->setChecked(!transparent);
    pushMask(VirtScreenMaskCommand::Option_Mode, false, L"",
             transparent ? TQ::EVSMASKMODE_TRANSPARENT : TQ::EVSMASKMODE_BLACK, false);
}

void TQVirtualScreenOutputInspectorController::MaskInvertClicked()
{
    if (ui)
        pushMask(VirtScreenMaskCommand::Option_Inversion, false, L"", 0, ui->vsMaskInvert->isChecked());
}

void TQVirtualScreenOutputInspectorController::MaskCheckEnableClicked()
{
    if (ui)
        pushMask(VirtScreenMaskCommand::Option_Enabled, ui->vsMaskCheckEnable->isChecked(), L"", 0, false);
}

void TQVirtualScreenOutputInspectorController::MaskClearMask()
{
    if (!outputManager || !selectionController)
        return;
    if (!maskSourcePool)
    {
        // Clearing needs no pool to load from; the command still wants one to name.
        return;
    }
    // Sent as Option_Image, not the Option_All used for opening a mask, so the command is about
    // the image and not the mode or inversion.
    pushMask(VirtScreenMaskCommand::Option_Image, false, L"", 0, false);
}
