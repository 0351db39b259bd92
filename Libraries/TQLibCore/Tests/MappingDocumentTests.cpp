/*
 * Tests the mapping document as a whole: restoring it from text, unique ids, default names,
 * merging groups, the render zones derived from it, its files, its image sources and its reaction
 * to display changes. A test usually builds a MappingFixture, adds displays, calls Detect so that
 * groups exist for them, and then edits or restores through the manager. The manager owns groups,
 * groups hold output screens, and an output screen leads to its sampling partner; the canvas turns
 * these pairs into zones. Expected failures are told apart by the logged or returned message, not
 * by the return value alone.
 */
#include "MappingTestSupport.h"
#include "TestSupport.h"

#include "Model/IDService.h"
#include "Model/TQCanvas.h"
#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQSamplingEditor.h"
#include "Model/TQText.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/VisualSources/TQImageSource.h"
#include "Model/VisualSources/TQSourcePool.h"
#include "Persistency/TQMappingFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>

using namespace TQ;

namespace
{

// A small complete pair: an output screen and the sampling screen that belongs to it. Tests search
// this text literally for attributes and elements to alter, so a change in spelling, spacing or
// order here breaks their replacements.
const char* kTriangleSet = R"(<VIRTUAL_SCREEN_SET MAXIMUM_QUALITY_RENDERING="true">
<VIRTUAL_SCREEN TYPE="Output" ID="21" GEOM_TYPE="Triangle" NAME="Tri" LOCK="false" VISIBLE="true"><MASK enabled="false" mode="0" invert="false" path=""/><GEOMETRY><CORNER_SET><CORNER X="-1" Y="-1" Z="0"/><CORNER X="1" Y="-1" Z="0"/><CORNER X="0" Y="1" Z="0"/></CORNER_SET></GEOMETRY></VIRTUAL_SCREEN>
<VIRTUAL_SCREEN TYPE="Sampling" ID="22" GEOM_TYPE="Triangle" NAME="Tri" LOCK="false" VISIBLE="true"><GEOMETRY><CORNER_SET><CORNER X="-1" Y="-1" Z="0"/><CORNER X="1" Y="-1" Z="0"/><CORNER X="0" Y="1" Z="0"/></CORNER_SET></GEOMETRY></VIRTUAL_SCREEN>
</VIRTUAL_SCREEN_SET>)";

// Wraps a set in a group with every element the restore insists on. The z-order names screen 21,
// the output screen of the default set; other sets put in its place do not change that entry.
std::string GroupXml(const std::string& set = kTriangleSet)
{
    return std::string(R"(<OUTPUTMANAGER VERSION="2"><MAPPING><OUTPUT_GROUP ID="10" NAME="G">
<OUTPUT ID="11" Name="O" GPUName="" ADAPTER_OUTPUT_ID="d1"/>
<GROUP_RESOLUTION custres_h="0" custres_v="0" custres_hz="0" scmode="0" active="1" draft="false" usecustres="0" res_h="1920" res_v="1080" res_hz="60" span_x="1" span_y="1"/>
<SCREEN_ARRANGEMENT size_x="1" size_y="1"><ARRANGEMENT uid="d1"/></SCREEN_ARRANGEMENT>
<GROUP_BACKGROUND mode="0" path=""/>
<VIRTUAL_SCREEN_OUTPUT_ZORDER><VIRTUAL_SCREEN_OUTPUT ID="21"/></VIRTUAL_SCREEN_OUTPUT_ZORDER>
)") + set + "</OUTPUT_GROUP></MAPPING></OUTPUTMANAGER>";
}

// Changes the first occurrence only. If the text is not found the test fails, since it would
// otherwise run on the unaltered document and prove nothing.
std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

// Counts output screens over all groups. Sampling screens are not counted, so a complete pair adds
// one.
size_t VirtualScreenCount(const TQOutputManager& m)
{
    size_t n = 0;
    for (const auto& [id, g] : m.GetOutputGroups())
        n += g->GetVirtualScreenOutputs().size();
    return n;
}

} // namespace

TEST(MappingRestore, FailsOnMissingRequiredPartsAndAcceptsOlderOptionalOnes)
{
    const std::string base = GroupXml();
    struct Case
    {
        // A null message means that no log text is checked. The screens value is how many output
        // screens exist after the restore, whether it succeeded or not.
        const char* what;
        std::string xml;
        bool ok;
        const wchar_t* message;
        size_t screens;
    };
    // Each case differs from a valid document in one place. A failed restore does not undo what it
    // has built: faults in the mask or the geometry come after the output screen was made, hence
    // the count 1 there. A set that lacks its sampling side is no error but yields no screen.
    const Case cases[] = {
        {"writer form", base, true, nullptr, 1},
        {"no version", Replace(base, R"( VERSION="2")", ""), true, nullptr, 1},
        {"version 3", Replace(base, R"(VERSION="2")", R"(VERSION="3")"), false, L"file format too new", 0},
        {"version not a number", Replace(base, R"(VERSION="2")", R"(VERSION="two")"), false, L"wrong type",
         0},
        {"no group name", Replace(base, R"( NAME="G")", ""), false, L"empty name", 0},
        {"no resolution", Replace(base, "<GROUP_RESOLUTION ", "<OTHER "), false,
         L"ERROR: Could not find resolution element!", 0},
        {"missing res_h", Replace(base, R"( res_h="1920")", ""), false,
         L"expected attribute 'res_h' of type unsigned", 0},
        {"malformed active", Replace(base, R"(active="1")", R"(active="maybe")"), false, L"wrong type", 0},
        {"no span", Replace(base, R"( span_x="1" span_y="1")", ""), true, nullptr, 1},
        {"no arrangement",
         Replace(base,
                 R"(<SCREEN_ARRANGEMENT size_x="1" size_y="1"><ARRANGEMENT uid="d1"/></SCREEN_ARRANGEMENT>)",
                 ""),
         true, nullptr, 1},
        {"no background", Replace(base, R"(<GROUP_BACKGROUND mode="0" path=""/>)", ""), false,
         L"ERROR: Could not find group background element!", 0},
        {"no z-order",
         Replace(
             base,
             R"(<VIRTUAL_SCREEN_OUTPUT_ZORDER><VIRTUAL_SCREEN_OUTPUT ID="21"/></VIRTUAL_SCREEN_OUTPUT_ZORDER>)",
             ""),
         false, nullptr, 0},
        {"set without quality flag", Replace(base, R"( MAXIMUM_QUALITY_RENDERING="true")", ""), false,
         L"expected attribute 'MAXIMUM_QUALITY_RENDERING'", 0},
        {"set with only an output side", Replace(base, R"(TYPE="Sampling")", R"(TYPE="Other")"), true,
         nullptr, 0},
        {"sampling without id", Replace(base, R"(ID="22")", ""), false, L"expected attribute 'ID'", 0},
        {"mask without mode", Replace(base, R"(enabled="false" mode="0")", R"(enabled="false")"), false,
         L"expected attribute 'mode'", 1},
        {"screen without geometry",
         Replace(
             base,
             R"(<GEOMETRY><CORNER_SET><CORNER X="-1" Y="-1" Z="0"/><CORNER X="1" Y="-1" Z="0"/><CORNER X="0" Y="1" Z="0"/></CORNER_SET></GEOMETRY></VIRTUAL_SCREEN>
</VIRTUAL_SCREEN_SET>)",
             "</VIRTUAL_SCREEN></VIRTUAL_SCREEN_SET>"),
         false, L"empty node", 1},
    };
    for (const Case& c : cases)
    {
        // A new log and a new document for each case, so that neither messages nor screens of an
        // earlier case count here. The log is declared first and so outlives the document.
        LogCapture log;
        MappingFixture f;
        f.Detect();
        EXPECT_EQ(f.Restore(c.xml), c.ok) << c.what;
        // Successful cases carry no message, and a null pointer must not reach the search.
        if (c.message)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.what;
        }
        EXPECT_EQ(VirtualScreenCount(*f.manager), c.screens) << c.what;
    }
}

