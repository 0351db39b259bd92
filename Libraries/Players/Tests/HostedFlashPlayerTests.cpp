/*
 * Runs the hosted Flash player against a test plug-in and small generated movies, and checks
 * frames, timing, variables, streams and refusals. Each movie is a SWF header followed by text
 * settings that tell the plug-in how to behave, and the plug-in paints the frame number into the
 * pixels. A typical test writes the movie, opens and initialises a player, starts it, allocates a
 * frame and reads the number back through Draw. The sizer, the frame rates and the plug-in are
 * shared state set up by the fixture, so a test that changes them affects what it opens
 * afterwards.
 */
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Framework/FourCC.h"
#include "Framework/SetupData.h"
#include "Framework/ZelBitmap.h"
#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/FlashPlayers/FlashPlugin.h"
#include "Services/VisualSources/FlashPlayers/OSXFlashMovieLoader.h"
#include "Services/VisualSources/FlashPlayers/OSXFlashMoviePlayer.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "SystemAdapters/OSX/SourceHandlerFactory.h"

using MozillaHost::OSXFlashMoviePlayer;

namespace
{
// An SWF header of `frames` frames at `rate` per second (RECT 550 × 400 pixels), then the test
// plug-in's settings.
std::string hostedMovieBytes(uint8_t rate, uint16_t frames, const std::string& settings, char signature = 'F')
{
    // The frame count goes in low byte first: 300 becomes 44, 1, since 300 = 1 * 256 + 44. The
    // signature is a parameter so that a test can change only the first byte and leave the rest as
    // it is.
    const unsigned char header[] = {static_cast<unsigned char>(signature),
                                    'W',
                                    'S',
                                    10,
                                    0x40,
                                    0x9C,
                                    0,
                                    0,
                                    0x78,
                                    0x00,
                                    0x05,
                                    0x5F,
                                    0x00,
                                    0x00,
                                    0x0F,
                                    0xA0,
                                    0x00,
                                    0x00,
                                    rate,
                                    static_cast<unsigned char>(frames & 255),
                                    static_cast<unsigned char>(frames >> 8)};
    // The length is passed explicitly because the header holds zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(header), sizeof(header)) + "#MRVTEST\n" + settings;
}

class SmallFlashSizer : public VisualSizer
{
public:
    SmallFlashSizer(int w, int h) : w_(w), h_(h) {}
    void Size(int& width, int& height) override
    {
        width = w_;
        height = h_;
    }
    int w_, h_;
};

// The colour the test plug-in draws for a frame: blue = frame & 255, green = frame >> 8, red = 64.
struct DrawnFrame
{
    int frame = -1;
    int alpha = -1;
    double position = 0;
};

class HostedFlashPlayerTest : public PlayersTest
{
protected:
    void SetUp() override
    {
        PlayersTest::SetUp();
        ASSERT_TRUE(MozillaHost::gFlashPlugin.initPlugin(MRV_FLASH_TEST_PLUGIN));
        // The service is given the address of a fixture member, so TearDown must take it out again
        // before the fixture is destroyed.
        VisualSourceService::Instance()->SetSizer(VST_Flash, &sizer_);
        VisualSourceService::Instance()->SetMonitorFrameRate(60.0f);
        VisualSourceService::Instance()->SetFlashFrameRateDivider(1);
        OSXFlashMoviePlayer::ResetPlayerNameForTests();
    }
    void TearDown() override
    {
        VisualSourceService::Instance()->SetSizer(VST_Flash, nullptr);
        PlayersTest::TearDown();
    }

    std::wstring Movie(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the file is written out
        // before its path is handed on. Binary mode keeps the header bytes unchanged.
        std::ofstream(File(name), std::ios::binary) << bytes;
        return Wide(File(name));
    }

    std::unique_ptr<OSXFlashMoviePlayer> Open(const std::wstring& path)
    {
        auto player = std::make_unique<OSXFlashMoviePlayer>(path.c_str());
        EXPECT_TRUE(player->Init());
        return player;
    }

