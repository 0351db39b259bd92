/*
 * Runs the application object against a temporary home folder and checks what it stores, opens,
 * logs and locks. The tests change something through one entry point, then read it back by another
 * route: the raw stored text, a singleton rebuilt from its saved state, or the bytes of a file.
 * Application, trace and recent list come from the fixture. Project, services, dialogs and hosts
 * are set up by the tests that need them and dropped at their end, because these objects are
 * global and would reach the next test.
 */
#include <gtest/gtest.h>
#include "Model/ApplicationModes.h"

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Application/ApplicationHost.h"
#include "Application/StackLayerDispatcher.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/FourCC.h"
#include "Model/LocateFileDialog.h"
#include "Model/ModelLibrariesHost.h"
#include "Model/PropertyList.h"
#include "Framework/ApplicationBase.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/Preferences.h"
#include "Model/Project.h"
#include "Services/OscPort.h"
#include "Services/OscService.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"
#include "UI/LXApplication.h"
#include "Application/MRUList.h"

namespace
{
// The temporary home comes first because the other paths are built from it, and it goes last. The
// application is installed before the trace and removed after it.
class ApplicationRulesTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ApplicationBase::Install(new LXApplication);
        // The pointer is kept for searching the captured messages. It is not used after TearDown
        // installs a null trace.
        trace_ = new CapturingTrace;
        Trace::Install(trace_);
        bin_ = home_ + "/Morvane/bin";
        std::filesystem::create_directories(bin_ + "/Content");
        // Redirecting the alias makes the demo lookup land in this test's own folder, where a demo
        // exists only if the test wrote it.
        Path::SetAlias(L"bin", Wide(bin_).c_str());
        MRUList::Reset();
    }
    void TearDown() override
    {
        MRUList::Reset();
        Trace::Install(nullptr);
        ApplicationBase::Uninstall();
        TempHomeTest::TearDown();
    }
    // Writes the mixer demo alone. The synth demo is never created, so the tests that find it in
    // the recent list also show that listing needs no existing file.
    void makeDemo() { std::ofstream(bin_ + "/Content/Demo Mixer.lx") << "<Morvane/>"; }
    std::wstring demo(const char* name) const { return Wide(bin_ + "/Content/" + name); }

    CapturingTrace* trace_ = nullptr;
    std::string bin_;
};
} // namespace

TEST_F(ApplicationRulesTest, ModeIsMixerUntilAModeWasStoredAndOnlyModesZeroAndOneAreStored)
{
    EXPECT_EQ(LXApplication::ReadApplicationMode(), ApplicationMode_Mixer);
    LXApplication::StoreApplicationMode(ApplicationMode_Live);
    EXPECT_EQ(LXApplication::ReadApplicationMode(), ApplicationMode_Live);
    // Four bytes, low byte first.
    std::wstring stored;
    // Reading the raw text pins the stored format, which a round trip through the application's
    // own reader could not. Mixer, value 1, becomes 01 00 00 00 and not 00 00 00 01.
    ASSERT_TRUE(SetupData::Instance()->ReadString(L"APPLICATIONMODE", stored));
    EXPECT_EQ(stored, L"00000000");
    LXApplication::StoreApplicationMode(ApplicationMode_Mixer);
    ASSERT_TRUE(SetupData::Instance()->ReadString(L"APPLICATIONMODE", stored));
    EXPECT_EQ(stored, L"01000000");
    // The "none yet" mode and strangers never reach the file.
    LXApplication::StoreApplicationMode(ApplicationMode_None);
    LXApplication::StoreApplicationMode(7);
    EXPECT_EQ(LXApplication::ReadApplicationMode(), ApplicationMode_Mixer);
    // Mixer is also the answer when nothing usable is stored, so the mode check alone could not
    // tell a refused write from a bad one. The unchanged text does.
    ASSERT_TRUE(SetupData::Instance()->ReadString(L"APPLICATIONMODE", stored));
    EXPECT_EQ(stored, L"01000000");
}

