/*
 * Decides what the main window's commands do and how their menu entries read, from plain values
 * passed in by the caller. The functions keep no state and can be called in any order. The two
 * text edits share clampSelection, which puts the selection in range and in order before the
 * string is cut.
 */
#include "UI/FrameCommandRules.h"

#include <algorithm>

#include "Model/Persistency/FileExtension.h"

namespace FrameCommands
{
bool DialogCommandsBlocked(bool fullscreen, int displayCount)
{
    return fullscreen && displayCount == 1;
}

QuitAction QuitActionFor(bool fullscreen, bool sessionEnding, int displayCount)
{
    // An ending session closes even in fullscreen. Otherwise fullscreen gives Nothing with one
    // display and Refuse with two.
    if (!fullscreen || sessionEnding)
        return QuitAction::Close;
    return displayCount == 1 ? QuitAction::Nothing : QuitAction::Refuse;
}

std::wstring WithProjectExtension(const std::wstring& path)
{
    std::wstring saved = path;
    fixFileExtension(saved, L".lx");
    return saved;
}

wxString RecentProjectLabel(int number, const std::wstring& path)
{
    wxString shown(path);
    // Only the path is escaped: number 2 with "/a&b.lx" gives "2. /a&&b.lx".
    shown.Replace(wxS("&"), wxS("&&"));
    return wxString::Format(wxS("%d. "), number) + shown;
}

std::wstring RecentProjectPath(const std::wstring& label)
{
    // Three characters are the prefix of a one-digit number: "2. /a.lx" gives "/a.lx", while "2. "
    // alone gives an empty path.
    return label.size() > 3 ? label.substr(3) : std::wstring();
}

int ToggledMappingEditionMode(int current, int entry)
{
    // Choosing the active entry again turns the mode off: 2 in mode 2 gives 0, 3 in mode 2 gives
    // 3.
    return current == entry ? 0 : entry;
}

int ToggledExtractState(int state)
{
    return state == 1 ? 0 : 1;
}

wxString UndoLabel(bool canUndo, const std::wstring& name)
{
    return canUndo ? wxS("Undo (") + wxString(name) + wxS(")\tCtrl+Z")
                   : wxString(wxS("Nothing to Undo\tCtrl+Z"));
}

wxString RedoLabel(bool canRedo, const std::wstring& name)
{
    return canRedo ? wxS("Redo (") + wxString(name) + wxS(")\tCtrl+Y")
                   : wxString(wxS("Nothing to Redo\tCtrl+Y"));
}

ClipboardEntries ClipboardEntriesFor(bool hasFocus, const wxString& className, bool hasFocusedCell)
{
    ClipboardEntries entries{wxS("Cut\tCtrl+X"), wxS("Copy\tCtrl+C"), wxS("Paste\tCtrl+V"), false};
    // Without a focus the plain labels stay and the entries are disabled, as for a class not named
    // below.
    if (!hasFocus)
        return entries;
    if (className == wxS("KeyboardBankView") || className == wxS("MatrixBankView"))
    {
        const wxString what = hasFocusedCell ? wxS("Cell") : wxS("Bank");
        entries.cut = wxS("Cut ") + what + wxS("\tCtrl+X");
        entries.copy = wxS("Copy ") + what + wxS("\tCtrl+C");
        entries.paste = wxS("Paste ") + what + wxS("\tCtrl+V");
        entries.enabled = true;
    }
    else if (className == wxS("wxTextCtrl"))
        entries.enabled = true;
    return entries;
}

namespace
{
// The selection [from, to) inside the text, in order.
void clampSelection(const wxString& value, long& from, long& to)
{
    const long length = static_cast<long>(value.length());
    from = std::clamp(from, 0L, length);
    to = std::clamp(to, 0L, length);
    // Swapping keeps the piece between the ends from being doubled: in "abcdef", 4 to 2 becomes 2
    // to 4, and a cut leaves "abef".
    if (to < from)
        std::swap(from, to);
}
} // namespace

TextEdit CutSelection(const wxString& value, long from, long to, long insertion)
{
    clampSelection(value, from, to);
    TextEdit edit;
    edit.value = value.Left(static_cast<size_t>(from)) + value.Mid(static_cast<size_t>(to));
    edit.insertion = std::clamp(insertion, 0L, static_cast<long>(edit.value.length()));
    return edit;
}

TextEdit PasteOverSelection(const wxString& value, long from, long to, long insertion, const wxString& pasted)
{
    clampSelection(value, from, to);
    TextEdit edit;
    edit.value = value.Left(static_cast<size_t>(from)) + pasted + value.Mid(static_cast<size_t>(to));
    // Pasting "XYZ" over 2 to 4 of "abcdef" gives "abXYZef"; an insertion point of 2 moves to 5,
    // just after the pasted text.
    edit.insertion = std::clamp(insertion + static_cast<long>(pasted.length()), 0L,
                                static_cast<long>(edit.value.length()));
    return edit;
}
} // namespace FrameCommands
