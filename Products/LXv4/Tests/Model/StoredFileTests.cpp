// The files the program keeps, read back: every cell variable through a saved project, one
// committed project per stored version the loader accepts, and a committed mixer-state file.

#include "ModelTestSupport.h"

#include "Model/Persistency/ProjectFile.h"
#include "Model/FourCC.h"
#include "Model/Vocabulary.h"

#include <cmath>

using namespace modeltest;

namespace
{
const std::string kFixtures = std::string(MRV_SOURCE_DIR) + "/Products/LXv4/Tests/Model/Fixtures/";

// One variable of a cell: the control variables come from the vocabulary, so a new one is covered
// the day it is added; the plain values a cell also saves follow.
struct CellVariable
{
    std::wstring name;
    int id = 0;
};

std::vector<CellVariable> AllCellVariables()
{
    std::vector<CellVariable> all;
    const ControlVariableEntry* entries = Vocabulary::ControlVariables();
    for (int i = 0; i < Vocabulary::kControlCount; ++i)
        all.push_back({entries[i].name, entries[i].id});
    all.push_back({L"TEXT", VarID::TEXT});
    all.push_back({L"PRIORITY", VarID::PRIORITY});
    all.push_back({L"LAYERASSIGN", VarID::LAYERASSIGN});
    return all;
}

class CellVariableRoundTrip : public ModelTest, public ::testing::WithParamInterface<CellVariable>
{
protected:
    Project& project() { return *T_Singleton<Project>::Instance(); }
    LXv4::Cell& cell() { return project().GetBankSet(BankSetType_Matrix)->GetBank(3)->GetCell(5); }
};

// A value the variable holds that is not its default and survives its own rules (blend modes are
// stored by name, so one of the modes).
void SetOtherValue(WatchedVariable& v, int id)
{
    if (id == VarID::TEXT)
        v.SetString(L"Caf\u00e9 titles");
    else if (id == VarID::COPYMODE)
        v.SetFloat(PropertyList::CopyModeToFloat(5));
    else if (id == VarID::PRIORITY || id == VarID::LAYERASSIGN)
        v.SetInt(3);
    else if (id == VarID::TIMECODEOFFSET)
        v.SetInt(90061);
    else if (id == VarID::RENDERLAYERIDX)
        v.SetInt(7);
    else
        v.SetFloat(std::fabs(v.GetFloat() - 0.25f) < 1e-6f ? 0.75f : 0.25f);
}

TEST_P(CellVariableRoundTrip, SetSaveLoadGivesTheSameValue)
{
    const CellVariable& variable = GetParam();
    ASSERT_TRUE(project().Init());
    WatchedVariable* v = cell().FindVariable(variable.id);
    ASSERT_NE(v, nullptr);
    const std::wstring before = v->GetString();
    SetOtherValue(*v, variable.id);
    const std::wstring set = v->GetString();
    ASSERT_NE(set, before) << "the test's value is the default";

    const std::wstring file = Wide(home_ + "/roundtrip.lx");
    ASSERT_TRUE(ProjectFile::Save(project(), file));
    T_Singleton<Project>::Reset();
    ASSERT_EQ(ProjectFile::Load(project(), file), ProjectFile::Loaded);
    WatchedVariable* loaded = cell().FindVariable(variable.id);
    ASSERT_NE(loaded, nullptr);
    // A fade in progress belongs to the run, not to the file: it comes back at its start.
    if (variable.id == VarID::FADE)
        EXPECT_EQ(loaded->GetString(), before);
    else
        EXPECT_EQ(loaded->GetString(), set);
}

INSTANTIATE_TEST_SUITE_P(EveryVariable, CellVariableRoundTrip, ::testing::ValuesIn(AllCellVariables()),
                         [](const ::testing::TestParamInfo<CellVariable>& info)
                         { return StringService::Convert(info.param.name); });

class StoredFileTest : public ModelTest
{
protected:
    Project& project() { return *T_Singleton<Project>::Instance(); }
    BankSet& matrix() { return *project().GetBankSet(BankSetType_Matrix); }
    static LayerList& layers() { return *T_Singleton<LayerList>::Instance(); }
};

// Each stored version the loader accepts still loads, with what that version wrote in its own way.
TEST_F(StoredFileTest, OneProjectOfEachStoredVersionLoads)
{
    struct Case
    {
        const char* file;
        int version;
        const wchar_t* bank;
        int cells;
    } cases[] = {
        {"handwritten-unversioned.lx", 1, L"First", 4},
        {"handwritten-v1.lx", 1, L"Club", 6},
        {"handwritten-v2.lx", 2, L"Intro", 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        T_Singleton<Project>::Reset();
        ASSERT_EQ(ProjectFile::Check(Wide(kFixtures + c.file)), ProjectFile::Loaded);
        ASSERT_EQ(ProjectFile::Load(project(), Wide(kFixtures + c.file)), ProjectFile::Loaded);
        EXPECT_EQ(project().GetPatchVersion(), c.version);
        EXPECT_EQ(matrix().GetBank(0)->GetName(), c.bank);
        EXPECT_EQ(matrix().GetBank(0)->GetCellCount(), c.cells);
    }
}

TEST_F(StoredFileTest, VersionOneProjectReadsTheOlderForms)
{
    ASSERT_EQ(ProjectFile::Load(project(), Wide(kFixtures + "handwritten-v1.lx")), ProjectFile::Loaded);
    EXPECT_EQ(project().GetDataMode(), 0);
    EXPECT_TRUE(project().GetMappingOnSelectedLayer());
    EXPECT_EQ(matrix().GetActiveBank(), matrix().GetBank(1));
    Bank& club = *matrix().GetBank(0);
    EXPECT_EQ(club.GetCell(0).FindVariable(VarID::TEXT)->GetString(), L"Strobe");
    // The older float scale: 0.5 was Multiply, 0.9 the last mode of that scale.
    EXPECT_EQ(PropertyList::FloatToCopyMode(club.GetCell(0).FindVariable(VarID::COPYMODE)->GetFloat()), 2);
    EXPECT_EQ(PropertyList::FloatToCopyMode(club.GetCell(1).FindVariable(VarID::COPYMODE)->GetFloat()), 13);
    EXPECT_FLOAT_EQ(club.GetCell(1).FindVariable(VarID::TRANSPARENCY)->GetFloat(), 0.25f);
    EXPECT_EQ(matrix().GetMidiMapping(club.GetCell(1)), L"midi:all:0:note:40");

    // Saved again, it is written as the current version and reads back the same.
    const std::wstring file = Wide(home_ + "/club.lx");
    ASSERT_TRUE(ProjectFile::Save(project(), file));
    T_Singleton<Project>::Reset();
    ASSERT_EQ(ProjectFile::Load(project(), file), ProjectFile::Loaded);
    EXPECT_EQ(project().GetPatchVersion(), Project::GetSoftwarePatchVersion());
    EXPECT_EQ(PropertyList::FloatToCopyMode(
                  matrix().GetBank(0)->GetCell(0).FindVariable(VarID::COPYMODE)->GetFloat()),
              2);
}

TEST_F(StoredFileTest, MixerStateFileRestoresDecksEffectsAndTransitions)
{
    FakeEffect glow{L"Glow", {}};
    FakeEffect wipe{L"Wipe", {}};
    host_->effects.push_back(&glow);
    host_->transitions.push_back(&wipe);
    host_->mode = 1;
    host_->groupActive[PropertyGroup_Effect] = false;
    host_->groupActive[PropertyGroup_Position] = false;
    T_Singleton<MasterControl>::Instance()->Init();
    ASSERT_TRUE(MixerStateFile::Restore(Wide(kFixtures + "mixer-state.xml")));

    EXPECT_EQ(layers().GetLayer(0).GetDeck(), DeckSelector_A);
    EXPECT_EQ(layers().GetLayer(1).GetDeck(), DeckSelector_B);
    EXPECT_EQ(layers().GetLayer(2).GetDeck(), DeckSelector_Master);
    TQOutput& first = layers().GetLayer(0).GetTQOutput();
    EXPECT_FLOAT_EQ(first.FindVariable(VarID::OXFD)->GetFloat(), 0.25f);
    ASSERT_NE(first.GetSlot(0), nullptr);
    EXPECT_EQ(first.GetSlot(0)->GetTransition(), AsTransition(wipe));
    EXPECT_FLOAT_EQ(first.GetSlot(0)->GetParameter(3), 0.4f);

    Layer& third = layers().GetLayer(2);
    EXPECT_EQ(third.GetEffect(), AsEffect(glow));
    EXPECT_TRUE(third.IsRunning()); // started again with its effect
    EXPECT_FLOAT_EQ(third.FindVariable(VarID::POSITIONX)->GetFloat(), 0.25f);
    EXPECT_FALSE(layers().GetLayer(3).IsRunning());
    EXPECT_EQ(T_Singleton<MasterControl>::Instance()->GetCrossFaderTransSelection(), 1);
}
} // namespace
