/*
 * Runs the bank commands and the library removal through the command processor and compares the
 * banks, the undo stack and the project's modified flag after each step. BankHost answers the file
 * dialog with a path the test sets and notes the calls the commands make to the host. Bank files
 * are written to and read from the test's home directory, both by the program's own export and by
 * hand, to cover damaged and foreign ones. Whole banks are compared as text through ToString, with
 * visuals and names checked one by one where a mistake should be easy to read.
 */
#include "ApplicationTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/BankCommands.h"
#include "Application/Commands/RemoveLibraryItemCommand.h"
#include "Model/Persistency/XmlFile.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"

namespace
{
using modeltest::AsEffect;
using modeltest::AsTransition;
using modeltest::FakeEffect;

// A host that "chooses" the file the test names, and writes down the library removals and the bank
// view refreshes.
class BankHost : public ApplicationHost
{
public:
    std::wstring ChooseFileToOpen(const wchar_t* message, const wchar_t* wildcard) override
    {
        // The prompt and the file pattern are noted together, so a test can check both and also
        // how often the user was asked.
        asked.push_back(std::wstring(message) + L" " + wildcard);
        // An empty path stands for a cancelled dialog.
        return chosen;
    }
    bool RemoveLibraryVisual(const std::wstring& path) override
    {
        removed.push_back(path);
        return true;
    }
    void RefreshBank(Bank& bank, bool nameToo) override
    {
        // The name is taken at the moment of the call, so the entry shows what the bank was called
        // then.
        refreshed.push_back(bank.GetName() + (nameToo ? L" +name" : L""));
    }
    void RefreshBankViews() override { ++allViews; }

    std::wstring chosen;
    std::vector<std::wstring> asked, removed, refreshed;
    int allViews = 0;
};

class BankCommandTest : public apptest::ApplicationTest
{
protected:
    ApplicationHost* makeHost() override { return app_ = new BankHost(); }
    void SetUp() override
    {
        ApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        matrix_ = Project::Instance()->GetBankSet(BankSetType_Matrix);
        keyboard_ = Project::Instance()->GetBankSet(BankSetType_Keyboard);
        ASSERT_NE(matrix_, nullptr);
        ASSERT_NE(keyboard_, nullptr);
    }
    void TearDown() override
    {
        // Stacked commands refer to banks of the model, so the processor has to go before the base
        // TearDown removes the model.
        T_Singleton<CommandProcessor>::Reset();
        ApplicationTest::TearDown();
    }

    bool Run(Command* command) { return CommandProcessor::Instance()->Execute(*command); }
    CommandProcessor& processor() { return *CommandProcessor::Instance(); }
    std::wstring VisualOf(LXv4::Cell& c) { return c.GetVisual() ? host_->GetVisualPath(c.GetVisual()) : L""; }
    void Fill(Bank& bank, std::vector<std::wstring> paths)
    {
        for (std::size_t i = 0; i < paths.size(); ++i)
        {
            // An empty path leaves the cell as it is; it does not clear a visual the cell already
            // has.
            if (!paths[i].empty())
            {
                ASSERT_TRUE(app_->SetCellVisual(bank.GetCell(static_cast<int>(i)), paths[i]));
            }
        }
    }
    std::vector<std::wstring> Visuals(Bank& bank, int count)
    {
        std::vector<std::wstring> all;
        for (int i = 0; i < count; ++i)
            all.push_back(VisualOf(bank.GetCell(i)));
        return all;
    }

