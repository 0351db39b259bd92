/*
 * Drives MappingTemplateLibrary through the files it reads and writes: the factory library behind
 * the res alias, the user library in the prefs folder, and the files of export and import. SetUp
 * writes a small factory library and installs a host whose yes/no answer a test can choose. The
 * library is a singleton that loads in Init, so a test puts its files in place first and calls
 * Init second; to load again it resets the singleton and repeats Init. Results are read back
 * through the library's getters, the trace log and xmllint.
 */
#include "ModelTestSupport.h"

#include "Framework/ZelResourcesService.h"
#include "Model/BankSet.h"
#include "Model/Mappings/CellTriggerMapping.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/Mappings/NodeMappingList.h"

#include <filesystem>

namespace
{
using modeltest::ModelTest;

// Answers yes/no questions with a preset value and keeps their text, so a test can check both that
// the library asked and what it did with the answer. The default answer declines.
class AskingHost : public modeltest::TestHost
{
public:
    bool answer = false;
    std::vector<std::wstring> questions;
    bool AskYesNo(const wchar_t* text, const wchar_t* caption) override
    {
        // Caption and text are joined with a colon and a space, the form the import test compares
        // against.
        questions.push_back(std::wstring(caption) + L": " + text);
        return answer;
    }
};

// The attribute values differ from the defaults that the template "Bare" shows further down, so a
// reader that skipped them would be noticed. Name and description go in unescaped and must not
// hold characters special to XML.
std::string Template(const std::string& name, const std::string& description, const std::string& body = "")
{
    return "<MAPPINGTEMPLATE NAME=\"" + name + "\" DESCRIPTION=\"" + description +
           "\" APPLICATIONMODE=\"1\" MATRIXLAYOUT=\"HIDDEN\" KEYBOARDLAYOUT=\"NORMAL\" MATRIXWIDTH=\"6\" "
           "MATRIXHEIGHT=\"3\" MAPONLYSELECTEDLAYER=\"1\">" +
           body + "</MAPPINGTEMPLATE>";
}

// The version argument is the whole attribute with its leading space, so a caller can leave the
// attribute out as well as change its number.
std::string Library(const std::string& templates, const std::string& version = " VERSION=\"2\"")
{
    return "<MAPPINGTEMPLATELIBRARY" + version + ">" + templates + "</MAPPINGTEMPLATELIBRARY>";
}

class MappingTemplateTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // host_ of the base class is pointed at the same object as asking_, so ModelTest and these
        // tests refer to the installed host. asking_ keeps the derived type, which gives access to
        // answer and questions.
        asking_ = new AskingHost;
        ModelHost::Install(asking_);
        host_ = asking_;
        ZelResourcesService::Boot();
        res_ = home_ + "/res";
        std::filesystem::create_directories(res_);
        // The library looks for its factory file behind this alias, so the tests can replace,
        // break or remove that file without touching the shipped one.
        Path::SetAlias(L"res", Wide(res_).c_str());
        // "Shared" is there to be hidden by a user template of the same name; the other two show
        // that the remaining factory templates keep their order.
        WriteFactory(
            Library(Template("Shared", "factory") + Template("Factory A", "a") + Template("Factory B", "b")));
    }
    void TearDown() override
    {
        // The library goes first, while the resources service and the base fixture it was used
        // with still stand. Without the reset its templates would carry over into the next test of
        // the same process.
        T_Singleton<MappingTemplateLibrary>::Reset();
        ZelResourcesService::Uninstall();
        ModelTest::TearDown();
    }
    void WriteFactory(const std::string& text) { WriteFile(res_ + "/FactoryMappingTemplateLib.xml", text); }
    void WriteUser(const std::string& text) { WriteFile(userFile(), text); }
    std::string userFile() const { return prefs_ + "/Morvane_MappingTemplateLib.xml"; }
    // The suffix goes in front of the extension: "-2" gives
    // Morvane_MappingTemplateLib_Backup-2.xml.
    std::string backupFile(const std::string& suffix = "") const
    {
        return prefs_ + "/Morvane_MappingTemplateLib_Backup" + suffix + ".xml";
    }
    // Fetches the instance on every call, because tests reset the singleton midway and a reference
    // kept from before would no longer name the current library.
    static MappingTemplateLibrary& library() { return *MappingTemplateLibrary::Instance(); }
    // Names come in list order, so comparing the whole vector checks the order and the absence of
    // duplicates as well.
    static std::vector<std::wstring> names()
    {
        std::vector<std::wstring> all;
        for (MappingTemplate* t : library().GetTemplates())
            all.push_back(t->GetName());
        return all;
    }

    AskingHost* asking_ = nullptr;
    std::string res_;
};