TEST_F(ApplicationRulesTest, StoredModesThatAreNotLiveOrMixerStartInMixerMode)
{
    // Among these are a complete value of 2, a value with all bits set, a text two bytes short and
    // one without hex digits. None may be taken for live mode, whose value is 0.
    const wchar_t* const kStored[] = {L"02000000", L"FFFFFFFF", L"0100", L"zz", L""};
    for (const wchar_t* text : kStored)
    {
        SetupData::Instance()->SaveString(L"APPLICATIONMODE", text);
        EXPECT_EQ(LXApplication::ReadApplicationMode(), ApplicationMode_Mixer) << text;
    }
    // A valid live value read after the bad ones shows that the mixer answers above came from
    // judging the text, not from a reader that ignores the store.
    SetupData::Instance()->SaveString(L"APPLICATIONMODE", L"00000000");
    EXPECT_EQ(LXApplication::ReadApplicationMode(), ApplicationMode_Live);
}

TEST_F(ApplicationRulesTest, FirstStartOpensTheMixerDemoOnceAndListsTheSynthDemo)
{
    makeDemo();
    // The empty argument means that no project was named, which is the case in which the demo may
    // open.
    EXPECT_EQ(LXApplication::FirstStart(L""), demo("Demo Mixer.lx"));
    // Starts as true so that the false below can only come from the stored flag.
    bool first = true;
    ASSERT_TRUE(SetupData::Instance()->ReadBool(L"FIRSTSTART", first));
    EXPECT_FALSE(first);
    // Dropping the list object and restoring it proves that FirstStart saved the entry and did not
    // just hold it in memory.
    MRUList::Reset();
    MRUList::Instance()->Restore();
    ASSERT_EQ(MRUList::Instance()->GetEntries().size(), 1u);
    EXPECT_EQ(MRUList::Instance()->GetEntries().front(), demo("Demo Synth.lx"));
    // The second start opens nothing of its own.
    EXPECT_EQ(LXApplication::FirstStart(L""), L"");
}

TEST_F(ApplicationRulesTest, AGivenProjectKeepsFirstStartAndListsTheSynthDemoEachTime)
{
    makeDemo();
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EQ(LXApplication::FirstStart(L"/shows/show.lx"), L"/shows/show.lx");
        bool first = false;
        // The return value tells whether the key exists. A start with a given project must not
        // write it, or the demo would be lost to the next plain start.
        EXPECT_FALSE(SetupData::Instance()->ReadBool(L"FIRSTSTART", first)) << "still absent, so still true";
    }
    MRUList::Reset();
    MRUList::Instance()->Restore();
    // Two starts listed the same demo, yet one entry remains, because adding a known path does not
    // repeat it.
    EXPECT_EQ(MRUList::Instance()->GetEntries().size(), 1u);
}

TEST_F(ApplicationRulesTest, AMissingMixerDemoIsLoggedAndOpensNothing)
{
    // makeDemo is not called here, so the folder exists but the file does not.
    EXPECT_EQ(LXApplication::FirstStart(L""), L"");
    EXPECT_TRUE(trace_->Contains(L"unable to load default demo file: \"" + demo("Demo Mixer.lx") + L"\""));
}

TEST_F(ApplicationRulesTest, RecentProjectsKeepFiveMostRecentFirstWithoutRepeats)
{
    // This pointer must not be used after the Reset below, which is why the later lines ask for
    // the instance again.
    MRUList* recent = MRUList::Instance();
    for (const wchar_t* path :
         {L"/a.lx", L"/b.lx", L"/c.lx", L"/d.lx", L"/e.lx", L"/b.lx", L"/f.lx", L"/bad\n.lx"})
        recent->Add(path);
    // After /e the list reads e d c b a. Adding /b again moves it to the front, giving b e d c a;
    // /f pushes out /a, and the path with the line break pushes out /c.
    ASSERT_TRUE(recent->Save());
    MRUList::Reset();
    MRUList::Instance()->Restore();
    // A line break is a character of the path like any other.
    const std::vector<std::wstring> expected = {L"/bad\n.lx", L"/f.lx", L"/b.lx", L"/e.lx", L"/d.lx"};
    EXPECT_EQ(MRUList::Instance()->GetEntries(), expected);
}