TEST(MappingRestore, CoordinatesAndSizesNoDisplayCouldShowAreRefusedNamingTheirElement)
{
    const std::string base = GroupXml();
    std::string grid;
    {
        std::ifstream in(std::string(MRV_SOURCE_DIR) + "/Libraries/TQLibCore/Tests/Fixtures/Mapping-v2.xml");
        // If the file cannot be read, the text stays empty and the replacements below report it.
        grid.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // This corner occurs in the output and the sampling screen; the replacement reaches the first,
    // so the output side is the one refused.
    const std::string corner = R"(<CORNER X="1" Y="-1" Z="0"/>)";
    const std::string point = R"(<CTRPT uvx="0.5" uvy="1" px="0" py="-0.89999998" type="1"/>)";
    struct Case
    {
        const char* what;
        std::string xml;
        bool ok;
        const wchar_t* message;
    };
    // The limits are inclusive: 1000 and 32768 pass. The value 4294967295 still fits an unsigned
    // 32-bit number, so it parses and has to be caught by the range check. The messages name
    // element, attribute and value, which lets a user find the place in the file.
    const Case cases[] = {
        {"corner at the limit", Replace(base, corner, R"(<CORNER X="1000" Y="-1000" Z="0"/>)"), true,
         nullptr},
        {"corner far away", Replace(base, corner, R"(<CORNER X="1e20" Y="-1" Z="0"/>)"), false,
         L"CORNER: 'X' is 1e+20, not a finite number from -1000 to 1000"},
        {"corner at infinity", Replace(base, corner, R"(<CORNER X="1" Y="-inf" Z="0"/>)"), false,
         L"CORNER: 'Y' is -inf"},
        {"corner not a number", Replace(base, corner, R"(<CORNER X="1" Y="-1" Z="nan"/>)"), false,
         L"CORNER: 'Z' is nan"},
        {"largest resolution", Replace(base, R"(res_h="1920")", R"(res_h="32768")"), true, nullptr},
        {"resolution of 2^32 - 1", Replace(base, R"(res_h="1920")", R"(res_h="4294967295")"), false,
         L"GROUP_RESOLUTION: 'res_h' is 4294967295, more than 32768"},
        {"custom resolution too tall", Replace(base, R"(custres_v="0")", R"(custres_v="40000")"), false,
         L"GROUP_RESOLUTION: 'custres_v' is 40000, more than 32768"},
        {"refresh rate", Replace(base, R"(res_hz="60")", R"(res_hz="100000")"), false,
         L"GROUP_RESOLUTION: 'res_hz' is 100000, more than 1000"},
        {"grid point far away",
         Replace(grid, point, R"(<CTRPT uvx="0.5" uvy="1" px="4294967295" py="0" type="1"/>)"), false,
         L"CTRPT: 'px' is 4.29497e+09"},
        {"grid box far away", Replace(grid, R"(w="2" h="2")", R"(w="1e30" h="2")"), false,
         L"geometry box: 'w' is 1e+30"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        MappingFixture f;
        f.Detect();
        EXPECT_EQ(f.Restore(c.xml), c.ok) << c.what;
        if (c.message)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.what;
        }
    }
}

TEST(MappingRestore, ManySetsRegenerateTheZonesOnceAndTooManyAreRefused)
{
    // All sixty copies carry the ids 21 and 22, so the restore also has to renumber them to keep
    // sixty separate screens.
    std::string sets;
    for (int i = 0; i < 60; ++i)
        sets += kTriangleSet;
    {
        MappingFixture f;
        f.Detect();
        // Detection may already have regenerated the zones, so only the difference across the
        // restore is judged.
        const uint32_t before = f.manager->GetCanvas()->GetRegenerationCount();
        ASSERT_TRUE(f.Restore(GroupXml(sets)));
        EXPECT_EQ(VirtualScreenCount(*f.manager), 60u);
        EXPECT_EQ(f.manager->GetCanvas()->GetZones().size(), 60u);
        // Not once per set: the zones of all sets are made when the restore is done.
        EXPECT_LE(f.manager->GetCanvas()->GetRegenerationCount() - before, 2u);
        // Names repeat across the copies and are kept as saved; only ids have to be unique.
        for (const auto& [gid, g] : f.manager->GetOutputGroups())
            for (const auto& [vid, o] : g->GetVirtualScreenOutputs())
                EXPECT_EQ(o->GetName(), "Tri");
    }
    {
        // One set beyond the limit: refused before any screen is made.
        std::string many;
        // The loop runs up to and including the limit, giving 16384 + 1 sets. They are empty,
        // because the count alone has to cause the refusal.
        for (size_t i = 0; i <= TQOutputManager::kMaxVirtualScreenSets; ++i)
            many += R"(<VIRTUAL_SCREEN_SET MAXIMUM_QUALITY_RENDERING="true"/>)";
        LogCapture log;
        MappingFixture f;
        f.Detect();
        EXPECT_FALSE(f.Restore(GroupXml(many)));
        EXPECT_TRUE(log.Contains(L"the mapping holds 16385 virtual-screen sets, more than 16384"));
        EXPECT_EQ(VirtualScreenCount(*f.manager), 0u);
    }
}

TEST(MappingRestore, SavedOutputsBecomeDisconnectedOutputsAndClaimedDisplaysLeaveTheirDetectedGroup)
{
    MappingFixture f;
    // The id d1 is the one the saved output names, which ties the saved output to this display.
    // Nothing in the document refers to d2.
    f.displays.AddDisplay(0, "d1", L"Beamer", 1920, 1080);
    f.displays.AddDisplay(0, "d2", L"Monitor", 1280, 1024);
    f.Detect();
    ASSERT_EQ(f.manager->GetOutputGroups().size(), 2u);
    ASSERT_TRUE(f.Restore(GroupXml()));
    // The saved group takes display d1; the group detection made for d1 is left empty and goes, the
    // one of d2 stays (its display is connected).
    TQOutputGroup* saved = f.manager->GetOutputGroup(10);
    ASSERT_NE(saved, nullptr);
    // Joining the saved group, the display names it, as any move of an output does.
    EXPECT_EQ(saved->GetName(), "Beamer");
    ASSERT_EQ(saved->GetOutputCount(), 1u);
    EXPECT_TRUE(saved->GetOutputs().begin()->second->IsConnected());
    // The saved GPU name is empty; the name comes from the connected display.
    EXPECT_EQ(saved->GetOutputs().begin()->second->GetGPUName(), "A1");
    EXPECT_EQ(f.manager->GetOutputGroups().size(), 2u);
    // The quality flag is stored once on the set and has to arrive at the screen built from it.
    EXPECT_TRUE(saved->GetVirtualScreenOutput(21)->GetUseHighQualityRendering());
}

TEST(MappingIds, IdsFromAFileOrDrawnAreUniqueAmongLiveObjects)
{
    // Two groups with one id and the same virtual-screen ids: the duplicates are renumbered.
    std::string group = GroupXml();
    // Cuts out the whole group element, so that it can be inserted a second time in the same
    // mapping. The copy names another display, as both outputs would otherwise stand for the same
    // one.
    const size_t begin = group.find("<OUTPUT_GROUP"), end = group.find("</MAPPING>");
    const std::string one = group.substr(begin, end - begin);
    const std::string two = Replace(one, R"(ADAPTER_OUTPUT_ID="d1")", R"(ADAPTER_OUTPUT_ID="d2")");
    group.insert(end, two);
    LogCapture log;
    MappingFixture f;
    f.Detect();
    ASSERT_TRUE(f.Restore(group));
    ASSERT_EQ(f.manager->GetOutputGroups().size(), 2u);
    // The set drops repeated ids while count includes them, so equal totals prove that no id
    // occurs twice. Each group adds itself, one output, one output screen and one sampling screen:
    // 2 * 4 = 8.
    std::set<unsigned int> ids;
    size_t count = 0;
    for (const auto& [gid, g] : f.manager->GetOutputGroups())
    {
        ids.insert(gid), ++count;
        for (const auto& [oid, o] : g->GetOutputs())
            ids.insert(oid), ++count;
        for (const auto& [vid, o] : g->GetVirtualScreenOutputs())
        {
            ids.insert(vid), ++count;
            ids.insert(o->GetSamplingVirtualScreen()->GetId()), ++count;
        }
    }
    EXPECT_EQ(ids.size(), count);
    EXPECT_EQ(count, 8u);
    // The ids of the file survive once each; only the repeated ones are replaced, and the log says
    // so.
    EXPECT_TRUE(ids.count(10) && ids.count(11) && ids.count(21) && ids.count(22));
    EXPECT_TRUE(log.Contains(L"renumbered"));
    for (unsigned int id : ids)
        EXPECT_TRUE(IDService::IsInUse(id));
    // Destroying the document has to give the ids back. Otherwise objects made later in the same
    // process would find them taken.
    f.manager.reset();
    for (unsigned int id : ids)
        EXPECT_FALSE(IDService::IsInUse(id)) << id;
}

TEST(MappingNames, DefaultGroupAndSurfaceNamesTakeTheFirstFreeNumber)
{
    MappingFixture f;
    f.Detect();
    const unsigned int a = f.manager->CreateNewOutputGroup(true, true);
    const unsigned int b = f.manager->CreateNewOutputGroup(true, true);
    EXPECT_EQ(f.manager->GetOutputGroup(a)->GetName(), "Draft Display 1");
    EXPECT_EQ(f.manager->GetOutputGroup(b)->GetName(), "Draft Display 2");
    // Renaming the second group frees number 2 while 3 is now taken. The generated name takes the
    // gap and not the highest number plus one.
    f.manager->SetOutputGroupName(b, "Draft Display 3");
    std::string name;
    f.manager->GenerateEmptyGroupName(name);
    EXPECT_EQ(name, "Draft Display 2");

    TQOutputGroup* g = f.manager->GetOutputGroup(a);
    std::vector<unsigned int> screens;
    for (int i = 0; i < 4; ++i)
        screens.push_back(
            static_cast<unsigned int>(f.manager->CreateNewVirtualScreen(a, EVIRTSCREENTGEOMTYPE_GRID)));
    EXPECT_EQ(g->GetVirtualScreenOutput(screens[3])->GetName(), "Surface 4");
    // Removing the third surface frees its number, although a fourth one still exists.
    f.manager->RemoveVirtualScreen(true, a, screens[2]);
    f.manager->GenerateVirtualScreenName(name);
    EXPECT_EQ(name, "Surface 3");
    struct Case
    {
        const char* source;
        const char* copy;
    };
    // A trailing "copy", with or without a number, is dropped before the new ending is added, so
    // endings do not pile up. Runs of spaces shrink to one, and an empty name gives "copy 1" with
    // no leading space.
    const Case cases[] = {
        {"Surface 3", "Surface 3 copy 1"},
        {"Surface 3 copy", "Surface 3 copy 1"},
        {"copy", "copy 1"},
        {"Surface 3 copy 1", "Surface 3 copy 1"},
        {"Surface  3   copy", "Surface 3 copy 1"},
        {"", "copy 1"},
    };
    // The call only proposes a name and gives it to no screen, so the cases do not affect each
    // other and several can expect the same result.
    for (const Case& c : cases)
    {
        f.manager->GenerateVirtualScreenCopyName(c.source, name);
        EXPECT_EQ(name, c.copy) << c.source;
    }
    // Copying a copy while the first copy exists gives the next number.
    g->GetVirtualScreenOutput(screens[1])->SetName("Surface 3 copy 1", true);
    f.manager->GenerateVirtualScreenCopyName("Surface 3 copy 1", name);
    EXPECT_EQ(name, "Surface 3 copy 2");
    // A clone is named as a copy, with fresh ids, on top.
    const unsigned int clone = g->CloneAndInitVirtualScreenOutput(screens[0]);
    EXPECT_EQ(g->GetVirtualScreenOutput(clone)->GetName(), "Surface 1 copy 1");
    EXPECT_EQ(g->GetVirtualScreenOutput(clone)->GetSamplingVirtualScreen()->GetName(), "Surface 1 copy 1");
    EXPECT_EQ(g->GetZOrder().back()->GetId(), clone);
}

TEST(MappingNames, NamesAreCutOnCharacterBoundariesAndZonesDecodeThem)
{
    struct Case
    {
        std::string text;
        size_t max;
        std::string cut;
    };
    const std::string e = "\xC3\xA9"; // é
    // The limit counts bytes, not characters. An accented letter takes two bytes, so three bytes
    // hold one such letter and the odd byte is left unused. A four-byte character is kept whole or
    // dropped, never split.
    const Case cases[] = {
        {"abc", 2, "ab"},
        {"a" + e, 2, "a"},
        {e + e, 3, e},
        {"\xF0\x9F\x8E\xA5x", 4, "\xF0\x9F\x8E\xA5"},
        {"\xF0\x9F\x8E\xA5x", 3, ""},
        {"\xFF\xFE", 1, "\xFF"}, // not UTF-8: taken byte by byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQText::CutUtf8(c.text, c.max), c.cut) << c.text;
    // A byte that is not valid UTF-8 becomes the character of the same number, so 0xFF turns into
    // U+00FF and the text before it still decodes normally.
    EXPECT_EQ(TQText::DecodeUtf8("a" + e + "\xFF"), std::wstring(L"a\u00e9\u00ff"));

    MappingFixture f;
    f.Detect();
    const unsigned int gid = f.manager->CreateDraftOutput();
    const unsigned int vs =
        static_cast<unsigned int>(f.manager->CreateNewVirtualScreen(gid, EVIRTSCREENTGEOMTYPE_ROTRECTANGLE));
    TQVirtualScreenOutput* o = f.manager->GetOutputGroup(gid)->GetVirtualScreenOutput(vs);
    std::string long_name;
    // One hundred letters of two bytes make 200 bytes. The stored name has 126, which is 63 whole
    // letters.
    for (int i = 0; i < 100; ++i)
        long_name += e;
    o->SetName(long_name, true);
    EXPECT_EQ(o->GetName().size(), 126u);
    // Naming the output side names its sampling partner too, and both get the same shortened text.
    EXPECT_EQ(o->GetSamplingVirtualScreen()->GetName(), o->GetName());
    // The zones hold their own copy of the name, so they are regenerated before it is read back.
    f.manager->GetCanvas()->RegenerateCanvasZones(nullptr, true);
    ASSERT_EQ(f.manager->GetCanvas()->GetZones().size(), 1u);
    EXPECT_EQ(TQCanvas::ZoneName(f.manager->GetCanvas()->GetZones()[0]), std::wstring(63, L'\u00e9'));
}

TEST(MappingGroups, MergeThenUnmergeGivesBackOutputsAndScreens)
{
    MappingFixture f;
    f.displays.AddDisplay(0, "d1", L"Left", 1280, 720);
    f.displays.AddDisplay(0, "d2", L"Right", 1280, 720);
    f.Detect();
    ASSERT_EQ(f.manager->GetOutputGroups().size(), 2u);
    TQOutputGroup *a = nullptr, *b = nullptr;
    // The groups are told apart by the name taken from the display, as the order of the map does
    // not say which display a group stands for.
    for (const auto& [id, g] : f.manager->GetOutputGroups())
        (g->GetName() == "Left" ? a : b) = g;
    ASSERT_TRUE(a && b);
    const unsigned int vsA =
        static_cast<unsigned int>(f.manager->CreateNewVirtualScreen(a->GetId(), EVIRTSCREENTGEOMTYPE_GRID));
    const unsigned int vsB = static_cast<unsigned int>(
        f.manager->CreateNewVirtualScreen(b->GetId(), EVIRTSCREENTGEOMTYPE_TRIANGLE));
    const unsigned int outputA = a->GetOutputs().begin()->first;

    std::list<unsigned int> screens, outputs;
    // Moves the screens and outputs of the first group into the second and fills the two lists
    // with the ids it moved. The reverse call needs these lists to know what goes back.
    f.manager->MergeGroups(a->GetId(), b->GetId(), screens, outputs);
    EXPECT_EQ(screens, std::list<unsigned int>{vsA});
    EXPECT_EQ(outputs, std::list<unsigned int>{outputA});
    EXPECT_EQ(a->GetOutputCount(), 0u);
    EXPECT_TRUE(a->GetVirtualScreenOutputs().empty());
    EXPECT_EQ(b->GetOutputCount(), 2u);
    // The incoming screen goes to the front of the z-order, which is the bottom, so the screens
    // already in the target stay above it.
    EXPECT_EQ(b->GetZOrder().front()->GetId(), vsA);
    EXPECT_EQ(b->GetVirtualScreenOutput(vsA)->GetGroupId(), b->GetId());
    EXPECT_EQ(b->GetName(), "A1 A2 Group");
    // The displays are placed side by side: two columns of 1280 make 2560 pixels at an unchanged
    // height of 720. The moved screen has to take the aspect of the wider group.
    EXPECT_EQ(b->GetScreenArrangement().size, GPU::Vector2DI(2, 1));
    EXPECT_EQ(b->GetGroupResolution(), GPU::Vector2DI(2560, 720));
    EXPECT_FLOAT_EQ(b->GetVirtualScreenOutput(vsA)->GetAspect().x, 2560.0f / 720.0f);

    // The emptied group is still there, so its pointer and id remain valid and it can take its
    // output back.
    f.manager->UnMergeGroups(a->GetId(), b->GetId(), screens, outputs);
    ASSERT_EQ(a->GetOutputCount(), 1u);
    EXPECT_EQ(a->GetOutputs().begin()->first, outputA);
    EXPECT_EQ(a->GetName(), "Left");
    EXPECT_NE(a->GetVirtualScreenOutput(vsA), nullptr);
    EXPECT_EQ(b->GetOutputCount(), 1u);
    EXPECT_EQ(b->GetVirtualScreenOutputs().size(), 1u);
    EXPECT_NE(b->GetVirtualScreenOutput(vsB), nullptr);
    // The sampling screens pass through both moves, with none lost and none listed twice.
    EXPECT_EQ(f.manager->GetSamplingZOrder().size(), 2u);
}

// Grouping takes the added display's modes; ungrouping gives each group its own display's modes
// back, so its resolution is again one of them.
TEST(MappingGroups, UnmergeGivesEachGroupItsOwnDisplaysModes)
{
    MappingFixture f;
    f.displays.AddDisplay(0, "d1", L"Left", 1024, 768);
    f.displays.AddDisplay(0, "d2", L"Right", 1920, 1080);
    f.Detect();
    TQOutputGroup *a = nullptr, *b = nullptr;
    for (const auto& [id, g] : f.manager->GetOutputGroups())
        (g->GetName() == "Left" ? a : b) = g;
    ASSERT_TRUE(a && b);
    // Reduces a mode list to its sizes, so that lists taken before and after can be compared
    // directly. The copy matters because the group's own list changes on merging.
    auto modes = [](const TQOutputGroup* g)
    {
        std::vector<std::pair<int, int>> out;
        for (const TQResolution& r : g->GetDisplayInfo().supportedResolutions)
            out.emplace_back(r.width, r.height);
        return out;
    };
    const auto leftModes = modes(a), rightModes = modes(b);
    // With equal lists, mixed-up modes would go unnoticed, so the test requires them to differ.
    ASSERT_NE(leftModes, rightModes);

    std::list<unsigned int> screens, outputs;
    f.manager->MergeGroups(b->GetId(), a->GetId(), screens, outputs);
    ASSERT_EQ(a->GetOutputCount(), 2u);
    f.manager->UnMergeGroups(b->GetId(), a->GetId(), screens, outputs);
    ASSERT_EQ(a->GetOutputCount(), 1u);
    EXPECT_EQ(modes(a), leftModes);
    EXPECT_EQ(modes(b), rightModes);
    for (TQOutputGroup* g : {a, b})
    {
        const OutputGroupDisplayInfo& info = g->GetDisplayInfo();
        // Checked before the index is cast: a value of -1 would turn into a huge unsigned number.
        // Both checks must stop the test, as the index is used right after.
        ASSERT_GE(info.currentResolutionIndex, 0) << g->GetName();
        ASSERT_LT(static_cast<size_t>(info.currentResolutionIndex), info.supportedResolutions.size());
        EXPECT_EQ(info.supportedResolutions[info.currentResolutionIndex].width, g->GetGroupResolution().x);
    }
}

namespace
{

// One group of one 1920 x 1080 display.
struct ZoneFixture : MappingFixture
{
    // The display has to be added before Detect, which makes the group for it. With one display
    // the first group is the only one, and the manager keeps owning it.
    ZoneFixture()
    {
        displays.AddDisplay(0, "d1", L"Wall", 1920, 1080);
        Detect();
        group = manager->GetOutputGroups().begin()->second;
    }
    // Creates a screen of the given kind in the group and returns the output side, through which
    // the sampling side is reached.
    TQVirtualScreenOutput* Add(EVIRTSCREENTGEOMTYPE kind)
    {
        return group->GetVirtualScreenOutput(
            static_cast<unsigned int>(manager->CreateNewVirtualScreen(group->GetId(), kind)));
    }
    // Zones are found by the id of the sampling screen, and a null result means that the screen
    // has no zone. The pointer leads into the canvas's own list, so look it up again after the
    // zones were regenerated.
    const TQ_IPC_DATA::RenderZoneInfo* Zone(unsigned int id) const
    {
        for (const auto& z : manager->GetCanvas()->GetZones())
            if (z.zoneId == id)
                return &z;
        return nullptr;
    }
    TQOutputGroup* group;
};

// The four values are two opposite corners, x and y of the lower left one first. In texture
// rectangles v is 1 at the bottom, so the second value is larger than the fourth.
void ExpectRect(const GPU::Vector4DF& r, float a, float b, float c, float d, const char* what)
{
    EXPECT_FLOAT_EQ(r.x, a) << what;
    EXPECT_FLOAT_EQ(r.y, b) << what;
    EXPECT_FLOAT_EQ(r.z, c) << what;
    EXPECT_FLOAT_EQ(r.w, d) << what;
}

} // namespace

TEST(RenderZones, CropRenderSizeTextureAndClipRectangles)
{
    ZoneFixture f;
    ASSERT_EQ(f.group->GetGroupResolution(), GPU::Vector2DI(1920, 1080));
    // A sampling triangle over the left half: its box is centre (-0.5, 0), half size (0.5, 1).
    TQVirtualScreenOutput* o = f.Add(EVIRTSCREENTGEOMTYPE_TRIANGLE);
    TQVirtualScreenSampling* s = o->GetSamplingVirtualScreen();
    auto* t = static_cast<TQGeometryTriangle*>(s->GetGeometry());
    t->SetCorner(0, GPU::Vector3DF(-1, -1, 0));
    t->SetCorner(1, GPU::Vector3DF(0, -1, 0));
    t->SetCorner(2, GPU::Vector3DF(-1, 1, 0));
    // Setting corners changes the geometry only; reconstructing carries them into the screen, and
    // the regeneration that follows into the zones.
    s->Reconstruct(true);
    f.manager->GetCanvas()->RegenerateCanvasZones(nullptr, true);
    const auto* z = f.Zone(s->GetId());
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->sourceWidth, 1920);
    EXPECT_EQ(z->sourceHeight, 1080);
    EXPECT_EQ(z->cropX, 0);
    EXPECT_EQ(z->cropY, 0);
    // The box spans half the canvas in x and all of it in y: 0.5 * 1920 = 960 by 1080. The crop
    // starts at the left and upper edge, hence 0, 0.
    EXPECT_EQ(z->renderWidth, 960);
    EXPECT_EQ(z->renderHeight, 1080);
    // In texture terms the box runs from u = 0 to (0 + 1) / 2 = 0.5. The output side has to carry
    // the same rectangle, since it shows this part of the picture.
    ExpectRect(s->GetRenderZoneInfo().textureRect, 0, 1, 0.5f, 0, "texture");
    ExpectRect(s->GetRenderZoneInfo().clipRect, -1, -1, 0, 1, "clip");
    ExpectRect(o->GetRenderZoneInfo().textureRect, 0, 1, 0.5f, 0, "output texture");
    const int revision = s->GetRenderZoneRevision();
    f.manager->GetCanvas()->RegenerateCanvasZones(nullptr, true);
    EXPECT_EQ(s->GetRenderZoneRevision(), revision); // same data, no new revision

    // While it is being edited it is published whole.
    f.manager->GetSamplingEditor()->SetCurrentVirtualScreenSampling(f.group->GetId(), s->GetId(), false);
    // The test asks for no regeneration here: selecting the screen for editing must publish the
    // new zone by itself. The earlier pointer is stale by then.
    z = f.Zone(s->GetId());
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->renderWidth, 1920);
    EXPECT_EQ(z->renderHeight, 1080);
    EXPECT_EQ(z->cropX, 0);

    // A rotated rectangle of half size 0.25 at angle 0 whose output covers 480 x 270 pixels.
    TQVirtualScreenOutput* r = f.Add(EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    static_cast<TQGeometryRotRectangle*>(r->GetGeometry())->SetRectangle(GPU::Rectangle(0, 0, 0.25f, 0.25f));
    r->Reconstruct(true);
    TQVirtualScreenSampling* rs = r->GetSamplingVirtualScreen();
    static_cast<TQGeometryRotRectangle*>(rs->GetGeometry())
        ->SetRectangle(GPU::Rectangle(0.5f, 0.5f, 0.25f, 0.25f));
    rs->Reconstruct(true);
    f.manager->GetCanvas()->RegenerateCanvasZones(nullptr, true);
    z = f.Zone(rs->GetId());
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->sourceWidth, 1920);
    EXPECT_EQ(z->sourceHeight, 1080);
    // 0.25 * 1920 = 480 and 0.25 * 1080 = 270.
    EXPECT_EQ(z->renderWidth, 480);
    EXPECT_EQ(z->renderHeight, 270);
    // The left edge is at 0.5 - 0.25 = 0.25, so (0.25 + 1) / 2 * 1920 = 1200. Crop y counts from
    // the top: the upper edge is at 0.75, so (1 - 0.75) / 2 * 1080 = 135.
    EXPECT_EQ(z->cropX, 1200);
    EXPECT_EQ(z->cropY, 135);

    // Removed screens give no zone; the canvas is the largest group.
    f.group->RemoveVirtualScreen(true, r->GetId());
    EXPECT_EQ(f.Zone(rs->GetId()), nullptr);
    // A second, smaller group must not shrink the canvas.
    const unsigned int small = f.manager->CreateDraftOutput();
    f.manager->SetOutputGroupResolution(small, 1024, 768, true, 0xFFFFFFFFu);
    EXPECT_EQ(f.manager->GetCanvas()->GetCanvasResolution(), GPU::Vector2DI(1920, 1080));
}

