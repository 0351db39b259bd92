// The preferences dialog's rules without a window: restarts, the custom size, the stream's
// connection types, the keystone corners, purging, preview quality, statistics, feedback rows, MIDI
// inputs and the audio driver fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "UI/PreferencesRules.h"

// A row names one edit and the two flags it must raise. In this table the application flag is
// never expected without the engine flag, so a change asks for nothing, for the engine alone, or
// for both.
TEST(PreferencesRulesTest, RestartsFollowWhatChanged)
{
    using namespace PreferencesRules;
    struct Case
    {
        const char* change;
        // A plain function pointer, so the rows' lambdas may not capture anything. It gets both
        // sides because some rows need a particular stored value; the others compare the edit with
        // the defaults.
        void (*edit)(PreferenceParams& stored, PreferenceParams& edited);
        bool engine, application;
    } cases[] = {
        {"nothing", [](PreferenceParams&, PreferenceParams&) {}, false, false},
        {"one output device for another",
         [](PreferenceParams& s, PreferenceParams& e)
         {
             s.audioOutputDevice = L"system";
             e.audioOutputDevice = L"hw:1";
         },
         true, false},
        {"output to No Audio",
         [](PreferenceParams& s, PreferenceParams& e)
         {
             s.audioOutputDevice = L"system";
             e.audioOutputDevice = L"No Audio";
         },
         true, true},
        {"output from No Audio",
         [](PreferenceParams& s, PreferenceParams& e)
         {
             // Crossing between a device and No Audio raises the application flag in either
             // direction. That holds for the output only: the input row below expects the engine
             // alone.
             s.audioOutputDevice = L"No Audio";
             e.audioOutputDevice = L"system";
         },
         true, true},
        {"output never chosen shown as No Audio",
         [](PreferenceParams& s, PreferenceParams& e)
         {
             // As text the two names differ, so the engine flag is raised, but both stand for no
             // output, so the application flag stays down.
             s.audioOutputDevice = L"";
             e.audioOutputDevice = L"No Audio";
         },
         true, false},
        {"output never chosen to a device",
         [](PreferenceParams& s, PreferenceParams& e)
         {
             s.audioOutputDevice = L"";
             e.audioOutputDevice = L"system";
         },
         true, true},
        {"input to No Audio",
         [](PreferenceParams&, PreferenceParams& e) { e.audioInputDevice = L"No Audio"; }, true, false},
        {"theme", [](PreferenceParams&, PreferenceParams& e) { e.theme = L"Light"; }, true, true},
        {"time reference", [](PreferenceParams&, PreferenceParams& e) { e.timingSource = 1; }, true, true},
        {"output mode", [](PreferenceParams&, PreferenceParams& e) { e.displayOutputMode = 1; }, true, true},
        {"OpenGL interface", [](PreferenceParams&, PreferenceParams& e) { e.enableOpenGLUI = true; }, true,
         true},
        {"AV Foundation", [](PreferenceParams&, PreferenceParams& e) { e.avFoundation = true; }, true, true},
        {"listening address", [](PreferenceParams&, PreferenceParams& e) { e.bindAddress = L"127.0.0.1"; },
         true, true},
        {"DMX ports, listed at the next start",
         [](PreferenceParams&, PreferenceParams& e) { e.dmxSerialPorts = L"/dev/ttyS1"; }, false, false},
        {"output size", [](PreferenceParams&, PreferenceParams& e) { e.fullScreenWidth = 640; }, true, false},
        {"feedback rows only",
         [](PreferenceParams&, PreferenceParams& e) {
             e.feedbackMappings = {{L"Generic MIDI", L"out"}};
         },
         false, false},
    };
    for (const Case& c : cases)
    {
        // A new pair for each row, so that no earlier edit is left in the comparison.
        PreferenceParams stored, edited;
        c.edit(stored, edited);
        // The edited set comes first here, while the edit callback takes the stored one first.
        // Both have the same type, so a swap would still compile.
        const RestartFlags flags = ComputeRestartFlags(edited, stored);
        EXPECT_EQ(flags.engine, c.engine) << c.change;
        EXPECT_EQ(flags.application, c.application) << c.change;
    }
}

