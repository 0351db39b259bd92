#include "Model/TQOutputEditor.h"
#include "Model/TQSamplingEditor.h"
#include "Model/TQOutputManager.h"
#include "UI/TQOutputEditorController.h"
#include "UI/TQOutputEditorWidget.h"
#include "UI/TQSamplingEditorController.h"
#include "UI/TQSamplingEditorWidget.h"

void TQOutputEditorWidget::Init(TQOutputEditorController* controller)
{
    controller_ = controller;
    BindEditor(controller && controller->GetOutputManager()
                   ? controller->GetOutputManager()->GetOutputEditor()
                   : nullptr);
}

void TQSamplingEditorWidget::Init(TQSamplingEditorController* controller)
{
    controller_ = controller;
    BindEditor(controller && controller->GetOutputManager()
                   ? controller->GetOutputManager()->GetSamplingEditor()
                   : nullptr);
}
