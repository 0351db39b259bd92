#pragma once

#include "UI/TQEditorControllerBase.h"

namespace TQ
{
class TQInputSourcePool;
}

// The sampling editor's controller. It will hold the hit tests and gestures on the source picture,
// crop mode and the aspect-ratio texts; for now it binds the editor view to the document.
class TQSamplingEditorController : public TQEditorControllerBase
{
public:
    void Init(TQMainWindow* window, TQ::TQOutputManager* manager, TQSelectionController* selection,
              TQ::TQInputSourcePool* sources)
    {
        bind(window, manager, selection);
        sources_ = sources;
    }

private:
    TQ::TQInputSourcePool* sources_ = nullptr;
};
