/*
 * Checks capture cards from the pure rules up to the camera handler, using cards that draw a
 * numbered test pattern. The fixture's Make puts a pattern backend behind an enumerator, and a
 * test then gets the camera by name and the card behind it by number. It acts on one side, such as
 * changing the card's signal, and observes the other through frames, settings and log lines.
 * Frames arrive while the camera is triggered, so tests that wait for one trigger in a loop with a
 * time limit. The V4L2 parts are checked through their static conversions and with plain files.
 */
#include <linux/videodev2.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "CardFrames.h"
#include "PlayersTestEnvironment.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/Cameras/CameraHandler.h"
#include "Services/VisualSources/Cameras/CaptureBackend.h"
#include "Services/VisualSources/Cameras/CaptureCardRules.h"
#include "Services/VisualSources/Cameras/DeckLinkCamera.h"
#include "Services/VisualSources/Cameras/DeckLinkCameraEnumerator.h"
#include "Services/VisualSources/Cameras/PatternCaptureCard.h"
#include "Services/VisualSources/Cameras/V4L2CameraEnumerator.h"
#include "Services/VisualSources/Cameras/V4L2CaptureCard.h"

namespace
{
using namespace CaptureCardRules;
using CaptureCard::Code;
using namespace std::chrono_literals;

TEST(CaptureCardRulesTest, ColourSupportFollowsTheTwoAnswers)
{
    // y is the card's answer for YUV and a its answer for RGB: 0 is no, 1 is yes and 2 is yes with
    // conversion. A direct yes beats a converted one, so 1 and 2 give YUV, while equal answers
    // give Both. A value outside 0 to 2 on either side gives NoColour, even next to a yes.
    const struct
    {
        int y, a;
        ColourSupport expected;
    } cases[] = {{1, 0, YUV},      {1, 1, Both},     {1, 2, YUV},      {2, 0, YUV},
                 {2, 1, RGB},      {2, 2, Both},     {0, 1, RGB},      {0, 2, RGB},
                 {0, 0, NoColour}, {3, 1, NoColour}, {1, -1, NoColour}};
    for (const auto& c : cases)
        EXPECT_EQ(ColourSupportOf(c.y, c.a), c.expected) << c.y << "," << c.a;
}

TEST(CaptureCardRulesTest, FieldDominanceGivesTheFieldKind)
{
    // The kinds are 0 for lower field first, 1 for upper field first, 2 for a whole picture and -1
    // for unknown. A dominance of 0 counts as lower field first and is not an error. The V4L2
    // field values are translated to the same codes first, so an unlisted one such as 77 must come
    // out as -1 too.
    const struct
    {
        unsigned dominance;
        int kind;
    } cases[] = {{0, 0},
                 {Code("lowr"), 0},
                 {Code("uppr"), 1},
                 {Code("prog"), 2},
                 {Code("psf "), 2},
                 {Code("what"), -1},
                 {DominanceOfV4L2Field(V4L2_FIELD_NONE), 2},
                 {DominanceOfV4L2Field(V4L2_FIELD_INTERLACED_TB), 1},
                 {DominanceOfV4L2Field(V4L2_FIELD_INTERLACED_BT), 0},
                 {DominanceOfV4L2Field(V4L2_FIELD_ANY), 0},
                 {DominanceOfV4L2Field(77), -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldKindOf(c.dominance), c.kind) << std::hex << c.dominance;
}

TEST(CaptureCardRulesTest, AFrameWithoutAlphaBecomesOpaqueAndLinesAreDoubled)
{
    // Two rows of two BGRA pixels.
    std::vector<unsigned char> frame = {10, 20, 30, 0, 11, 21, 31, 7, 50, 60, 70, 0, 51, 61, 71, 0};
    // Eight bytes per row, two rows. The first pixel's alpha decides for the whole frame: it is 0,
    // so even the second pixel's 7 becomes 255.
    OpaqueIfNoAlpha(frame.data(), 8, 2);
    for (int i = 3; i < 16; i += 4)
        EXPECT_EQ(frame[i], 255) << i;
    // A first pixel with alpha keeps every alpha as it is.
    std::vector<unsigned char> keyed = {1, 2, 3, 9, 4, 5, 6, 0};
    OpaqueIfNoAlpha(keyed.data(), 8, 1);
    EXPECT_EQ(keyed[7], 0);

    // Two lines of one pixel each. Here both lines become their average, (10 + 50) / 2 = 30 for
    // the first byte, and the alpha is set to 255 instead of being averaged.
    std::vector<unsigned char> pair = {10, 20, 30, 0, 50, 60, 70, 0};
    Deinterlace(pair.data(), 4, 2, true, true);
    EXPECT_EQ(pair, (std::vector<unsigned char>{30, 40, 50, 255, 30, 40, 50, 255}));
    std::vector<unsigned char> yuv = {1, 2, 3, 4, 5, 6, 7, 8};
    Deinterlace(yuv.data(), 4, 2, false, false); // keeps the odd line
    EXPECT_EQ(yuv, (std::vector<unsigned char>{5, 6, 7, 8, 5, 6, 7, 8}));
    std::vector<unsigned char> odd = {1, 2, 3};
    // Three lines of one byte come back unchanged, where doubling the first pair would have made
    // the first two bytes equal.
    Deinterlace(odd.data(), 1, 3, false, true);
    EXPECT_EQ(odd, (std::vector<unsigned char>{1, 2, 3}));
}

// Small modes, so that every frame can be compared whole.
const CaptureCardMode kProgressive{Code("tp60"), "Test 64x48p60", 64, 48, 1, 60, CaptureCard::kProgressive};
// The name counts fields and the numbers count frames: 1/30 s per frame is 60 fields a second.
const CaptureCardMode kUpper{Code("tu30"), "Test 64x48i60", 64, 48, 1, 30, CaptureCard::kUpperFieldFirst};
// 1001/30000 s per frame is 29.97 frames, or 59.94 fields, a second.
const CaptureCardMode kLower{Code("tl30"), "Test 64x48i59.94",           64, 48, 1001,
                             30000,        CaptureCard::kLowerFieldFirst};
// The one mode here with another size, so a change to it can be seen in the width of the frames.
const CaptureCardMode kLarge{Code("tq60"), "Test 96x72p60", 96, 72, 1, 60, CaptureCard::kProgressive};

PatternCaptureCard::Setup smallCard(const std::string& model = "Test Card")
{
    // The order of the modes matters: with nothing stored, a camera starts out in the first one,
    // which is progressive. Fields not set here keep the defaults of Setup.
    PatternCaptureCard::Setup setup;
    setup.model = model;
    setup.modes = {kProgressive, kUpper, kLower, kLarge};
    return setup;
}

// Cards of a pattern backend behind an enumerator, with a private settings file.
class CaptureCardTest : public PlayersTest
{
protected:
    void Make(std::vector<PatternCaptureCard::Setup> cards)
    {
        // The backend is shared because the enumerator uses it while the tests reach the cards
        // through it. Each call makes new cards, which remember nothing of earlier ones.
        backend_ = std::make_shared<PatternCardBackend>(std::move(cards));
        cards_ = std::make_unique<DeckLinkCameraEnumerator>(backend_);
        // A failed assertion in a helper leaves just the helper, so the test that called it goes
        // on. That is one more reason to check the camera for null afterwards.
        ASSERT_TRUE(cards_->Initialize());
    }
    void TearDown() override
    {
        // The enumerator, whose cameras work with the backend's cards, goes before the backend,
        // and both go before the base class tears down.
        cards_.reset();
        backend_.reset();
        PlayersTest::TearDown();
    }
    // Inside the fixture this name hides the class Camera where a type is expected, which is why a
    // pointer to it is written ::Camera. Camera::CaptureCard still works, because a name before ::
    // is not looked up among functions. The cast is unchecked but fits, as cards_ lists card
    // cameras; null stays null.
    DeckLinkCamera* Camera(const wchar_t* name) const
    {
        return static_cast<DeckLinkCamera*>(cards_->FindByName(name));
    }
    // The index is the device's number, the same one that ends the camera's name: the camera "RGB
    // Card 01" belongs to Card(1).
    PatternCaptureCard& Card(std::size_t index = 0) const { return *backend_->GetCard(index); }

    // Triggers until a new frame has been taken into use, and copies it (with its size and type).
    struct Taken
    {
        int width = 0, height = 0, rowBytes = 0;
        ZelBitmapType type = ZBT_None;
        std::vector<unsigned char> bytes;
    };
    static bool TakeFrame(DeckLinkCamera& camera, Taken& taken, std::chrono::milliseconds within = 3000ms)
    {
        return TakeCardFrame(
            camera,
            [&taken](const ZelBitmap& bitmap)
            {
                // The pixels are copied while the callback has the bitmap, so a test can compare
                // them after the camera has moved on or stopped. Row bytes times height covers the
                // whole picture.
                taken.width = bitmap.GetWidth();
                taken.height = bitmap.GetHeight();
                taken.rowBytes = bitmap.GetRowBytes();
                taken.type = bitmap.GetType();
                taken.bytes.assign(bitmap.GetDataPtr(),
                                   bitmap.GetDataPtr() +
                                       static_cast<std::size_t>(taken.rowBytes) * taken.height);
            },
            within);
    }
    // Triggers for a while; true when a new frame was taken.
    static bool AnyFrameFor(DeckLinkCamera& camera, std::chrono::milliseconds period)
    {
        // The frame is dropped but counts as taken. Tests also use this call for its side effects:
        // to trigger the camera, and to clear out a frame that was still on its way.
        Taken taken;
        return TakeFrame(camera, taken, period);
    }
    // The pattern frame that the taken one is, as the card drew it: its number, or -1.
    static int PatternFrameOf(const Taken& taken, int sent,
                              const std::function<void(std::vector<unsigned char>&)>& adjust)
    {
        // A frame carries no number that could be read back, so candidates are redrawn and
        // compared whole. adjust repeats on the drawing what the camera does to a frame, such as
        // doubling lines. Two empty buffers compare equal, so a test must first assert that a
        // frame was taken.
        std::vector<unsigned char> drawn(taken.bytes.size());
        const bool yuv = taken.type == ZBT_UYVY;
        // The card goes on sending while the test works, so the frame taken may be older than the
        // last one sent. With 50 sent, numbers 10 to 52 are tried; with 5 sent, 0 to 7.
        for (int n = std::max(0, sent - 40); n <= sent + 2; ++n)
        {
            PatternCaptureCard::Draw(drawn.data(), taken.rowBytes, yuv, n, taken.width, taken.height);
            adjust(drawn);
            if (drawn == taken.bytes)
                return n;
        }
        return -1;
    }
    std::wstring StoredModeKey(const std::wstring& name) const { return L"cam:" + name + L":decklinkmode"; }

    // Declared before cards_, so that it is also destroyed after it. Keeping it here lets a test
    // build a second enumerator on the same cards.
    std::shared_ptr<PatternCardBackend> backend_;
    std::unique_ptr<DeckLinkCameraEnumerator> cards_;
};

TEST_F(CaptureCardTest, CardsAreNamedByModelAndNumberAndAtMostSixteenAreListed)
{
    std::vector<PatternCaptureCard::Setup> cards;
    for (int i = 0; i < 17; ++i)
    {
        // Device 2 has an empty model, which gets a substitute name, and device 3 has no input,
        // which leaves it out of the list.
        PatternCaptureCard::Setup card = smallCard(i == 2 ? "" : "Intensity Pro");
        card.hasInput = i != 3;
        cards.push_back(card);
    }
    Make(cards);
    const std::vector<std::wstring> names = cards_->GetCameraNames();
    // The limit counts devices, not cameras: 17 are offered, 16 are looked at, and the one without
    // an input drops out. Numbers are not closed up, so 04 follows 02 and the last is 15.
    ASSERT_EQ(names.size(), 15u); // 16 devices, one of them without an input
    EXPECT_EQ(names[0], L"Intensity Pro 00");
    EXPECT_EQ(names[1], L"Intensity Pro 01");
    EXPECT_EQ(names[2], L"Unknown DeckLink 02");
    EXPECT_EQ(names[3], L"Intensity Pro 04");
    EXPECT_EQ(names.back(), L"Intensity Pro 15");
    EXPECT_EQ(cards_->FindByName(L"Intensity Pro 16"), nullptr);
    EXPECT_TRUE(trace_->Contains(L"DeckLink device Intensity Pro is no DeckLinkInput"));
    EXPECT_TRUE(trace_->Contains(L"inserting video input device: Intensity Pro 00"));
    EXPECT_TRUE(trace_->Contains(L"Returning from intialize"));
    DeckLinkCamera* first = Camera(L"Intensity Pro 00");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Type(), Camera::CaptureCard);
    EXPECT_EQ(first->GetType(), VST_Live);
    EXPECT_TRUE(first->IsThreadSafe());
    EXPECT_EQ(std::wstring(first->GetPath().GetPath()), L"#camera:Intensity Pro 00");
    EXPECT_EQ(first->GetDeviceId(), "pattern-card:0");
    EXPECT_EQ(cards_->GetDeviceIds().front(), "pattern-card:0");

    // Listed again, a card handed out stays the same object.
    ASSERT_TRUE(cards_->Initialize());
    // Callers hold plain pointers to cameras, and a second listing must not pull the object away
    // from under them.
    EXPECT_EQ(Camera(L"Intensity Pro 00"), first);
    EXPECT_TRUE(cards_->Refresh());
    EXPECT_TRUE(trace_->Contains(L"Refreshing DeckLink Camera Service"));

    // Without a card interface there are no cards, and that is no failure.
    DeckLinkCameraEnumerator none(nullptr);
    EXPECT_TRUE(none.Initialize());
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(CaptureCardTest, ModesComeFromTheCardWithTheirRateSizeFieldsAndColours)
{
    PatternCaptureCard::Setup card = smallCard();
    const CaptureCardMode none{Code("none"), "No colour", 32, 32, 1, 25, CaptureCard::kProgressive};
    const CaptureCardMode strange{Code("odd "), "Strange fields", 32, 32, 1, 25, Code("what")};
    // The two modes to be left out stand between the good ones, so the positions in the camera's
    // list differ from the card's: kLower is fifth on the card and has index 2 in the camera.
    card.modes = {kProgressive, none, kUpper, strange, kLower};
    card.support[{kProgressive.code, CaptureCard::kPixelARGB}] =
        CaptureCard::SupportedWithConversion; // 1, 2 → YUV
    card.support[{kUpper.code, CaptureCard::kPixelYUV}] = CaptureCard::SupportedWithConversion; // 2, 1 → RGB
    // Both colours have to be refused for the mode to drop out. A mode without an entry in
    // support, such as kLower, is taken in both.
    card.support[{none.code, CaptureCard::kPixelYUV}] = CaptureCard::NotSupported;
    card.support[{none.code, CaptureCard::kPixelARGB}] = CaptureCard::NotSupported;
    card.connections = CaptureCard::SDI | CaptureCard::OpticalSDI;
    Make({card});
    DeckLinkCamera* camera = Camera(L"Test Card 00");
    ASSERT_NE(camera, nullptr);
    const auto& formats = camera->GetFormats();
    ASSERT_EQ(formats.size(), 3u) << "the mode without colours and the one with unknown fields are left out";
    EXPECT_TRUE(trace_->Contains(L"Unknown field dominace mode for camera Test Card 00"));
    EXPECT_EQ(formats[0].name, L"Test 64x48p60");
    EXPECT_EQ(formats[0].width, 64);
    EXPECT_EQ(formats[0].height, 48);
    EXPECT_DOUBLE_EQ(formats[0].frameDuration, 1.0 / 60);
    EXPECT_DOUBLE_EQ(formats[2].frameDuration, 1001.0 / 30000);
    EXPECT_EQ(formats[0].fieldKind, 2);
    EXPECT_EQ(formats[1].fieldKind, 1);
    EXPECT_EQ(formats[2].fieldKind, 0);
    EXPECT_EQ(formats[0].colourSupport, DeckLinkCamera::CSS_YUV);
    EXPECT_EQ(formats[1].colourSupport, DeckLinkCamera::CSS_RGB);
    EXPECT_EQ(formats[2].colourSupport, DeckLinkCamera::CSS_Both);
    ASSERT_EQ(camera->GetDisplayModes().size(), 3u);
    EXPECT_EQ(camera->GetDisplayModes()[1].id, kUpper.code);
    EXPECT_EQ(camera->GetFormatIndex(kLower.code), 2);
    EXPECT_EQ(camera->GetFormatIndex(none.code), -1);
    // An index past the end of the list gives no colours instead of reading beyond it.
    EXPECT_EQ(camera->GetColorSpaceSupport(7), DeckLinkCamera::CSS_None);
    // With nothing stored, the first mode is chosen: progressive, so no line doubling.
    EXPECT_EQ(camera->GetMode(), kProgressive.code);
    EXPECT_FALSE(camera->GetDeInterlacing());
    EXPECT_EQ(camera->GetWidth(), 64);
    EXPECT_EQ(camera->GetAvailableConnections(), CaptureCard::SDI | CaptureCard::OpticalSDI);
    // The card has two connections and starts on the first of them. The available ones are a bit
    // mask, while the current one is a single bit.
    EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::SDI));
    EXPECT_EQ(camera->GetInputType(), L"SDI In");
    camera->SetConnection(CaptureCard::OpticalSDI);
    EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::OpticalSDI));
    camera->SetConnection(CaptureCard::HDMI); // not the card's
    EXPECT_TRUE(trace_->Contains(L"Failed to set connection 'HDMI In' for camera Test Card 00"));
    EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::OpticalSDI));
    EXPECT_TRUE(camera->DetectsInputFormat());
}

