/*
 * Takes a project through building with defaults, restoring from XML elements, loading from disk,
 * editing, saving and loading again. The project and the control room are singletons, so a test
 * that needs a clean start resets them before going on. Short XML strings go straight to
 * Project::Restore() through restore(), while the tests of whole files use ProjectFile::Load() and
 * Save(), with their own files written under home_. Limits and refusals are checked by the state
 * the project ends in and, in many cases, also by the text that trace_ caught.
 */
#include "ModelTestSupport.h"

#include "Model/Persistency/ProjectFile.h"
#include "Model/Persistency/XmlFile.h"
#include "Model/Persistency/XmlText.h"
#include "Model/FourCC.h"

#include <tinyxml.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace modeltest;

namespace
{
// Counts direct children only: the walk goes from sibling to sibling and skips other names, so
// elements of the same name deeper down do not add to the result.
int CountChildren(const TiXmlElement& element, const char* name)
{
    int n = 0;
    for (const TiXmlElement* c = element.FirstChildElement(name); c; c = c->NextSiblingElement(name))
        ++n;
    return n;
}

// The trailing slash matters, as the tests append a bare file name to it. MRV_SOURCE_DIR has to be
// defined by the build as a string.
const std::string kFixtures = std::string(MRV_SOURCE_DIR) + "/Products/LXv4/Tests/Model/Fixtures/";
} // namespace

class ProjectTest : public ModelTest
{
protected:
    // Looks the instance up on each call instead of keeping a reference, so that after a Reset()
    // the next call already works on the new project.
    Project& project() { return *T_Singleton<Project>::Instance(); }
    // A fresh project restored from a PROJECT element.
    bool restore(const std::string& xml)
    {
        // Without the reset, banks, path or version left by an earlier call in the same test could
        // pass for values read from this XML. The parsed element is a local and is gone once the
        // result is returned.
        T_Singleton<Project>::Reset();
        TiXmlElement element = Parse(xml);
        return project().Restore(element);
    }
    // Dereferences the result unchecked, so the project must already hold its bank sets. After a
    // refused restore it holds none, and GetCount() on the project is the check to use instead.
    BankSet& matrix() { return *project().GetBankSet(BankSetType_Matrix); }
    BankSet& keyboard() { return *project().GetBankSet(BankSetType_Keyboard); }
};

TEST_F(ProjectTest, InitBuildsTwoBankSetsOfThirtyTwoBanks)
{
    ASSERT_TRUE(project().Init());
    EXPECT_EQ(matrix().GetCount(), 32);
    EXPECT_EQ(keyboard().GetCount(), 32);
    // A matrix bank has one cell per grid position, 8 x 2 = 16 by default; a keyboard bank has
    // 128, one per MIDI note.
    EXPECT_EQ(matrix().GetBank(5)->GetCellCount(), 16);
    EXPECT_EQ(keyboard().GetBank(5)->GetCellCount(), 128);
    EXPECT_EQ(matrix().GetActiveBank(), matrix().GetBank(0));
    // Indexes start at 0 and default names at 1, so the last bank, index 31, is called "Bank 32".
    EXPECT_EQ(matrix().GetBank(31)->GetName(), L"Bank 32");
    // Init() also gives the keyboard set one note mapping per cell: cell 60 answers to note 60, on
    // any channel ("omni").
    EXPECT_EQ(keyboard().GetMidiTriggerMapping().GetCount(), 128);
    EXPECT_EQ(keyboard().GetMidiMapping(keyboard().GetBank(0)->GetCell(60)), L"midi:all:omni:note:60");
}

TEST_F(ProjectTest, KeyboardNoteMappingsFollowTheChannel)
{
    // A bank set can be used without a project, but it starts without banks; the 128 cells have to
    // be there before cell 60 can be asked for.
    KeyboardBankSet set;
    set.AppendBank(128);
    set.InstallMapping(false, 1);
    // Channel 1 is written as 0 in the address: the argument counts from 1, the address from 0.
    EXPECT_EQ(set.GetMidiMapping(set.GetBank(0)->GetCell(60)), L"midi:all:0:note:60");
    set.InstallMapping(true, 1);
    // Still 128 and not 256: installing again replaces the earlier mappings. With the first
    // argument true the channel number plays no part in the address.
    EXPECT_EQ(set.GetMidiTriggerMapping().GetCount(), 128);
    EXPECT_EQ(set.GetMidiMapping(set.GetBank(0)->GetCell(60)), L"midi:all:omni:note:60");
    EXPECT_EQ(set.GetOscMapping(set.GetBank(0)->GetCell(60)), L"");
}

