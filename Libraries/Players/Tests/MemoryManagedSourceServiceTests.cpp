/*
 * Checks which sources the memory-managed service keeps open, which it closes to make room, and
 * how it describes them. Sources are made by CountingHandler, which the fixture registers with
 * VisualSourceService before the service under test allocates anything, and they count their
 * closes and deletions. MeteredService replaces the real memory figure with one worked out from
 * the number of open sources, so a test can create shortage at will. The later tests cover
 * browsing, log texts, descriptions and the budget taken from the real machine.
 */
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "PlayersTestEnvironment.h"
#include "Framework/FourCC.h"
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "Services/VisualSources/VisualHandler.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "SystemAdapters/OSX/OSXMemoryManagedSourceService.h"

namespace
{
// A closable source that counts what happens to it.
class CountingSource : public VisualSource
{
public:
    // The counter may be null, as for the sources that tests put on the stack.
    explicit CountingSource(int* deletions) : deletions_(deletions) {}
    ~CountingSource() override
    {
        if (deletions_)
            ++*deletions_;
    }
    int GetWidth() override { return 16; }
    int GetHeight() override { return 8; }
    bool CanUnload() override { return canUnload; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    VisualSourceType GetType() override { return type; }
    ZelBitmap* GetSnapshot(float) override { return nullptr; }
    void DisplayStatistics(bool on) override { statistics = on; }

    bool canUnload = true;
    VisualSourceType type = VST_Image;
    bool statistics = false;
    int closes = 0;

protected:
    void onTrigger(double&, const RenderTargetProperties*) override {}
    bool onInit() override { return true; }
    void onClose() override { ++closes; }
    bool onStart() override { return true; }
    void onStop() override {}

private:
    // Points into the handler that made the source, so that handler must still exist when the
    // source is destroyed.
    int* deletions_;
};

// Accepts movie kinds and the camera pseudo path ("TEST").
class CountingHandler : public VisualHandler
{
public:
    VisualSource* CreateSource(const Path&) const override { return new CountingSource(&deletions); }
    bool HandleType(ZelFileType type) const override
    {
        return type == FILETYPE_QUICKTIME || type == FILETYPE_CAMERA || type == FILETYPE_UNKNOWN;
    }
    int32_t GetFourCC() const override { return MakeFourCC("TEST"); }
    const wchar_t* GetName() const override { return L"Counting handler"; }

    // Mutable because CreateSource is const yet hands out a pointer through which the sources
    // count.
    mutable int deletions = 0;
};

// Memory use told by the test: a base plus a share for every open source.
class MeteredService : public MemoryManagedSourceService
{
public:
    MeteredService(unsigned long maximumOpen, unsigned budget, unsigned reserve)
        : MemoryManagedSourceService(maximumOpen, budget, reserve)
    {
    }
    unsigned baseMB = 0;
    unsigned perOpenSourceMB = 0;

protected:
    unsigned GetApplicationMemoryMB() const override
    {
        // Worked out afresh on each call, so closing a source lowers the figure at once and the
        // service can see whether it has freed enough.
        return baseMB + perOpenSourceMB * static_cast<unsigned>(GetLoadedSourceCount());
    }
};

class MemoryManagedSourceServiceTest : public PlayersTest
{
protected:
    void SetUp() override
    {
        PlayersTest::SetUp();
        // Starts from a fresh instance, so handlers registered by an earlier test do not answer
        // here.
        T_Singleton<VisualSourceService>::Reset();
        handler_ = new CountingHandler();
        VisualSourceService::Instance()->AddVisualSourceHandler(new PNGLoader());
        VisualSourceService::Instance()->AddVisualSourceHandler(handler_);
        // At most 20 open, a budget of 4000 MB and a reserve of 2048 MB: up to 4000 - 2048 = 1952
        // MB may be in use before memory counts as short.
        service_ = std::make_unique<MeteredService>(20, 4000, 2048);
    }
    void TearDown() override
    {
        // The service goes first: destroying it deletes sources, and their destructors write to
        // the handler's counter.
        service_.reset();
        T_Singleton<VisualSourceService>::Reset();
        PlayersTest::TearDown();
    }

    // Allocations a few milliseconds apart, so that their touch times order them.
    std::vector<CountingSource*> Allocate(int count)
    {
        std::vector<CountingSource*> sources;
        for (int i = 0; i < count; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            // next_ runs on between calls, so no two allocations in a test share a path.
            const Path path(Wide(File("clip" + std::to_string(next_++) + ".mov")));
            // The cast gives null when the service returns the placeholder or nothing, which is
            // why tests check the pointer before using it.
            sources.push_back(dynamic_cast<CountingSource*>(service_->AllocateSource(path)));
        }
        return sources;
    }