TEST_F(CaptureCardTest, ACardThatCannotAnswerHasNoModesConnectionsOrDetection)
{
    PatternCaptureCard::Setup failing = smallCard("Failing");
    // One mode whose query fails empties the whole list, although the other three could have been
    // listed.
    failing.failingModes = {kUpper.code};
    PatternCaptureCard::Setup bare = smallCard("Bare");
    // Attributes and configuration are separate interfaces, and a card may lack either. The camera
    // is still listed; it just reports no detection and connection 0, and setting a connection has
    // no effect.
    bare.hasAttributes = false;
    bare.hasConfiguration = false;
    Make({failing, bare});
    DeckLinkCamera* first = Camera(L"Failing 00");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetDisplayModes().empty());
    EXPECT_TRUE(
        trace_->Contains(L"Failed to get information if display mode is supported for camera Failing 00"));
    EXPECT_EQ(first->GetMode(), DeckLinkCamera::kUnknownMode);
    EXPECT_EQ(first->GetWidth(), 0);
    EXPECT_FALSE(first->Start(true)) << "no mode to capture in";
    // Stop must also be harmless after a start that failed.
    first->Stop();

    DeckLinkCamera* bareCamera = Camera(L"Bare 01");
    ASSERT_NE(bareCamera, nullptr);
    EXPECT_TRUE(trace_->Contains(L"Could not obtain the IDeckLinkAttributes interface"));
    EXPECT_TRUE(trace_->Contains(L"Could not obtain the IDeckLinkConfiguration interface"));
    EXPECT_FALSE(bareCamera->DetectsInputFormat());
    EXPECT_EQ(bareCamera->GetAvailableConnections(), 0u);
    EXPECT_EQ(bareCamera->GetConnection(), 0u);
    bareCamera->SetConnection(CaptureCard::SDI);
    EXPECT_EQ(bareCamera->GetConnection(), 0u);
}

