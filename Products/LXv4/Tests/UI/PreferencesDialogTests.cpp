// The preferences dialog with real windows, run modally as the window runs it: the custom size
// shown for a size no monitor offers and corrected by OK, Reset then Cancel, the keystone editor
// writing the master variables, purging and preview quality stored, and the statistics labels.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Feedback/FeedbackManager.h"
#include "DialogTestSupport.h"
#include "Framework/SetupData.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/FourCC.h"
#include "Model/MasterControl.h"
#include "Model/Preferences.h"
#include "Services/MidiDevice.h"
#include "Services/MidiService.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"
#include "UI/PreferencesDialog.h"
#include "UIBase/Widgets/ZelKeystoneControl.h"

namespace
{
const int kKeystone[8] = {MakeFourCC("TOLX"), MakeFourCC("TOLY"), MakeFourCC("TORX"), MakeFourCC("TORY"),
                          MakeFourCC("BOLX"), MakeFourCC("BOLY"), MakeFourCC("BORX"), MakeFourCC("BORY")};

// A MIDI input as the ALSA sequencer layer gives one: running once it opened.
class PreferencesMidiInput : public MidiDevice
{
public:
    PreferencesMidiInput(const wchar_t* name, bool opens) : MidiDevice(name), opens_(opens) {}
    bool Init() override { return true; }
    void Close() override {}
    bool Start() override { return running_ = opens_; }
    void Stop() override { running_ = false; }

private:
    bool opens_;
};

class PreferencesDialogTest : public dialogtest::DialogGuiTest
{
protected:
    static void SetUpTestSuite() { StartDialogToolkit("PreferencesDialogTests"); }
    static void TearDownTestSuite() { StopToolkit(); }

    void SetUp() override
    {
        ToolkitGuiTest::SetUp();
        if (IsSkipped())
            return;
        home_ = MakeTemporaryFolder("morvane-prefs-dialog");
        if (StringService::Instance() == nullptr)
            StringService::Install(new OSXStringService());
        if (SysFileSystem::Instance() == nullptr)
            SysFileSystem::Install(new WXWSysFileSystem());
        Path::SetAlias(L"prefs", StringService::Convert(home_).c_str());
        trace_ = new CapturingTrace;
        Trace::Install(trace_);
        ASSERT_TRUE(wxXmlResource::Get()->Load(dialogtest::kResourceFile));
        T_Singleton<Preferences>::Reset();
        // The master section's variables, which soft edge and keystone drive.
        if (!MasterControl::Instance()->FindVariable(MakeFourCC("SEWD")))
        {
            ASSERT_TRUE(MasterControl::Instance()->Init());
        }
    }
    void TearDown() override
    {
        // OK restarts the controller feedback, which then observes the master's and the layers'
        // variables: a later test that frees them, or the end of the program, found it still there.
        T_Singleton<FeedbackManager>::Shutdown();
        T_Singleton<Preferences>::Reset();
        Trace::Install(nullptr);
        std::error_code ignored;
        if (!home_.empty())
            std::filesystem::remove_all(home_, ignored);
    }

    // Runs the dialog over the stored preferences modally; `steps` runs inside the modal loop and
    // ends it through the dialog's own handlers. The result of the modal run.
    int run(const std::function<void(PreferencesDialog&)>& steps)
    {
        auto* dialog = new PreferencesDialog();
        EXPECT_TRUE(wxXmlResource::Get()->LoadDialog(dialog, nullptr, wxS("ID_PREFERENCES")));
        dialog->Init();
        dialog->CallAfter(
            [dialog, &steps]
            {
                steps(*dialog);
                if (dialog->IsModal())
                {
                    ADD_FAILURE() << "the steps left the dialog open";
                    dialog->EndModal(wxID_ABORT);
                }
            });
        const int answer = dialog->ShowModal();
        dialog->Destroy();
        return answer;
    }
    template <class T> static T* control(wxWindow& dialog, const char* id)
    {
        return dynamic_cast<T*>(dialog.FindWindow(wxXmlResource::GetXRCID(id)));
    }
    static float master(int id) { return MasterControl::Instance()->FindVariable(id)->GetFloat(); }
    static void press(PreferencesDialog& dialog, void (PreferencesDialog::*handler)(wxCommandEvent&))
    {
        wxCommandEvent event(wxEVT_BUTTON);
        (dialog.*handler)(event);
    }