TEST_F(MappingTemplateTest, AUserTemplateHidesTheFactoryOneOfTheSameName)
{
    WriteUser(Library(Template("Mine", "m") + Template("Shared", "user")));
    ASSERT_TRUE(library().Init());
    // User templates come first in file order, then the factory ones whose name is not taken yet;
    // "Shared" therefore stands in second place with the user's description.
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Mine", L"Shared", L"Factory A", L"Factory B"}));
    EXPECT_EQ(library().GetByName(L"Shared")->GetDescription(), L"user");
    EXPECT_EQ(library().GetByName(L"Nothing"), nullptr);
    EXPECT_TRUE(trace_->Contains(L"Loading mapping template user library"));
    EXPECT_TRUE(trace_->Contains(L"Mapping template library loaded"));
}

// A user file the library cannot take templates from is kept under a backup name, and a second
// one does not replace the first backup; the factory templates load all the same.
TEST_F(MappingTemplateTest, AnUnusableUserFileIsKeptAsideUnderAFreshName)
{
    // The cases share one prefs folder and build on each other: every case leaves a backup behind,
    // so the next free name moves from no suffix to -2, -3 and -4. Reordering them means
    // reordering the expected names.
    const struct
    {
        const char* why;
        std::string text;
        std::string kept;
    } cases[] = {
        {"version 1", Library(Template("Old", "o"), " VERSION=\"1\""), backupFile()},
        {"no version", Library(Template("Old", "o"), ""), backupFile("-2")},
        {"another root", "<SOMETHINGELSE VERSION=\"2\"/>", backupFile("-3")},
        {"not XML", "<MAPPINGTEMPLATELIBRARY VERSION=\"2\"><MAPPINGTEMPLATE", backupFile("-4")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        // A fresh instance is needed for Init to meet the new user file as a program start would.
        T_Singleton<MappingTemplateLibrary>::Reset();
        WriteUser(c.text);
        // An unusable user file does not make Init fail; a missing or broken factory library does,
        // as the next test shows.
        EXPECT_TRUE(library().Init());
        // The file is moved, not copied: its old name is free again and its bytes are found
        // unchanged under the backup name.
        EXPECT_FALSE(std::filesystem::exists(userFile()));
        ASSERT_TRUE(std::filesystem::exists(c.kept));
        EXPECT_EQ(ReadFile(c.kept), c.text);
        EXPECT_EQ(names(), (std::vector<std::wstring>{L"Shared", L"Factory A", L"Factory B"}));
    }
    // Save writes a new user file at the freed name, and the version 1 text has to remain in the
    // first backup.
    ASSERT_TRUE(library().Save());
    EXPECT_EQ(ReadFile(backupFile()), cases[0].text) << "the first backup is never replaced";
}

TEST_F(MappingTemplateTest, AMissingOrBrokenFactoryLibraryIsReported)
{
    std::filesystem::remove(res_ + "/FactoryMappingTemplateLib.xml");
    EXPECT_FALSE(library().Init());
    EXPECT_TRUE(trace_->Contains(L"Factory library not found"));
    T_Singleton<MappingTemplateLibrary>::Reset();
    // Here the file exists but breaks off inside a tag, which is logged with a different message
    // from the missing file above.
    WriteFactory("<MAPPINGTEMPLATELIBRARY><MAPPINGTEMPLATE NAME=\"x\"");
    EXPECT_FALSE(library().Init());
    EXPECT_TRUE(trace_->Contains(L"Factory library error"));
}

TEST_F(MappingTemplateTest, ReadsWhatATemplateHoldsAndFillsGapsWithDefaults)
{
    // The DMX group has no count of its own below; it must neither stop the groups around it from
    // loading nor add to their counts. RANGE lists minimum, maximum and sensitivity in that order,
    // and the second node mapping leaves it out to get the default range.
    WriteUser(Library(
        Template(
            "Full", "all of it",
            "<TRIGGERMAPPINGS TYPE=\"KEYBOARD\"><CELLTRIGGERMAPPING MAPPING=\"keyboard:0:a\" CELLID=\"2\"/>"
            "</TRIGGERMAPPINGS>"
            "<TRIGGERMAPPINGS TYPE=\"MIDI\"><CELLTRIGGERMAPPING MAPPING=\"midi:all:0:note:60\" CELLID=\"0\"/>"
            "<CELLTRIGGERMAPPING MAPPING=\"midi:all:0:note:61\" CELLID=\"1\"/></TRIGGERMAPPINGS>"
            "<TRIGGERMAPPINGS TYPE=\"DMX\"><CELLTRIGGERMAPPING MAPPING=\"dmx:0:1\" "
            "CELLID=\"4\"/></TRIGGERMAPPINGS>"
            "<TRIGGERMAPPINGS TYPE=\"OSC\"><CELLTRIGGERMAPPING MAPPING=\"osc:0:/cell\" CELLID=\"5\"/>"
            "</TRIGGERMAPPINGS>"
            "<NODEMAPPINGLIST><NODEMAPPING TARGET=\"/control/CROSSFADER\" CHANNEL=\"midi:all:0:cc:7\" "
            "RANGE=\"0.200000,0.800000,2.000000\"/><NODEMAPPING TARGET=\"/control/HOLD\" "
            "CHANNEL=\"osc:0:/hold\"/></NODEMAPPINGLIST>") +
        "<MAPPINGTEMPLATE NAME=\"Bare\"/>"));
    ASSERT_TRUE(library().Init());
    MappingTemplate* full = library().GetByName(L"Full");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetApplicationMode(), 1);
    EXPECT_EQ(full->GetMatrixLayout(), MappingTemplate::kLayoutHidden);
    // NORMAL reads as 0, the same value a template without the attribute gets.
    EXPECT_EQ(full->GetKeyboardLayout(), 0);
    EXPECT_EQ(full->GetMatrixWidth(), 6);
    EXPECT_EQ(full->GetMatrixHeight(), 3);
    EXPECT_TRUE(full->GetMapOnlySelectedLayer());
    EXPECT_EQ(full->GetKeyboardRecords().GetCount(), 1);
    EXPECT_EQ(full->GetMidiRecords().GetCount(), 2);
    EXPECT_EQ(full->GetOscRecords().GetCount(), 1);
    ASSERT_EQ(full->GetNodeRecords().GetCount(), 2);
    // GetIterator hands out an object the caller has to delete, hence the unique_ptr. It already
    // stands on the first record, so Next leads straight to the second.
    std::unique_ptr<I_Iterator<NodeMappingRecord>> node(full->GetNodeRecords().GetIterator());
    EXPECT_EQ(node->CurrentItem()->GetNodeURL(), L"/control/CROSSFADER");
    EXPECT_FLOAT_EQ(node->CurrentItem()->GetRange().minimum, 0.2f);
    EXPECT_FLOAT_EQ(node->CurrentItem()->GetRange().sensitivity, 2.0f);
    node->Next();
    EXPECT_TRUE(node->CurrentItem()->GetRange().IsDefault());

    // This template has a name and nothing else, so every value read here is a default.
    MappingTemplate* bare = library().GetByName(L"Bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->GetMapOnlySelectedLayer());
    EXPECT_EQ(bare->GetMatrixLayout(), 0);
    EXPECT_EQ(bare->GetApplicationMode(), 0);
    EXPECT_EQ(bare->GetNodeRecords().GetCount(), 0);
}

// Texts longer than the readers downstream take are refused where they are read, with a log
// line: a whole template for its name, one record for an address piece or a control path.
TEST_F(MappingTemplateTest, RefusesOverLongNamesAndAddresses)
{
    // Both lengths lie beyond what the library accepts for an address piece and for a template
    // name. The test does not fix the exact limits.
    const std::string longPiece(600, 'x');
    const std::string longName(1100, 'n');
    // The unwanted entries stand in front of acceptable ones, which shows that reading goes on
    // after a refusal. Of two MIDI records the one with the long piece is dropped; of three node
    // mappings one falls for its target and one for its channel, so one of each kind is left.
    WriteUser(Library(
        Template(longName, "too long") +
        Template(
            "Records", "",
            "<TRIGGERMAPPINGS TYPE=\"MIDI\"><CELLTRIGGERMAPPING MAPPING=\"midi:" + longPiece +
                ":0:note:60\" CELLID=\"0\"/><CELLTRIGGERMAPPING MAPPING=\"midi:all:0:note:61\" CELLID=\"1\"/>"
                "</TRIGGERMAPPINGS><NODEMAPPINGLIST><NODEMAPPING TARGET=\"/control/" +
                longPiece +
                "\" CHANNEL=\"midi:all:0:cc:7\"/><NODEMAPPING TARGET=\"/control/HOLD\" CHANNEL=\"osc:0:" +
                longPiece +
                "\"/><NODEMAPPING TARGET=\"/control/HOLD\" CHANNEL=\"osc:0:/ok\"/></NODEMAPPINGLIST>")));
    ASSERT_TRUE(library().Init());
    // The template with the long name is missing altogether, while the one after it in the same
    // file loads.
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Records", L"Shared", L"Factory A", L"Factory B"}));
    MappingTemplate* records = library().GetByName(L"Records");
    EXPECT_EQ(records->GetMidiRecords().GetCount(), 1);
    EXPECT_EQ(records->GetNodeRecords().GetCount(), 1);
    EXPECT_TRUE(trace_->Contains(L"Mapping template refused"));
    EXPECT_TRUE(trace_->Contains(L"Controller address refused"));
}

// What the library writes reads back the same, in the user file and in an exported file; both
// are well-formed XML to another reader.
TEST_F(MappingTemplateTest, SavedAndExportedTemplatesRoundTrip)
{
    BankTriggerMapping keyboard(BankSetType_Matrix, BankTriggerMappingType_Keyboard);
    BankTriggerMapping midi(BankSetType_Matrix, BankTriggerMappingType_MIDI);
    BankTriggerMapping osc(BankSetType_Matrix, BankTriggerMappingType_OSC);
    keyboard.Insert(new CellTriggerMapping(3, L"keyboard:0:q"));
    midi.Insert(new CellTriggerMapping(0, L"midi:all:0:note:60"));
    midi.Insert(new CellTriggerMapping(7, L"midi:all:0:note:67"));
    osc.Insert(new CellTriggerMapping(1, L"osc:0:/cell/1"));
    NodeMappingList nodes;
    auto* node = new NodeMapping();
    // Init takes the channel first and the target second; they are read back below as
    // GetChannelURL and GetNodeURL.
    node->Init(L"midi:all:0:cc:7", L"/control/CROSSFADER");
    // The three numbers are exact both as floats and as short decimals, so the trip through text
    // cannot round them.
    node->SetRange(MappingRange{0.25f, 0.75f, 1.5f}, false);
    nodes.Insert(node);
    ASSERT_TRUE(library().Init());
    // The name and description hold characters that XML attributes must escape, so the trip covers
    // escaping and unescaping. The numbers are application mode 1, matrix layout 2, keyboard
    // layout 5, width 10 and height 2; the keyboard layout is the one that does not come back as
    // given.
    library().Insert(new MappingTemplate(L"Stage & <Lights>", L"for \"the\" show", 1, 2, 5, 10, 2, true,
                                         keyboard, midi, osc, nodes));
    ASSERT_TRUE(library().Save());
    EXPECT_EQ(Run("xmllint --noout '" + userFile() + "'"), 0);
    const std::string exported = home_ + "/stage.lxt";
    ASSERT_TRUE(library().ExportMappingTemplateFile(L"Stage & <Lights>", Path(Wide(exported).c_str())));
    EXPECT_EQ(Run("xmllint --noout '" + exported + "'"), 0);
    // xmllint succeeds whatever number it prints, so grep turns the value into a status; -x
    // demands the whole line, otherwise 10 would pass for 1.
    EXPECT_EQ(Run("xmllint --xpath 'count(/MAPPINGTEMPLATELIBRARY/MAPPINGTEMPLATE)' '" + exported +
                  "' | grep -qx 1"),
              0);
    // The user library's root carries its version, an exported file's root none.
    EXPECT_EQ(
        Run("xmllint --xpath 'string(/MAPPINGTEMPLATELIBRARY/@VERSION)' '" + userFile() + "' | grep -qx 2"),
        0);
    EXPECT_EQ(
        Run("xmllint --xpath 'count(/MAPPINGTEMPLATELIBRARY/@VERSION)' '" + exported + "' | grep -qx 0"), 0);
    // An unknown name makes the export fail, and no empty file may be left behind.
    EXPECT_FALSE(library().ExportMappingTemplateFile(L"Nobody", Path(Wide(home_ + "/no.lxt").c_str())));
    EXPECT_FALSE(std::filesystem::exists(home_ + "/no.lxt"));

    // The order of the two passes matters: the second deletes the user file, so the template can
    // reach the library through the import alone.
    for (const std::string& file : {userFile(), exported})
    {
        SCOPED_TRACE(file);
        T_Singleton<MappingTemplateLibrary>::Reset();
        std::filesystem::remove(res_ + "/FactoryMappingTemplateLib.xml");
        if (file == exported)
            std::filesystem::remove(userFile());
        // The result is not checked because Init returns false without a factory library. The user
        // templates are loaded all the same, as the first pass relies on.
        library().Init();
        if (file == exported)
        {
            ASSERT_TRUE(library().ImportMappingTemplateFile(Path(Wide(exported).c_str())));
        }
        MappingTemplate* read = library().GetByName(L"Stage & <Lights>");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetDescription(), L"for \"the\" show");
        EXPECT_EQ(read->GetApplicationMode(), 1);
        EXPECT_EQ(read->GetMatrixLayout(), 2);
        EXPECT_EQ(read->GetKeyboardLayout(), 0) << "a layout other than hidden is written NORMAL";
        EXPECT_EQ(read->GetMatrixWidth(), 10);
        EXPECT_EQ(read->GetMatrixHeight(), 2);
        EXPECT_TRUE(read->GetMapOnlySelectedLayer());
        EXPECT_EQ(read->GetKeyboardRecords().GetCount(), 1);
        ASSERT_EQ(read->GetMidiRecords().GetCount(), 2);
        std::unique_ptr<I_Iterator<CellTriggerMappingRecord>> m(read->GetMidiRecords().GetIterator());
        // Going to the second MIDI record checks that the records keep their order: cell 0 first,
        // cell 7 second.
        m->Next();
        EXPECT_EQ(m->CurrentItem()->GetCellID(), 7);
        EXPECT_EQ(m->CurrentItem()->GetMappingString(), L"midi:all:0:note:67");
        EXPECT_EQ(read->GetOscRecords().GetCount(), 1);
        ASSERT_EQ(read->GetNodeRecords().GetCount(), 1);
        std::unique_ptr<I_Iterator<NodeMappingRecord>> n(read->GetNodeRecords().GetIterator());
        EXPECT_EQ(n->CurrentItem()->GetNodeURL(), L"/control/CROSSFADER");
        EXPECT_EQ(n->CurrentItem()->GetChannelURL(), L"midi:all:0:cc:7");
        EXPECT_FLOAT_EQ(n->CurrentItem()->GetRange().maximum, 0.75f);
        EXPECT_FLOAT_EQ(n->CurrentItem()->GetRange().sensitivity, 1.5f);
    }
}