    // Draws a small PNG with ImageMagick and points the bitmap alias at its folder before the
    // service loads it. A failed ASSERT here leaves just this helper, so the caller still has to
    // check the placeholder.
    void MakePlaceholderPicture()
    {
        std::filesystem::create_directories(folder_ + "/bitmaps");
        Run("convert -size 4x4 xc:orange " + folder_ + "/bitmaps/OOM.png");
        Path::SetAlias(L"bitmap", Wide(folder_ + "/bitmaps").c_str());
        ASSERT_TRUE(service_->InitOOMResources());
    }

    CountingHandler* handler_ = nullptr;
    std::unique_ptr<MeteredService> service_;
    int next_ = 0;
};

// Gives the open flags in the order of the sources, so one comparison shows exactly which were
// closed.
std::vector<bool> OpenStates(const std::vector<CountingSource*>& sources)
{
    std::vector<bool> open;
    for (CountingSource* source : sources)
        open.push_back(source->IsInitialised());
    return open;
}
} // namespace

TEST_F(MemoryManagedSourceServiceTest, TwentyFirstSourceClosesTheLeastRecentlyTouchedIdleOne)
{
    std::vector<CountingSource*> sources = Allocate(20);
    ASSERT_EQ(service_->GetLoadedSourceCount(), 20);
    sources[0]->Touch(); // now the second is the oldest
    std::vector<CountingSource*> more = Allocate(1);
    ASSERT_NE(more[0], nullptr);
    // One opened and one closed: 20 + 1 - 1.
    EXPECT_EQ(service_->GetLoadedSourceCount(), 20);
    EXPECT_TRUE(sources[0]->IsInitialised());
    EXPECT_FALSE(sources[1]->IsInitialised());
    EXPECT_EQ(sources[1]->closes, 1);
    // A closed source opens again when started, and the rule makes room once more.
    EXPECT_TRUE(service_->StartSource(sources[1], true));
    EXPECT_TRUE(sources[1]->IsInitialised());
    // sources[1] needs a place again, and sources[2] is now the oldest idle one because sources[0]
    // was touched later.
    EXPECT_FALSE(sources[2]->IsInitialised());
    service_->StopSource(sources[1]);
}

// The limit of 20 is held against idle sources that can be closed, not against all open ones. Here
// ten are started and one of the ten idle ones refuses to unload, which leaves nine; six more make
// 15, still below 20, although 26 are open.
TEST_F(MemoryManagedSourceServiceTest, StartedAndUnclosableSourcesNeverMakeIdleOnesClose)
{
    std::vector<CountingSource*> sources = Allocate(10);
    for (CountingSource* source : sources)
        ASSERT_TRUE(service_->StartSource(source, true));
    std::vector<CountingSource*> idle = Allocate(10);
    sources.insert(sources.end(), idle.begin(), idle.end());
    sources[10]->canUnload = false;
    // Fewer idle closable sources than the maximum: nothing closes, however many are open.
    std::vector<CountingSource*> more = Allocate(6);
    EXPECT_EQ(service_->GetLoadedSourceCount(), 26);
    for (CountingSource* source : sources)
        EXPECT_EQ(source->closes, 0);
    for (int i = 0; i < 10; ++i)
        service_->StopSource(sources[i]);
}

TEST_F(MemoryManagedSourceServiceTest, MemoryRuleClosesIdleSourcesOldestFirstUntilEnoughIsFree)
{
    std::vector<CountingSource*> sources = Allocate(5);
    ASSERT_TRUE(service_->StartSource(sources[0], true));
    // 1500 MB plus 100 MB a source: more than 1952 MB used from the fifth open source on.
    service_->baseMB = 1500;
    service_->perOpenSourceMB = 100;
    // Five open sources use 1500 + 5 × 100 = 2000 MB, which leaves 2000 of the 4000 MB budget,
    // less than the 2048 MB reserve.
    EXPECT_FALSE(service_->CheckMemoryAvailable());
    // sources[0] is started and is passed over. Closing sources[1] brings use down to 1900 MB and
    // leaves 2100 MB free, so no second source has to go before the new one opens.
    std::vector<CountingSource*> more = Allocate(1);
    ASSERT_NE(more[0], nullptr);
    // The oldest idle source closed; the started one stayed.
    EXPECT_EQ(OpenStates(sources), (std::vector<bool>{true, false, true, true, true}));
    EXPECT_FALSE(service_->CheckMemoryAvailable()); // six open again: over the line
    service_->StopSource(sources[0]);
}

TEST_F(MemoryManagedSourceServiceTest, MemoryThatCannotBeFreedGivesThePlaceholder)
{
    MakePlaceholderPicture();
    VisualSource* placeholder = service_->GetOutOfMemorySource();
    ASSERT_NE(placeholder, nullptr);
    std::vector<CountingSource*> sources = Allocate(3);
    sources[2]->canUnload = false;
    // perOpenSourceMB stays 0, so closing sources frees nothing in this figure and the shortage
    // lasts whatever the service does.
    service_->baseMB = 3000;
    EXPECT_EQ(service_->AvailableVirtualMemoryInMB(), 1000u);

    VisualSource* allocated = service_->AllocateSource(Path(Wide(File("late.mov"))));
    EXPECT_EQ(allocated, placeholder);
    // Both closable sources were given up before the service fell back on the placeholder.
    EXPECT_EQ(OpenStates(sources), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(trace_->Count(L"Failed to get free enough memory (memory 1000MB)"), 1);
    // A source closed for lack of memory cannot come back while the shortage lasts, neither by
    // opening nor by starting.
    EXPECT_FALSE(service_->InitSource(sources[0]));
    EXPECT_FALSE(service_->StartSource(sources[0], false));

    VisualSource* pointer = placeholder;
    // ReleaseSource takes the pointer by reference. It leaves a pointer to the placeholder alone,
    // as that one is shared, but sets an ordinary one to null.
    service_->ReleaseSource(pointer);
    EXPECT_EQ(pointer, placeholder);
    VisualSource* source = sources[2];
    service_->ReleaseSource(source);
    EXPECT_EQ(source, nullptr);
    // Releasing closes the source even though its canUnload is false.
    EXPECT_FALSE(sources[2]->IsInitialised());
    // Closed and released sources stay listed; the placeholder and the failed late.mov add nothing
    // to the count.
    EXPECT_EQ(service_->GetSourceCount(), 3);
}

TEST_F(MemoryManagedSourceServiceTest, BrowsingSkipsPseudoPathsAndDestructionSparesThem)
{
    std::vector<CountingSource*> first = Allocate(1);
    // A source on a pseudo path is allocated without being opened.
    auto* camera = dynamic_cast<CountingSource*>(
        service_->AllocateSourceUseFourCC(Path(L"#camera:Desk"), MakeFourCC("TEST")));
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->IsInitialised());
    std::vector<CountingSource*> last = Allocate(1);

    // Null asks for the first source going forward and the last going back; running off either end
    // gives null again. The camera lies between the two clips and is stepped over.
    EXPECT_EQ(service_->NextSource(nullptr), first[0]);
    EXPECT_EQ(service_->NextSource(first[0]), last[0]);
    EXPECT_EQ(service_->NextSource(last[0]), nullptr);
    EXPECT_EQ(service_->PrevSource(nullptr), last[0]);
    EXPECT_EQ(service_->PrevSource(last[0]), first[0]);
    EXPECT_EQ(service_->PrevSource(first[0]), nullptr);
    // A source the service never allocated has no predecessor.
    CountingSource stranger(nullptr);
    EXPECT_EQ(service_->PrevSource(&stranger), nullptr);

    // The statistics switch does reach the camera, unlike browsing.
    service_->SetDisplayStatistics(true);
    EXPECT_TRUE(first[0]->statistics);
    EXPECT_TRUE(camera->statistics);

    service_.reset();
    // The two clips were deleted with the service, while the camera is still alive and must be
    // deleted here, before TearDown, as its destructor writes to the handler's counter.
    EXPECT_EQ(handler_->deletions, 2);
    delete camera; // the camera belongs to its enumerator
}

TEST_F(MemoryManagedSourceServiceTest, UnknownFourCCIsLoggedAsQuotedCharacters)
{
    // The first character sits in the lowest byte: Q is 0x51, T 0x54, Z 0x5A and _ 0x5F, which
    // reads 0x5F5A5451 as a number.
    EXPECT_EQ(service_->AllocateSourceUseFourCC(Path(L"/media/a.mov"), MakeFourCC("QTZ_")), nullptr);
    EXPECT_EQ(trace_->Count(L"Can't find handler for FourCC 'Q''T''Z''_' (0x5F5A5451) for file /media/a.mov"),
              1);
    // The two high bytes are zero and show no letter, while the hexadecimal form is still padded
    // to eight digits.
    EXPECT_EQ(service_->AllocateSourceUseFourCC(Path(L"/media/b.mov"), 0x4241), nullptr);
    EXPECT_EQ(trace_->Count(L"Can't find handler for FourCC 'A''B''' (0x00004241)"), 1);
}

namespace
{
// A movie with a set size, duration and frame duration; grabFrame is empty because descriptions
// need no picture.
class FixedMovie : public MoviePlayer
{
public:
    FixedMovie(double duration, double frameDuration) : MoviePlayer(L"movie"), frameDuration_(frameDuration)
    {
        SetDuration(duration);
    }
    int GetWidth() override { return 64; }
    int GetHeight() override { return 48; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    const wchar_t* GetPlayerName() override { return L"Fixed Player"; }
    double GetFrameDuration() override { return frameDuration_; }

protected:
    void grabFrame(VisualSourceFrame*, double) override {}

private:
    double frameDuration_;
};
} // namespace

TEST_F(MemoryManagedSourceServiceTest, DescribesMoviesWithTheirDurationAndCamerasWithTheirSize)
{
    FixedMovie longMovie(3725.5, 0.04);
    longMovie.SetPath(Path(L"/media/long.mov"));
    // 3725.5 s is 1 h, 2 min and 5.5 s. The hours are padded to two digits, the minutes and
    // seconds are not, and the last digit is tenths.
    EXPECT_EQ(MemoryManagedSourceService::GenerateDescription(&longMovie),
              L"Fixed Player (64x48)\nCodec: Unknown\nDuration: 01:2'5\"5");
    FixedMovie shortMovie(59.99, 0.0);
    shortMovie.SetPath(Path(L"/media/short.mov"));
    // The tenths are cut off, not rounded: 59.99 s shows 59 and 9 rather than a full minute.
    EXPECT_EQ(MemoryManagedSourceService::GenerateDescription(&shortMovie),
              L"Fixed Player (64x48)\nCodec: Unknown\nDuration: 00:0'59\"9");

    CountingSource camera(nullptr);
    camera.type = VST_Live;
    camera.SetPath(Path(L"#camera:Desk"));
    EXPECT_EQ(MemoryManagedSourceService::GenerateDescription(&camera), L"Res: 16x8");
    // Its type is still VST_Image, so this pseudo path gets no text, whereas the live source above
    // gets its size.
    CountingSource other(nullptr);
    other.SetPath(Path(L"#networkstream:x"));
    EXPECT_EQ(MemoryManagedSourceService::GenerateDescription(&other), L"");

    // Gives the file a known modification time; touch also creates it if it is not there.
    Run("touch -d '2020-05-01 10:00:00 UTC' " + File("long.mov"));
    longMovie.SetPath(Path(Wide(File("long.mov"))));
    VisualSourceInformation information;
    ASSERT_TRUE(MemoryManagedSourceService::GenerateVisualSourceInformation(&longMovie, information));
    // Duration is in milliseconds, frame rate in thousandths of a frame per second (1 / 0.04 = 25,
    // so 25000), and modification time in milliseconds since 1970.
    EXPECT_EQ(information.duration, 3725500u);
    EXPECT_EQ(information.frameRate, 25000u);
    EXPECT_EQ(information.width, 64u);
    EXPECT_EQ(information.modificationTime, 1588327200000ull);
    EXPECT_FALSE(MemoryManagedSourceService::GenerateVisualSourceInformation(&shortMovie, information));
}

TEST_F(MemoryManagedSourceServiceTest, BudgetFollowsThePhysicalMemorySoANormalSessionHasRoom)
{
    // This service measures the real machine, so the test compares its figures with each other
    // instead of expecting fixed amounts.
    OSXMemoryManagedSourceService service;
    EXPECT_EQ(service.GetMaximumOpen(), 20u);
    EXPECT_EQ(service.GetMemoryBudgetMB(), MemoryManagedSourceService::PhysicalMemoryBudgetMB());
    EXPECT_GT(service.GetMemoryBudgetMB(), 0u);
    EXPECT_EQ(service.GetMemoryReserveMB(),
              MemoryManagedSourceService::ReserveForBudgetMB(service.GetMemoryBudgetMB()));
    EXPECT_TRUE(service.CheckMemoryAvailable());
    // Both results fit a quarter of the budget with a ceiling of 2048: 64000 / 4 = 16000 is held
    // down to 2048, and 2000 / 4 = 500 stands.
    EXPECT_EQ(MemoryManagedSourceService::ReserveForBudgetMB(64000), 2048u);
    EXPECT_EQ(MemoryManagedSourceService::ReserveForBudgetMB(2000), 500u);
    EXPECT_GE(trace_->Count(L"maximum files kept open is 20"), 1);
}
