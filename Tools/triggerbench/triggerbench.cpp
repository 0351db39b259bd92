// triggerbench [--triggers N] [--size WxH]
//
// How long a cell trigger takes from the MIDI event to the first frame that shows it (or, for the
// note's release, which fades the cell out, no longer shows it) on the output a performer sees,
// the fullscreen output, and in the master preview: the note goes into a virtual MIDI source at a
// random moment of the 30 ms control tick, the tick plays it through the program's cell-trigger
// rule, the engine thread copies the layers, renders, hands the frame to the fullscreen output
// and reads the master preview back. Median and worst over N triggers on each, next to the
// engine's frame period and the control tick measured in the same run. See README.md.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../enginerun/EngineHarness.h"
#include "Application/ControlTick.h"
#include "Application/DisplayerService.h"
#include "Application/EngineAdapter.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/Texture.h"
#include "GPUService/TextureToBitmapConverter.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"

namespace
{
bool LitMiddle(const ZelBitmap& picture)
{
    const auto* row = picture.GetDataPtr() + (picture.GetHeight() / 2) * picture.GetRowBytes();
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[picture.GetWidth() / 2];
    return (pixel & 0x00FFFFFF) > 0x00101010;
}

// Each frame, on the fullscreen output (a virtual one: the frame the engine hands over, read back
// at once, as a display shows it once drawn) and in the master preview: whether its middle is lit,
// and when.
class WatchingDisplayers : public DisplayerService
{
public:
    struct Output
    {
        bool lit = false;
        double litTime = 0;
    };

    bool Init(GPU::Renderer& renderer) override
    {
        renderer_ = &renderer;
        return true;
    }
    void Close() override { reader_.reset(); }
    bool MustUpdatePreviews() override { return true; }
    bool IsVirtualFullscreenAvailable() override { return true; }
    int UpdateVirtualFullscreen(GPU::Texture2D* texture) override
    {
        if (!texture || !renderer_)
            return 0;
        if (!reader_)
            reader_.reset(GPU::TextureToBitmapConverter::Create(*renderer_, GPU::Vector2DI(16, 9)));
        if (!reader_ || reader_->convert(*texture) != 0 || !reader_->GetBitmap())
            return 0;
        const double now = Now();
        std::lock_guard<std::mutex> lock(mutex);
        if (last > 0)
            intervals.push_back(now - last);
        last = now;
        output = Output{LitMiddle(*reader_->GetBitmap()), now};
        changed.notify_all();
        return 0;
    }
    int UpdateMaster(ZelBitmap& picture) override
    {
        const double now = Now();
        std::lock_guard<std::mutex> lock(mutex);
        master = Output{LitMiddle(picture), now};
        changed.notify_all();
        return 0;
    }

    std::mutex mutex;
    std::condition_variable changed;
    Output output, master;
    double last = 0;
    std::vector<double> intervals;

private:
    GPU::Renderer* renderer_ = nullptr;
    std::unique_ptr<GPU::TextureToBitmapConverter> reader_;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    int triggers = 100, width = 640, height = 360;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--triggers" && i + 1 < argc)
            triggers = std::max(2, std::atoi(argv[++i]));
        else if (arg == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2)
            continue;
        else
        {
            std::fprintf(stderr, "usage: triggerbench [--triggers N] [--size WxH]\n");
            return 2;
        }
    }

    auto* displayers = new WatchingDisplayers();
    EngineHarness harness;
    if (!harness.Boot(width, height, "triggerbench", displayers))
        return 1;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "triggerbench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path still = folder / "still.png";
    if (std::system(("convert -size 64x48 xc:'#e0c020' PNG32:" + still.string()).c_str()) != 0)
    {
        std::fprintf(stderr, "triggerbench: could not make %s\n", still.c_str());
        return 1;
    }
    Project& project = *Project::Instance();
    project.Init();
    Bank* bank = project.GetBankSet(BankSetType_Matrix)->GetBank(0);
    LXv4::Cell& cell = bank->GetCell(0);
    VisualSource* source = ModelHost::Get().GetVisual(Wide(still.string()));
    if (!source)
        return 1;
    cell.SetVisual(source);
    std::unique_ptr<CellTrigger> trigger = CellTrigger::Create(L"midi:all:0:note:60", cell);

    EngineAdapter& engine = *EngineAdapter::Instance();
    engine.SetMode(false, nullptr);
    if (!engine.Start())
        return 1;

    // The control tick on the main thread, as the main window's timer runs it.
    std::atomic<bool> stop{false};
    std::vector<double> ticks;
    std::thread player(
        [&]
        {
            std::mt19937 random(1);
            std::uniform_int_distribution<int> phase(0, 29);
            std::vector<double> latencies, masterLatencies;
            for (int i = 0; i < triggers + 2 && !stop; ++i)
            {
                // Let a few frames pass, then press or release the note at a random moment of the
                // tick: the press fades the cell in, the release fades it out, as in the program.
                std::this_thread::sleep_for(std::chrono::milliseconds(60 + phase(random)));
                const bool wantLit = i % 2 == 0;
                const double sent = Now();
                if (wantLit)
                    PlatformMidi::VirtualMidi::FeedPacket(harness.GetMidiSource(), {0x90, 60, 127});
                else
                    PlatformMidi::VirtualMidi::FeedPacket(harness.GetMidiSource(), {0x80, 60, 0});
                PlatformMidi::VirtualMidi::Flush();
                // The output shows it first; the master preview, read back one frame late, after.
                std::unique_lock<std::mutex> lock(displayers->mutex);
                double shown = 0, previewed = 0;
                const bool seen =
                    displayers->changed.wait_for(lock, std::chrono::seconds(5),
                                                 [&]
                                                 {
                                                     if (displayers->output.lit == wantLit && !shown)
                                                         shown = displayers->output.litTime;
                                                     if (displayers->master.lit == wantLit && !previewed)
                                                         previewed = displayers->master.litTime;
                                                     return shown && previewed;
                                                 });
                lock.unlock();
                if (!seen)
                {
                    std::fprintf(stderr, "triggerbench: trigger %d never showed\n", i);
                    break;
                }
                // The first two warm the source and the pool up.
                if (i >= 2)
                {
                    latencies.push_back(shown - sent);
                    masterLatencies.push_back(previewed - sent);
                }
            }
            std::sort(latencies.begin(), latencies.end());
            std::sort(masterLatencies.begin(), masterLatencies.end());
            if (!latencies.empty())
            {
                std::vector<double> frames;
                {
                    std::lock_guard<std::mutex> lock(displayers->mutex);
                    frames = displayers->intervals;
                }
                const double period = Median(frames) * 1000.0;
                auto print = [&](const char* where, const std::vector<double>& values)
                {
                    const double median = Median(values) * 1000.0, worst = values.back() * 1000.0;
                    std::printf(
                        "triggers=%zu on=%s latency median=%.1f ms worst=%.1f ms frame period=%.1f ms "
                        "tick=%.1f ms median/period=%.2f worst/period=%.2f\n",
                        values.size(), where, median, worst, period, Median(ticks) * 1000.0,
                        period > 0 ? median / period : 0.0, period > 0 ? worst / period : 0.0);
                };
                print("output", latencies);
                print("master-preview", masterLatencies);
                std::fflush(stdout);
            }
            stop = true;
        });
    double previous = 0;
    while (!stop)
    {
        const double now = Now();
        if (previous > 0)
            ticks.push_back(now - previous);
        previous = now;
        ControlTick::Run(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    player.join();
    trigger.reset();
    engine.Stop();
    harness.WaitForEngineThread();
    harness.Shutdown();
    return 0;
}
