// The output presets dialog with real windows over a render-layer table of two mapping zones: name
// checks, the fixed layers, new, duplicate, rename, delete, ticks reaching "Outputs.xml", and a
// table that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/textdlg.h>
#include <wx/xrc/xmlres.h>

#include "Framework/Trace.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"
#include "DialogTestSupport.h"
#include "Testing/ToolkitGuiTest.h"
#include "TwoZoneLink.h"
#include "UI/OutputEditionDialog.h"

namespace
{
using dialogtest::kResourceFile;

// Each test gets a fresh dialog, layer manager and temporary folder, while the toolkit is started
// once for the whole suite. Calls on the dialog change the layers held by the service, and the
// tests then compare three views of them: the controls, the service's list and the file on disk.
class OutputPresetsTest : public dialogtest::DialogGuiTest
{
protected:
    static void SetUpTestSuite() { StartDialogToolkit("OutputPresetsTests"); }
    static void TearDownTestSuite() { StopToolkit(); }

    void SetUp() override
    {
        ToolkitGuiTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it must be tested for here.
        // The pointers then stay null and the folder name empty, which TearDown allows for.
        if (IsSkipped())
            return;
        folder_ = MakeTemporaryFolder("morvane-outputs");
        std::filesystem::create_directories(folder_ + "/Tessaplanar");
        // These two are installed only when absent and TearDown leaves them in place, so later
        // tests in the process reuse them. The trace below is new for each test, so one test's
        // messages cannot satisfy another's check.
        if (StringService::Instance() == nullptr)
            StringService::Install(new OSXStringService());
        if (SysFileSystem::Instance() == nullptr)
            SysFileSystem::Install(new WXWSysFileSystem());
        trace_ = new CapturingTrace;
        Trace::Install(trace_);
        ASSERT_TRUE(manager_.Init(&walls_, &walls_));
        service_ = RenderLayerManagerService::Instance();
        service_->SetFolders(std::filesystem::path(folder_ + "/").wstring());
        ASSERT_TRUE(service_->Init(&manager_));
        manager_.integrationServiceUpdate(1);
        ASSERT_TRUE(wxXmlResource::Get()->Load(kResourceFile));
        dialog_ = new ZelOutputEditionDialog;
        // LoadDialog fills the object already constructed instead of making one, so it has to run
        // before Init and before any control is looked up.
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(dialog_, nullptr, wxS("ID_OUTPUT_DIALOG")));
        ASSERT_TRUE(dialog_->Init());
        dialog_->Update();
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp has stopped at a failed ASSERT, so the dialog and the
        // service may not exist yet.
        if (dialog_)
        {
            dialog_->Close();
            dialog_->Destroy();
        }
        if (service_)
        {
            service_->Destroy();
            T_Singleton<RenderLayerManagerService>::Reset();
        }
        manager_.Destroy();
        Trace::Install(nullptr);
        // With an error code remove_all does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }

