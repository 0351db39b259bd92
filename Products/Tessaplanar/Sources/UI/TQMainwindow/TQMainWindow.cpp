/*
 * Builds the main window on its generated form and turns menu actions, buttons and engine or
 * selection notices into calls on the output manager, the application and the undo service.
 * Construction only wires signals and starts the autosave timer; Init must follow to supply the
 * model objects and create the controllers, which is why many handlers test their pointers first.
 * The selection controller is the shared state: surface commands ask it what is selected,
 * sometimes falling back on the output editor's current group. Surface creation, deletion,
 * ordering and pasting are pushed as undo commands, while visibility and locks are set on the
 * model directly. Saving runs from the timer, the Save action and the close event.
 */
#include "UI/TQMainwindow/TQMainWindow.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutputEditor.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQSamplingEditor.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/TQVirtualScreen.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/VisualSources/TQImageSource.h"
#include "Model/VisualSources/TQSourcePool.h"

#include "Application/ApplicationMode.h"
#include "Application/TQApplication.h"
#include "Application/TQPreferences.h"
#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/FileSystem/Path.h"
#include "UI/OutputTree/TQDrag.h"
#include "UI/OutputTree/TQItemWidget.h"
#include "UI/OutputTree/TQOutputTree.h"
#include "UI/ScreenArrangementController.h"
#include "UI/TQAboutDialog.h"
#include "UI/TQPreferencesDialog.h"
#include "UI/TQDisplaySelectionController.h"
#include "UI/TQIdentifierDisplayPanel.h"
#include "UI/TQMonitorIdentifierController.h"
#include "UI/TQOutputEditorController.h"
#include "UI/TQOutputEditorWidget.h"
#include "UI/TQOutputInspector.h"
#include "UI/TQPanelControllers.h"
#include "UI/TQSamplingInspectorController.h"
#include "UI/TQVirtualScreenOutputInspectorController.h"
#include "UI/TQSamplingEditorController.h"
#include "UI/TQSamplingEditorWidget.h"
#include "UI/TQSelectionController.h"
#include "UI/TQSurfaceCommands.h"
#include "UI/TQToolbarController.h"
#include "UI/TQUndoService.h"
#include "UI/TQVirtualScreenOutputExporter.h"
#include "UI/TQWarpGridCommands.h"
#include "ui_TQMainWindow.h"

#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QMimeData>
#include <QMessageBox>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// In milliseconds, so 30 seconds between ticks. A tick that autoSave skips is not made up for: the
// next try comes a full period later.
constexpr int kAutoSaveMs = 30000;
}

// The form must be set up before DoConnect, which dereferences its widgets. The two Show actions
// are checked before DoConnect, so their toggled signals reach no handler of this window. No
// controller exists until Init runs, so whatever is called in between has to bear null controller
// pointers.
TQMainWindow::TQMainWindow(QWidget* parent, TQApplication* app)
    : QMainWindow(parent), ui(new Ui::TQMainWindow), application(app)
{
    ui->setupUi(this);
    ui->OutputTree->clear();
    ui->actionShow_Browser->setChecked(true);
    ui->actionShow_Info->setChecked(true);
    DoConnect();
    // Equal shares to fall back on: ToggleMaximizeCurrentEditor can restore before it has ever
    // collapsed a pane, for example when the first pane already has size 0. QSplitter treats the
    // numbers as weights, so {100, 100} splits the height into halves.
    savedSplitterSizes = {100, 100};
}

// Tears down in dependency order. Callbacks go first, because the notifier lives inside
// selectionController and the panel was also initialised with that controller. The controllers
// follow, then the undo service, and the form last, since controllers were given pointers to it.
// If Init never ran the controllers are null, and deleting null does nothing. The manager, source
// pools and preferences passed to Init are not owned and not deleted here.
TQMainWindow::~TQMainWindow()
{
    if (selectionController)
        UnregisterCallback(selectionController->selectionNotifier);
    ui->identiferDiaplayPanel->UnregisterCallbacks();
    delete virtualScreenOutputInspectorController;
    virtualScreenOutputInspectorController = nullptr;
    delete samplingInspectorController;
    samplingInspectorController = nullptr;
    delete screenArrangementController;
    screenArrangementController = nullptr;
    delete displaySelectionController;
    displaySelectionController = nullptr;
    delete samplingEditorController;
    samplingEditorController = nullptr;
    delete outputEditorController;
    outputEditorController = nullptr;
    delete toolbarController;
    toolbarController = nullptr;
    delete outputTreeController;
    outputTreeController = nullptr;
    delete sourceListController;
    sourceListController = nullptr;
    delete outputInspectorController;
    outputInspectorController = nullptr;
    delete selectionController;
    selectionController = nullptr;
    // The service was given this window and the output manager in Init, and commands such as
    // DeleteEmptyOutputGroupCommand receive the tree widget, so it is ended while the form still
    // exists.
    TQUndoService::DestroyInstance();
    delete ui;
    ui = nullptr;
}

// Second half of construction, meant to be called once: a further call would allocate new
// controllers over the old pointers and insert another pair of undo actions. The pointers passed
// in are kept without taking ownership, so they must outlive the window's use of them.
void TQMainWindow::Init(TQ::TQOutputManager* manager, TQ::TQInputSourcePool* sources,
                        TQ::TQMaskSourcePool* masks, TQPreferences* prefs,
                        TQMonitorIdentifierController* identifiers)
{
    outputManager = manager;
    inputSourcePool = sources;
    maskSourcePool = masks;
    preferences = prefs;
    monitorIdentifierController = identifiers;
    TQUndoService::Instance()->SetOutputManager(outputManager);
    TQUndoService::Instance()->SetMainWindow(this);

    // These six are allocated before any of them is initialised because their Init calls take one
    // another as arguments: selectionController->Init, for example, receives
    // outputInspectorController, whose own Init comes later. An Init added here can rely on the
    // pointers being set, but not on the other controllers being ready.
    screenArrangementController = new ScreenArrangementController();
    selectionController = new TQSelectionController();
    outputTreeController = new TQOutputTreeController();
    sourceListController = new TQSourceListController();
    outputInspectorController = new TQOutputInspectorController();
    displaySelectionController = new TQDisplaySelectionController();

    ui->outputInspector->Init(ui, outputManager);
    ui->splitterEditors->setOpaqueResize(true);
    screenArrangementController->Init(ui, outputManager);
    displaySelectionController->Init(ui, outputManager);
    selectionController->Init(outputInspectorController, screenArrangementController,
                              displaySelectionController, outputManager);
    ui->identiferDiaplayPanel->Init(outputManager, selectionController, ui->identiferDiaplayView);
    outputInspectorController->Init(ui, outputManager, selectionController, maskSourcePool);
    outputTreeController->Init(this, ui->OutputTree, outputManager, selectionController);
    sourceListController->Init(ui, outputManager, inputSourcePool);
    ui->OutputTree->Init(outputManager, outputTreeController);
    // Starts with topSplitterFrame hidden and the splitter's height given to the second pane; the
    // same call brings SurfacesTab to the front.
    ShowCropZone(false);

    toolbarController = new TQToolbarController();
    ui->actionGo_Fullscreen->setCheckable(true);

    // insertAction places its action just before the one named, so calls made in reading order
    // against the same anchor give Undo, Redo, separator, Delete. Changing the order of the calls
    // changes the order in the menu.
    TQUndoService* stack = TQUndoService::Instance();
    undoAction = stack->createUndoAction(this, tr("&Undo"));
    undoAction->setShortcuts(QKeySequence::Undo);
    redoAction = stack->createRedoAction(this, tr("&Redo"));
    redoAction->setShortcuts(QKeySequence::Redo);
    ui->menuEdit->insertAction(ui->actionDeleteSelection, undoAction);
    ui->menuEdit->insertAction(ui->actionDeleteSelection, redoAction);
    ui->menuEdit->insertSeparator(ui->actionDeleteSelection);

    // The order from here is a chain: the output editor controller is passed to the surface
    // inspector, which is in turn passed to the sampling inspector. Each has to exist before the
    // Init that takes it.
    samplingEditorController = new TQSamplingEditorController();
    samplingEditorController->Init(this, outputManager, selectionController, inputSourcePool);
    ui->samplingEditorWidget->Init(samplingEditorController);
    outputEditorController = new TQOutputEditorController();
    outputEditorController->Init(this, outputManager, selectionController);
    ui->outputEditorWidget->Init(outputEditorController);
    virtualScreenOutputInspectorController = new TQVirtualScreenOutputInspectorController();
    virtualScreenOutputInspectorController->Init(ui, outputManager, selectionController, maskSourcePool,
                                                 outputEditorController);
    samplingInspectorController = new TQSamplingInspectorController();
    samplingInspectorController->Init(virtualScreenOutputInspectorController, ui, outputManager,
                                      selectionController);

    ui->actionShow_Browser->setChecked(true);
    ui->actionShow_Info->setChecked(true);
    ui->showBrowserButton->setChecked(true);
    ui->showInfoButton->setChecked(true);
    // DoConnect has already tied this action to OnDisplayTopLeftCoordinates, and both inspectors
    // exist by now, so a change of state reaches both. QAction emits toggled only when the checked
    // state really changes; setting it to the value it has does nothing.
    ui->actionDisplay_Top_Left_Coordinates->setChecked(true);
    // Paired with the UnregisterCallback in the destructor. The notifier belongs to
    // selectionController, so this can come only after that controller was created.
    RegisterCallback(selectionController->selectionNotifier, &TQMainWindow::ItemSelectionChanged);
    // Comes after the controllers were created, since ReadSettings skips those that are null, and
    // before toolbarController->Init, so the toolbar controller has been offered its stored values
    // when its own Init runs.
    ReadSettings();
    toolbarController->Init(this, ui, outputManager);
    ui->menuDebug->menuAction()->setVisible(false);
    ui->menuTest->menuAction()->setVisible(false);
    // Assigning the sheet the window already has looks idle, but with a non-empty sheet it makes
    // Qt polish the widgets again, so the rules are applied to the state they have now and not to
    // the state at setupUi.
    setStyleSheet(styleSheet());
    ui->createVSButton3->hide();
    ui->createVSButton->hide();
    ui->infosPannel->hide();
    ui->statusbar->hide();
    // The label is a notice for the opposite case, so it goes away when external sources are
    // possible and stays when they are not.
    if (TQApplication::AreExternalSourcesPossible())
    {
        const QRect g = ui->lblExternalInputDisabled->geometry();
        ui->lblExternalInputDisabled->setGeometry(g.left(), g.top(), g.width(), 0);
        ui->lblExternalInputDisabled->hide();
    }
    // Removing a tab takes the page out of the tab widget without deleting it, and moves the
    // indexes of the later pages down by one. ShowCropZone therefore names its page by widget
    // pointer, which this shift does not affect.
    ui->tabWidget->removeTab(0);
    ui->displaySpanWidget->hide();
    ui->createGroupButton->hide();
    ui->browserTab->setCurrentIndex(1);
    // The actions in no menu (Save, the editor toggle, the context menus' entries) are the window's
    // too, so that their shortcuts work.
    addActions({ui->actionCreate_Virtual_Screen, ui->actionSave, ui->actionMaximizeEditorToggle,
                ui->actionDelete_Empty_Output, ui->actionSend_Surface_Backwards,
                ui->actionBring_Surface_Forwards, ui->actionBring_Surface_Top, ui->actionSend_Surface_Bottom,
                ui->actionHide_Surface, ui->actionLock_Surface, ui->actionDuplicate_Surface,
                ui->actionCopyFromOutput, ui->actionCopyFromSampling, ui->actionMergeGroups,
                ui->actionUnmergeGroups, ui->actionShow_Surface, ui->actionUnlock_Surface});
    // Moves DisplayInsptorContent out of its place in the form into a page of its own: adding it
    // to the layout gives it the new page as parent. The page is appended at the end, so the
    // earlier indexes of tabWidget_2, which ItemSelectionChanged uses as bare numbers, stay as
    // they were.
    auto* page = new QWidget();
    ui->tabWidget_2->addTab(page, "Display");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ui->DisplayInsptorContent);
}

