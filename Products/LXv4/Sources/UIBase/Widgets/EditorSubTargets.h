#pragma once

#include <string>

#include <wx/gdicmn.h>

#include "Model/Mappings/MappingTarget.h"

class MenuHelper;
class wxCommandEvent;
class wxDC;
class wxWindow;

// The three mapping targets of an editor that drives three values (the masking editor's centre,
// width and smooth, the loop editor's start, length and position): the one chosen by a click in
// learn mode, its overlay bands, the learn events and the context menu with three entries per
// value. GUI thread only.
class EditorSubTargets
{
public:
    explicit EditorSubTargets(wxWindow& owner) : owner_(owner) {}

    MappingTarget& Get(int index) { return targets_[index]; }
    const MappingTarget& Get(int index) const { return targets_[index]; }
    void Set(int index, const MappingTarget& target);
    // The target learn events and the focus act on, -1 for none.
    int GetCurrent() const { return current_; }
    void SetCurrent(int index) { current_ = index; }
    int GetLearnModeSeen() const { return learnMode_; }

    // The overlay of learn mode, one band per target (index order); nothing while the target that
    // decides (index `lead`) is of kind none. The current target is forgotten when the owner lost
    // the focus.
    void DrawOverlay(wxDC& dc, const wxRect bands[3], int lead);
    // A learn event's address for the current target (kind 1 MIDI, 2 keyboard, 3 OSC).
    void Learn(int kind, const std::wstring& address);
    // The focus came: the current target is the one the mapping list shows.
    void OnFocus();

    // The entries of the three values, labels "<name> Key Mapping..." and so on, in the order the
    // slots 1 to 9 take them (three per value, `menuOrder` giving the target of each value row),
    // then "Clear Mapping"; "Default Value" when the lead target is a variable. A value row with
    // an empty name gets no entries.
    void AddMenuEntries(MenuHelper& menu, const wchar_t* const names[3], const int menuOrder[3], int lead);
    // Slots 1–9 open the mapping dialogs, 10 clears the three targets (index order), one command
    // each; other ids are ignored.
    void ProcessMenuEvent(wxCommandEvent& event, const int menuOrder[3]);

private:
    wxWindow& owner_;
    MappingTarget targets_[3];
    int current_ = -1;
    int learnMode_ = 0;
    int menu_[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
