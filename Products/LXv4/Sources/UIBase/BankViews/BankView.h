#pragma once

#include <string>
#include <vector>

#include <wx/panel.h>

#include "UIBase/DnD/ZelDropWindow.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class Bank;
class ZelCell;
class wxClipboardTextEvent;
class wxMenu;
namespace LXv4
{
class Cell;
}

// The window that shows one bank as trigger cells. The subclass (matrix or keyboard) makes and
// lays out the cells and paints them; this base hit-tests the mouse, hands events to the cell
// under it or to the focused cell, shows the hovered cell's tool-tip, routes drops to the cell
// under the drop point, and runs the bank's own operations (cut, copy, paste, reset, import,
// export, rename). GUI thread only.
class BankView : public wxPanel, public ZelDropWindow, public ZelInfoProvider
{
public:
    // No cell: the focused and hovered indices when no cell is meant.
    static constexpr int kNoCell = -2;

    BankView();
    ~BankView() override;

    virtual void Init() = 0;
    virtual void Close() = 0;
    virtual bool OnProjectChanged(Bank& bank) = 0;
    virtual void Reset() = 0;
    virtual bool CreateView(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style,
                            const wxString& name) = 0;
    virtual Bank* GetBank() { return bank_; }
    virtual int GetCellCount() const { return cellCount_; }
    // index below the cell count.
    virtual ZelCell* GetCell(int index) { return cells_[index]; }
    virtual ZelCell* GetCell(LXv4::Cell& cell);
    virtual void RefreshCell(LXv4::Cell& cell) = 0;
    virtual void SetActive(bool) {}
    virtual void OnCellTriggered(int index, float value) = 0;
    void HandleDrop(ZelRecieverDataObject& data) override;
    wxDragResult ComputeDragResult(int x, int y) override;
    // The cell at a point of the window, -1 for none.
    virtual int HitTest(const wxPoint& point) = 0;
    virtual wxRect rectForCell(int index) = 0;
    virtual wxPoint translateToCell(const wxPoint& point, int index) = 0;
    virtual void showMenu() = 0;
    // The view takes the keyboard when clicked, so that computer-keyboard mappings and the Edit
    // menu reach it rather than a text field.
    bool AcceptsFocus() const override { return true; }

    void SetCellCount(int count) { cellCount_ = count; }
    bool IsActive() const { return active_; }
    int GetFocusedCell() const { return focusedCell_; }
    int GetHoveredCell() const { return hoveredCell_; }
    // A cell was clicked, or the cell shown in the parameter panel is one of this view's.
    bool HasFocusedCell() const;
    void RefreshCells();
    void RefreshBankName();
    // A controller value for a cell; a cell beyond the view's cells is ignored.
    void TriggerCell(int index, float value);

    // The bank's operations, for the bank menus.
    void importBank();
    void exportBank();
    void resetBank();
    void renameBank();
    void OnTextCut(wxClipboardTextEvent& event);
    void OnTextCopy(wxClipboardTextEvent& event);
    void OnTextPaste(wxClipboardTextEvent& event);

protected:
    // The bank menu's own entries: rename (its id given), import (1), export (2), clear (3), cut,
    // copy and paste (4 to 6).
    static void appendBankEntries(wxMenu& menu, int renameId);
    // Runs one of them; false for another id.
    bool runBankEntry(int id, int renameId);
    // Opens a menu 3 pixels right of the mouse.
    void popupAtMouse(wxMenu& menu);
    // Deletes the cells the subclass made; their slots stay, empty.
    void deleteCells();
    // Whether a controller channel of one of the cell's mappings (keyboard, MIDI, OSC) is held now;
    // false for an empty slot.
    bool isHeldByController(int index);

    Bank* bank_ = nullptr;        // not owned
    std::vector<ZelCell*> cells_; // the subclass makes and deletes the cells
    int cellCount_ = -1;
    bool active_ = false;

private:
    // The cell that takes an edit: the focused cell, else the one shown in the parameter panel.
    ZelCell* editTarget();
    // A copy of the event placed at the cell's own coordinates.
    wxMouseEvent atCell(const wxMouseEvent& event, int index);
    bool isCell(int index) const { return index >= 0 && index < cellCount_; }

    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onRightUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onMidiMapping(wxCommandEvent& event);
    void onKeyboardMapping(wxCommandEvent& event);
    void onOscMapping(wxCommandEvent& event);
    void onRemoveVisual(wxCommandEvent& event);
    void onRemoveEffect(wxCommandEvent& event);

    int focusedCell_ = kNoCell;
    int hoveredCell_ = kNoCell;

    wxDECLARE_EVENT_TABLE();
};