    template <class T> T* Control(const char* name) { return XRCCTRL(*dialog_, name, T); }
    wxChoice* Presets() { return Control<wxChoice>("ID_OUTPUT_PRESET_LIST"); }
    wxCheckListBox* Surfaces() { return Control<wxCheckListBox>("ID_SURFACE_LIST"); }
    std::wstring SelectedName() { return Presets()->GetStringSelection().ToStdWstring(); }
    // The choice's row doubles as the preset's index. Something must be selected: wxNOT_FOUND is
    // -1 and would turn into a huge unsigned index.
    RenderLayer* Selected() { return dialog_->GetPresetAt(static_cast<unsigned>(Presets()->GetSelection())); }
    std::string OutputsFile()
    {
        // The table is UTF-16 (little-endian, with its mark); the tests' names are ASCII.
        std::ifstream in(std::filesystem::path(service_->GetFilePath()), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        // Starting at 2 skips the mark, and each step keeps the low byte of a pair: FF FE 3C 00 53
        // 00 gives "<S". A missing or empty file gives an empty string, so a check that a name is
        // absent proves something only beside one that finds text.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += bytes[i];
        return text;
    }
    void SelectByName(const std::wstring& name)
    {
        // The search respects case, since names differing only in case are separate presets. A
        // failed ASSERT here leaves just this helper, and the calling test carries on.
        const int row = Presets()->FindString(wxString(name), true);
        ASSERT_NE(row, wxNOT_FOUND) << "no row " << wxString(name);
        dialog_->SelectPreset(static_cast<unsigned>(row));
    }

    // The manager is given this object's address, so it is declared first and therefore destroyed
    // after the manager.
    TwoZoneLink walls_;
    RenderLayerManager manager_;
    RenderLayerManagerService* service_ = nullptr;
    ZelOutputEditionDialog* dialog_ = nullptr;
    CapturingTrace* trace_ = nullptr;
    std::string folder_;
};

TEST_F(OutputPresetsTest, OpeningShowsAllOutputsFirstWithItsSurfacesTickedButNothingToEdit)
{
    ASSERT_GE(Presets()->GetCount(), 1u);
    EXPECT_EQ(Presets()->GetSelection(), 0);
    EXPECT_EQ(SelectedName(), L"All Outputs");
    ASSERT_EQ(Surfaces()->GetCount(), 2u);
    EXPECT_EQ(Surfaces()->GetString(0), wxS("Left wall"));
    EXPECT_TRUE(Surfaces()->IsChecked(0) && Surfaces()->IsChecked(1)) << "shown as they are";
    EXPECT_FALSE(Control<wxButton>("ID_RENAME_OUTPUT_PRESET")->IsEnabled());
    EXPECT_FALSE(Control<wxButton>("ID_DELETE_OUTPUT_PRESET")->IsEnabled());
    EXPECT_FALSE(Surfaces()->IsEnabled());
    EXPECT_TRUE(Control<wxButton>("ID_NEW_OUTPUT_PRESET")->IsEnabled());
    // Calling the methods directly bypasses the disabled buttons, so this shows that the methods
    // themselves refuse.
    EXPECT_FALSE(dialog_->RenamePreset(L"Everything")) << "a fixed layer keeps its name";
    EXPECT_FALSE(dialog_->DeletePreset());
    EXPECT_EQ(SelectedName(), L"All Outputs");

    for (uint32_t id : {RLID_AllOutputs, RLID_VospaNet, RLID_Diodrix})
    {
        auto* fixed = new RenderLayer(id);
        fixed->InitMirrored(L"fixed");
        EXPECT_FALSE(ZelOutputEditionDialog::IsEditable(*fixed)) << id;
        // Layers are reference counted, so the test lets go of its own with Release, not delete.
        fixed->Release();
    }
    auto* zoneLayer = new RenderLayer(12);
    EXPECT_FALSE(ZelOutputEditionDialog::IsEditable(*zoneLayer)) << "a zone's own layer is no preset";
    zoneLayer->Release();
}

TEST_F(OutputPresetsTest, ANameIsTakenByAnyLayerExactlyAndAFreshIdentifierAvoidsEveryIdInUse)
{
    ASSERT_TRUE(dialog_->NewPreset(L"Stage"));
    // Names are compared as they stand, with no case folding or trimming: with "Stage" taken, both
    // "stage" and "Stage " are still free.
    const struct
    {
        const wchar_t* name;
        bool available;
    } cases[] = {
        {L"All Outputs", false}, {L"Left wall", false}, {L"Stage", false},
        {L"stage", true},        {L"Stage ", true},     {L"all outputs", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialog_->IsPresetNameAvailable(c.name), c.available) << wxString(c.name);

    RenderLayerList* list = service_->GetList();
    for (int i = 0; i < 20000; ++i)
    {
        // Nothing is added to the list in this loop, so two draws may be equal. What must hold is
        // that an identifier lies outside the fixed range, both ends included, and belongs to
        // neither a layer nor a zone.
        const uint32_t id = service_->GenerateUniqueIdentifier();
        ASSERT_TRUE(id < RLID_AllOutputs || id > RLID_Diodrix) << id;
        ASSERT_FALSE(list->layers.count(id) || list->zones.count(id)) << id;
    }
}

TEST_F(OutputPresetsTest, APresetMadeWithTheNewButtonIsSelectedAndItsTicksReachTheOutputsFile)
{
    // The name prompt is answered once it is up, as the performer would.
    dialog_->CallAfter(
        []
        {
            // The prompt is created inside the button's handler, so the test has no pointer to it
            // and searches the top-level windows. This call has to be queued before the click,
            // because ProcessEvent does not return until the modal prompt has ended.
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* prompt = dynamic_cast<wxTextEntryDialog*>(window); prompt && prompt->IsModal())
                {
                    prompt->SetValue(wxS("Stage"));
                    prompt->EndModal(wxID_OK);
                }
        });
    wxCommandEvent click(wxEVT_BUTTON, XRCID("ID_NEW_OUTPUT_PRESET"));
    click.SetEventObject(Control<wxButton>("ID_NEW_OUTPUT_PRESET"));
    dialog_->GetEventHandler()->ProcessEvent(click);

    ASSERT_EQ(SelectedName(), L"Stage");
    EXPECT_FALSE(Surfaces()->IsChecked(0) || Surfaces()->IsChecked(1)) << "a new preset has no surface";
    EXPECT_TRUE(Control<wxButton>("ID_RENAME_OUTPUT_PRESET")->IsEnabled());
    EXPECT_TRUE(Surfaces()->IsEnabled());
    EXPECT_NE(OutputsFile().find("name=\"Stage\""), std::string::npos) << OutputsFile();
    EXPECT_FALSE(trace_->Contains(L"could not be saved"));

    const int32_t before = service_->GetList()->changeCount;
    // Check called from code sends no event, so the tick is announced by hand below, with the row
    // in the event's integer.
    Surfaces()->Check(1, true);
    wxCommandEvent tick(wxEVT_CHECKLISTBOX, XRCID("ID_SURFACE_LIST"));
    tick.SetInt(1);
    tick.SetEventObject(Surfaces());
    dialog_->GetEventHandler()->ProcessEvent(tick);
    EXPECT_GT(service_->GetList()->changeCount, before) << "the engine sees the change";
    const std::string file = OutputsFile();
    const auto group = file.find("name=\"Stage\"");
    ASSERT_NE(group, std::string::npos);
    // The search starts at the preset's own entry so that surfaces listed under earlier layers do
    // not count. Row 1 is the surface with udid 11, and the unticked row 0 is udid 10.
    EXPECT_NE(file.find("<Surface udid=\"11\"", group), std::string::npos) << file;
    EXPECT_EQ(file.find("<Surface udid=\"10\"", group), std::string::npos) << file;

    dialog_->Close();
    dialog_->Update();
    SelectByName(L"Stage");
    EXPECT_FALSE(Surfaces()->IsChecked(0));
    EXPECT_TRUE(Surfaces()->IsChecked(1)) << "still ticked on reopening";
}

TEST_F(OutputPresetsTest, ADuplicateSharesTheZonesOfItsSourceButUntickingOneLeavesTheOther)
{
    ASSERT_TRUE(dialog_->NewPreset(L"Front"));
    dialog_->CheckSurface(0, true);
    dialog_->CheckSurface(1, true);
    // Taken before duplicating, because the selection then moves to the copy.
    RenderLayer* source = Selected();
    ASSERT_TRUE(dialog_->DuplicatePreset(L"Back"));
    EXPECT_EQ(SelectedName(), L"Back");
    RenderLayer* copy = Selected();
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->GetZones(), source->GetZones()) << "the very same zone objects";
    EXPECT_TRUE(Surfaces()->IsChecked(0) && Surfaces()->IsChecked(1));

