/*
 * Checks the mappings that tie controller channels to control nodes, cell variables and cells. A
 * node mapping is driven end to end through a hand-set channel. The mapping lists are restored
 * from XML text, searched by input kind and, for node mappings, written back. MappingTarget is
 * tested both as a lookup that yields a source URL and as a value that compares by content. Node
 * mappings live in the ControlRoom singleton, which ModelTest resets after each test, while the
 * cells and the trigger set are locals of their test.
 */
#include "ModelTestSupport.h"

#include "Model/Cell.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/FourCC.h"
#include "Model/Mappings/MappingTarget.h"

#include <tinyxml.h>

using namespace modeltest;

class MappingTest : public ModelTest
{
protected:
    NodeMappingList& nodes() { return T_Singleton<ControlRoom>::Instance()->GetNodeMappingList(); }
    ControlNode& root() { return T_Singleton<ControlRoom>::Instance()->GetRoot(); }
};

TEST_F(MappingTest, NodeMappingDrivesItsNodeThroughItsOwnChannel)
{
    TestSource source;
    // The fixture builds no control tree, so the test places the target itself; its parent and
    // name together give the path that the mapping is initialised with.
    auto* play = new AssignableControlNode(L"PLAYSTOP", root().FindChild(L"/layer/8", true));
    auto* mapping = new NodeMapping();
    ASSERT_TRUE(mapping->Init(L"test:0:knob", L"/layer/8/PLAYSTOP"));
    nodes().Insert(mapping);
    // Running the range from 1 down to 0 inverts the knob: a channel value of 0.25 gives 1 + 0.25
    // x (0 - 1) = 0.75 at the node.
    mapping->SetRange(MappingRange{1.0f, 0.0f, 1.0f}, false);
    Channel* knob = source.GetChannel(L"knob");
    knob->SetValue(0.25f, true);
    knob->Trigger();
    EXPECT_FLOAT_EQ(play->GetValue(), 0.75f);
    // The mapping exists, but its channel belongs to the "test" source, so the MIDI lookup finds
    // nothing and the target reports an empty URL.
    EXPECT_EQ(nodes().FindMIDIMapping(L"/layer/8/PLAYSTOP"), nullptr);
    EXPECT_EQ(MappingTarget::ForControlPath(L"/layer/8/PLAYSTOP").GetSourceURL(), L"");
    // The channels belong to the local source and die with it at the end of this body, before
    // TearDown resets the ControlRoom, so the mapping has to go first.
    nodes().Empty();
}

TEST_F(MappingTest, UnresolvedNodeMappingIsKeptAndWrittenBackUnchanged)
{
    // Only the first child survives: the second has no TARGET and the third is no NODEMAPPING.
    // Both are passed over without failing the restore.
    TiXmlElement element = Parse("<NODEMAPPINGLIST>"
                                 "<NODEMAPPING TARGET=\"/nowhere/X\" CHANNEL=\"midi:all:0:cc:1\" "
                                 "RANGE=\"0.000000,0.500000,1.000000\"/>"
                                 "<NODEMAPPING CHANNEL=\"midi:all:0:cc:2\"/>"
                                 "<OTHER/></NODEMAPPINGLIST>");
    ASSERT_TRUE(nodes().Restore(element));
    ASSERT_EQ(nodes().GetCount(), 1);
    // The mapping is found by its target path although no node stands behind it.
    EXPECT_EQ(nodes().FindMIDIMapping(L"/nowhere/X")->GetNode(), nullptr);
    EXPECT_EQ(MappingTarget::ForControlPath(L"/nowhere/X").GetSourceURL(), L"midi:all:0:cc:1");
    TiXmlElement parent("P");
    nodes().Save(parent);
    EXPECT_EQ(Print(*parent.FirstChildElement()),
              "<NODEMAPPINGLIST><NODEMAPPING TARGET=\"/nowhere/X\" CHANNEL=\"midi:all:0:cc:1\" "
              "RANGE=\"0.000000,0.500000,1.000000\" /></NODEMAPPINGLIST>");
}