namespace
{

// A rotated-rectangle or grid sampling's box and angle.
void SetSamplingBox(TQVirtualScreenSampling& s, const GPU::Rectangle& box, float angle)
{
    if (s.GetKind() == EVIRTSCREENTGEOMTYPE_GRID)
        static_cast<TQGeometryGrid*>(s.GetGeometry())->SetOrientedBox(angle, box);
    else
    {
        auto* r = static_cast<TQGeometryRotRectangle*>(s.GetGeometry());
        r->SetRectangle(box);
        r->SetAngle(angle);
    }
    s.Reconstruct(true);
}

// The saved text of a mapping whose one group, on a display of 800 x 600, has its own resolution and
// the surfaces `make` gives it.
std::string SavedMapping(int width, int height,
                         const std::function<void(TQOutputManager&, TQOutputGroup&)>& make)
{
    // This document lives only inside the function, so its ids are released before the caller
    // loads the text into another one.
    MappingFixture f;
    f.displays.AddDisplay(0, "d1", L"Wall", 800, 600);
    f.Detect();
    TQOutputGroup* group = f.manager->GetOutputGroups().begin()->second;
    // The resolution is set before the surfaces are made, so that they are shaped on the canvas
    // that will be saved.
    f.manager->SetOutputGroupResolution(group->GetId(), width, height, true, 0xFFFFFFFFu);
    make(*f.manager, *group);
    tinyxml2::XMLDocument doc;
    // Save writes below an element it is given, so one is made to hold the result.
    tinyxml2::XMLElement* root = doc.NewElement("ROOT");
    doc.InsertEndChild(root);
    f.manager->Save(root);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return printer.CStr();
}

TQVirtualScreenOutput* AddSurface(TQOutputManager& manager, TQOutputGroup& group, EVIRTSCREENTGEOMTYPE kind)
{
    return group.GetVirtualScreenOutput(
        static_cast<unsigned int>(manager.CreateNewVirtualScreen(group.GetId(), kind)));
}

} // namespace