    // This acts on the selected preset, the copy. The zones are shared but each preset has its own
    // list of them, so the copy drops to 1 and the source stays at 2.
    dialog_->CheckSurface(0, false);
    EXPECT_EQ(copy->GetZones().size(), 1u);
    EXPECT_EQ(source->GetZones().size(), 2u) << "the source keeps its surfaces";
    SelectByName(L"Front");
    EXPECT_TRUE(Surfaces()->IsChecked(0) && Surfaces()->IsChecked(1));
}

TEST_F(OutputPresetsTest, RenameKeepsTheRowAndDeleteSelectsTheFirstRow)
{
    ASSERT_TRUE(dialog_->NewPreset(L"One"));
    ASSERT_TRUE(dialog_->NewPreset(L"Two"));
    SelectByName(L"Two");
    const int row = Presets()->GetSelection();
    ASSERT_TRUE(dialog_->RenamePreset(L"Second"));
    EXPECT_EQ(Presets()->GetSelection(), row);
    EXPECT_EQ(SelectedName(), L"Second");
    EXPECT_NE(OutputsFile().find("name=\"Second\""), std::string::npos);

    const unsigned rows = Presets()->GetCount();
    ASSERT_TRUE(dialog_->DeletePreset());
    EXPECT_EQ(Presets()->GetSelection(), 0);
    EXPECT_EQ(Presets()->GetCount(), rows - 1);
    EXPECT_EQ(Presets()->FindString(wxS("Second"), true), wxNOT_FOUND);
    EXPECT_TRUE(dialog_->IsPresetNameAvailable(L"Second"));
    const std::string file = OutputsFile();
    EXPECT_EQ(file.find("name=\"Second\""), std::string::npos) << file;
    // The remaining preset shows that the file was really written and read, so the missing name
    // above is not just the result of an empty string.
    EXPECT_NE(file.find("name=\"One\""), std::string::npos) << file;
}

TEST_F(OutputPresetsTest, ATableThatCannotBeWrittenIsReportedAndThePresetStaysInMemory)
{
    // A file where the folder should be: nothing can be written under it.
    const std::string blocker = folder_ + "/blocked";
    // The temporary stream closes at the end of this statement, so the file exists before the
    // service is pointed at it.
    std::ofstream(blocker) << "x";
    service_->SetFolders(std::filesystem::path(blocker + "/").wstring());
    // NewPreset still succeeds when saving fails; the failure shows only in the trace.
    ASSERT_TRUE(dialog_->NewPreset(L"Stage"));
    EXPECT_TRUE(trace_->Contains(L"Error: the output presets could not be saved")) << "reported";
    EXPECT_EQ(SelectedName(), L"Stage");
    EXPECT_FALSE(dialog_->IsPresetNameAvailable(L"Stage"));
}
} // namespace
