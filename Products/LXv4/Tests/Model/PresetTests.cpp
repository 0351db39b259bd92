/*
 * Checks how position and mixing presets get from an XML file into their two managers and back out
 * again. Each test writes a small file into the test home, loads it with Presets::LoadFile and
 * compares the lists the managers then hold. A load appends to what is already there, and the
 * managers are singletons, so they are reset after each test and also before a saved file is read
 * back.
 */
#include "ModelTestSupport.h"

#include "Framework/ZelResourcesService.h"
#include "Model/PresetManagers.h"

#include <cstdlib>

namespace
{
using modeltest::ModelTest;

class PresetTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The service may already be running, so it is booted only when there is none. The flag
        // records that, and TearDown uninstalls the service only if this fixture started it.
        if (!ZelResourcesService::Instance())
        {
            ZelResourcesService::Boot();
            bootedResources_ = true;
        }
    }
    // Runs in the reverse order of SetUp: the preset managers go first, then the resources
    // service, and the base fixture last.
    void TearDown() override
    {
        T_Singleton<PositionPresetManager>::Reset();
        T_Singleton<MixingPresetManager>::Reset();
        if (bootedResources_)
            ZelResourcesService::Uninstall();
        ModelTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = home_ + "/" + name;
        WriteFile(path, text);
        return path;
    }
    // The list of pointers is copied on return, so a copy taken earlier does not show presets
    // loaded later; call this again after a load.
    static std::vector<PositionPreset*> positions()
    {
        return PositionPresetManager::Instance()->GetPresets();
    }
    static std::vector<MixingPreset*> mixings() { return MixingPresetManager::Instance()->GetPresets(); }

    bool bootedResources_ = false;
};

TEST_F(PresetTest, ReadsBothListsWithDefaultsForWhatIsMissing)
{
    const std::string file = Write("presets.xml", R"(<Presets>
  <PositionPresets>
    <PositionPreset name="Centre"/>
    <PositionPreset name="Left" posX="0.25" sizeX="0.5" posY="abc" posZ="nan"/>
  </PositionPresets>
  <MixingPresets>
    <MixingPreset name="Add" copyMode="3" red="0.5"/>
    <MixingPreset name="Masked" maskingMode="2" maskCenter="0.4" maskWidth="0.6" maskSmooth="0.3" green="0" blue="0.75" copyMode="x"/>
  </MixingPresets>
</Presets>)");
    ASSERT_TRUE(Presets::LoadFile(Wide(file).c_str()));
    ASSERT_EQ(positions().size(), 2u);
    // The temporary vector is gone after this statement, but the reference is to the preset
    // itself, which the manager still holds.
    const PositionPreset& centre = *positions()[0];
    EXPECT_EQ(centre.name, L"Centre");
    // A preset with nothing but a name gets 0.5 for each position and 1 for both sizes.
    EXPECT_FLOAT_EQ(centre.positionX, 0.5f);
    EXPECT_FLOAT_EQ(centre.positionY, 0.5f);
    EXPECT_FLOAT_EQ(centre.positionZ, 0.5f);
    EXPECT_FLOAT_EQ(centre.sizeX, 1.0f);
    EXPECT_FLOAT_EQ(centre.sizeY, 1.0f);
    const PositionPreset& left = *positions()[1];
    EXPECT_FLOAT_EQ(left.positionX, 0.25f);
    EXPECT_FLOAT_EQ(left.sizeX, 0.5f);
    EXPECT_FLOAT_EQ(left.positionY, 0.5f) << "not a number: the default stays";
    EXPECT_FLOAT_EQ(left.positionZ, 0.5f) << "not finite: the default stays";

    ASSERT_EQ(mixings().size(), 2u);
    const MixingPreset& add = *mixings()[0];
    EXPECT_EQ(add.copyMode, 3);
    EXPECT_FLOAT_EQ(add.red, 0.5f);
    EXPECT_EQ(add.maskingMode, 0);
    EXPECT_FLOAT_EQ(add.maskCenter, 0.0f);
    EXPECT_FLOAT_EQ(add.maskWidth, 0.2f);
    EXPECT_FLOAT_EQ(add.maskSmooth, 0.1f);
    EXPECT_FLOAT_EQ(add.green, 1.0f);
    EXPECT_FLOAT_EQ(add.blue, 1.0f);
    const MixingPreset& masked = *mixings()[1];
    // The text x is no number, so copyMode is 0 here, while the other attributes of the same
    // element are still read.
    EXPECT_EQ(masked.copyMode, 0);
    EXPECT_EQ(masked.maskingMode, 2);
    EXPECT_FLOAT_EQ(masked.maskSmooth, 0.3f);
    // A written 0 has to be kept; it must not be confused with a missing attribute, for which
    // green would be 1.
    EXPECT_FLOAT_EQ(masked.green, 0.0f);
    EXPECT_FLOAT_EQ(masked.blue, 0.75f);
}