TEST_F(ProjectTest, BankSetWritesActiveIndexesAndExtendedBanks)
{
    project().Init();
    // Bank 20 lies beyond the first 16, which is what makes the two active attributes differ
    // below.
    matrix().SetActiveBank(matrix().GetBank(20));
    TiXmlElement parent("P");
    matrix().Save(parent);
    TiXmlElement* set = parent.FirstChildElement("BANKSET");
    ASSERT_NE(set, nullptr);
    // ACTIVE stops at 15, the last index among the 16 BANK elements, while ACTIVE_EXT carries the
    // real index 20. A reader that takes the larger of the two gets 20 back.
    EXPECT_STREQ(set->Attribute("ACTIVE"), "15");
    EXPECT_STREQ(set->Attribute("ACTIVE_EXT"), "20");
    // The 32 banks are split by position, 16 as BANK and 16 as BANK_EXT. The three mapping tables,
    // for MIDI, keyboard and OSC, are written even when they hold nothing.
    EXPECT_EQ(CountChildren(*set, "BANK"), 16);
    EXPECT_EQ(CountChildren(*set, "BANK_EXT"), 16);
    EXPECT_EQ(CountChildren(*set, "TRIGGERMAPPINGS"), 3);
}

TEST_F(ProjectTest, ActiveBankIsTheLargerOfBothAttributes)
{
    // The first row is the pair that saving bank 20 produces. With no attribute the first bank is
    // active, and 99 is brought down to the last index, 31.
    struct Case
    {
        const char* attributes;
        int active;
    } cases[] = {
        {"ACTIVE=\"15\" ACTIVE_EXT=\"20\"", 20}, {"ACTIVE=\"3\"", 3}, {"", 0}, {"ACTIVE=\"99\"", 31},
        {"ACTIVE_EXT=\"-7\" ACTIVE=\"-3\"", 0}, // refused with a log line
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(restore(std::string("<PROJECT VERSION=\"2\"><BANKSET TYPE=\"0\" ") + c.attributes +
                            "/></PROJECT>"));
        // None of the elements contains a bank, so all 32 are filled in on restore. This has to
        // hold before GetBank(31) is used for the row with 99.
        ASSERT_EQ(matrix().GetCount(), 32);
        EXPECT_EQ(matrix().GetActiveBank(), matrix().GetBank(c.active)) << c.attributes;
    }
    // The message names -3 and not -7: the larger value is picked first, and only then is the
    // index checked.
    EXPECT_TRUE(trace_->Contains(L"Bank index -3 refused"));
}

TEST_F(ProjectTest, DataElementWritesTheApplicationMode)
{
    project().Init();
    project().SetMappingOnSelectedLayer(true);
    // The mode comes from the host application at the time of saving; 1 is written as "MIXER".
    host_->mode = 1;
    TiXmlElement parent("P");
    project().Save(parent);
    // Asks for the first child without giving a name, so the test also fails if DATA stops being
    // the first element of PROJECT.
    TiXmlElement* data = parent.FirstChildElement("PROJECT")->FirstChildElement();
    ASSERT_NE(data, nullptr);
    // The whole element is compared as text, which pins the order of the attributes as well as
    // their values.
    EXPECT_EQ(Print(*data),
              "<DATA MODE=\"MIXER\" MATRIXWIDTH=\"8\" MATRIXHEIGHT=\"2\" MAPPINGSELECTEDLAYER=\"1\" />");
    EXPECT_STREQ(parent.FirstChildElement("PROJECT")->Attribute("VERSION"), "2");
    ASSERT_TRUE(restore("<PROJECT><DATA MODE=\"MIXER\" MAPONLYSELECTEDLAYER=\"0\"/></PROJECT>"));
    EXPECT_EQ(project().GetDataMode(), 1);
    EXPECT_FALSE(project().GetMappingOnSelectedLayer());
}

TEST_F(ProjectTest, VersionAboveTwoFailsBeforeAnythingIsRestored)
{
    EXPECT_FALSE(restore("<PROJECT VERSION=\"3\" PATH=\"/x.lx\"><BANKSET TYPE=\"0\"/></PROJECT>"));
    // The version is kept although the restore failed, so a caller can still find out which one
    // was refused. Bank sets and path are left unread.
    EXPECT_EQ(project().GetPatchVersion(), 3);
    EXPECT_EQ(project().GetCount(), 0);
    EXPECT_EQ(project().GetProjectPath(), L"");

    EXPECT_TRUE(restore("<PROJECT PATH=\"/y.lx\"/>"));
    // A project without a VERSION attribute counts as version 1 and is accepted, even with no
    // other content than a path.
    EXPECT_EQ(project().GetPatchVersion(), 1);
    EXPECT_EQ(project().GetProjectPath(), L"/y.lx");
}

