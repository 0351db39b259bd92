// The main window's Edit menu: undo and redo through the command processor, the clipboard and
// removal commands routed to whichever window has the keyboard focus, and the menus' labels and
// states set as a menu of the menu bar opens. GUI thread.
#include <wx/clipbrd.h>
#include "Model/ApplicationModes.h"
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Framework/Trace.h"
#include "Model/Project.h"
#include "Services/ReWire/ReWireDevice.h"
#include "UI/FrameCommandRules.h"
#include "UI/LXApplication.h"
#include "UI/LXFrame.h"
#include "UI/LayoutManager.h"
#include "UIBase/BankViews/BankView.h"
#include "UIBase/Events/ZelRemoveEvents.h"

namespace
{
// Cut, copy and paste done on a text field's own text through the clipboard.
void editText(wxTextCtrl& text, wxEventType type)
{
    // The clipboard is shared with other programs, so opening it can fail; the field is then left
    // as it was. Once it is open, every path has to reach the Close() at the end, or other
    // programs stay locked out. That is why a failed read below falls through instead of
    // returning.
    if (!wxTheClipboard->Open())
        return;
    long from = 0;
    long to = 0;
    // With nothing selected, both ends equal the insertion point.
    text.GetSelection(&from, &to);
    // The insertion point and the text are read before any change, because the rules in
    // FrameCommands work on the old text and return the new text together with the new insertion
    // point.
    const long insertion = text.GetInsertionPoint();
    const wxString value = text.GetValue();
    if (type == wxEVT_TEXT_COPY || type == wxEVT_TEXT_CUT)
    {
        // SetData() takes ownership of the data object, so it must not be deleted here. The range
        // is read from the control itself, which is possible only while the cut has not yet
        // changed it.
        wxTheClipboard->SetData(new wxTextDataObject(text.GetRange(from, to)));
        if (type == wxEVT_TEXT_CUT)
        {
            const FrameCommands::TextEdit edit = FrameCommands::CutSelection(value, from, to, insertion);
            // ChangeValue() replaces the whole text without sending wxEVT_TEXT, so handlers that
            // watch the field for typing are not told of a cut or a paste. It also moves the
            // insertion point, so SetInsertionPoint() has to follow it.
            text.ChangeValue(edit.value);
            text.SetInsertionPoint(edit.insertion);
        }
    }
    else if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT))
    {
        // The text object is filled by GetData(); when that fails, the field keeps its text and
        // selection.
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
        {
            const FrameCommands::TextEdit edit =
                FrameCommands::PasteOverSelection(value, from, to, insertion, data.GetText());
            text.ChangeValue(edit.value);
            text.SetInsertionPoint(edit.insertion);
        }
    }
    wxTheClipboard->Close();
}

// Gives the part of a menu label before its shortcut: "Undo\tCtrl+Z" becomes "Undo". A label
// without a tab comes back whole.
std::wstring entryText(const wxString& label)
{
    return label.BeforeFirst(wxS('\t')).ToStdWstring();
}

// The cut, copy and paste entries for the window that has the keyboard focus now.
FrameCommands::ClipboardEntries clipboardEntriesForFocus()
{
    // FindFocus() gives null when no window of this program has the focus. The cast then gives
    // null too, so the rules get false, an empty class name and false. The entries are otherwise
    // chosen by the wxWidgets class name of the window and, for a bank view, by whether one of its
    // cells has the focus.
    wxWindow* focus = wxWindow::FindFocus();
    const auto* bank = dynamic_cast<const BankView*>(focus);
    return FrameCommands::ClipboardEntriesFor(
        focus != nullptr, focus ? wxString(focus->GetClassInfo()->GetClassName()) : wxString(),
        bank && bank->HasFocusedCell());
}

// Sets the label and state of one entry found by its resource name. A menu bar without that entry
// is left alone, so a resource may omit it. The label replaces the whole old one, so a shortcut
// has to be part of the text after a tab.
void setItem(wxMenuBar& menus, const char* id, const wxString& label, bool enabled)
{
    if (wxMenuItem* item = menus.FindItem(wxXmlResource::GetXRCID(id)))
    {
        item->SetItemLabel(label);
        item->Enable(enabled);
    }
}
} // namespace

// Asks CanUndo() again instead of relying on the entry's state, which may be older than the last
// command. When there is nothing to undo, the entry is switched off on the spot.
void LXFrame::onUndo(wxCommandEvent&)
{
    CommandProcessor* commands = CommandProcessor::Instance();
    if (commands->CanUndo())
    {
        // The name is read before Undo(), while it still belongs to the command about to be
        // undone.
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Undo (%ls)", commands->GetLastUndoName().c_str());
        commands->Undo();
    }
    else if (wxMenuBar* menus = GetMenuBar())
        menus->Enable(XRCID("ID_MENU_UNDO"), false);
}

void LXFrame::onRedo(wxCommandEvent&)
{
    // With nothing to redo this does nothing; the entry's state is left to onUpdateEditEntry() and
    // onUpdateMenu().
    CommandProcessor* commands = CommandProcessor::Instance();
    if (commands->CanRedo())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Redo (%ls)", commands->GetLastRedoName().c_str());
        commands->Redo();
    }
}