TEST_F(ApplicationRulesTest, ApplicationNameWithAndWithoutTheVersion)
{
    LXApplication* application = LXApplication::Instance();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->GetApplicationName(false), L"Morvane");
    EXPECT_EQ(application->GetApplicationName(true), L"Morvane 2.2.1");
    EXPECT_EQ(application->GetBuildNumber(), 4564);
    // The same index is the limit in the update check at the end: 15 counts as newer, 14 does not.
    EXPECT_EQ(application->GetUpdateIndex(), 14);
}

// The application's file commands keep the performer's work: a save that fails leaves the file
// as it was and the project marked unsaved, and a file that does not load leaves the open project
// and its mark alone.
TEST_F(ApplicationRulesTest, AFailedSaveKeepsTheUnsavedMarkAndAFailedLoadKeepsTheOpenProject)
{
    LXApplication* application = LXApplication::Instance();
    // The project has no banks to fetch until Init has made them.
    Project::Instance()->Init();
    Bank* first = Project::Instance()->GetBankSet(BankSetType_Matrix)->GetBank(0);
    const std::string file = home_ + "/show.lx";
    const Path show(Wide(file).c_str());
    first->SetName(L"Saved work");
    application->SetModified(true);
    ASSERT_TRUE(application->Save(show));
    EXPECT_FALSE(application->IsModified());
    // The bytes of the good save are the reference for showing that a failed save neither
    // truncates nor rewrites the file.
    const std::string saved = ReadWholeFile(file);

    first->SetName(L"Unsaved work");
    application->SetModified(true);
    // Without write permission the save has to fail on an existing file. The permission is given
    // back before the next step, which fails for another reason: its folder does not exist.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(application->Save(show));
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_FALSE(application->Save(Path(Wide(home_ + "/no/such/folder/show.lx").c_str())));
    EXPECT_TRUE(application->IsModified());
    // One message for each of the two failed saves, and none for the one that worked.
    EXPECT_EQ(trace_->Count(L"Error: the project could not be saved to "), 2u);
    EXPECT_EQ(ReadWholeFile(file), saved);

    const std::string refused = home_ + "/refused.lx";
    // A document cut off in the middle, one with a foreign root element, and a well-formed one
    // whose version is above the application's 2.2.1.
    for (const char* text : {"<Morvane><PROJECT VERSION=\"2\"><BANKSET", "<Tessaplanar version=\"2.2.1\"/>",
                             "<Morvane version=\"9.0.0\"><PROJECT VERSION=\"3\"/></Morvane>"})
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // Load sees the whole text.
        std::ofstream(refused, std::ios::trunc) << text;
        EXPECT_FALSE(application->Load(Path(Wide(refused).c_str()))) << text;
        EXPECT_TRUE(application->IsModified()) << text;
        // The bank is fetched through the project again, so the check would also notice a project
        // that had been replaced.
        EXPECT_EQ(Project::Instance()->GetBankSet(BankSetType_Matrix)->GetBank(0)->GetName(), L"Unsaved work")
            << text;
    }

    // The saved file opens again as it was saved.
    ASSERT_TRUE(application->Load(show));
    // A successful load clears the mark that the failed ones had to leave set.
    EXPECT_FALSE(application->IsModified());
    EXPECT_EQ(Project::Instance()->GetBankSet(BankSetType_Matrix)->GetBank(0)->GetName(), L"Saved work");
    T_Singleton<Project>::Reset();
}

