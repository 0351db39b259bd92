#pragma once

#include "UI/TQEditorControllerBase.h"

// The output editor's controller. It will hold the hit tests, the gestures that build move, resize,
// rotate and grid commands, snapping, the view navigation and the context menus; for now it binds
// the editor view to the document so that the engine draws the current group into it.
class TQOutputEditorController : public TQEditorControllerBase
{
public:
    void Init(TQMainWindow* window, TQ::TQOutputManager* manager, TQSelectionController* selection)
    {
        bind(window, manager, selection);
    }
};