    // Asks for the frame at time t, waits until it is done and decodes the first pixel. The pixels
    // are read under the player's lock and only after WaitForFrame, since RequestFrame alone does
    // not promise a finished picture. Frame 299 arrives as blue 43 and green 1, and 43 | (1 << 8)
    // gives 299 again.
    static DrawnFrame Draw(OSXFlashMoviePlayer& player, VisualSourceFrame& frame, double t)
    {
        player.RequestFrame(frame, t);
        player.WaitForFrame();
        DrawnFrame drawn;
        player.Lock();
        const unsigned char* p = frame.bitmap_->GetDataPtr();
        drawn.frame = p[0] | (p[1] << 8);
        drawn.alpha = p[3];
        player.Unlock();
        drawn.position = player.GetFramePosition();
        return drawn;
    }

    SmallFlashSizer sizer_{64, 36};
};
} // namespace

TEST_F(HostedFlashPlayerTest, LearnsTheMovieAtInitAndDrawsTheFrameOfEachTime)
{
    auto player = Open(Movie("clip.swf", hostedMovieBytes(30, 300, "var statement=x\n")));
    EXPECT_EQ(player->GetWidth(), 64);
    EXPECT_EQ(player->GetHeight(), 36);
    EXPECT_DOUBLE_EQ(player->GetDuration(), 10.0);
    EXPECT_EQ(player->GetTotalFrames(), 300);
    EXPECT_STREQ(player->GetInfo(), L"Flash 10");
    EXPECT_STREQ(player->GetPlayerName(), L"Netscape Flash Player 10.1");
    EXPECT_TRUE(trace_->Contains(L"Netscape Flash Player version found: Netscape Flash Player 10.1"));
    EXPECT_TRUE(player->HasEditableText());
    EXPECT_EQ(player->GetType(), VST_Flash);
    EXPECT_EQ(player->GetBitmap(), nullptr);
    EXPECT_FALSE(player->HasAlphaChannel());

    ASSERT_TRUE(player->Start(true));
    VisualSourceFrame* frame = player->AllocateFrame();
    ASSERT_NE(frame, nullptr);
    // The drawn frame is t * 30 rounded down and held within 0 to 299, while the reported position
    // is t rounded to the nearest frame and not clamped. So 4.01 (120.3) gives frame 120 at 4.0,
    // 4.02 (120.6) still draws 120 but reports 121 / 30, and 12.0 draws 299 yet reports 12.0.
    struct Case
    {
        double t;
        int frame;
        double position;
    } cases[] = {
        {4.0, 120, 4.0}, {12.0, 299, 12.0}, {-1.0, 0, -1.0}, {4.01, 120, 4.0}, {4.02, 120, 121.0 / 30}};
    for (const Case& c : cases)
    {
        const DrawnFrame drawn = Draw(*player, *frame, c.t);
        EXPECT_EQ(drawn.frame, c.frame) << c.t;
        EXPECT_NEAR(drawn.position, c.position, 1e-9) << c.t;
        EXPECT_NEAR(frame->position_, c.position, 1e-9) << c.t;
        EXPECT_EQ(drawn.alpha, 255);
    }
    // A movie grabs at every request, even for the same time.
    std::wstring updates;
    ASSERT_TRUE(player->GetVariableValue(L"updates", updates));
    Draw(*player, *frame, 4.02);
    std::wstring after;
    ASSERT_TRUE(player->GetVariableValue(L"updates", after));
    EXPECT_EQ(std::stoi(after), std::stoi(updates) + 1);
    std::wstring window;
    ASSERT_TRUE(player->GetVariableValue(L"window", window));
    EXPECT_EQ(window, L"64x36");
    player->ReleaseFrame(frame);
    player->Stop();
}

