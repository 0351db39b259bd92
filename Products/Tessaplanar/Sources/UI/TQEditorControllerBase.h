#pragma once

class TQMainWindow;
class TQSelectionController;
namespace TQ
{
class TQOutputManager;
}

// What both editor controllers keep: the window, the document and the selection, and the two
// switches of the tool bar (snapping, linked grid points).
class TQEditorControllerBase
{
public:
    virtual ~TQEditorControllerBase() = default;
    TQ::TQOutputManager* GetOutputManager() const { return outputManager_; }
    TQSelectionController* GetSelectionController() const { return selection_; }

    bool snapEnabled = false;
    bool linkSurfaces = false;

protected:
    void bind(TQMainWindow* window, TQ::TQOutputManager* manager, TQSelectionController* selection)
    {
        window_ = window;
        outputManager_ = manager;
        selection_ = selection;
    }

    TQMainWindow* window_ = nullptr;
    TQ::TQOutputManager* outputManager_ = nullptr;
    TQSelectionController* selection_ = nullptr;
};