// Shared path of cut, copy and paste; the event type says which one is meant. A text field is
// edited directly by editText(), any other focused window is sent a clipboard event, and without a
// focused window nothing happens.
void LXFrame::clipboardCommand(wxEventType type)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus)
        return;
    if (auto* text = dynamic_cast<wxTextCtrl*>(focus))
    {
        editText(*text, type);
        return;
    }
    // The bank views do their cell and bank clipboard work on these; other windows ignore them.
    wxClipboardTextEvent event(type, 0);
    // ProcessEvent() runs the handlers before it returns, so the event can live on the stack. As a
    // command event it climbs from the focused window to its parents until one handles it; the
    // event object still names the window where it started.
    event.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(event);
}

void LXFrame::onCut(wxCommandEvent&)
{
    clipboardCommand(wxEVT_TEXT_CUT);
}

void LXFrame::onCopy(wxCommandEvent&)
{
    clipboardCommand(wxEVT_TEXT_COPY);
}

void LXFrame::onPaste(wxCommandEvent&)
{
    clipboardCommand(wxEVT_TEXT_PASTE);
}

// Shared path of the two remove entries. A focused text field keeps the key, so that pressing it
// there does not remove a visual or an effect; other windows are sent the remove event.
void LXFrame::removeCommand(wxEventType type, wxCommandEvent& menuEvent)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus)
        return;
    if (dynamic_cast<wxTextCtrl*>(focus))
    {
        // The key that chose the entry belongs to the text field.
        menuEvent.Skip();
        return;
    }
    // The event carries the frame's identifier, but its object is the focused window, so a handler
    // further up the parents can tell where the command was aimed. The menu event itself is not
    // skipped here and counts as handled, even when no window acts on the new one.
    wxCommandEvent event(type, GetId());
    event.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(event);
}

void LXFrame::onRemoveVisual(wxCommandEvent& event)
{
    removeCommand(wxEVT_REMOVE_VISUAL, event);
}

void LXFrame::onRemoveEffect(wxCommandEvent& event)
{
    removeCommand(wxEVT_REMOVE_EFFECT, event);
}

// Unlike the remove entries, this does not depend on the keyboard focus: it goes straight to the
// application.
void LXFrame::onPurge(wxCommandEvent&)
{
    if (LXApplication* application = LXApplication::Instance())
        application->PurgeVisuals();
}

void LXFrame::onHostTransportPlay(wxCommandEvent&)
{
    // There are three outcomes: no link is logged as such, an accepted request is logged as sent,
    // and a linked host that did not take the request leaves no line in the log.
    ReWireDevice* link = ReWireDevice::Running();
    if (link && link->SendPlayRequest())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Transport: play requested from the music host");
    else if (!link)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Transport: no music host is linked");
}

void LXFrame::onHostTransportStop(wxCommandEvent&)
{
    // The link is fetched anew for each command, since a host can come or go between two of them.
    // The outcomes are those of onHostTransportPlay().
    ReWireDevice* link = ReWireDevice::Running();
    if (link && link->SendStopRequest())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Transport: stop requested from the music host");
    else if (!link)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Transport: no music host is linked");
}

// Serves the five entries bound to it in the event table: undo, redo, cut, copy and paste. Undo
// and redo are told apart by identifier, and whatever else arrives gets the clipboard state, so a
// further entry bound here needs its own branch unless it follows the clipboard rules.
void LXFrame::onUpdateEditEntry(wxUpdateUIEvent& event)
{
    // The labels stay as the menu last showed them; only whether the entry runs follows now.
    CommandProcessor* commands = CommandProcessor::Instance();
    if (event.GetId() == XRCID("ID_MENU_UNDO"))
    {
        event.Enable(commands->CanUndo());
        return;
    }
    if (event.GetId() == XRCID("ID_MENU_REDO"))
    {
        event.Enable(commands->CanRedo());
        return;
    }
    // The focus is looked up on every update, so the state follows the focus between two openings
    // of the menu.
    event.Enable(clipboardEntriesForFocus().enabled);
}

