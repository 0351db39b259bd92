#pragma once

#include <string>

#include <wx/string.h>

// The rules of the main window's commands that do not need the window: when the file commands
// are refused, what Quit does, the learn-mode and extract toggles, the Edit menu's labels and the
// text edits of cut and paste in a text field. Pure functions; any thread.
namespace FrameCommands
{
// Commands that open a dialog do nothing while fullscreen output covers the only display.
bool DialogCommandsBlocked(bool fullscreen, int displayCount);

enum class QuitAction
{
    Close,   // close the window (the close handler saves and stops)
    Nothing, // fullscreen covers the only display: no message could be seen
    Refuse   // fullscreen on another display: tell the user to leave fullscreen first
};
QuitAction QuitActionFor(bool fullscreen, bool sessionEnding, int displayCount);

// A chosen project path completed with ".lx" unless it already ends with it.
std::wstring WithProjectExtension(const std::wstring& path);
// The File menu's label of recent project `number` (from 1): "n. path", with the path's '&' doubled
// so that the menu shows it rather than taking it for a mnemonic.
wxString RecentProjectLabel(int number, const std::wstring& path);
// The path of a recent-projects entry labelled "n. path" (the label as the menu shows it, its
// mnemonics resolved); empty for a label without one.
std::wstring RecentProjectPath(const std::wstring& label);

// The learn mode after choosing the entry of `entry` (1 MIDI, 2 keyboard, 3 OSC) in `current`.
int ToggledMappingEditionMode(int current, int entry);
// The bank-area state after "Extract": a floating area docks, any other one floats.
int ToggledExtractState(int state);

// The undo and redo entries' labels.
wxString UndoLabel(bool canUndo, const std::wstring& name);
wxString RedoLabel(bool canRedo, const std::wstring& name);

// The cut, copy and paste entries by the focused window's class.
struct ClipboardEntries
{
    wxString cut;
    wxString copy;
    wxString paste;
    bool enabled = false;
};
ClipboardEntries ClipboardEntriesFor(bool hasFocus, const wxString& className, bool hasFocusedCell);

// A text field's value and insertion point after cutting the selection [from, to) or pasting
// `pasted` over it, the insertion point p kept (cut) or moved on by the pasted length (paste).
// Positions are clamped to the text.
struct TextEdit
{
    wxString value;
    long insertion = 0;
};
TextEdit CutSelection(const wxString& value, long from, long to, long insertion);
TextEdit PasteOverSelection(const wxString& value, long from, long to, long insertion,
                            const wxString& pasted);
} // namespace FrameCommands
