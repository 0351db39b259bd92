#pragma once

#include "LibBase/Framework/Notifications/T_CallbackObserver.h"
#include "UI/ItemIDInfo.h"

#include <QList>
#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QTimer;
class ScreenArrangementController;
class TQApplication;
class TQDisplaySelectionController;
class TQMonitorIdentifierController;
class TQOutputEditorController;
class TQOutputInspectorController;
class TQOutputTreeController;
class TQPreferences;
class TQPreferencesDialog;
class TQSamplingEditorController;
class TQSamplingInspectorController;
class TQSelectionController;
class TQSourceListController;
class TQToolbarController;
class TQVirtualScreenOutputInspectorController;
class Ui_TQMainWindow;
namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQInputSourcePool;
class TQMaskSourcePool;
class TQOutputGroup;
class TQOutputManager;
} // namespace TQ

// Tessaplanar's one main window: owns the form and every editor and panel controller, wires the
// form's actions and buttons, shows the undo stack as Undo and Redo, and saves the working folder's
// mapping every 30 seconds and on close. Qt main thread.
class TQMainWindow : public QMainWindow, public TQ::T_CallbackObserver<TQMainWindow>
{
public:
    TQMainWindow(QWidget* parent, TQApplication* application);
    ~TQMainWindow() override;

    void Init(TQ::TQOutputManager* outputManager, TQ::TQInputSourcePool* inputSourcePool,
              TQ::TQMaskSourcePool* maskSourcePool, TQPreferences* preferences,
              TQMonitorIdentifierController* monitorIdentifierController);
    void DoConnect();
    // Saves the mapping (once it was read at start) and the settings; false when the mapping
    // could not be saved. `tell`: as in WriteSettings.
    bool SaveMappingBeforeQuitting(bool tell = true);
    void ReadSettings();
    // False when the settings store could not be written; that is logged and, with `tell`, shown
    // (not when nobody is there to answer, as at a termination request).
    bool WriteSettings(bool tell = true);

    void EngineAdapterNotification(TQ::Observable&, TQ::ObservableData* data);
    void ItemSelectionChanged(TQ::Observable&, TQ::ObservableData* data);
    bool GetInitialFullScreenState() const;
    void EngineIsLaunched();

    void SelectVirtualScreenOutput(unsigned int id);
    void SelectOutputGroup(unsigned int id);
    void ClearItemSelection();
    void SelectFirstOutputGroup();
    void SelectTreeItemAbove(unsigned int id);
    unsigned int GetTreeItemAbove(unsigned int id) const;
    void ReloadMasksOfSelectedVirtualScreens();
    unsigned int GetCurrentGroupID() const;
    // True past the surface limit, after the warning has been shown.
    bool IsMaxNbOfVirtualScreensReached();

    QAction* GetCreateVSAction() const;
    QAction* GetDeleteSelectionAction() const;
    QAction* GetShowAllAction() const;
    QAction* GetHideAllOtherAction() const;
    QAction* GetDeleteEmptyOutputAction() const;
    QAction* GetVSBringForwardsAction() const;
    QAction* GetVSSendBackwardsAction() const;
    QAction* GetVSBringTopAction() const;
    QAction* GetVSSendBottomAction() const;
    QAction* GetDuplicateSurfaceAction() const;
    QAction* GetMergeGroupsAction() const;
    QAction* GetUnmergeGroupsAction() const;
    QAction* getCopyFromOutput() const;
    QAction* getCopyFromSampling() const;
    QAction* GetVisibleSurfaceAction() const;
    QAction* GetLockedSurfaceAction() const;

    void SetSnapEnabled(bool on);
    void setLinkSurfaces(bool on);

    // The window's slots (connected in DoConnect).
    void ShowBrowser(bool show);
    void ShowInfos(bool show);
    void ShowCropZone(bool show);
    void ToggleSnap(bool on) { SetSnapEnabled(on); }
    void toggleLink(bool on) { setLinkSurfaces(on); }
    void ToggleFullscreen(bool);
    void BlackOut();
    void WireFrame();
    void ToggleFullscreenGrid();
    void ToggleFullscreenFlashing();
    void ToggleVirtualScreenNames();
    void ToggleFullscreenEditing();
    void ToggleFullscreenCursor();
    void ToggleManualMode();
    void ToggleDebugHUD();
    void ToggleIdentifierWidgets();
    void RelocateWindowOnMouseCursor();
    void ToggleMaximizeCurrentEditor();
    void OnDisplayTopLeftCoordinates(bool on);
    void OnAbout();
    void ShowPreferencesDialog();
    void OnQuit();
    void OnNewMapping();
    void OnSaveMapping();
    void OnExportMapping();
    void OnImportMapping();
    void OnCopy();
    void OnCut();
    void OnPaste();
    void DeleteItemSelection();
    void SelectAll();
    void SelectAllControlPoints();
    void ExportSelectedOutputToOBJ();
    void SetGroupOutputTestPattern();
    void CreateOutputGroup();
    void CreateDraftOutput();
    void CreateVirtualScreenTriangle();
    void CreateVirtualScreenRotRectangle();
    void CreateVirtualScreenRectangle();
    void CopyFromOutput();
    void CopyFromSampling();
    void OnHide_Other_Surfaces();
    void OnShow_All_Surfaces();
    void UnLock_All_Surfaces();
    void OnDeleteEmptyOutput();
    void OnVSBringForwards();
    void OnVSSendBackwards();
    void OnVSBringTop();
    void OnVSSendBottom();
    void OnVSHide();
    void OnVSShow();
    void OnVSLock();
    void OnVSUnlock();
    void OnVSDuplicate();
    void OnMergeGroups();
    void OnUnmergeGroups();

