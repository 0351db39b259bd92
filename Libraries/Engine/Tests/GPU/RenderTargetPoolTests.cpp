/*
 * Tests the pool that lends render targets and takes them back when the borrower's intrusive
 * pointer lets go. A target counts as free once the pool alone refers to it; Allocate then hands
 * it out again for an equal size and flag, and SanityCheck drops it after some time unused. Time
 * comes from a fake clock that a test moves by hand, so expiry needs no waiting. Raw pointers kept
 * by the tests serve just to compare identity, while a TargetPtr is what holds a target.
 */
#include <memory>
#include <new>
#include <vector>

#include "EngineGPUFixture.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPUSurface.h"

using namespace GPU;
using TargetPtr = boost::intrusive_ptr<RenderTarget2D>;

class RenderTargetPoolTest : public EngineGPUTest
{
protected:
    void SetUp() override
    {
        EngineGPUTest::SetUp();
        pool_ = std::make_unique<RenderTargetPool>();
        // The pool reads now_ through this lambda on each call, so changing the member moves the
        // pool's time; the fixture has to outlive the pool.
        pool_->SetClock([this] { return now_; });
        pool_->Init(*renderer_, Vector2DI(kWidth, kHeight));
    }
    void TearDown() override
    {
        // The pool and its targets must go before the base TearDown ends the renderer they were
        // made with.
        pool_.reset();
        EngineGPUTest::TearDown();
    }
    void Paint(RenderTarget2D& target, const Color& color)
    {
        renderer_->BeginScene(target);
        renderer_->ClearColorBuffer(color);
        renderer_->EndScene();
    }

    RenderTargetProperties Full(bool flag = true) const
    {
        return RenderTargetProperties(Vector2DI(kWidth, kHeight), flag);
    }

    double now_ = 100.0;
    std::unique_ptr<RenderTargetPool> pool_;
};

TEST_F(RenderTargetPoolTest, HandsOutAgainOnlyTargetsNobodyElseHoldsAndClearsThem)
{
    TargetPtr first = pool_->Allocate(Full());
    TargetPtr second = pool_->Allocate(Full());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(first->IsPooledTexture());
    EXPECT_EQ(first->GetStatus(), 0);
    Paint(*first, Color(1, 0, 0, 1));
    EXPECT_EQ(RgbDistance(ReadPixel(*first, 10, 10), 0xFFFF0000u), 0);
    RenderTarget2D* released = first.get();
    // Dropping the last outside reference is all it takes to return a target; there is no call for
    // giving it back.
    first.reset();
    TargetPtr third = pool_->Allocate(Full());
    EXPECT_EQ(third.get(), released);
    // It was painted red above, so transparent black here proves that the pool cleared it on the
    // way out.
    EXPECT_EQ(RgbDistance(ReadPixel(*third, 10, 10), 0x00000000u), 0); // cleared
    EXPECT_EQ(pool_->GetCount(), 2u);
    EXPECT_EQ(pool_->GetCreatedCount(), 2u);
    // The log line carries the new pool size, so "(2)" appears once, for the second target;
    // reusing the first adds no line.
    EXPECT_EQ(trace_->Count(L"Added new RT in pool (2)"), 1u);
}

TEST_F(RenderTargetPoolTest, ClearsAHandedOutTargetUnlessTheBorrowerCoversItWhole)
{
    struct Case
    {
        RenderTargetPool::Contents contents;
        uint32_t expected;
    };
    // Green is painted before the target goes back: Cleared must wipe it to 0, while Uncleared
    // must show it again, which proves that no clear was spent.
    const Case cases[] = {{RenderTargetPool::Contents::Cleared, 0x00000000u},
                          {RenderTargetPool::Contents::Uncleared, 0xFF00FF00u}};
    for (const Case& c : cases)
    {
        TargetPtr first = pool_->Allocate(Full(), c.contents);
        ASSERT_TRUE(first);
        Paint(*first, Color(0, 1, 0, 1));
        RenderTarget2D* released = first.get();
        first.reset();
        TargetPtr again = pool_->Allocate(Full(), c.contents);
        EXPECT_EQ(again.get(), released);
        EXPECT_EQ(RgbDistance(ReadPixel(*again, 10, 10), c.expected), 0) << static_cast<int>(c.contents);
    }
    // Both rounds ask for the same size and flag, so the second one borrows the target the first
    // one made.
    EXPECT_EQ(pool_->GetCreatedCount(), 1u);
}

TEST_F(RenderTargetPoolTest, OnlyTheSameSizeAndFlagAreReused)
{
    // Each request differs from the first in one property: the second in the flag, the third in
    // its height, 24 instead of 48.
    const RenderTargetProperties requests[] = {Full(true), Full(false),
                                               RenderTargetProperties(Vector2DI(kWidth, kHeight / 2), true)};
    std::vector<RenderTarget2D*> made;
    for (const RenderTargetProperties& request : requests)
    {
        // The target is released at the end of each round, so a free one is at hand for the next
        // request and is still refused because it does not match.
        TargetPtr target = pool_->Allocate(request);
        ASSERT_TRUE(target);
        EXPECT_EQ((target->GetFlags() & TF_TargetFlag) != 0, request.flag);
        EXPECT_EQ(target->GetSize(), request.size);
        made.push_back(target.get());
    }
    EXPECT_EQ(pool_->GetCount(), 3u);
    // With all three free, each request must find its own target again and add nothing to the
    // pool.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(pool_->Allocate(requests[i]).get(), made[i]) << i;
    EXPECT_EQ(pool_->GetCount(), 3u);
}

