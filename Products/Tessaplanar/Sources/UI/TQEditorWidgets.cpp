/*
 * Binds the output editor's widget to the editor its controller's manager holds, or to none when
 * either is missing.
 */
#include "Model/TQOutputEditor.h"
#include "Model/TQOutputManager.h"
#include "UI/TQOutputEditorController.h"
#include "UI/TQOutputEditorWidget.h"

void TQOutputEditorWidget::Init(TQOutputEditorController* controller)
{
    controller_ = controller;
    BindEditor(controller && controller->GetOutputManager()
                   ? controller->GetOutputManager()->GetOutputEditor()
                   : nullptr);
}
