/*
 * Stores the present mapping set-up as a named template and applies templates back onto a changed
 * project. StoreCurrentState gathers the mode and layouts from the host, the matrix size and
 * selected-layer flag from the project, and the cell triggers and node mappings from the model;
 * ApplyByName writes them back to the same places. LayoutHost keeps in plain fields what the
 * helper reads and sets, so the tests can change and check it directly. The library reads its
 * factory file in Init, so the file and the path alias have to be there before.
 */
#include "../Model/ModelTestSupport.h"

#include "Application/ApplicationHost.h"
#include "Application/MappingTemplateHelper.h"
#include "Framework/ZelResourcesService.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/Mappings/NodeMappingList.h"

#include <map>
#include <vector>

namespace
{
using modeltest::ModelTest;
using modeltest::TestSource;

class LayoutHost : public ApplicationHost
{
public:
    int GetMode() override { return mode; }
    void SetMode(int m) override { mode = m; }
    // Indexing the map adds a missing set with the value 0, so a layout that was never set reads
    // as 0.
    int GetBankLayout(int set) override { return layouts[set]; }
    void SetBankLayout(int set, int layout) override { layouts[set] = layout; }
    // The program's own host has its window follow the flag: what reached it is kept.
    void SetMappingOnSelectedLayer(bool on) override
    {
        selectedLayerFlags.push_back(on);
        ApplicationHost::SetMappingOnSelectedLayer(on);
    }
    int mode = 0;
    std::map<int, int> layouts;
    std::vector<bool> selectedLayerFlags;
};

class MappingTemplateHelperTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        MasterControl::Instance()->Init();
        ASSERT_TRUE(Project::Instance()->Init());
        app_ = new LayoutHost();
        ApplicationHost::Install(app_);
        ZelResourcesService::Boot();
        // The alias leads the library to the test's own directory. The factory file written there
        // holds no templates, so the ones counted later were added by the tests.
        Path::SetAlias(L"res", Wide(home_).c_str());
        WriteFile(home_ + "/FactoryMappingTemplateLib.xml", "<MAPPINGTEMPLATELIBRARY VERSION=\"2\"/>");
        ASSERT_TRUE(MappingTemplateLibrary::Instance()->Init());
    }
    void TearDown() override
    {
        T_Singleton<MappingTemplateLibrary>::Reset();
        // The mappings go while their test channels still have a source: source_ is a member and
        // is destroyed only after TearDown.
        ControlRoom::Instance()->ClearMappings();
        ZelResourcesService::Uninstall();
        ApplicationHost::Uninstall();
        ModelTest::TearDown();
    }
    static BankSet& matrix() { return *Project::Instance()->GetBankSet(BankSetType_Matrix); }
    static NodeMappingList& nodes() { return ControlRoom::Instance()->GetNodeMappingList(); }

    LayoutHost* app_ = nullptr;
    TestSource source_;
};

