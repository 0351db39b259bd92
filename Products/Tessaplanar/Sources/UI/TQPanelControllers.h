#pragma once

// The controllers of the panels around the editors. Each keeps what the window hands it; the
// panels' behaviour (tree rows and drops, inspectors' fields and commands, the screen arrangement,
// the display selection, the sources list) is built on these classes.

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

// The output tree's controller: rows of groups, displays and surfaces, their menus and drops.
class TQOutputTreeController
{
public:
    void Init(TQMainWindow* window, TQOutputTree* tree, TQ::TQOutputManager* manager,
              TQSelectionController* selection)
    {
        window_ = window, tree_ = tree, manager_ = manager, selection_ = selection;
    }

private:
    TQMainWindow* window_ = nullptr;
    TQOutputTree* tree_ = nullptr;
    TQ::TQOutputManager* manager_ = nullptr;
    TQSelectionController* selection_ = nullptr;
};

// The sources panel: the input sources, "Load Image..." and the built-in test pictures.
class TQSourceListController
{
public:
    void Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager, TQ::TQInputSourcePool* pool)
    {
        form_ = form, manager_ = manager, pool_ = pool;
    }
    void ReadSettings(QSettings*) {}
    void WriteSettings(QSettings*) {}

private:
    Ui::TQMainWindow* form_ = nullptr;
    TQ::TQOutputManager* manager_ = nullptr;
    TQ::TQInputSourcePool* pool_ = nullptr;
};

// The output-group inspector: name, arrangement, resolution, test pattern of the selected group.
class TQOutputInspectorController
{
public:
    void Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager, TQSelectionController* selection,
              TQ::TQMaskSourcePool* masks)
    {
        form_ = form, manager_ = manager, selection_ = selection, masks_ = masks;
    }
    void ReadSettings(QSettings*) {}
    void WriteSettings(QSettings*) {}

private:
    Ui::TQMainWindow* form_ = nullptr;
    TQ::TQOutputManager* manager_ = nullptr;
    TQSelectionController* selection_ = nullptr;
    TQ::TQMaskSourcePool* masks_ = nullptr;
};
