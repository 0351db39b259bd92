#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "System/MemoryTrimmer.h"

using namespace std::chrono_literals;

namespace
{
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// The pages of [begin, end) that are resident.
size_t residentPages(char* begin, char* end)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    char* first = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page);
    char* last = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(end) / page * page);
    if (last <= first)
        return 0;
    std::vector<unsigned char> flags((last - first) / page);
    if (mincore(first, last - first, flags.data()) != 0)
        return 0;
    size_t resident = 0;
    for (unsigned char f : flags)
        resident += f & 1;
    return resident;
}
} // namespace

// A burst of requests from several threads is one trim once it settles; a later request another.
TEST(MemoryTrimmerTest, ABurstOfRequestsMakesOneTrimAfterItSettles)
{
    std::atomic<int> trims{0};
    std::thread::id trimThread;
    MemoryTrimmer trimmer(100ms,
                          [&]
                          {
                              trimThread = std::this_thread::get_id();
                              ++trims;
                          });
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back(
            [&]
            {
                for (int i = 0; i < 10; ++i)
                {
                    trimmer.Request();
                    std::this_thread::sleep_for(1ms);
                }
            });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(trims.load(), 0) << "trimmed before the requests settled";
    ASSERT_TRUE(waitFor([&] { return trimmer.Trims() == 1; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(trims.load(), 1);
    EXPECT_EQ(trimmer.Requests(), 40u);
    EXPECT_NE(trimThread, std::this_thread::get_id());

    trimmer.Request();
    ASSERT_TRUE(waitFor([&] { return trimmer.Trims() == 2; }));
    EXPECT_EQ(trims.load(), 2);
}

// Requests that never pause (layers swapping back to back) still get trims.
TEST(MemoryTrimmerTest, RequestsWithoutAPauseStillGetTrimmed)
{
    std::atomic<int> trims{0};
    MemoryTrimmer trimmer(50ms, [&] { ++trims; });
    const auto end = std::chrono::steady_clock::now() + 800ms;
    while (std::chrono::steady_clock::now() < end)
    {
        trimmer.Request();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GE(trims.load(), 2);
}

// An ending trimmer neither waits for the settle time nor trims what was asked after its last trim.
TEST(MemoryTrimmerTest, TheEndDoesNotWaitForAPendingTrim)
{
    std::atomic<int> trims{0};
    const auto start = std::chrono::steady_clock::now();
    {
        MemoryTrimmer trimmer(10s, [&] { ++trims; });
        trimmer.Request();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(trims.load(), 0);
}

// Blocks a thread freed in its heap below one it still holds (which keeps the heap from shrinking)
// stay resident until the trim gives their pages back.
TEST(MemoryTrimmerTest, TheDefaultTrimGivesBackPagesFreedInAThreadsHeap)
{
    constexpr int kBlocks = 128;
    constexpr size_t kBlock = 64 << 10; // below the mapping threshold: carved from the heap
    std::vector<char*> blocks;
    char* pin = nullptr;
    std::thread worker(
        [&]
        {
            for (int i = 0; i <= kBlocks; ++i)
            {
                blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
                std::memset(blocks.back(), 1, kBlock);
            }
            pin = blocks.back();
            blocks.pop_back();
            for (char* block : blocks)
                std::free(block);
        });
    worker.join();
    // Only the blocks below the one held (a heap another thread used before may have had room
    // elsewhere); their addresses are looked at, never used.
    std::erase_if(blocks, [&](char* block) { return block > pin; });
    if (blocks.size() < kBlocks / 2)
        GTEST_SKIP() << "the blocks were not carved below the one held";
    auto resident = [&]
    {
        size_t pages = 0;
        for (char* block : blocks)
            pages += residentPages(block, block + kBlock);
        return pages;
    };
    const size_t before = resident();
    if (before == 0)
        GTEST_SKIP() << "the C library gave the blocks back when they were freed";
    MemoryTrimmer trimmer(1ms);
    trimmer.Request();
    ASSERT_TRUE(waitFor([&] { return trimmer.Trims() == 1; }));
    EXPECT_LT(resident(), before / 8) << before << " pages were resident";
    std::free(pin);
}
