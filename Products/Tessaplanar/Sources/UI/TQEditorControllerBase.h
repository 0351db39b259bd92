#pragma once

#include <QGuiApplication>

#include <functional>
#include <utility>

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

    // The keyboard modifiers the editors compare as exact sets (Control is Qt's ControlModifier, the
    // Command key of a Mac keyboard). Read from the application unless a test has installed its own
    // source; the keypad flag of an arrow key is not a modifier here.
    using ModifierSource = std::function<Qt::KeyboardModifiers()>;
    static Qt::KeyboardModifiers KeyboardModifiers()
    {
        const Qt::KeyboardModifiers m =
            modifierSource() ? modifierSource()() : QGuiApplication::keyboardModifiers();
        return m & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    // An empty source goes back to the application's.
    static void SetKeyboardModifierSource(ModifierSource source) { modifierSource() = std::move(source); }
    // True when the set is exactly the one modifier (Shift alone, Control alone ...).
    static bool Only(Qt::KeyboardModifiers set, Qt::KeyboardModifier modifier) { return set == modifier; }

protected:
    static ModifierSource& modifierSource()
    {
        static ModifierSource source;
        return source;
    }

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
