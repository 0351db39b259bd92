/*
 * Checks when a movie player grabs a picture, how it caches snapshots and how an unseekable stream
 * reacts to a new looping mode. RecordingMovie notes the time of each grab and fills the frame
 * with a grey derived from it, so a pixel tells which moment was grabbed. Tests ask through
 * Trigger or RequestFrame and then call WaitForFrame, because a thread-safe movie may be served by
 * a worker and the recorded grabs may be read only once it is done. RecordingStream counts
 * flushes, starts and stops instead.
 */
#include <cstring>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "Services/VisualSources/MoviePlayers/UnseekableMoviePlayer.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "Services/VisualSources/VisualSourceService.h"

#include <wx/image.h>

namespace
{
// A frame that owns a 4×2 32-bit picture.
class TestFrame : public VisualSourceFrame
{
public:
    TestFrame() { bitmap_ = ZelBitmap::CreateBitmap(4, 2, ZBT_ARGB, true); }
    ~TestFrame() override { delete bitmap_; }
};

// Records every grab; fills the requested frame with a grey level taken from the time.
class RecordingMovie : public MoviePlayer
{
public:
    RecordingMovie(VisualSourceType type, bool threaded)
        : MoviePlayer(L"/clips/test.mov"), type_(type), threaded_(threaded)
    {
    }
    int GetWidth() override { return 4; }
    int GetHeight() override { return 2; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    VisualSourceType GetType() override { return type_; }
    bool IsThreadSafe() override { return threaded_; }
    VisualSourceFrame* AllocateFrame() override
    {
        // Counted before the outcome is known, so a failed allocation counts as well.
        ++allocated;
        return allocateFails ? nullptr : new TestFrame();
    }
    void ReleaseFrame(VisualSourceFrame* frame) override
    {
        ++released;
        delete frame;
    }

    std::vector<double> grabs;
    int allocated = 0;
    int released = 0;
    bool allocateFails = false;
    bool leaveNoPixels = false;

protected:
    bool onInit() override
    {
        MoviePlayer::onInit();
        // With 10 s, snapshot fractions are easy to follow: 0.5 means a grab at 5.0.
        SetDuration(10.0);
        return true;
    }
    void grabFrame(VisualSourceFrame* frame, double time) override
    {
        // Recorded before the frame is checked, so a grab with no picture to fill still shows up.
        grabs.push_back(time);
        if (!frame || !frame->bitmap_)
            return;
        if (leaveNoPixels)
        {
            // Drops the pixels but keeps the bitmap object, and returns without reporting an
            // update, like a decoder that delivered nothing.
            frame->bitmap_->freeSpace();
            return;
        }
        // 4 × 2 pixels of 4 bytes, all set to ten times the time: 2.5 s gives 25. The level has to
        // fit in a byte, so times must stay below 25.6 s.
        std::memset(frame->bitmap_->GetDataPtr(), static_cast<int>(time * 10), 4 * 2 * 4);
        setUpdated(true);
    }

private:
    VisualSourceType type_;
    bool threaded_;
};

class MoviePlayerTest : public PlayersTest
{
protected:
    void SetUp() override
    {
        PlayersTest::SetUp();
        // Called for the instance it creates, before a test makes its first movie.
        VisualSourceService::Instance();
    }
};

void TriggerAt(MoviePlayer& movie, double position)
{
    // Trigger takes the time by reference, so it gets a copy of its own. Waiting before returning
    // keeps a following trigger from overtaking this grab.
    double time = position;
    movie.Trigger(time, nullptr);
    movie.WaitForFrame();
}
} // namespace

// Positions 2.0, 2.0 and 3.0 give a movie two grabs, as its picture at 2.0 is already there. Flash
// is grabbed all three times. The rule must hold with and without thread safety.
TEST_F(MoviePlayerTest, GrabsOnceForAnUnchangedPositionButEveryTimeForFlash)
{
    for (bool threaded : {false, true})
    {
        RecordingMovie movie(VST_Movie, threaded);
        RecordingMovie flash(VST_Flash, threaded);
        for (RecordingMovie* player : {&movie, &flash})
        {
            ASSERT_TRUE(player->Start(true));
            TriggerAt(*player, 2.0);
            TriggerAt(*player, 2.0);
            TriggerAt(*player, 3.0);
            player->Stop();
        }
        EXPECT_EQ(movie.grabs, (std::vector<double>{2.0, 3.0})) << "threaded " << threaded;
        EXPECT_EQ(flash.grabs, (std::vector<double>{2.0, 2.0, 3.0})) << "threaded " << threaded;
    }
}

// Stopping makes the player forget its last position. Position 0.0 is the telling case, since a
// last position that merely began at zero would look unchanged and the first picture would never
// come.
TEST_F(MoviePlayerTest, FirstTriggerAfterStartGrabsEvenAtTheSamePosition)
{
    RecordingMovie movie(VST_Movie, true);
    ASSERT_TRUE(movie.Start(true));
    EXPECT_EQ(movie.getPlayMode(), 1);
    TriggerAt(movie, 0.0);
    movie.Stop();
    EXPECT_EQ(movie.getPlayMode(), 0);
    ASSERT_TRUE(movie.Start(true));
    TriggerAt(movie, 0.0);
    movie.Stop();
    EXPECT_EQ(movie.grabs, (std::vector<double>{0.0, 0.0}));
}

TEST_F(MoviePlayerTest, AnotherFrameAtTheSamePositionIsFilledToo)
{
    RecordingMovie movie(VST_Movie, true);
    ASSERT_TRUE(movie.Start(true));
    TestFrame first;
    TestFrame second;
    movie.RequestFrame(first, 2.0);
    movie.WaitForFrame();
    // Same frame and same time: nothing is grabbed.
    movie.RequestFrame(first, 2.0);
    movie.WaitForFrame();
    // The time is unchanged but this frame has a picture of its own, still empty, so a second grab
    // is needed.
    movie.RequestFrame(second, 2.0);
    movie.WaitForFrame();
    movie.Stop();
    EXPECT_EQ(movie.grabs, (std::vector<double>{2.0, 2.0}));
    EXPECT_EQ(second.bitmap_->GetDataPtr()[0], 20);
}

TEST_F(MoviePlayerTest, SnapshotIsCachedPerFractionAndLeavesTheSourceStopped)
{
    RecordingMovie movie(VST_Movie, true);
    ZelBitmap* half = movie.GetSnapshot(0.5f);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetType(), ZBT_ARGB);
    EXPECT_EQ(half->GetWidth(), 4);
    // Grabbed at half of the 10 s duration: grey 50.
    EXPECT_EQ(half->GetDataPtr()[0], 50);
    // The same pointer comes back, so the cache owns the bitmap and the caller must not delete it.
    EXPECT_EQ(movie.GetSnapshot(0.5f), half);
    EXPECT_EQ(movie.grabs, (std::vector<double>{5.0}));
    ZelBitmap* quarter = movie.GetSnapshot(0.25f);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->GetDataPtr()[0], 25);
    // Three requests, two grabs: a new fraction is grabbed, a known one is not.
    EXPECT_EQ(movie.grabs, (std::vector<double>{5.0, 2.5}));
    // GetSnapshot opens and runs the stopped movie by itself, then undoes all of it: no start is
    // left over, no worker remains and the frames it allocated are released.
    EXPECT_EQ(movie.GetStartCount(), 0);
    EXPECT_FALSE(movie.HasWorker());
    EXPECT_EQ(movie.allocated, movie.released);
}

