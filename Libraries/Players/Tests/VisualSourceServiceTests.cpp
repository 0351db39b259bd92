/*
 * Checks how the visual source service picks, refuses and owns its handlers, sources and sizers,
 * using fake movie loaders and small pictures made on disk by shell commands. The fixture resets
 * the service singleton and clears two movie loader makers before each test. A test that wants
 * fake movie handlers therefore installs the makers first, then calls Boot, then asks for sources.
 * The fakes report deletions through a counter held elsewhere, which lets the tests see who owns
 * what, and refusals are checked by counting log lines in trace_.
 */
#include <fstream>
#include <memory>

#include "Framework/ZelBitmap.h"
#include "PlayersTestEnvironment.h"
#include "Framework/FourCC.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"
#include "Services/VisualSources/VisualHandler.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "SystemAdapters/OSX/SourceHandlerFactory.h"

namespace
{
// A movie source whose initialisation succeeds or fails as told.
class FakeMovie : public VisualSource
{
public:
    // The counter may be null when nobody counts; otherwise it must outlive the source, because
    // the destructor writes to it.
    explicit FakeMovie(bool initResult, int* deletions) : initResult_(initResult), deletions_(deletions) {}
    ~FakeMovie() override
    {
        if (deletions_)
            ++*deletions_;
    }
    int GetWidth() override { return 16; }
    int GetHeight() override { return 8; }
    bool CanUnload() override { return true; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    VisualSourceType GetType() override { return VST_Movie; }
    ZelBitmap* GetSnapshot(float) override { return nullptr; }

protected:
    void onTrigger(double&, const RenderTargetProperties*) override {}
    bool onInit() override { return initResult_; }
    void onClose() override {}
    bool onStart() override { return true; }
    void onStop() override {}

private:
    bool initResult_;
    int* deletions_;
};

// Stands in for a movie loader: accepts GIFs and movies, records what it was asked.
class FakeMovieLoader : public VisualHandler
{
public:
    // Taking an array of exactly five characters makes the compiler reject any code that is not
    // four characters plus the terminator.
    FakeMovieLoader(const char (&code)[5], bool initResult)
        : fourCC_(MakeFourCC(code)), initResult_(initResult)
    {
    }
    VisualSource* CreateSource(const Path&) const override
    {
        ++created;
        // The source gets a pointer into this loader, so it must be destroyed before the loader
        // is. The counters are mutable because this method is const.
        return new FakeMovie(initResult_, &deletions);
    }
    bool HandleType(ZelFileType type) const override
    {
        // Accepting GIF makes this loader compete with the still GIF loader, which the two GIF
        // tests depend on.
        return type == FILETYPE_GIF || type == FILETYPE_QUICKTIME || type == FILETYPE_MPEG;
    }
    int32_t GetFourCC() const override { return fourCC_; }
    const wchar_t* GetName() const override { return L"Fake Movie Loader"; }

    mutable int created = 0;
    mutable int deletions = 0;

private:
    int32_t fourCC_;
    bool initResult_;
};

class CountingSizer : public VisualSizer
{
public:
    explicit CountingSizer(int* deletions) : deletions_(deletions) {}
    // The counter is written unchecked here, so unlike in FakeMovie it may not be null.
    ~CountingSizer() override { ++*deletions_; }
    void Size(int& width, int& height) override
    {
        width /= 2;
        height /= 2;
    }

private:
    int* deletions_;
};

class RecordingObserver : public Observer
{
public:
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        ++updates;
        lastData = data;
    }
    int updates = 0;
    // Starts as a non-null marker that is never dereferenced, so finding nullptr later proves that
    // an update really delivered null.
    ObservableData* lastData = reinterpret_cast<ObservableData*>(1);
};

class VisualSourceServiceTest : public PlayersTest
{
protected:
    // The movie players may have registered their handlers; these tests choose their own.
    void SetUp() override
    {
        PlayersTest::SetUp();
        T_Singleton<VisualSourceService>::Reset();
        // The makers are saved before they are cleared, so TearDown can put back whatever was
        // registered.
        ffmpeg_ = SourceHandlerFactory::GetMovieLoaderMaker(MakeFourCC("FFMG"));
        platform_ = SourceHandlerFactory::GetMovieLoaderMaker(MakeFourCC("AV  "));
        SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), nullptr);
        SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("AV  "), nullptr);
    }
    void TearDown() override
    {
        // Drops the service that was booted with this test's makers, so no handler list carries
        // over to the next test.
        T_Singleton<VisualSourceService>::Reset();
        SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), ffmpeg_);
        SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("AV  "), platform_);
        PlayersTest::TearDown();
    }
    SourceHandlerFactory::MovieLoaderMaker ffmpeg_ = nullptr;
    SourceHandlerFactory::MovieLoaderMaker platform_ = nullptr;
    VisualSourceService& Service() { return *VisualSourceService::Instance(); }

    std::wstring MakeGif()
    {
        // The 6x4 size differs from the fake movie's 16x8, so the dimensions tell which loader
        // supplied the source.
        Run("convert -size 6x4 xc:orange " + File("still.gif"));
        return Wide(File("still.gif"));
    }
};