// A restored mapping sizes the zones of rotated samplings against the canvas it restores, not the
// canvas before the load: after a load every zone is what a second regeneration makes of it.
TEST(RenderZones, ARestoredMappingGivesTheZonesASecondRegenerationGives)
{
    struct Case
    {
        int width, height;
        float angle;
    };
    const Case cases[] = {{3840, 1080, -0.03125f}, {3840, 1080, 0.7f}, {1920, 1200, 0.3f},
                          {1024, 768, -2.5f},      {640, 2000, 1.2f},  {800, 600, 0.4f}};
    // The figures of a zone, as the companion reads them.
    auto figures = [](const TQ_IPC_DATA::RenderZoneInfo& z)
    {
        return std::vector<int64_t>{z.zoneId, z.sourceWidth, z.sourceHeight, z.cropX,
                                    z.cropY,  z.renderWidth, z.renderHeight};
    };
    for (const EVIRTSCREENTGEOMTYPE kind : {EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, EVIRTSCREENTGEOMTYPE_GRID})
        for (const Case& c : cases)
        {
            // The inner checks look alike for all cases, so the trace adds size, angle and kind to
            // a failure.
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                         std::to_string(c.angle) +
                         (kind == EVIRTSCREENTGEOMTYPE_GRID ? ", grid" : ", rectangle"));
            // One surface, and one beside it at another angle.
            const std::string xml = SavedMapping(
                c.width, c.height,
                [&](TQOutputManager& manager, TQOutputGroup& group)
                {
                    // The second surface is centred at -0.2 + 0.3 = 0.1 and turned one radian
                    // further, so the two zones differ.
                    for (int i = 0; i < 2; ++i)
                        SetSamplingBox(*AddSurface(manager, group, kind)->GetSamplingVirtualScreen(),
                                       GPU::Rectangle(-0.2f + 0.3f * i, 0.1f, 0.45f, 0.3f), c.angle + i);
                });
            MappingFixture f;
            // The display gives the document an 800 x 600 canvas before the load. For all sizes
            // but the last, a zone measured too early would show other figures.
            f.displays.AddDisplay(0, "d1", L"Wall", 800, 600);
            f.Detect();
            ASSERT_TRUE(f.Restore(xml));
            TQCanvas& canvas = *f.manager->GetCanvas();
            EXPECT_EQ(GPU::Vector2DI(c.width, c.height), canvas.GetCanvasResolution());
            // This has to be a copy: the next regeneration rewrites the canvas's list, and a
            // reference would compare the new zones with themselves.
            const std::vector<TQ_IPC_DATA::RenderZoneInfo> loaded = canvas.GetZones();
            ASSERT_EQ(2u, loaded.size());
            canvas.RegenerateCanvasZones(nullptr, true);
            const std::vector<TQ_IPC_DATA::RenderZoneInfo>& again = canvas.GetZones();
            ASSERT_EQ(loaded.size(), again.size());
            for (size_t i = 0; i < loaded.size(); ++i)
                EXPECT_EQ(figures(again[i]), figures(loaded[i]))
                    << "zone " << i << ": id, source size, crop, render size";
        }

    // A 3840 x 1080 group, a rotated sampling at -0.03125 rad: sized against the restored canvas.
    const std::string xml = SavedMapping(
        3840, 1080,
        [](TQOutputManager& manager, TQOutputGroup& group)
        {
            TQVirtualScreenOutput* o = AddSurface(manager, group, EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
            static_cast<TQGeometryRotRectangle*>(o->GetGeometry())
                ->SetRectangle(GPU::Rectangle(0, 0, 0.65625f, 0.625f));
            o->Reconstruct(true);
            SetSamplingBox(*o->GetSamplingVirtualScreen(), GPU::Rectangle(0, 0, 0.75f, 0.875f), -0.03125f);
        });
    MappingFixture f;
    f.displays.AddDisplay(0, "d1", L"Wall", 800, 600);
    f.Detect();
    ASSERT_TRUE(f.Restore(xml));
    ASSERT_EQ(1u, f.manager->GetCanvas()->GetZones().size());
    const TQ_IPC_DATA::RenderZoneInfo& z = f.manager->GetCanvas()->GetZones()[0];
    // The sampling box is centred, so the crop leaves nearly equal margins: 410 + 2565 + 412 =
    // 3387 across and 18 + 820 + 18 = 856 down. The id is taken from the zone itself, so only the
    // six other figures are tested.
    EXPECT_EQ((std::vector<int64_t>{z.zoneId, 3387, 856, 410, 18, 2565, 820}), figures(z))
        << "id, source size, crop, render size";
}