TEST_F(ProjectTest, MatrixSizeFromTheFileIsLimited)
{
    // Both sizes are out of range in opposite directions: width 20 comes down to 12 and height 0
    // goes up to 1. The file has 5 banks, so 27 more must be filled in.
    ASSERT_TRUE(restore("<PROJECT VERSION=\"2\"><DATA MATRIXWIDTH=\"20\" MATRIXHEIGHT=\"0\" MODE=\"MIXER\"/>"
                        "<BANKSET TYPE=\"0\"><BANK/><BANK/><BANK/><BANK/><BANK/></BANKSET></PROJECT>"));
    EXPECT_EQ(project().GetMatrixWidth(), 12);
    EXPECT_EQ(project().GetMatrixHeight(), 1);
    EXPECT_EQ(project().GetDataMode(), 1);
    EXPECT_EQ(matrix().GetCount(), 32);
    // Banks from the file and those filled in must agree on the limited size, 12 x 1 = 12 cells. A
    // bank sized from the raw attributes would have 20 or none.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(matrix().GetBank(i)->GetCellCount(), 12);
    // The file has no keyboard bank set: the project gets an empty one, as the window shows one.
    ASSERT_NE(project().GetBankSet(BankSetType_Keyboard), nullptr);
    EXPECT_EQ(keyboard().GetCount(), 32);
    EXPECT_EQ(keyboard().GetActiveBank(), keyboard().GetBank(0));
    EXPECT_EQ(keyboard().GetBank(0)->GetCellCount(), 128);
    EXPECT_TRUE(trace_->Contains(L"no keyboard bank set: an empty one is added"));
}

TEST_F(ProjectTest, ExtraBanksAndUnknownMappingTypesAreIgnored)
{
    // TYPE 1 is the keyboard set. Its banks are all BANK_EXT here, 34 of them, named B0 to B33;
    // the first 32 are kept, up to B31, and the last two are dropped.
    std::string xml = "<PROJECT VERSION=\"2\"><BANKSET TYPE=\"1\">";
    for (int i = 0; i < 34; ++i)
        xml += "<BANK_EXT><CELLS/><NAME name=\"B" + std::to_string(i) + "\"/></BANK_EXT>";
    // One table has an unknown type and the other has none. Neither may fall back to a known type,
    // so the MIDI and keyboard tables checked below stay empty.
    xml += "<TRIGGERMAPPINGS TYPE=\"DMX\"><CELLTRIGGERMAPPING MAPPING=\"x:y:z\"/></TRIGGERMAPPINGS>"
           "<TRIGGERMAPPINGS><CELLTRIGGERMAPPING MAPPING=\"x:y:z\"/></TRIGGERMAPPINGS></BANKSET></PROJECT>";
    ASSERT_TRUE(restore(xml));
    EXPECT_EQ(keyboard().GetCount(), 32);
    EXPECT_EQ(keyboard().GetBank(31)->GetName(), L"B31");
    EXPECT_EQ(keyboard().GetBank(0)->GetCellCount(), 128);
    EXPECT_EQ(keyboard().GetMidiTriggerMapping().GetCount(), 0);
    EXPECT_EQ(keyboard().GetKeyboardTriggerMapping().GetCount(), 0);
    EXPECT_TRUE(trace_->Contains(L"extra bank ignored"));
}

