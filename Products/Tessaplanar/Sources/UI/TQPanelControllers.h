#pragma once

// The controllers of the panels around the editors. The output tree's, the sources panel's and the
// output-group inspector's have headers of their own; the surface inspectors keep what the window
// hands them.

#include "UI/SourcesPanel/TQSourceListController.h"
#include "UI/TQOutputInspectorController.h"
#include "UI/TQOutputTreeController.h"

class QSettings;
class TQMainWindow;
class TQOutputTree;
class TQOutputEditorController;
class TQSelectionController;
namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQInputSourcePool;
class TQMaskSourcePool;
class TQOutputManager;
} // namespace TQ

// The surface inspector of the output side: coordinates, grid, mask.
class TQVirtualScreenOutputInspectorController
{
public:
    void Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager, TQSelectionController* selection,
              TQ::TQMaskSourcePool* masks, TQOutputEditorController* editor)
    {
        form_ = form, manager_ = manager, selection_ = selection, masks_ = masks, editor_ = editor;
    }
    void ReadSettings(QSettings*) {}
    void WriteSettings(QSettings*) {}
    void DisplayTopLeftCoordinates(bool on) { topLeft_ = on; }

private:
    Ui::TQMainWindow* form_ = nullptr;
    TQ::TQOutputManager* manager_ = nullptr;
    TQSelectionController* selection_ = nullptr;
    TQ::TQMaskSourcePool* masks_ = nullptr;
    TQOutputEditorController* editor_ = nullptr;
    bool topLeft_ = true;
};

// The sampling inspector: coordinates and grid of the sampling side.
class TQSamplingInspectorController
{
public:
    void Init(TQVirtualScreenOutputInspectorController* output, Ui::TQMainWindow* form,
              TQ::TQOutputManager* manager, TQSelectionController* selection)
    {
        output_ = output, form_ = form, manager_ = manager, selection_ = selection;
    }
    void DisplayTopLeftCoordinates(bool on) { topLeft_ = on; }

private:
    TQVirtualScreenOutputInspectorController* output_ = nullptr;
    Ui::TQMainWindow* form_ = nullptr;
    TQ::TQOutputManager* manager_ = nullptr;
    TQSelectionController* selection_ = nullptr;
    bool topLeft_ = true;
};