// Keeps the list order and the trailing spaces of the codes, since the tests compare both exactly.
std::vector<std::wstring> HandlerNames(VisualSourceService& service)
{
    std::vector<std::wstring> names;
    for (VisualHandler* handler : service.GetHandlers())
        names.push_back(FourCCToString(handler->GetFourCC()));
    return names;
}

// The maker's two parameters carry no test settings, so the flag goes in and the new loader comes
// out through these globals. The flag is copied when the loader is built, so it must be set before
// Boot.
bool fakeFFmpegAccepts = false;
FakeMovieLoader* fakeFFmpeg = nullptr;
VisualHandler* MakeFakeFFmpeg(bool, bool)
{
    fakeFFmpeg = new FakeMovieLoader("FFMG", fakeFFmpegAccepts);
    return fakeFFmpeg;
}
VisualHandler* MakeFakePlatformMovies(bool, bool)
{
    return new FakeMovieLoader("AV  ", false);
}

TEST_F(VisualSourceServiceTest, FourCCPacksTheFirstCharacterInTheLowestByte)
{
    // J is 0x4A, P 0x50, E 0x45 and G 0x47; with J in the lowest byte the number reads 0x4745504A.
    EXPECT_EQ(MakeFourCC("JPEG"), 0x4745504A);
    EXPECT_EQ(FourCCToString(MakeFourCC("BMP ")), L"BMP ");
}

TEST_F(VisualSourceServiceTest, BootInstallsTheStillLoadersInTheirFixedOrder)
{
    EXPECT_TRUE(Service().Boot(true, true));
    EXPECT_EQ(HandlerNames(Service()),
              (std::vector<std::wstring>{L"JPEG", L"BMP ", L"PNG ", L"GIF ", L"TXM_", L"SWF_", L"QTZ_"}));
    EXPECT_STREQ(Service().GetHandler(MakeFourCC("PNG "))->GetName(), L"PNG Loader");
    EXPECT_STREQ(Service().GetHandler(MakeFourCC("GIF "))->GetName(), L"GIF Loader");
    EXPECT_EQ(Service().GetHandler(MakeFourCC("FFMG")), nullptr);
}

TEST_F(VisualSourceServiceTest, MovieHandlersSitBetweenThePngAndGifLoaders)
{
    SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), MakeFakeFFmpeg);
    SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("AV  "), MakeFakePlatformMovies);
    Service().Boot(true, true);
    // The makers only supply the two extra handlers; their place after PNG and before GIF is what
    // lets a movie loader see a GIF before the still loader does.
    EXPECT_EQ(HandlerNames(Service()), (std::vector<std::wstring>{L"JPEG", L"BMP ", L"PNG ", L"FFMG", L"AV  ",
                                                                  L"GIF ", L"TXM_", L"SWF_", L"QTZ_"}));
}

TEST_F(VisualSourceServiceTest, QtFirstSettingPutsThePlatformMovieHandlerBeforeFFmpeg)
{
    // Saved before Boot, which builds the handler list; without the setting FFMG comes before the
    // platform handler, as the previous test expects.
    ASSERT_TRUE(SetupData::Instance()->SaveBool(L"QTFIRST", true));
    SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), MakeFakeFFmpeg);
    SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("AV  "), MakeFakePlatformMovies);
    Service().Boot(true, true);
    EXPECT_EQ(HandlerNames(Service()), (std::vector<std::wstring>{L"JPEG", L"BMP ", L"PNG ", L"AV  ", L"FFMG",
                                                                  L"GIF ", L"TXM_", L"SWF_", L"QTZ_"}));
}

TEST_F(VisualSourceServiceTest, ForceRgbaSettingIsReadWhenASourceIsMade)
{
    EXPECT_TRUE(FakeMovie(true, nullptr).forceRGBA()) << "true by default";
    ASSERT_TRUE(SetupData::Instance()->SaveBool(L"FORCERGBA", false));
    // A fresh source is built after the save, because the setting is expected to reach sources
    // made from then on.
    EXPECT_FALSE(FakeMovie(true, nullptr).forceRGBA());
}

