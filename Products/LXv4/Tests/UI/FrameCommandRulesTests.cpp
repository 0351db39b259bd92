// The main window's command rules: fullscreen refusals, Quit, learn-mode and extract toggles, the
// Edit menu's labels, and cut and paste inside a text field.
#include <gtest/gtest.h>

#include <wx/menuitem.h>

#include "UI/FrameCommandRules.h"

namespace
{
using namespace FrameCommands;

TEST(FrameCommandRulesTest, FullscreenOnTheOnlyDisplayBlocksDialogsAndSilencesQuit)
{
    const struct
    {
        bool fullscreen;
        bool sessionEnding;
        int displays;
        bool blocked;
        QuitAction quit;
    } cases[] = {
        {false, false, 1, false, QuitAction::Close}, {false, false, 2, false, QuitAction::Close},
        {true, false, 1, true, QuitAction::Nothing}, {true, false, 2, false, QuitAction::Refuse},
        {true, false, 3, false, QuitAction::Refuse}, {true, true, 1, true, QuitAction::Close},
        {true, true, 2, false, QuitAction::Close},   {true, false, 0, false, QuitAction::Refuse},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(DialogCommandsBlocked(c.fullscreen, c.displays), c.blocked)
            << c.fullscreen << " " << c.displays;
        EXPECT_EQ(QuitActionFor(c.fullscreen, c.sessionEnding, c.displays), c.quit)
            << c.fullscreen << " " << c.sessionEnding << " " << c.displays;
    }
}

TEST(FrameCommandRulesTest, SavedProjectsEndInLxAndRecentEntriesGiveTheirPath)
{
    const struct
    {
        const wchar_t* chosen;
        const wchar_t* saved;
    } names[] = {
        {L"/home/vj/show", L"/home/vj/show.lx"},
        {L"/home/vj/show.lx", L"/home/vj/show.lx"},
        {L"/home/vj/show.LX", L"/home/vj/show.LX.lx"},
        {L"/home/vj/show.lxbank", L"/home/vj/show.lxbank.lx"},
        {L"/home/vj/.lx", L"/home/vj/.lx"},
        {L"/home/vj/my.lx.set", L"/home/vj/my.lx.set.lx"},
    };
    for (const auto& n : names)
        EXPECT_EQ(WithProjectExtension(n.chosen), n.saved) << n.chosen;

    EXPECT_EQ(RecentProjectPath(L"2. /home/vj/Sets/Friday night.lx"), L"/home/vj/Sets/Friday night.lx");
    EXPECT_EQ(RecentProjectPath(L"1. a"), L"a");
    EXPECT_EQ(RecentProjectPath(L"1. "), L"") << "a label without a path opens nothing";
    EXPECT_EQ(RecentProjectPath(L""), L"");

    // The menu shows a path as it is (its '&' no mnemonic) and the label it shows gives the path
    // back whole.
    for (const wchar_t* path : {L"/home/vj/Rock & Roll.lx", L"/home/vj/&&.lx", L"/home/vj/a_b.lx",
                                L"/home/vj/plain.lx", L"/home/vj/Fête d'été.lx"})
    {
        const wxString label = RecentProjectLabel(3, path);
        EXPECT_TRUE(label.StartsWith(wxS("3. "))) << label;
        EXPECT_EQ(RecentProjectPath(wxMenuItem::GetLabelText(label).ToStdWstring()), path) << label;
    }
}

TEST(FrameCommandRulesTest, LearnEntriesToggleOrSwitchAndExtractDocksOnlyAFloatingArea)
{
    EXPECT_EQ(ToggledMappingEditionMode(0, 1), 1);
    EXPECT_EQ(ToggledMappingEditionMode(1, 1), 0);
    EXPECT_EQ(ToggledMappingEditionMode(1, 2), 2) << "MIDI learn switches straight to keyboard learn";
    EXPECT_EQ(ToggledMappingEditionMode(3, 3), 0);
    EXPECT_EQ(ToggledExtractState(0), 1);
    EXPECT_EQ(ToggledExtractState(1), 0);
    EXPECT_EQ(ToggledExtractState(2), 1) << "a hidden area is extracted into its own window";
}

TEST(FrameCommandRulesTest, EditLabelsFollowTheStacksAndTheFocus)
{
    EXPECT_EQ(UndoLabel(false, L"ignored"), wxS("Nothing to Undo\tCtrl+Z"));
    EXPECT_EQ(UndoLabel(true, L"Paste Cell"), wxS("Undo (Paste Cell)\tCtrl+Z"));
    EXPECT_EQ(RedoLabel(false, L""), wxS("Nothing to Redo\tCtrl+Y"));
    EXPECT_EQ(RedoLabel(true, L"Cut Bank"), wxS("Redo (Cut Bank)\tCtrl+Y"));

    const struct
    {
        bool focus;
        const char* className;
        bool cell;
        const char* cut;
        const char* copy;
        const char* paste;
        bool enabled;
    } cases[] = {
        {true, "MatrixBankView", true, "Cut Cell\tCtrl+X", "Copy Cell\tCtrl+C", "Paste Cell\tCtrl+V", true},
        {true, "KeyboardBankView", true, "Cut Cell\tCtrl+X", "Copy Cell\tCtrl+C", "Paste Cell\tCtrl+V", true},
        {true, "MatrixBankView", false, "Cut Bank\tCtrl+X", "Copy Bank\tCtrl+C", "Paste Bank\tCtrl+V", true},
        {true, "wxTextCtrl", false, "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V", true},
        {true, "wxPanel", true, "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V", false},
        {false, "MatrixBankView", true, "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V", false},
    };
    for (const auto& c : cases)
    {
        const ClipboardEntries e = ClipboardEntriesFor(c.focus, c.className, c.cell);
        EXPECT_EQ(e.cut, c.cut) << c.className;
        EXPECT_EQ(e.copy, c.copy) << c.className;
        EXPECT_EQ(e.paste, c.paste) << c.className;
        EXPECT_EQ(e.enabled, c.enabled) << c.className;
    }
}

TEST(FrameCommandRulesTest, CutAndPasteEditTheTextAroundTheSelection)
{
    // The middle word of three cut: both blanks stay, the insertion point where it was.
    TextEdit cut = CutSelection(wxS("alpha beta gamma"), 6, 10, 6);
    EXPECT_EQ(cut.value, wxS("alpha  gamma"));
    EXPECT_EQ(cut.insertion, 6);
    // The insertion point at the selection's end lies past the shorter text's end only when the
    // selection reached the end: it stays inside the text.
    cut = CutSelection(wxS("one two"), 3, 7, 7);
    EXPECT_EQ(cut.value, wxS("one"));
    EXPECT_EQ(cut.insertion, 3);
    // A reversed or out-of-range selection is put in order and inside the text.
    EXPECT_EQ(CutSelection(wxS("abcdef"), 4, 1, 1).value, wxS("aef"));
    EXPECT_EQ(CutSelection(wxS("abc"), 1, 99, 1).value, wxS("a"));

    // Three characters pasted over a selection: the insertion point moves on by three.
    TextEdit paste = PasteOverSelection(wxS("abc XYZ def"), 4, 7, 4, wxS("123"));
    EXPECT_EQ(paste.value, wxS("abc 123 def"));
    EXPECT_EQ(paste.insertion, 7);
    paste = PasteOverSelection(wxS("end"), 3, 3, 3, wxS("ing"));
    EXPECT_EQ(paste.value, wxS("ending"));
    EXPECT_EQ(paste.insertion, 6);
    paste = PasteOverSelection(wxS("abc XYZ def"), 4, 7, 7, wxS("123"));
    EXPECT_EQ(paste.insertion, 10);
    paste = PasteOverSelection(wxS("x"), 0, 1, 1, wxS("\u00e9t\u00e9"));
    EXPECT_EQ(paste.value, wxString::FromUTF8("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(paste.insertion, 3) << "positions count characters";
}
} // namespace