    BankHost* app_ = nullptr;
    BankSet* matrix_ = nullptr;
    BankSet* keyboard_ = nullptr;
};

// Paste, reset and import each change the whole bank, and every undo and redo swaps it back and
// forth; the project is marked modified and the bank's views are refreshed at every step.
TEST_F(BankCommandTest, BankTextCommandsUndoAndRedoTheWholeBank)
{
    Bank& source = *matrix_->GetBank(1);
    Bank& bank = *matrix_->GetBank(0);
    source.SetName(L"Source");
    bank.SetName(L"Mine");
    Fill(source, {L"/v/a.mov", L"", L"/v/c.mov"});
    Fill(bank, {L"/v/x.mov", L"/v/y.mov"});
    const std::vector<std::wstring> mine = {L"/v/x.mov", L"/v/y.mov", L""};
    const std::vector<std::wstring> pasted = {L"/v/a.mov", L"", L"/v/c.mov"};
    const std::vector<std::wstring> empty = {L"", L"", L""};

    // A bank file as the program writes one.
    const std::wstring path = Wide(home_ + "/source.lxbank");
    // Exported under the name "Source" before a command runs. The import takes this name over,
    // while paste and reset leave the bank called "Mine".
    ASSERT_TRUE(app_->ExportBankFile(source, path));
    app_->chosen = path;

    const struct
    {
        Command* command;
        const wchar_t* name;
        std::vector<std::wstring> after;
        const wchar_t* nameAfter;
    } cases[] = {
        {new PasteBankCommand(bank, source.ToString(), L"Paste Bank"), L"Paste Bank", pasted, L"Mine"},
        {new ResetBankCommand(bank, L"Cut Bank"), L"Cut Bank", empty, L"Mine"},
        {new ImportBankCommand(bank), L"Import Bank", pasted, L"Source"},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Cleared for each command, as the flag would otherwise still be set from the one before.
        app_->SetModified(false);
        app_->refreshed.clear();
        // The full text of the bank, so that undo is checked on more than the three visuals
        // compared below.
        const std::wstring before = bank.ToString();
        ASSERT_TRUE(Run(k.command));
        EXPECT_EQ(processor().GetLastUndoName(), k.name);
        EXPECT_EQ(Visuals(bank, 3), k.after);
        EXPECT_EQ(bank.GetName(), k.nameAfter);
        EXPECT_TRUE(app_->IsModified());
        const std::wstring after = bank.ToString();
        processor().Undo();
        EXPECT_EQ(bank.ToString(), before);
        processor().Redo();
        EXPECT_EQ(bank.ToString(), after);
        // Counted before the second undo, which adds a fourth refresh; the list is cleared for the
        // next command.
        EXPECT_EQ(app_->refreshed.size(), 3u) << "execute, undo and redo refresh the views";
        // Brings the bank back to its first state, from which the next command in the table has to
        // start.
        processor().Undo();
        EXPECT_EQ(Visuals(bank, 3), mine);
        EXPECT_EQ(bank.GetName(), L"Mine");
    }
    // A single question for the import, although it was executed, undone and redone: redo does not
    // open the dialog again.
    EXPECT_EQ(app_->asked, std::vector<std::wstring>{L"Choose a file *.lxbank"});
}

TEST_F(BankCommandTest, ImportsThatLoadNothingAreNotStacked)
{
    Bank& bank = *matrix_->GetBank(2);
    Fill(bank, {L"/v/kept.mov"});
    const std::string notXml = home_ + "/broken.lxbank";
    // The elements are left open, so this file does not parse. The one below is well formed but
    // has a foreign root, and the two fail at different stages.
    std::ofstream(notXml) << "<BANK><CELLS>";
    const std::string otherRoot = home_ + "/other.lxbank";
    std::ofstream(otherRoot) << "<PROJECT><DATA/></PROJECT>";
    // A file that was read marks the project modified even though it held no bank.
    const struct
    {
        std::wstring chosen;
        // Null where nothing may be expected in the log, as for the cancelled dialog.
        const wchar_t* logged;
        bool modified;
    } cases[] = {
        {L"", nullptr, false},
        {Wide(home_ + "/absent.lxbank"), L"Failed to load file: ", false},
        {Wide(notXml), L"Failed to load file: ", false},
        {Wide(otherRoot), L"Error: could not find master node in file ", true},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(std::string(k.chosen.begin(), k.chosen.end()));
        app_->chosen = k.chosen;
        app_->SetModified(false);
        EXPECT_FALSE(Run(new ImportBankCommand(bank)));
        // No case stacks a command, so this holds through the whole loop without a reset of the
        // processor.
        EXPECT_FALSE(processor().CanUndo());
        EXPECT_EQ(app_->IsModified(), k.modified);
        // A failed import must leave the cell's earlier visual in place.
        EXPECT_EQ(VisualOf(bank.GetCell(0)), L"/v/kept.mov");
        if (k.logged)
        {
            EXPECT_TRUE(trace_->Contains(k.logged + k.chosen));
        }
    }
}

TEST_F(BankCommandTest, ResetKillsThePlayingLayersAndUndoLeavesThemStopped)
{
    Bank& bank = *keyboard_->GetBank(0);
    Fill(bank, {L"/v/k0.mov", L"/v/k1.mov"});
    LayerDispatcher::Instance()->Dispatch(bank.GetCell(1), false, 0);
    // The layer is looked up before the reset and kept, because afterwards a search by cell finds
    // nothing and could not show that this layer stopped.
    Layer* running = LayerDispatcher::Instance()->FindRunningLayer(bank.GetCell(1));
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(Run(new ResetBankCommand(bank, L"Reset Bank")));
    EXPECT_FALSE(running->IsRunning());
    processor().Undo();
    // Undo restores the content of the cell only; playing again takes a new dispatch.
    EXPECT_EQ(VisualOf(bank.GetCell(1)), L"/v/k1.mov");
    EXPECT_FALSE(running->IsRunning());
    EXPECT_EQ(LayerDispatcher::Instance()->FindRunningLayer(bank.GetCell(1)), nullptr);
}

TEST_F(BankCommandTest, RenamingMarksTheProjectModifiedAndUndoRefreshesEveryView)
{
    Bank& bank = *matrix_->GetBank(3);
    bank.SetName(L"Intro");
    app_->SetModified(false);
    ASSERT_TRUE(Run(new RenameBankCommand(bank, L"Drop", L"Rename Bank")));
    EXPECT_EQ(bank.GetName(), L"Drop");
    EXPECT_TRUE(app_->IsModified());
    EXPECT_EQ(processor().GetLastUndoName(), L"Rename Bank");
    app_->SetModified(false);
    processor().Undo();
    EXPECT_EQ(bank.GetName(), L"Intro");
    EXPECT_TRUE(app_->IsModified());
    // One refresh after execute and undo together: the first execution makes no such call itself,
    // while undo and the redo below do.
    EXPECT_EQ(app_->allViews, 1);
    processor().Redo();
    EXPECT_EQ(bank.GetName(), L"Drop");
    EXPECT_EQ(app_->allViews, 2);
}

// A bank written to a bank file and read into another bank gives every cell back as it was: visual,
// effect, transition, parameters, blend mode, layer assignment and property mappings, and empty
// cells empty the cells they land on. The file name gets its extension.
TEST_F(BankCommandTest, BankFileRoundTripsEveryCellIntoAnotherBank)
{
    FakeEffect blur{L"Blur", {0.5f, 0.5f, 0.5f, 0.5f}};
    FakeEffect wipe{L"Wipe", {0.1f, 0.2f}};
    // Listed with the host before the import; further down, the target cell must hold these same
    // two objects.
    host_->effects = {&blur};
    host_->transitions = {&wipe};
    Bank& source = *matrix_->GetBank(2);
    Bank& target = *matrix_->GetBank(20); // stored as an extended bank in the project file
    source.SetName(L"Verse");
    ASSERT_EQ(source.GetCellCount(), target.GetCellCount());
    // The cells are filled in four kinds by turns, so eight make sure that each kind occurs at
    // least twice.
    ASSERT_GE(source.GetCellCount(), 8);
    for (int i = 0; i < target.GetCellCount(); ++i)
    {
        LXv4::Cell& cell = target.GetCell(i);
        ASSERT_TRUE(app_->SetCellVisual(cell, L"/v/old" + std::to_wstring(i) + L".mov"));
        // The source cells never set SIZEY, so a value left behind by the import would show when
        // the texts are compared.
        cell.FindVariable(VarID::SIZEY)->SetFloat(0.2f);
    }
    for (int i = 0; i < source.GetCellCount(); ++i)
    {
        LXv4::Cell& cell = source.GetCell(i);
        switch (i % 4)
        {
        case 0: // everything a cell can hold
            ASSERT_TRUE(app_->SetCellVisual(cell, L"/v/clip " + std::to_wstring(i) + L".mov"));
            cell.SetEffect(AsEffect(blur));
            cell.SetTransition(AsTransition(wipe));
            // Differs from cell to cell, 0.05 for cell 0 and 0.25 for cell 4, so that swapped
            // cells would be noticed.
            cell.FindVariable(VarID::SIZEX)->SetFloat(0.05f * static_cast<float>(i + 1));
            cell.FindVariable(VarID::COPYMODE)->SetFloat(0.2047244f);
            cell.FindVariable(VarID::LAYERASSIGN)->SetInt(3);
            break;
        case 1: // parameters and a property mapping, no visual
        {
            // Restored from text to give the cell a colour value and a mapping. The controller
            // number is the cell index, which again makes each of these cells different.
            TiXmlElement element = modeltest::Parse(
                "<CELL><RED VALUE=\"0.250000\" ID=\"" + std::to_string(VarID::RED) +
                "\" /><PROPERTYMAPPINGLIST><PROPERTYMAPPING TARGET=\"TRSP\" CHANNEL=\"midi:all:0:cc:" +
                std::to_string(i) + "\" RANGE=\"1.000000,0.000000,1.000000\"/></PROPERTYMAPPINGLIST></CELL>");
            ASSERT_TRUE(cell.Restore(element));
            break;
        }
        case 2: // a visual only
            ASSERT_TRUE(app_->SetCellVisual(cell, L"/v/still" + std::to_wstring(i) + L".png"));
            break;
        default: // left empty
            break;
        }
    }
    // Taken before the export, so the comparison does not depend on what writing the file might do
    // to the source.
    std::vector<std::wstring> expected;
    for (int i = 0; i < source.GetCellCount(); ++i)
        expected.push_back(source.GetCell(i).ToString());

    const std::wstring file = Wide(home_ + "/verse.lxbank");
    // Passed without an extension; the two checks below show that ".lxbank" was added and that no
    // file exists under the bare name.
    ASSERT_TRUE(app_->ExportBankFile(source, Wide(home_ + "/verse")));
    ASSERT_TRUE(std::filesystem::is_regular_file(home_ + "/verse.lxbank"));
    EXPECT_FALSE(std::filesystem::exists(home_ + "/verse")) << "written under its extension only";
    // Where xmllint is installed, a second parser reads the file and looks for the cells at their
    // path; elsewhere this step is left out.
    if (system("command -v xmllint >/dev/null") == 0)
    {
        EXPECT_EQ(system(("xmllint --noout --xpath '/LX_Bank/BANK/CELLS' '" + home_ +
                          "/verse.lxbank' >/dev/null 2>&1")
                             .c_str()),
                  0);
    }
    app_->SetModified(false);
    ASSERT_TRUE(app_->ImportBankFile(target, file));
    EXPECT_TRUE(app_->IsModified());
    EXPECT_EQ(target.GetName(), L"Verse");
    for (int i = 0; i < target.GetCellCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(target.GetCell(i).ToString(), expected[static_cast<std::size_t>(i)]);
    }
    // The text comparison says only that both sides print alike. These checks look at the visual,
    // effect, transition and mapping objects the target really holds.
    EXPECT_EQ(VisualOf(target.GetCell(0)), L"/v/clip 0.mov");
    EXPECT_EQ(target.GetCell(0).GetEffect(), AsEffect(blur));
    EXPECT_EQ(target.GetCell(0).GetTransition(), AsTransition(wipe));
    EXPECT_EQ(VisualOf(target.GetCell(3)), L"") << "an empty cell empties the cell it lands on";
    EXPECT_EQ(target.GetCell(1).GetPropertyMappingList().GetCount(), 1);

    // Every bank file that parses marks the project modified; only the one that holds a bank
    // changes the bank. A file without an "LX_Bank" root (none at all, another one, a bank's own
    // element as a project holds it, plain or extended) is reported; an "LX_Bank" root without a
    // "BANK" as its first element (none, another, one behind another) is refused without a word.
    Fill(target, {L"/v/kept.mov"});
    const std::wstring before = target.ToString();
    const std::string noRoot = home_ + "/no-root.lxbank", empty = home_ + "/empty.lxbank";
    std::ofstream(noRoot) << "<?xml version=\"1.0\"?><!-- no element -->";
    std::ofstream(empty) << "<?xml version=\"1.0\"?><LX_Bank PATH=\"/somewhere\"/>";
    const std::string other = home_ + "/other.lxbank";
    std::ofstream(other) << "<?xml version=\"1.0\"?><LX_Bank><CELLS/></LX_Bank>";
    const std::string later = home_ + "/later.lxbank", foreign = home_ + "/foreign.lxbank";
    const std::string bare = home_ + "/bare.lxbank", bareExtended = home_ + "/bare-ext.lxbank";
    {
        TiXmlDocument written;
        ASSERT_TRUE(XmlFile::Load(written, file));
        TiXmlElement* root = written.RootElement();
        ASSERT_NE(root, nullptr);
        TiXmlDocument alone;
        // The new document receives a copy of the element, so the one under the first root stays
        // usable for the variants below.
        alone.InsertEndChild(*root->FirstChildElement("BANK"));
        ASSERT_TRUE(XmlFile::Save(alone, Wide(bare)));
        alone.RootElement()->SetValue("BANK_EXT");
        ASSERT_TRUE(XmlFile::Save(alone, Wide(bareExtended)));
        // The bank is still there but now second, behind another element, which is enough for the
        // file to be refused.
        root->InsertBeforeChild(root->FirstChildElement(), TiXmlElement("NOTES"));
        ASSERT_TRUE(XmlFile::Save(written, Wide(later)));
        // Takes the extra element out again, so that the next file differs from a good one in its
        // root name alone.
        root->RemoveChild(root->FirstChildElement());
        root->SetValue("LX_Banks");
        ASSERT_TRUE(XmlFile::Save(written, Wide(foreign)));
    }
    const std::wstring noMasterNode = L"Error: could not find master node in file ";
    const struct
    {
        std::string path;
        bool reported, imported;
    } cases[] = {
        {noRoot, true, false}, {foreign, true, false},
        {bare, true, false},   {bareExtended, true, false},
        {empty, false, false}, {other, false, false},
        {later, false, false}, {home_ + "/verse.lxbank", false, true},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.path);
        app_->SetModified(false);
        // The log keeps growing over the cases. Its present length is cut off the front later,
        // which leaves only the lines of this import.
        const std::vector<std::wstring> logged = trace_->Lines();
        EXPECT_EQ(app_->ImportBankFile(target, Wide(k.path)), k.imported);
        // Expected for refused files too, since each of them could be parsed.
        EXPECT_TRUE(app_->IsModified());
        std::vector<std::wstring> now = trace_->Lines();
        now.erase(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(logged.size()));
        EXPECT_EQ(now, k.reported ? std::vector<std::wstring>{noMasterNode + Wide(k.path)}
                                  : std::vector<std::wstring>{});
        if (k.imported)
        {
            for (int i = 0; i < target.GetCellCount(); ++i)
                EXPECT_EQ(target.GetCell(i).ToString(), expected[static_cast<std::size_t>(i)]) << i;
        }
        else
        {
            EXPECT_EQ(target.ToString(), before);
        }
    }
}