TEST_F(CaptureCardTest, TheFieldOrderOfTheModeChoosesTheLinesKept)
{
    Make({smallCard()});
    DeckLinkCamera* camera = Camera(L"Test Card 00");
    ASSERT_NE(camera, nullptr);
    // Line doubling is for interlaced modes. Upper field first keeps the odd lines and lower field
    // first the even ones, counting from 0; for a progressive mode the choice has no effect and
    // reads false.
    const struct
    {
        CaptureCardMode mode;
        bool doubling, keepEven;
    } cases[] = {{kProgressive, false, false}, {kUpper, true, false}, {kLower, true, true}};
    for (const auto& c : cases)
    {
        camera->SetMode(c.mode.code);
        EXPECT_EQ(camera->GetMode(), c.mode.code);
        EXPECT_EQ(camera->GetDeInterlacing(), c.doubling) << c.mode.name;
        EXPECT_EQ(camera->KeepsEvenLines(), c.keepEven) << c.mode.name;
    }
}

TEST_F(CaptureCardTest, FramesArriveAs422OrOpaqueBGRAAndAreTakenOncePerNewFrame)
{
    PatternCaptureCard::Setup yuvOnly = smallCard("YUV Card");
    PatternCaptureCard::Setup rgbOnly = smallCard("RGB Card");
    // Refusing YUV in each mode leaves RGB as the one colour choice, so the camera has to start in
    // BGRA without being told.
    for (const CaptureCardMode& mode : rgbOnly.modes)
        rgbOnly.support[{mode.code, CaptureCard::kPixelYUV}] = CaptureCard::NotSupported;
    Make({yuvOnly, rgbOnly});
    DeckLinkCamera* yuv = Camera(L"YUV Card 00");
    ASSERT_NE(yuv, nullptr);
    EXPECT_EQ(yuv->GetBitmap(), nullptr) << "nothing before a start";
    ASSERT_TRUE(yuv->Start(true));
    Taken taken;
    ASSERT_TRUE(TakeFrame(*yuv, taken));
    EXPECT_EQ(taken.type, ZBT_UYVY);
    EXPECT_EQ(taken.width, 64);
    EXPECT_EQ(taken.height, 48);
    // 4:2:2 takes two bytes per pixel, so 64 pixels make 128; BGRA further down takes four and
    // makes 256.
    EXPECT_EQ(taken.rowBytes, 128);
    // FramesSent is read after the take, so it lies close to the frame's number. The mode is
    // progressive, so nothing has to be adjusted before comparing.
    EXPECT_GE(PatternFrameOf(taken, Card(0).FramesSent(), [](std::vector<unsigned char>&) {}), 0)
        << "the frame is the card's, byte for byte";
    // One take, one update.
    EXPECT_FALSE(yuv->Updated());
    yuv->Stop();
    EXPECT_FALSE(Card(0).IsStreaming());
    EXPECT_EQ(yuv->GetBitmap(), nullptr) << "nothing while stopped";

    // A mode that takes BGRA only is captured in BGRA; the card sends alpha 0, which is shown opaque.
    DeckLinkCamera* rgb = Camera(L"RGB Card 01");
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->GetFormats()[0].colourSupport, DeckLinkCamera::CSS_RGB);
    ASSERT_TRUE(rgb->Start(true));
    EXPECT_EQ(rgb->GetCurrentColorSpace(), DeckLinkCamera::CSS_RGB);
    ASSERT_TRUE(TakeFrame(*rgb, taken));
    EXPECT_EQ(taken.type, ZBT_ARGB);
    EXPECT_EQ(taken.rowBytes, 256);
    // Sets each alpha byte to 255, as the camera does when the first pixel arrives with alpha 0.
    // Without this no redrawn frame could match.
    const auto opaque = [](std::vector<unsigned char>& drawn)
    {
        for (std::size_t i = 3; i < drawn.size(); i += 4)
            drawn[i] = 255;
    };
    EXPECT_GE(PatternFrameOf(taken, Card(1).FramesSent(), opaque), 0);
    rgb->Stop();
}