TEST_F(MappingTemplateTest, ImportAsksBeforeReplacingATemplateOfTheSameName)
{
    ASSERT_TRUE(library().Init());
    const std::string file = home_ + "/import.lxt";
    // One name clashes with a factory template and one is new, so a single import covers both
    // paths.
    WriteFile(file, Library(Template("Factory A", "imported") + Template("New", "n"), ""));
    asking_->answer = false;
    ASSERT_TRUE(library().ImportMappingTemplateFile(Path(Wide(file).c_str())));
    // One question for two templates: the new name is taken without asking.
    ASSERT_EQ(asking_->questions.size(), 1u);
    EXPECT_EQ(
        asking_->questions[0],
        L"Zentil Morvane: A mapping template with the same name already exists. Overwrite existing one ?");
    // Declining keeps the existing template but does not stop the import, which still returns true
    // and appends "New".
    EXPECT_EQ(library().GetByName(L"Factory A")->GetDescription(), L"a");
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Shared", L"Factory A", L"Factory B", L"New"}));

    T_Singleton<MappingTemplateLibrary>::Reset();
    ASSERT_TRUE(library().Init());
    asking_->answer = true;
    ASSERT_TRUE(library().ImportMappingTemplateFile(Path(Wide(file).c_str())));
    EXPECT_EQ(library().GetByName(L"Factory A")->GetDescription(), L"imported");
    // An accepted replacement removes the old template and appends the imported one, so "Factory
    // A" moves from second place to behind "Factory B".
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Shared", L"Factory B", L"Factory A", L"New"}));

    // An unknown root element and a missing file both make the import return false.
    WriteFile(home_ + "/other.lxt", "<SOMETHING/>");
    EXPECT_FALSE(library().ImportMappingTemplateFile(Path(Wide(home_ + "/other.lxt").c_str())));
    EXPECT_FALSE(library().ImportMappingTemplateFile(Path(Wide(home_ + "/missing.lxt").c_str())));
}

