/*
 * Drives LXPreviewerControl with source requests, control variables and clock ticks, and checks
 * its title, its state record and the notifications it sends. The tests play the engine's part
 * themselves by setting fields of the record that GetData returns. Time comes from a fake clock,
 * so time-dependent steps happen only when Tick advances it and calls Trigger. One recorder,
 * attached at the end of SetUp, collects the notifications and has to be detached before a
 * previewer is destroyed.
 */
#include "ModelTestSupport.h"

#include "Model/Cell.h"
#include "Model/Control/ControlNode.h"
#include "Model/FourCC.h"
#include "Model/LXPreviewerControl.h"
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "Framework/TimeService.h"
#include "Testing/FakeClock.h"

using namespace modeltest;

namespace
{
struct NotificationRecorder : Observer
{
    std::vector<int> kinds;
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        // The dynamic_cast gives null for data of another type, so only previewer notifications
        // are recorded.
        if (auto* n = dynamic_cast<PreviewerNotification*>(data))
            kinds.push_back(n->GetType());
    }
    int Count(int kind) const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind)); }
};

constexpr int kPosition = MakeFourCC("SPPO");
constexpr int kPlay = MakeFourCC("SPPL");
constexpr int kStop = MakeFourCC("SPST");
} // namespace

class PreviewerControlTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        T_Singleton<VisualSourceService>::Reset();
        VisualSourceService::Instance()->AddVisualSourceHandler(new PNGLoader());
        T_Installable<MemoryManagedSourceService>::Install(new MemoryManagedSourceService(50, 4000, 100));
        // The fake clock has to be in place before the time service is reset, so that the next
        // instance starts on fake time.
        clock_ = std::make_unique<ScopedFakeClock>();
        T_Singleton<TimeService>::Reset();
        previewer_ = std::make_unique<LXPreviewerControl>();
        ASSERT_TRUE(previewer_->Init());
        previewer_->EnablePreviewerControl(true);
        // Attached after Init and the enabling call, so whatever those send is not counted in the
        // tests.
        previewer_->GetUINotifier().AddObserver(notes_);
    }
    // The fixture usually owns the previewer, but the purge test hands it over to
    // PreviewerControl; previewer_ is then null, and the second branch detaches the recorder and
    // uninstalls it. The previewer goes before the library whose visuals it shows, and the time
    // service goes before the fake clock.
    void TearDown() override
    {
        if (previewer_)
            previewer_->GetUINotifier().RemoveObserver(notes_);
        previewer_.reset();
        if (PreviewerControl* installed = PreviewerControl::Instance())
        {
            installed->GetUINotifier().RemoveObserver(notes_);
            PreviewerControl::Uninstall();
        }
        T_Singleton<VisualLibrary>::Reset();
        T_Installable<MemoryManagedSourceService>::Uninstall();
        T_Singleton<VisualSourceService>::Reset();
        T_Singleton<TimeService>::Reset();
        clock_.reset();
        ModelTest::TearDown();
    }
    // Makes a real picture of 8 by 6 pixels with the ImageMagick convert tool, which has to be
    // installed where the tests run. The PNG24 prefix asks for plain RGB pixels, not a palette.
    std::string Picture(const char* name)
    {
        const std::string file = home_ + "/" + name;
        EXPECT_EQ(Run("convert -size 8x6 xc:green PNG24:'" + file + "'"), 0);
        return file;
    }
    void PlayPicture()
    {
        previewer_->SetSourcePreview_FromFile(Path(Wide(Picture("still.png"))), SPO_File);
        // In a helper a failed ASSERT leaves only the helper; the calling test carries on and
        // fails in its own checks.
        ASSERT_EQ(previewer_->GetData().state, PreviewerData::ST_Playing);
    }
    void Tick(int milliseconds)
    {
        // Advancing the clock alone changes nothing in the previewer; it learns the new time
        // through the Trigger call.
        clock_->clock->Advance(milliseconds);
        double now = TimeService::Instance()->GetTime();
        previewer_->Trigger(now);
    }
    // The result of FindVariable is not checked, so the id has to be one that the previewer
    // publishes.
    void Set(int id, float value) { previewer_->FindVariable(id)->SetFloat(value); }

    std::unique_ptr<ScopedFakeClock> clock_;
    std::unique_ptr<LXPreviewerControl> previewer_;
    NotificationRecorder notes_;
};

