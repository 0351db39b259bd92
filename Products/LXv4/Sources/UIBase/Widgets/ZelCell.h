#pragma once

#include <memory>
#include <string>

#include <boost/container/small_vector.hpp>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include "ActionRecorder/Action.h"
#include "Application/AutoPlay.h"
#include "Application/CellTriggerRule.h"
#include "Application/LayerDispatcher.h"
#include "Framework/ObservableBase.h"
#include "Framework/Observer.h"
#include "Framework/T_CallbackObserver.h"
#include "UIBase/Widgets/AssignableWidget.h"

class Bank;
class Command;
class Effect;
class Layer;
class Transition;
class VisualSource;
class WatchedVariable;
class ZelRecieverDataObject;
class wxClipboardTextEvent;
class wxCommandEvent;
class wxDC;
class wxMouseEvent;
namespace LXv4
{
class Cell;
}

// The state of a model cell as a trigger cell shows it, read without making the variables of an
// untouched cell.
struct ZelCellState
{
    int copyMode = 0;
    int maskingMode = 0;
    VisualSource* visual = nullptr;
    Effect* effect = nullptr;
    Transition* transition = nullptr;
    int priority = 0;
    int layerAssignment = 0;
    bool running = false;
    float fade = 0.0f;
    bool fadeOutRequested = false;

    static ZelCellState Read(LXv4::Cell& cell);
};