    std::string home_;
    CapturingTrace* trace_ = nullptr;
};
} // namespace

// No monitor offers the stored size: the custom box shows it. Not a number and 5 are corrected to
// 64 and 8 by the first OK, which leaves the dialog open; the second stores them.
TEST_F(PreferencesDialogTest, CustomSizeIsShownCorrectedAndStoredOnTheSecondOK)
{
    PreferenceParams params;
    params.fullScreenWidth = 1000;
    params.fullScreenHeight = 700;
    Preferences::Instance()->SetParams(params);
    const int answer = run(
        [&](PreferencesDialog& dialog)
        {
            auto* custom = control<wxCheckBox>(dialog, "ID_PREFS_CUSTOMRES");
            auto* width = control<wxTextCtrl>(dialog, "ID_PREFS_CUSTOMWIDTH");
            auto* height = control<wxTextCtrl>(dialog, "ID_PREFS_CUSTOMHEIGHT");
            ASSERT_TRUE(custom && width && height);
            EXPECT_TRUE(custom->GetValue());
            EXPECT_EQ(width->GetValue(), wxS("1000"));
            EXPECT_EQ(height->GetValue(), wxS("700"));
            EXPECT_TRUE(width->IsEnabled());
            width->ChangeValue(wxS("wide"));
            height->ChangeValue(wxS("5"));
            press(dialog, &PreferencesDialog::onOK);
            EXPECT_TRUE(dialog.IsModal()) << "the corrected entries are shown first";
            EXPECT_EQ(width->GetValue(), wxS("64"));
            EXPECT_EQ(height->GetValue(), wxS("8"));
            EXPECT_EQ(Preferences::Instance()->GetFullScreenWidth(), 1000) << "nothing stored yet";
            press(dialog, &PreferencesDialog::onOK);
        });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(Preferences::Instance()->GetFullScreenWidth(), 64);
    EXPECT_EQ(Preferences::Instance()->GetFullScreenHeight(), 8);
    EXPECT_TRUE(std::filesystem::exists(home_ + "/Morvane_preferences.xml"));
}

// Reset shows the defaults and puts the default keystone on the output at once, but leaves the soft
// edge as the output has it; Cancel then brings back the stored keystone and nothing else.
TEST_F(PreferencesDialogTest, ResetThenCancelRestoresTheKeystoneOnly)
{
    PreferenceParams params;
    for (int i = 0; i < 8; ++i)
        params.keystone[i] = 0.1f * static_cast<float>(i + 1);
    params.softEdgeWidth = 0.6f;
    Preferences::Instance()->SetParams(params);
    MasterControl::Instance()->FindVariable(MakeFourCC("SEWD"))->SetFloat(0.6f);
    const int answer = run(
        [&](PreferencesDialog& dialog)
        {
            EXPECT_FLOAT_EQ(master(kKeystone[3]), 0.4f) << "the stored keystone is on the output";
            press(dialog, &PreferencesDialog::onResetPreferences);
            for (int id : kKeystone)
                EXPECT_FLOAT_EQ(master(id), 0.0f);
            EXPECT_FLOAT_EQ(master(MakeFourCC("SEWD")), 0.6f) << "the soft edge moves only with its slider";
            press(dialog, &PreferencesDialog::onCancel);
        });
    EXPECT_EQ(answer, wxID_CANCEL);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(master(kKeystone[i]), 0.1f * static_cast<float>(i + 1)) << i;
    EXPECT_FLOAT_EQ(master(MakeFourCC("SEWD")), 0.6f);
    EXPECT_FLOAT_EQ(Preferences::Instance()->GetParams().keystone[0], 0.1f);
}