TEST_F(PreviewerControlTest, TitlesNameTheOriginOfThePath)
{
    struct Case
    {
        const wchar_t* path;
        ESourcePreviewOrigin_FileType origin;
        const wchar_t* title;
    };
    // The known prefix is cut off only when something follows it: #generator:Plasma becomes
    // Plasma, while a bare #generator: is shown whole. Quartz Composer and Flash Text titles keep
    // just the file name without folder and extension, while File and Visual titles keep the full
    // path.
    const Case cases[] = {
        {L"/media/clip.mov", SPO_File, L"File: /media/clip.mov"},
        {L"#generator:Plasma", SPO_Generator, L"Generator: Plasma"},
        {L"#generator:", SPO_Generator, L"Generator: #generator:"},
        {L"/media/Swirl.qtz", SPO_QuartzComposer, L"Quartz Composer: Swirl"},
        {L"/media/a.qtz", SPO_QuartzComposer, L"Quartz Composer: a"},
        {L"#networkstream:rtsp://host/x", SPO_NetworkStream, L"Network Stream: rtsp://host/x"},
        {L"#camera:Front", SPO_Camera, L"Camera: Front"},
        {L"#camera:", SPO_Camera, L"Camera: #camera:"},
        {L"/texts/Hello.swf", SPO_FlashText, L"Flash Text: Hello"},
        {L"/media/b.png", SPO_Visual, L"Visual: /media/b.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LXPreviewerControl::TitleFor(Path(c.path), c.origin), c.title) << Narrow(c.path);
    // A request keeps the title even when the visual cannot be opened; the engine shows nothing.
    previewer_->SetSourcePreview_FromFile(Path(L"#generator:Plasma"), SPO_Generator);
    EXPECT_EQ(previewer_->GetTitle(), L"Generator: Plasma");
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_NothingLoaded);
    EXPECT_EQ(previewer_->GetData().contentKind, PreviewerData::CK_Visual);
    EXPECT_EQ(notes_.Count(PreviewerNotification::NewContent), 1);
}

TEST_F(PreviewerControlTest, PublishesItsControlsUnderSpreview)
{
    ControlNode& root = ControlRoom::Instance()->GetRoot();
    struct Entry
    {
        const wchar_t* name;
        int id;
        const wchar_t* label;
        float value;
    };
    // Each control is reached in two ways, by a name below /spreview/ and by a four-character id.
    // The two are spelled differently, as with SPOS and SPPO, so the table ties them together.
    // Only auto preview starts at 1.
    const Entry entries[] = {{L"SPOS", kPosition, L"Visual Position", 0.0f},
                             {L"PLAY", kPlay, L"Play/Pause Preview", 0.0f},
                             {L"STOP", kStop, L"Stop Preview", 0.0f},
                             {L"AUDENBLED", MakeFourCC("SPAU"), L"Preview Loop Mode", 0.0f},
                             {L"AUTOPREV", MakeFourCC("SPAP"), L"Auto Preview On/Off", 1.0f}};
    for (const Entry& e : entries)
    {
        EXPECT_NE(root.FindChild(std::wstring(L"/spreview/") + e.name, false), nullptr) << Narrow(e.name);
        ControlVariable* v = previewer_->FindVariable(e.id);
        ASSERT_NE(v, nullptr) << Narrow(e.name);
        EXPECT_EQ(v->GetFloat(), e.value);
        EXPECT_EQ(std::wstring(v->GetDisplayName()), e.label);
    }
    // An unknown id gives null and does not create a variable.
    EXPECT_EQ(previewer_->FindVariable(MakeFourCC("XXXX")), nullptr);
}

TEST_F(PreviewerControlTest, PlayPausesAndResumesAndItsReleaseOnlyNotifies)
{
    PlayPicture();
    // Drops the notifications from loading the picture, so the count below covers the Play
    // variable alone.
    notes_.kinds.clear();
    Set(kPlay, 1.0f);
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_Paused);
    // A press, value 1, toggles between playing and paused; a release, value 0, leaves the state
    // as it is but still notifies. Press, release and press therefore give three notifications but
    // only two changes of state.
    Set(kPlay, 0.0f);
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_Paused);
    Set(kPlay, 1.0f);
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_Playing);
    EXPECT_EQ(notes_.Count(PreviewerNotification::PlayStateChanged), 3);
    // Stop through its variable, pressed and released.
    previewer_->StopSourcePreview();
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_Stopped);
    EXPECT_EQ(previewer_->FindVariable(kStop)->GetFloat(), 0.0f);
}