// Exports written before carry "VERSION" 2 on their root, today's none: the import takes both.
TEST_F(MappingTemplateTest, ImportTakesExportsWithAndWithoutAVersion)
{
    ASSERT_TRUE(library().Init());
    ASSERT_TRUE(library().ImportMappingTemplateFile(
        Path(Wide(std::string(MRV_SOURCE_DIR) +
                  "/Products/LXv4/Tests/Model/Fixtures/mapping-template-export-v2.lxt")
                 .c_str())));
    MappingTemplate* earlier = library().GetByName(L"Earlier export");
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(earlier->GetMatrixLayout(), MappingTemplate::kLayoutHidden);
    EXPECT_EQ(earlier->GetMatrixWidth(), 8);
    EXPECT_EQ(earlier->GetKeyboardRecords().GetCount(), 1);
    ASSERT_EQ(earlier->GetMidiRecords().GetCount(), 1);
    std::unique_ptr<I_Iterator<CellTriggerMappingRecord>> midi(earlier->GetMidiRecords().GetIterator());
    EXPECT_EQ(midi->CurrentItem()->GetCellID(), 5);
    ASSERT_EQ(earlier->GetNodeRecords().GetCount(), 1);
    std::unique_ptr<I_Iterator<NodeMappingRecord>> node(earlier->GetNodeRecords().GetIterator());
    EXPECT_FLOAT_EQ(node->CurrentItem()->GetRange().minimum, 0.1f);

    // Exported again, it comes back from a root without a version.
    const std::string again = home_ + "/again.lxt";
    ASSERT_TRUE(library().ExportMappingTemplateFile(L"Earlier export", Path(Wide(again).c_str())));
    EXPECT_EQ(Run("xmllint --xpath 'count(/MAPPINGTEMPLATELIBRARY/@VERSION)' '" + again + "' | grep -qx 0"),
              0);
    T_Singleton<MappingTemplateLibrary>::Reset();
    ASSERT_TRUE(library().Init());
    // Import changes the library in memory, and nothing was saved, so after the reset the template
    // is gone. This makes sure that finding it below is the work of the second import.
    ASSERT_EQ(library().GetByName(L"Earlier export"), nullptr);
    ASSERT_TRUE(library().ImportMappingTemplateFile(Path(Wide(again).c_str())));
    ASSERT_NE(library().GetByName(L"Earlier export"), nullptr);
    EXPECT_EQ(library().GetByName(L"Earlier export")->GetMidiRecords().GetCount(), 1);
}