// Dragging the editor's top-right corner to x 0.75 sets KEYSTONEX2 to 0.5 at once, and OK stores it.
TEST_F(PreferencesDialogTest, KeystoneEditorWritesTheMasterVariablesAndOKStoresThem)
{
    Preferences::Instance()->SetParams(PreferenceParams());
    bool engineRestart = false;
    const int answer = run(
        [&](PreferencesDialog& dialog)
        {
            auto* editor = control<ZelKeystoneControl>(dialog, "ID_KEYSTONE");
            ASSERT_NE(editor, nullptr);
            editor->SetTopRight(GPU::Vector2DF(0.75f, 0.0f));
            wxScrollEvent moved(wxEVT_SCROLL_THUMBTRACK, editor->GetId());
            moved.SetEventObject(editor);
            editor->GetEventHandler()->ProcessEvent(moved);
            EXPECT_FLOAT_EQ(master(kKeystone[2]), 0.5f);
            EXPECT_FLOAT_EQ(master(kKeystone[0]), 0.0f);
            press(dialog, &PreferencesDialog::onOK);
            engineRestart = dialog.IsEngineRestartNeeded();
        });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_TRUE(engineRestart);
    EXPECT_FLOAT_EQ(Preferences::Instance()->GetParams().keystone[2], 0.5f);
}

// A purge timer of -1 shows an unchecked box over 15, which checking stores; a preview quality of 0.5
// is shown as 1 on the hidden slider and stored as 1/3.
TEST_F(PreferencesDialogTest, PurgeAndPreviewQualityAreShownAndStoredAsTheirControls)
{
    PreferenceParams params;
    params.autoPurgeTimer = -1;
    params.autoPurgeMemory = 0;
    params.previewQuality = 0.5f;
    Preferences::Instance()->SetParams(params);
    bool engineRestart = false, programRestart = true;
    const int answer = run(
        [&](PreferencesDialog& dialog)
        {
            auto* box = control<wxCheckBox>(dialog, "ID_PREFS_PURGE_TIMER_ENABLE");
            auto* spin = control<wxSpinCtrl>(dialog, "ID_PREFS_PURGE_TIMER");
            auto* memoryBox = control<wxCheckBox>(dialog, "ID_PREFS_PURGE_MEMORY_ENABLE");
            auto* memory = control<wxSpinCtrl>(dialog, "ID_PREFS_PURGE_MEMORY");
            auto* quality = control<wxSlider>(dialog, "ID_PREFS_PREVIEW_Q");
            ASSERT_TRUE(box && spin && memoryBox && memory && quality);
            EXPECT_FALSE(box->GetValue());
            EXPECT_EQ(spin->GetValue(), 15);
            EXPECT_FALSE(memoryBox->GetValue());
            EXPECT_EQ(memory->GetValue(), 30);
            EXPECT_EQ(quality->GetValue(), 1);
            EXPECT_FALSE(quality->IsShown());
            EXPECT_FALSE(quality->IsEnabled());
            box->SetValue(true);
            press(dialog, &PreferencesDialog::onOK);
            engineRestart = dialog.IsEngineRestartNeeded();
            programRestart = dialog.IsApplicationRestartNeeded();
        });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(Preferences::Instance()->GetAutoPurgeTimer(), 15);
    EXPECT_EQ(Preferences::Instance()->GetAutoPurgeMemory(), -1);
    EXPECT_FLOAT_EQ(Preferences::Instance()->GetPreviewQuality(), 1.0f / 3.0f);
    EXPECT_TRUE(engineRestart);
    EXPECT_FALSE(programRestart);
}

