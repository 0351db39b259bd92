#include "UI/TQOutputInspectorController.h"

TQOutputInspectorController::~TQOutputInspectorController() = default;
int TQOutputInspectorController::Init(Ui::TQMainWindow* f, TQ::TQOutputManager* m, TQSelectionController* s,
                                      TQ::TQMaskSourcePool* p)
{
    form = f, outputManager = m, selectionController = s, maskSourcePool = p;
    return 1;
}
void TQOutputInspectorController::ReadSettings(QSettings*) {}
void TQOutputInspectorController::WriteSettings(QSettings*) {}