// The on-screen face of one model cell inside a bank view: not a window of its own. The view owns
// it, lays it out, hands it mouse, clipboard and learn events in cell coordinates and paints it
// into its back buffer. A click or a controller value crossing one half fades the cell in on a
// layer or out; the fade itself runs in the render engine through the cell's FADE and TRIG
// variables. While the action recorder records, the cell's triggers and parameter changes are
// recorded. GUI thread only.
class ZelCell : public AssignableWidget,
                public Observer,
                public ObservableBase<boost::container::small_vector<Observer*, 16>>,
                public T_CallbackObserver<ZelCell>,
                public ActionTarget,
                public AutoPlayCell
{
public:
    // A right press held this long opens the menu (at its release).
    static constexpr int kMenuDelayMs = 333;
    // A left press moved further than this starts a drag.
    static constexpr int kDragDistance = 6;

    explicit ZelCell(wxWindow* owner);
    ~ZelCell() override;

    // Binding (by the views).
    void Init();
    void SetCell(LXv4::Cell& cell);
    void SetBank(Bank& bank) { bank_ = &bank; }
    Bank* GetBank() const { return bank_; }
    LXv4::Cell* GetCell() const override { return cell_; }
    // Forgets the cell and the bank.
    void Reset();
    void RefreshCell();
    void OnMappingChanged();
    void SetMappingFocus(bool focus);
    bool HasMappingFocus() const { return mappingFocus_; }
    std::wstring getLastTooltip();
    void SetDarkStyle(bool dark) { darkStyle_ = dark; }
    bool IsDarkStyle() const { return darkStyle_; }
    void SetSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    virtual bool AcceptsFocus() const { return true; }

    // Triggering: a controller value; a toggle from a command (the automatic player); the fades.
    void Trigger(float value);
    void TriggerCell(bool activateBank, LayerAssignment assignment) override;
    void FadeIn(bool activateBank, LayerAssignment assignment);
    void FadeOut();
    float GetLastTriggerValue() const { return rule_.GetLastValue(); }

    // Mouse, in cell coordinates.
    void OnLeftMouseDown(wxMouseEvent& event);
    void OnLeftMouseUp(wxMouseEvent& event);
    void OnRightMouseDown(wxMouseEvent& event);
    void OnRightMouseUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMenuTimer();
    bool IsPressArmed() const { return pressed_; }
    bool IsMenuPending() const { return menuPending_; }

    // Recording and replay.
    void onRecorderStatusChange(Observable& observable, ObservableData* data);
    void onCellPropertyListChanged(Observable& observable, ObservableData* data);
    void onAction(const Action& action) override;

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // Painting (the view calls both, in this order, into a bitmap of the cell's size).
    void doPaintBackground(wxDC& dc);
    void doPaintForeground(wxDC& dc);
    void drawDecorationMixerMode(wxDC& dc, bool running);
    void drawDecorationSynthMode(wxDC& dc, bool running);
    void drawMappingOverlay(wxDC& dc) override;
    // 10 - floor(FADE / 0.1): the strip frame of a running cell in live mode (0 full, 10 faded).
    static int getCorrectDecorationIndexDependingOnFade(float fade);
    void updateToolTipText();
    // The bottom-right corner that shows the cell's parameters, in cell coordinates.
    wxRect GetEditButtonRect() const;
    // Where the small effect icon is drawn (a drag there carries the effect and its parameters).
    wxRect GetSmallEffectIconRect() const;

    // Editing: the menu, the clipboard, the remove and learn events, drops and drags.
    virtual void showMenu();
    void AddMenuEntries(MenuHelper& menu) override;
    void ProcessMenuEvent(wxCommandEvent& event) override;
    void OnMenu(int index);
    bool ClearVisual();
    bool ClearEffect();
    bool ClearTransition();
    bool ResetCell();
    void OnTextCut(wxClipboardTextEvent& event);
    void OnTextCopy(wxClipboardTextEvent& event);
    void OnTextPaste(wxClipboardTextEvent& event);
    void onRemoveVisual(wxCommandEvent& event);
    void onRemoveEffect(wxCommandEvent& event);
    void onMidiMappingEvent(wxCommandEvent& event);
    void onKeyboardMappingEvent(wxCommandEvent& event);
    void onOscMappingEvent(wxCommandEvent& event);
    void HandleDrop(ZelRecieverDataObject& data);
    virtual void startDnD();
    // What a drag from the press point carries: the effect with its parameters from its icon, else
    // the whole cell; false for an empty cell.
    bool GetDragContent(int& type, std::wstring& text);

    // The menu entries of a cell, shared by all cells and rewritten with each menu.
    enum MenuIndex
    {
        Menu_ClearVisual,
        Menu_ClearEffect,
        Menu_ClearTransition,
        Menu_ClearCell,
        Menu_CutCell,
        Menu_CopyCell,
        Menu_PasteCell,
        kMenuCount
    };
    static int ZelCellMenuArray[kMenuCount];

private:
    class ZelCellMenuTimer : public wxTimer
    {
    public:
        explicit ZelCellMenuTimer(ZelCell& cell) : cell_(cell) {}
        void Notify() override { cell_.OnMenuTimer(); }

    private:
        ZelCell& cell_;
    };

    // The skins and icons shared by all cells, loaded by the first cell.
    static void initSkins();
    static void releaseSkins();
    static uint16_t iconRowWidth();
    void cacheState(const ZelCellState& state);
    // Stops observing the cell and forgets it and its cached state; the bank stays.
    void releaseCell();
    // The layer a toggle acts on in mixer mode: the assignment's, else the selected one.
    Layer* mixerTargetLayer();
    void toggle(bool activateBank, LayerAssignment assignment);
    void refreshMixerSourceCell(LXv4::Cell* source);
    bool isLearnMode() const;
    bool isEditedCell() const;
    void showParameters();
    // The cell's snapshot stretched to the picture area, kept until the visual, its snapshot or
    // the size changes.
    const wxBitmap* snapshotPicture(int width, int height);
    void drawStrip(wxDC& dc, bool running, bool mixer);
    void dropPath(const std::wstring& path);
    bool runCommand(Command* command);

    // Cached model values (refreshed by ObserverUpdate).
    int copyMode_ = 0;
    int maskingMode_ = 0;
    VisualSource* visual_ = nullptr;
    Effect* effect_ = nullptr;
    Transition* transition_ = nullptr;
    int priority_ = 0;
    int layerAssignment_ = 0;
    bool running_ = false;

    CellTriggerRule rule_;
    bool darkStyle_ = false;
    uint16_t iconRowWidth_ = 0;
    float shownFade_ = 0.0f;
    Bank* bank_ = nullptr;       // not owned
    LXv4::Cell* cell_ = nullptr; // not owned
    wxPoint pressPoint_;
    int width_ = 0;
    int height_ = 0;
    bool pressed_ = false;
    bool menuPending_ = false;
    bool menuDue_ = false;    // held long enough: the release opens the menu
    long rightPressTime_ = 0; // the right press's event time, in milliseconds
    ZelCellMenuTimer menuTimer_;
    int decorationWidth_ = 0;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    bool toolTipStale_ = true;
    int recorderStatus_ = 0;
    bool recorderObserved_ = false;
    bool propertyListObserved_ = false;
    std::wstring toolTip_;
    wxWindow* owner_; // the bank view
    bool mappingFocus_ = false;

    // The stretched snapshot and what it was made from.
    wxBitmap picture_;
    const void* pictureSource_ = nullptr;
    const void* pictureSnapshot_ = nullptr;
};
