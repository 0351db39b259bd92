#pragma once

#include "UI/ItemIDInfo.h"

#include "GPU/Common/Vector2DF.h"

#include <QGuiApplication>

#include <functional>
#include <list>
#include <map>
#include <utility>

class QKeyEvent;
class TQMainWindow;
class TQSelectionController;
class VirtScreenMoveCommand;
namespace TQ
{
class TQEditor;
class TQOutputManager;
class TQVirtualScreen;
} // namespace TQ

// What both editor controllers keep: the window, the document and the selection, the two switches
// of the tool bar (snapping, linked grid points), the state of a press, and the steps of a press
// that both editors take alike.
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

    // The surface an item names, on its side (sampling or output), looked up by ids.
    TQ::TQVirtualScreen* lookUp(const ItemIDInfo& item) const;

    // The shape handles of each editor, by the kind of the surface; true when one took the press.
    virtual bool onMousePressVSTriangle(const GPU::Vector2DF& p, const ItemIDInfo& item) = 0;
    virtual bool onMousePressVSRotRectangle(const GPU::Vector2DF& p, const ItemIDInfo& item) = 0;
    virtual bool onMousePressVSGrid(const GPU::Vector2DF& p, const ItemIDInfo& item) = 0;
    // The keys of each editor's shapes, by kind; true when one took the key.
    virtual bool onKeyPressVSTriangle(QKeyEvent* event, const ItemIDInfo& item, const float& factor) = 0;
    virtual bool onKeyPressVSRotRectangle(QKeyEvent* event, const ItemIDInfo& item, const float& factor) = 0;
    virtual bool onKeyPressVSGrid(QKeyEvent* event, const ItemIDInfo& item, const float& factor) = 0;
    // The keys of the surface's shape, by its kind.
    bool keyPressShape(QKeyEvent* event, const ItemIDInfo& item, float factor);
    // How far a key moves: a tenth of a step with Control, ten steps with Alt.
    static float keyStepFactor(Qt::KeyboardModifiers modifiers);

    // The zoom steps of the tool bar's buttons (0.95 in, 1.05 out), and the reset of zoom and pan.
    static void zoomBy(TQ::TQEditor* editor, float factor);
    static void resetZoomAndPan(TQ::TQEditor* editor);

    // The steps of a press.
    // A press that pans the view: the middle button, or the left one with Control alone.
    static bool isPanPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void startPan(const GPU::Vector2DF& panOffsetNow);
    // The handles of the surface's shape, by its kind.
    bool pressShapeHandles(const GPU::Vector2DF& p, const ItemIDInfo& item);
    // The handles of the first hit that was selected (a walk with one surface selected).
    bool pressHandlesOfTheSelected(const GPU::Vector2DF& p, const std::list<ItemIDInfo>& hits);
    // The first hit (the walk goes from the top) whose shape holds p: its place in the list, or -1.
    static int topmostHolding(const std::list<ItemIDInfo>& hits, const GPU::Vector2DF& p);
    // A surface clicked while not selected starts without a grabbed handle, a selected corner box or
    // selected control points.
    void releaseHandles(TQ::TQVirtualScreen& vs);
    // The selection a toggling click makes: the clicked surface (when there is one) leaves it when it
    // was in it, or joins it in front of the others; the others follow in the selection's order,
    // each taken only when stillThere finds it again (and may rewrite it).
    static std::list<ItemIDInfo> toggledSelection(const ItemIDInfo* clicked,
                                                  const std::map<unsigned int, ItemIDInfo>& selected,
                                                  const std::function<bool(ItemIDInfo&)>& stillThere);
    // A move of the selected surfaces of one side begins (those still in the document).
    void startMove(int side, const std::map<unsigned int, ItemIDInfo>& selected);
    // One undoable move of the listed surfaces of one side (a key's move; any pending drag move is
    // dropped); nothing without surfaces.
    void pushMove(int side, const std::list<ItemIDInfo>& items, const GPU::Vector2DF& displacement);

    TQMainWindow* window_ = nullptr;
    TQ::TQOutputManager* outputManager_ = nullptr;
    TQSelectionController* selection_ = nullptr;

    bool pressInProgress = false;
    GPU::Vector2DF pressPos{0.0f, 0.0f};
    int grabbedHandle = -1;
    bool transformPending = false;
    bool panning = false;
    GPU::Vector2DF panAtPress{0.0f, 0.0f};
    VirtScreenMoveCommand* moveCommand = nullptr;
};