TEST_F(HostedFlashPlayerTest, PassesTheEmbedParametersAndAllowsNetworkingOnlyWhenSet)
{
    const std::wstring path = Movie("params.swf", hostedMovieBytes(30, 10, ""));
    for (bool allowed : {false, true})
    {
        // Saved before the player is opened, and a new player is made for each value, so each pass
        // hands the plug-in arguments built from the setting in force.
        ASSERT_TRUE(SetupData::Instance()->SaveBool(L"FLASHALLOWNETWORK", allowed));
        auto player = Open(path);
        ASSERT_TRUE(player->Start(true));
        std::wstring args;
        ASSERT_TRUE(player->GetVariableValue(L"args", args));
        EXPECT_EQ(args, std::wstring(L"allowScriptAccess=always;allowNetworking=") +
                            (allowed ? L"all" : L"internal") +
                            L";LOOP=true;MENU=false;width=100%;height=100%;wmode=direct;scale=default;");
        std::wstring url;
        ASSERT_TRUE(player->GetVariableValue(L"movieurl", url));
        EXPECT_EQ(url, L"file://" + Wide(MozillaHost::PercentEncodePath(File("params.swf"))));
        player->Stop();
    }
}

TEST_F(HostedFlashPlayerTest, ADeclaredDurationDrawsFrameZeroAtTheDisplayRate)
{
    // The header alone would give 300 / 30 = 10 s, and frame 150 at 5.0 s; the movie's own
    // duration variable wins, and the timeline stays at frame 0.
    auto player = Open(Movie("declared.swf", hostedMovieBytes(30, 300, "var duration=12.5\n")));
    EXPECT_DOUBLE_EQ(player->GetDuration(), 12.5);
    ASSERT_TRUE(player->Start(true));
    EXPECT_EQ(player->GetFrameRate(), 60);
    VisualSourceFrame* frame = player->AllocateFrame();
    EXPECT_EQ(Draw(*player, *frame, 5.0).frame, 0);
    EXPECT_EQ(Draw(*player, *frame, 11.0).frame, 0);
    player->ReleaseFrame(frame);
    player->Stop();
    // The new divider is set while the player is stopped and shows after the next Start: 60 / 2 =
    // 30.
    VisualSourceService::Instance()->SetFlashFrameRateDivider(2);
    ASSERT_TRUE(player->Start(true));
    EXPECT_EQ(player->GetFrameRate(), 30);
    player->Stop();
}

TEST_F(HostedFlashPlayerTest, FallsBackWhenTheMovieCannotAnswer)
{
    auto noCount = Open(Movie("nocount.swf", hostedMovieBytes(25, 300, "totalframes=fail\n")));
    EXPECT_EQ(noCount->GetTotalFrames(), 1);
    EXPECT_DOUBLE_EQ(noCount->GetDuration(), 1.0 / 25);
    EXPECT_TRUE(trace_->Contains(L"Error in flash player: could not get number of frames"));

    // Only the signature differs from a normal movie, yet the version 10 and rate 30 in the bytes
    // after it are not used: the player reports version 0 and 24 frames per second.
    auto compressed = Open(Movie("packed.swf", hostedMovieBytes(30, 300, "", 'C')));
    EXPECT_STREQ(compressed->GetInfo(), L"Flash 0");
    EXPECT_EQ(compressed->GetHeader().frameRate, 24);

    // No scripting object: the file becomes a source, its start fails.
    auto noScript = Open(Movie("noscript.swf", hostedMovieBytes(30, 300, "")));
    // Set after Open, because Init is expected to succeed and only Start to fail. It is cleared
    // straight afterwards, or the next movie in this test would lose its scripting object too.
    setenv("FLASH_TEST_PLUGIN_NOSCRIPT", "1", 1);
    EXPECT_FALSE(noScript->Start(true));
    unsetenv("FLASH_TEST_PLUGIN_NOSCRIPT");
    EXPECT_TRUE(trace_->Contains(
        L"Failed loading flash file, flash plugin version 8 or above is needed, please install "
        L"a newer version."));
    noScript->Stop();

    // A failed GotoFrame leaves the frame as it was and the source not updated.
    auto noGoto = Open(Movie("nogoto.swf", hostedMovieBytes(30, 300, "gotoframe=fail\n")));
    ASSERT_TRUE(noGoto->Start(true));
    VisualSourceFrame* frame = noGoto->AllocateFrame();
    // A marker the plug-in would not draw: at 2.0 s the frame is 60, so blue would be 60 and not
    // 77.
    frame->bitmap_->GetDataPtr()[0] = 77;
    noGoto->RequestFrame(*frame, 2.0);
    noGoto->WaitForFrame();
    EXPECT_FALSE(noGoto->Updated());
    EXPECT_EQ(frame->bitmap_->GetDataPtr()[0], 77);
    noGoto->ReleaseFrame(frame);
    noGoto->Stop();
}