// The window resets the open project before it loads another. A load abandoned at the question
// for a moved media file then leaves a whole empty project: its matrix and keyboard banks, so that
// the bank views have banks to show again.
TEST_F(ApplicationRulesTest, ALoadAbandonedAfterTheResetLeavesAnEmptyProjectWithItsBanks)
{
    // Stands in for the user: it answers every question with cancel and counts how often it was
    // asked.
    struct CancelEverything : I_LocateFileDialog
    {
        int asked = 0;
        int Ask(const Path&, std::wstring&) override
        {
            ++asked;
            return Choice_Cancel;
        }
    };
    auto* dialog = new CancelEverything;
    T_Installable<I_LocateFileDialog>::Install(dialog);
    ModelHost::Install(new ModelLibrariesHost);
    const std::string file = home_ + "/moved.lx";
    // The library names a picture in a folder that was never created, which forces the question
    // during the load.
    std::ofstream(file) << "<Morvane><PROJECT VERSION=\"2\"><LIBRARY><FILE PATH=\"" << home_
                        << "/gone/picture.png\"/></LIBRARY></PROJECT></Morvane>";
    LXApplication* application = LXApplication::Instance();
    Project::Instance()->Init();
    // The reset has to come before the load, since this order is what could leave a project
    // without banks.
    application->Reset();
    EXPECT_FALSE(application->Load(Path(Wide(file).c_str())));
    // One missing file, one question: the cancel ends the load instead of being asked again. The
    // counter is read before the dialog is uninstalled.
    EXPECT_EQ(dialog->asked, 1);
    for (const BankSetType type : {BankSetType_Matrix, BankSetType_Keyboard})
    {
        BankSet* set = Project::Instance()->GetBankSet(type);
        ASSERT_NE(set, nullptr) << type;
        // The highest index is probed because a set that was only partly built would fail there
        // first.
        EXPECT_NE(set->GetBank(BankSet::kBankCount - 1), nullptr) << type;
        EXPECT_EQ(set->GetActiveBank(), set->GetBank(0)) << type;
    }
    T_Installable<I_LocateFileDialog>::Uninstall();
    ModelHost::Install(nullptr);
    T_Singleton<Project>::Reset();
}

// After the preferences dialog the services that read a preference once take the new values: the
// OSC input moves to the new port and the keyboard banks listen on the chosen MIDI channel.
TEST_F(ApplicationRulesTest, PreferencesChangedMovesTheOscPortAndTheKeyboardBanksChannel)
{
    // Binds to port 0, since the address starts zeroed, so the system picks an unused port, and
    // getsockname reads the number back. Closing the socket releases the port for the service.
    const auto freePort = []
    {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        close(s);
        return static_cast<int>(ntohs(address.sin_port));
    };
    const int before = freePort();
    int after = freePort();
    // With equal numbers the port would seem to have moved even if nothing had happened.
    while (after == before)
        after = freePort();
    DatagramSocketService::Install(new OSXDatagramSocketService);
    // Set before AddPort so that the port opens on the loopback address.
    DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
    OscService::Instance()->Init();
    OscService::Instance()->AddPort(before);
    ASSERT_EQ(OscService::Instance()->GetPortCount(), 1);
    Project::Instance()->Init();
    auto* keyboard = dynamic_cast<KeyboardBankSet*>(Project::Instance()->GetBankSet(1));
    ASSERT_NE(keyboard, nullptr);
    LXv4::Cell& cell = keyboard->GetBank(0)->GetCell(5);

    // Starts from the current values so that storing the whole set changes just the fields
    // assigned below.
    PreferenceParams params = Preferences::Instance()->GetParams();
    params.oscPort = after;
    params.keyboardBanksOmni = false;
    params.keyboardBanksChannel = 3;
    Preferences::Instance()->SetParams(params);
    // The new values must be stored first: the call takes no arguments.
    LXApplication::Instance()->OnPreferencesChanged();

    EXPECT_EQ(OscService::Instance()->GetPortAt(0)->GetPort(), after);
    EXPECT_EQ(OscService::Instance()->GetPortAt(0)->GetBoundPort(), static_cast<unsigned>(after));
    // The chosen channel 3 appears as 2, one lower, while cell 5 appears as note 5.
    EXPECT_EQ(keyboard->GetMidiMapping(cell), L"midi:all:2:note:5");

    params.keyboardBanksOmni = true;
    Preferences::Instance()->SetParams(params);
    LXApplication::Instance()->OnPreferencesChanged();
    // Omni takes the place of the channel number although params still holds channel 3.
    EXPECT_EQ(keyboard->GetMidiMapping(cell), L"midi:all:omni:note:5");

    // Taken down in the reverse order of the setup, the socket service last.
    T_Singleton<Project>::Reset();
    T_Singleton<OscService>::Reset();
    DatagramSocketService::Uninstall();
}

