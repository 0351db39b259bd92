// Time of the conversions that run once per video frame, on full HD frames.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "Framework/ZelBitmap.h"
#include "SystemAdapters/OSX/OSXBlitterService.h"

namespace
{

// Fills all h rows, at GetRowBytes each, with a repeatable pattern. The cast keeps the low byte,
// so index 7 gives 259 and stores 3; 37 is odd, so any 256 successive bytes all differ.
std::unique_ptr<ZelBitmap> frame(int w, int h, ZelBitmapType type)
{
    std::unique_ptr<ZelBitmap> b(ZelBitmap::CreateBitmap(w, h, type, true));
    for (int i = 0; i < b->GetRowBytes() * h; ++i)
        b->GetDataPtr()[i] = static_cast<unsigned char>(i * 37);
    return b;
}

void convert(benchmark::State& state, ZelBitmapType from, int dw, int dh)
{
    OSXBlitterService blitter;
    // Both frames are built before the timed loop, so allocating and filling them is not measured.
    auto source = frame(1920, 1080, from);
    auto destination = frame(dw, dh, ZBT_ARGB);
    for (auto _ : state)
    {
        blitter.Blit(*source, *destination);
        benchmark::DoNotOptimize(destination->GetDataPtr());
    }
    // Items are destination pixels: a half-size run counts 960 * 540 = 518,400 per iteration
    // though its source is full HD. The 64-bit iteration count comes first, which makes the whole
    // product 64-bit.
    state.SetItemsProcessed(state.iterations() * dw * dh);
}

void UyvyToArgbSameSize(benchmark::State& s)
{
    convert(s, ZBT_UYVY, 1920, 1080);
}
void Yuy2ToArgbSameSize(benchmark::State& s)
{
    convert(s, ZBT_YUY2, 1920, 1080);
}
void UyvyToArgbHalfSize(benchmark::State& s)
{
    convert(s, ZBT_UYVY, 960, 540);
}
void ArgbStretchToHD720(benchmark::State& s)
{
    convert(s, ZBT_ARGB, 1280, 720);
}
void RgbToArgbSameSize(benchmark::State& s)
{
    convert(s, ZBT_RGB, 1920, 1080);
}

BENCHMARK(UyvyToArgbSameSize)->Unit(benchmark::kMillisecond);
BENCHMARK(Yuy2ToArgbSameSize)->Unit(benchmark::kMillisecond);
BENCHMARK(UyvyToArgbHalfSize)->Unit(benchmark::kMillisecond);
BENCHMARK(ArgbStretchToHD720)->Unit(benchmark::kMillisecond);
BENCHMARK(RgbToArgbSameSize)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