TEST_F(ProjectTest, TriggerMappingsReadCellIdsWithAutomaticBaseAndRefuseOutOfRange)
{
    // Four CELLID forms: hexadecimal 0x0A is cell 10, a missing attribute is cell 0, 16 is the
    // first index past the 8 x 2 matrix, and -1 lies below it. The last two are refused, which
    // leaves two mappings.
    ASSERT_TRUE(restore("<PROJECT VERSION=\"2\"><BANKSET TYPE=\"0\"><TRIGGERMAPPINGS TYPE=\"OSC\">"
                        "<CELLTRIGGERMAPPING MAPPING=\"osc:0:/a\" CELLID=\"0x0A\"/>"
                        "<CELLTRIGGERMAPPING MAPPING=\"osc:0:/b\"/>"
                        "<CELLTRIGGERMAPPING MAPPING=\"osc:0:/c\" CELLID=\"16\"/>"
                        "<CELLTRIGGERMAPPING MAPPING=\"osc:0:/d\" CELLID=\"-1\"/>"
                        "</TRIGGERMAPPINGS></BANKSET></PROJECT>"));
    BankTriggerMapping& osc = matrix().GetOscTriggerMapping();
    // An assertion rather than an expectation, because the lookups below dereference the pointer
    // that FindByCellID() returns.
    ASSERT_EQ(osc.GetCount(), 2);
    EXPECT_EQ(osc.FindByCellID(10)->GetMappingString(), L"osc:0:/a");
    EXPECT_EQ(osc.FindByCellID(0)->GetMappingString(), L"osc:0:/b");
    EXPECT_TRUE(trace_->Contains(L"cell 16 is outside the 16 cells"));

    // Written back in document order, the unresolved addresses unchanged.
    TiXmlElement parent("P");
    osc.Save(parent);
    // Cell ids are written in decimal whatever base they were read in, so 0x0A becomes 10, and the
    // id that was missing is now spelled out as 0.
    EXPECT_EQ(Print(*parent.FirstChildElement()),
              "<TRIGGERMAPPINGS TYPE=\"OSC\"><CELLTRIGGERMAPPING MAPPING=\"osc:0:/a\" CELLID=\"10\" />"
              "<CELLTRIGGERMAPPING MAPPING=\"osc:0:/b\" CELLID=\"0\" /></TRIGGERMAPPINGS>");
}

TEST_F(ProjectTest, OverlongAddressesInMappingsAreRefused)
{
    // The same overlong part goes into the three places where a controller address can stand: a
    // trigger mapping, a cell's property mapping and a node mapping. Each must be refused on its
    // own while the rest of the project still restores.
    std::string longPart(600, 'x');
    ASSERT_TRUE(
        restore("<PROJECT VERSION=\"2\"><BANKSET TYPE=\"0\"><TRIGGERMAPPINGS TYPE=\"MIDI\">"
                "<CELLTRIGGERMAPPING MAPPING=\"midi:all:" +
                longPart +
                "\" CELLID=\"1\"/>"
                "</TRIGGERMAPPINGS><BANK><CELLS><CELL><PROPERTYMAPPINGLIST>"
                "<PROPERTYMAPPING TARGET=\"TRSP\" CHANNEL=\"osc:0:" +
                longPart +
                "\"/>"
                "</PROPERTYMAPPINGLIST></CELL></CELLS></BANK></BANKSET>"
                "<NODEMAPPINGLIST><NODEMAPPING TARGET=\"/x\" CHANNEL=\"" +
                longPart +
                ":a:b\"/>"
                "<NODEMAPPING TARGET=\"/layer/8/PLAYSTOP\" CHANNEL=\"midi:all:0:note:1\"/></NODEMAPPINGLIST>"
                "</PROJECT>"));
    EXPECT_EQ(matrix().GetMidiTriggerMapping().GetCount(), 0);
    EXPECT_EQ(matrix().GetBank(0)->GetCell(0).GetPropertyMappingList().GetCount(), 0);
    // Node mappings belong to the control room and not to the project, although they are read from
    // the PROJECT element.
    NodeMappingList& nodes = T_Singleton<ControlRoom>::Instance()->GetNodeMappingList();
    ASSERT_EQ(nodes.GetCount(), 1); // the unresolvable one stays, unconnected
    EXPECT_TRUE(trace_->Contains(L"Controller address refused"));
}

TEST_F(ProjectTest, MatrixSizeChangesKeepCellsAndClearTriggerMappings)
{
    project().Init();
    // The reference is held across the size changes on purpose: the address is compared with the
    // cell found afterwards, so cells must not be moved or made again when the bank is resized.
    LXv4::Cell& kept = matrix().GetBank(3)->GetCell(2);
    kept.FindVariable(VarID::TEXT)->SetString(L"kept");
    matrix().UpdateMidiMapping(kept, L"midi:all:0:note:5");
    matrix().UpdateKeyboardMapping(kept, L"keyboard:0:q");
    matrix().UpdateOscMapping(kept, L"osc:0:/q");
    // 4 x 4 gives 16 cells, just as 8 x 2 did. The MIDI and keyboard mappings are cleared all the
    // same, so a change of shape is enough; the OSC mapping stays.
    project().SetMatrixSize(4, 4);
    EXPECT_EQ(matrix().GetBank(3)->GetCellCount(), 16);
    EXPECT_EQ(&matrix().GetBank(3)->GetCell(2), &kept);
    EXPECT_EQ(matrix().GetMidiTriggerMapping().GetCount(), 0);
    EXPECT_EQ(matrix().GetKeyboardTriggerMapping().GetCount(), 0);
    EXPECT_EQ(matrix().GetOscMapping(kept), L"osc:0:/q");
    // Now the bank shrinks to 4 cells, 0 to 3. Cell 2 is still inside and must keep its text; the
    // keyboard set does not follow the matrix size.
    project().SetMatrixSize(2, 2);
    EXPECT_EQ(matrix().GetBank(0)->GetCellCount(), 4);
    EXPECT_EQ(matrix().GetBank(3)->GetCell(2).FindVariable(VarID::TEXT)->GetString(), L"kept");
    EXPECT_EQ(keyboard().GetBank(0)->GetCellCount(), 128);
    // The setter applies the same limits as reading from a file: 30 becomes 12 and -2 becomes 1.
    project().SetMatrixSize(30, -2);
    EXPECT_EQ(project().GetMatrixWidth(), 12);
    EXPECT_EQ(project().GetMatrixHeight(), 1);

    // The size is remembered in the settings for the next project.
    T_Singleton<Project>::Reset();
    // The new project has had neither Init() nor a restore yet, so the size can only come from
    // what was stored before the reset.
    EXPECT_EQ(project().GetMatrixWidth(), 12);
    EXPECT_EQ(project().GetMatrixHeight(), 1);
}