// Refreshes the entries of the whole menu bar whenever one of its menus opens, whichever it is.
// The entries are set first and then read back for the log, so the trace lines must stay behind
// the updates they report.
void LXFrame::onUpdateMenu(wxMenuEvent& event)
{
    wxMenuBar* menus = GetMenuBar();
    if (!menus || !event.GetMenu())
        return;
    // Menu open events also come from submenus and popup menus. Only a menu that sits directly in
    // the bar passes this test, so the work and its log lines are not repeated for each submenu.
    bool topLevel = false;
    for (size_t n = 0; n < menus->GetMenuCount(); ++n)
        topLevel = topLevel || menus->GetMenu(n) == event.GetMenu();
    if (!topLevel)
        return;

    CommandProcessor* commands = CommandProcessor::Instance();
    // The labels are kept in variables because the trace line below reports them as well.
    const wxString undo = FrameCommands::UndoLabel(commands->CanUndo(), commands->GetLastUndoName());
    const wxString redo = FrameCommands::RedoLabel(commands->CanRedo(), commands->GetLastRedoName());
    setItem(*menus, "ID_MENU_UNDO", undo, commands->CanUndo());
    setItem(*menus, "ID_MENU_REDO", redo, commands->CanRedo());

    // One look at the focus serves all three entries: they share a single enabled flag, while each
    // has its own label.
    const FrameCommands::ClipboardEntries clipboard = clipboardEntriesForFocus();
    setItem(*menus, "ID_MENU_CUT", clipboard.cut, clipboard.enabled);
    setItem(*menus, "ID_MENU_COPY", clipboard.copy, clipboard.enabled);
    setItem(*menus, "ID_MENU_PASTE", clipboard.paste, clipboard.enabled);
    // What the Edit entries say now, as the menu shows them (without their shortcuts).
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Menu state: [%ls]%ls [%ls]%ls [%ls] [%ls] [%ls]%ls",
                   entryText(undo).c_str(), commands->CanUndo() ? L"" : L" off", entryText(redo).c_str(),
                   commands->CanRedo() ? L"" : L" off", entryText(clipboard.cut).c_str(),
                   entryText(clipboard.copy).c_str(), entryText(clipboard.paste).c_str(),
                   clipboard.enabled ? L"" : L" off");

    if (wxMenuItem* selectedLayer = menus->FindItem(XRCID("ID_MENU_SELECTEDLAYER")))
    {
        // The check mark shows the project's setting in every mode, while the entry can be chosen
        // in mixer mode only. Check() works on checkable entries, so the menu resource has to
        // define this one as such.
        selectedLayer->Check(Project::Instance()->GetMappingOnSelectedLayer());
        selectedLayer->Enable(LXApplication::Instance() &&
                              LXApplication::Instance()->GetMode() == ApplicationMode_Mixer);
    }

    // The host transport entries act on a linked music host only.
    for (const char* id : {"ID_MENU_HOST_PLAY", "ID_MENU_HOST_STOP"})
        if (wxMenuItem* entry = menus->FindItem(XRCID(id)))
            entry->Enable(ReWireDevice::Running() != nullptr);

    updateUIFromKeyboardBank();
    updateUIFromMatrixBank();
    // The browser's entry and toggle follow its layout, not what the toggle showed last.
    const LayoutState browser = LayoutManager::Instance()->GetBrowserLayout();
    // The entry offers the opposite of the present state: a hidden browser gives "Show Browser",
    // any other layout state gives "Hide Browser".
    updateUIFromBrowserLayout();
    if (wxMenuItem* entry = menus->FindItem(XRCID("ID_MENU_SHOW_HIDE_BROWSER")))
        entry->SetItemLabel(browser == LayoutState_Hidden ? wxS("Show Browser") : wxS("Hide Browser"));
    // What the area entries say now.
    std::wstring areas;
    // Labels and states are read back from the menu itself, so the log tells what the user sees. A
    // hidden browser adds " [Show Browser]", followed by " off" if the entry is disabled. Entries
    // that the menu lacks are left out.
    for (const char* id : {"ID_MENU_SHOW_HIDE_MATRIX", "ID_MENU_EXTRACT_MATRIX", "ID_MENU_SHOW_HIDE_KEYBOARD",
                           "ID_MENU_EXTRACT_KEYBOARD", "ID_MENU_SHOW_HIDE_BROWSER"})
        if (const wxMenuItem* entry = menus->FindItem(wxXmlResource::GetXRCID(id)))
            areas += L" [" + entryText(entry->GetItemLabel()) + L"]" + (entry->IsEnabled() ? L"" : L" off");
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Menu areas:%ls", areas.c_str());
    // And which mode and learn entries are checked.
    std::wstring checks;
    // An entry that is not checkable is passed over, since on or off would say nothing about it.
    for (const char* id : {"ID_MENU_MODE_MIXER", "ID_MENU_MODE_LX", "ID_EDIT_MIDI_MAPPING",
                           "ID_EDIT_KEYBOARD_MAPPING", "ID_EDIT_OSC_MAPPING"})
        if (const wxMenuItem* entry = menus->FindItem(wxXmlResource::GetXRCID(id)))
            if (entry->IsCheckable())
                checks +=
                    L" [" + entryText(entry->GetItemLabel()) + L"]" + (entry->IsChecked() ? L" on" : L" off");
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Menu checks:%ls", checks.c_str());

    // Any mapping edition mode other than 0 counts as learning, and both template entries are off
    // for that time. Enable() on the menu bar expects the identifier to exist, unlike the lookups
    // above, which pass over missing entries.
    const bool learning = ApplicationHost::Get().GetMappingEditionMode() != 0;
    menus->Enable(XRCID("ID_LOAD_MAPPING_TEMPLATE"), !learning);
    menus->Enable(XRCID("ID_SAVE_MAPPING_TEMPLATE"), !learning);
}