TEST_F(HostedFlashPlayerTest, ReadsAndWritesMovieVariablesByBothRoutes)
{
    // The same checks run with and without the extra setting line, so both ways of reaching a
    // movie variable must give the same answers. Each settings line ends in a newline, which is
    // why the route can simply be appended.
    for (const char* route : {"", "zel\n"})
    {
        auto player =
            Open(Movie("vars.swf", hostedMovieBytes(30, 300, std::string("var text=plain\n") + route)));
        ASSERT_TRUE(player->Start(true));
        EXPECT_TRUE(player->HasVariable(L"text"));
        EXPECT_FALSE(player->HasVariable(L"nothing"));
        std::wstring value;
        EXPECT_FALSE(player->GetVariableValue(L"nothing", value));
        EXPECT_EQ(value, L"");
        // Markup and non-ASCII text survive the trip.
        const std::wstring text = L"a<b>&\"c\" \u00e9\u5b57";
        EXPECT_TRUE(player->SetVariableValue(L"text", text.c_str()));
        ASSERT_TRUE(player->GetVariableValue(L"text", value));
        EXPECT_EQ(value, text) << route;
        if (*route)
        {
            std::wstring call;
            ASSERT_TRUE(player->GetVariableValue(L"lastset", call));
            // The search text stops before the non-ASCII characters, so this checks the escaping
            // of markup only; the round trip above covers the rest.
            EXPECT_NE(call.find(L"<string>text</string><string>a&lt;b&gt;&amp;&quot;c&quot; "),
                      std::wstring::npos)
                << "names and values go escaped";
        }
        // The cell's text goes into "text".
        EXPECT_TRUE(player->SetText(L"Hello cell"));
        ASSERT_TRUE(player->GetVariableValue(L"text", value));
        EXPECT_EQ(value, L"Hello cell");
        player->Stop();
    }
}

TEST_F(HostedFlashPlayerTest, PushesTheStandardVariablesBeforeEachFrame)
{
    auto player = Open(Movie("std.swf", hostedMovieBytes(30, 300, "var position=0\nvar parameter1=0\n")));
    EXPECT_EQ(player->GetParameterCount(), 1);
    ASSERT_TRUE(player->Start(true));
    VisualSourceFrame* frame = player->AllocateFrame();
    // Index 0 is the variable parameter1, and the value goes out times 100 with three decimals:
    // 0.25 becomes 25.000.
    player->SetParameter(0, 0.25f);
    Draw(*player, *frame, 2.5);
    std::wstring value;
    ASSERT_TRUE(player->GetVariableValue(L"position", value));
    EXPECT_EQ(value, L"2.500");
    ASSERT_TRUE(player->GetVariableValue(L"parameter1", value));
    EXPECT_EQ(value, L"25.000");
    std::wstring before;
    // The plug-in counts the sets per variable. Drawing 2.5 a second time must leave the count
    // alone, as the same text was already sent.
    ASSERT_TRUE(player->GetVariableValue(L"setcount:position", before));
    Draw(*player, *frame, 2.5);
    ASSERT_TRUE(player->GetVariableValue(L"setcount:position", value));
    EXPECT_EQ(value, before) << "an unchanged position is not pushed again";
    EXPECT_FALSE(player->GetVariableValue(L"setcount:tempo", value))
        << "a variable the movie lacks is never set";
    player->ReleaseFrame(frame);
    player->Stop();
}