// The present set-up goes into a template and comes back onto a project that has been changed
// in every respect the template holds.
TEST_F(MappingTemplateHelperTest, AStoredSetUpIsAppliedBack)
{
    app_->mode = 1;
    app_->layouts[BankSetType_Matrix] = MappingTemplate::kLayoutHidden;
    Project::Instance()->SetMatrixSize(4, 2);
    Project::Instance()->SetMappingOnSelectedLayer(true);
    LXv4::Cell& second = matrix().GetBank(0)->GetCell(1);
    matrix().UpdateMidiMapping(second, L"test:0:pad2");
    matrix().UpdateOscMapping(matrix().GetBank(0)->GetCell(3), L"test:0:osc4");
    auto* fader = new NodeMapping();
    ASSERT_TRUE(fader->Init(L"test:0:fader", L"/control/CROSSFADER"));
    fader->SetRange(MappingRange{0.1f, 0.9f, 1.0f}, false);
    nodes().Insert(fader);

    ASSERT_TRUE(MappingTemplateHelper::StoreCurrentState(L"Show", L"first"));
    // Storing under a name already in use updates that template instead of adding a second one, so
    // the count stays at 1.
    ASSERT_TRUE(MappingTemplateHelper::StoreCurrentState(L"Show", L"second"));
    MappingTemplateLibrary& library = *MappingTemplateLibrary::Instance();
    ASSERT_EQ(library.GetCount(), 1);
    EXPECT_EQ(library.GetByName(L"Show")->GetDescription(), L"first") << "an update keeps the description";

    // From here on the stored values are replaced by different ones, so that a value the helper
    // did not bring back would show.
    app_->mode = 0;
    app_->layouts.clear();
    Project::Instance()->SetMatrixSize(8, 4);
    Project::Instance()->SetMappingOnSelectedLayer(false);
    nodes().Empty();
    matrix().ClearMappings();
    // The template has no trigger for cell 0. If it were only laid over the present mappings, this
    // one would remain and the count below would be 2.
    matrix().UpdateMidiMapping(matrix().GetBank(0)->GetCell(0), L"test:0:other");

    ASSERT_TRUE(MappingTemplateHelper::ApplyByName(L"Show"));
    EXPECT_FALSE(MappingTemplateHelper::ApplyByName(L"Nothing"));
    EXPECT_EQ(app_->mode, 1);
    EXPECT_EQ(app_->layouts[BankSetType_Matrix], MappingTemplate::kLayoutHidden);
    // This layout was never set, so 0 was stored and comes back as 0.
    EXPECT_EQ(app_->layouts[BankSetType_Keyboard], 0);
    EXPECT_EQ(Project::Instance()->GetMatrixWidth(), 4);
    EXPECT_EQ(Project::Instance()->GetMatrixHeight(), 2);
    EXPECT_TRUE(Project::Instance()->GetMappingOnSelectedLayer());
    // The test set the flag on the project directly both times, past the host, so the single entry
    // comes from ApplyByName.
    EXPECT_EQ(app_->selectedLayerFlags, std::vector<bool>{true}) << "the flag goes through the host";
    EXPECT_EQ(matrix().GetMidiTriggerMapping().GetCount(), 1) << "the old mapping was cleared";
    // The trigger was stored through bank 0 and is found through bank 5: triggers belong to the
    // position in the bank and hold for the other banks too.
    EXPECT_EQ(matrix().GetMidiMapping(matrix().GetBank(5)->GetCell(1)), L"test:0:pad2");
    EXPECT_EQ(matrix().GetOscMapping(matrix().GetBank(0)->GetCell(3)), L"test:0:osc4");
    ASSERT_EQ(nodes().GetCount(), 1);
    // GetIterator hands over a new object, which the unique_ptr deletes. The count was asserted
    // before, so there is a current item to read.
    std::unique_ptr<I_Iterator<NodeMapping>> it(nodes().GetIterator());
    NodeMapping* applied = it->CurrentItem();
    EXPECT_EQ(applied->GetNodeURL(), L"/control/CROSSFADER");
    EXPECT_EQ(applied->GetChannelURL(), L"test:0:fader");
    EXPECT_FLOAT_EQ(applied->GetRange().minimum, 0.1f);
    EXPECT_FLOAT_EQ(applied->GetRange().maximum, 0.9f);
}

TEST_F(MappingTemplateHelperTest, NodeRecordsForMissingNodesOrChannelsAreDropped)
{
    const std::string file = home_ + "/t.lxt";
    // Each bad record fails for one reason. An 8 by 4 matrix has 32 cells, so cell 99 lies outside
    // the bank while cell 2 lies within it. The first node record names a node that does not exist
    // and the second a source that does not exist; only the third has both.
    WriteFile(file,
              "<MAPPINGTEMPLATELIBRARY><MAPPINGTEMPLATE NAME=\"T\" MATRIXWIDTH=\"8\" MATRIXHEIGHT=\"4\">"
              "<TRIGGERMAPPINGS TYPE=\"KEYBOARD\"><CELLTRIGGERMAPPING MAPPING=\"test:0:k\" CELLID=\"99\"/>"
              "<CELLTRIGGERMAPPING MAPPING=\"test:0:k2\" CELLID=\"2\"/></TRIGGERMAPPINGS>"
              "<NODEMAPPINGLIST>"
              "<NODEMAPPING TARGET=\"/nowhere/X\" CHANNEL=\"test:0:a\"/>"
              "<NODEMAPPING TARGET=\"/control/CROSSFADER\" CHANNEL=\"nosuchsource:0:b\"/>"
              "<NODEMAPPING TARGET=\"/control/HOLD\" CHANNEL=\"test:0:hold\"/>"
              "</NODEMAPPINGLIST></MAPPINGTEMPLATE></MAPPINGTEMPLATELIBRARY>");
    ASSERT_TRUE(MappingTemplateLibrary::Instance()->ImportMappingTemplateFile(Path(Wide(file).c_str())));
    // Applying succeeds although records are dropped: a bad record is passed over and the ones
    // after it are still applied.
    ASSERT_TRUE(MappingTemplateHelper::ApplyByName(L"T"));
    ASSERT_EQ(nodes().GetCount(), 1);
    std::unique_ptr<I_Iterator<NodeMapping>> it(nodes().GetIterator());
    EXPECT_EQ(it->CurrentItem()->GetNodeURL(), L"/control/HOLD");
    EXPECT_EQ(matrix().GetKeyboardTriggerMapping().GetCount(), 1) << "cell 99 is not in the bank";
    EXPECT_EQ(matrix().GetKeyboardMapping(matrix().GetBank(0)->GetCell(2)), L"test:0:k2");
}
} // namespace