// Runs from the constructor, before any controller exists. The lambdas capture this and read the
// member pointers when a signal arrives, so they see what Init stored later. The context object of
// a connection is this window or the output tree, and Qt drops the connection when that object is
// destroyed.
void TQMainWindow::DoConnect()
{
    // Shortens the plain button connections. The clicked signal carries a bool, but Qt lets a
    // functor take fewer arguments than the signal, so the lambdas given here can ignore it.
    auto on = [this](auto* sender, auto signal, auto slot) { QObject::connect(sender, signal, this, slot); };
    QObject::connect(ui->expandTreeButton, &QPushButton::clicked, ui->OutputTree,
                     [this] { ui->OutputTree->ExpandAllItems(); });
    QObject::connect(ui->collapseTreeButton, &QPushButton::clicked, ui->OutputTree,
                     [this] { ui->OutputTree->CollapseAllItems(); });
    on(ui->createDraftButton, &QPushButton::clicked, [this] { CreateDraftOutput(); });
    on(ui->createGroupButton, &QPushButton::clicked, [this] { CreateOutputGroup(); });
    on(ui->createVSButton, &QPushButton::clicked, [this] { CreateVirtualScreenTriangle(); });
    on(ui->createVSButton3, &QPushButton::clicked, [this] { CreateVirtualScreenRotRectangle(); });
    on(ui->samplingCopyFrom, &QPushButton::clicked, [this] { CopyFromOutput(); });
    on(ui->vsOutputCopyFrom, &QPushButton::clicked, [this] { CopyFromSampling(); });
    ui->samplingCopyFrom->style()->polish(ui->samplingCopyFrom);
    ui->vsOutputCopyFrom->style()->polish(ui->vsOutputCopyFrom);
    QObject::connect(ui->actionShowAllOutputs, &QAction::toggled, ui->OutputTree,
                     [this](bool b) { ui->OutputTree->ShowAllOutputItems(b); });
    // The member pointer type in each table keeps the two kinds of action apart: handlers taking a
    // bool are tied to toggled, handlers taking nothing to triggered. A handler of the wrong shape
    // does not compile.
    const std::pair<QAction*, void (TQMainWindow::*)(bool)> toggles[] = {
        {ui->actionShow_Browser, &TQMainWindow::ShowBrowser},
        {ui->actionShow_Info, &TQMainWindow::ShowInfos},
    };
    // The init capture slot = slot copies the member pointer into the lambda. A structured binding
    // cannot be captured by name in C++17, and a reference would dangle, because the table is a
    // local array that is gone when DoConnect returns.
    for (const auto& [action, slot] : toggles)
        QObject::connect(action, &QAction::toggled, this, [this, slot = slot](bool b) { (this->*slot)(b); });
    const std::pair<QAction*, void (TQMainWindow::*)()> commands1[] = {
        {ui->actionDeleteSelection, &TQMainWindow::DeleteItemSelection},
        {ui->actionSelect_All, &TQMainWindow::SelectAll},
        {ui->actionExport_OBJ, &TQMainWindow::ExportSelectedOutputToOBJ},
    };
    for (const auto& [action, slot] : commands1)
        QObject::connect(action, &QAction::triggered, this, [this, slot = slot] { (this->*slot)(); });
    // toggled also fires when code calls setChecked, not just on a click.
    // EngineAdapterNotification relies on fullscreenGuard for this reason.
    QObject::connect(ui->actionGo_Fullscreen, &QAction::toggled, this,
                     [this](bool b) { ToggleFullscreen(b); });
    const std::pair<QAction*, void (TQMainWindow::*)()> commands2[] = {
        {ui->actionBlack_Out, &TQMainWindow::BlackOut},
        {ui->actionWireframe, &TQMainWindow::WireFrame},
        {ui->actionToggle_Fullscreen_Grid, &TQMainWindow::ToggleFullscreenGrid},
        {ui->actionToggle_Fullscreen_Flashing, &TQMainWindow::ToggleFullscreenFlashing},
    };
    for (const auto& [action, slot] : commands2)
        QObject::connect(action, &QAction::triggered, this, [this, slot = slot] { (this->*slot)(); });
    QObject::connect(ui->actionSnap, &QAction::toggled, this, [this](bool b) { ToggleSnap(b); });
    QObject::connect(ui->actionLink, &QAction::toggled, this, [this](bool b) { toggleLink(b); });
    const std::pair<QAction*, void (TQMainWindow::*)()> commands3[] = {
        {ui->actionShowHide_VS_Names, &TQMainWindow::ToggleVirtualScreenNames},
        {ui->actionRelocate_Window, &TQMainWindow::RelocateWindowOnMouseCursor},
        {ui->actionToggle_Fullscreen_Lines, &TQMainWindow::ToggleFullscreenEditing},
        {ui->actionSet_Output_Test_Screen, &TQMainWindow::SetGroupOutputTestPattern},
        {ui->actionToggle_Debug_HUD, &TQMainWindow::ToggleDebugHUD},
        {ui->actionToggle_Fullscreen_Cursor, &TQMainWindow::ToggleFullscreenCursor},
        {ui->actionManuel_Mode, &TQMainWindow::ToggleManualMode},
        {ui->actionAbout, &TQMainWindow::OnAbout},
        {ui->actionMaximizeEditorToggle, &TQMainWindow::ToggleMaximizeCurrentEditor},
    };
    for (const auto& [action, slot] : commands3)
        QObject::connect(action, &QAction::triggered, this, [this, slot = slot] { (this->*slot)(); });
    QObject::connect(ui->actionShowCropPanel, &QAction::toggled, this, [this](bool b) { ShowCropZone(b); });
    on(ui->pshIdentify, &QPushButton::clicked, [this] { ToggleIdentifierWidgets(); });
    const std::pair<QAction*, void (TQMainWindow::*)()> commands4[] = {
        {ui->action_Preferences, &TQMainWindow::ShowPreferencesDialog},
        {ui->action_Quit, &TQMainWindow::OnQuit},
        {ui->actionNewMapping, &TQMainWindow::OnNewMapping},
        {ui->actionExportMapping, &TQMainWindow::OnExportMapping},
        {ui->actionSave, &TQMainWindow::OnSaveMapping},
        {ui->actionImportMapping, &TQMainWindow::OnImportMapping},
        {ui->actionCopy, &TQMainWindow::OnCopy},
        {ui->actionCut, &TQMainWindow::OnCut},
        {ui->actionPaste, &TQMainWindow::OnPaste},
        {ui->actionHide_Other_Surfaces, &TQMainWindow::OnHide_Other_Surfaces},
        {ui->actionShow_All_Surfaces, &TQMainWindow::OnShow_All_Surfaces},
        {ui->actionDelete_Empty_Output, &TQMainWindow::OnDeleteEmptyOutput},
    };
    for (const auto& [action, slot] : commands4)
        QObject::connect(action, &QAction::triggered, this, [this, slot = slot] { (this->*slot)(); });
    QObject::connect(ui->actionDisplay_Top_Left_Coordinates, &QAction::toggled, this,
                     [this](bool b) { OnDisplayTopLeftCoordinates(b); });
    const std::pair<QAction*, void (TQMainWindow::*)()> commands5[] = {
        {ui->actionBring_Surface_Forwards, &TQMainWindow::OnVSBringForwards},
        {ui->actionSend_Surface_Backwards, &TQMainWindow::OnVSSendBackwards},
        {ui->actionBring_Surface_Top, &TQMainWindow::OnVSBringTop},
        {ui->actionSend_Surface_Bottom, &TQMainWindow::OnVSSendBottom},
        {ui->actionHide_Surface, &TQMainWindow::OnVSHide},
        {ui->actionShow_Surface, &TQMainWindow::OnVSShow},
        {ui->actionLock_Surface, &TQMainWindow::OnVSLock},
        {ui->actionUnlock_Surface, &TQMainWindow::OnVSUnlock},
        {ui->actionDuplicate_Surface, &TQMainWindow::OnVSDuplicate},
        {ui->actionMergeGroups, &TQMainWindow::OnMergeGroups},
        {ui->actionUnmergeGroups, &TQMainWindow::OnUnmergeGroups},
        {ui->actionCopyFromOutput, &TQMainWindow::CopyFromOutput},
        {ui->actionCopyFromSampling, &TQMainWindow::CopyFromSampling},
    };
    for (const auto& [action, slot] : commands5)
        QObject::connect(action, &QAction::triggered, this, [this, slot = slot] { (this->*slot)(); });
    ui->samplingInspectorOptions->hide();
    // The window is the timer's parent, so Qt deletes it and the destructor does not have to. It
    // repeats, and it already ticks before Init has run; autoSave returns early until the
    // application reports the mapping as ready.
    autoSaveTimer_ = new QTimer(this);
    QObject::connect(autoSaveTimer_, &QTimer::timeout, this, [this] { autoSave(); });
    autoSaveTimer_->start(kAutoSaveMs);
}

