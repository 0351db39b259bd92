#pragma once

#include "UI/TQVirtualScreenInspectorController.h"

class TQVirtualScreenOutputInspectorController;

// The panel beside the sampling editor: the sampling side of the one selected surface (the part of
// the source picture it takes), its keystone switch between rotated rectangle and warp grid and its
// maximum-quality option.
class TQSamplingInspectorController : public TQVirtualScreenInspectorController
{
public:
    TQSamplingInspectorController();
    ~TQSamplingInspectorController() override;

    void Init(TQVirtualScreenOutputInspectorController* outputInspector, Ui::TQMainWindow* ui,
              TQ::TQOutputManager* outputManager, TQSelectionController* selectionController);
    void DoConnect() override;

    void UI_ShowInspectorContent(bool show) override;
    void UI_ShowSizeInfo(bool show) override;
    void UI_ShowRotationInfo(bool show) override;
    void UI_ShowGlobalGridInfo(bool) override {}
    void UI_ShowPointPosition(bool show) override;
    void UI_ShowInterpolationEditor(bool) override {}
    void UI_ShowGridCheckBox(bool show) override;
    void UpdateEditGridCheckBox(bool checked) override;
    void UpdateSamplingOption(TQ::TQVirtualScreen* vs) override;
    void IChangedOfGeometricType() override;

    // Slots.
    void KeyStoneChecked(int state);
    void HighQalitySurfaceChecked(int state);

protected:
    QDoubleSpinBox* box(int role) const override;

private:
    TQVirtualScreenOutputInspectorController* vsOutputInspector = nullptr;
};