TEST_F(PresetTest, APresetWithoutANameEndsItsListOnlyAndAnOverLongNameIsRefused)
{
    // The raw string is closed and opened again to insert a name of 1100 characters, which is over
    // the limit of 1023 that the log line states.
    const std::string file =
        Write("presets.xml", R"(<Presets>
  <PositionPresets>
    <PositionPreset name="A"/><PositionPreset posX="0.1"/><PositionPreset name="C"/>
  </PositionPresets>
  <MixingPresets><MixingPreset name="M1"/><MixingPreset name=")" +
                                 std::string(1100, 'n') + R"("/><Other name="M2"/></MixingPresets>
</Presets>)");
    ASSERT_TRUE(Presets::LoadFile(Wide(file).c_str()));
    // Reading the position list stops at the element without a name, so C is lost although it is
    // valid. The mixing list is still read after that.
    ASSERT_EQ(positions().size(), 1u);
    EXPECT_EQ(positions()[0]->name, L"A");
    // The over-long name costs only its own element: M1 and M2 stay, and M2 comes from an element
    // called Other.
    ASSERT_EQ(mixings().size(), 2u) << "the elements after the first preset count whatever their name";
    EXPECT_EQ(mixings()[1]->name, L"M2");
    EXPECT_TRUE(trace_->Contains(L"A preset without a name"));
    EXPECT_TRUE(trace_->Contains(L"its name is longer than 1023 characters"));
}

// The built-in presets come first, the user's follow; a user file that is not a presets file adds
// nothing and takes nothing away.
TEST_F(PresetTest, UserPresetsFollowTheBuiltInOnesAndABadFileAddsNothing)
{
    const std::string builtIn =
        Write("res-presets.xml", R"(<Presets><PositionPresets><PositionPreset name="Full"/></PositionPresets>
        <MixingPresets><MixingPreset name="Normal"/></MixingPresets></Presets>)");
    const std::string user = Write("user-presets.xml", R"(<Presets><PositionPresets>
        <PositionPreset name="Mine" posX="0.1"/></PositionPresets></Presets>)");
    const std::string other = Write("other.xml", R"(<NotPresets><PositionPresets>
        <PositionPreset name="Never"/></PositionPresets></NotPresets>)");
    const std::string broken = Write("broken.xml", "<Presets><PositionPresets>");
    ASSERT_TRUE(Presets::LoadFile(Wide(builtIn).c_str()));
    // The user file has no MixingPresets element. The load succeeds all the same, and the mixing
    // list keeps its single built-in entry.
    EXPECT_TRUE(Presets::LoadFile(Wide(user).c_str()));
    // Three different failures follow: a wrong root element, XML with tags left open, and a file
    // that does not exist. Each returns false, and the lists checked below hold only what the two
    // good files brought.
    EXPECT_FALSE(Presets::LoadFile(Wide(other).c_str()));
    EXPECT_FALSE(Presets::LoadFile(Wide(broken).c_str()));
    EXPECT_FALSE(Presets::LoadFile(Wide(home_ + "/missing.xml").c_str()));
    ASSERT_EQ(positions().size(), 2u);
    EXPECT_EQ(positions()[0]->name, L"Full");
    EXPECT_EQ(positions()[1]->name, L"Mine");
    ASSERT_EQ(mixings().size(), 1u);
}