// The value is corrected in steps: text without a leading number becomes 64, then anything under 8
// becomes 8, then anything over the maximum becomes the maximum. With "abc" and a maximum of 32
// that gives 64, then 32.
TEST(PreferencesRulesTest, CustomSizeIsCorrectedInOrder)
{
    using namespace PreferencesRules;
    struct Case
    {
        const wchar_t* text;
        int maximum;
        int value;
        // False whenever the value had to be corrected. Trailing text alone is no correction:
        // "1280px" reads as 1280, which is in range.
        bool accepted;
    } cases[] = {
        {L"640", 8192, 640, true},     {L"abc", 8192, 64, false},    {L"", 8192, 64, false},
        {L"5", 8192, 8, false},        {L"7", 8192, 8, false},       {L"8", 8192, 8, true},
        {L"-3", 8192, 8, false},       {L"9000", 8192, 8192, false}, {L"8192", 8192, 8192, true},
        {L"abc", 32, 32, false}, // not a number, then above the maximum
        {L"1280px", 8192, 1280, true},
    };
    for (const Case& c : cases)
    {
        // No row expects -1, so a call that left the value unwritten would fail the second check.
        int value = -1;
        EXPECT_EQ(CorrectCustomSize(c.text, c.maximum, value), c.accepted) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// The two fallbacks do not mirror each other: an unknown factor gives type 0, but an unknown type
// gives factor 8, which is type 2. Only the four listed pairs survive the way there and back.
TEST(PreferencesRulesTest, ConnectionTypesAndFactorsCorrespond)
{
    using namespace PreferencesRules;
    const int factors[] = {20, 11, 8, 5};
    for (int type = 0; type < 4; ++type)
    {
        EXPECT_EQ(FactorFromConnectionType(type), factors[type]);
        EXPECT_EQ(ConnectionTypeFromFactor(factors[type]), type);
    }
    // 7 and 21 lie right beside the known 8 and 20, so a factor has to match exactly and is not
    // taken to the nearest one.
    for (int unknown : {0, 1, 7, 21, 255})
        EXPECT_EQ(ConnectionTypeFromFactor(unknown), 0) << unknown;
    for (int unknown : {-1, 4, 99})
        EXPECT_EQ(FactorFromConnectionType(unknown), 8) << unknown;
}

// The eight values are x and y for top left, top right, bottom left and bottom right. A value is
// twice the distance the corner has moved inwards, so right and bottom edges are measured back
// from 1.
TEST(PreferencesRulesTest, KeystoneCornersAndVariablesMapBothWays)
{
    using namespace PreferencesRules;
    // Top right dragged to x 0.75: KEYSTONEX2 0.5.
    GPU::Vector2DF corners[4] = {{0, 0}, {0.75f, 0}, {0, 1}, {1, 1}};
    float k[8];
    KeystoneFromCorners(corners, k);
    // Only the third value moves: 2 x (1 - 0.75) = 0.5. Corners in their resting place give 0,
    // also those resting at 1.
    const float expected[8] = {0, 0, 0.5f, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(k[i], expected[i]) << i;

    // Eight different values, so that two exchanged places cannot go unnoticed.
    const float values[8] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.1f, 0.3f, 0.5f};
    GPU::Vector2DF back[4];
    CornersFromKeystone(values, back);
    EXPECT_FLOAT_EQ(back[0].x, 0.1f);
    EXPECT_FLOAT_EQ(back[0].y, 0.2f);
    // A right-hand x counts from 1: 1 - 0.6 / 2 = 0.7. The y of a top corner is plainly half its
    // value, 0.4 from 0.8 being halved likewise only at the bottom, where it is taken from 1.
    EXPECT_FLOAT_EQ(back[1].x, 0.7f);
    EXPECT_FLOAT_EQ(back[1].y, 0.4f);
    EXPECT_FLOAT_EQ(back[2].x, 0.5f);
    EXPECT_FLOAT_EQ(back[2].y, 0.95f);
    EXPECT_FLOAT_EQ(back[3].x, 0.85f);
    EXPECT_FLOAT_EQ(back[3].y, 0.75f);
    float again[8];
    KeystoneFromCorners(back, again);
    // A tolerance is needed because subtracting from 1 and doubling again loses the last bits of a
    // float.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(again[i], values[i], 1e-6f) << i;
}

TEST(PreferencesRulesTest, PurgeAndPreviewQualityConversions)
{
    using namespace PreferencesRules;
    struct Purge
    {
        // Zero and -1 both mean no purging: the box is off and the spin control shows the fallback
        // passed in, here 15. A positive preference turns the box on and is shown itself.
        int preference;
        bool enabled;
        int value;
    } purges[] = {{-1, false, 15}, {0, false, 15}, {5, true, 5}};
    for (const Purge& p : purges)
    {
        const PurgeControls controls = PurgeControlsFromPreference(p.preference, 15);
        EXPECT_EQ(controls.enabled, p.enabled) << p.preference;
        EXPECT_EQ(controls.value, p.value) << p.preference;
    }
    // Checking the box over the fallback stores it; unchecked stores -1 whatever the spin shows.
    EXPECT_EQ(PurgePreferenceFromControls(true, 15), 15);
    EXPECT_EQ(PurgePreferenceFromControls(false, 40), -1);

    // The slider has four positions, 0 to 3, standing for thirds. A value between two positions
    // goes down: 0.5 x 3 is 1.5 and gives 1, which reads back as 1/3.
    struct Quality
    {
        float stored;
        int slider;
        float back;
    } qualities[] = {{0.0f, 0, 0.0f},
                     {1.0f / 3, 1, 1.0f / 3},
                     {2.0f / 3, 2, 2.0f / 3},
                     {1.0f, 3, 1.0f},
                     {0.5f, 1, 1.0f / 3}};
    for (const Quality& q : qualities)
    {
        EXPECT_EQ(PreviewQualitySliderValue(q.stored), q.slider) << q.stored;
        EXPECT_FLOAT_EQ(PreviewQualityFromSlider(q.slider), q.back) << q.stored;
    }
    // The two sets differ in nothing but the quality, so the flag can only come from the
    // conversion there and back, with the slider never moved.
    PreferenceParams stored, edited;
    stored.previewQuality = 0.5f;
    edited.previewQuality = PreviewQualityFromSlider(PreviewQualitySliderValue(stored.previewQuality));
    EXPECT_TRUE(ComputeRestartFlags(edited, stored).engine) << "0.5 becomes 1/3: a change";
}

TEST(PreferencesRulesTest, StatisticsTextNumbersTheLayersFromTheTopDown)
{
    using namespace PreferencesRules;
    // The callback is asked by index while the headings count down: index 0 of 8 is headed Layer 8
    // and index 7 is headed Layer 1.
    const std::wstring text = StatisticsText(
        8,
        [](int index, char* buffer, int size)
        {
            // A layer that answers false still gets its heading, with no text under it.
            if (index != 0 && index != 7)
                return false;
            // A byte above 0x7F is taken as ISO 8859-1.
            std::strncpy(buffer, index == 0 ? "fps 25\n" : "drift \xe9\n", static_cast<std::size_t>(size));
            return true;
        });
    EXPECT_EQ(text, L"[Layer 8]\nfps 25\n[Layer 7]\n[Layer 6]\n[Layer 5]\n[Layer 4]\n[Layer 3]\n[Layer 2]\n"
                    L"[Layer 1]\ndrift \u00e9\n");
    // Statistics that fill the whole buffer end inside it.
    const std::wstring full = StatisticsText(1,
                                             [](int, char* buffer, int size)
                                             {
                                                 // Fills the buffer to its last byte and leaves no
                                                 // terminating zero, so StatisticsText has to end the
                                                 // text itself.
                                                 std::memset(buffer, 'x', static_cast<std::size_t>(size));
                                                 return true;
                                             });
    // After the heading 1023 characters are left, as a buffer of 1024 gives when its last place is
    // kept for the terminator.
    EXPECT_EQ(full.size(), std::wstring(L"[Layer 1]\n").size() + 1023);
}

TEST(PreferencesRulesTest, FeedbackRowsAreStoredOnlyWithBothChoices)
{
    using namespace PreferencesRules;
    // A row holds an index and a name for the device, then the same for the output. Index 0 is the
    // None choice, so the second and third rows lack one half and are dropped.
    const std::vector<FeedbackRow> rows = {{1, L"Generic MIDI", 2, L"Out A"},
                                           {1, L"Generic MIDI", 0, L"None"},
                                           {0, L"None", 1, L"Out B"},
                                           {2, L"APC40", 1, L"Out B"}};
    const std::vector<FeedbackMapping> stored = FeedbackMappingsFromRows(rows);
    // Asserted, because the next lines index both elements. The kept rows stay in their order, and
    // only the names are stored, not the indexes.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], (FeedbackMapping{L"Generic MIDI", L"Out A"}));
    EXPECT_EQ(stored[1], (FeedbackMapping{L"APC40", L"Out B"}));
}

TEST(PreferencesRulesTest, AMidiInputThatCouldNotBeOpenedStaysEnabled)
{
    using namespace PreferencesRules;
    // The device is enabled but not open, which is what adds the suffix to the label; "Pads" below
    // is neither open nor enabled and keeps its plain name.
    const MidiInputEntry broken = MidiInputEntryFor(L"USB Keys", false, true);
    EXPECT_EQ(broken.label, L"USB Keys (Could not be opened)");
    EXPECT_FALSE(broken.checked);
    // The answer comes from the label alone, so the suffix is also the mark by which such an entry
    // is recognised later.
    EXPECT_FALSE(CanBeChecked(broken.label));
    const MidiInputEntry off = MidiInputEntryFor(L"Pads", false, false);
    EXPECT_EQ(off.label, L"Pads");
    EXPECT_FALSE(off.checked);
    const MidiInputEntry on = MidiInputEntryFor(L"Faders", true, true);
    EXPECT_TRUE(on.checked);
    EXPECT_TRUE(CanBeChecked(on.label));
    // Three of the four entries are unchecked, but the broken one is left out. If it were listed,
    // a device that merely failed to open would be stored as switched off.
    EXPECT_EQ(InactiveMidiDevices({broken, off, on, {L"Knobs", false}}),
              (std::vector<std::wstring>{L"Pads", L"Knobs"}));
}

TEST(PreferencesRulesTest, AudioFallbackEndsAtNoAudio)
{
    using namespace PreferencesRules;
    // The first argument is the driver that failed, the second the last one that worked. When they
    // are equal, or there is no last one (-1), the answer is -1, so the fallback cannot go round
    // in a circle.
    EXPECT_EQ(FallbackAudioAPI(2, 0), 0) << "back to the last driver that worked";
    EXPECT_EQ(FallbackAudioAPI(0, 0), -1) << "the last one failed too: no audio, no second question";
    EXPECT_EQ(FallbackAudioAPI(1, -1), -1);
}