TEST_F(HostedFlashPlayerTest, SubtitleMoviesTakeAlphaFromBrightness)
{
    // Changed in place and before Open: the service keeps pointing at sizer_, and the player
    // learns its size during Init.
    sizer_ = SmallFlashSizer(1920, 1080);
    auto player = Open(Movie("Intro_Subtitle_Lucida_Lower_Solid_Ital_Zoom.swf",
                             hostedMovieBytes(30, 300, "var statement=x\nvar text_box_width=0\n")));
    EXPECT_TRUE(player->HasAlphaChannel());
    ASSERT_TRUE(player->Start(true));
    std::wstring value;
    ASSERT_TRUE(player->GetVariableValue(L"text_box_width", value));
    EXPECT_EQ(value, L"1440");
    VisualSourceFrame* frame = player->AllocateFrame();
    for (int f : {0, 100, 299})
    {
        // The extra millisecond, 0.03 of a frame, keeps f / 30.0 * 30 from landing just below f
        // and being rounded down to f - 1.
        const DrawnFrame drawn = Draw(*player, *frame, f / 30.0 + 0.001);
        EXPECT_EQ(drawn.frame, f);
        // Alpha is a weighted mean of the colours with blue counted twice: (2 * blue + green +
        // red) / 4. Frame 299 has blue 43, green 1 and red 64, so 151 >> 2 = 37.
        EXPECT_EQ(drawn.alpha, (2 * (f & 255) + (f >> 8) + 64) >> 2) << f;
    }
    player->ReleaseFrame(frame);
    player->Stop();
}

TEST_F(HostedFlashPlayerTest, TwoSourcesDrawingAtOnceEachSeeTheirOwnFrames)
{
    // Different rates make a mix-up visible: the first source moves 7.5 frames per step and the
    // second 5. Steps of 0.25 and 0.5 are exact in binary, so rounding down gives the expected
    // numbers.
    auto first = Open(Movie("one.swf", hostedMovieBytes(30, 300, "")));
    auto second = Open(Movie("two.swf", hostedMovieBytes(10, 300, "")));
    ASSERT_TRUE(first->Start(true));
    ASSERT_TRUE(second->Start(true));
    VisualSourceFrame* a = first->AllocateFrame();
    VisualSourceFrame* b = second->AllocateFrame();
    bool allRight = true;
    std::thread other(
        [&]
        {
            for (int i = 0; i < 40; ++i)
                allRight = allRight && Draw(*second, *b, i * 0.5).frame == i * 5;
        });
    for (int i = 0; i < 40 && allRight; ++i)
        EXPECT_EQ(Draw(*first, *a, i * 0.25).frame, static_cast<int>(30 * (i * 0.25)));
    other.join();
    EXPECT_TRUE(allRight);
    first->ReleaseFrame(a);
    second->ReleaseFrame(b);
    first->Stop();
    second->Stop();
}