// The layer preview style's choice shows the stored style by name and OK stores the one chosen.
TEST_F(PreferencesDialogTest, TheLayerPreviewStyleChoiceShowsAndStoresTheStyle)
{
    for (const int stored : {0, 1, 2})
    {
        SCOPED_TRACE(stored);
        PreferenceParams params;
        params.previewStyle = stored;
        Preferences::Instance()->SetParams(params);
        const int chosen = (stored + 1) % 3;
        const int answer = run(
            [&](PreferencesDialog& dialog)
            {
                auto* style = control<wxChoice>(dialog, "ID_PREFS_PREVIEW_STYLE");
                ASSERT_NE(style, nullptr);
                ASSERT_EQ(style->GetCount(), 3u);
                EXPECT_EQ(style->GetString(0), "Off");
                EXPECT_EQ(style->GetString(1), "Media");
                EXPECT_EQ(style->GetString(2), "Full");
                EXPECT_EQ(style->GetSelection(), stored);
                style->SetSelection(chosen);
                press(dialog, &PreferencesDialog::onOK);
            });
        EXPECT_EQ(answer, wxID_OK);
        EXPECT_EQ(Preferences::Instance()->GetPreviewStyle(), chosen);
    }
}

// The statistics page names the eight layers from 8 (the first of the list) down to 1, each second.
TEST_F(PreferencesDialogTest, StatisticsPageNamesTheLayersFromTheTop)
{
    Preferences::Instance()->SetParams(PreferenceParams());
    wxString text;
    run(
        [&](PreferencesDialog& dialog)
        {
            wxTimer timer;
            wxTimerEvent tick(timer);
            dialog.OnTimer(tick);
            if (auto* log = control<wxTextCtrl>(dialog, "ID_PREF_STAT_DISPLAY_LOG"))
            {
                text = log->GetValue();
                EXPECT_FALSE(log->IsEditable());
            }
            press(dialog, &PreferencesDialog::onCancel);
        });
    EXPECT_EQ(
        text,
        wxS("[Layer 8]\n[Layer 7]\n[Layer 6]\n[Layer 5]\n[Layer 4]\n[Layer 3]\n[Layer 2]\n[Layer 1]\n"));
}

// An enabled input that did not open is listed as such, unchecked, and cannot be checked; OK stores
// only the inputs the user unchecked, so the broken one stays enabled; the plug-in stream's MIDI is
// not listed.
TEST_F(PreferencesDialogTest, AMidiInputThatDidNotOpenStaysEnabled)
{
    MidiService::Install(new MidiService);
    auto* keys = new PreferencesMidiInput(L"USB Keys", false);
    auto* pads = new PreferencesMidiInput(L"Pads", true);
    auto* stream = new PreferencesMidiInput(L"vst", true);
    for (PreferencesMidiInput* device : {keys, pads, stream})
    {
        device->Start();
        MidiService::Instance()->AddMidiInDevice(*device);
    }
    Preferences::Instance()->SetParams(PreferenceParams());
    const int answer = run(
        [&](PreferencesDialog& dialog)
        {
            auto* list = control<wxCheckListBox>(dialog, "ID_PREFS_MIDI_DEVICES");
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->GetCount(), 2u);
            EXPECT_EQ(list->GetString(0), wxS("USB Keys (Could not be opened)"));
            EXPECT_FALSE(list->IsChecked(0));
            EXPECT_EQ(list->GetString(1), wxS("Pads"));
            EXPECT_TRUE(list->IsChecked(1));
            // The user checks the broken one (refused) and unchecks the pads.
            list->Check(0, true);
            wxCommandEvent toggled(wxEVT_CHECKLISTBOX, list->GetId());
            toggled.SetInt(0);
            toggled.SetEventObject(list);
            list->GetEventHandler()->ProcessEvent(toggled);
            EXPECT_FALSE(list->IsChecked(0));
            list->Check(1, false);
            press(dialog, &PreferencesDialog::onOK);
        });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(Preferences::Instance()->GetParams().inactiveMidiDevices, std::vector<std::wstring>{L"Pads"});
    EXPECT_TRUE(Preferences::Instance()->IsMIDIDeviceChecked(L"USB Keys"));
    MidiService::Uninstall();
}