TEST_F(MoviePlayerTest, SnapshotWithoutFrameIsNullAndWithoutPixelsIsTransparentBlack)
{
    RecordingMovie noFrame(VST_Movie, false);
    noFrame.allocateFails = true;
    EXPECT_EQ(noFrame.GetSnapshot(0.5f), nullptr);
    EXPECT_EQ(noFrame.GetStartCount(), 0);

    RecordingMovie empty(VST_Movie, false);
    empty.leaveNoPixels = true;
    ZelBitmap* snapshot = empty.GetSnapshot(0.5f);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->GetWidth(), 16);
    EXPECT_EQ(snapshot->GetHeight(), 16);
    // A checksum of 0 fits a picture whose bytes are all zero, alpha included.
    EXPECT_EQ(snapshot->calcCheckSum(), 0);
}

TEST_F(MoviePlayerTest, CachedSnapshotFillsTheImageAndForgetsTheSnapshot)
{
    RecordingMovie movie(VST_Movie, false);
    wxImage image;
    ASSERT_TRUE(movie.GetCachedSnapshot(image));
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 2);
    // Grey 50 means the grab was at 5.0 s, half of the duration.
    EXPECT_EQ(image.GetRed(0, 0), 50);
    // The snapshot was dropped, so the next request grabs again.
    ASSERT_TRUE(movie.GetCachedSnapshot(image));
    EXPECT_EQ(movie.grabs.size(), 2u);
}