TEST_F(MappingTemplateTest, SaveReportsAFileItCouldNotWrite)
{
    // Init runs before the folder is made, so it does not meet a folder in place of the user file.
    ASSERT_TRUE(library().Init());
    // A folder where the file should be: nothing can replace it.
    std::filesystem::create_directories(userFile());
    EXPECT_FALSE(library().Save());
    EXPECT_TRUE(std::filesystem::is_directory(userFile()));
    // The parent folder does not exist; the export reports failure and does not create it.
    EXPECT_FALSE(
        library().ExportMappingTemplateFile(L"Shared", Path(Wide(home_ + "/no/such/dir/x.lxt").c_str())));
}

TEST_F(MappingTemplateTest, ResetToFactorySettingsForgetsTheUserTemplates)
{
    WriteUser(Library(Template("Mine", "m")));
    ASSERT_TRUE(library().Init());
    // Counts the notices sent for templates about to be removed. The cast yields null for notices
    // of another type, which are passed over.
    struct Removals : Observer
    {
        int removed = 0;
        void ObserverUpdate(Observable&, ObservableData* data) override
        {
            auto* d = dynamic_cast<TSimpleListObsData<MappingTemplate>*>(data);
            if (d && d->GetKind() == TSimpleListObsData<MappingTemplate>::Removing)
                ++removed;
        }
    } removals;
    library().AddObserver(removals);
    EXPECT_TRUE(library().ResetToFactorySettings());
    // The observer is a local object, so it has to be unregistered before it goes out of scope, or
    // the library would keep a dangling reference.
    library().RemoveObserver(removals);
    // The whole list is emptied, not just the user's part: "Mine" and the three factory templates
    // make 4. The factory ones are then loaded again.
    EXPECT_EQ(removals.removed, 4);
    EXPECT_FALSE(std::filesystem::exists(userFile()));
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"Shared", L"Factory A", L"Factory B"}));
}

