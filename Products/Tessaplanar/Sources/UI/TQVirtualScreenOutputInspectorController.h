#pragma once

#include "UI/TQVirtualScreenInspectorController.h"
#include "UI/TQWarpGridCommands.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QSettings;
class TQOutputEditorController;
namespace TQ
{
class TQMaskSourcePool;
}

// The panel beside the output editor: the output side of the one selected surface, with the warp
// grid's tools (reset, rows and columns, curve types, the segment editor of the selected points),
// the switch between rotated rectangle and warp grid, and the surface's mask. Every change is one
// undo command.
class TQVirtualScreenOutputInspectorController : public TQVirtualScreenInspectorController
{
public:
    TQVirtualScreenOutputInspectorController();
    ~TQVirtualScreenOutputInspectorController() override;

    void Init(Ui::TQMainWindow* ui, TQ::TQOutputManager* outputManager,
              TQSelectionController* selectionController, TQ::TQMaskSourcePool* maskSourcePool,
              TQOutputEditorController* outputEditorController);
    void DoConnect() override;
    void ReadSettings(QSettings* settings);
    void WriteSettings(QSettings* settings);
    void VSSamplingGeomtricTypeChanged();

    void UI_ShowInspectorContent(bool show) override;
    void UI_ShowSizeInfo(bool show) override;
    void UI_ShowRotationInfo(bool show) override;
    void UI_ShowGlobalGridInfo(bool show) override;
    void UI_ShowPointPosition(bool show) override;
    void UI_ShowInterpolationEditor(bool show) override;
    void UI_ShowGridCheckBox(bool show) override;
    void UpdateEditGridCheckBox(bool checked) override;
    void UpdateVSMask(TQ::TQVirtualScreen* vs) override;
    void UpdateGridControlButtons() override;
    void UpdateVSGrid(TQ::TQVirtualScreen* vs) override;
    void UpdateControlPointPosition() override;

    // Slots.
    void ControlPointButtonClicked(int idxButton);
    void VsOutputEditGridChecked(int state);
    void vsGridLinearTypeSelected();
    void vsGridCurvedTypeSelected();
    void vsGridCurveTypeChanged(TQ::ECONTROLPOINTTYPE type);
    void vsGridSegmentInterpolChanged(GRID_ELEMENT_CTRP element);
    void GridAddRandomPointClicked();
    void OutputEditorControllerNotification(TQ::Observable& observable, TQ::ObservableData* data);
    void GridDeleteControlPointClicked();
    void MaskModeBlackClicked();
    void MaskModeTransparentClicked();
    void MaskInvertClicked();
    void MaskThumbnailClicked();
    void MaskThumbnailRightClicked();
    void MaskCheckEnableClicked();
    void MaskClearMask();

    const QString& GetLastMaskFolder() const { return lastMaskFolder; }
    // The mask images a click chooses (the file dialog unless a test sets another chooser).
    void SetMaskImageChooser(std::function<QStringList(const QString& folder)> chooser)
    {
        chooser_ = std::move(chooser);
    }

protected:
    QDoubleSpinBox* box(int role) const override;

private:
    // Pushes a mask command of one option for the shown surface.
    void pushMask(int option, bool enabled, const std::wstring& path, int mode, bool inverted);
    bool isGridOutput() const;

    TQ::TQMaskSourcePool* maskSourcePool = nullptr;
    TQOutputEditorController* outputEditorController = nullptr;
    QString lastMaskFolder;
    QAction* clearMaskAction = nullptr;
    QMenu* maskMenu = nullptr;
    std::function<QStringList(const QString& folder)> chooser_;
};