TEST_F(CaptureCardTest, AStartInBGRAThatTheCardRefusesGoesOnIn422AndStaysThere)
{
    PatternCaptureCard::Setup card = smallCard();
    // The card still answers that it supports both colours; the refusal comes when the input is
    // enabled. The camera therefore cannot know beforehand and has to fall back.
    card.refusedFormats = {CaptureCard::kPixelBGRA};
    Make({card});
    DeckLinkCamera* camera = Camera(L"Test Card 00");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->GetColorSpaceSupport(), DeckLinkCamera::CSS_Both);
    // The card reports an RGB signal: the camera wants BGRA, which the card then refuses.
    ASSERT_TRUE(camera->Start(true));
    Taken taken;
    ASSERT_TRUE(TakeFrame(*camera, taken));
    // Code 0 names no other mode, so the signal stays in the current one and just its colour
    // changes to RGB.
    Card().SetIncomingSignal(0, true);
    // Ten rounds of triggers give the camera many chances to try BGRA again. It must remember the
    // refusal, or capture would restart at each trigger and the log line would be counted more
    // than once.
    for (int i = 0; i < 10; ++i)
        AnyFrameFor(*camera, 30ms);
    EXPECT_EQ(camera->GetCurrentColorSpace(), DeckLinkCamera::CSS_YUV);
    EXPECT_EQ(Card().GetEnabledPixelFormat(), CaptureCard::kPixelYUV);
    EXPECT_EQ(trace_->Count(L"Camera Test Card 00 follows its signal"), 1u)
        << "restarted once, not at every trigger";
    ASSERT_TRUE(TakeFrame(*camera, taken));
    EXPECT_EQ(taken.type, ZBT_UYVY);
    camera->Stop();
}

TEST_F(CaptureCardTest, InterlacedFramesAreLineDoubledKeepingTheFieldThatComesFirst)
{
    Make({smallCard()});
    DeckLinkCamera* camera = Camera(L"Test Card 00");
    ASSERT_NE(camera, nullptr);
    for (const CaptureCardMode& mode : {kUpper, kLower})
    {
        camera->SetMode(mode.code);
        ASSERT_TRUE(camera->Start(true)) << mode.name;
        Taken taken;
        ASSERT_TRUE(TakeFrame(*camera, taken)) << mode.name;
        ASSERT_EQ(taken.type, ZBT_UYVY);
        // Each line pair holds the line of the first field twice.
        const bool keepEven = mode.fieldDominance == CaptureCard::kLowerFieldFirst;
        const auto doubled = [&](std::vector<unsigned char>& drawn)
        {
            for (int k = 0; k + 1 < taken.height; k += 2)
            {
                unsigned char* even = drawn.data() + static_cast<std::size_t>(k) * taken.rowBytes;
                unsigned char* odd = even + taken.rowBytes;
                if (keepEven)
                    std::memcpy(odd, even, taken.rowBytes);
                else
                    std::memcpy(even, odd, taken.rowBytes);
            }
        };
        EXPECT_GE(PatternFrameOf(taken, Card().FramesSent(), doubled), 0) << mode.name;
        camera->Stop();
    }
}