TEST_F(MoviePlayerTest, SplitsDurationsIntoReadableParts)
{
    struct Case
    {
        double seconds;
        int hours, minutes, secs, hundredths;
    };
    // Hundredths are cut off, not rounded: 59.999 s stays 59 and 99 and does not spill over into a
    // minute.
    const Case cases[] = {
        {3725.5, 1, 2, 5, 50}, {59.999, 0, 0, 59, 99}, {0.0, 0, 0, 0, 0}, {61.25, 0, 1, 1, 25}};
    for (const Case& c : cases)
    {
        // 9 appears nowhere in the expected values, so an output left unwritten fails even where 0
        // is expected.
        unsigned char h = 9, m = 9, s = 9, cs = 9;
        MoviePlayer::GetHumanReadableTimeValues(c.seconds, h, m, s, cs);
        EXPECT_EQ(h, c.hours) << c.seconds;
        EXPECT_EQ(m, c.minutes) << c.seconds;
        EXPECT_EQ(s, c.secs) << c.seconds;
        EXPECT_EQ(cs, c.hundredths) << c.seconds;
    }
}

namespace
{
// Counts its starts and stops and passes them on to MoviePlayer, so the real start and stop steps
// still run.
class RecordingStream : public UnseekableMoviePlayer
{
public:
    RecordingStream() : UnseekableMoviePlayer(L"stream") {}
    int GetWidth() override { return 1; }
    int GetHeight() override { return 1; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    void SetPause(bool) override {}
    void SetStreamSpeed(float) override {}
    void SetStreamPosition(double) override {}
    void FlushStream() override { ++flushes; }
    // Sets the flag directly instead of calling Start, so starts stays 0 until the looping mode
    // changes.
    void MarkStarted(bool started) { started_ = started; }

    int flushes = 0;
    int starts = 0;
    int stops = 0;

protected:
    bool onStart() override
    {
        ++starts;
        return MoviePlayer::onStart();
    }
    void onStop() override
    {
        ++stops;
        MoviePlayer::onStop();
    }
};
} // namespace

TEST_F(MoviePlayerTest, LoopingModeChangeFlushesAndRestartsAStartedStream)
{
    RecordingStream stream;
    EXPECT_FALSE(stream.IsSeekable());
    EXPECT_EQ(stream.GetLoopingMode(), 1);
    // Setting the mode it already has does nothing, not even a flush.
    stream.SetLoopingMode(1);
    EXPECT_EQ(stream.flushes, 0);

    // A stopped stream is flushed but not started.
    stream.SetLoopingMode(2);
    EXPECT_EQ(stream.flushes, 1);
    EXPECT_EQ(stream.starts, 0);

    stream.MarkStarted(true);
    // A started stream is flushed and then goes through one stop and one start, so the new mode
    // takes hold while it plays.
    stream.SetLoopingMode(3);
    EXPECT_EQ(stream.flushes, 2);
    EXPECT_EQ(stream.stops, 1);
    EXPECT_EQ(stream.starts, 1);
    EXPECT_EQ(stream.GetLoopingMode(), 3);

    // The arguments are start, length and position, in that order; the second is not an end time.
    stream.SetLoop(1.0, 2.0, 1.5);
    EXPECT_EQ(stream.GetLoopStart(), 1.0);
    EXPECT_EQ(stream.GetLoopLength(), 2.0);
    EXPECT_EQ(stream.GetLoopPosition(), 1.5);
}