// The periodic save waits until the mapping was read at start, and for any dialog to close, so
// that it never writes a half-loaded or half-edited mapping.
void TQMainWindow::autoSave()
{
    // A box run with exec, such as the one in quitWithoutSaving, is modal and holds the save back.
    // The failure box of saveMapping is deliberately non-modal, so leaving it open does not stop
    // later ticks from trying again.
    if (!application || !application->IsMappingReady() || QApplication::activeModalWidget())
        return;
    saveMapping();
}

// Shared by the timer and the Save action. Each failure is logged, but saveFailureShown_ limits
// the message to one per run of failures: three failing ticks in a row give three log lines and
// one box; a success then resets the flag, so a failure after that shows a box again.
bool TQMainWindow::saveMapping()
{
    if (!application)
        return false;
    lastSaveSucceeded_ = application->SaveMapping(application->GetCurrentMappingPath());
    if (lastSaveSucceeded_)
    {
        saveFailureShown_ = false;
        return true;
    }
    TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Error : the mapping could not be saved");
    if (!saveFailureShown_)
    {
        saveFailureShown_ = true;
        // show() returns at once, so the timer handler is not held up while the message is on
        // screen. Nobody keeps the pointer, hence WA_DeleteOnClose: the box frees itself when the
        // user closes it.
        auto* box =
            new QMessageBox(QMessageBox::Warning, "Saving error",
                            "Error : the mapping could not be saved.\nThe last saved mapping is kept.",
                            QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    }
    return false;
}

// Returns true when the mapping was saved or when there was none to save yet, so closing the
// window during start-up is not refused. The settings are written in either case, and their
// failure does not change the result; tell only decides whether that failure is shown in a box. It
// calls the application directly and not saveMapping, so the non-modal failure box does not appear
// on the way out: the caller asks instead.
bool TQMainWindow::SaveMappingBeforeQuitting(bool tell)
{
    bool saved = true;
    if (application && application->IsMappingReady())
        saved = application->SaveMapping(application->GetCurrentMappingPath());
    WriteSettings(tell);
    if (!saved)
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                           L"Error : the mapping could not be saved before quitting");
    return saved;
}

// The mapping on disk stays the last one saved: quitting now loses the edits made since, so the
// user chooses (Cancel, the default, keeps the program and the edits).
bool TQMainWindow::quitWithoutSaving()
{
    // NoButton, because both buttons are added by hand below; the quit button needs a text that no
    // standard button has.
    QMessageBox box(QMessageBox::Warning, "Mapping not saved",
                    "Error : the mapping could not be saved.\nThe last saved mapping is kept: quitting now "
                    "loses the changes made since.",
                    QMessageBox::NoButton, this);
    QPushButton* quit = box.addButton("&Quit Without Saving", QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    // Escape and the box's own close button count as Cancel, so dismissing the question keeps the
    // program running.
    box.setEscapeButton(cancel);
    box.exec();
    // The quit button was added by text and has no standard value to compare with the result of
    // exec, so the clicked button is compared by pointer.
    const bool quitting = box.clickedButton() == quit;
    TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       quitting ? L"Quit without saving the mapping"
                                : L"Quit cancelled: the mapping is not saved");
    return quitting;
}

// Both OnQuit and the window's own close button end here. The && asks the user only when the save
// failed: a successful save closes at once, a failed save followed by Cancel ignores the event and
// leaves the window open, and a failed save followed by the quit button accepts it.
void TQMainWindow::closeEvent(QCloseEvent* event)
{
    if (!SaveMappingBeforeQuitting() && !quitWithoutSaving())
    {
        event->ignore();
        return;
    }
    event->accept();
}

// Hands the same settings object to the controllers and the preferences. They are given the
// pointer as it is, null included; only the window's own value is read behind a null check here.
void TQMainWindow::ReadSettings()
{
    QSettings* store = TheApplicationMode::Instance().settings;
    if (sourceListController)
        sourceListController->ReadSettings(store);
    if (virtualScreenOutputInspectorController)
        virtualScreenOutputInspectorController->ReadSettings(store);
    if (outputInspectorController)
        outputInspectorController->ReadSettings(store);
    if (toolbarController)
        toolbarController->ReadSettings(store);
    if (preferences)
        preferences->ReadSettings(store);
    // A missing key reads as true, which is what Init set just before, so nothing changes. A
    // stored false does change the action, and the toggled signal then passes false on to both
    // inspectors. The key has to stay the same as in WriteSettings.
    if (store)
        ui->actionDisplay_Top_Left_Coordinates->setChecked(
            store->value("DisplayTopLeftPosition", true).toBool());
}

// Mirror of ReadSettings. True means nothing failed, which includes having no settings object at
// all. On failure the reason is logged, and a box is shown only if tell is set.
bool TQMainWindow::WriteSettings(bool tell)
{
    QSettings* store = TheApplicationMode::Instance().settings;
    if (sourceListController)
        sourceListController->WriteSettings(store);
    if (virtualScreenOutputInspectorController)
        virtualScreenOutputInspectorController->WriteSettings(store);
    if (outputInspectorController)
        outputInspectorController->WriteSettings(store);
    if (toolbarController)
        toolbarController->WriteSettings(store);
    if (preferences)
        preferences->WriteSettings(store);
    if (!store)
        return true;
    store->setValue("DisplayTopLeftPosition", ui->actionDisplay_Top_Left_Coordinates->isChecked());
    std::string reason;
    // setValue changes only what QSettings holds in memory; a file that cannot be written shows up
    // when the object is synchronised. The result is therefore taken here, after the last value
    // was set.
    if (ApplicationMode::Sync(*store, reason))
        return true;
    const QString text = QString("Error : the settings could not be saved to %1: %2")
                             .arg(store->fileName(), QString::fromStdString(reason));
    // The text goes in as an argument to %ls and not as the format itself, because it contains a
    // file name, in which a percent sign would otherwise be read as a format directive.
    TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", text.toStdWString().c_str());
    if (tell)
        QMessageBox::warning(this, "Settings not saved", text);
    return false;
}