    Ui::TQMainWindow* GetForm() const { return ui; }
    TQSelectionController* GetSelectionController() const { return selectionController; }
    TQToolbarController* GetToolbarController() const { return toolbarController; }
    TQOutputEditorController* GetOutputEditorController() const { return outputEditorController; }
    TQSamplingEditorController* GetSamplingEditorController() const { return samplingEditorController; }
    TQOutputTreeController* GetOutputTreeController() const { return outputTreeController; }
    TQOutputInspectorController* GetOutputInspectorController() const { return outputInspectorController; }
    ScreenArrangementController* GetScreenArrangementController() const
    {
        return screenArrangementController;
    }
    TQDisplaySelectionController* GetDisplaySelectionController() const { return displaySelectionController; }
    QAction* GetUndoAction() const { return undoAction; }
    QAction* GetRedoAction() const { return redoAction; }
    QTimer* GetAutoSaveTimer() const { return autoSaveTimer_; }
    const QList<int>& GetSavedSplitterSizes() const { return savedSplitterSizes; }
    // The last save's outcome: false after a failed write (shown to the user once per failure run).
    bool LastSaveSucceeded() const { return lastSaveSucceeded_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool quitWithoutSaving();

private:
    // Deletes the selected control points of a warp grid as one step; false when it is no grid with
    // selected points.
    bool deleteControlPoints(ItemIDInfo& item);
    // The selected surfaces (either side) shown or hidden, locked or unlocked, with notification.
    void SetVSVisible(bool visible);
    void SetVSLocked(bool locked);
    // Pushes an order change of the first selected surface: one step back (-1) or forward (1), or
    // to the bottom or top.
    static constexpr int kToBottom = -2, kToTop = 2;
    void moveSelectedSurfaceInOrder(int step);
    // The selected output sides, in selection order, with their groups.
    void selectedSurfaceIds(std::vector<int>& groupIds, std::vector<int>& surfaceIds) const;
    // The group the selection makes current, else the one the output editor shows (null: none).
    TQ::TQOutputGroup* selectedOrEditorGroup() const;
    // Saves the working folder's mapping; a failure is shown (once until a save succeeds again).
    bool saveMapping();
    void autoSave();

    Ui::TQMainWindow* ui = nullptr;
    TQApplication* application = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    TQ::TQOutputManager* outputManager = nullptr;
    TQ::TQInputSourcePool* inputSourcePool = nullptr;
    TQ::TQMaskSourcePool* maskSourcePool = nullptr;
    TQOutputInspectorController* outputInspectorController = nullptr;
    TQSelectionController* selectionController = nullptr;
    TQOutputTreeController* outputTreeController = nullptr;
    TQSourceListController* sourceListController = nullptr;
    TQSamplingEditorController* samplingEditorController = nullptr;
    TQOutputEditorController* outputEditorController = nullptr;
    ScreenArrangementController* screenArrangementController = nullptr;
    TQDisplaySelectionController* displaySelectionController = nullptr;
    TQSamplingInspectorController* samplingInspectorController = nullptr;
    TQVirtualScreenOutputInspectorController* virtualScreenOutputInspectorController = nullptr;
    TQToolbarController* toolbarController = nullptr;
    bool fullscreenGuard = false;
    QList<int> savedSplitterSizes{100, 100};
    TQPreferences* preferences = nullptr;
    // Made at the first use of Preferences, a child of the window.
    TQPreferencesDialog* preferencesDialog = nullptr;
    TQMonitorIdentifierController* monitorIdentifierController = nullptr;
    QTimer* autoSaveTimer_ = nullptr;
    bool lastSaveSucceeded_ = true;
    bool saveFailureShown_ = false;
};