TEST_F(CaptureCardTest, AModeChosenWhileCapturingRestartsCaptureAndIsKeptForTheNextRun)
{
    Make({smallCard()});
    DeckLinkCamera* camera = Camera(L"Test Card 00");
    ASSERT_NE(camera, nullptr);
    const std::wstring key = StoredModeKey(L"Test Card 00");
    camera->SetMode(kProgressive.code); // already in use: nothing is stored
    unsigned char stored[4] = {};
    // Read takes the buffer's size in this variable and gives back the stored size, so it is set
    // again before the second Read.
    unsigned size = sizeof stored;
    EXPECT_FALSE(SetupData::Instance()->Read(key.c_str(), stored, size));

    ASSERT_TRUE(camera->Start(true));
    Taken taken;
    ASSERT_TRUE(TakeFrame(*camera, taken));
    EXPECT_EQ(taken.width, 64);
    camera->SetMode(kLarge.code);
    // SetMode returns after capture has been restarted, so the card can be asked straight away,
    // without waiting for a frame.
    EXPECT_EQ(Card().GetEnabledMode(), kLarge.code);
    EXPECT_TRUE(Card().IsStreaming()) << "capture goes on in the new mode";
    ASSERT_TRUE(TakeFrame(*camera, taken));
    EXPECT_EQ(taken.width, 96);
    EXPECT_EQ(taken.height, 72);
    EXPECT_EQ(camera->GetWidth(), 96);
    size = sizeof stored;
    ASSERT_TRUE(SetupData::Instance()->Read(key.c_str(), stored, size));
    ASSERT_EQ(size, 4u);
    std::uint32_t code = 0;
    // The setting holds raw bytes, and copying them into an integer avoids reading the byte array
    // through a pointer of another type.
    std::memcpy(&code, stored, sizeof code);
    EXPECT_EQ(code, kLarge.code) << "the code's bytes in memory order";
    camera->Stop();

    // The next run: the camera comes up in the stored mode.
    cards_.reset();
    // The backend and its cards are the same as before, so the mode can come back through the
    // settings. The old enumerator is gone before the new one lists the cards.
    cards_ = std::make_unique<DeckLinkCameraEnumerator>(backend_);
    ASSERT_TRUE(cards_->Initialize());
    camera = Camera(L"Test Card 00");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetMode(), kLarge.code);
    ASSERT_TRUE(camera->Start(true));
    EXPECT_EQ(Card().GetEnabledMode(), kLarge.code);
    camera->Stop();

    // A stored mode the card no longer lists selects none: the camera cannot start.
    std::uint32_t gone = Code("gone");
    SetupData::Instance()->Save(key.c_str(), reinterpret_cast<unsigned char*>(&gone), 4);
    cards_.reset();
    cards_ = std::make_unique<DeckLinkCameraEnumerator>(backend_);
    ASSERT_TRUE(cards_->Initialize());
    camera = Camera(L"Test Card 00");
    // This differs from having nothing stored, where the first mode is chosen: a stored mode that
    // is not listed is not replaced by another.
    EXPECT_EQ(camera->GetMode(), DeckLinkCamera::kUnknownMode);
    EXPECT_TRUE(trace_->Contains(L"Camera Test Card 00: the stored display mode is not listed"));
    EXPECT_FALSE(camera->Start(true));
    camera->Stop();
}

// The connection chosen is kept with the mode for the next run, for a card that comes up on its
// first connection again (a new test-pattern card at each listing): the card is set back to it,
// and a mode chosen before it that it does not carry gives way to one it does, as when it was
// chosen. A stored mode alone (as older settings have it) is taken as it was; a stored
// connection the card cannot take is logged.
TEST_F(CaptureCardTest, TheConnectionChosenIsKeptWithTheModeWhereTheCardComesBackOnItsFirst)
{
    PatternCaptureCard::Setup setup = smallCard();
    setup.connections = CaptureCard::SDI | CaptureCard::Composite;
    // The modes follow from the connections, which gives the card both HD modes, carried by SDI,
    // and the two standards, carried by Composite as well.
    setup.modes = PatternCaptureCard::ModesFor(setup.connections);
    // Without detection the signal cannot switch the mode, so the mode seen below comes from the
    // settings and from the calls made here.
    setup.detectsFormat = false;
    const std::uint32_t ntsc = Code("ntsc"), pal = Code("pal "), hd = Code("hp50");
    const std::wstring modeKey = StoredModeKey(L"Test Card 00");
    const std::wstring connectionKey = L"cam:Test Card 00:decklinkconnection";
    // value is the lambda's own copy, so taking its address is fine. A size below 4 stores just
    // the first bytes, which the last refused case uses.
    auto store = [](const std::wstring& key, std::uint32_t value, unsigned size = 4)
    { SetupData::Instance()->Save(key.c_str(), reinterpret_cast<unsigned char*>(&value), size); };
    auto nextRun = [&]
    {
        // Stands for closing and reopening the program. The cameras go first, and Make then builds
        // new cards, which are back on their first connection; what survives is in the settings
        // alone.
        cards_.reset();
        {
            // The log lines are shared between threads, so they are cleared under their mutex.
            // Without clearing, a line from an earlier run could satisfy a later check.
            std::lock_guard<std::mutex> lock(trace_->mutex);
            trace_->lines.clear();
        }
        Make({setup});
        return Camera(L"Test Card 00");
    };

    store(modeKey, pal);
    DeckLinkCamera* camera = nextRun();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetMode(), pal) << "a stored mode alone, which the first connection carries";
    EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::SDI));
    EXPECT_FALSE(trace_->Contains(L"stored connection"));

    // Composite In, then PAL on it: both come back.
    camera->SetConnection(CaptureCard::Composite);
    // Choosing the mode already in use stores nothing, so the detour through NTSC makes the choice
    // of PAL a real change.
    camera->SetMode(ntsc);
    camera->SetMode(pal);
    camera = nextRun();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::Composite));
    EXPECT_EQ(camera->GetInputType(), L"Composite In");
    EXPECT_EQ(camera->GetMode(), pal);
    EXPECT_TRUE(trace_->Contains(L"Camera Test Card 00 takes its picture from Composite In"));
    unsigned char stored[4] = {};
    unsigned size = sizeof stored;
    ASSERT_TRUE(SetupData::Instance()->Read(connectionKey.c_str(), stored, size));
    ASSERT_EQ(size, 4u);
    std::uint32_t kept = 0;
    std::memcpy(&kept, stored, sizeof kept);
    EXPECT_EQ(kept, static_cast<std::uint32_t>(CaptureCard::Composite)) << "the bit's bytes in memory order";
    ASSERT_TRUE(camera->Start(true));
    EXPECT_EQ(Card().GetEnabledMode(), pal);
    Taken taken;
    ASSERT_TRUE(TakeFrame(*camera, taken));
    EXPECT_EQ(taken.height, 576);
    camera->Stop();

    // An HD mode on SDI, then Composite In, which carries only the standards: NTSC, its first.
    camera->SetConnection(CaptureCard::SDI);
    camera->SetMode(hd);
    camera->SetConnection(CaptureCard::Composite);
    // The mode gives way as soon as the connection changes. The run after it shows that this
    // result was also kept, and not the HD mode chosen before.
    EXPECT_EQ(camera->GetMode(), ntsc);
    camera = nextRun();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::Composite));
    EXPECT_EQ(camera->GetMode(), ntsc);

    // A connection the card does not have, or a value that is none: the card's own connection.
    const struct
    {
        std::uint32_t value;
        unsigned size;
        // Three ways to be refused: a proper connection that this card lacks, two connections at
        // once, and a value stored in two bytes where four are expected. The last two have no name
        // to log and appear as Unknown.
        const wchar_t* name;
    } refused[] = {{CaptureCard::OpticalSDI, 4, L"Optical SDI In"},
                   {CaptureCard::SDI | CaptureCard::Composite, 4, L"Unknown"},
                   {CaptureCard::Composite, 2, L"Unknown"}};
    for (const auto& r : refused)
    {
        // Both settings are written again for each case. The mode is one that SDI carries, so it
        // must come back even though the stored connection is turned down.
        store(modeKey, hd);
        store(connectionKey, r.value, r.size);
        camera = nextRun();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetConnection(), static_cast<unsigned>(CaptureCard::SDI)) << r.value;
        EXPECT_EQ(camera->GetMode(), hd);
        EXPECT_TRUE(trace_->Contains(
            std::wstring(L"Camera Test Card 00 cannot take its picture from the stored connection ") +
            r.name))
            << r.value;
    }
}

