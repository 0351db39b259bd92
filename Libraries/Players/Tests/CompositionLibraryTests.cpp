/*
 * Checks the library of composition players in four areas: lookup by file name, unpacking default
 * files from an archive into the user's folder, using a picture beside a composition as its
 * snapshot, and reducing a spectrum to sixteen bands. The services under test are process-wide
 * singletons, so the fixture resets them around each test and boots the source service with the
 * FFMG loader maker removed. Tests then build players or real files in the test's folder, pass
 * them to the service, and check its lists, the files on disk or the trace.
 */
#include <fstream>
#include <memory>

#include "Framework/ZelBitmap.h"
#include "Framework/ZelResourcesService.h"
#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/QuartzComposer/CompositionInputs.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "SystemAdapters/OSX/SourceHandlerFactory.h"
#include "Framework/FourCC.h"
#include "Tools/AlphaBackgroundProvider.h"

namespace
{
class CompositionLibraryTest : public PlayersTest
{
protected:
    void SetUp() override
    {
        PlayersTest::SetUp();
        T_Singleton<VisualSourceService>::Reset();
        T_Singleton<QuartzComposerService>::Reset();
        // The maker has to be read before the next line clears it, and cleared before Boot, so
        // that the service boots without an FFMG maker in the factory.
        ffmpeg_ = SourceHandlerFactory::GetMovieLoaderMaker(MakeFourCC("FFMG"));
        SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), nullptr);
        VisualSourceService::Instance()->Boot(true, true);
    }
    void TearDown() override
    {
        // Resetting here as well as in SetUp keeps players registered by one test from being found
        // by the next, or by a test of another fixture in the same process.
        T_Singleton<QuartzComposerService>::Reset();
        SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), ffmpeg_);
        T_Singleton<VisualSourceService>::Reset();
        T_Singleton<AlphaBackgroundProvider>::Reset();
        PlayersTest::TearDown();
    }
    // Returns the player even when Init fails: the failure is recorded by EXPECT, since gtest's
    // ASSERT macros can't be used in a function that returns a value. The paths given by the
    // callers need not exist on disk.
    std::unique_ptr<QuartzComposerPlayer> Registered(const wchar_t* path)
    {
        auto player = std::make_unique<QuartzComposerPlayer>(Path(path));
        EXPECT_TRUE(player->Init());
        return player;
    }
    // A zip archive made by Python's zipfile, with entries of the given names and texts.
    void Zip(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // Names and texts are pasted into single-quoted Python literals, so they must hold no
        // quote, backslash or line break. writestr stores names such as ../escaped.fs as given,
        // which the refusal test relies on.
        std::string script = "import zipfile\nz = zipfile.ZipFile('" + archive + "', 'w')\n";
        for (const auto& [name, text] : entries)
            script += "z.writestr('" + name + "', '" + text + "')\n";
        script += "z.close()\n";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before python3 reads it.
        std::ofstream(File("zip.py")) << script;
        Run("python3 '" + File("zip.py") + "'");
    }
    SourceHandlerFactory::MovieLoaderMaker ffmpeg_ = nullptr;
};

TEST_F(CompositionLibraryTest, RegisteredCompositionsAreFoundByTheirExactFileName)
{
    QuartzComposerService& service = *QuartzComposerService::Instance();
    // Not initialised: not registered.
    service.AddUserComposition(std::make_unique<QuartzComposerPlayer>(Path(L"/u/Waves.fs")));
    service.AddUserComposition(Registered(L"/u/Rings.fs"));
    // Shares its file name with the uninitialised user player above; finding this path below shows
    // that the other one never entered the lookup.
    service.AddBuiltInComposition(Registered(L"/s/Waves.fs"));
    service.AddBuiltInComposition(Registered(L"/s/Rings.fs"));
    ASSERT_NE(service.FindByName(L"Waves.fs"), nullptr);
    EXPECT_EQ(std::wstring(service.FindByName(L"Waves.fs")->GetPath().GetPath()), L"/s/Waves.fs");
    // Opened twice, the first registered wins.
    EXPECT_EQ(std::wstring(service.FindByName(L"Rings.fs")->GetPath().GetPath()), L"/u/Rings.fs");
    // The lookup is case-sensitive and needs the extension.
    EXPECT_EQ(service.FindByName(L"rings.fs"), nullptr);
    EXPECT_EQ(service.FindByName(L"Rings"), nullptr);
    service.Close();
    EXPECT_TRUE(service.GetUserCompositions().empty());
    EXPECT_TRUE(service.GetPlayers().empty()) << "closed sources unregister";
}

