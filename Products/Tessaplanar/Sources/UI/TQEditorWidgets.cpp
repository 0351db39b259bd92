#include "Model/TQOutputEditor.h"
#include "Model/TQSamplingEditor.h"
#include "Model/TQOutputManager.h"
#include "UI/TQSamplingEditorController.h"
#include "UI/TQSamplingEditorWidget.h"

void TQSamplingEditorWidget::Init(TQSamplingEditorController* controller)
{
    controller_ = controller;
    BindEditor(controller && controller->GetOutputManager()
                   ? controller->GetOutputManager()->GetSamplingEditor()
                   : nullptr);
}