TEST_F(ProjectTest, CellTriggerMappingUpdatesFollowThePosition)
{
    project().Init();
    LXv4::Cell& cell = matrix().GetBank(2)->GetCell(5);
    // Collects the kind of each change the mapping list reports. Other notifications carry other
    // data types, and the cast returns null for those.
    struct Recorder : Observer
    {
        std::vector<int> kinds;
        void ObserverUpdate(Observable&, ObservableData* d) override
        {
            if (auto* e = dynamic_cast<TSimpleListObsData<CellTriggerMapping>*>(d))
                kinds.push_back(e->GetKind());
        }
    } recorder;
    BankTriggerMapping& midi = matrix().GetMidiTriggerMapping();
    midi.AddObserver(recorder);
    // Clearing a mapping that does not exist changes nothing and must not notify; that is why
    // three kinds, not four, are expected below.
    matrix().UpdateMidiMapping(cell, L"");
    matrix().UpdateMidiMapping(cell, L"midi:all:0:note:5");
    matrix().UpdateMidiMapping(cell, L"midi:all:0:note:6");
    // Another bank's cell at the same position shares the mapping.
    EXPECT_EQ(matrix().GetMidiMapping(matrix().GetBank(7)->GetCell(5)), L"midi:all:0:note:6");
    matrix().UpdateMidiMapping(cell, L"");
    // The recorder lives on the stack of this test while the mapping list belongs to the project,
    // so it has to be removed before the test ends.
    midi.RemoveObserver(recorder);
    // Kind 0 comes from the first address, 3 from replacing note 5 by note 6 and 1 from the empty
    // address, which removes the mapping. Replacing is therefore one change, not a removal
    // followed by an addition.
    EXPECT_EQ(recorder.kinds, (std::vector<int>{0, 3, 1}));
    EXPECT_EQ(matrix().GetMidiMapping(cell), L"");
}

