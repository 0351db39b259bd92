/*
 * Checks the preferences record on its way from the defaults into the XML file and back, and what
 * other parts of the engine see of it. A test saves or writes the file under the test home, calls
 * Restore, then looks at the record, the trace log and the working size reported by
 * GPUEnginePreferencesService. Preferences is a singleton, so a test that wants a fresh read
 * resets it before calling Restore. The comparison test at the end runs without the fixture, since
 * it needs two records and no file.
 */
#include "ModelTestSupport.h"

#include "GPU/GPUEnginePreferencesService.h"
#include "Model/FourCC.h"

#include <cmath>
#include <cstdio>

using namespace modeltest;

namespace
{
// Attribute names of the DATA element in the order the file has to hold them. The defaults test
// looks for each key after the place where the previous one was found, so moving an entry here
// changes the order demanded of the writer, and a key left out here is not checked for its place.
const char* const kDataOrder[] = {"STARTFULLSCREEN",
                                  "ALWAYSSTARTLASTPROJECT",
                                  "SELECTEDMONITOR",
                                  "WIDTH",
                                  "HEIGHT",
                                  "BESTRESWIDTH",
                                  "BESTRESHEIGHT",
                                  "EXCLUSIVEMODE",
                                  "HIDECURSOR",
                                  "HIDEMENUBAR",
                                  "FITTOSCREEN",
                                  "MULTIMONARR",
                                  "VSTHOST",
                                  "VSTSPEED",
                                  "VSTAUDIO",
                                  "VSTMIDI",
                                  "AUDIOMASTERVOLUME",
                                  "AUDIODRIVERTYPE",
                                  "AUDIOINPUTDEVICE",
                                  "AUDIOOUTPUTDEVICE",
                                  "AUDIOBUFFERSIZE",
                                  "SOFTEDGEX",
                                  "SOFTEDGEY",
                                  "SOFTEDGEWIDTH",
                                  "SOFTEDGECURVE",
                                  "MASTERPREVIEWQUALITY",
                                  "LAYERPREVIEWSTYLE",
                                  "ENGINEACCURACY",
                                  "TIMINGSOURCE",
                                  "AUTOPURGETIMER",
                                  "AUTOPURGEMEMORY",
                                  "SAVEMIXERSTATE",
                                  "MIXERPAUSEMODE",
                                  "KEYSTONEX1",
                                  "KEYSTONEY1",
                                  "KEYSTONEX2",
                                  "KEYSTONEY2",
                                  "KEYSTONEX3",
                                  "KEYSTONEY3",
                                  "KEYSTONEX4",
                                  "KEYSTONEY4",
                                  "DISPLAYOUTPUTMODE",
                                  "VIDEOMAPPINGRESOLUTIONX",
                                  "VIDEOMAPPINGRESOLUTIONY",
                                  "VIDEOMAPPINGGPUREFERENCES",
                                  "VIDEOMAPPINGGPUADAPTERPREFERENCE",
                                  "CONTEXTUALINFO",
                                  "KEYBOARDBANKSOMNI",
                                  "KEYBOARDBANKSCHANNEL",
                                  "OSCPORT",
                                  "OSCFEEDBACKENABLE",
                                  "OSCFEEDBACKHOST",
                                  "OSCFEEDBACKPORT",
                                  "ENABLEOPENGLUI",
                                  "BINDADDRESS",
                                  "DMXSERIALPORTS"};

// Keeps the kinds in order of arrival, so one vector comparison proves both how many notifications
// came and in which order.
struct KindRecorder : Observer
{
    std::vector<int> kinds;
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        // The static_cast does not check the type, so this recorder may only be attached to a
        // notifier that passes PreferencesNotifier::Data.
        kinds.push_back(static_cast<PreferencesNotifier::Data*>(data)->kind);
    }
};
} // namespace