TEST_F(PreviewerControlTest, OnlyANewWantedPositionAsksTheEngineToSeek)
{
    PlayPicture();
    // A fresh preview already wants position 0, so this call asks for nothing new.
    previewer_->SetPositionSourcePreview(0.0f);
    EXPECT_FALSE(previewer_->GetData().positionChanged);
    previewer_->SetPositionSourcePreview(0.25f);
    EXPECT_TRUE(previewer_->GetData().positionChanged);
    EXPECT_FLOAT_EQ(previewer_->GetData().wantedPosition, 0.25f);
    previewer_->GetData().positionChanged = false; // as the engine does after seeking
    // 0.25 is still the wanted position, so the flag stays clear although the value now comes
    // through the control variable. Without this rule a repeated value would make the engine seek
    // again.
    Set(kPosition, 0.25f);
    EXPECT_FALSE(previewer_->GetData().positionChanged);
}

TEST_F(PreviewerControlTest, StopsHalfASecondAfterTheBrowsersLoseTheFocus)
{
    PlayPicture();
    // While a browser holds the focus the preview plays on.
    Tick(2000);
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_Playing);
    previewer_->SetFocusToVisualPreview(false);
    // 400 ms after the focus is lost the half second is not over yet; the next 200 ms bring it to
    // 600 ms, and the preview stops on that tick.
    Tick(400);
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_Playing);
    Tick(200);
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_Stopped);
}

TEST_F(PreviewerControlTest, TheEndReportedByTheEngineStopsAtTheNextTick)
{
    PlayPicture();
    notes_.kinds.clear();
    // Lock and Unlock are static, so they guard the previewer data as a whole and not one record.
    // Each Lock needs its Unlock before Tick runs the previewer again.
    PreviewerData::Lock();
    previewer_->GetData().ended = true;
    PreviewerData::Unlock();
    Tick(30);
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_Stopped);
    // The tick clears the flag as it stops the preview, so the same end is not reported twice.
    // That stopping tick still sends its own PlaybackTick.
    EXPECT_FALSE(previewer_->GetData().ended);
    EXPECT_EQ(notes_.Count(PreviewerNotification::PlaybackTick), 1);
    // Stopped: ticks tell nothing more.
    Tick(30);
    EXPECT_EQ(notes_.Count(PreviewerNotification::PlaybackTick), 1);
}

TEST_F(PreviewerControlTest, DisablingClearsThePreviewAndIgnoresLaterRequests)
{
    PlayPicture();
    notes_.kinds.clear();
    previewer_->EnablePreviewerControl(false);
    EXPECT_EQ(previewer_->GetTitle(), L"");
    EXPECT_EQ(previewer_->GetData().visual, nullptr);
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_NothingLoaded);
    // Disabling sends exactly one notification, NewContent, and nothing about the play state. The
    // size check at the end shows that neither the later request nor the Play variable adds
    // another.
    EXPECT_EQ(notes_.kinds, std::vector<int>{PreviewerNotification::NewContent});
    previewer_->SetSourcePreview_FromFile(Path(Wide(Picture("other.png"))), SPO_File);
    Set(kPlay, 1.0f);
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_NothingLoaded);
    EXPECT_EQ(notes_.kinds.size(), 1u);
}

TEST_F(PreviewerControlTest, AutoPreviewIsSavedAndNotifiedOnlyWhenItChanges)
{
    previewer_->EnableAutoPreview(false);
    // Starts as true, so the check below passes only if the saved value was really read. It is
    // read from SetupData and not from the previewer, which shows that the setting is stored at
    // once.
    bool stored = true;
    ASSERT_TRUE(SetupData::Instance()->ReadBool(L"AUTO_PREVIEW_ENABLED", stored));
    EXPECT_FALSE(stored);
    previewer_->EnableAutoPreview(false);
    EXPECT_EQ(notes_.Count(PreviewerNotification::SettingsChanged), 1);
    // A new previewer starts from the saved setting.
    previewer_->GetUINotifier().RemoveObserver(notes_);
    previewer_.reset();
    // The control room is reset so that the new previewer publishes its controls into an empty
    // tree, without those of the previous one.
    T_Singleton<ControlRoom>::Reset();
    previewer_ = std::make_unique<LXPreviewerControl>();
    ASSERT_TRUE(previewer_->Init());
    previewer_->GetUINotifier().AddObserver(notes_);
    EXPECT_FALSE(previewer_->IsAutoPreviewEnabled());
}

TEST_F(PreviewerControlTest, RefusesAnOverLongPathWithALogLine)
{
    PlayPicture();
    const std::wstring title = previewer_->GetTitle();
    // One slash and 5000 letters make the 5001 characters named in the log line. A refused request
    // leaves the running preview and its title untouched.
    previewer_->SetSourcePreview_FromFile(Path((L"/" + std::wstring(5000, L'a')).c_str()), SPO_File);
    EXPECT_EQ(previewer_->GetTitle(), title);
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_Playing);
    EXPECT_TRUE(trace_->Contains(L"a path of 5001 characters is refused"));
}