TEST_F(MappingTest, FindsTheFirstMappingOfTheInputKind)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    PropertyMappingList& list = cell.GetPropertyMappingList();
    // The keyboard entry comes before the MIDI ones and there are two of those, so a lookup that
    // ignored the kind, or ran on to the last match, would return the wrong URL.
    TiXmlElement element = Parse("<PROPERTYMAPPINGLIST>"
                                 "<PROPERTYMAPPING TARGET=\"FADE\" CHANNEL=\"keyboard:0:a\"/>"
                                 "<PROPERTYMAPPING TARGET=\"FADE\" CHANNEL=\"midi:all:0:cc:1\"/>"
                                 "<PROPERTYMAPPING TARGET=\"FADE\" CHANNEL=\"midi:all:0:cc:2\"/>"
                                 "<PROPERTYMAPPING TARGET=\"FADE\" CHANNEL=\"osc:0:/fade\"/>"
                                 "</PROPERTYMAPPINGLIST>");
    ASSERT_TRUE(list.Restore(element));
    EXPECT_EQ(list.FindMIDIMapping(VarID::FADE)->GetChannelURL(), L"midi:all:0:cc:1");
    EXPECT_EQ(list.FindKeyboardMapping(VarID::FADE)->GetChannelURL(), L"keyboard:0:a");
    EXPECT_EQ(list.FindOscMapping(VarID::FADE)->GetChannelURL(), L"osc:0:/fade");
    EXPECT_EQ(list.FindMIDIMapping(VarID::TEXT), nullptr);
    // The target reports the MIDI channel even though the keyboard mapping stands first in the
    // list.
    EXPECT_EQ(MappingTarget::ForVariable(list, VarID::FADE).GetSourceURL(), L"midi:all:0:cc:1");
    EXPECT_EQ(MappingTarget::ForVariable(list, VarID::FADE), MappingTarget::ForVariable(list, VarID::FADE));
    EXPECT_NE(MappingTarget::ForVariable(list, VarID::FADE), MappingTarget::ForVariable(list, VarID::TEXT));
}

TEST(MappingTargetTest, TargetsAreEqualByKindAndWhatTheKindNames)
{
    // The cells differ only in their last argument, so a comparison that ignored which cell or
    // list is meant would call their targets equal.
    LXv4::Cell first(BankSetType_Matrix, 0, 0), second(BankSetType_Matrix, 0, 1);
    PropertyMappingList& list = first.GetPropertyMappingList();
    const MappingTarget path = MappingTarget::ForControlPath(L"/layer/1/KILL");
    const struct
    {
        MappingTarget a, b;
        bool equal;
    } cases[] = {
        // A path's variable takes no part; its letters all do.
        {path, MappingTarget::ForControlPath(L"/layer/1/KILL", MakeFourCC("KILL")), true},
        {path, MappingTarget::ForControlPath(L"/layer/1/KIL"), false},
        {path, MappingTarget::ForControlPath(L"/layer/1/kill"), false},
        {path, MappingTarget::ForControlPath(L"/layer/1/KILL2"), false},
        {MappingTarget::ForVariable(list, VarID::FADE), MappingTarget::ForVariable(list, VarID::FADE), true},
        {MappingTarget::ForVariable(list, VarID::FADE),
         MappingTarget::ForVariable(second.GetPropertyMappingList(), VarID::FADE), false},
        {MappingTarget::ForCell(first), MappingTarget::ForCell(first), true},
        {MappingTarget::ForCell(first), MappingTarget::ForCell(second), false},
        {MappingTarget(), MappingTarget(), true},
        // Kinds never meet.
        {MappingTarget(), path, false},
        {MappingTarget::ForCell(first), MappingTarget::ForVariable(list, VarID::FADE), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        // The outcome of == is compared with the expected flag, and in both directions, so
        // equality must also be symmetric.
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
        EXPECT_EQ(cases[i].b == cases[i].a, cases[i].equal) << "case " << i;
    }
}

TEST_F(MappingTest, CellTriggerMappingFiresOnItsChannelAndEmptyingAnnouncesEachRemoval)
{
    TestSource source;
    BankTriggerMapping set(BankSetType_Matrix, BankTriggerMappingType_OSC);
    struct Recorder : Observer
    {
        std::vector<std::pair<int, int>> removals; // kind, cell id
        int fired = 0;
        // One recorder serves two subjects: list events carry a removed mapping and are stored,
        // and whatever else arrives counts as a firing.
        void ObserverUpdate(Observable&, ObservableData* d) override
        {
            if (auto* e = dynamic_cast<TSimpleListObsData<CellTriggerMapping>*>(d))
                removals.emplace_back(e->GetKind(), e->GetItem()->GetCellID());
            else
                ++fired;
        }
    } recorder;
    auto* a = new CellTriggerMapping(3, L"test:0:pad");
    set.Insert(a);
    set.Insert(new CellTriggerMapping(5, L"test:0:other"));
    a->AddObserver(recorder);
    Channel* pad = source.GetChannel(L"pad");
    pad->SetValue(1.0f, true);
    pad->Trigger();
    EXPECT_EQ(recorder.fired, 1);
    // The recorder moves from the mapping to the set only after both inserts, so the set's events
    // hold removals alone.
    a->RemoveObserver(recorder);
    set.AddObserver(recorder);
    set.Empty();
    set.RemoveObserver(recorder);
    // Both removals arrive in insertion order. The recorder reads the cell id inside the callback,
    // so each mapping must still be alive when its removal is announced.
    EXPECT_EQ(recorder.removals, (std::vector<std::pair<int, int>>{{1, 3}, {1, 5}}));
}