TEST_F(RenderTargetPoolTest, FreeTargetsExpireFiveWholeSecondsAfterTheirLastHandOut)
{
    TargetPtr held = pool_->Allocate(Full());
    pool_->Allocate(Full()); // dropped at once
    // Both were handed out at 100, so at 104.9 their age is four whole seconds and the free one
    // stays; the step of 0.1 below makes it five.
    now_ += 4.9;
    pool_->SanityCheck();
    EXPECT_EQ(pool_->GetCount(), 2u);
    now_ += 0.1;
    pool_->SanityCheck();
    EXPECT_EQ(pool_->GetCount(), 1u);
    now_ += 1000.0;
    pool_->SanityCheck();
    EXPECT_EQ(pool_->GetCount(), 1u) << "a held target is never freed";
    // Held for long, released now: the age counts from the hand-out, so it goes at the next check.
    held.reset();
    pool_->SanityCheck();
    EXPECT_EQ(pool_->GetCount(), 0u);
}

TEST_F(RenderTargetPoolTest, ExpiryMovesTheLastEntryIntoTheFreedSlot)
{
    pool_->Allocate(RenderTargetProperties(Vector2DI(4, 4), true));
    now_ = 103.0;
    pool_->Allocate(RenderTargetProperties(Vector2DI(5, 5), true));
    // The clock is set back on purpose, so that the last entry is as old as the first: hand-outs
    // at 100, 103 and 100.
    now_ = 100.0;
    pool_->Allocate(RenderTargetProperties(Vector2DI(6, 6), true));
    now_ = 105.5;
    // At 105.5 the ages are 5.5, 2.5 and 5.5. Slot 0 is freed and takes the 6 x 6 target from the
    // end, then the check goes on to slot 1 without looking at slot 0 again.
    pool_->SanityCheck();
    // The first expired; the third moved into its slot and waits for the next check.
    EXPECT_EQ(pool_->GetCount(), 2u);
    pool_->SanityCheck();
    EXPECT_EQ(pool_->GetCount(), 1u);
}

TEST_F(RenderTargetPoolTest, TheThreeHundredSixtyFirstHeldTargetRaisesBadAlloc)
{
    const RenderTargetProperties small(Vector2DI(2, 2), true);
    std::vector<TargetPtr> held;
    // All targets are held, so none can be reused and each call has to add one until the limit is
    // reached.
    for (size_t i = 0; i < RenderTargetPool::MaxTargets; ++i)
        held.push_back(pool_->Allocate(small));
    ASSERT_EQ(pool_->GetCount(), 360u);
    // The call throws instead of returning null, and the count after it shows that the failed
    // request left the pool as it was.
    EXPECT_THROW(pool_->Allocate(small), std::bad_alloc);
    EXPECT_EQ(pool_->GetCount(), 360u);
    // A slot in the middle shows that a full pool still lends any target that comes free, not just
    // the first or last.
    RenderTarget2D* freed = held[17].get();
    held[17].reset();
    EXPECT_EQ(pool_->Allocate(small).get(), freed);
    EXPECT_EQ(pool_->GetCount(), 360u);
}

TEST_F(RenderTargetPoolTest, EmptySizeGivesNullAndAddsNothing)
{
    EXPECT_FALSE(pool_->Allocate(RenderTargetProperties(Vector2DI(0, 0), true)));
    // One side below 1 is enough to refuse the request, even though the other is usable.
    EXPECT_FALSE(pool_->Allocate(RenderTargetProperties(Vector2DI(-4, 8), false)));
    EXPECT_EQ(pool_->GetCount(), 0u);
    EXPECT_EQ(pool_->GetDefaultProperties().size, Vector2DI(kWidth, kHeight));
    EXPECT_TRUE(pool_->GetDefaultProperties().flag);
}

TEST_F(RenderTargetPoolTest, CloseLogsAHeldTargetOnceAndLeavesItToItsHolder)
{
    TargetPtr held = pool_->Allocate(Full());
    pool_->Allocate(Full());
    pool_->Close();
    EXPECT_EQ(pool_->GetCount(), 0u);
    // Two targets are in the pool but one is free, so a single line is expected. The pool has
    // forgotten both afterwards, which is why the second Close logs nothing more.
    EXPECT_EQ(trace_->Count(L"Deleting a pooled RenderTarget with outstanding references"), 1u);
    pool_->Close();
    EXPECT_EQ(trace_->Count(L"Deleting a pooled RenderTarget with outstanding references"), 1u);
    // The holder's target still works.
    ASSERT_EQ(held->GetStatus(), 0);
    Paint(*held, Color(0, 0, 1, 1));
    EXPECT_EQ(RgbDistance(ReadPixel(*held, 5, 5), 0xFF0000FFu), 0);
    held.reset();
}

TEST_F(RenderTargetPoolTest, FramesAfterWarmUpMakeNoNewTargets)
{
    auto frame = [this]
    {
        // Four full-size targets and one of 32 x 24 are held at the same time, so the first frame
        // has to create five; later frames find those five free again.
        std::vector<TargetPtr> layer;
        for (int i = 0; i < 4; ++i)
            layer.push_back(pool_->Allocate(Full()));
        layer.push_back(pool_->Allocate(RenderTargetProperties(Vector2DI(32, 24), false)));
        layer.clear();
        now_ += 0.016;
        pool_->SanityCheck();
    };
    frame();
    const size_t warm = pool_->GetCreatedCount();
    // 31 frames of 0.016 s make about half a second, well below the expiry age, so SanityCheck
    // cannot remove a target in between.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(pool_->GetCreatedCount(), warm);
}