// Reset fills the lists again from their services: each entry shows once however often it is pressed.
TEST_F(PreferencesDialogTest, ResetShowsEachListEntryOnce)
{
    MidiService::Install(new MidiService);
    auto* pads = new PreferencesMidiInput(L"Pads", true);
    pads->Start();
    MidiService::Instance()->AddMidiInDevice(*pads);
    Preferences::Instance()->SetParams(PreferenceParams());
    run(
        [&](PreferencesDialog& dialog)
        {
            const char* const lists[] = {"ID_PREFS_AUDIO_BUFFERSIZE", "ID_FEEDBACK_TYPE_1",
                                         "ID_FEEDBACK_DEVICE_4",      "ID_PREFS_VST_HOSTS",
                                         "ID_PREFS_ACCURACY",         "ID_PREFS_PREVIEW_STYLE"};
            std::vector<unsigned> counts;
            for (const char* id : lists)
                counts.push_back(control<wxChoice>(dialog, id)->GetCount());
            EXPECT_EQ(counts[0], 4u) << "256, 512, 1024, 2048";
            EXPECT_EQ(counts[3], 1u) << "<No Connection> without servers";
            for (int i = 0; i < 2; ++i)
                press(dialog, &PreferencesDialog::onResetPreferences);
            for (std::size_t i = 0; i < counts.size(); ++i)
                EXPECT_EQ(control<wxChoice>(dialog, lists[i])->GetCount(), counts[i]) << lists[i];
            EXPECT_EQ(control<wxCheckListBox>(dialog, "ID_PREFS_MIDI_DEVICES")->GetCount(), 1u);
            press(dialog, &PreferencesDialog::onCancel);
        });
    MidiService::Uninstall();
}

// The update check's box and the Flash movies' network box show their stored setting (off unless
// turned on) and OK stores it, for the next start (of the program, of a movie): nothing restarts.
TEST_F(PreferencesDialogTest, TheUpdateCheckAndFlashNetworkBoxesStoreTheirSettings)
{
    const struct
    {
        const char* box;
        const wchar_t* key;
    } cases[] = {{"ID_PREFS_CHECK_FOR_UPDATES", L"CHECKFORUPDATES"},
                 {"ID_PREFS_FLASH_NETWORK", L"FLASHALLOWNETWORK"}};
    for (const auto& c : cases)
    {
        SetupData::Instance()->SaveBool(c.key, false);
        bool programRestart = true;
        const int answer = run(
            [&](PreferencesDialog& dialog)
            {
                auto* box = control<wxCheckBox>(dialog, c.box);
                ASSERT_NE(box, nullptr) << c.box;
                EXPECT_FALSE(box->GetValue());
                box->SetValue(true);
                press(dialog, &PreferencesDialog::onOK);
                programRestart = dialog.IsApplicationRestartNeeded();
            });
        EXPECT_EQ(answer, wxID_OK);
        bool stored = false;
        EXPECT_TRUE(SetupData::Instance()->ReadBool(c.key, stored));
        EXPECT_TRUE(stored) << c.box;
        EXPECT_FALSE(programRestart);
    }
}

// The other serial ports to try for DMX interfaces: the field shows the stored list and OK stores
// what was typed (trimmed), for the next start, where the ports are listed: nothing restarts.
TEST_F(PreferencesDialogTest, TheDMXPortsFieldStoresTheOtherPortsForTheNextStart)
{
    PreferenceParams params;
    params.dmxSerialPorts = L"/dev/ttyS1";
    Preferences::Instance()->SetParams(params);
    bool programRestart = true;
    const int answer = run(
        [&](PreferencesDialog& dialog)
        {
            auto* field = control<wxTextCtrl>(dialog, "ID_PREFS_DMX_PORTS");
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->GetValue(), wxS("/dev/ttyS1"));
            field->ChangeValue(wxS(" /dev/ttyS1:/dev/serial/by-id/usb-Desk-if00 "));
            press(dialog, &PreferencesDialog::onOK);
            programRestart = dialog.IsApplicationRestartNeeded();
        });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(Preferences::Instance()->GetDMXSerialPorts(), L"/dev/ttyS1:/dev/serial/by-id/usb-Desk-if00");
    EXPECT_FALSE(programRestart);
}