TEST_F(PreviewerControlTest, ACellsValuesReachTheRecordOnTheTick)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 3);
    VisualSource* visual =
        VisualLibrary::Instance()->GetVisual(Path(Wide(Picture("cell.png"))), false, false);
    ASSERT_NE(visual, nullptr);
    cell.SetVisual(visual);
    cell.GetPropertyList().FindControlVariable(MakeFourCC("TRSP"))->SetFloat(0.5f);
    previewer_->SetSourcePreview_FromCell(cell);
    // Held by reference, so the checks after the tick see the values the tick has written.
    PreviewerData& data = previewer_->GetData();
    ASSERT_EQ(data.state, PreviewerData::ST_Playing);
    EXPECT_EQ(data.contentKind, PreviewerData::CK_Cell);
    EXPECT_EQ(data.visual, visual);
    // Set before the preview started, so it is in the record straight away without a tick.
    EXPECT_FLOAT_EQ(data.transparency, 0.5f);
    // The performer edits the cell while it is previewed: the next tick copies the edit.
    cell.GetPropertyList().FindControlVariable(MakeFourCC("RED_"))->SetFloat(0.25f);
    // The edit has not reached the record yet; it still holds the 1.0 copied when the preview
    // started.
    EXPECT_FLOAT_EQ(data.red, 1.0f);
    Tick(30);
    EXPECT_FLOAT_EQ(data.red, 0.25f);
    // The cell is a local variable that the preview reads on its ticks, so the preview has to let
    // go of it before the test body ends.
    previewer_->StopAndClearSourcePreview();
}

TEST_F(PreviewerControlTest, APurgeKeepsWhatThePreviewDrawsAndClosesWhatItNoLongerDraws)
{
    // The release below empties previewer_, so the raw pointer is kept for the calls that follow.
    // From there on PreviewerControl owns the object, and TearDown removes it through its second
    // branch.
    LXPreviewerControl* previewer = previewer_.get();
    PreviewerControl::Install(previewer_.release());
    const std::wstring first = Wide(Picture("first.png"));
    const std::wstring second = Wide(Picture("second.png"));
    VisualLibrary& library = *VisualLibrary::Instance();

    previewer->SetSourcePreview_FromFile(Path(first.c_str()), SPO_File);
    VisualSource* shown = previewer->GetSource();
    ASSERT_NE(shown, nullptr);
    library.Purge();
    EXPECT_EQ(library.GetCount(), 1);
    // The same pointer comes back, so the purge left the visual open and did not close and reopen
    // it.
    EXPECT_EQ(library.GetVisual(Path(first.c_str()), false, true), shown);

    previewer->SetSourcePreview_FromFile(Path(second.c_str()), SPO_File);
    library.Purge();
    // Two pictures were opened but one remains: the purge closed the first, which the preview had
    // stopped drawing when the second replaced it.
    EXPECT_EQ(library.GetCount(), 1);
    EXPECT_TRUE(previewer->ShowsSource(previewer->GetSource()));
    // After the purge, shown is good only as an address to compare and must not be dereferenced.
    EXPECT_FALSE(previewer->ShowsSource(shown));
    EXPECT_EQ(library.GetVisual(Path(second.c_str()), false, true), previewer->GetSource());
}

TEST_F(PreviewerControlTest, APreviewedVisualLeavingTheLibraryClearsThePreviewFirst)
{
    const std::wstring picture = Wide(Picture("shown.png"));
    VisualLibrary& library = *VisualLibrary::Instance();
    // Removed by name, and dropped with every other file by the reset of a project load.
    for (bool reset : {false, true})
    {
        previewer_->SetSourcePreview_FromFile(Path(picture.c_str()), SPO_File);
        ASSERT_EQ(previewer_->GetData().state, PreviewerData::ST_Playing);
        ASSERT_NE(previewer_->GetSource(), nullptr);
        if (reset)
            library.Reset();
        else
            ASSERT_TRUE(library.RemoveVisual(Path(picture.c_str()), true));
        EXPECT_EQ(previewer_->GetSource(), nullptr) << reset;
        EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_NothingLoaded) << reset;
    }
    EXPECT_TRUE(trace_->Contains(L"the previewed visual left the library"));
    // A visual the preview does not draw leaves it alone.
    previewer_->SetSourcePreview_FromFile(Path(picture.c_str()), SPO_File);
    ASSERT_NE(library.GetVisual(Path(Wide(Picture("other.png")).c_str()), false, false), nullptr);
    ASSERT_TRUE(library.RemoveVisual(Path(Wide(home_ + "/other.png").c_str()), false));
    EXPECT_EQ(previewer_->GetData().state, PreviewerData::ST_Playing);
}