// Brings the fullscreen action in line with the mode the engine reports, then tells the user of a
// failure, which is a negative result. Notices carrying another type of data fail the cast and are
// ignored.
void TQMainWindow::EngineAdapterNotification(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::EngineAdapter::EngineAdapterNotifier::Data*>(data);
    if (!d)
        return;
    // setChecked emits toggled before it returns, and that leads to ToggleFullscreen. Without the
    // guard, a report from the engine would launch the engine again. The guard has to be lowered
    // straight after, or the user's own clicks would be ignored too.
    fullscreenGuard = true;
    ui->actionGo_Fullscreen->setChecked(d->mode == TQ::EENGINEADAPTERMODE_FULLSCREEN);
    fullscreenGuard = false;
    if (d->result < 0)
        QMessageBox::warning(this, "Engine Failure!", QString::fromStdString(d->errorText));
}

// Follows the selection with the inspector pages: index 0 for surfaces of either side, index 1 for
// groups and outputs. Other kinds of selection leave the current page alone.
void TQMainWindow::ItemSelectionChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQSelectionController::Data*>(data);
    if (!d)
        return;
    if (d->selectionKind == TQSelectionController::Kind_OutputScreens ||
        d->selectionKind == TQSelectionController::Kind_SamplingScreens)
        ui->tabWidget_2->setCurrentIndex(0);
    else if (d->selectionKind == TQSelectionController::Kind_OutputGroups ||
             d->selectionKind == TQSelectionController::Kind_Outputs)
        ui->tabWidget_2->setCurrentIndex(1);
}

// False until Init has created the toolbar controller, so ask only after Init.
bool TQMainWindow::GetInitialFullScreenState() const
{
    return toolbarController && toolbarController->GetGlobalFullScreen();
}

void TQMainWindow::EngineIsLaunched()
{
    ui->samplingEditorWidget->EngineIsLaunched();
    ui->outputEditorWidget->EngineIsLaunched();
}

void TQMainWindow::SelectVirtualScreenOutput(unsigned int id)
{
    ui->OutputTree->SelectVirtualScreen(id);
}

void TQMainWindow::SelectOutputGroup(unsigned int id)
{
    ui->OutputTree->SelectVirtualScreen(id);
}

void TQMainWindow::ClearItemSelection()
{
    ui->OutputTree->ClearSelection();
}

// Looks for the group in the tree first and selects its row. If the tree offers none, or the row
// cannot be selected, the group is handed to the selection controller directly. In both cases 0
// stands for no group found.
void TQMainWindow::SelectFirstOutputGroup()
{
    ClearItemSelection();
    if (!outputManager || !selectionController)
        return;
    // The window opens on the first group of the tree that shows on a display of its own (the group
    // under the interface is switched off), else on the first group of the tree.
    unsigned int first = 0;
    for (int i = 0; i < ui->OutputTree->topLevelItemCount(); ++i)
    {
        // The cast is unchecked, so the top-level rows of the tree must be TQItemWidget objects.
        // Rows whose id names no group, or a removed one, are skipped just below.
        const unsigned int id = static_cast<TQItemWidget*>(ui->OutputTree->topLevelItem(i))->GetId();
        TQ::TQOutputGroup* group = outputManager->GetOutputGroup(id);
        if (!group || group->IsRemoved())
            continue;
        // The first usable group is taken whatever its state, and gives way once, to the first
        // enabled one. With groups 4 (disabled), 7 (enabled) and 9 (enabled), first becomes 4,
        // then 7, and stays 7 because 7 is already enabled. Since first was looked up successfully
        // on an earlier turn, the second lookup is used without a null check.
        if (!first || (group->GetDisplayInfo().enabled &&
                       !outputManager->GetOutputGroup(first)->GetDisplayInfo().enabled))
            first = id;
    }
    // Selecting the row hands the group to the selection, as a click in the tree does.
    if (first && ui->OutputTree->SelectItem(first))
        return;
    // Has an effect only when the tree gave no group at all. If the tree named one but could not
    // select its row, first is already set, the loop changes nothing, and that same group is used
    // below.
    for (const auto& [id, group] : outputManager->GetOutputGroups())
        if (!first && !group->IsRemoved())
            first = id;
    if (first)
    {
        // Builds the one-item list that a selected group row would stand for, so the selection
        // controller takes the same entry point whether or not the tree took part.
        ItemIDInfo item;
        item.itemID = first;
        item.itemType = ItemType_OutputGroup;
        std::list<ItemIDInfo> items{item};
        selectionController->TreeSelectionChanged(items);
    }
}

void TQMainWindow::SelectTreeItemAbove(unsigned int id)
{
    ui->OutputTree->SelectTreeItemAbove(id);
}

unsigned int TQMainWindow::GetTreeItemAbove(unsigned int id) const
{
    return ui->OutputTree->GetTreeItemAbove(id);
}

void TQMainWindow::ReloadMasksOfSelectedVirtualScreens()
{
    if (application)
        application->ReloadMasksOfSelectedVirtualScreens();
}

// Group in which a new surface is created. A selected group 5 gives 5, and surface 12 inside group
// 5 also gives 5, through its parentID. Two items count only as an output followed by a sampling,
// and give the output's group. Anything else, three items for example, gives 0, which the create
// methods take as nothing to do.
unsigned int TQMainWindow::GetCurrentGroupID() const
{
    if (!selectionController)
        return 0;
    const std::list<ItemIDInfo> items = selectionController->GetSelectedItems();
    if (items.size() == 1)
        return items.front().itemType != ItemType_OutputGroup ? items.front().parentID : items.front().itemID;
    if (items.size() == 2 && items.front().itemType == ItemType_VirtualScreenOutput &&
        items.back().itemType == ItemType_VirtualScreenSampling)
        return items.front().parentID;
    return 0;
}

// This and the getters after it return the form's own actions and not copies. A menu that shows
// one of them triggers the handler connected in DoConnect, and enabling or disabling it there
// affects it wherever it appears. The caller must not delete them.
QAction* TQMainWindow::GetCreateVSAction() const
{
    return ui->actionCreate_Virtual_Screen;
}
QAction* TQMainWindow::GetDeleteSelectionAction() const
{
    return ui->actionDeleteSelection;
}
QAction* TQMainWindow::GetShowAllAction() const
{
    return ui->actionShow_All_Surfaces;
}
QAction* TQMainWindow::GetHideAllOtherAction() const
{
    return ui->actionHide_Other_Surfaces;
}
QAction* TQMainWindow::GetDeleteEmptyOutputAction() const
{
    return ui->actionDelete_Empty_Output;
}
QAction* TQMainWindow::GetVSBringForwardsAction() const
{
    return ui->actionBring_Surface_Forwards;
}
QAction* TQMainWindow::GetVSSendBackwardsAction() const
{
    return ui->actionSend_Surface_Backwards;
}
QAction* TQMainWindow::GetVSBringTopAction() const
{
    return ui->actionBring_Surface_Top;
}
QAction* TQMainWindow::GetVSSendBottomAction() const
{
    return ui->actionSend_Surface_Bottom;
}
QAction* TQMainWindow::GetDuplicateSurfaceAction() const
{
    return ui->actionDuplicate_Surface;
}
QAction* TQMainWindow::GetMergeGroupsAction() const
{
    return ui->actionMergeGroups;
}
QAction* TQMainWindow::GetUnmergeGroupsAction() const
{
    return ui->actionUnmergeGroups;
}
QAction* TQMainWindow::getCopyFromOutput() const
{
    return ui->actionCopyFromOutput;
}
QAction* TQMainWindow::getCopyFromSampling() const
{
    return ui->actionCopyFromSampling;
}

namespace
{
// The first selected item naming a virtual screen (either side) of an existing group.
TQ::TQVirtualScreen* firstSelectedScreen(TQ::TQOutputManager* manager, TQSelectionController* selection)
{
    if (!manager || !selection)
        return nullptr;
    // An item whose group or surface cannot be found is passed over and does not end the search,
    // so group rows or outdated ids at the front of the selection do no harm.
    for (const ItemIDInfo& item : selection->GetSelectedItems())
        if (TQ::TQOutputGroup* group = manager->GetOutputGroup(item.parentID))
            if (TQ::TQVirtualScreen* vs = group->GetVirtualScreen(item.itemID))
                return vs;
    return nullptr;
}
} // namespace