// Mixer mode keeps every clip on its layer: from the first mode of a run and after each project
// reset (as opening a project does) every layer is locked, so stopping one clip neither slides the
// clips above it down nor hands them another layer's settings (its deck routing among them).
TEST_F(ApplicationRulesTest, MixerModeLayersStayLockedAndAStoppedClipLeavesTheOthersInPlace)
{
    // The program's host answers with the application's mode.
    struct ModeHost : ApplicationHost
    {
        // Asks the application at each call, so the answer follows a later SetMode.
        int GetMode() override
        {
            return LXApplication::Instance()->GetMode() == ApplicationMode_Mixer ? 1 : 0;
        }
    };
    ApplicationHost::Install(new ModeHost);
    LayerDispatcher::Install(new StackLayerDispatcher);
    LXApplication* application = LXApplication::Instance();
    Project::Instance()->Init();
    application->SetMode(ApplicationMode_Mixer);
    LayerList& layers = *LayerList::Instance();
    const auto allLocked = [&]
    {
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            if (!layers.GetLayer(i).IsLocked())
                return false;
        return true;
    };
    EXPECT_TRUE(allLocked()) << "after the run's first mode";
    application->Reset();
    Project::Instance()->Init();
    // The rest of the test means nothing on unlocked layers, so a failure here ends it.
    ASSERT_TRUE(allLocked()) << "after a project reset";

    // Four clips on layers 1 to 4, the layers routed to decks A, B, A, B.
    Bank& bank = *Project::Instance()->GetBankSet(BankSetType_Matrix)->GetBank(0);
    // Holds the address of each layer's settings. If layers changed places, the same position
    // would show another address even where the values happen to match.
    PropertyList* settings[4];
    for (int n = 1; n <= 4; ++n)
    {
        // Layer numbers count from the end of the list: layer 1 is the last index, layer 4 is
        // kLayerCount - 4.
        Layer& layer = layers.GetLayer(LayerList::kLayerCount - n);
        settings[n - 1] = &layer.GetPropertyList();
        // Odd layers get 0 for deck A and even ones 1 for deck B, so a slide by one position would
        // show as a wrong deck.
        layer.GetTQOutput().FindVariable(VarID::OXFD)->SetFloat(n % 2 ? 0.0f : 1.0f);
        LayerDispatcher::Instance()->Dispatch(bank.GetCell(n), false, n);
        ASSERT_EQ(layer.GetSourceCell(), &bank.GetCell(n)) << "layer " << n;
    }
    // The clip of layer 2 is stopped, as the layer's stop button does.
    LayerDispatcher::Instance()->KillLayer(layers.GetLayer(LayerList::kLayerCount - 2));
    for (int n = 1; n <= 4; ++n)
    {
        Layer& layer = layers.GetLayer(LayerList::kLayerCount - n);
        EXPECT_TRUE(layer.IsLocked()) << "layer " << n;
        EXPECT_EQ(&layer.GetPropertyList(), settings[n - 1]) << "layer " << n << " kept its settings";
        EXPECT_EQ(layer.GetTQOutput().FindVariable(VarID::OXFD)->GetFloat(), n % 2 ? 0.0f : 1.0f)
            << "layer " << n << " kept its deck";
        // Layer 2 alone is empty. Had the clips slid down, it would hold the cell of layer 3.
        EXPECT_EQ(layer.GetSourceCell(), n == 2 ? nullptr : &bank.GetCell(n)) << "layer " << n;
    }
    // The reset runs while the dispatcher and the host are still installed.
    application->Reset();
    LayerDispatcher::Uninstall();
    ApplicationHost::Uninstall();
    T_Singleton<Project>::Reset();
    // The mixer mode locked the layers: the next test gets a layer list of its own.
    T_Singleton<LayerList>::Reset();
}

// Needs no fixture because the rule is a static function. The major version must be equal, not
// just higher: 3 with index 99 is not offered, while 2 with index 15 is.
TEST(UpdateCheckRule, OnlyTheSameMajorVersionWithAnUpdateIndexAbove14IsNewer)
{
    struct Case
    {
        int major, updateIndex;
        bool newer;
    } cases[] = {{2, 15, true}, {2, 14, false}, {3, 99, false}, {0, 0, false}};
    for (const Case& c : cases)
    {
        WebWrapper::SoftwareVersion version;
        version.major = c.major;
        version.updateIndex = c.updateIndex;
        EXPECT_EQ(LXApplication::IsNewerVersion(version), c.newer) << c.major << "." << c.updateIndex;
    }
}