TEST_F(VisualSourceServiceTest, GifOpensThroughTheMovieHandlerFirst)
{
    fakeFFmpegAccepts = true;
    SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), MakeFakeFFmpeg);
    Service().Boot(true, true);
    Service().AddVisualSourceHandler(nullptr);
    // Seven still loaders plus FFMG make eight; the null handler must not add a ninth entry.
    EXPECT_EQ(Service().GetHandlers().size(), 8u) << "a null handler is ignored";
    int fourCC = 0;
    std::unique_ptr<VisualSource> source(Service().GetSource(Path(MakeGif()), &fourCC, true));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(fourCC, MakeFourCC("FFMG"));
    EXPECT_EQ(source->GetType(), VST_Movie);
    // The fake loader ignores the path it is given, so the path found here must have been set by
    // the service.
    EXPECT_EQ(source->GetPath().GetText(), Wide(File("still.gif")));
}

TEST_F(VisualSourceServiceTest, GifFallsBackToTheStillLoaderWhenTheMoviePlayerRefusesIt)
{
    fakeFFmpegAccepts = false;
    SourceHandlerFactory::SetMovieLoaderMaker(MakeFourCC("FFMG"), MakeFakeFFmpeg);
    Service().Boot(true, true);
    // Read only after Boot, because Boot is what calls the maker that fills this pointer.
    FakeMovieLoader* movies = fakeFFmpeg;
    int fourCC = 0;
    std::unique_ptr<VisualSource> source(Service().GetSource(Path(MakeGif()), &fourCC, true));
    ASSERT_NE(source, nullptr);
    // The fake accepts the GIF type and creates a source, its onInit returns false, the service
    // deletes it and moves on to the next handler that takes GIFs. Hence one creation, one
    // deletion and a final code of "GIF ".
    EXPECT_EQ(movies->created, 1);
    EXPECT_EQ(movies->deletions, 1) << "the refused source is deleted";
    EXPECT_EQ(fourCC, MakeFourCC("GIF "));
    EXPECT_EQ(source->GetType(), VST_Image);
    EXPECT_STREQ(source->GetInfo(), L"GIF");
    EXPECT_EQ(source->GetWidth(), 6);
    EXPECT_EQ(source->GetHeight(), 4);
}

TEST_F(VisualSourceServiceTest, UnknownKindsFindNoHandlerAndLogOneLine)
{
    Service().Boot(true, true);
    struct Case
    {
        const char* name;
        int kind;
    } cases[] = {{"notes.txt", 0}, {"song.wma", 20}, {"missing.png", 0}};
    for (const Case& c : cases)
    {
        // The missing file is deliberately not written: despite its .png name it is expected to be
        // logged with type 0, like the text file.
        if (std::string(c.name) != "missing.png")
            std::ofstream(File(c.name)) << "not a picture";
        const std::wstring path = Wide(File(c.name));
        // A marker value that must come back untouched, since every lookup in this loop fails.
        int fourCC = 7;
        EXPECT_EQ(Service().GetSource(Path(path), &fourCC, true), nullptr) << c.name;
        EXPECT_EQ(fourCC, 7) << "the FourCC output is written only on success";
        const std::wstring expected =
            L"No handler for file " + path + L" of type " + std::to_wstring(c.kind) + L" found";
        EXPECT_EQ(trace_->Count(expected), 1) << c.name;
    }
}

TEST_F(VisualSourceServiceTest, CameraPseudoPathFindsNoHandlerInTheList)
{
    Service().Boot(true, true);
    EXPECT_EQ(Service().GetSource(Path(L"#camera:FaceTime"), nullptr, true), nullptr);
    EXPECT_EQ(trace_->Count(L"No handler for file #camera:FaceTime of type 9 found"), 1);
}

// A handler that hands out a source its enumerator keeps (as the camera handler does).
class EnumeratorHandler : public VisualHandler
{
public:
    // Only a reference is held, so the source must outlive every CreateSource call. Each call
    // returns the same object and ownership stays with the enumerator.
    explicit EnumeratorHandler(VisualSource& kept) : kept_(kept) {}
    VisualSource* CreateSource(const Path&) const override { return &kept_; }
    bool HandleType(ZelFileType type) const override { return type == FILETYPE_CAMERA; }
    int32_t GetFourCC() const override { return MakeFourCC("CAMH"); }
    const wchar_t* GetName() const override { return L"Enumerator"; }

private:
    VisualSource& kept_;
};