// Returns the action that would change the present state: Hide for a visible surface, Show for a
// hidden one. In a mixed selection the first surface found decides, and with no surface at all the
// answer is Hide.
QAction* TQMainWindow::GetVisibleSurfaceAction() const
{
    TQ::TQVirtualScreen* vs = firstSelectedScreen(outputManager, selectionController);
    return !vs || vs->IsVisible() ? ui->actionHide_Surface : ui->actionShow_Surface;
}

// Works like GetVisibleSurfaceAction, for the lock: Unlock if the first surface found is locked,
// otherwise Lock, also when no surface is selected.
QAction* TQMainWindow::GetLockedSurfaceAction() const
{
    TQ::TQVirtualScreen* vs = firstSelectedScreen(outputManager, selectionController);
    return vs && vs->IsLocked() ? ui->actionUnlock_Surface : ui->actionLock_Surface;
}

// Each editor controller has a flag of its own, so both are written together to keep the editors
// behaving alike. Before Init neither exists and the call has no effect.
void TQMainWindow::SetSnapEnabled(bool on)
{
    if (samplingEditorController)
        samplingEditorController->snapEnabled = on;
    if (outputEditorController)
        outputEditorController->snapEnabled = on;
}

void TQMainWindow::setLinkSurfaces(bool on)
{
    if (samplingEditorController)
        samplingEditorController->linkSurfaces = on;
    if (outputEditorController)
        outputEditorController->linkSurfaces = on;
}

void TQMainWindow::ShowBrowser(bool show)
{
    ui->OutputBrowser->setVisible(show);
}

void TQMainWindow::ShowInfos(bool show)
{
    ui->infosPannel->setVisible(show);
}

// With a height of 600, showing asks for 290 and 290; QSplitter shares out the rest by weight, so
// the panes come out even. Hiding asks for 0 and 600, which gives the second pane the room.
void TQMainWindow::ShowCropZone(bool show)
{
    ui->topSplitterFrame->setVisible(show);
    const int h = ui->splitterEditors->height();
    if (show)
        ui->splitterEditors->setSizes({h / 2 - 10, h / 2 - 10});
    else
        ui->splitterEditors->setSizes({0, h});
    ui->tabWidget->setCurrentWidget(ui->SurfacesTab);
}

// The bool is ignored and the action's own state is read, so the action stays the single source of
// the wanted mode. Returns at once while fullscreenGuard is up, that is, when the change came from
// the engine's report and not from the user.
void TQMainWindow::ToggleFullscreen(bool)
{
    if (fullscreenGuard || !application)
        return;
    application->LaunchEngine(ui->actionGo_Fullscreen->isChecked() ? TQ::EENGINEADAPTERMODE_FULLSCREEN
                                                                   : TQ::EENGINEADAPTERMODE_PREVIEW);
}

// Flips the state held by the output manager and needs no check mark on the action. The toggles
// below come in two forms: some flip the manager's value like this one, others copy the check mark
// of their action.
void TQMainWindow::BlackOut()
{
    if (outputManager)
        outputManager->SetForceToBlack(!outputManager->IsForceToBlack());
}

// QAction changes its check mark before it emits triggered, so isChecked already gives the new
// state here. The grid, flashing and lines toggles depend on the same order.
void TQMainWindow::WireFrame()
{
    if (outputManager)
        outputManager->SetWireFrame(ui->actionWireframe->isChecked());
}

void TQMainWindow::ToggleFullscreenGrid()
{
    if (outputManager)
        outputManager->SetCheckerOverlay(ui->actionToggle_Fullscreen_Grid->isChecked());
}

void TQMainWindow::ToggleFullscreenFlashing()
{
    if (outputManager)
        outputManager->SetFullScreenSelection(ui->actionToggle_Fullscreen_Flashing->isChecked());
}

void TQMainWindow::ToggleVirtualScreenNames()
{
    if (outputManager)
        outputManager->ShowVirtualScreenNames(!outputManager->AreVirtualScreenNamesShown());
}

void TQMainWindow::ToggleFullscreenEditing()
{
    if (outputManager)
        outputManager->SetFullScreenEditing(ui->actionToggle_Fullscreen_Lines->isChecked());
}

void TQMainWindow::ToggleFullscreenCursor()
{
    if (outputManager)
        outputManager->SetFullScreenMouse(!outputManager->IsFullScreenMouse());
}

// What it flips is the crop mode of the sampling editing, and SelectAllControlPoints reads that
// mode to decide which surface it works on.
void TQMainWindow::ToggleManualMode()
{
    if (outputManager)
        outputManager->SetSamplingEditingCropMode(!outputManager->IsSamplingEditingCropModeEnabled());
}

void TQMainWindow::ToggleDebugHUD()
{
    if (application)
        application->SetDebugHUD(!application->IsDebugHUDEnabled());
}

void TQMainWindow::ToggleIdentifierWidgets()
{
    if (monitorIdentifierController)
        monitorIdentifierController->ShowMonitorIdentifiers();
}

void TQMainWindow::RelocateWindowOnMouseCursor()
{
    if (application)
        application->RepositionMainWindowToWhereMouseCursorIs();
}

// Enlarges the editor that has the keyboard focus to the whole splitter, or gives the other pane
// its room back. No flag is kept: a size of 0 in the other pane means it is collapsed now. With
// {300, 500} and the sampling editor focused, the first call saves {300, 500} and leaves pane 0
// with 800; the next finds b at 0 and restores 300 and 500. With the focus elsewhere nothing
// happens.
void TQMainWindow::ToggleMaximizeCurrentEditor()
{
    QSplitter* splitter = ui->splitterEditors;
    QList<int> sizes = splitter->sizes();
    if (sizes.size() != 2)
        return;
    int a = sizes[0], b = sizes[1];
    // The panes are not collapsible, so that a drag of the handle never loses one: a pane given no
    // room would keep its minimum height (most of the window's). It may collapse for the toggle
    // only, and is not collapsible again once the toggle gives its room back.
    auto collapse = [&](int pane, QList<int> collapsed)
    {
        // a and b are captured by reference, so the correction made just before the call is what
        // gets saved. The pane must be made collapsible before setSizes, or the splitter would
        // hold it at its minimum height.
        savedSplitterSizes = {a, b};
        splitter->setCollapsible(pane, true);
        splitter->setSizes(collapsed);
    };
    auto restore = [&]
    {
        // The sizes come back first and the panes are made non-collapsible afterwards, so the pane
        // already has room again when collapsing is forbidden.
        splitter->setSizes(savedSplitterSizes);
        splitter->setCollapsible(0, false);
        splitter->setCollapsible(1, false);
    };
    if (ui->samplingEditorWidget->hasFocus())
    {
        if (b != 0)
        {
            // Keeps a pane of size 0 out of the saved sizes. With {0, 800} the saved pair becomes
            // {800, 800}, and a later restore gives two halves instead of bringing back an empty
            // pane. The other branch does the same for b.
            if (a == 0)
                a = b;
            // {1, 0} are weights and not pixels: the splitter hands its whole length to the pane
            // with the 1.
            collapse(1, {1, 0});
        }
        else
            restore();
    }
    else if (ui->outputEditorWidget->hasFocus())
    {
        if (a != 0)
        {
            if (b == 0)
                b = a;
            collapse(0, {0, 1});
        }
        else
            restore();
    }
}

void TQMainWindow::OnDisplayTopLeftCoordinates(bool on)
{
    if (virtualScreenOutputInspectorController)
        virtualScreenOutputInspectorController->DisplayTopLeftCoordinates(on);
    if (samplingInspectorController)
        samplingInspectorController->DisplayTopLeftCoordinates(on);
}

void TQMainWindow::OnAbout()
{
    TQAboutDialog dialog(this);
    dialog.Launch();
}

// Goes through closeEvent like the window's close button, so quitting from the menu also saves
// first and can still be cancelled.
void TQMainWindow::OnQuit()
{
    close();
}