TEST_F(PresetTest, SavedPresetsReadBackTheSame)
{
    // The values are the name, the three positions and the two sizes, in that order. The name
    // contains quotes, an ampersand and angle brackets, which the writer has to escape for the
    // attribute to stay readable.
    auto* p = new PositionPreset{L"Top \"Left\" & <more>", 0.25f, 0.125f, 0.75f, 0.5f, 0.375f};
    PositionPresetManager::Instance()->Insert(p);
    // A preset that was never given a name comes back as undefined. An element without a name
    // would end the list when the file is read again.
    PositionPresetManager::Instance()->Insert(new PositionPreset());
    MixingPresetManager::Instance()->Insert(
        new MixingPreset{L"Tint", 9, 3, 0.5f, 0.25f, 0.125f, 0.1f, 0.2f, 0.3f});
    const std::string file = home_ + "/saved-presets.xml";
    ASSERT_TRUE(Presets::SaveFile(Wide(file)));
    // An independent parser reads the file too, so a writer and reader that share the same mistake
    // do not pass.
    EXPECT_EQ(Run("xmllint --noout '" + file + "'"), 0);

    // Since a load appends, the presets inserted above would otherwise stay at the front, and the
    // checks would look at them instead of the ones read back.
    T_Singleton<PositionPresetManager>::Reset();
    T_Singleton<MixingPresetManager>::Reset();
    ASSERT_TRUE(Presets::LoadFile(Wide(file).c_str()));
    ASSERT_EQ(positions().size(), 2u);
    const PositionPreset& read = *positions()[0];
    EXPECT_EQ(read.name, L"Top \"Left\" & <more>");
    EXPECT_FLOAT_EQ(read.positionX, 0.25f);
    EXPECT_FLOAT_EQ(read.positionY, 0.125f);
    EXPECT_FLOAT_EQ(read.positionZ, 0.75f);
    EXPECT_FLOAT_EQ(read.sizeX, 0.5f);
    EXPECT_FLOAT_EQ(read.sizeY, 0.375f);
    EXPECT_EQ(positions()[1]->name, L"undefined");
    ASSERT_EQ(mixings().size(), 1u);
    const MixingPreset& m = *mixings()[0];
    EXPECT_EQ(m.name, L"Tint");
    EXPECT_EQ(m.copyMode, 9);
    EXPECT_EQ(m.maskingMode, 3);
    EXPECT_FLOAT_EQ(m.maskCenter, 0.5f);
    EXPECT_FLOAT_EQ(m.maskWidth, 0.25f);
    EXPECT_FLOAT_EQ(m.maskSmooth, 0.125f);
    EXPECT_FLOAT_EQ(m.red, 0.1f);
    EXPECT_FLOAT_EQ(m.green, 0.2f);
    EXPECT_FLOAT_EQ(m.blue, 0.3f);
}

// The presets the program ships parse and fill both lists.
TEST_F(PresetTest, TheShippedPresetsLoad)
{
    // Reads the file from the source tree whose path the build passes in. The counts are lower
    // limits, so adding presets does not break the test, but the first position preset has to keep
    // its name and place.
    const std::string file = std::string(MRV_SOURCE_DIR) + "/Products/LXv4/Sources/UI/Resources/presets.xml";
    ASSERT_TRUE(Presets::LoadFile(Wide(file).c_str()));
    EXPECT_GE(positions().size(), 2u);
    EXPECT_GE(mixings().size(), 2u);
    EXPECT_EQ(positions()[0]->name, L"Full Screen");
}
} // namespace