TEST_F(CaptureCardTest, ALostSignalStopsTheFramesAndTheyComeBackWithIt)
{
    Make({smallCard()});
    DeckLinkCamera* camera = Camera(L"Test Card 00");
    ASSERT_TRUE(camera->Start(true));
    ASSERT_TRUE(AnyFrameFor(*camera, 3000ms));
    Card().SetSignal(false);
    // A frame may be on its way when the signal goes. The pause lets it arrive and the next call
    // takes it, so that the checks after that begin with nothing pending.
    std::this_thread::sleep_for(50ms);
    AnyFrameFor(*camera, 20ms); // a frame on its way when the signal went
    const int sent = Card().FramesSent();
    // At 60 frames a second, 200 ms would bring about 12 frames if the signal were still there.
    EXPECT_FALSE(AnyFrameFor(*camera, 200ms));
    EXPECT_EQ(Card().FramesSent(), sent);
    // Capture is still running, so the bitmap is asked for between Lock and Unlock. Elsewhere it
    // is asked for without them, before a start or after a stop.
    camera->Lock();
    EXPECT_NE(camera->GetBitmap(), nullptr) << "the last picture stays";
    camera->Unlock();
    Card().SetSignal(true);
    EXPECT_TRUE(AnyFrameFor(*camera, 3000ms));
    EXPECT_EQ(camera->GetMode(), kProgressive.code);
    camera->Stop();
}

TEST_F(CaptureCardTest, ASignalInAnotherModeOrColourIsFollowedWhenTheCameraCanCaptureIt)
{
    PatternCaptureCard::Setup card = smallCard();
    // Makes the large mode one that can be followed in 4:2:2 but not in RGB, which the second
    // signal below depends on.
    card.support[{kLarge.code, CaptureCard::kPixelARGB}] = CaptureCard::NotSupported; // YUV only
    Make({card});
    DeckLinkCamera* camera = Camera(L"Test Card 00");
    ASSERT_TRUE(camera->Start(true));
    ASSERT_TRUE(AnyFrameFor(*camera, 3000ms));

    // Another listed mode: the camera switches at the next trigger and captures in it.
    Card().SetIncomingSignal(kLarge.code);
    Taken taken;
    ASSERT_TRUE(TakeFrame(*camera, taken));
    EXPECT_EQ(taken.width, 96);
    EXPECT_EQ(camera->GetMode(), kLarge.code);
    EXPECT_TRUE(trace_->Contains(L"Camera Test Card 00 follows its signal: Test 96x72p60, YUV 4:2:2"));
    // Nothing is stored: the card chose, not the user.
    unsigned char stored[4];
    // The stored mode is what the user chose. If a followed signal were stored as well, the next
    // run would come up in whatever was last plugged in.
    unsigned size = sizeof stored;
    EXPECT_FALSE(SetupData::Instance()->Read(StoredModeKey(L"Test Card 00").c_str(), stored, size));

    // RGB in a mode that takes 4:2:2 only: not followed.
    Card().SetIncomingSignal(kLarge.code, true);
    // The results do not matter here: the triggers give the camera its chance to switch, and the
    // check after the loop shows that it did not.
    for (int i = 0; i < 5; ++i)
        AnyFrameFor(*camera, 20ms);
    EXPECT_EQ(camera->GetCurrentColorSpace(), DeckLinkCamera::CSS_YUV);

    // Back to the first mode, in RGB, which it takes: BGRA frames.
    Card().SetIncomingSignal(kProgressive.code, true);
    // A switch takes some triggers, and a frame in the old format may still come first, so frames
    // are taken until one is BGRA, for at most 50 tries of 100 ms.
    bool bgra = false;
    for (int i = 0; i < 50 && !bgra; ++i)
        bgra = TakeFrame(*camera, taken, 100ms) && taken.type == ZBT_ARGB;
    EXPECT_TRUE(bgra);
    EXPECT_EQ(camera->GetMode(), kProgressive.code);
    EXPECT_EQ(Card().GetEnabledPixelFormat(), CaptureCard::kPixelBGRA);

    // A mode the camera does not list: it stays in its own, and frames stop.
    Card().SetIncomingSignal(Code("????"), true);
    // The camera has no mode to switch to, so it must keep its own through several triggers and
    // log the reason instead of ending up without a mode.
    for (int i = 0; i < 5; ++i)
        AnyFrameFor(*camera, 20ms);
    EXPECT_EQ(camera->GetMode(), kProgressive.code);
    EXPECT_TRUE(trace_->Contains(L"Camera Test Card 00: the signal changed to a mode it does not list"));
    // It comes back.
    Card().SetIncomingSignal(0, true);
    EXPECT_TRUE(AnyFrameFor(*camera, 3000ms));
    camera->Stop();
}