// The factory library the program ships loads.
TEST_F(MappingTemplateTest, TheShippedFactoryLibraryLoads)
{
    // SetUp has already written a small factory file at this place, and without overwrite_existing
    // copy_file would throw.
    std::filesystem::copy_file(
        std::string(MRV_SOURCE_DIR) + "/Products/LXv4/Sources/UI/Resources/FactoryMappingTemplateLib.xml",
        res_ + "/FactoryMappingTemplateLib.xml", std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(library().Init());
    // A lower bound lets the shipped library grow, while the 16 MIDI records of "MIDI Pads" are
    // fixed below.
    EXPECT_GE(library().GetCount(), 2);
    MappingTemplate* pads = library().GetByName(L"MIDI Pads");
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(pads->GetMidiRecords().GetCount(), 16);
}
// The committed user library of the current version: the file a user's prefs folder holds.
TEST_F(MappingTemplateTest, AStoredUserLibraryOfTheCurrentVersionLoads)
{
    std::filesystem::copy_file(std::string(MRV_SOURCE_DIR) +
                                   "/Products/LXv4/Tests/Model/Fixtures/mapping-templates-v2.xml",
                               userFile(), std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(library().Init());
    MappingTemplate* pads = library().GetByName(L"Club pads");
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(pads->GetApplicationMode(), 1);
    EXPECT_EQ(pads->GetKeyboardLayout(), MappingTemplate::kLayoutHidden);
    // The product is compared, so the check does not fix which side is the longer one.
    EXPECT_EQ(pads->GetMatrixWidth() * pads->GetMatrixHeight(), 8);
    EXPECT_TRUE(pads->GetMapOnlySelectedLayer());
    ASSERT_EQ(pads->GetMidiRecords().GetCount(), 1);
    std::unique_ptr<I_Iterator<CellTriggerMappingRecord>> midi(pads->GetMidiRecords().GetIterator());
    EXPECT_EQ(midi->CurrentItem()->GetMappingString(), L"midi:all:9:note:36");
    ASSERT_EQ(pads->GetOscRecords().GetCount(), 1);
    std::unique_ptr<I_Iterator<CellTriggerMappingRecord>> osc(pads->GetOscRecords().GetIterator());
    EXPECT_EQ(osc->CurrentItem()->GetCellID(), 1);
    EXPECT_EQ(pads->GetNodeRecords().GetCount(), 1);
    // Taken as it is: nothing was kept aside.
    EXPECT_FALSE(std::filesystem::exists(backupFile()));
}
} // namespace