// Nothing is touched until the user confirms. The engine is then started in preview whatever the
// fullscreen action says, unlike OnImportMapping, which follows that action.
void TQMainWindow::OnNewMapping()
{
    if (QMessageBox::warning(this, "New Mapping", "Please note that all your changes will be lost.",
                             QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The selection and the undo commands refer to surfaces of the mapping about to be replaced,
    // so both are emptied while those surfaces still exist.
    ClearItemSelection();
    TQUndoService::Instance()->ClearStack();
    if (!application)
        return;
    application->StopEngine();
    application->LaunchEngine(TQ::EENGINEADAPTERMODE_PREVIEW);
    // Copied or cut items of the old mapping can no longer be pasted.
    TQDrag::RenewDocumentToken();
    application->NewMapping();
    application->LaunchEngine(TQ::EENGINEADAPTERMODE_PREVIEW);
}

void TQMainWindow::OnSaveMapping()
{
    saveMapping();
}

// Works on the manager directly and pushes no command, so this method adds no undo step. The id
// returned by the creation is what the two following calls use to reach the new group.
void TQMainWindow::CreateOutputGroup()
{
    if (!outputManager)
        return;
    const unsigned int id = outputManager->CreateNewOutputGroup(true, false);
    outputManager->SetOutputGroupResolution(id, 800, 600, true, 0);
    outputManager->SetOutputGroupName(id, "Output Group");
}

void TQMainWindow::CreateDraftOutput()
{
    if (!outputManager)
        return;
    ui->OutputTree->SelectVirtualScreen(outputManager->CreateDraftOutput());
}

// Takes the group of the current selection and, if there is none (0), the group shown in the
// output editor. With neither, nothing is selected.
void TQMainWindow::SelectAll()
{
    if (!selectionController)
        return;
    unsigned int group = selectionController->GetCurrentOutputGroup();
    if (!group && outputManager && outputManager->GetOutputEditor() &&
        outputManager->GetOutputEditor()->GetCurrentOutputGroup())
        group = outputManager->GetOutputEditor()->GetCurrentOutputGroup()->GetId();
    if (group)
        selectionController->SelectAllVirtualScreens(group);
}

// The commands below push undoable edits, built on the undo service with the surface and group
// commands; until those exist they do nothing.
void TQMainWindow::ShowPreferencesDialog()
{
    // Built on first use and kept, so InitialInit runs once while Launch runs at each request.
    if (!preferencesDialog)
    {
        preferencesDialog = new TQPreferencesDialog(this, application);
        preferencesDialog->InitialInit(outputManager, preferences);
    }
    preferencesDialog->Launch();
}
void TQMainWindow::OnExportMapping()
{
    QString file =
        QFileDialog::getSaveFileName(nullptr, tr("Save File"), QString(), tr("Mapping files (*.tqp)"));
    // An empty name means the user cancelled the dialog, which is no error and gives no message.
    if (file.isEmpty() || !application)
        return;
    // The ending is compared without regard to case: show becomes show.tqp, while show.TQP stays
    // as typed.
    if (!file.endsWith(".tqp", Qt::CaseInsensitive))
        file += ".tqp";
    TQ::Path archive(file.toStdWString());
    if (!application->ExportMapping(archive))
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"Error : the mapping could not be exported");
        QMessageBox::warning(nullptr, tr("Export"), tr("Error : the mapping could not be exported"));
    }
}

void TQMainWindow::OnImportMapping()
{
    const QString file =
        QFileDialog::getOpenFileName(nullptr, tr("Open File"), QDir::homePath(), tr("Mapping files (*.tqp)"));
    if (file.isEmpty() || !application)
        return;
    // The selection and the undo stack refer to the present mapping, so they are emptied before it
    // is replaced, and the engine is stopped for the time of the import.
    ClearItemSelection();
    TQUndoService::Instance()->ClearStack();
    application->StopEngine();
    TQ::Path archive(file.toStdWString());
    // The result is kept and reported only after the engine has been relaunched. The engine thus
    // runs again after a failed import too, and does not wait for the user to close the message.
    const bool imported = application->ImportMapping(archive);
    application->LaunchEngine(ui->actionGo_Fullscreen->isChecked() ? TQ::EENGINEADAPTERMODE_FULLSCREEN
                                                                   : TQ::EENGINEADAPTERMODE_PREVIEW);
    if (!imported)
        QMessageBox::warning(nullptr, tr("Import"), tr("Error : the mapping could not be loaded"));
}
void TQMainWindow::ExportSelectedOutputToOBJ()
{
    // Exports the group shown in the output editor, which need not be the one selected in the
    // tree.
    TQ::TQOutputEditor* editor = outputManager ? outputManager->GetOutputEditor() : nullptr;
    TQ::TQOutputGroup* group = editor ? editor->GetCurrentOutputGroup() : nullptr;
    if (!group)
        return;
    const QString name = QFileDialog::getSaveFileName(this, tr("Export Output"), QDir::currentPath(),
                                                      tr("Wavefront OBJ (*.OBJ)"));
    // The dialog may have run the event loop: the group is looked up again.
    group = editor->GetCurrentOutputGroup();
    if (name.isNull() || !group)
        return;
    TQVirtualScreenOutputExporter::TQVirtualScreenOutputExporterOptions options;
    options.flipV = false;
    options.aspectCorrection = true;
    if (!TQVirtualScreenOutputExporter::Export(TQ::Path(name.toStdWString()), *group, options))
        QMessageBox::warning(this, "Export Output", "The file " + name + " could not be written.");
}
// Despite its name it sets the pattern on the groups of the whole manager, whatever is selected:
// the image first, then the mode that uses it.
void TQMainWindow::SetGroupOutputTestPattern()
{
    if (!outputManager || !maskSourcePool)
        return;
    for (const auto& [id, group] : outputManager->GetOutputGroups())
    {
        group->SetGroupOutputTestScreenSource(maskSourcePool->LoadSourceImage(L":/data/testoutput.png"));
        group->SetGroupOutputTestScreenMode(TQ::EGROUPTESTPATTERNMODE_IMAGE);
    }
}
// Copies the geometry between the two sides of every selected surface, in selection order: from the
// output side to the sampling side (fromOutput) or back; one undo step.
namespace
{
void copySelectedGeometry(bool fromOutput, TQ::TQOutputManager* manager, TQSelectionController* selection,
                          TQSamplingInspectorController* inspector)
{
    if (!manager || !selection || !inspector)
        return;
    // In a pair the source comes first and the target second. The explicit template arguments of
    // make_pair below turn both pointers into base class pointers, so that the two branches of the
    // conditional have one type; without them the branches would be different pair types and would
    // not compile.
    std::list<std::pair<TQ::TQVirtualScreen*, TQ::TQVirtualScreen*>> pairs;
    for (const ItemIDInfo& item : selection->GetSelectedItems())
        if (TQ::TQOutputGroup* group = manager->GetOutputGroup(item.parentID))
            if (TQ::TQVirtualScreenOutput* output = group->GetVirtualScreenOutput(item.itemID))
                if (TQ::TQVirtualScreenSampling* sampling = output->GetSamplingVirtualScreen())
                    pairs.emplace_back(
                        fromOutput
                            ? std::make_pair<TQ::TQVirtualScreen*, TQ::TQVirtualScreen*>(output, sampling)
                            : std::make_pair<TQ::TQVirtualScreen*, TQ::TQVirtualScreen*>(sampling, output));
    inspector->copyGeometry(pairs);
    // The boxes drawn around a multiple selection depend on the surfaces' geometry, which the copy
    // may just have changed.
    selection->RecalcMultiSelectionBoxes();
}
} // namespace

void TQMainWindow::CopyFromOutput()
{
    copySelectedGeometry(true, outputManager, selectionController, samplingInspectorController);
}

void TQMainWindow::CopyFromSampling()
{
    copySelectedGeometry(false, outputManager, selectionController, samplingInspectorController);
}
// Works within the output editor's current group. With surfaces 3, 4 and 5 and only 4 selected, 3
// and 5 are hidden and 4 is shown, even if it was hidden before. An empty selection returns early,
// as it would otherwise hide the whole group. Removed surfaces can still be in the map and are
// left as they are.
void TQMainWindow::OnHide_Other_Surfaces()
{
    const auto selected = selectionController ? selectionController->GetSelectedVirtualScreenOutputsInfo()
                                              : std::map<unsigned int, ItemIDInfo>();
    TQ::TQOutputEditor* editor = outputManager ? outputManager->GetOutputEditor() : nullptr;
    TQ::TQOutputGroup* group = editor ? editor->GetCurrentOutputGroup() : nullptr;
    if (selected.empty() || !group)
        return;
    for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
        if (!vs->IsRemoved())
            vs->SetVisible(selected.count(id) != 0, true);
}

// A selected group takes precedence over the one in the output editor. If the selected id no
// longer names a group the result is null, without falling back on the editor, so callers test for
// null.
TQ::TQOutputGroup* TQMainWindow::selectedOrEditorGroup() const
{
    if (!outputManager)
        return nullptr;
    const unsigned int selected = selectionController ? selectionController->GetCurrentOutputGroup() : 0;
    if (selected != 0)
        return outputManager->GetOutputGroup(selected);
    TQ::TQOutputEditor* editor = outputManager->GetOutputEditor();
    return editor ? editor->GetCurrentOutputGroup() : nullptr;
}

// Also reaches surfaces that are not selected, and sets them directly without an undo command.
void TQMainWindow::OnShow_All_Surfaces()
{
    if (TQ::TQOutputGroup* group = selectedOrEditorGroup())
        for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
            if (!vs->IsRemoved())
                vs->SetVisible(true, true);
}