TEST_F(CompositionLibraryTest, DefaultsNeverOverwriteTheUsersCopiesAndStayInsideTheFolder)
{
    ZelResourcesService::Boot();
    // The target is nested one level down so that ../escaped.fs, if it were extracted, would land
    // in user/, where the check below looks for it.
    const std::string archive = File("defaults.dat"), folder = File("user/Visuals");
    Zip(archive, {{"Plasma.fs", "default plasma"},
                  {"sub/", ""},
                  {"sub/Rings.fs", "default rings"},
                  {"../escaped.fs", "outside"},
                  {"/tmp/absolute-composition.fs", "outside"}});
    QuartzComposerService& service = *QuartzComposerService::Instance();
    ASSERT_TRUE(service.CopyDefaultCompositionsInFolder(Path(Wide(archive)), Path(Wide(folder))));
    EXPECT_EQ(ReadWholeFile(folder + "/Plasma.fs"), "default plasma");
    EXPECT_EQ(ReadWholeFile(folder + "/sub/Rings.fs"), "default rings");
    EXPECT_FALSE(std::filesystem::exists(File("user/escaped.fs")));
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute-composition.fs"));
    EXPECT_TRUE(trace_->Contains(L"Refused archive entry ../escaped.fs"));

    // The user's edit stays, a removed default comes back, a second copy writes nothing else.
    std::ofstream(folder + "/Plasma.fs") << "my plasma";
    // One file edited and one removed set up both cases for the second copy: an existing file is
    // kept, a missing one is written again.
    std::filesystem::remove(folder + "/sub/Rings.fs");
    ASSERT_TRUE(CopyDefaultVisuals(Path(Wide(archive)), Path(Wide(folder))));
    EXPECT_EQ(ReadWholeFile(folder + "/Plasma.fs"), "my plasma");
    EXPECT_EQ(ReadWholeFile(folder + "/sub/Rings.fs"), "default rings");

    EXPECT_FALSE(CopyDefaultVisuals(Path(Wide(File("missing.dat"))), Path(Wide(folder))));
    // A target folder that does not exist is a failure for this function, as is a missing archive.
    EXPECT_FALSE(CopyDefaultVisuals(Path(Wide(archive)), Path(Wide(File("no-folder")))));
    T_Installable<ZelResourcesService>::Uninstall();
}

TEST_F(CompositionLibraryTest, PictureBesideACompositionIsItsSnapshot)
{
    const std::string folder = File("Visuals");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Waves.fs") << "/*{}*/ void main() { gl_FragColor = vec4(1.0); }";
    std::ofstream(folder + "/Plain.fs") << "/*{}*/ void main() { gl_FragColor = vec4(1.0); }";
    // The PNG24 prefix makes ImageMagick write plain RGB instead of a palette, so the colour read
    // back is comparable with #2050d0.
    Run("convert -size 32x24 xc:'#2050d0' 'PNG24:" + folder + "/Waves.png'");
    QuartzComposerService& service = *QuartzComposerService::Instance();
    ASSERT_TRUE(service.LoadCompositionsFromFolder(Path(Wide(folder))));
    // Two, not three: the picture is not counted as a composition.
    ASSERT_EQ(service.GetUserCompositions().size(), 2u);
    QuartzComposerPlayer* waves = service.FindByName(L"Waves.fs");
    ASSERT_NE(waves, nullptr);
    // The picture's snapshot, without any helper started.
    ZelBitmap* snapshot = waves->GetSnapshot(0.5f);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(snapshot->GetWidth(), 32);
    // Address of the pixel at column 10, row 10. Rows are stepped by GetRowBytes because they may
    // be padded; with 4-byte pixels and 128-byte rows the offset would be 1280 + 40 = 1320.
    const unsigned char* pixel =
        snapshot->GetDataPtr() + 10 * snapshot->GetRowBytes() + 10 * snapshot->GetPixelSize();
    EXPECT_NEAR(pixel[0], 0xd0, 2); // blue
    EXPECT_NEAR(pixel[1], 0x50, 2);
    EXPECT_NEAR(pixel[2], 0x20, 2);
    // Still no client after the snapshot was taken, so the picture alone supplied it.
    EXPECT_EQ(waves->GetClient(), nullptr);
    EXPECT_TRUE(trace_->Contains(L"Found: 2 Quartz Composer Visual files"));
    EXPECT_FALSE(service.LoadCompositionsFromFolder(Path(Wide(File("missing")))));
}

TEST_F(CompositionLibraryTest, SpectrumBecomesSixteenBands)
{
    // With fewer values than bands, each value fills two neighbouring bands: band 5 takes eight[2]
    // = 20, giving 20 / 256 = 0.078125.
    std::vector<unsigned char> eight = {0, 10, 20, 30, 40, 50, 60, 70};
    const std::array<double, 16> bands = CompositionInputs::SpectrumBands(eight);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(bands[static_cast<size_t>(i)], eight[static_cast<size_t>(i / 2)] / 256.0) << i;
    std::vector<unsigned char> wide(512);
    // Halving keeps the largest value, 511 / 2 = 255, within a byte.
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<unsigned char>(i / 2);
    const std::array<double, 16> taken = CompositionInputs::SpectrumBands(wide);
    // With 512 values, each band takes the first of its 32 values, not their average: band 3 reads
    // wide[96] = 48, giving 0.1875, where averaging values 96 to 127 would give 55.5 / 256.
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(taken[static_cast<size_t>(i)], wide[static_cast<size_t>(i * 32)] / 256.0) << i;
    // An empty spectrum yields silence in all sixteen bands.
    for (double band : CompositionInputs::SpectrumBands({}))
        EXPECT_EQ(band, 0.0);
}
} // namespace