TEST_F(ProjectTest, HandWrittenProjectLoads)
{
    host_->mode = 1;
    ProjectFile::LoadResult result = ProjectFile::Load(project(), Wide(kFixtures + "handwritten-v2.lx"));
    ASSERT_EQ(result, ProjectFile::Loaded);
    EXPECT_EQ(project().GetProjectPath(), L"/home/performer/shows/opening.lx");
    EXPECT_EQ(project().GetPatchVersion(), 2);
    EXPECT_EQ(project().GetDataMode(), 1);
    EXPECT_TRUE(project().GetMappingOnSelectedLayer());
    EXPECT_EQ(project().GetMatrixWidth() * project().GetMatrixHeight(), 12);
    EXPECT_EQ(matrix().GetActiveBank(), matrix().GetBank(17));
    EXPECT_EQ(keyboard().GetActiveBank(), keyboard().GetBank(3));

    Bank& intro = *matrix().GetBank(0);
    EXPECT_EQ(intro.GetName(), L"Intro");
    EXPECT_EQ(intro.GetCellCount(), 12);
    LXv4::Cell& first = intro.GetCell(0);
    EXPECT_EQ(first.FindVariable(VarID::TEXT)->GetString(), L"Opening titles");
    EXPECT_EQ(first.GetLayerAssignment(), 2);
    EXPECT_FLOAT_EQ(first.FindVariable(VarID::TRANSPARENCY)->GetFloat(), 0.5f);
    // This is 58/127, the stored value for blending mode 14.
    EXPECT_NEAR(first.FindVariable(VarID::COPYMODE)->GetFloat(), 0.45669291f, 1e-6);
    LXv4::Cell& third = intro.GetCell(2);
    EXPECT_EQ(third.FindVariable(VarID::PRIORITY)->GetInt(), 16);
    EXPECT_EQ(PropertyList::FloatToPlaybackMode(third.FindVariable(VarID::MOVIELOOPMODE)->GetFloat()), 2);
    EXPECT_EQ(third.GetPropertyMappingList().GetCount(), 1);
    EXPECT_NE(third.GetPropertyMappingList().FindMIDIMapping(VarID::TRANSPARENCY), nullptr);
    EXPECT_EQ(PropertyList::FloatToCopyMode(
                  matrix().GetBank(1)->GetCell(0).FindVariable(VarID::COPYMODE)->GetFloat()),
              2);
    // Banks without a name of their own get the default one from their position, so index 1 is
    // "Bank 2" and index 3 is "Bank 4".
    EXPECT_EQ(matrix().GetBank(1)->GetName(), L"Bank 2");
    EXPECT_EQ(matrix().GetBank(2)->GetName(), L"Extended");
    EXPECT_EQ(matrix().GetBank(3)->GetName(), L"Bank 4");

    EXPECT_EQ(matrix().GetMidiMapping(intro.GetCell(8)), L"midi:all:0:note:37");
    EXPECT_EQ(matrix().GetKeyboardMapping(intro.GetCell(2)), L"keyboard:0:a");
    // A keyboard bank set read from a file keeps the file's note mappings.
    EXPECT_EQ(keyboard().GetMidiTriggerMapping().GetCount(), 1);
    EXPECT_EQ(T_Singleton<ControlRoom>::Instance()->GetNodeMappingList().GetCount(), 1);
}

TEST_F(ProjectTest, HandWrittenProjectLoadsAsUtf16)
{
    std::string utf16 = home_ + "/handwritten-utf16.lx";
    // Made from the same fixture at run time, so the two encodings cannot drift apart. The quotes
    // keep paths with spaces in one piece for the shell.
    ASSERT_EQ(Run("iconv -f UTF-8 -t UTF-16 '" + kFixtures + "handwritten-v2.lx' > '" + utf16 + "'"), 0);
    std::string bytes = ReadFile(utf16);
    ASSERT_GE(bytes.size(), 2u);
    ASSERT_EQ(ProjectFile::Load(project(), Wide(utf16)), ProjectFile::Loaded);
    EXPECT_EQ(matrix().GetBank(0)->GetName(), L"Intro");
}

TEST_F(ProjectTest, SavedProjectReloadsEqual)
{
    FakeEffect effect{L"Kaleido", {0.2f}};
    // The host list gets the address of a local effect. After the reload the cell must point to
    // this very object, so the effect has to be registered before loading.
    host_->effects.push_back(&effect);
    ASSERT_EQ(ProjectFile::Load(project(), Wide(kFixtures + "handwritten-v2.lx")), ProjectFile::Loaded);
    matrix().GetBank(4)->GetCell(1).SetEffect(AsEffect(effect));
    // Letters outside ASCII, with an accent and in Chinese script, would show a loss in either
    // direction of the conversion.
    matrix().GetBank(4)->SetName(L"Caf\u00e9 \u6f22\u5b57");
    std::wstring first = Wide(home_ + "/first.lx");
    ASSERT_TRUE(ProjectFile::Save(project(), first));
    std::string firstBytes = ReadFile(Narrow(first));
    // FF FE is the byte order mark of little-endian UTF-16. The cast is needed because char may be
    // signed, and 0xFF would then compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(firstBytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(firstBytes[1]), 0xFE);

    // Both singletons are reset, since the node mappings live in the control room; anything left
    // there could hide something missing from the file.
    T_Singleton<Project>::Reset();
    T_Singleton<ControlRoom>::Reset();
    ASSERT_EQ(ProjectFile::Load(project(), first), ProjectFile::Loaded);
    EXPECT_EQ(matrix().GetBank(4)->GetName(), L"Caf\u00e9 \u6f22\u5b57");
    EXPECT_EQ(matrix().GetBank(4)->GetCell(1).GetEffect(), AsEffect(effect));
    // Saved again over itself (the path is part of the file), the bytes are the same.
    ASSERT_TRUE(ProjectFile::Save(project(), first));
    EXPECT_EQ(ReadFile(Narrow(first)), firstBytes);
    // The exit status of a pipe is that of its last command, so 0 means xmllint accepted the
    // document as well formed.
    EXPECT_EQ(Run("iconv -f UTF-16 -t UTF-8 '" + Narrow(first) + "' | xmllint --noout - 2>/dev/null"), 0);
}