// A visual used by three cells in two banks of two bank sets: all three are cleared, a cell with a
// path that differs only in case keeps its visual, and undo gives the three their visual back.
TEST_F(BankCommandTest, RemovingALibraryVisualClearsEveryCellThatUsesIt)
{
    // The two paths that differ only in case check that they are compared exactly, letter by
    // letter.
    Fill(*matrix_->GetBank(0), {L"/v/loop.mov", L"/v/LOOP.mov", L"/v/loop.mov"});
    Fill(*keyboard_->GetBank(5), {L"", L"/v/loop.mov"});
    auto* command = new RemoveLibraryItemCommand(L"/v/loop.mov");
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(command->GetClearedCellCount(), 3);
    EXPECT_EQ(Visuals(*matrix_->GetBank(0), 3), (std::vector<std::wstring>{L"", L"/v/LOOP.mov", L""}));
    EXPECT_EQ(VisualOf(keyboard_->GetBank(5)->GetCell(1)), L"");
    EXPECT_EQ(app_->removed, std::vector<std::wstring>{L"/v/loop.mov"});
    // The cells get their visual back, but the host is not asked to remove anything here; the
    // second removal counted below comes from the redo.
    processor().Undo();
    EXPECT_EQ(Visuals(*matrix_->GetBank(0), 3),
              (std::vector<std::wstring>{L"/v/loop.mov", L"/v/LOOP.mov", L"/v/loop.mov"}));
    EXPECT_EQ(VisualOf(keyboard_->GetBank(5)->GetCell(1)), L"/v/loop.mov");
    processor().Redo();
    EXPECT_EQ(VisualOf(keyboard_->GetBank(5)->GetCell(1)), L"");
    EXPECT_EQ(app_->removed.size(), 2u);

    // Unused: still removed from the library, still an undo step.
    ASSERT_TRUE(Run(new RemoveLibraryItemCommand(L"/v/unused.mov")));
    EXPECT_EQ(processor().GetLastUndoName(), L"Remove Visual");
    EXPECT_EQ(app_->removed.back(), L"/v/unused.mov");
}
} // namespace
