// The source previewer's page of the main window's resources under a private X server, over a
// previewer that records what it is asked: an ffmpeg-made clip's size, player, format, length
// and time, the preview picture placed in its container, the buttons and the playback bar's
// gesture as requests and variables, and drops of the browsers' items and of files.
#include "BrowserTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "Framework/Observer.h"
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayer.h"
#include "Testing/MediaMakers.h"
#include "UIBase/DnD/ZelDragStringObject.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/DnD/ZelTransferData.h"
#include "UIBase/Widgets/LXSourcePreviewPanel.h"
#include "UIBase/Widgets/RUDPreviewPlaybackControl.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelStaticText.h"

namespace
{
// Every value a control variable takes, in order.
class ValueLog : public Observer
{
public:
    // The log subscribes for as long as it lives and keeps a reference, so the variable has to
    // outlive it.
    explicit ValueLog(ControlVariable& variable) : variable_(variable) { variable_.AddObserver(*this); }
    ~ValueLog() override { variable_.RemoveObserver(*this); }
    // Reads the variable at each notification instead of using the data passed in. A value that is
    // set and changed back is thus seen as two entries.
    void ObserverUpdate(Observable&, ObservableData*) override { values.push_back(variable_.GetFloat()); }
    std::vector<float> values;

private:
    ControlVariable& variable_;
};

// Loads the real panel from the resources and joins it to the recording previewer of the base
// fixture. A test changes the previewer's fields and then calls Notify, which makes the panel read
// them again. The previewer points at its source without owning it, so whoever owns the source
// must detach it first.
class SourcePreviewPanelTest : public BrowserGuiTest
{
protected:
    void SetUp() override
    {
        BrowserGuiTest::SetUp();
        // A skip in the base SetUp leaves just that function, so this one has to check for it
        // before it uses the frame.
        if (IsSkipped())
            return;
        ASSERT_TRUE(LoadWindowResources());
        frame_->SetSize(320, 420);
        // The cast gives null if the resource is missing or yields another class, and the next
        // line then stops the setup.
        panel_ = dynamic_cast<LXSourcePreviewPanel*>(
            wxXmlResource::Get()->LoadPanel(frame_, wxS("ID_SOURCE_PREVIEW_PANEL")));
        ASSERT_NE(panel_, nullptr);
        panel_->SetSize(0, 0, 300, 400);
        ASSERT_TRUE(panel_->InitPanel(panel_));
        Pump();
    }
    void TearDown() override
    {
        // The order matters: the previewer lets go of the player before the player is destroyed,
        // so that nothing in the base TearDown can reach a dead source.
        previewer_->source = nullptr;
        player_.reset();
        BrowserGuiTest::TearDown();
    }

    template <class T> T* Control(const wchar_t* id)
    {
        // Null stands for both a missing control and one of another class, so callers check the
        // result before use.
        return dynamic_cast<T*>(panel_->FindWindow(wxXmlResource::GetXRCID(id)));
    }
    static std::wstring Text(ZelStaticTextBitmap* text)
    {
        // A missing text control reads as "?", so a comparison fails with a visible mark instead
        // of crashing.
        return text ? text->GetLabel().ToStdWstring() : L"?";
    }
    // Sends the press and the release at the control's centre, the pair that push buttons need to
    // go on and off again.
    void Click(wxWindow& control)
    {
        const wxSize size = control.GetSize();
        SendMouse(control, wxEVT_LEFT_DOWN, size.x / 2, size.y / 2);
        SendMouse(control, wxEVT_LEFT_UP, size.x / 2, size.y / 2);
        Pump();
    }
    // A clip that ffmpeg makes, opened by the program's movie player and previewed as a file.
    void PreviewClip(const std::string& arguments, double seconds, SourcePreviewState state)
    {
        const std::string clip = home_ + "/clip.mp4";
        // An ASSERT in a helper leaves the helper, not the test: after a failure here the test
        // goes on without a preview.
        ASSERT_TRUE(MakeMovie(arguments, clip));
        player_ = std::make_unique<FFMPEGMoviePlayer>(Wide(clip).c_str(), true, true);
        ASSERT_TRUE(player_->Init());
        previewer_->source = player_.get();
        previewer_->type = SPT_File;
        previewer_->state = state;
        previewer_->title = L"File: clip.mp4";
        previewer_->time = seconds;
        // Sent last, because the panel takes title, time, type and state from the previewer when
        // it is told.
        previewer_->Notify(PreviewerNotification::NewContent);
        Pump();
    }
    void DropItem(ZelTransferDataType type, const std::wstring& text)
    {
        ZelDragStringObject item(type, text.c_str());
        // The item is written out as bytes and read back by a receiver, as in a real drag between
        // windows, so the test covers the packed form as well as the panel's handling.
        std::vector<unsigned char> bytes(item.GetDataSize());
        ASSERT_TRUE(item.GetDataHere(bytes.data()));
        ZelRecieverDataObject receiver;
        ASSERT_TRUE(receiver.SetData(ZelDataFormat(), bytes.size(), bytes.data()));
        panel_->HandleDrop(receiver);
    }