TEST_F(VisualSourceServiceTest, SourceOfAPseudoPathSurvivesAFailedInitialisation)
{
    // Declared before the camera so that it still exists when the camera's destructor increments
    // it.
    int deletions = 0;
    // Lives on the stack, so a delete by the service would be invalid as well as counted. The
    // false result makes initialisation fail, the case in which an ordinary file's source is
    // deleted.
    FakeMovie camera(false, &deletions);
    camera.SetPath(Path(L"#camera:Desk"));
    Service().AddVisualSourceHandler(new EnumeratorHandler(camera));
    EXPECT_EQ(Service().GetSource(Path(L"#camera:Desk"), nullptr, true), nullptr);
    EXPECT_EQ(deletions, 0);
}

TEST_F(VisualSourceServiceTest, CorruptPictureIsRefusedWithoutACrash)
{
    Service().Boot(true, true);
    Run("convert -size 8x8 xc:red " + File("broken.png"));
    // A PNG signature takes 8 bytes and its header chunk 25, so 40 bytes keep the complete header
    // but cut off the picture data. The size is still readable while decoding must fail.
    Run("truncate -s 40 " + File("broken.png"));
    EXPECT_EQ(Service().GetSource(Path(Wide(File("broken.png"))), nullptr, true), nullptr);
    EXPECT_EQ(trace_->Count(L"No handler for file"), 1);
}

// Opening a pipe waits for a writer and a device reads for ever: both under media names are
// refused at once, before any loader sees them.
TEST_F(VisualSourceServiceTest, PipesAndDevicesUnderMediaNamesAreRefusedAtOnce)
{
    Service().Boot(true, true);
    Run("mkfifo " + File("pipe.mov"));
    // The name is a symbolic link, so the check has to judge the link's target and not the link
    // itself.
    Run("ln -s /dev/zero " + File("zero.png"));
    for (const char* name : {"pipe.mov", "zero.png"})
    {
        const std::wstring path = Wide(File(name));
        EXPECT_EQ(Service().GetSource(Path(path), nullptr, true), nullptr) << name;
        EXPECT_EQ(trace_->Count(L"Visual " + path + L" refused: it is a pipe or a device, not a file"), 1)
            << name;
    }
}

TEST_F(VisualSourceServiceTest, SnapshotSizerIsOwnedAndReplacedAndKindSizersAreNot)
{
    int deletions = 0;
    Service().SetSnapshotSizer(new CountingSizer(&deletions));
    // Replacing the sizer deletes the first one, taking the count from 0 to 1.
    Service().SetSnapshotSizer(new CountingSizer(&deletions));
    EXPECT_EQ(deletions, 1);
    CountingSizer kindSizer(&deletions);
    for (int kind = 0; kind <= 4; ++kind)
    {
        Service().SetSizer(static_cast<VisualSourceType>(kind), &kindSizer);
        EXPECT_EQ(Service().GetSizer(static_cast<VisualSourceType>(kind)), &kindSizer);
        // Detaches the stack sizer from each kind, so the service keeps no pointer to it.
        Service().SetSizer(static_cast<VisualSourceType>(kind), nullptr);
    }
    // Destroying the service deletes the second snapshot sizer, taking the count to 2. The kind
    // sizer is still alive here and adds its own increment only after the check.
    T_Singleton<VisualSourceService>::Reset();
    EXPECT_EQ(deletions, 2) << "the service deletes its snapshot sizer only";
}

TEST_F(VisualSourceServiceTest, FramePresentedNotifiesEveryObserverWithoutData)
{
    RecordingObserver first, second;
    Service().AddObserver(first);
    Service().AddObserver(second);
    Service().OnFramePresented();
    Service().OnFramePresented();
    EXPECT_EQ(first.updates, 2);
    EXPECT_EQ(second.updates, 2);
    EXPECT_EQ(first.lastData, nullptr);
    // The observers are locals while the service lives on until TearDown, so they must be removed
    // before they go out of scope.
    Service().RemoveObserver(first);
    Service().RemoveObserver(second);
}

TEST_F(VisualSourceServiceTest, DisplayRateAndFlashDividerKeepTheirValues)
{
    EXPECT_EQ(Service().GetMonitorFrameRate(), 60.0);
    Service().SetMonitorFrameRate(50.0f);
    EXPECT_EQ(Service().GetMonitorFrameRate(), 50.0);
    // A divider of 0 is raised to 1, while 3 below is kept as given.
    Service().SetFlashFrameRateDivider(0);
    EXPECT_EQ(Service().GetFlashFrameRateDivider(), 1);
    Service().SetFlashFrameRateDivider(3);
    EXPECT_EQ(Service().GetFlashFrameRateDivider(), 3);
}
} // namespace
