/*
 * Checks how ThemeManager turns a theme name into a picture folder and a colour table, and how it
 * sizes fonts, all against real files on disk. The tests share a fixture that points the res alias
 * at a temporary folder, installs a capturing trace and resets the ThemeManager singleton. A
 * typical test writes a colormap.xml, calls Init, then reads the result back through GetColor,
 * through a Path with the bitmap: prefix, or through the captured trace. The colour map has to be
 * written before Init, and the last test moves the alias to the built resources before its own
 * Init.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <wx/dcmemory.h>

#include "Testing/ToolkitGuiTest.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"
#include "UI/ThemeManager.h"

namespace
{
class ThemeManagerTest : public ToolkitGuiTest
{
protected:
    // The toolkit is started once and shared by the whole suite, so the state that must not leak
    // between tests is reset in SetUp and TearDown instead.
    static void SetUpTestSuite() { StartToolkit({"1920x1080x24"}, "ThemeManagerTests"); }
    static void TearDownTestSuite() { StopToolkit(); }

    void SetUp() override
    {
        ToolkitGuiTest::SetUp();
        // A skip in the base SetUp only marks the test, it does not leave this function. Returning
        // here keeps folder_ empty and trace_ null, and GoogleTest still calls TearDown
        // afterwards.
        if (IsSkipped())
            return;
        folder_ = MakeTemporaryFolder("morvane-theme");
        // The services are process-wide and outlive a single test, so each is installed only when
        // absent. The string service has to be there before the Convert call below.
        if (StringService::Instance() == nullptr)
            StringService::Install(new OSXStringService());
        if (SysFileSystem::Instance() == nullptr)
            SysFileSystem::Install(new WXWSysFileSystem());
        if (!ZelResourcesService::Instance())
            ZelResourcesService::Boot();
        Path::SetAlias(L"res", StringService::Convert(folder_).c_str());
        trace_ = new CapturingTrace;
        Trace::Install(trace_);
        // Drops the instance left by an earlier test, so the first Instance() call in the test
        // body works with this test's alias and trace.
        ThemeManager::Reset();
    }
    void TearDown() override
    {
        ThemeManager::Reset();
        Trace::Install(nullptr);
        // With an error_code, remove_all reports a failed deletion through it instead of throwing
        // out of TearDown.
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }

    // Pass the theme in lower case, because that is the folder Init looks in whatever the capitals
    // of its argument. Call it before Init.
    void writeColormap(const std::string& theme, const std::string& body)
    {
        std::filesystem::create_directories(folder_ + "/bitmaps/" + theme);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before Init reads it.
        std::ofstream(folder_ + "/bitmaps/" + theme + "/colormap.xml") << body;
    }

    std::string folder_;
    CapturingTrace* trace_ = nullptr;
};
} // namespace

TEST_F(ThemeManagerTest, ThemeNameInCapitalsNamesTheLowerCaseFolderOfEveryPicture)
{
    writeColormap("stage dark", "<MORVANE_colormap><COLOR ID=\"2\" VALUE=\"#102030\"/></MORVANE_colormap>");
    ThemeManager::Instance()->Init(L"Stage DARK");
    EXPECT_EQ(std::wstring(Path(L"bitmap:skin/separator.png").GetPath()),
              StringService::Convert(folder_) + L"/bitmaps/stage dark/skin/separator.png");
    EXPECT_EQ(ThemeManager::Instance()->GetColor(kThemeColorToolbarTop), wxColour(0x10, 0x20, 0x30));
}

TEST_F(ThemeManagerTest, ColourMapKeepsTheLastOfEachIdAndSkipsIncompleteEntries)
{
    writeColormap("dark", R"(<?xml version="1.0"?>
<MORVANE_colormap>
  <COLOR ID="4" VALUE="#010203"/>
  <COLOR ID="4" VALUE="#0a0b0c"/>
  <COLOR ID="18" VALUE="black" EXTRA="ignored"/>
  <COLOR VALUE="#ffffff"/>
  <COLOR ID="7"/>
  <NOTACOLOR ID="9" VALUE="#ffffff"/>
  <COLOR ID="22" VALUE="not a colour"/>
</MORVANE_colormap>)");
    ThemeManager* theme = ThemeManager::Instance();
    theme->Init(L"Dark");
    // Both entries with ID 4 are valid, and the second wins: #0a0b0c is 10, 11, 12.
    EXPECT_EQ(theme->GetColor(kThemeColorPanel), wxColour(10, 11, 12));
    EXPECT_EQ(theme->GetColor(kThemeColorPreviewBackground), *wxBLACK);
    EXPECT_FALSE(theme->GetColor(static_cast<ThemeColorDefinition>(7)).IsOk());
    EXPECT_FALSE(theme->GetColor(static_cast<ThemeColorDefinition>(9)).IsOk());
    EXPECT_FALSE(theme->GetColor(kThemeColorText).IsOk());
    // A missing ID is reported as -1 and a missing VALUE as empty text, so the trace tells which
    // half of the entry was absent.
    EXPECT_TRUE(trace_->Contains(L"error reading color definition (-1,#ffffff)"));
    EXPECT_TRUE(trace_->Contains(L"error reading color definition (7,)"));
    // An unknown role answers the invalid colour and does not grow the map.
    const int held = theme->GetColorCount();
    EXPECT_FALSE(theme->GetColor(static_cast<ThemeColorDefinition>(1)).IsOk());
    EXPECT_EQ(theme->GetColorCount(), held);
}

TEST_F(ThemeManagerTest, MissingBrokenOrForeignColourMapsLeaveNoColours)
{
    // In order: no file at all, XML cut off inside an element, and well-formed XML whose root has
    // another name although its entry is valid.
    const char* const kBodies[] = {nullptr, "<MORVANE_colormap><COLOR ID=\"2\" VALUE=\"#fff\"",
                                   "<OTHER_colormap><COLOR ID=\"2\" VALUE=\"#ffffff\"/></OTHER_colormap>"};
    for (const char* body : kBodies)
    {
        // Each round needs a new instance and an empty bitmaps folder, otherwise colours or a file
        // from the previous body could decide the count.
        ThemeManager::Reset();
        std::filesystem::remove_all(folder_ + "/bitmaps");
        if (body)
            writeColormap("dark", body);
        ThemeManager::Instance()->Init(L"Dark");
        EXPECT_EQ(ThemeManager::Instance()->GetColorCount(), 0) << (body ? body : "(no file)");
    }
}

TEST_F(ThemeManagerTest, AVeryLongThemeNameIsCutInsteadOfOverrunning)
{
    ThemeManager::Instance()->Init(std::wstring(500, L'Q'));
    const std::wstring path = Path(L"bitmap:x").GetPath();
    // This alone would also pass for a longer name, since 127 letters and the slash would still
    // match its end. Together with the absence of 128 in a row it pins the length to exactly 127.
    EXPECT_NE(path.find(std::wstring(127, L'q') + L"/x"), std::wstring::npos);
    EXPECT_EQ(path.find(std::wstring(128, L'q')), std::wstring::npos);
}

TEST_F(ThemeManagerTest, PointSizesAt96DpiAndTextFitting)
{
    // Pixels are points * 96 / 72, rounded to the nearest: 11 points give 14.67, hence 15. The
    // width stays 0, so only the height is set.
    const int kPoints[][2] = {{12, 16}, {11, 15}, {9, 12}, {0, 0}, {72, 96}};
    for (const auto& p : kPoints)
        EXPECT_EQ(ThemeManager::PixelSizeFromPointSizeWithFixedDPI(p[0]), wxSize(0, p[1])) << p[0];

    ThemeManager* theme = ThemeManager::Instance();
    theme->Init(L"Dark");
    // Declared before the DC so that it outlives it. The rectangles passed below may exceed the
    // bitmap, as the text is fitted to the rectangle.
    wxBitmap bitmap(200, 50);
    wxMemoryDC dc(bitmap);
    dc.SetFont(theme->controlFont);
    // Fits at the start size: no smaller size is tried.
    EXPECT_EQ(theme->FitTextInRectForDC(wxRect(0, 0, 400, 200), wxS("Mix"), dc, false, 14, 4), 14);
    EXPECT_EQ(theme->FitTextInRectForDC(wxRect(0, 0, 400, 200), wxS("Mix"), dc, true, 14, 4), 14)
        << "widened text that fits with room to spare";
    // Fits nowhere: the minimum.
    EXPECT_EQ(theme->FitTextInRectForDC(wxRect(0, 0, 3, 3), wxS("Crossfader"), dc, true, 18, 4), 4);
    // Somewhere in between, and a wider margin never gives a larger size.
    const int plain = theme->FitTextInRectForDC(wxRect(0, 0, 60, 20), wxS("Crossfader"), dc, false, 30, 2);
    // Same box, text and size range as the line above, so only the widening flag can make the
    // difference.
    const int widened = theme->FitTextInRectForDC(wxRect(0, 0, 60, 20), wxS("Crossfader"), dc, true, 30, 2);
    // Strict bounds on both sides show that the search stopped between the start size and the
    // minimum, rather than returning either of them.
    EXPECT_LT(plain, 30);
    EXPECT_GT(plain, 2);
    EXPECT_LE(widened, plain);
    // -1 starts from the control font's size.
    EXPECT_EQ(theme->FitTextInRectForDC(wxRect(0, 0, 900, 300), wxS("A"), dc, false, -1, 4),
              theme->controlFont.GetPointSize());
}

TEST_F(ThemeManagerTest, TheShippedDarkThemeColoursEveryRoleAndHasEveryToolbarPicture)
{
    const std::string resources = std::string(MRV_BINARY_DIR) + "/Morvane/Resources";
    // Replaces the alias set in SetUp. folder_ still names the temporary folder, so TearDown
    // deletes that one and leaves the built resources alone.
    Path::SetAlias(L"res", StringService::Convert(resources).c_str());
    ThemeManager* theme = ThemeManager::Instance();
    theme->Init(L"Dark");
    // Checks both directions: IDs 1 and 17 must have no colour and every other ID below the count
    // must have one. A new role therefore fails here until the dark colour map defines it.
    for (int id = 0; id < kThemeColorCount; ++id)
        EXPECT_EQ(theme->GetColor(static_cast<ThemeColorDefinition>(id)).IsOk(), id != 1 && id != 17) << id;
    EXPECT_FALSE(trace_->Contains(L"error reading color definition"));

    const char* const kButtons[] = {"mode-mixer",
                                    "mode-live",
                                    "mode-latch",
                                    "hold",
                                    "clear",
                                    "fullscreen",
                                    "test-audio",
                                    "blackout",
                                    "evtrec_settings",
                                    "evtrec_record",
                                    "evtrec_play",
                                    "evtrec_pause",
                                    "evtrec_stop",
                                    "show-browser",
                                    "show-keys",
                                    "show-matrix",
                                    "open-tessaplanar",
                                    "midi-text",
                                    "osc-text",
                                    "zel-connect"};
    // An empty name after the prefix gives the theme's own picture folder, to which the relative
    // names below are appended.
    const std::string dark = StringService::Convert(std::wstring(Path(L"bitmap:").GetPath()));
    // Every button needs a picture for each of its three states, so the 20 names stand for 60
    // files.
    for (const char* base : kButtons)
        for (const char* state : {"-off.png", "-on.png", "-disabled.png"})
            EXPECT_TRUE(std::filesystem::is_regular_file(dark + "/buttons/" + base + state)) << base << state;
    const char* const kSkin[] = {"volume.png",       "volume_output.png",    "logo-left.png",
                                 "logo-right.png",   "separator.png",        "timecode-warning-off.png",
                                 "midi-mapping.png", "keyboard-mapping.png", "osc-mapping.png"};
    for (const char* file : kSkin)
        EXPECT_TRUE(std::filesystem::is_regular_file(dark + "/skin/" + file)) << file;
    // The same eight slider pictures must exist in both folders; one set does not stand in for the
    // other.
    for (const char* folder : {"/sliders/", "/sliders/dark/"})
        for (const char* file :
             {"on-centre.png", "on-cote-gauche.png", "on-cote-droit.png", "on-slider.png", "off-centre.png",
              "off-cote-gauche.png", "off-cote-droit.png", "off-slider.png"})
            EXPECT_TRUE(std::filesystem::is_regular_file(dark + folder + file)) << folder << file;
    EXPECT_TRUE(std::filesystem::is_regular_file(dark + "/splash/image.jpg"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dark + "/AlphaBG.png"));
}