TEST(RenderZones, BoxesBeyondIntRangeGiveClampedPixelFigures)
{
    // The editing calls accept any box; the pixel figures derived from it stay in range and ordered.
    ZoneFixture f;
    TQVirtualScreenOutput* r = f.Add(EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    TQVirtualScreenSampling* rs = r->GetSamplingVirtualScreen();
    const float huge = 1e20f;
    static_cast<TQGeometryRotRectangle*>(r->GetGeometry())->SetRectangle(GPU::Rectangle(0, 0, huge, huge));
    r->Reconstruct(true);
    // A centre at 1e20 times the canvas size fits no int, and converting such a float to an int is
    // undefined in C++, so the value has to be clamped before it is converted.
    static_cast<TQGeometryRotRectangle*>(rs->GetGeometry())
        ->SetRectangle(GPU::Rectangle(-huge, huge, huge, huge));
    rs->Reconstruct(true);
    f.manager->GetCanvas()->RegenerateCanvasZones(nullptr, true);
    const auto* z = f.Zone(rs->GetId());
    ASSERT_NE(z, nullptr);
    // The source size ends between 1 and the canvas size. The render size may drop to 0 when
    // nothing of the box lies on the canvas, but must not become negative.
    EXPECT_GE(z->sourceWidth, 1);
    EXPECT_LE(z->sourceWidth, 1920);
    EXPECT_GE(z->sourceHeight, 1);
    EXPECT_LE(z->sourceHeight, 1080);
    EXPECT_GE(z->renderWidth, 0);
    EXPECT_GE(z->renderHeight, 0);
}

TEST(MappingFiles, PlainRectanglesRoundTripAndOlderFilesStillLoad)
{
    const std::string dir = std::string(MRV_SOURCE_DIR) + "/Libraries/TQLibCore/Tests/Fixtures/";
    struct Case
    {
        const char* file;
        int version;
        size_t groups;
        size_t screens;
    };
    // The columns are the format version, the number of groups and the number of output screens.
    // The oldest file reports version 0.
    const Case cases[] = {
        {"Mapping-v2.xml", 2, 2, 5}, {"Mapping-v1.xml", 1, 1, 3}, {"Mapping-v0.xml", 0, 1, 3}};
    for (const Case& c : cases)
    {
        MappingFixture f;
        f.Detect();
        TQMappingFile file;
        std::string error;
        ASSERT_TRUE(file.Load(dir + c.file, *f.manager, error)) << c.file << ": " << error;
        EXPECT_EQ(f.manager->GetRestoredVersion(), c.version) << c.file;
        EXPECT_EQ(f.manager->GetOutputGroups().size(), c.groups) << c.file;
        EXPECT_EQ(VirtualScreenCount(*f.manager), c.screens) << c.file;
        // Collects over all screens, as one pair with plain rectangles on both sides is enough. It
        // shows that the kind is kept and not turned into a rotated rectangle.
        bool rectangle = false;
        for (const auto& [gid, g] : f.manager->GetOutputGroups())
            for (const auto& [vid, o] : g->GetVirtualScreenOutputs())
                rectangle |= o->GetKind() == EVIRTSCREENTGEOMTYPE_RECTANGLE &&
                             o->GetSamplingVirtualScreen()->GetKind() == EVIRTSCREENTGEOMTYPE_RECTANGLE;
        EXPECT_TRUE(rectangle) << c.file;

        // Saved again, it loads again with the same content.
        const std::string saved = testing::TempDir() + "/saved-" + c.file;
        ASSERT_TRUE(file.Save(saved, *f.manager, error)) << error;
        // Loads the saved text into a second document while the first still exists, so the ids are
        // taken and only content, not ids, can be compared.
        MappingFixture g;
        g.Detect();
        TQMappingFile again;
        ASSERT_TRUE(again.Load(saved, *g.manager, error)) << error;
        EXPECT_EQ(VirtualScreenCount(*g.manager), c.screens);
        std::ifstream in(saved);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The companion program reads the file from its root element on: no declaration before it.
        EXPECT_EQ(text.rfind("<TESSAPLANAR ", 0), 0u) << text.substr(0, 40);
        EXPECT_NE(text.find(R"(GEOM_TYPE="Rectangle")"), std::string::npos);
        EXPECT_NE(text.find("<SOURCE_POOL>"), std::string::npos);
        std::filesystem::remove(saved);
    }
}

TEST(MappingFiles, FilesThatCannotBeReadAreRefusedWithTheirReason)
{
    // The tags are never closed, so the text is malformed as well as deep. Expecting the depth
    // message means that the depth has to be judged before the parser gets to the end.
    std::string nested;
    for (int i = 0; i < 300; ++i)
        nested += "<MAPPING>";
    struct Case
    {
        const char* what;
        std::string text;
        const char* reason;
    };
    // The cases go from the outside in: text that does not parse, a wrong root, a root without
    // content, and a version that cannot be used. Each reason is only part of the full message, so
    // the wording around it may vary.
    const Case cases[] = {
        {"nested too deeply", "<TESSAPLANAR version=\"1\"><OUTPUTMANAGER VERSION=\"2\">" + nested,
         "nested deeper than"},
        {"cut inside a character", "<TESSAPLANAR version=\"1\"><OUTPUTMANAGER VERSION=\"2\" N=\"\xC3\"/>",
         "not a mapping file"},
        {"not XML", "Mapping", "not a mapping file"},
        {"another root", "<MORVANE/>", "the root element is not TESSAPLANAR"},
        {"no output manager", "<TESSAPLANAR version=\"1\"/>", "holds no OUTPUTMANAGER"},
        {"a version that is no number", "<TESSAPLANAR><OUTPUTMANAGER VERSION=\"two\"/></TESSAPLANAR>",
         "format version is not a number"},
        {"a newer version", "<TESSAPLANAR><OUTPUTMANAGER VERSION=\"3\"/></TESSAPLANAR>",
         "mapping format version 3 is newer than this program reads (2)"},
    };
    const std::string path = testing::TempDir() + "/refused-Mapping.xml";
    for (const Case& c : cases)
    {
        {
            // The inner scope closes the stream, so the whole text is on disk before it is loaded.
            std::ofstream out(path, std::ios::binary);
            out << c.text;
        }
        MappingFixture f;
        f.Detect();
        // Detection may have made groups already, so the count is taken before the load. A refusal
        // has to come before anything in the document is replaced.
        const size_t groups = f.manager->GetOutputGroups().size();
        TQMappingFile file;
        std::string error;
        EXPECT_FALSE(file.Load(path, *f.manager, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(f.manager->GetOutputGroups().size(), groups) << c.what << ": the document is left alone";
    }
    std::filesystem::remove(path);
}

TEST(MappingFiles, SaveReportsFailureAndLeavesTheTargetAlone)
{
    MappingFixture f;
    f.Detect();
    f.manager->CreateNewVirtualScreen(f.manager->CreateDraftOutput(), EVIRTSCREENTGEOMTYPE_GRID);
    TQMappingFile file;
    std::string error;
    // The folder does not exist, so no file can be created in it.
    EXPECT_FALSE(file.Save("/nonexistent-folder/Mapping.xml", *f.manager, error));
    EXPECT_NE(error.find("cannot save the mapping"), std::string::npos);

    // A folder in the target's place cannot be replaced: it stays, and no temporary file is left.
    const std::string dir = testing::TempDir() + "/mapping-target";
    std::filesystem::create_directories(dir + "/Mapping.xml");
    // Cleared so that the text checked next can only come from the second failure.
    error.clear();
    EXPECT_FALSE(file.Save(dir + "/Mapping.xml", *f.manager, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/Mapping.xml"));
    // Saving goes through a file with this suffix beside the target. When the final step fails, it
    // has to be removed again.
    EXPECT_FALSE(std::filesystem::exists(dir + "/Mapping.xml.tmp"));
    std::filesystem::remove_all(dir);
}

TEST(MappingFiles, ImagePathsOpenRegularFilesOnly)
{
    const std::string dir = testing::TempDir() + "/mapping-images";
    std::filesystem::create_directories(dir);
    const std::string png = dir + "/pair.png", fifo = dir + "/pipe.png";
    // One column: red on top, blue below.
    ASSERT_EQ(std::system(("convert -size 1x1 xc:red -size 1x1 xc:blue -append " + png).c_str()), 0);
    ::mkfifo(fifo.c_str(), 0600);
    struct Case
    {
        std::string path;
        bool loads;
    };
    // Besides the real picture and the pipe there are a folder, a device whose data never ends and
    // a path that does not exist. All four have to fail in the same way.
    const Case cases[] = {
        {png, true}, {fifo, false}, {dir, false}, {"/dev/zero", false}, {dir + "/none.png", false}};
    for (const Case& c : cases)
    {
        LogCapture log;
        TQMaskSourcePool pool;
        // The path is widened byte by byte, which is right only for plain ASCII paths.
        TQImageSource* source = pool.LoadSourceImage(std::wstring(c.path.begin(), c.path.end()));
        EXPECT_EQ(source != nullptr, c.loads) << c.path;
        if (!c.loads)
        {
            EXPECT_TRUE(log.Contains(L"Could not open file")) << c.path;
        }
        if (!source)
            continue;
        std::vector<uint8_t> data;
        int w = 0, h = 0, row = 0;
        // The row value is the distance in bytes from one row to the next. It is used below
        // instead of 4 * width, as rows may be padded.
        ASSERT_TRUE(source->MakeTextureData(data, w, h, row));
        ASSERT_EQ(w, 1);
        ASSERT_EQ(h, 2);
        // Bottom row first, bytes red, green, blue, alpha.
        EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 4),
                  (std::vector<uint8_t>{0, 0, 255, 255}));
        EXPECT_EQ(std::vector<uint8_t>(data.begin() + row, data.begin() + row + 4),
                  (std::vector<uint8_t>{255, 0, 0, 255}));
        ASSERT_NE(source->GetQtThumbnail(), nullptr);
    }
    std::filesystem::remove_all(dir);
}

namespace
{
// A PNG file of a 1 x 1 picture whose header claims width x height: a few dozen bytes that a
// decoder would expand to the claimed size.
std::string PngClaiming(const std::string& real, uint32_t width, uint32_t height)
{
    std::ifstream in(real, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Signature (8), IHDR length and type (8), then width and height big-endian, the CRC of the
    // type and data (17 bytes from 12) after the 13 data bytes.
    if (png.size() < 33 || png.compare(12, 4, "IHDR") != 0)
        return {};
    // Width starts at byte 16 and height at byte 20, most significant byte first. For 16385, or
    // 0x4001, the bytes are 0, 0, 0x40 and 1.
    for (int i = 0; i < 4; ++i)
    {
        png[16 + i] = char((width >> (24 - 8 * i)) & 0xff);
        png[20 + i] = char((height >> (24 - 8 * i)) & 0xff);
    }
    // The header's checksum is computed anew, since a decoder would otherwise reject the changed
    // header as damaged and the size check would not be what refuses it. This is the CRC-32 of the
    // PNG format: it starts with all bits set and is inverted at the end.
    uint32_t crc = 0xffffffffu;
    for (size_t i = 12; i < 29; ++i)
    {
        crc ^= uint8_t(png[i]);
        // Works one bit at a time. The expression 0 - (crc & 1) is all ones when the low bit is
        // set and zero otherwise, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    // The checksum fills bytes 29 to 32, which is why at least 33 bytes are required above.
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
    return png;
}
} // namespace

TEST(MappingFiles, ImagesLargerThanTheLimitAreRefusedBeforeDecoding)
{
    const std::string dir = testing::TempDir() + "/mapping-image-sizes";
    std::filesystem::create_directories(dir);
    const std::string seed = dir + "/seed.png";
    ASSERT_EQ(std::system(("convert -size 1x1 xc:red " + seed).c_str()), 0);
    struct Case
    {
        const char* name;
        uint32_t width, height; // claimed in the header; 0: a real picture made by ImageMagick
        bool loads;
    };
    // 8193 * 8192 is 67117056, just over the limit of 67108864, while both sides are under 16384.
    // The strip is long but within both limits, so it proves that large real pictures still load.
    const Case cases[] = {
        {"bomb.png", 60000, 60000, false}, // 14 GB of pixels from a tiny file
        {"long.png", 16385, 1, false},     // one side beyond the largest texture
        {"many.png", 8193, 8192, false},   // just over the pixel count
        {"strip.png", 0, 0, true},         // a real 12000 x 2 picture
    };
    for (const Case& c : cases)
    {
        const std::string path = dir + "/" + c.name;
        // Width 0 selects the real picture; the others get the seed's bytes with an altered
        // header.
        if (c.width)
        {
            const std::string png = PngClaiming(seed, c.width, c.height);
            ASSERT_FALSE(png.empty());
            // The unnamed stream is destroyed at the end of the statement, so the file is complete
            // before it is loaded.
            std::ofstream(path, std::ios::binary) << png;
        }
        else
            ASSERT_EQ(std::system(("convert -size 12000x2 xc:blue " + path).c_str()), 0);
        LogCapture log;
        TQMaskSourcePool pool;
        TQImageSource* source = pool.LoadSourceImage(std::wstring(path.begin(), path.end()));
        if (!c.loads)
        {
            EXPECT_EQ(source, nullptr) << c.name;
            EXPECT_TRUE(log.Contains(L"Could not open file")) << c.name;
            // This message names the size limits. Without it, a file refused as undecodable would
            // pass for one refused by its size.
            EXPECT_TRUE(log.Contains(L"pixels, more than 16384 on a side or 67108864 in all")) << c.name;
            continue;
        }
        ASSERT_NE(source, nullptr) << c.name;
        // The real size is read from the decoded picture.
        EXPECT_EQ(source->GetBitmap()->width, 12000);
        EXPECT_EQ(source->GetBitmap()->height, 2);
    }
    std::filesystem::remove_all(dir);
}

TEST(SourcePools, LoadingTheSameFileAgainReplacesItAndIdsGrowAcrossPools)
{
    const std::string png = testing::TempDir() + "/pool.png";
    ASSERT_EQ(std::system(("convert -size 4x4 xc:green " + png).c_str()), 0);
    const std::wstring path(png.begin(), png.end());
    // Two separate pools, to show that they draw their ids from one sequence.
    TQMaskSourcePool masks, images;
    std::vector<std::pair<int32_t, uint32_t>> events;
    struct Recorder : T_CallbackObserver<Recorder>
    {
        std::vector<std::pair<int32_t, uint32_t>>* events;
        void On(Observable&, ObservableData* d)
        {
            auto* r = static_cast<TQSourcePool::SourceManagementNotifier::Data*>(d);
            events->emplace_back(r->type, r->sourceId);
        }
    } recorder;
    // The recorder writes through this pointer, so it is set before the recorder is registered.
    recorder.events = &events;
    recorder.RegisterCallback(masks.notifier, &Recorder::On);
    TQImageSource* first = masks.LoadSourceImage(path);
    ASSERT_NE(first, nullptr);
    const uint32_t firstId = static_cast<uint32_t>(first->GetId());
    // Selecting the picture makes its replacement visible in the events: the old selection has to
    // be withdrawn before the new picture arrives.
    masks.SelectSource(firstId);
    TQImageSource* second = masks.LoadSourceImage(path);
    ASSERT_NE(second, nullptr);
    const uint32_t secondId = static_cast<uint32_t>(second->GetId());
    EXPECT_EQ(secondId, firstId + 1);
    // Loading sends type 1 and then 6 with the new id, and SelectSource sends another 6. The
    // second load first sends 3 for the old source and 6 with 0xFFFFFFFF, then 1 and 6 for the new
    // one. Observers rely on this order, so they hear of the removal before the replacement.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{1, firstId}, {6, firstId},     {6, firstId},
                                                                {3, firstId}, {6, 0xFFFFFFFFu}, {1, secondId},
                                                                {6, secondId}};
    EXPECT_EQ(events, expected);
    // The same path replaces its entry, so the pool does not grow.
    EXPECT_EQ(masks.GetSources().size(), 1u);
    TQImageSource* other = images.LoadSourceImage(path);
    ASSERT_NE(other, nullptr);
    // The other pool holds nothing yet, but its first id follows the last one of the mask pool. An
    // id therefore never means two sources.
    EXPECT_EQ(other->GetId(), secondId + 1u);
    std::filesystem::remove(png);
}

namespace TQ
{
namespace
{
// Counts the rebuilds of the manager's layout (the notification sent before each).
struct LayoutRebuilds : T_CallbackObserver<LayoutRebuilds>
{
    // Counting starts when this object is made, so a layout built earlier is not included.
    explicit LayoutRebuilds(TQOutputManager& manager)
    {
        RegisterCallback(manager.gpuLayoutNotifier, &LayoutRebuilds::seen);
    }
    void seen(Observable&, ObservableData* data)
    {
        // Other payload types and later phases are skipped, so one rebuild counts once.
        if (auto* d = dynamic_cast<TQOutputManager::GPULayoutNotifier::Data*>(data); d && d->phase == 0)
            ++count;
    }
    int count = 0;
};
} // namespace

// A display change the desktop reports rebuilds the layout when a display's mode or place changed,
// not when nothing did: the groups then take the display's new bounds and modes.
TEST(MappingDisplays, AModeOrPlaceChangeIsANewLayoutAndNoChangeIsNot)
{
    MappingFixture f;
    f.displays.AddDisplay(0, "60", L"Desk", 1280, 800);
    f.displays.AddDisplay(0, "89", L"Beamer", 800, 600);
    f.Detect();
    // Created after the first detection, which builds the first layout and must not be counted.
    LayoutRebuilds rebuilds(*f.manager);
    f.Detect();
    EXPECT_EQ(0, rebuilds.count) << "nothing changed";
    // Refers to the second display added, inside the simulated machine. Changing it stands for a
    // change on the desktop, which the document notices only at the next Detect.
    TQAdapterOutput& beamer = f.displays.machine.adapters[0].outputs[1];
    beamer.currentMode = TQDisplayMode{640, 480, 60};
    f.Detect();
    EXPECT_EQ(1, rebuilds.count) << "a new mode";
    // Size and place stay the same, so the rate alone has to be enough for a new layout.
    beamer.currentMode.refreshRate = 50;
    f.Detect();
    EXPECT_EQ(2, rebuilds.count) << "a new rate";
    // Puts the left edge at 1280, the width of the other display.
    beamer.desktopLeft = 1280;
    f.Detect();
    EXPECT_EQ(3, rebuilds.count) << "a new place";
    // Detecting the changed state a second time must add nothing; the comparison is with the
    // latest layout, not with the first.
    f.Detect();
    EXPECT_EQ(3, rebuilds.count) << "the same again";
    ASSERT_NE(nullptr, f.manager->GetGPULayout());
    // The rebuilt layout has to hold the new mode, not just announce a change.
    EXPECT_EQ(640, f.manager->GetGPULayout()->adapters[0].outputs[1].currentMode.width);
}

} // namespace TQ