class PreferencesTest : public ModelTest
{
protected:
    // The size service is a singleton of its own, so it is dropped here too; otherwise a working
    // size left by one test could be read by the next.
    void TearDown() override
    {
        ModelTest::TearDown();
        T_Singleton<GPUEnginePreferencesService>::Reset();
    }
    std::string file() const { return home_ + "/.config/Morvane/Morvane_preferences.xml"; }
    // The written file as UTF-8, through iconv as a user would read it.
    std::string Utf8(const std::string& path)
    {
        // Both paths go to the shell in single quotes, so neither may contain one. The converted
        // copy stays on disk under this fixed name, and the defaults test hands it to xmllint
        // afterwards.
        std::string out = home_ + "/prefs-utf8.xml";
        EXPECT_EQ(Run("iconv -f UTF-16 -t UTF-8 '" + path + "' > '" + out + "'"), 0);
        return ReadFile(out);
    }
    static Preferences& prefs() { return *T_Singleton<Preferences>::Instance(); }
    // Asks the service and not the record, so a match shows that Restore or SetParams has passed
    // the size on.
    static GPU::Vector2DI workingSize()
    {
        return T_Singleton<GPUEnginePreferencesService>::Instance()->GetFullScreenSize();
    }
};

TEST_F(PreferencesTest, DefaultsAreWrittenInOrderAndReadBack)
{
    prefs().Restore(); // no file: the defaults, silently
    EXPECT_EQ(prefs().GetParams(), PreferenceParams());
    EXPECT_FALSE(trace_->Contains(L"Could not"));
    EXPECT_EQ(prefs().GetOSCFeedbackHost(), L"localhost");
    EXPECT_EQ(workingSize(), GPU::Vector2DI(800, 600));
    ASSERT_TRUE(prefs().Save());

    std::string bytes = ReadFile(file());
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the byte order mark of little-endian UTF-16. The conversion in Utf8 names only
    // UTF-16, so iconv takes the byte order from this mark.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
    std::string text = Utf8(file());
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    EXPECT_EQ(Run("xmllint --noout '" + home_ + "/prefs-utf8.xml' 2>/dev/null"), 0);
    // xmllint lists the attributes of DATA in document order.
    std::string listed = home_ + "/attributes.txt";
    // The first query uses a for expression, which XPath 1.0 does not have. Where xmllint refuses
    // it, the part after || runs the plain attribute query and overwrites the same output file, so
    // the loop below gets a listing of name="value" pairs.
    ASSERT_EQ(Run("xmllint --xpath 'for $a in /MORVANE_preferences/DATA/@* return name($a)' '" + home_ +
                  "/prefs-utf8.xml' > '" + listed +
                  "' 2>/dev/null || xmllint --xpath '/MORVANE_preferences/DATA/@*' '" + home_ +
                  "/prefs-utf8.xml' > '" + listed + "'"),
              0);
    std::string attributes = ReadFile(listed);
    std::size_t at = 0;
    for (const char* key : kDataOrder)
    {
        // The leading space and the equals sign keep a key from matching inside a longer one:
        // WIDTH must not be found within BESTRESWIDTH. The second search drops the space for a
        // listing in which the name starts a line.
        std::size_t found = attributes.find(std::string(" ") + key + "=", at);
        if (found == std::string::npos)
            found = attributes.find(std::string(key) + "=", at);
        ASSERT_NE(found, std::string::npos) << key << " after " << at << "\n" << attributes;
        // Stepping one past the start of this match forces the next key to begin later in the
        // text. A key written too early is then not found, and the assertion above names it.
        at = found + 1;
    }
    // Samples of how each sort of value is written: floats with six decimals, flags as 1 or 0, an
    // empty string as an empty attribute, and an empty list as an element without children.
    for (const char* expected :
         {"SOFTEDGEWIDTH=\"0.200000\"", "AUDIOBUFFERSIZE=\"1024\"", "EXCLUSIVEMODE=\"1\"", "HIDECURSOR=\"0\"",
          "SELECTEDMONITOR=\"\"", "OSCFEEDBACKHOST=\"localhost\"", "VIDEOMAPPINGGPUREFERENCES=\"0\"",
          "VIDEOMAPPINGGPUADAPTERPREFERENCE=\"-1\"", "<INACTIVEMIDIDEVICES />", "<FEEDBACKMAPPING />"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_LT(text.find("<DATA"), text.find("<INACTIVEMIDIDEVICES"));
    EXPECT_LT(text.find("<INACTIVEMIDIDEVICES"), text.find("<FEEDBACKMAPPING"));

    // Every member set away from its default comes back from the file.
    PreferenceParams p;
    p.displayOutputMode = 1;
    p.mappingWidth = 1024;
    p.selectedMonitor = L"2 llvmpipe Mesa 4.5";
    p.exclusiveMode = false;
    // 0.35 has no exact binary form, so this value also goes through the rounding of the written
    // decimals.
    p.softEdgeWidth = 0.35f;
    p.keystone[5] = 0.125f;
    // The accented letter lies outside ASCII, so it comes back whole only if writer and reader
    // agree on the encoding.
    p.streamHost = L"Studio \u00e9";
    p.inactiveMidiDevices = {L"Pad A", L"Keys"};
    p.feedbackMappings = {{L"APC40", L"APC40 MIDI 1"}};
    p.oscFeedbackHost = L"127.0.0.1";
    p.startFullScreen = true;
    p.enableOpenGLUI = true;
    prefs().SetParams(p);
    ASSERT_TRUE(prefs().Save());
    // Without this reset the values of p would still be in memory, and the comparison below could
    // pass even if Restore read nothing.
    T_Singleton<Preferences>::Reset();
    prefs().Restore();
    EXPECT_EQ(prefs().GetParams(), p);
}

TEST_F(PreferencesTest, ReadsTheLegacyFormsAsTheReaderDefines)
{
    WriteFile(
        file(),
        "<MORVANE_preferences>"
        "<DATA STARTFULLSCREEN=\"2\" ALWAYSSTARTLASTPROJECT=\"1\" EXCLUSIVEMODE=\"2\" HIDECURSOR=\"7\""
        " SOFTEDGEX=\"0\" SOFTEDGEY=\"3\" WIDTH=\"0x10\" HEIGHT=\"010\" OSCPORT=\"junk\""
        " AUDIOMASTERVOLUME=\"0.75\" UNKNOWNKEY=\"5\""
        " INACTIVEMIDIDEVICES=\" Pad A / Keys //  Drum Kit \"/>"
        "<INACTIVEMIDIDEVICES><DEVICE NAME=\"Late\"/><OTHER NAME=\"Ignored\"/><DEVICE/></INACTIVEMIDIDEVICES>"
        "<FEEDBACKMAPPING><FEEDBACK FACTORY=\"APC40\"/><FEEDBACK FACTORY=\"Launch\" INTERFACE=\"Out 1\"/>"
        "</FEEDBACKMAPPING><EXTRA/></MORVANE_preferences>");
    prefs().Restore();
    const PreferenceParams& p = prefs().GetParams();
    // Flags are not all read alike. The value 2 gives false for STARTFULLSCREEN but true for
    // EXCLUSIVEMODE, and 7 gives true for HIDECURSOR, so a single shared rule for flags would fail
    // one of these lines.
    EXPECT_FALSE(p.startFullScreen);
    EXPECT_TRUE(p.alwaysStartLastProject);
    EXPECT_TRUE(p.exclusiveMode);
    EXPECT_TRUE(p.hideCursor);
    // A soft edge count of 0 is raised to 1, while 3 is taken as it stands.
    EXPECT_EQ(p.softEdgeX, 1);
    EXPECT_EQ(p.softEdgeY, 3);
    // Integers follow the C prefixes: 0x10 is hexadecimal and gives 16, and 010 is octal and gives
    // 8, not 10. Text without a number, such as the junk in OSCPORT, gives 0.
    EXPECT_EQ(p.fullScreenWidth, 16);
    EXPECT_EQ(p.fullScreenHeight, 8);
    EXPECT_EQ(p.oscPort, 0);
    EXPECT_FLOAT_EQ(p.masterVolume, 0.75f);
    // The attribute is split at the slashes, each part is trimmed, and the empty part between the
    // double slash is dropped. The DEVICE elements are then appended, which puts Late at the end;
    // the OTHER element and the DEVICE without a name add nothing.
    EXPECT_EQ(p.inactiveMidiDevices, (std::vector<std::wstring>{L"Pad A", L"Keys", L"Drum Kit", L"Late"}));
    // The APC40 entry has no INTERFACE and is dropped, so Launch moves up to index 0.
    ASSERT_EQ(p.feedbackMappings.size(), 1u);
    EXPECT_EQ(p.feedbackMappings[0].factory, L"Launch");
    EXPECT_TRUE(trace_->Contains(L"unknown node"));
    // A device counts as checked when its name is not on the inactive list, and case matters: Keys
    // is on the list, keys is not.
    EXPECT_FALSE(prefs().IsMIDIDeviceChecked(L"Keys"));
    EXPECT_TRUE(prefs().IsMIDIDeviceChecked(L"keys"));
    EXPECT_EQ(workingSize(), GPU::Vector2DI(16, 8));

    // The old attribute form is written back as elements only.
    ASSERT_TRUE(prefs().Save());
    std::string text = Utf8(file());
    EXPECT_NE(text.find("<DEVICE NAME=\"Drum Kit\" />"), std::string::npos) << text;
    EXPECT_EQ(text.find("INACTIVEMIDIDEVICES=\""), std::string::npos);
    EXPECT_EQ(text.find("UNKNOWNKEY"), std::string::npos);

    // Soft edge and keystone reach the master section's variables.
    T_Singleton<LayerList>::Instance();
    MasterControl& master = *T_Singleton<MasterControl>::Instance();
    master.Init();
    prefs().InitEngineFromPreferences();
    // The soft edge counts are held as fractions of 32: SOFTEDGEY 3 becomes 3/32 = 0.09375, and
    // SOFTEDGEX, raised from 0 to 1, becomes 1/32 = 0.03125. GetSoftEdgeSettings turns the first
    // one back into 3 below.
    EXPECT_FLOAT_EQ(master.FindVariable(MakeFourCC("SESH"))->GetFloat(), 0.09375f);
    EXPECT_FLOAT_EQ(master.FindVariable(MakeFourCC("SESW"))->GetFloat(), 0.03125f);
    RUDSoftEdgeSettings edge;
    master.GetSoftEdgeSettings(edge);
    EXPECT_EQ(edge.screensDown, 3);
}

// A damaged file must not hand the outputs a size no window or picture can have.
TEST_F(PreferencesTest, SizesNoPictureCanHaveFallBackToTheDefaults)
{
    // The values sit on both sides of the limits: 0 and negative numbers are too small, 16384 is
    // still taken and 16385 is not. The extreme ends of a 32-bit int are there as well.
    WriteFile(file(), "<MORVANE_preferences><DATA WIDTH=\"2147483647\" HEIGHT=\"-5\" BESTRESWIDTH=\"0\""
                      " BESTRESHEIGHT=\"16385\" VIDEOMAPPINGRESOLUTIONX=\"-2147483648\""
                      " VIDEOMAPPINGRESOLUTIONY=\"16384\"/></MORVANE_preferences>");
    prefs().Restore();
    const PreferenceParams& p = prefs().GetParams();
    EXPECT_EQ(p.fullScreenWidth, 800);
    EXPECT_EQ(p.fullScreenHeight, 600);
    // Each refused value falls back to the default of its own field, which for the two
    // best-resolution fields is -1, not 800 or 600.
    EXPECT_EQ(p.bestResWidth, -1);
    EXPECT_EQ(p.bestResHeight, -1);
    EXPECT_EQ(p.mappingWidth, 800);
    EXPECT_EQ(p.mappingHeight, 16384);
    EXPECT_EQ(workingSize(), GPU::Vector2DI(800, 600));
    EXPECT_TRUE(trace_->Contains(L"Preferences: WIDTH 2147483647 is no picture size, 800 is used"));
    // Five of the six attributes are refused, each with its own log line; VIDEOMAPPINGRESOLUTIONY
    // holds the largest size allowed and causes none.
    EXPECT_EQ(trace_->Count(L"is no picture size"), 5u);
}

TEST_F(PreferencesTest, WorkingSizeAndNotifications)
{
    // In mode 0 the best resolution replaces the full-screen size only when both of its parts are
    // set: 1600 with -1 leaves 1280 by 720, while 1600 with 900 wins. In mode 1 the result is 1920
    // by 1080, although the record holds neither number.
    struct Case
    {
        int mode, width, height, bestWidth, bestHeight;
        GPU::Vector2DI expected;
    } cases[] = {
        {0, 1280, 720, -1, -1, {1280, 720}},
        {0, 1280, 720, 1600, -1, {1280, 720}},
        {0, 1280, 720, 1600, 900, {1600, 900}},
        {1, 1280, 720, 1600, 900, {1920, 1080}},
    };
    KindRecorder recorder;
    prefs().GetNotifier().AddObserver(recorder);
    for (const Case& c : cases)
    {
        PreferenceParams p;
        p.displayOutputMode = c.mode;
        p.fullScreenWidth = c.width;
        p.fullScreenHeight = c.height;
        p.bestResWidth = c.bestWidth;
        p.bestResHeight = c.bestHeight;
        prefs().SetParams(p);
        EXPECT_EQ(workingSize(), c.expected) << c.mode << " " << c.bestWidth << " " << c.bestHeight;
    }
    prefs().SetParams(prefs().GetParams()); // the same record still notifies
    // Four table rows and the repeated record make five notifications, all of kind 0, because
    // SetParams does not look for a difference first.
    EXPECT_EQ(recorder.kinds, std::vector<int>(5, 0));

    recorder.kinds.clear();
    // Each part is raised to at least 1, so 0 by -5 is stored as 1 by 1.
    prefs().SetTessaplanarRenderTargetResolution(GPU::Vector2DI(0, -5));
    EXPECT_EQ(prefs().GetVideoMappingRenderTargetResolution(), GPU::Vector2DI(1, 1));
    // This size equals the stored one, so no notification follows, and the second adapter call
    // below is silent for the same reason. What remains is one notification of kind 2 for the size
    // and one of kind 3 for the adapter.
    prefs().SetTessaplanarRenderTargetResolution(GPU::Vector2DI(1, 1));
    prefs().SetVideoMappingGPUAdapterPreference(2);
    prefs().SetVideoMappingGPUAdapterPreference(2);
    EXPECT_EQ(recorder.kinds, (std::vector<int>{2, 3}));
    // The recorder is a local variable, while the notifier belongs to the singleton, so it has to
    // be detached before the test body ends. The checks above are EXPECTs, which do not return
    // early, so this line is reached.
    prefs().GetNotifier().RemoveObserver(recorder);
    EXPECT_TRUE(prefs().IsMIDIDeviceChecked(L"Anything"));
}

TEST_F(PreferencesTest, UnreadableFileIsKeptAsideAndFailedSaveIsReported)
{
    // The text breaks off inside the DATA tag, so it is not well-formed XML and nothing of it is
    // used, not even the WIDTH it holds.
    const std::string broken = "<MORVANE_preferences><DATA WIDTH=\"1024\"";
    WriteFile(file(), broken);
    prefs().Restore();
    EXPECT_EQ(prefs().GetParams(), PreferenceParams());
    EXPECT_TRUE(trace_->Contains(L"kept as"));
    // That line says it all: the parser's own complaint stays out of the log.
    EXPECT_FALSE(trace_->Contains(L"Could not read"));
    EXPECT_EQ(ReadFile(file() + ".unreadable"), broken);
    // Writes a new preferences file at the old path; the copy kept aside must come through that
    // unchanged.
    ASSERT_TRUE(prefs().Save());
    EXPECT_EQ(ReadFile(file() + ".unreadable"), broken);

    // A second unreadable file does not replace the first one kept.
    WriteFile(file(), "<OTHER/>");
    T_Singleton<Preferences>::Reset();
    prefs().Restore();
    EXPECT_TRUE(trace_->Contains(L"could not find preferences master node"));
    EXPECT_EQ(ReadFile(file() + ".unreadable"), broken);
    EXPECT_EQ(ReadFile(file() + ".unreadable-2"), "<OTHER/>");

    // A save that cannot replace the file says so and leaves the old file.
    ASSERT_TRUE(prefs().Save());
    std::string before = ReadFile(file());
    // A read-only file is never replaced by a save.
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read);
    PreferenceParams p;
    p.oscPort = 7100;
    prefs().SetParams(p);
    EXPECT_FALSE(prefs().Save());
    EXPECT_EQ(ReadFile(file()), before);
    std::filesystem::permissions(file(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The comparison that decides an engine restart: each field it takes part in makes a difference
// alone, a NaN is never equal (not even to itself), and the fields that change nothing the engine
// reads make none.
TEST(PreferenceParamsTest, ComparisonTakesTheEngineFieldsAndLeavesTheOthers)
{
    const float nan = std::nanf("");
    // Each row makes one change to a default record through a lambda without captures, which
    // converts to the plain function pointer. The flag equal says whether the two records must
    // still compare as the same afterwards.
    struct Case
    {
        const char* field;
        void (*change)(PreferenceParams&);
        bool equal;
    } cases[] = {
        {"DISPLAYOUTPUTMODE", [](PreferenceParams& p) { p.displayOutputMode = 1; }, false},
        {"SELECTEDMONITOR case", [](PreferenceParams& p) { p.selectedMonitor = L"X"; }, false},
        {"WIDTH", [](PreferenceParams& p) { p.fullScreenWidth = 1024; }, false},
        {"SOFTEDGEWIDTH", [](PreferenceParams& p) { p.softEdgeWidth = 0.3f; }, false},
        {"KEYSTONEY4", [](PreferenceParams& p) { p.keystone[7] = 0.1f; }, false},
        {"INACTIVEMIDIDEVICES order",
         [](PreferenceParams& p) {
             p.inactiveMidiDevices = {L"B", L"A"};
         },
         false},
        {"AUDIOOUTPUTDEVICE", [](PreferenceParams& p) { p.audioOutputDevice = L"No Audio"; }, false},
        {"theme", [](PreferenceParams& p) { p.theme = L"Light"; }, false},
        {"AV Foundation", [](PreferenceParams& p) { p.avFoundation = true; }, false},
        {"display order", [](PreferenceParams& p) { p.displayOrder = 2; }, false},
        {"STARTFULLSCREEN", [](PreferenceParams& p) { p.startFullScreen = true; }, false},
        {"VSTHOST", [](PreferenceParams& p) { p.streamHost = L"<No Connection>"; }, false},
        {"BINDADDRESS", [](PreferenceParams& p) { p.bindAddress = L"127.0.0.1"; }, false},
        {"VIDEOMAPPINGRESOLUTIONX", [](PreferenceParams& p) { p.mappingWidth = 1; }, true},
        {"VIDEOMAPPINGRESOLUTIONY", [](PreferenceParams& p) { p.mappingHeight = 1; }, true},
        {"VIDEOMAPPINGGPUREFERENCES", [](PreferenceParams& p) { p.mappingGPUPreferences = 5; }, true},
        {"VIDEOMAPPINGGPUADAPTERPREFERENCE", [](PreferenceParams& p) { p.mappingGPUAdapter = 2; }, true},
        {"BESTRESWIDTH", [](PreferenceParams& p) { p.bestResWidth = 1600; }, true},
        {"BESTRESHEIGHT", [](PreferenceParams& p) { p.bestResHeight = 900; }, true},
        {"DMXSERIALPORTS", [](PreferenceParams& p) { p.dmxSerialPorts = L"/dev/ttyS1"; }, true},
        {"FEEDBACKMAPPING",
         [](PreferenceParams& p) {
             p.feedbackMappings = {{L"Generic", L"Out"}};
         },
         true},
    };
    for (const Case& c : cases)
    {
        // Record a keeps the defaults and b gets the one change, both built anew for each row, so
        // no field can hide behind another. The comparison runs both ways, as the operator has to
        // give the same answer whichever side holds the change.
        PreferenceParams a, b;
        c.change(b);
        EXPECT_EQ(a == b, c.equal) << c.field;
        EXPECT_EQ(b == a, c.equal) << c.field;
    }
    PreferenceParams withNan;
    withNan.masterVolume = nan;
    // Comparing the object with itself also rules out a shortcut that answers true for equal
    // addresses.
    EXPECT_FALSE(withNan == withNan) << "a NaN volume differs even from itself";
    // Removes the NaN of the previous step; left in place, it alone would make the records differ,
    // and the next check would prove nothing about keystone.
    withNan = PreferenceParams();
    withNan.keystone[2] = nan;
    EXPECT_FALSE(withNan == PreferenceParams());
    withNan = PreferenceParams();
    withNan.previewQuality = nan;
    EXPECT_FALSE(PreferenceParams() == withNan);
    EXPECT_TRUE(PreferenceParams() == PreferenceParams());
}