TEST_F(ProjectTest, FilesThatDoNotLoadLeaveTheOpenProjectAsItWas)
{
    ASSERT_EQ(ProjectFile::Load(project(), Wide(kFixtures + "handwritten-v2.lx")), ProjectFile::Loaded);
    // This name exists in memory only. If a failed load replaced the project, or read the old file
    // again, it would be gone.
    matrix().GetBank(0)->SetName(L"Unsaved work");
    const std::wstring path = project().GetProjectPath();
    // The results separate four causes: a version that is too new, XML that breaks off or a
    // missing file, a foreign root element, and a proper root without a PROJECT inside.
    struct Case
    {
        const char* text; // null: no file at all
        ProjectFile::LoadResult result;
    } cases[] = {
        {"<Morvane version=\"9.0.0\"><PROJECT VERSION=\"3\"/></Morvane>", ProjectFile::IncompatibleVersion},
        {"<Morvane><PROJECT VERSION=\"2\"><BANKSET", ProjectFile::OpenFailed},
        {"<Tessaplanar version=\"2.2.1\"><PROJECT VERSION=\"2\"/></Tessaplanar>", ProjectFile::NotAProject},
        {"<Morvane version=\"2.2.1\"><BANKSET/></Morvane>", ProjectFile::NotAProject},
        {"<Morvane version=\"2.2.1\"/>", ProjectFile::NotAProject},
        {nullptr, ProjectFile::OpenFailed},
    };
    for (const Case& c : cases)
    {
        std::string file = home_ + "/refused.lx";
        // All rows share one path, so the file of the previous row has to go; otherwise the null
        // row would find it. Removing a file that is not there is no error.
        std::filesystem::remove(file);
        if (c.text)
            WriteFile(file, c.text);
        EXPECT_EQ(ProjectFile::Load(project(), Wide(file)), c.result) << (c.text ? c.text : "missing");
        // Stops the test here if the bank sets are gone, as matrix() dereferences them on the next
        // line.
        ASSERT_EQ(project().GetCount(), 2);
        EXPECT_EQ(matrix().GetBank(0)->GetName(), L"Unsaved work") << (c.text ? c.text : "missing");
        EXPECT_EQ(matrix().GetMidiTriggerMapping().GetCount(), 2);
        EXPECT_EQ(project().GetProjectPath(), path);
    }
}

TEST_F(ProjectTest, RootCarriesTheFormatVersion)
{
    project().Init();
    std::string file = home_ + "/versioned.lx";
    ASSERT_TRUE(ProjectFile::Save(project(), Wide(file)));
    TiXmlDocument document;
    // Read through XmlFile instead of ProjectFile, because the root element itself is what is
    // being looked at.
    ASSERT_TRUE(XmlFile::Load(document, Wide(file)));
    ASSERT_NE(document.RootElement(), nullptr);
    EXPECT_STREQ(document.RootElement()->Value(), "Morvane");
    // The root's "version" is a text separate from the VERSION number on PROJECT, which is 2.
    EXPECT_STREQ(document.RootElement()->Attribute("version"), "2.2.1");
}

TEST_F(ProjectTest, FailedSaveKeepsThePreviousFile)
{
    project().Init();
    std::string target = home_ + "/show.lx";
    ASSERT_TRUE(ProjectFile::Save(project(), Wide(target)));
    std::string before = ReadFile(target);
    matrix().GetBank(0)->SetName(L"Changed");

    // A read-only file is the user's word that it stays as it is.
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_FALSE(ProjectFile::Save(project(), Wide(target)));
    EXPECT_EQ(ReadFile(target), before);
    EXPECT_TRUE(trace_->Contains(L"Could not save"));
    EXPECT_TRUE(trace_->Contains(L"read-only"));
    // Writable again, so that the failures that follow have their own cause and not this one.
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);

    // A missing folder is not created on the way; the save simply fails.
    EXPECT_FALSE(ProjectFile::Save(project(), Wide(home_ + "/no/such/folder/show.lx")));

    // A full disk: the file size limit stops the write short and the save is refused.
    {
        struct rlimit old;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be
        // put back afterwards without special rights.
        small.rlim_cur = 64;
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write return an error that the save can act on.
        void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked only after the limit and the handler are back, since the
        // limit applies to every file this process writes, test output included.
        const bool saved = ProjectFile::Save(project(), Wide(target));
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, handler);
        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadFile(target), before);
    }
    ASSERT_TRUE(ProjectFile::Save(project(), Wide(target)));
    // With the obstacles gone the changed bank name reaches the disk, which shows that the earlier
    // saves failed for the reasons set up here.
    EXPECT_NE(ReadFile(target), before);
    // Neither the failed saves nor the successful ones may leave a file with ".saving" in its name
    // behind.
    for (const auto& entry : std::filesystem::directory_iterator(home_))
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();
}