TEST_F(CaptureCardTest, ACardWithoutDetectionIsNotSwitchedByItsSignal)
{
    PatternCaptureCard::Setup card = smallCard();
    card.detectsFormat = false;
    Make({card});
    DeckLinkCamera* camera = Camera(L"Test Card 00");
    EXPECT_FALSE(camera->DetectsInputFormat());
    ASSERT_TRUE(camera->Start(true));
    ASSERT_TRUE(AnyFrameFor(*camera, 3000ms));
    Card().SetIncomingSignal(kLarge.code);
    // As with a lost signal, a frame sent before the change is let through and taken first, so
    // that the next check sees the new state alone.
    std::this_thread::sleep_for(50ms);
    AnyFrameFor(*camera, 20ms);
    EXPECT_FALSE(AnyFrameFor(*camera, 150ms)) << "a signal in another mode gives no frames";
    EXPECT_EQ(camera->GetMode(), kProgressive.code);
    // The user chooses the signal's mode from the menu.
    camera->SetMode(kLarge.code);
    Taken taken;
    ASSERT_TRUE(TakeFrame(*camera, taken));
    EXPECT_EQ(taken.width, 96);
    camera->Stop();
}

TEST_F(CaptureCardTest, StartsAndStopsRunOnTheMainThreadWhenItsIdlePassIsFirst)
{
    // The relay's main thread is the one that ran static initialisation: this one. A worker's
    // start is taken by whichever thread comes first; here the main thread keeps asking.
    Make({smallCard()});
    DeckLinkCamera* camera = Camera(L"Test Card 00");
    // One thread reads this while another writes it, so it has to be atomic; with a plain bool the
    // loop might never see the change.
    std::atomic<bool> done{false};
    std::thread idle(
        [&]
        {
            while (!done)
                DeckLinkCamera::DoIdle();
        });
    // The checks in this loop must not be ASSERTs: returning early would destroy a thread that was
    // not joined, which ends the whole program.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(camera->Start(true));
        EXPECT_TRUE(Card().IsStreaming());
        camera->Stop();
        // Start and Stop come back after the request has been carried out, whichever thread ran
        // it, so the card's state can be checked at once.
        EXPECT_FALSE(Card().IsStreaming());
    }
    done = true;
    idle.join();
    // On the main thread itself a request runs at once.
    MovieThreaderMessage init(*camera, MTM_Init);
    DeckLinkCamera::ProcessThreadMessage(init);
    // The message carries its own result, which can be read as soon as ProcessThreadMessage
    // returns.
    EXPECT_TRUE(init.GetBoolResult());
    EXPECT_TRUE(camera->Init());
}

TEST(V4L2CaptureCardTest, DVTimingsBecomeModesWithTheirRatesAndFieldOrder)
{
    // All the blanking goes into the front porch, since it is the total that sets the rate. With
    // interlaced timings it is split over the two fields, so 45 lines become 22 and 23 and still
    // add up to 45.
    auto timings = [](unsigned width, unsigned height, bool interlaced, std::uint64_t clock, unsigned hBlank,
                      unsigned vBlank, unsigned flags = 0)
    {
        v4l2_bt_timings t{};
        t.width = width;
        t.height = height;
        t.interlaced = interlaced;
        t.pixelclock = clock;
        t.hfrontporch = hBlank;
        t.vfrontporch = interlaced ? vBlank / 2 : vBlank;
        t.il_vfrontporch = interlaced ? vBlank - vBlank / 2 : 0;
        t.flags = flags;
        return t;
    };
    // CEA-861: 1080p50 (2640 x 1125 at 148.5 MHz), 1080i50 (2640 x 1125, fields), 720p at 59.94.
    const CaptureCardMode p50 = V4L2CaptureCard::ModeOf(timings(1920, 1080, false, 148500000, 720, 45));
    EXPECT_EQ(p50.name, "1920x1080p50");
    EXPECT_EQ(p50.fieldDominance, CaptureCard::kProgressive);
    EXPECT_DOUBLE_EQ(static_cast<double>(p50.frameDuration) / p50.timeScale, 1.0 / 50);
    // 74250000 / (2640 x 1125) is 25 frames a second. The name counts the fields and says 50,
    // while the duration stays that of a frame.
    const CaptureCardMode i50 = V4L2CaptureCard::ModeOf(timings(1920, 1080, true, 74250000, 720, 45));
    EXPECT_EQ(i50.name, "1920x1080i50");
    EXPECT_EQ(i50.fieldDominance, CaptureCard::kUpperFieldFirst);
    EXPECT_DOUBLE_EQ(static_cast<double>(i50.frameDuration) / i50.timeScale, 1.0 / 25);
    // 1650 x 750 at 74.25 MHz is exactly 60 frames a second; the flag lowers that by 1000/1001.
    // Without it the same numbers give p60 below.
    const CaptureCardMode p5994 =
        V4L2CaptureCard::ModeOf(timings(1280, 720, false, 74250000, 370, 30, V4L2_DV_FL_REDUCED_FPS));
    EXPECT_EQ(p5994.name, "1280x720p59.94");
    EXPECT_DOUBLE_EQ(static_cast<double>(p5994.frameDuration) / p5994.timeScale, 1001.0 / 60000);
    // Codes: stable, distinct, never the unknown mode.
    EXPECT_EQ(V4L2CaptureCard::ModeOf(timings(1920, 1080, false, 148500000, 720, 45)).code, p50.code);
    EXPECT_NE(p50.code, i50.code);
    EXPECT_NE(p50.code, CaptureCard::kUnknownMode);
    // The same mode within 0.05 % of rate; not 59.94 for 60, nor another size or scan.
    const CaptureCardMode p60 = V4L2CaptureCard::ModeOf(timings(1280, 720, false, 74250000, 370, 30));
    EXPECT_FALSE(V4L2CaptureCard::SameMode(p60, p5994));
    // Adding a 4000th changes the rate by at most 0.025 %, inside the tolerance, while 59.94 and
    // 60 lie 0.1 % apart.
    CaptureCardMode close = p50;
    close.timeScale = p50.timeScale + p50.timeScale / 4000;
    EXPECT_TRUE(V4L2CaptureCard::SameMode(p50, close));
    EXPECT_FALSE(V4L2CaptureCard::SameMode(p50, i50));
    // A clock of 0 gives no rate.
    EXPECT_EQ(V4L2CaptureCard::ModeOf(timings(640, 480, false, 0, 160, 45)).frameDuration, 0);
}