void TQMainWindow::UnLock_All_Surfaces()
{
    if (TQ::TQOutputGroup* group = selectedOrEditorGroup())
        for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
            if (!vs->IsRemoved())
                vs->SetLocked(false, true);
}

// Applies to the selected surfaces of either side; items that lead to no group or no surface, such
// as a group row without a parent group, are skipped. The selection boxes are recalculated once
// after the loop and not for each surface.
void TQMainWindow::SetVSVisible(bool visible)
{
    if (!selectionController || !outputManager)
        return;
    for (const ItemIDInfo& item : selectionController->GetSelectedItems())
        if (TQ::TQOutputGroup* group = outputManager->GetOutputGroup(item.parentID))
            if (TQ::TQVirtualScreen* vs = group->GetVirtualScreen(item.itemID))
                vs->SetVisible(visible, true);
    selectionController->RecalcMultiSelectionBoxes();
}

// Same walk over the selection as SetVSVisible, setting the lock instead. Neither of the two
// pushes an undo command.
void TQMainWindow::SetVSLocked(bool locked)
{
    if (!selectionController || !outputManager)
        return;
    for (const ItemIDInfo& item : selectionController->GetSelectedItems())
        if (TQ::TQOutputGroup* group = outputManager->GetOutputGroup(item.parentID))
            if (TQ::TQVirtualScreen* vs = group->GetVirtualScreen(item.itemID))
                vs->SetLocked(locked, true);
    selectionController->RecalcMultiSelectionBoxes();
}
void TQMainWindow::OnVSHide()
{
    SetVSVisible(false);
}

void TQMainWindow::OnVSShow()
{
    SetVSVisible(true);
}

void TQMainWindow::OnVSLock()
{
    SetVSLocked(true);
}

void TQMainWindow::OnVSUnlock()
{
    SetVSLocked(false);
}

// Asks the application if there is one, otherwise counts on the output manager. With neither, the
// answer is false and no limit is applied.
bool TQMainWindow::IsMaxNbOfVirtualScreensReached()
{
    if (application)
        return application->IsMaxNbOfVirtualScreensReached();
    return outputManager && TQApplication::IsSurfaceCountOverLimit(*outputManager);
}

// The limit is tested here before a command is built, so at the limit no undo step is pushed. A
// group id of 0 means the selection names no single group, and then nothing is created either.
void TQMainWindow::CreateVirtualScreenTriangle()
{
    if (IsMaxNbOfVirtualScreensReached())
        return;
    if (const unsigned int group = GetCurrentGroupID())
        TQUndoService::Instance()->Push(new CreateVirtualScreenCommand(
            CreateVirtualScreenCommand::Create, TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE, group, 0));
}

void TQMainWindow::CreateVirtualScreenRotRectangle()
{
    if (IsMaxNbOfVirtualScreensReached())
        return;
    if (const unsigned int group = GetCurrentGroupID())
        TQUndoService::Instance()->Push(new CreateVirtualScreenCommand(
            CreateVirtualScreenCommand::Create, TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, group, 0));
}

void TQMainWindow::CreateVirtualScreenRectangle()
{
    // The command applies the limit itself when it creates.
    if (const unsigned int group = GetCurrentGroupID())
        TQUndoService::Instance()->Push(new CreateVirtualScreenCommand(
            CreateVirtualScreenCommand::Create, TQ::EVIRTSCREENTGEOMTYPE_GRID, group, 0));
}

// Delete has two meanings. With the focus in the output editor and one output surface selected, it
// first tries to delete that surface's selected grid points. If deleteControlPoints finds none it
// returns false, and the surface itself is deleted as in the other cases.
void TQMainWindow::DeleteItemSelection()
{
    if (!selectionController)
        return;
    const std::list<ItemIDInfo> selected = selectionController->GetSelectedItems();
    if (selected.empty())
        return;
    // In the output editor, the selected points of the one selected warp grid go, not the surface.
    const auto outputs = selectionController->GetSelectedVirtualScreenOutputsInfo();
    if (ui->outputEditorWidget->hasFocus() && outputs.size() == 1)
    {
        ItemIDInfo item = outputs.begin()->second;
        if (deleteControlPoints(item))
            return;
    }
    // Only output-side items go into the command. Sampling items and group rows in the selection
    // are left out, so this action does not delete groups.
    std::list<ItemIDInfo> surfaces;
    for (const ItemIDInfo& item : selected)
        if (item.itemType == ItemType_VirtualScreenOutput)
            surfaces.push_back(item);
    TQUndoService::Instance()->Push(new DeleteVirtualScreenSetCommand(surfaces));
}

// Returns true only if it pushed a command. False means the item is no grid or has no selected
// point, and tells DeleteItemSelection to delete the surface instead.
bool TQMainWindow::deleteControlPoints(ItemIDInfo& item)
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(item.parentID) : nullptr;
    TQ::TQVirtualScreen* vs = group ? group->GetVirtualScreen(item.itemID) : nullptr;
    // The kind is tested before the cast, and the cast still checks the geometry's real type; any
    // miss along the way leaves grid null for the test below.
    auto* grid = vs && vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID
                     ? dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry())
                     : nullptr;
    if (!grid || !grid->GetGridObject() || !grid->GetGridObject()->AreThereAnyControlPointsSelected())
        return false;
    std::list<ItemControlPointInfo> points;
    TQ::SWGridObjectCoreData& core = grid->GetGridObject()->GetCoreData();
    int rows = 0, columns = 0;
    core.GetControlPointArraySize(rows, columns);
    // Visits the array row by row: 3 rows and 4 columns give 12 visits, from (0, 0) to (2, 3). A
    // missing point is skipped before its selected flag is read.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (TQ::SWControlPoint* point = core.GetControlPointPointer(r, c); point && point->selected)
            {
                ItemControlPointInfo info;
                // Row first, then column, in the same order as GetControlPointPointer takes them.
                info.gridIndex = GPU::Vector2DI(r, c);
                info.controlPoint = point;
                points.push_back(info);
            }
    auto* command =
        new VirtScreenGridModCommand(*outputManager, *selectionController, item,
                                     VirtScreenGridModCommand::EVSGRIDCOMMAND_DELETE_POINTS, false);
    // The points are set before the push, so the command is complete when the undo service takes
    // it over.
    command->setControlPointIndexes(points);
    TQUndoService::Instance()->Push(command);
    return true;
}

// The copies go to one group, that of the first selected item: the item itself if it is a group,
// otherwise its parent. If surface 12 of group 5 comes first, surfaces selected in other groups
// are duplicated into group 5 as well.
void TQMainWindow::OnVSDuplicate()
{
    if (!selectionController)
        return;
    const std::list<ItemIDInfo> selected = selectionController->GetSelectedItems();
    if (selected.empty())
        return;
    const ItemIDInfo& first = selected.front();
    const unsigned int target = first.itemType == ItemType_OutputGroup ? first.itemID : first.parentID;
    TQUndoService::Instance()->Push(new DuplicateVirtualScreenCommand(
        selectionController->GetSelectedVirtualScreenOutputsInfo(), target));
}

// Moves a single surface even if several are selected: the map is ordered by id, so it is the one
// with the lowest id. Position 0 is the bottom and n - 1 the front. With n = 5 and z = 2, a step
// of -1 gives 1, a step of 1 gives 3, kToBottom gives 0 and kToTop gives 4.
void TQMainWindow::moveSelectedSurfaceInOrder(int step)
{
    if (!selectionController || !outputManager)
        return;
    const auto surfaces = selectionController->GetSelectedVirtualScreenOutputsInfo();
    if (surfaces.empty())
        return;
    const ItemIDInfo& first = surfaces.begin()->second;
    TQ::TQOutputGroup* group = outputManager->GetOutputGroup(first.parentID);
    if (!group)
        return;
    const int z = group->GetVirtualScreenOutputZOrderIdx(first.itemID);
    const int n = static_cast<int>(group->GetVirtualScreenOutputs().size());
    int index = 0;
    switch (step)
    {
    case -1:
        // Held at 0, so a surface already at the bottom stays there: z = 0 would otherwise give
        // -1.
        index = std::max(z - 1, 0);
        break;
    case 1:
        // Clamped to the front-most position: one past it names no position of the drawing order.
        index = std::min(z + 1, n - 1);
        break;
    case kToBottom:
        index = 0;
        break;
    // kToTop has no case of its own and lands here, as would any other step value.
    default:
        index = n - 1;
        break;
    }
    // The command is given the old position as well as the new one, so it has what it needs to
    // move the surface back.
    TQUndoService::Instance()->Push(
        new MoveVirtualscreenOutputZOrderCommand(first.parentID, first.itemID, z, index));
}

void TQMainWindow::OnVSSendBackwards()
{
    moveSelectedSurfaceInOrder(-1);
}
void TQMainWindow::OnVSBringForwards()
{
    moveSelectedSurfaceInOrder(1);
}
void TQMainWindow::OnVSSendBottom()
{
    moveSelectedSurfaceInOrder(kToBottom);
}
void TQMainWindow::OnVSBringTop()
{
    moveSelectedSurfaceInOrder(kToTop);
}