TEST_F(ProjectTest, HostileProjectsAreBoundedAndLogged)
{
    auto repeat = [](const std::string& part, int times)
    {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += part;
        return text;
    };
    const std::string head = "<Morvane><PROJECT VERSION=\"2\">";
    const std::string tail = "</PROJECT></Morvane>";

    // 40,000 levels crashed the project tool: refused before the parser sees them.
    const std::string deep = home_ + "/deep.lx";
    // The elements are never closed, so the text is also malformed; the log line checked below
    // shows that depth was the reason for the refusal.
    WriteFile(deep, head + repeat("<a>", 40000));
    EXPECT_EQ(ProjectFile::Load(project(), Wide(deep)), ProjectFile::OpenFailed);
    EXPECT_TRUE(trace_->Contains(L"elements nested deeper than 256 levels"));

    // 20 bank sets in 430 bytes took 2.5 GB: only one of each kind is kept.
    const std::string sets = home_ + "/sets.lx";
    WriteFile(sets, head + repeat("<BANKSET TYPE=\"0\"/><BANKSET TYPE=\"1\"/>", 10) + tail);
    EXPECT_EQ(ProjectFile::Load(project(), Wide(sets)), ProjectFile::Loaded);
    EXPECT_EQ(project().GetCount(), 2);
    // Ten pairs make 20 bank sets. One of each type stays, and the other 18 are logged one by one.
    EXPECT_EQ(trace_->Count(L"Extra bank set of type"), 18u);

    // Nesting kept verbatim in "LIBRARY" grew the saved file with its square: beside an empty
    // project's file it stays small.
    const std::string empty = home_ + "/empty-saved.lx";
    // The load before left its own project open, so the file used for comparison has to come from
    // a fresh one.
    T_Singleton<Project>::Reset();
    ASSERT_TRUE(project().Init());
    ASSERT_TRUE(ProjectFile::Save(project(), Wide(empty)));
    const std::string library = home_ + "/library.lx";
    // 200 nested elements against a limit of 32. The load still succeeds, and the excess is
    // dropped with a log line.
    WriteFile(library,
              head + "<LIBRARY>" + repeat("<F N=\"x\">", 200) + repeat("</F>", 200) + "</LIBRARY>" + tail);
    EXPECT_EQ(ProjectFile::Load(project(), Wide(library)), ProjectFile::Loaded);
    EXPECT_TRUE(trace_->Contains(L"Library content nested deeper than 32 levels dropped"));
    const std::string saved = home_ + "/library-saved.lx";
    ASSERT_TRUE(ProjectFile::Save(project(), Wide(saved)));
    EXPECT_LT(std::filesystem::file_size(saved), std::filesystem::file_size(empty) + 40000u);
    TiXmlDocument document;
    // Cutting off the deep levels must leave balanced elements, so the saved file has to parse
    // again.
    ASSERT_TRUE(XmlFile::Load(document, Wide(saved)));
}

TEST_F(ProjectTest, UnpairedSurrogateCostsOneCharacterOfTheProject)
{
    // UTF-16LE with a lone low surrogate inside a bank name.
    const std::wstring before =
        L"<Morvane><PROJECT VERSION=\"2\"><BANKSET TYPE=\"0\"><BANK><CELLS/><NAME name=\"A";
    const std::wstring after = L"B\"/></BANK></BANKSET></PROJECT></Morvane>";
    std::string bytes = "\xFF\xFE";
    // Low byte first, to match the byte order mark. The text is plain ASCII, so each high byte is
    // 0.
    for (wchar_t c : before)
        bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    // Counts from the start of the file, the two bytes of the mark included, which is how the log
    // message gives the position.
    const size_t offset = bytes.size();
    // The bytes 00 DC are U+DC00 in little-endian order. They are added as a list because a zero
    // byte would end a string literal early.
    bytes += {'\x00', '\xDC'};
    for (wchar_t c : after)
        bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    const std::string path = home_ + "/surrogate.lx";
    WriteFile(path, bytes);
    EXPECT_EQ(ProjectFile::Load(project(), Wide(path)), ProjectFile::Loaded);
    EXPECT_TRUE(trace_->Contains(L"surrogate at byte " + std::to_wstring(offset) + L" replaced by U+FFFD"));
    EXPECT_EQ(std::wstring(matrix().GetBank(0)->GetName()), L"A\uFFFDB");
}
