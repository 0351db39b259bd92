/*
 * Runs the render layer table end to end under GoogleTest: zones come in through a fake program
 * link, become layers in a list, and get slots from the table service, which also saves, loads and
 * imports them. A test sets its zones with Sync, then changes the list, the Outputs.xml file or an
 * archive, and checks the service's slots against the list's own index map. After a direct change
 * to the list, service_.Update(false) carries it over to the slots. Reset empties the slots but
 * leaves the list's presets, so a later Load can meet presets from an earlier one. Saved files are
 * checked with xmllint and archives are built with zip and Python, so these tools must be
 * installed where the tests run.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "Model/Persistency/XmlFile.h"
#include "Model/Persistency/XmlText.h"
#include "Files/ZipHeaders.h"
#include "Model/RenderLayers/RenderLayerArchive.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "ModelTestSupport.h"

namespace
{
using namespace modeltest;

// Builds the record the link reports for one zone, in pixels of a 1920 x 1080 canvas. The defaults
// give a zone at the top left corner that covers half the canvas each way.
TQ_IPC_DATA::RenderZoneInfo Zone(uint32_t id, const wchar_t* name, float left = 0, float top = 0,
                                 float width = 960, float height = 540)
{
    TQ_IPC_DATA::RenderZoneInfo record;
    // The order of the eight floats matters: canvas size first, then left and top, two zeros, then
    // width and height. The list divides position and size by the canvas to get the zone's source
    // rectangle.
    const float geometry[8] = {1920, 1080, left, top, 0, 0, width, height};
    std::copy(geometry, geometry + 8, record.geometry);
    record.id = id;
    record.name = name;
    return record;
}

// What another XML reader finds at an XPath expression in a file.
std::string XPath(const std::string& file, const std::string& path)
{
    // The expression stands in single quotes for the shell, so it must hold none itself; the file
    // path is not quoted, so it must have no spaces. Error output is dropped: a failed query comes
    // back as an empty string and shows up as a mismatch in the test.
    const std::string command = "xmllint --xpath '" + path + "' " + file + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    // One byte is kept for the terminating zero, so at most 63 bytes of a result are returned.
    // That is enough for the counts, indices and short names asked for here.
    char buffer[64] = {};
    const size_t n = pipe ? fread(buffer, 1, sizeof buffer - 1, pipe) : 0;
    if (pipe)
        pclose(pipe);
    std::string text(buffer, n);
    // xmllint ends its output with a newline, which would otherwise make each exact comparison
    // fail.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A file that cannot be opened reads as an empty string, so comparing the result with expected
// text also proves that the file is there.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Plays the running program for the manager, through both interfaces that Init takes. Tests steer
// it through zones; the other answers are fixed, except for the mapping resolution.
class Link : public RenderLayerIntegration, public RenderLayerPreferences
{
public:
    bool IsDataAvailable() override { return true; }
    std::vector<TQ_IPC_DATA::RenderZoneInfo> GetRenderZones() override { return zones; }
    GPU::Vector2DI GetCanvasSize() override { return GPU::Vector2DI(1920, 1080); }
    int GetMode() override { return 1; }
    int GetVideoMappingMode() override { return 1; }
    GPU::Vector2DI GetMappingResolution() override { return resolution; }
    // Keeps what is set, so that GetMappingResolution gives back the last size written.
    void SetMappingResolution(const GPU::Vector2DI& size) override { resolution = size; }
    GPU::Vector2DI GetFullScreenSize() override { return GPU::Vector2DI(800, 600); }

    std::vector<TQ_IPC_DATA::RenderZoneInfo> zones;
    GPU::Vector2DI resolution;
};

class RenderLayerTableTest : public ModelTest
{
protected:
    // The base fixture is set up first because the folder is built from home_. The folder must be
    // known before the service's Init, which already works in it by removing scratch folders left
    // there by imports.
    void SetUp() override
    {
        ModelTest::SetUp();
        folder_ = home_ + "/.local/share/Zentil/Morvane/";
        manager_.Init(&link_, &link_);
        service_.SetFolders(Wide(folder_));
        service_.Init(&manager_);
        list_ = manager_.GetCurrentList();
    }

    // Replaces the whole set of zones: a zone missing from the argument counts as gone. The change
    // reaches the service's slots as well, so a test can check indices right after this call.
    void Sync(std::vector<TQ_IPC_DATA::RenderZoneInfo> zones)
    {
        link_.zones = std::move(zones);
        manager_.integrationServiceUpdate(1);
    }

    // Searches the slots themselves rather than the list's index map, so that the tests can
    // compare the two. Gives the lowest slot holding the id, or -1 if none does.
    int IndexOf(uint32_t id) const
    {
        for (int i = 0; i < RenderLayerManagerService::kSlotCount; ++i)
            if (service_.GetSlot(i) && service_.GetSlot(i)->GetId() == id)
                return i;
        return -1;
    }

    // A preset of the given zones, inserted the way the output-group dialog does.
    RenderLayer* AddPreset(uint32_t id, const wchar_t* name, std::vector<uint32_t> zones)
    {
        // The preset is handed over to the list by InsertRenderLayer and must not be deleted here.
        // The zones it names must already be in the list, since the result of FindRenderZone is
        // dereferenced unchecked; call Sync first.
        auto* preset = new RenderLayer(id);
        preset->InitMirrored(name);
        for (uint32_t zone : zones)
            preset->AddZone(*list_->FindRenderZone(zone));
        preset->Recalc();
        list_->InsertRenderLayer(preset);
        // Inserting into the list alone gives the preset no slot; this update does.
        service_.Update(false);
        return preset;
    }

    std::string folder_;
    // Members are destroyed in reverse order, so the service goes before the manager it points to,
    // and the manager before the link.
    Link link_;
    RenderLayerManager manager_;
    RenderLayerManagerService service_;
    // Borrowed from the manager, which owns it.
    RenderLayerList* list_ = nullptr;
};

TEST_F(RenderLayerTableTest, ZonesBecomeLayersWithIndicesInIdOrderAndAReturningZoneGetsItsIndexBack)
{
    const int before = list_->changeCount;
    // Given out of id order on purpose, so that slots 1, 2 and 3 for zones 10, 20 and 30 can only
    // come from sorting by id.
    Sync({Zone(30, L"C"), Zone(10, L"A", 480, 270), Zone(20, L"B")});
    EXPECT_GT(list_->changeCount, before);
    ASSERT_NE(list_->FindRenderZone(10), nullptr);
    const RenderZone& a = *list_->FindRenderZone(10);
    // Zone 10 starts at (480, 270) and measures 960 x 540: 480/1920 and 270/1080 give 0.25,
    // 960/1920 and 540/1080 give 0.5.
    EXPECT_EQ(a.sourceRectangle, GPU::Vector4DF(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(list_->FindRenderLayer(10)->size, GPU::Vector2DI(1920, 1080));
    EXPECT_EQ(list_->FindRenderLayer(10)->GetName(), L"A");
    EXPECT_EQ(list_->FindRenderLayer(RLID_AllOutputs)->GetZones().size(), 3u);

    EXPECT_EQ(IndexOf(RLID_AllOutputs), 0);
    EXPECT_EQ(IndexOf(10), 1);
    EXPECT_EQ(IndexOf(20), 2);
    EXPECT_EQ(IndexOf(30), 3);
    EXPECT_EQ(list_->GetRenderLayerIndex(30), 3);
    EXPECT_EQ(list_->GetRenderLayerByIndex(2)->GetId(), 20u);

    RenderLayer* preset = AddPreset(500, L"Pair", {10, 20});
    // Presets are numbered from 200 up, apart from the layers of zones.
    EXPECT_EQ(IndexOf(500), 200);

    // Zone 20 goes: its layer leaves the table, the preset stays without it; a new zone does not
    // take the index 20 left, and 20 regains it when it returns.
    const int names = list_->nameListVersion;
    Sync({Zone(30, L"C"), Zone(10, L"A", 480, 270)});
    EXPECT_EQ(list_->FindRenderLayer(20), nullptr);
    EXPECT_EQ(IndexOf(20), -1);
    EXPECT_EQ(preset->GetZones().size(), 1u);
    EXPECT_EQ(IndexOf(500), 200);
    // Compared for inequality only: the version has to differ after a zone leaves, by whatever
    // amount.
    EXPECT_NE(list_->nameListVersion, names);
    Sync({Zone(30, L"C"), Zone(10, L"A", 480, 270), Zone(40, L"D")});
    EXPECT_EQ(IndexOf(40), 4);
    Sync({Zone(30, L"C"), Zone(10, L"A", 480, 270), Zone(40, L"D"), Zone(20, L"B")});
    EXPECT_EQ(IndexOf(20), 2);

    // Geometry alone leaves the zone-name list as it was.
    const int version = list_->nameListVersion;
    // Only zone 30 moves, from (0, 0) to (10, 10); ids and names are the same as in the call
    // before.
    Sync({Zone(30, L"C", 10, 10), Zone(10, L"A", 480, 270), Zone(40, L"D"), Zone(20, L"B")});
    EXPECT_EQ(list_->nameListVersion, version);
}

TEST_F(RenderLayerTableTest, NextAndPreviousStepOverEmptySlotsAndWrap)
{
    Sync({Zone(10, L"A")});
    // Leaves slots 1 and 2 empty between the two layers, so the steps below have a gap to cross.
    service_.ReassignRenderLayer(list_->FindRenderLayer(10), 3);
    ASSERT_EQ(IndexOf(10), 3);
    ASSERT_EQ(IndexOf(RLID_AllOutputs), 0);
    struct Step
    {
        int from, next, previous;
    };
    // Slots 0 and 3 are filled. From 3 the next is 0, by wrapping round, and from 0 the previous
    // is 3; starting from the empty slot 1 gives 3 forwards and 0 backwards. The ends differ by
    // direction: from 255, the last slot, and from 256 the next is -1 while the previous is still
    // 3. From -1 both are -1.
    for (const Step& s :
         {Step{0, 3, 3}, Step{3, 0, 0}, Step{1, 3, 0}, Step{255, -1, 3}, Step{256, -1, 3}, Step{-1, -1, -1}})
    {
        EXPECT_EQ(service_.GetNextRenderLayerIndex(s.from), s.next) << s.from;
        EXPECT_EQ(service_.GetPrevRenderLayerIndex(s.from), s.previous) << s.from;
    }
}

TEST_F(RenderLayerTableTest, OutputsFileIsWrittenReadBackAndItsBadIndicesAreRefused)
{
    Sync({Zone(10, L"A"), Zone(20, L"B")});
    AddPreset(500, L"Pair", {10, 20});
    // Drops the layer of zone 20 but not the zone, so the preset keeps both of its zones. The file
    // then has one Surface at the top level, for zone 10, and two inside the group; "All Outputs"
    // is not written as a Surface.
    list_->destroyRenderLayer(20);
    service_.Update(false);
    ASSERT_TRUE(service_.Save());

    // What another XML reader sees in the file.
    const std::string file = folder_ + "Tessaplanar/Outputs.xml";
    auto count = [&](const char* path) { return XPath(file, path); };
    EXPECT_EQ(count("count(/Outputs/Surface)"), "1");
    EXPECT_EQ(count("string(/Outputs/Surface/@index)"), "1");
    EXPECT_EQ(count("string(/Outputs/Group/@index)"), "200");
    EXPECT_EQ(count("count(/Outputs/Group/Surface)"), "2");
    EXPECT_EQ(count("string(/Outputs/Group/@name)"), "Pair");

    // Read back into a fresh table: the layer goes to the file's index and the preset is rebuilt.
    service_.Reset();
    // The preset is taken out of the list as well as the table, so if it is there after Load, the
    // file brought it back.
    list_->destroyRenderLayer(500);
    TiXmlDocument document;
    ASSERT_TRUE(XmlFile::Load(document, Wide(file)));
    TiXmlElement* root = document.FirstChildElement("Outputs");
    // Zone 10 was saved with index 1. Another value shows that Load applies the file's index and
    // not the one the layer would get by default.
    root->FirstChildElement("Surface")->SetAttribute("index", "5");
    // Indices the table lacks: a layer's is skipped, a group's is refused; a group at a free slot
    // outside the preset range takes it.
    TiXmlElement bad("Group");
    bad.SetAttribute("name", "Far");
    bad.SetAttribute("udid", "600");
    bad.SetAttribute("index", "300");
    TiXmlElement zone("Surface");
    zone.SetAttribute("udid", "10");
    bad.InsertEndChild(zone);
    root->InsertEndChild(bad);
    // TinyXML's InsertEndChild stores a copy, so the same element, with its zone inside, can be
    // altered and inserted a second time without touching the first.
    bad.SetAttribute("udid", "601");
    bad.SetAttribute("index", "7");
    root->InsertEndChild(bad);
    ASSERT_TRUE(XmlFile::Save(document, Wide(file)));
    ASSERT_TRUE(service_.Load());
    EXPECT_EQ(IndexOf(10), 5);
    EXPECT_EQ(IndexOf(500), 200);
    ASSERT_NE(list_->FindRenderLayer(500), nullptr);
    EXPECT_EQ(list_->FindRenderLayer(500)->GetZones().size(), 2u);
    EXPECT_EQ(list_->FindRenderLayer(600), nullptr);
    ASSERT_NE(list_->FindRenderLayer(601), nullptr);
    EXPECT_EQ(IndexOf(601), 7);
    EXPECT_TRUE(trace_->Contains(L"group 600 has an index out of range (300)"));

    // A save that cannot replace the file says so and leaves what was there.
    std::filesystem::remove(file);
    // A directory with something in it cannot be replaced by a file, whatever rights the test runs
    // with, so the save has to fail at its last step.
    std::filesystem::create_directories(file + "/blocked");
    EXPECT_FALSE(service_.Save());
    EXPECT_TRUE(std::filesystem::is_directory(file + "/blocked"));
    EXPECT_TRUE(trace_->Contains(L"could not be saved"));
}

TEST_F(RenderLayerTableTest, OutputsFileCannotMoveTheSystemsOwnLayers)
{
    Sync({Zone(10, L"A"), Zone(20, L"B")});
    const int home = IndexOf(RLID_AllOutputs);
    ASSERT_EQ(home, 0);
    // These indices are noted, not assumed: the test asks only that they are the same after the
    // load, even if they are -1.
    const int vospa = IndexOf(RLID_VospaNet), diodrix = IndexOf(RLID_Diodrix);
    const std::string file = folder_ + "Tessaplanar/Outputs.xml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load opens it.
    std::ofstream(file) << "<Outputs><Surface name=\"All\" udid=\"7895\" index=\"3\"/>"
                           "<Surface name=\"V\" udid=\"7897\" index=\"4\"/>"
                           "<Surface name=\"D\" udid=\"7898\" index=\"6\"/>"
                           "<Surface name=\"A\" udid=\"10\" index=\"5\"/>"
                           "<Surface name=\"B\" udid=\"20\" index=\"0\"/></Outputs>";
    service_.Reset();
    ASSERT_TRUE(service_.Load());
    service_.Update(false);
    EXPECT_EQ(IndexOf(10), 5);
    // Zone 10 has moved to 5, which leaves slot 1 as the first free one for zone 20.
    EXPECT_EQ(IndexOf(20), 1) << "a layer asking for the slot of \"All Outputs\" gets a free one";
    EXPECT_EQ(IndexOf(RLID_AllOutputs), 0);
    EXPECT_EQ(list_->GetRenderLayerIndex(RLID_AllOutputs), 0);
    EXPECT_EQ(IndexOf(RLID_VospaNet), vospa);
    EXPECT_EQ(IndexOf(RLID_Diodrix), diodrix);
    // These are the slots the first three entries of the file ask for. They stay empty, so the
    // requests were dropped and not carried out with a second copy.
    for (int slot : {3, 4, 6})
        EXPECT_EQ(service_.GetSlot(slot), nullptr) << slot;
}

// A preset may sit at any slot the table has. One whose slot is taken (by a layer of the file, or
// by "All Outputs") is still listed and gets a free preset slot; only an index the table lacks is
// refused. What the table then holds survives a save and a reload.
TEST_F(RenderLayerTableTest, OutputsFileKeepsPresetsAtAnySlotOfTheTable)
{
    Sync({Zone(10, L"A"), Zone(20, L"B")});
    const std::string file = folder_ + "Tessaplanar/Outputs.xml";
    std::ofstream(file) << "<Outputs><Surface name=\"A\" udid=\"10\" index=\"1\"/>"
                           "<Surface name=\"B\" udid=\"20\" index=\"2\"/>"
                           "<Group name=\"Low\" udid=\"600\" index=\"5\"><Surface udid=\"10\"/>"
                           "<Surface udid=\"20\"/></Group>"
                           "<Group name=\"Taken\" udid=\"601\" index=\"1\"><Surface udid=\"20\"/></Group>"
                           "<Group name=\"Home\" udid=\"602\" index=\"0\"><Surface udid=\"10\"/></Group>"
                           "<Group name=\"Top\" udid=\"605\" index=\"255\"><Surface udid=\"10\"/></Group>"
                           "<Group name=\"Under\" udid=\"603\" index=\"-1\"><Surface udid=\"10\"/></Group>"
                           "<Group name=\"Over\" udid=\"604\" index=\"256\"><Surface udid=\"10\"/></Group>"
                           "</Outputs>";
    service_.Reset();
    ASSERT_TRUE(service_.Load());
    service_.Update(false);
    // Group 600 gets the free slot 5 it asks for and 605 the last slot, 255. Group 601 wants slot
    // 1, held by zone 10, and takes 200, the first preset slot; 602 wants slot 0 and takes the
    // next one, 201. Groups 603 and 604 ask for -1 and 256, just outside the table, and are left
    // out.
    const std::vector<std::pair<uint32_t, int>> placed = {
        {RLID_AllOutputs, 0}, {10, 1}, {20, 2}, {600, 5}, {601, 200}, {602, 201}, {605, 255}};
    auto expectPlaced = [&]
    {
        for (const auto& [id, index] : placed)
        {
            // A failed ASSERT returns from the lambda only; it keeps the loop from reading a
            // missing layer, but the test itself goes on.
            ASSERT_NE(list_->FindRenderLayer(id), nullptr) << id;
            EXPECT_EQ(IndexOf(id), index) << id;
            EXPECT_EQ(list_->GetRenderLayerIndex(id), index) << id;
        }
        EXPECT_EQ(list_->FindRenderLayer(600)->GetZones().size(), 2u);
        EXPECT_EQ(list_->FindRenderLayer(603), nullptr);
        EXPECT_EQ(list_->FindRenderLayer(604), nullptr);
    };
    expectPlaced();
    EXPECT_TRUE(trace_->Contains(L"group 603 has an index out of range (-1)"));
    EXPECT_TRUE(trace_->Contains(L"group 604 has an index out of range (256)"));

    ASSERT_TRUE(service_.Save());
    // Six groups were in the file and two were refused.
    EXPECT_EQ(XPath(file, "count(/Outputs/Group)"), "4");
    EXPECT_EQ(XPath(file, "string(/Outputs/Group[@udid=600]/@index)"), "5");
    EXPECT_EQ(XPath(file, "count(/Outputs/Group[@udid=600]/Surface)"), "2");
    // The slot the group was given is saved, not the 1 it first asked for, so the reload below has
    // no conflict to solve and must end with the same places.
    EXPECT_EQ(XPath(file, "string(/Outputs/Group[@udid=601]/@index)"), "200");
    EXPECT_EQ(XPath(file, "string(/Outputs/Group[@udid=602]/@name)"), "Home");
    EXPECT_EQ(XPath(file, "string(/Outputs/Group[@udid=605]/@index)"), "255");

    service_.Reset();
    ASSERT_TRUE(service_.Load());
    service_.Update(false);
    expectPlaced();
}

// A file read again over the presets its last read made: a "Surface" naming one of them (the
// fuzzers' 93 bytes name group 0 by leaving out "udid") must not leave in the table the preset
// the read then replaces. Read twice in the program's order: a new mapping clears the table in
// between.
TEST_F(RenderLayerTableTest, OutputsFileReadAgainLeavesOnlyTheListsLayersInTheTable)
{
    Sync({Zone(10, L"A"), Zone(20, L"B")});
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::pair<uint32_t, int>> placed;
        std::vector<int> empty;
    };
    // In the second case the first read creates preset 600. On the second read the Surface entry
    // finds that preset and asks for slot 3, then the Group entry replaces it with a new one at
    // 200. Slot 3 must end up empty, or it would name the replaced preset. Zone 20 is not in the
    // file and takes slot 1, free because zone 10 went to 2.
    const Case cases[] = {
        {"fuzz input",
         ReadAll(std::filesystem::path(MRV_SOURCE_DIR) /
                 "Tools/fuzz/regressions/outputs/surface-names-preset-of-last-read"),
         {{RLID_AllOutputs, 0}, {0, 4}, {10, 1}, {20, 2}},
         {}},
        {"surface naming a group",
         "<Outputs><Surface name=\"A\" udid=\"10\" index=\"2\"/>"
         "<Surface name=\"Pair\" udid=\"600\" index=\"3\"/>"
         "<Group name=\"Pair\" udid=\"600\" index=\"200\">"
         "<Surface udid=\"10\"/><Surface udid=\"20\"/></Group></Outputs>",
         {{RLID_AllOutputs, 0}, {10, 2}, {20, 1}, {600, 200}},
         {3}},
    };
    const std::string file = folder_ + "Tessaplanar/Outputs.xml";
    // Compares slots with the list's layers before it reads any of them: a slot naming a layer
    // the list let go of would be read after it was freed.
    auto expectOnlyListedLayers = [&]
    {
        // Holds the layers met so far, so that one layer sitting in two slots is found.
        std::set<const RenderLayer*> seen;
        for (int i = 0; i < RenderLayerManagerService::kSlotCount; ++i)
            if (const RenderLayer* layer = service_.GetSlot(i))
            {
                bool listed = false;
                for (const auto& [id, candidate] : list_->layers)
                    listed = listed || candidate == layer;
                ASSERT_TRUE(listed) << "slot " << i << " names a layer the list no longer has";
                ASSERT_TRUE(seen.insert(layer).second) << "slot " << i << " names a layer another slot names";
                EXPECT_EQ(list_->GetRenderLayerByIndex(i), layer) << i;
            }
        // Each filled slot has been matched with the index map by now, and no layer appears twice.
        // Equal sizes then mean that the map has no entry left over for an empty slot.
        EXPECT_EQ(list_->indexToLayerId.size(), seen.size());
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::trunc) << c.text;
        service_.Reset();
        ASSERT_TRUE(service_.Load());
        service_.Update(false);
        // Clears the slots while the presets of the first read stay in the list, which is the
        // state the second read has to cope with.
        service_.Reset();
        ASSERT_TRUE(service_.Load());
        // Checked before Update as well as after, because Update itself clears slots whose layer
        // the list has dropped and could hide what Load left behind. The macro ends the test on
        // failure, so IndexOf below never reads a slot with a freed layer.
        ASSERT_NO_FATAL_FAILURE(expectOnlyListedLayers());
        service_.Update(false);
        ASSERT_NO_FATAL_FAILURE(expectOnlyListedLayers());
        for (const auto& [id, index] : c.placed)
        {
            EXPECT_EQ(IndexOf(id), index) << id;
            EXPECT_EQ(list_->GetRenderLayerIndex(id), index) << id;
        }
        for (int slot : c.empty)
            EXPECT_EQ(service_.GetSlot(slot), nullptr) << slot;
        ASSERT_TRUE(service_.Save());
        // One group in the second case also shows that group 0 of the first case has not been
        // carried along.
        EXPECT_EQ(XPath(file, "count(/Outputs/Group)"), "1");
        EXPECT_EQ(XPath(file, "count(/Outputs/Surface[@udid=0])"), "0");
        EXPECT_EQ(XPath(file, "count(/Outputs/Surface[@udid=600])"), "0");
    }
}

// A layer records whether it was freed, in a flag outside itself.
class ProbeLayer : public RenderLayer
{
public:
    // The flag is written by the destructor, so it must outlive the layer.
    ProbeLayer(uint32_t id, bool& freed) : RenderLayer(id), freed_(freed) {}
    // Overrides a virtual destructor, so it runs even when the layer is released through a
    // RenderLayer pointer.
    ~ProbeLayer() override { freed_ = true; }

private:
    bool& freed_;
};

// The list and the table share the layers the table names: a preset the list drops (a new
// mapping, the presets dialog) lives on while a slot names it, and goes with the update that
// empties the slot.
TEST_F(RenderLayerTableTest, ALayerTheListDropsLivesUntilTheTableLetsItGo)
{
    Sync({Zone(10, L"A"), Zone(20, L"B")});
    bool freed = false;
    auto* probe = new ProbeLayer(500, freed);
    probe->InitMirrored(L"Pair");
    probe->AddZone(*list_->FindRenderZone(10));
    probe->Recalc();
    ASSERT_TRUE(list_->InsertRenderLayer(probe));
    service_.Update(false);
    ASSERT_EQ(service_.GetSlot(200), probe);

    list_->destroyRenderLayer(500);
    EXPECT_FALSE(freed) << "freed while slot 200 names it";
    // EXPECT_FALSE does not stop the test, so this does: the next line would read the layer after
    // it was freed.
    if (freed)
        return;
    EXPECT_EQ(service_.GetSlot(200)->GetName(), L"Pair");
    service_.Update(false);
    EXPECT_EQ(service_.GetSlot(200), nullptr);
    EXPECT_TRUE(freed);

    // A moved layer's reference moves with it; clearing the table lets it go.
    bool movedFreed = false;
    auto* moved = new ProbeLayer(501, movedFreed);
    moved->InitMirrored(L"Moved");
    moved->AddZone(*list_->FindRenderZone(20));
    ASSERT_TRUE(list_->InsertRenderLayer(moved));
    service_.Update(false);
    service_.ReassignRenderLayer(moved, 7);
    EXPECT_EQ(service_.GetSlot(7), moved);
    // The slot that keeps the layer alive is now 7, not the one it was first given. If the move
    // had lost the reference, the layer would be freed here.
    list_->destroyRenderLayer(501);
    EXPECT_FALSE(movedFreed);
    service_.Reset();
    EXPECT_TRUE(movedFreed);
}

TEST_F(RenderLayerTableTest, ImportRefusesEntriesThatLeaveTheMappingFolder)
{
    namespace fs = std::filesystem;
    const fs::path work = fs::path(home_) / "archives";
    fs::create_directories(work / "good");
    std::ofstream(work / "good" / "Mapping.xml") << "<Mapping/>";
    std::ofstream(work / "good" / "Outputs.xml") << "<Outputs/>";
    ASSERT_EQ(
        std::system(
            ("cd " + (work / "good").string() + " && zip -q ../good.tqp Mapping.xml Outputs.xml").c_str()),
        0);
    // With --symlinks, zip stores the link itself and not the content of its target. The link is
    // created after good.tqp was packed, so that archive does not hold it.
    ASSERT_EQ(std::system(("cd " + (work / "good").string() +
                           " && ln -s /etc/passwd link && zip -q --symlinks ../link.tqp Mapping.xml link")
                              .c_str()),
              0);
    // Hostile names, written by a zip writer that takes names as given.
    const std::string script =
        "import zipfile,sys\n"
        "for name,entry in (('dotdot','../escaped.xml'),('absolute','/tmp/morvane-absolute.xml'),"
        "('nested','a/../../escaped.xml')):\n"
        "  z=zipfile.ZipFile(sys.argv[1]+'/'+name+'.tqp','w')\n"
        "  z.writestr('Mapping.xml','<Mapping/>')\n"
        "  z.writestr(entry,'x')\n"
        "  z.close()\n";
    std::ofstream(work / "make.py") << script;
    ASSERT_EQ(std::system(("python3 " + (work / "make.py").string() + " " + work.string()).c_str()), 0);

    const fs::path mapping = fs::path(folder_) / "Tessaplanar";
    for (const char* name : {"dotdot", "absolute", "nested", "link"})
    {
        SCOPED_TRACE(name);
        // Each of these archives also has a harmless Mapping.xml as its first entry. It must not
        // turn up in the mapping folder either: one bad entry refuses the whole archive.
        EXPECT_FALSE(service_.Import(Wide((work / (std::string(name) + ".tqp")).string())));
        EXPECT_FALSE(fs::exists(mapping / "Mapping.xml"));
        EXPECT_FALSE(fs::exists(mapping / "link"));
    }
    // Seen from the mapping folder, "../escaped.xml" and "a/../../escaped.xml" both lead here, one
    // level up.
    EXPECT_FALSE(fs::exists(fs::path(folder_) / "escaped.xml"));
    EXPECT_FALSE(fs::exists("/tmp/morvane-absolute.xml"));
    EXPECT_FALSE(service_.Import(Wide((work / "missing.tqp").string())));

    // Comes after the refusals on purpose: a refused import must not get in the way of the next
    // good one.
    ASSERT_TRUE(service_.Import(Wide((work / "good.tqp").string())));
    std::ifstream mappingFile(mapping / "Mapping.xml");
    std::string text((std::istreambuf_iterator<char>(mappingFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<Mapping/>");
    EXPECT_TRUE(fs::exists(mapping / "Outputs.xml"));
    // Nothing of the staging folders is left beside it.
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().find(".import~"), std::string::npos);

    // In "x..y" the two dots are part of a longer name, not a path step of their own, so the name
    // is accepted.
    for (const char* name : {"Outputs.xml", "a/b.xml", "x..y"})
        EXPECT_TRUE(ZipHeaders::IsSafeName(name)) << name;
    // "a/../../x" goes down one level and up two, which ends above the start. Backslashes count as
    // separators too, so the same path written with them is refused, as are a drive letter and an
    // empty name.
    for (const char* name : {"", "/etc/passwd", "../x", "a/../../x", "..", "C:\\x", "a\\..\\..\\x"})
        EXPECT_FALSE(ZipHeaders::IsSafeName(name)) << name;
}

} // namespace

TEST_F(RenderLayerTableTest, ImportIsAllOrNothingWithinItsLimits)
{
    namespace fs = std::filesystem;
    const fs::path work = fs::path(home_) / "limits";
    fs::create_directories(work);
    // Archives made by Python's zip writer: the large entries are zeros, deflated to a few MiB.
    const std::string script =
        "import zipfile,sys,os\n"
        "d=sys.argv[1]\n"
        "def zeros(z,name,size):\n"
        "  with z.open(name,'w',force_zip64=True) as f:\n"
        "    block=bytes(1<<20)\n"
        "    for i in range(size>>20): f.write(block)\n"
        "z=zipfile.ZipFile(d+'/huge.tqp','w',zipfile.ZIP_DEFLATED)\n"
        "z.writestr('Mapping.xml','<New/>'); zeros(z,'Outputs.xml',1<<30); z.close()\n"
        "z=zipfile.ZipFile(d+'/total.tqp','w',zipfile.ZIP_DEFLATED)\n"
        "z.writestr('Mapping.xml','<New/>')\n"
        "for i in range(5): zeros(z,'part%d'%i,60<<20)\n"
        "z.close()\n"
        "z=zipfile.ZipFile(d+'/many.tqp','w')\n"
        "z.writestr('Mapping.xml','<New/>')\n"
        "for i in range(1200): z.writestr('e%d'%i,'')\n"
        "z.close()\n"
        "import warnings; warnings.simplefilter('ignore')\n"
        "z=zipfile.ZipFile(d+'/twice.tqp','w')\n"
        "z.writestr('Mapping.xml','<New/>'); z.writestr('Outputs.xml','<A/>'); "
        "z.writestr('Outputs.xml','<B/>')\n"
        "z.close()\n"
        "z=zipfile.ZipFile(d+'/damaged.tqp','w')\n"
        "z.writestr('Mapping.xml','<New/>'); z.writestr('Outputs.xml','<Outputs>intact</Outputs>'); "
        "z.close()\n"
        "b=bytearray(open(d+'/damaged.tqp','rb').read()); i=b.find(b'intact'); b[i]=ord('I')\n"
        "open(d+'/damaged.tqp','wb').write(b)\n"
        "z=zipfile.ZipFile(d+'/good.tqp','w',zipfile.ZIP_DEFLATED)\n"
        "z.writestr('Mapping.xml','<New/>'); z.writestr('Outputs.xml','<Outputs/>'); z.close()\n";
    std::ofstream(work / "make.py") << script;
    ASSERT_EQ(std::system(("python3 " + (work / "make.py").string() + " " + work.string()).c_str()), 0);
    // Shows that the archive is small on disk, so its refusal must come from the unpacked size of
    // its entry, 1 GiB.
    EXPECT_LT(fs::file_size(work / "huge.tqp"), 8u << 20);

    const fs::path mapping = fs::path(folder_) / "Tessaplanar";
    fs::create_directories(mapping / "masks");
    // The folder starts with an old Mapping.xml and no Outputs.xml. Since the archives made above
    // put the new Mapping.xml first, an import that wrote entries as it went would be caught by
    // the old text being gone.
    std::ofstream(mapping / "Mapping.xml") << "<Old/>";
    std::ofstream(mapping / "masks" / "a.png") << "mask";
    // A scratch folder of an import that was killed is removed by the next one.
    fs::create_directories(fs::path(folder_) / "Tessaplanar.import~123" / "half");
    // Run after each refused import. The first run also shows that the scratch folder made above
    // was removed, though that import failed.
    auto unchanged = [&](const char* what)
    {
        EXPECT_EQ(ReadAll(mapping / "Mapping.xml"), "<Old/>") << what;
        EXPECT_FALSE(fs::exists(mapping / "Outputs.xml")) << what;
        for (const auto& entry : fs::directory_iterator(folder_))
            EXPECT_EQ(entry.path().filename().string().find(".import~"), std::string::npos)
                << what << ": " << entry.path();
    };
    struct Case
    {
        const char* archive;
        const wchar_t* reason;
    };
    // Each archive breaks one limit. The single entry of 1 GiB is far over 64 MiB; five entries of
    // 60 MiB each pass that limit but make 300 MiB together; 1200 small entries and Mapping.xml
    // make 1201. The damaged archive is stored uncompressed, so the script can find and change one
    // letter of the text, which then no longer matches its recorded checksum.
    const Case cases[] = {
        {"huge.tqp", L"the entry \"Outputs.xml\" is larger than 64 MiB"},
        {"total.tqp", L"the entries are larger than 256 MiB in all"},
        {"many.tqp", L"more than 1000 entries"},
        {"twice.tqp", L"two entries named \"Outputs.xml\""},
        {"damaged.tqp", L"the entry \"Outputs.xml\" is damaged"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(service_.Import(Wide((work / c.archive).string()))) << c.archive;
        // The trace is shared by all the cases, but each reason has its own wording, so a line
        // from an earlier case cannot satisfy a later one.
        EXPECT_TRUE(trace_->Contains(c.reason)) << c.archive;
        unchanged(c.archive);
    }
    // The fuzzers' 304 bytes whose headers claim about 4 GiB: refused at its first header, named.
    const fs::path lying = fs::path(MRV_SOURCE_DIR) / "Tools/fuzz/regressions/archive/slow-large-entry";
    EXPECT_FALSE(service_.Import(Wide(lying.string())));
    EXPECT_TRUE(trace_->Contains(L"refused: the header of entry 1 runs past the archive's list of entries"));
    unchanged("slow-large-entry");

    ASSERT_TRUE(service_.Import(Wide((work / "good.tqp").string())));
    EXPECT_EQ(ReadAll(mapping / "Mapping.xml"), "<New/>");
    EXPECT_EQ(ReadAll(mapping / "Outputs.xml"), "<Outputs/>");
    // What the archive does not hold stays in the folder.
    EXPECT_EQ(ReadAll(mapping / "masks" / "a.png"), "mask");

    // Start-up removes a left-over scratch folder too.
    fs::create_directories(fs::path(folder_) / "Tessaplanar.import~7");
    // A null manager is enough here, since removing scratch folders needs only the folder set
    // earlier.
    service_.Init(nullptr);
    EXPECT_FALSE(fs::exists(fs::path(folder_) / "Tessaplanar.import~7"));
}

TEST_F(RenderLayerTableTest, ImportMakesFoldersWithTheirEntriesModesUnderTheUmask)
{
    namespace fs = std::filesystem;
    const fs::path work = fs::path(home_) / "modes";
    fs::create_directories(work);
    // Folder entries with the modes a Unix zip records; one without a mode (a DOS-made entry) and
    // a file in a folder that has no entry of its own.
    const std::string script =
        "import zipfile,sys\n"
        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
        "def folder(name,mode):\n"
        "  i=zipfile.ZipInfo(name); i.external_attr=((0o40000|mode)<<16)|0x10 if mode else 0x10\n"
        "  z.writestr(i,'')\n"
        "folder('private/',0o700); folder('shared/',0o750); folder('open/',0o777)\n"
        "folder('private/inner/',0o755); folder('plain/',0)\n"
        "f=zipfile.ZipInfo('loose/Outputs.xml'); f.external_attr=0o100600<<16\n"
        "z.writestr(f,'<Outputs/>')\n"
        "z.writestr('Mapping.xml','<Mapping/>')\n"
        "z.close()\n";
    std::ofstream(work / "make.py") << script;
    const fs::path archive = work / "modes.tqp";
    ASSERT_EQ(std::system(("python3 " + (work / "make.py").string() + " " + archive.string()).c_str()), 0);

    // The umask belongs to the whole process. It is set to a known value so that the modes below
    // do not depend on who runs the test, and put back before the ASSERT, which could leave the
    // test early.
    const mode_t before = umask(022);
    const bool imported = service_.Import(Wide(archive.string()));
    umask(before);
    // On failure, prints the last trace line, if there is one, as the likely reason for the
    // refusal.
    ASSERT_TRUE(imported) << (trace_->Lines().empty() ? std::string()
                                                      : XmlText::ToUtf8(trace_->Lines().back()));
    const fs::path mapping = fs::path(folder_) / "Tessaplanar";
    // Returns the permission bits without the file type, or -1 for a missing path, which no real
    // mode equals.
    const auto mode = [&](const char* name)
    {
        // The word struct is required, because stat is also the name of the function called below.
        struct stat st
        {
        };
        return stat((mapping / name).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    // The umask 022 takes away write access for group and others: 0700 and 0750 have none to lose,
    // while 0777 becomes 0755. Modes recorded for files are not applied: loose/Outputs.xml is
    // packed as 0600 and still ends as 0666 less 022, which is 0644.
    EXPECT_EQ(mode("private"), 0700);
    EXPECT_EQ(mode("shared"), 0750);
    EXPECT_EQ(mode("open"), 0755) << "the umask applies";
    EXPECT_EQ(mode("private/inner"), 0755);
    EXPECT_EQ(mode("plain"), 0755) << "no mode recorded: the default";
    EXPECT_EQ(mode("loose"), 0755) << "a folder without an entry: the default";
    // Files are written as every user file is: 0666 less the umask.
    EXPECT_EQ(mode("loose/Outputs.xml"), 0644);
    EXPECT_EQ(mode("Mapping.xml"), 0644);
}