// Fills two parallel lists: entry i of surfaceIds lies in the group at entry i of groupIds. Only
// output-side items are taken. The lists are appended to and not cleared, so callers pass empty
// ones.
void TQMainWindow::selectedSurfaceIds(std::vector<int>& groupIds, std::vector<int>& surfaceIds) const
{
    if (!selectionController)
        return;
    // The payload writes ids as signed 32-bit numbers.
    for (const ItemIDInfo& item : selectionController->GetSelectedItems())
        if (item.itemType == ItemType_VirtualScreenOutput)
        {
            groupIds.push_back(static_cast<int>(item.parentID));
            surfaceIds.push_back(static_cast<int>(item.itemID));
        }
}

// The types list is made as long as the list of surfaces, because the payload describes an item by
// the entries at the same position in its lists. The true marks the items as copies, which OnPaste
// reads back. The clipboard takes ownership of the data object, so it is not deleted here.
void TQMainWindow::OnCopy()
{
    std::vector<int> groups, surfaces;
    selectedSurfaceIds(groups, surfaces);
    std::vector<int> types(surfaces.size(), ItemType_VirtualScreenOutput);
    auto* data = new QMimeData();
    TQDrag::WriteMimeStruct(types, groups, surfaces, true, *data);
    QApplication::clipboard()->setMimeData(data);
}

// With no surface selected nothing is pushed, and the previous cut stays the last one. OnPaste
// later asks the last cut command which surfaces it still holds removed.
void TQMainWindow::OnCut()
{
    std::vector<int> groups, surfaces;
    selectedSurfaceIds(groups, surfaces);
    if (!surfaces.empty())
        TQUndoService::Instance()->Push(new CutVirtualScreenCommand(groups, surfaces), true);
}

// Copied surfaces are duplicated into the target group, cut ones are moved there. A clipboard
// without a payload that ReadMimeStruct accepts ends the paste quietly.
void TQMainWindow::OnPaste()
{
    // The data belongs to the clipboard: it is not deleted here and must not be used after the
    // clipboard is cleared at the end.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    std::vector<int> types, parents, items;
    std::vector<bool> copies;
    if (!data || !TQDrag::ReadMimeStruct(*data, types, parents, items, copies))
        return;
    // Same choice as in OnVSDuplicate, the group of the first selected item, but with an empty
    // selection the output editor's current group is used. It stays 0 when there is neither.
    unsigned int target = 0;
    const std::list<ItemIDInfo> selected =
        selectionController ? selectionController->GetSelectedItems() : std::list<ItemIDInfo>();
    if (!selected.empty())
        target = selected.front().itemType == ItemType_OutputGroup ? selected.front().itemID
                                                                   : selected.front().parentID;
    else if (outputManager && outputManager->GetOutputEditor() &&
             outputManager->GetOutputEditor()->GetCurrentOutputGroup())
        target = outputManager->GetOutputEditor()->GetCurrentOutputGroup()->GetId();
    // The first flag decides for the whole payload, and a payload without flags counts as a copy,
    // the case that takes nothing out of its group.
    const bool copy = copies.empty() || copies.front();
    // A move pastes only surfaces that this process's last cut holds removed: a payload naming other
    // surfaces must not take live ones out of their groups.
    auto* cut = dynamic_cast<CutVirtualScreenCommand*>(TQUndoService::Instance()->GetLastCut());
    // Keyed by surface id, and emplace keeps the first entry, so a surface listed twice is pasted
    // once. For a move of 12 and 13 where the last cut holds only 12 removed, only 12 gets in.
    std::map<unsigned int, ItemIDInfo> surfaces;
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i] == ItemType_VirtualScreenOutput &&
            (copy || (cut && cut->HoldsRemoved(static_cast<unsigned int>(parents[i]),
                                               static_cast<unsigned int>(items[i])))))
        {
            ItemIDInfo item;
            // Undoes the signed conversion made when the payload was written: an id of 4294967295
            // travels as -1 and comes back as 4294967295.
            item.itemID = static_cast<unsigned int>(items[i]);
            item.parentID = static_cast<unsigned int>(parents[i]);
            item.itemType = ItemType_VirtualScreenOutput;
            surfaces.emplace(item.itemID, item);
        }
    // A copy leaves the clipboard as it is, so it can be pasted again, unlike the move below.
    if (copy)
    {
        TQUndoService::Instance()->Push(new DuplicateVirtualScreenCommand(surfaces, target));
        return;
    }
    // When no surface passed the check, no command is pushed and the clipboard keeps its content.
    if (surfaces.empty())
        return;
    TQUndoService::Instance()->Push(new MoveVirtualScreenOutputCommand(surfaces, target));
    // Cut surfaces are pasted once.
    QApplication::clipboard()->clear();
}

// Acts on exactly one selected group; with none or several it does nothing. The command also
// receives the output tree.
void TQMainWindow::OnDeleteEmptyOutput()
{
    if (!selectionController)
        return;
    const std::list<unsigned int> groups = selectionController->GetSelectedOutputGroups();
    if (groups.size() == 1)
        TQUndoService::Instance()->Push(new DeleteEmptyOutputGroupCommand(groups.front(), ui->OutputTree));
}

// Selects the points of one grid. The result has to be a single surface of grid kind, so a
// selection of several surfaces, or focus outside both editors, leaves things unchanged.
void TQMainWindow::SelectAllControlPoints()
{
    if (!selectionController || !outputManager || selectionController->GetSelectedItems().empty())
        return;
    // The editor with the keyboard focus says which side's grid the user means.
    std::vector<TQ::TQVirtualScreen*> screens;
    // The map key is the surface id and the item supplies its group. Ids that no longer lead to a
    // surface are dropped, so the count tested further down covers only surfaces that exist.
    auto add = [&](const std::map<unsigned int, ItemIDInfo>& items)
    {
        for (const auto& [id, item] : items)
            if (TQ::TQOutputGroup* group = outputManager->GetOutputGroup(item.parentID))
                if (TQ::TQVirtualScreen* vs = group->GetVirtualScreen(id))
                    screens.push_back(vs);
    };
    if (ui->outputEditorWidget->hasFocus())
        add(selectionController->GetSelectedVirtualScreenOutputsInfo());
    else if (ui->samplingEditorWidget->hasFocus())
    {
        TQ::TQSamplingEditor* editor = outputManager->GetSamplingEditor();
        // In crop mode the sampling editor works on its own current surface, which is used here in
        // place of the selected ones.
        if (outputManager->IsSamplingEditingCropModeEnabled())
        {
            if (editor && editor->GetCurrentVirtualScreenSampling())
                screens.push_back(editor->GetCurrentVirtualScreenSampling());
        }
        else
            add(selectionController->GetSelectedVirtualScreenSamplingInfo());
    }
    if (screens.size() != 1 || screens.front()->GetKind() != TQ::EVIRTSCREENTGEOMTYPE_GRID)
        return;
    auto* grid = dynamic_cast<TQ::TQGeometryGrid*>(screens.front()->GetGeometry());
    if (!grid || !grid->GetGridObject())
        return;
    // Marking the points and announcing it are two calls: the first changes the grid object, the
    // second goes through the geometry that owns it, so the order matters.
    grid->GetGridObject()->SelectAllControlPoints();
    grid->SendControlPointSelectionUpdate();
}

// Needs one selected item whose id really names a group; the tree controller then does the work.
void TQMainWindow::OnUnmergeGroups()
{
    if (!selectionController || !outputManager || selectionController->GetSelectionKind() != 2)
        return;
    const std::list<ItemIDInfo> selected = selectionController->GetSelectedItems();
    if (selected.size() == 1 && outputManager->GetOutputGroup(selected.front().itemID) &&
        outputTreeController)
        outputTreeController->UnmergeOutputGroups(selected.front().itemID);
}

// The first selected group is the one the others are merged into, so the order of selection
// matters. Selecting 5, 8 and 9 passes 8 and 9 as the groups to merge and 5 as the target.
void TQMainWindow::OnMergeGroups()
{
    if (!selectionController || !outputManager || selectionController->GetSelectionKind() != 2)
        return;
    const std::list<ItemIDInfo> selected = selectionController->GetSelectedItems();
    if (selected.size() < 2 || !outputManager->GetOutputGroup(selected.front().itemID))
        return;
    std::list<unsigned int> groups;
    // Starting at the second item is possible because fewer than two items have already returned.
    // It keeps the target out of the list, so it is not merged into itself.
    for (auto it = std::next(selected.begin()); it != selected.end(); ++it)
        groups.push_back(it->itemID);
    if (outputTreeController)
        outputTreeController->MergeOutputGroups(groups, selected.front().itemID);
}