TEST(V4L2CaptureCardTest, InputNamesGiveConnectionsAndDriverFormatsTheSupportAnswers)
{
    const struct
    {
        // Names are matched by the words in them, as "SDI 1" shows. "Optical SDI" contains SDI as
        // well, so the longer name has to win, and a name that says nothing, like "Camera 1",
        // counts as HDMI.
        const char* name;
        std::uint32_t connection;
    } inputs[] = {{"HDMI", CaptureCard::HDMI},
                  {"SDI 1", CaptureCard::SDI},
                  {"Optical SDI", CaptureCard::OpticalSDI},
                  {"Component", CaptureCard::Component},
                  {"CVBS", CaptureCard::Composite},
                  {"S-Video", CaptureCard::SVideo},
                  {"Camera 1", CaptureCard::HDMI}};
    for (const auto& input : inputs)
        EXPECT_EQ(V4L2CaptureCard::ConnectionOf(input.name), input.connection) << input.name;

    // One variable serves all the cases, so a refused format has to set it to 0 itself; otherwise
    // the choice of the case before would still be in it.
    std::uint32_t chosen = 0;
    const struct
    {
        std::vector<std::uint32_t> formats;
        std::uint32_t asked;
        int support;
        std::uint32_t chosen;
    } cases[] = {
        {{V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_UYVY},
         CaptureCard::kPixelYUV,
         CaptureCard::Supported,
         V4L2_PIX_FMT_UYVY},
        {{V4L2_PIX_FMT_YUYV},
         CaptureCard::kPixelYUV,
         CaptureCard::SupportedWithConversion,
         V4L2_PIX_FMT_YUYV},
        {{V4L2_PIX_FMT_NV12},
         CaptureCard::kPixelYUV,
         CaptureCard::SupportedWithConversion,
         V4L2_PIX_FMT_NV12},
        {{V4L2_PIX_FMT_NV12M, V4L2_PIX_FMT_NV16M},
         CaptureCard::kPixelYUV,
         CaptureCard::SupportedWithConversion,
         V4L2_PIX_FMT_NV16M},
        {{V4L2_PIX_FMT_GREY}, CaptureCard::kPixelYUV, CaptureCard::NotSupported, 0},
        {{V4L2_PIX_FMT_ABGR32}, CaptureCard::kPixelARGB, CaptureCard::Supported, V4L2_PIX_FMT_ABGR32},
        {{V4L2_PIX_FMT_RGB24, V4L2_PIX_FMT_BGR24},
         CaptureCard::kPixelBGRA,
         CaptureCard::SupportedWithConversion,
         V4L2_PIX_FMT_BGR24},
        {{V4L2_PIX_FMT_UYVY}, CaptureCard::kPixelARGB, CaptureCard::NotSupported, 0},
        {{V4L2_PIX_FMT_UYVY}, Code("what"), CaptureCard::NotSupported, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(V4L2CaptureCard::SupportOf(c.asked, c.formats, chosen), c.support) << std::hex << c.asked;
        EXPECT_EQ(chosen, c.chosen);
    }
}

TEST_F(CaptureCardTest, WithoutDevicesTheSystemHasNoCardsAndAPlainFileIsNone)
{
    EXPECT_TRUE(V4L2CardBackend(File("no-such-folder")).ListDevices().empty());
    const std::string dev = File("dev");
    std::filesystem::create_directories(dev);
    // The name fits a device node, so it is the failed driver query that has to keep the file out
    // of the list.
    std::ofstream(dev + "/video0") << "not a device";
    EXPECT_TRUE(V4L2CardBackend(dev).ListDevices().empty());
    V4L2CaptureCard file(dev + "/video0");
    EXPECT_FALSE(file.IsCard());
    EXPECT_FALSE(file.HasInput());
    // An object without a device behind it answers each request with false, so a caller may ask
    // without checking IsCard first.
    EXPECT_FALSE(file.EnableVideoInput(kProgressive.code, CaptureCard::kPixelYUV, 0));
    EXPECT_FALSE(file.StartStreams());
}

// Capture devices with given identifiers; they never open.
class NamedDevices : public CaptureBackend
{
public:
    explicit NamedDevices(std::vector<CaptureDeviceInfo> devices) : devices_(std::move(devices)) {}
    std::vector<CaptureDeviceInfo> ListDevices() override { return devices_; }
    std::unique_ptr<CaptureSession> Open(const std::string&, CaptureRing&) override { return nullptr; }
    std::string DefaultDevice() override { return std::string(); }

private:
    std::vector<CaptureDeviceInfo> devices_;
};

TEST_F(CaptureCardTest, TheHandlerListsCardsBeforeCamerasAndACardsNodeOnlyOnce)
{
    // The handler is one shared object. Resetting it at the start removes what earlier tests left,
    // and resetting it at the end keeps this test's enumerators from reaching later ones.
    CameraHandler::Reset();
    CameraHandler* handler = CameraHandler::Instance();
    ASSERT_NE(handler->GetCameraEnumerator(Camera::CaptureCard), nullptr) << "the card family is installed";
    std::map<int, std::unique_ptr<CameraEnumerator>> enumerators;
    enumerators[Camera::CaptureCard] = std::make_unique<DeckLinkCameraEnumerator>(
        std::make_shared<PatternCardBackend>(std::vector<PatternCaptureCard::Setup>{smallCard("Recorder")}));
    // The first device has the identifier of the pattern card, as the node of a real card would.
    // It must therefore be missing from the cameras, or the same input would be offered twice.
    auto devices = std::make_unique<V4L2CameraEnumerator>(std::make_shared<NamedDevices>(
        std::vector<CaptureDeviceInfo>{{"Recorder node", "pattern-card:0"}, {"Webcam", "/dev/video9"}}));
    // Taken before the move, because the map and then the handler own the enumerator; the pointer
    // is good until the handler is reset.
    V4L2CameraEnumerator* cameras = devices.get();
    enumerators[Camera::CaptureDevice] = std::move(devices);
    handler->SetEnumerators(std::move(enumerators));
    ASSERT_TRUE(handler->Initialize());
    EXPECT_EQ(handler->GetEnumerators()[0]->GetCameraNames(), std::vector<std::wstring>{L"Recorder 00"});
    EXPECT_EQ(cameras->GetCameraNames(), std::vector<std::wstring>{L"Webcam"});
    const std::vector<std::wstring> filters = cameras->GetFilters();
    EXPECT_NE(std::find(filters.begin(), filters.end(), L"Blackmagic"), filters.end());
    ::Camera* card = handler->FindByName(L"Recorder 00");
    ASSERT_NE(card, nullptr);
    // Indices run on across the enumerators: the card has 0, and the first camera continues with
    // 1.
    EXPECT_EQ(card->GetIndex(), 0);
    EXPECT_EQ(handler->FindByName(L"Webcam")->GetIndex(), 1);
    // CreateSource hands out the camera that is already listed and not a new object, so the test
    // does not delete the result.
    EXPECT_EQ(handler->CreateSource(Path(L"#camera:Recorder 00", false)), card);
    CameraHandler::Reset();
}
} // namespace