TEST_F(HostedFlashPlayerTest, ServesTheStreamsTheMovieAsksFor)
{
    // Relative requests start from the movie's folder, so data has to sit beside loader.swf.
    std::filesystem::create_directories(File("data"));
    std::ofstream(File("data/items.xml")) << "<items/>";
    auto player = Open(Movie("loader.swf", hostedMovieBytes(30, 300, "")));
    ASSERT_TRUE(player->Start(true));
    // Setting load makes the test plug-in ask for that stream; the text is read on the next lines
    // without waiting, so it has to be delivered by the time this call returns.
    ASSERT_TRUE(player->SetVariableValue(L"load", L"data/items.xml"));
    std::wstring value;
    ASSERT_TRUE(player->GetVariableValue(L"loaded:data/items.xml", value));
    EXPECT_EQ(value, L"<items/>");
    ASSERT_TRUE(player->GetVariableValue(L"reason:data/items.xml", value));
    EXPECT_EQ(value, L"0");
    ASSERT_TRUE(player->SetVariableValue(L"load", L"../outside.xml"));
    EXPECT_FALSE(player->GetVariableValue(L"loaded:../outside.xml", value));
    // Network access is off by default.
    ASSERT_TRUE(player->SetVariableValue(L"load", L"http://127.0.0.1:9/x"));
    EXPECT_TRUE(trace_->Contains(L"network access for Flash movies is off"));
    player->Stop();
}

TEST_F(HostedFlashPlayerTest, SnapshotsAtTheSnapshotSizeAndComesBack)
{
    auto player = Open(Movie("snap.swf", hostedMovieBytes(30, 300, "")));
    // No Start is needed for a snapshot. Position 0.5 is a share of the duration, so it shows 5 s,
    // and the player is back at the sizer's 64 x 36 afterwards.
    ZelBitmap* snapshot = player->GetSnapshot(0.5f);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_NE(snapshot->GetDataPtr(), nullptr);
    EXPECT_EQ(snapshot->GetDataPtr()[0], 150); // frame 150 of a 10 s movie
    EXPECT_EQ(player->GetWidth(), 64);
    EXPECT_EQ(player->GetHeight(), 36);
    EXPECT_TRUE(player->IsInitialised());
    EXPECT_EQ(player->GetSnapshot(0.5f), snapshot) << "the same position is cached";
}

TEST_F(HostedFlashPlayerTest, TheRegistryRefusesAMovieWithoutAPluginAfterReadingItsHeader)
{
    // Affects this test only, as SetUp initialises the plug-in again for the next one.
    MozillaHost::gFlashPlugin.unload();
    Path::SetAlias(L"res", Wide(File("res")).c_str());
    T_Singleton<VisualSourceService>::Reset();
    VisualSourceService* service = VisualSourceService::Instance();
    service->AddVisualSourceHandler(new OSXFlashMovieLoader());
    const std::wstring movie = Movie("lonely.swf", hostedMovieBytes(30, 300, ""));
    std::vector<SourceRefusal> refusals;
    EXPECT_EQ(service->GetSource(Path(movie), nullptr, true, &refusals), nullptr);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].reason, L"no Flash plug-in is installed");
    EXPECT_TRUE(trace_->Contains(L"Error in flash player: could not initialize plugin"));
    EXPECT_TRUE(trace_->Contains(L"Flash movie " + movie + L" refused: no Flash plug-in is installed"));
    // A file that is no movie is refused for that, before any plug-in is looked for.
    refusals.clear();
    // The plug-in is still missing, so a different reason here shows that the header is checked
    // first.
    const std::wstring text = Movie("text.swf", "just some text, not a movie");
    EXPECT_EQ(service->GetSource(Path(text), nullptr, true, &refusals), nullptr);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].reason, L"it is no SWF movie this player reads");
    T_Singleton<VisualSourceService>::Reset();
}

TEST(OSXFlashMovieLoaderTest, HandlesFlashFilesUnderItsCode)
{
    OSXFlashMovieLoader loader;
    EXPECT_TRUE(loader.HandleType(FILETYPE_FLASH));
    EXPECT_FALSE(loader.HandleType(FILETYPE_QUICKTIME));
    EXPECT_EQ(loader.GetFourCC(), MakeFourCC("SWF_"));
    EXPECT_STREQ(loader.GetName(), L"Netscape Flash Movie Loader");
}
