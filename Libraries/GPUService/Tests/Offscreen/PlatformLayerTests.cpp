/*
 * Checks two pieces that need no renderer: a timer that calls back from a thread of its own, and
 * the writing of a bitmap to a BMP file. The first test counts ticks through atomics shared with
 * the callback, the second compares the bytes of two saved files.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "GL/DisplayLink.h"
#include "GPUService/OGL/Zel_NSOpengGLView.h"

TEST(DisplayLink, TicksAtItsPeriodOnItsOwnThreadUntilStopped)
{
    std::atomic<int> ticks{0};
    std::atomic<bool> otherThread{false};
    const auto caller = std::this_thread::get_id();
    struct Context
    {
        std::atomic<int>* ticks;
        std::atomic<bool>* otherThread;
        std::thread::id caller;
    } context{&ticks, &otherThread, caller};
    PlatformGL::DisplayLink link;
    link.SetPeriodOverride(0.005);
    link.SetOutputCallback(
        [](void* p)
        {
            auto* c = static_cast<Context*>(p);
            // Stored before the tick is counted, so once the caller sees a tick the flag is
            // already set.
            c->otherThread->store(std::this_thread::get_id() != c->caller);
            ++*c->ticks;
        },
        &context);
    ASSERT_TRUE(link.Start());
    // Three ticks at 5 ms need about 15 ms. The deadline keeps a link that never ticks from
    // hanging the test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (ticks < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    link.Stop();
    EXPECT_GE(ticks.load(), 3);
    EXPECT_TRUE(otherThread.load());
    int after = ticks;
    // Four periods long, so a link still running after Stop would raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), after);
}

TEST(SaveZelBitmapToFile, FlipStoresRowsInTheOppositeOrder)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/gpuservice-bmp-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::unique_ptr<ZelBitmap> bitmap(ZelBitmap::CreateBitmap(2, 2, ZBT_ARGB, true));
    const unsigned char rows[16] = {10, 20, 30, 255, 11, 21, 31, 255, 40, 50, 60, 255, 41, 51, 61, 255};
    std::copy(rows, rows + 16, bitmap->GetDataPtr());
    auto read = [](const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    };
    std::string plainPath = folder + "/plain.bmp", flippedPath = folder + "/flipped.bmp";
    GPU::SaveZelBitmapToFile(*bitmap, std::wstring(plainPath.begin(), plainPath.end()), false);
    GPU::SaveZelBitmapToFile(*bitmap, std::wstring(flippedPath.begin(), flippedPath.end()), true);
    auto plain = read(plainPath), flipped = read(flippedPath);
    // 54 bytes of BMP headers, then 2 x 2 pixels of 4 bytes.
    ASSERT_EQ(plain.size(), 54u + 16u);
    ASSERT_EQ(flipped.size(), plain.size());
    EXPECT_EQ(plain[0], 'B');
    EXPECT_EQ(plain[1], 'M');
    // Pixel data starts at 54; each file row is 8 bytes.
    EXPECT_TRUE(std::equal(plain.begin() + 54, plain.begin() + 62, flipped.begin() + 62));
    EXPECT_TRUE(std::equal(plain.begin() + 62, plain.end(), flipped.begin() + 54));
    // Bytes are read as R, G, B, A and stored as B, G, R, A.
    EXPECT_EQ(flipped[54], 30);
    EXPECT_EQ(flipped[56], 10);
    std::remove(plainPath.c_str());
    std::remove(flippedPath.c_str());
    // The folder can be removed only once both files are gone.
    std::remove(folder.c_str());
}