    LXSourcePreviewPanel* panel_ = nullptr;
    std::unique_ptr<FFMPEGMoviePlayer> player_;
};

TEST_F(SourcePreviewPanelTest, AClipShowsItsSizePlayerFormatLengthAndTimeUntilItStops)
{
    EXPECT_TRUE(panel_->IsBound());
    EXPECT_EQ(Text(panel_->GetLengthText()), L"00:00:00");
    EXPECT_FALSE(panel_->GetPlaybackBar()->IsActive()) << "nothing previewed yet";

    // The player's length is the time of the last frame: two frames a second for 76 s put it at
    // 75.5 s.
    PreviewClip("-f lavfi -i testsrc=size=64x48:rate=2:duration=76 -c:v mpeg4", 30.25, SPS_Playing);
    // Compared exactly, since 75.5 has an exact binary form. The texts and the bar's position
    // below are derived from this length.
    ASSERT_EQ(player_->GetDuration(), 75.5);
    // The parts are minutes, seconds and hundredths, not hours: 75.5 s is 1 minute, 15 seconds and
    // 50 hundredths.
    EXPECT_EQ(Text(panel_->GetLengthText()), L"01:15:50");
    EXPECT_EQ(Text(panel_->GetCurrentTimeText()), L"00:30:25");
    EXPECT_EQ(Text(panel_->GetSourceText()), L"File: clip.mp4");
    EXPECT_EQ(Text(panel_->GetSizeText()), L"Size: 64 x 48");
    EXPECT_EQ(Text(panel_->GetPlayerText()), L"Player: FFMPEG Player");
    EXPECT_EQ(Text(panel_->GetFormatText()), std::wstring(L"Format: ") + player_->GetInfo());
    EXPECT_TRUE(panel_->GetPlaybackBar()->IsActive());
    // The bar holds its position as a fraction of the length: 30.25 / 75.5 is about 0.4007.
    EXPECT_NEAR(panel_->GetPlaybackBar()->GetCurrentFrame(), 30.25 / 75.5, 1e-5);
    EXPECT_TRUE(panel_->GetPreviewWindow()->IsShown());
    // The texts are as wide as what they say.
    EXPECT_GE(panel_->GetSizeText()->GetSize().x, panel_->GetSizeText()->GetBestSize().x);

    previewer_->time = 75.0;
    previewer_->Notify(PreviewerNotification::PlaybackTick);
    EXPECT_EQ(Text(panel_->GetCurrentTimeText()), L"01:15:00");

    // The source stays set, so the zeros and the hidden picture come from the stopped state alone.
    previewer_->state = SPS_Stopped;
    previewer_->Notify(PreviewerNotification::PlayStateChanged);
    EXPECT_EQ(Text(panel_->GetCurrentTimeText()), L"00:00:00");
    EXPECT_EQ(Text(panel_->GetLengthText()), L"00:00:00");
    EXPECT_FALSE(panel_->GetPreviewWindow()->IsShown());

    previewer_->source = nullptr;
    previewer_->type = SPT_None;
    previewer_->Notify(PreviewerNotification::NewContent);
    // A cleared detail is a single blank, not an empty string, so a comparison with an empty text
    // would fail.
    EXPECT_EQ(Text(panel_->GetSizeText()), L" ");
    EXPECT_EQ(Text(panel_->GetPlayerText()), L" ");
    EXPECT_FALSE(panel_->GetPlaybackBar()->IsActive());
    EXPECT_FALSE(panel_->GetLengthText()->IsEnabled());
}

TEST_F(SourcePreviewPanelTest, ThePictureIsCentredInItsContainerAtItsOwnProportions)
{
    PreviewClip("-f lavfi -i testsrc=size=160x90:rate=5:duration=1 -c:v mpeg4", 0.0, SPS_Paused);
    wxWindow* container = Control<wxWindow>(L"ID_SOURCE_PREVIEW_BITMAP_CONTAINER");
    ASSERT_NE(container, nullptr);
    // One tall, one narrow and one wide frame, so that the container's shape changes and the
    // picture has to be placed anew for each.
    for (const wxSize& size : {wxSize(300, 460), wxSize(220, 300), wxSize(500, 400)})
    {
        frame_->SetSize(size);
        panel_->SetSize(0, 0, size.x - 20, size.y - 20);
        Pump();
        const wxSize area = container->GetSize();
        // Without this check a container squeezed to nothing could match FitRect with an empty
        // rectangle and prove nothing.
        ASSERT_GT(area.x, 0);
        EXPECT_EQ(panel_->GetPreviewWindow()->GetRect(), LXSourcePreviewPanel::FitRect(160, 90, area))
            << area.x << "x" << area.y;
        EXPECT_TRUE(panel_->GetPreviewWindow()->IsShown());
    }
}

TEST_F(SourcePreviewPanelTest, ButtonsDriveThePreviewersVariablesAndTheBarHoldsThePreviewWhileDragged)
{
    PreviewClip("-f lavfi -i testsrc=size=64x48:rate=5:duration=4 -c:v mpeg4", 1.0, SPS_Playing);
    // The logs listen to the variables themselves, so they also catch short pushes that are over
    // by the time Click returns.
    ValueLog play(*previewer_->FindVariable(MakeFourCC("SPPL")));
    ValueLog stop(*previewer_->FindVariable(MakeFourCC("SPST")));
    auto* playButton = Control<RUDSwitchToggleButton>(L"ID_SOURCE_PREVIEW_PLAYBUTTON");
    auto* stopButton = Control<RUDToggleButton>(L"ID_SOURCE_PREVIEW_STOPBUTTON");
    auto* autoPreview = Control<RUDToggleButton>(L"ID_SOURCE_PREVIEW_AUTO_PREVIEW");
    auto* audio = Control<RUDToggleButton>(L"ID_SOURCE_PREVIEW_AUDIOENABLE_BUTTON");
    ASSERT_TRUE(playButton && stopButton && autoPreview && audio);
    // Each control is a mapping target by its path, with the previewer variable it stands for.
    struct Target
    {
        const AssignableWidget* widget;
        const wchar_t* path;
        // A reference to an array of five, four letters and the ending zero, keeps the literal's
        // size, which a plain pointer would lose on the way to MakeFourCC.
        const char (&id)[5];
    };
    for (const Target& t :
         {Target{autoPreview, L"/spreview/AUTOPREV", "SPAP"},
          Target{panel_->GetPlaybackBar(), L"/spreview/SPOS", "SPPO"},
          Target{playButton, L"/spreview/PLAY", "SPPL"}, Target{stopButton, L"/spreview/STOP", "SPST"},
          Target{audio, L"/spreview/AUDENBLED", "SPAU"}})
    {
        EXPECT_EQ(MappingTarget::ControlPath, t.widget->GetMappingTarget().GetKind()) << t.id;
        EXPECT_EQ(std::wstring(t.path), t.widget->GetMappingTarget().GetControlPath()) << t.id;
        EXPECT_EQ(MakeFourCC(t.id), t.widget->GetMappingTarget().GetVariableID()) << t.id;
    }

    Click(*playButton);
    EXPECT_EQ(play.values, (std::vector<float>{1.0f, 0.0f})) << "a push: 1 at the press, 0 at the release";
    Click(*stopButton);
    EXPECT_EQ(stop.values, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_TRUE(previewer_->requests.empty()) << "the previewer acts on its variables itself";

    Click(*audio);
    EXPECT_TRUE(previewer_->audio);
    Click(*autoPreview);
    EXPECT_TRUE(previewer_->autoPreview);
    // Cleared because the click on the stop button has already left a 1 and a 0 here; the next
    // pair must come from auto preview.
    stop.values.clear();
    Click(*autoPreview);
    EXPECT_FALSE(previewer_->autoPreview);
    EXPECT_EQ(stop.values, (std::vector<float>{1.0f, 0.0f})) << "turning auto preview off stops the preview";

    // The previewer's own variable changes show on the buttons.
    previewer_->FindVariable(MakeFourCC("SPST"))->SetFloat(1.0f);
    EXPECT_TRUE(stopButton->GetToggleValue());
    previewer_->FindVariable(MakeFourCC("SPST"))->SetFloat(0.0f);
    EXPECT_FALSE(stopButton->GetToggleValue());

    // Held while playing: paused, then playing again at the release.
    RUDPreviewPlaybackControl& bar = *panel_->GetPlaybackBar();
    const wxSize size = bar.GetSize();
    ASSERT_GT(size.x, 20);
    const int y = size.y / 2;
    // Press, move and release lie at a quarter, a half and three quarters of the bar, so each has
    // its own position and the three must rise.
    SendMouse(bar, wxEVT_LEFT_DOWN, size.x / 4, y);
    SendMouse(bar, wxEVT_MOTION, size.x / 2, y);
    SendMouse(bar, wxEVT_LEFT_UP, size.x * 3 / 4, y);
    Pump();
    std::vector<std::wstring> kinds;
    for (const auto& r : previewer_->requests)
        kinds.push_back(r.what);
    // The press asks for its position before it pauses, and the release sets the last position
    // before playback starts again.
    EXPECT_EQ(kinds, (std::vector<std::wstring>{L"position", L"pause", L"position", L"position", L"start"}));
    const auto positions = previewer_->Of(L"position");
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_LT(std::stof(positions[0].text), std::stof(positions[1].text));
    EXPECT_LT(std::stof(positions[1].text), std::stof(positions[2].text));

    // Held while paused: it stays paused.
    previewer_->requests.clear();
    // No Notify follows, so the gesture has to look up the state at the time of the press instead
    // of relying on what the panel was last told.
    previewer_->state = SPS_Paused;
    SendMouse(bar, wxEVT_LEFT_DOWN, size.x / 2, y);
    SendMouse(bar, wxEVT_LEFT_UP, size.x / 2, y);
    Pump();
    // One position for the press and one for the release, even though both are at the same point.
    EXPECT_EQ(previewer_->Of(L"position").size(), 2u);
    EXPECT_TRUE(previewer_->Of(L"pause").empty());
    EXPECT_TRUE(previewer_->Of(L"start").empty());
}

TEST_F(SourcePreviewPanelTest, DropsPreviewFilesAndKnownEffectsOnlyWhileThePreviewerIsEnabled)
{
    EffectLibrary::Instance()->Add(*new QuietFx(L"Glow"), L"Color");
    TransitionLibrary::Instance()->Add(*new QuietTransition(L"Wipe"), L"Basic");
    DropItem(ZelTransferDataType_Path, L"/media/clip one.mov");
    DropItem(ZelTransferDataType_Effect, L"Glow");
    // Neither library entry exists under this name, so the drop is dropped silently. The later
    // "Glow" as a transition fails likewise, since it is known as an effect only.
    DropItem(ZelTransferDataType_Effect, L"Nowhere");
    DropItem(ZelTransferDataType_Transition, L"Wipe");
    DropItem(ZelTransferDataType_Transition, L"Glow");
    DropItem(ZelTransferDataType_Cell, L"<CELL/>");
    const std::string list = "file:///media/first.png\r\nfile:///media/second.png\r\n";
    ZelRecieverDataObject files;
    // The size counts the ending zero of the text. The list names two files separated by line
    // ends, and the first alone is previewed.
    ASSERT_TRUE(files.SetData(wxDataFormat(wxDF_FILENAME), list.size() + 1, list.c_str()));
    panel_->HandleDrop(files);

    // Six items and one file list make four requests: the path, the effect, the transition and the
    // first file. The two unknown names and the cell leave no trace.
    ASSERT_EQ(previewer_->requests.size(), 4u);
    EXPECT_EQ(previewer_->requests[0].what, L"file");
    EXPECT_EQ(previewer_->requests[0].text, L"/media/clip one.mov");
    EXPECT_EQ(previewer_->requests[0].origin, SPO_File);
    EXPECT_EQ(previewer_->requests[1].text, L"Glow");
    EXPECT_EQ(previewer_->requests[2].what, L"transition");
    EXPECT_EQ(previewer_->requests[3].text, L"/media/first.png");
    EXPECT_EQ(previewer_->requests[3].origin, SPO_File);

    previewer_->enabled = false;
    previewer_->requests.clear();
    DropItem(ZelTransferDataType_Path, L"/media/clip one.mov");
    DropItem(ZelTransferDataType_Effect, L"Glow");
    EXPECT_TRUE(previewer_->requests.empty());
    // The libraries are shared by the whole program, so they are reset here; otherwise "Glow" and
    // "Wipe" would still be there for later tests.
    T_Singleton<EffectLibrary>::Reset();
    T_Singleton<TransitionLibrary>::Reset();
}
TEST_F(SourcePreviewPanelTest, AStillShowsNoTimesAndAnEffectShowsNoFileDetails)
{
    // After a clip the time texts are enabled.
    PreviewClip("-f lavfi -i testsrc=size=64x48:rate=2:duration=4 -c:v mpeg4", 1.0, SPS_Playing);
    ASSERT_TRUE(panel_->GetLengthText()->IsEnabled());
    const std::string png = home_ + "/still.png";
    ASSERT_TRUE(MakePicture("-size 40x30 xc:red", png));
    // The loader is a temporary, while the source it creates is owned by this test and must live
    // as long as the previewer points at it.
    std::unique_ptr<VisualSource> still(PNGLoader().CreateSource(Path(Wide(png))));
    ASSERT_NE(still, nullptr);
    ASSERT_TRUE(still->Init());
    previewer_->source = still.get();
    previewer_->title = L"File: still.png";
    previewer_->Notify(PreviewerNotification::NewContent);
    EXPECT_EQ(Text(panel_->GetSizeText()), L"Size: 40 x 30");
    EXPECT_EQ(Text(panel_->GetLengthText()), L"00:00:00");
    // The previewer still holds the clip's time of 1.0 and its playing state, so the zeros show
    // that a still ignores both.
    EXPECT_EQ(Text(panel_->GetCurrentTimeText()), L"00:00:00");
    EXPECT_TRUE(panel_->GetLengthText()->IsEnabled()) << "a still leaves the texts' state alone";
    EXPECT_TRUE(panel_->GetCurrentTimeText()->IsEnabled());
    EXPECT_TRUE(panel_->GetPlaybackBar()->IsActive());

    // An effect shown on the demonstration picture: no file details, no playback position.
    previewer_->type = SPT_Effect;
    previewer_->title = L"Effect: Glow";
    previewer_->Notify(PreviewerNotification::NewContent);
    EXPECT_EQ(Text(panel_->GetSourceText()), L"Effect: Glow");
    // The still remains the previewer's source, so the blanks result from the type being an effect
    // and not from a missing picture.
    for (ZelStaticTextBitmap* text :
         {panel_->GetSizeText(), panel_->GetPlayerText(), panel_->GetFormatText()})
        EXPECT_EQ(Text(text), L" ");
    EXPECT_FALSE(panel_->GetPlaybackBar()->IsActive());
    EXPECT_EQ(panel_->GetPlaybackBar()->GetCurrentFrame(), 0.0f);
    EXPECT_TRUE(panel_->GetPreviewWindow()->IsShown());

    // The still is destroyed when this function ends, before TearDown runs, so it has to be
    // detached here and the panel told.
    previewer_->source = nullptr;
    previewer_->Notify(PreviewerNotification::NewContent);
}
} // namespace
