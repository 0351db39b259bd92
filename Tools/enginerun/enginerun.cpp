// enginerun: runs Morvane's engine thread without a window, triggers cells from controllers and
// writes the master output of a frame as a PNG picture. See README.md and --help.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

#include "EngineHarness.h"
#include "Application/ApplicationHost.h"
#include "Application/ControlTick.h"
#include "Application/DisplayerService.h"
#include "Application/EngineAdapter.h"
#include "Model/Persistency/ProjectFile.h"
#include "Model/Persistency/XmlText.h"
#include "Application/StackLayerDispatcher.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Files/UserHome.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "GPU/GPUResourceService.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "Graph/RUDGraph.h"
#include "Midi/VirtualMidi.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/LayerList.h"
#include "Model/ModelLibrariesHost.h"
#include "Model/Preferences.h"
#include "Model/Project.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Model/VisualLibrary.h"
#include "Services/ControllerService.h"
#include "Services/OSXMidiService.h"
#include "Services/OscPort.h"
#include "Services/OscService.h"
#include "Services/VisualSources/ImageLoaders/PNGWriter.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "System/DisplayProperties.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "System/SysTime.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/OSX/StderrTrace.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "SystemAdapters/WXW/WXWSysThreadExecuter.h"
#include "SystemAdapters/WXW/WXWSysTime.h"

namespace
{
// Printed to stdout by --help with exit code 0, and to stderr with exit code 2 when an option is
// unknown, lacks its value or has a malformed --size.
const char* kHelp =
    "usage: enginerun [options]\n"
    "  --project FILE.lx     load this project (its active matrix bank holds the cells)\n"
    "  --visual FILE         give the triggered cells this visual (a movie or a picture)\n"
    "  --trigger ADDR=CELL   trigger cell CELL (0-based, active matrix bank) when the controller\n"
    "                        channel ADDR crosses 0.5 upwards; repeatable; default\n"
    "                        \"midi:all:0:note:60=0\". MIDI notes and controllers are played into\n"
    "                        a virtual MIDI source by the tool itself once the engine runs; other\n"
    "                        channels (OSC: \"osc:0:/cell/2:=1\") wait for their sender\n"
    "  --osc-port N          listen for OSC on 127.0.0.1 port N (0: any free port, printed)\n"
    "  --frame N             write the master output of the N-th frame after the last trigger\n"
    "                        (default 30)\n"
    "  --output FILE.png     where to write it (default enginerun.png)\n"
    "  --size WxH            output size (default 640x360)\n"
    "  --timeout S           give up when the triggers have not all come after S seconds (default 10)\n"
    "  --profile             print the mean and longest time of each phase of the engine's frames\n"
    "                        (graph, preview graph, read-backs, displays, present, whole frame)\n"
    "  --help                this text\n"
    "Prints the engine states seen, the frame period, each trigger and the picture written.\n";

// Hands the master output of every frame to the main thread when asked for one.
class CaptureDisplayers : public DisplayerService
{
public:
    bool Init(GPU::Renderer&) override { return true; }
    void Close() override {}
    bool MustUpdatePreviews() override { return true; }
    int UpdateMaster(ZelBitmap& picture) override
    {
        // The time is taken before the lock, so waiting for the main thread to release the mutex
        // does not add to this frame's timestamp.
        const double now = Now();
        std::lock_guard<std::mutex> lock(mutex);
        // The first frame has no predecessor, so n frames leave n - 1 intervals, in seconds.
        if (last > 0)
            intervals.push_back(now - last);
        last = now;
        ++frames;
        // A wanted of 0 means no request has been made yet. The test for empty pixels makes the
        // capture happen once: later frames are still counted and timed but leave the stored
        // picture alone.
        if (wanted > 0 && frames >= wanted && pixels.empty())
        {
            width = picture.GetWidth();
            height = picture.GetHeight();
            for (int y = 0; y < height; ++y)
            {
                // Rows of the bitmap lie GetRowBytes() apart, which need not be width * 4. Copying
                // just the pixel bytes packs them, so row y starts at y * width * 4 in pixels;
                // main relies on this when it rebuilds the picture.
                const auto* row = picture.GetDataPtr() + y * picture.GetRowBytes();
                pixels.insert(pixels.end(), row, row + width * 4);
            }
            captured.notify_all();
        }
        return 0;
    }

    // Guards the fields below. UpdateMaster changes them during the engine's frames while main
    // sets wanted and polls pixels, so main takes the lock for each access as well.
    std::mutex mutex;
    std::condition_variable captured;
    long frames = 0;
    long wanted = 0;
    double last = 0;
    std::vector<double> intervals;
    // Four bytes per pixel, rows packed. Being non-empty is also the sign that the capture is
    // done, and width and height are valid from then on.
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
};

// One --trigger option. The observer stays null until main has a bank and can attach it to the
// cell; its unique_ptr makes the struct move-only, hence the std::move into the list.
struct Trigger
{
    std::string address;
    int cell = 0;
    std::unique_ptr<CellTrigger> observer;
};

// The MIDI bytes that press a note or controller address "midi:all:C:note:N" / "midi:all:C:cc:N".
std::vector<unsigned char> MidiPress(const std::string& address)
{
    int channel = 0, number = 0;
    char kind[8] = {};
    // Anything that does not match, such as "osc:0:/cell/2:", yields an empty vector, which main
    // takes as a channel it does not play itself. The %7 limit leaves room for the terminating
    // zero in kind.
    if (std::sscanf(address.c_str(), "midi:all:%d:%7[a-z]:%d", &channel, kind, &number) != 3 || channel < 0 ||
        channel > 15 || number < 0 || number > 127)
        return {};
    const bool note = std::strcmp(kind, "note") == 0;
    if (!note && std::strcmp(kind, "cc") != 0)
        return {};
    // The status byte carries the channel in its low four bits: "midi:all:2:cc:7" gives B2 07 7F,
    // and "midi:all:0:note:60" gives 90 3C 7F. The value 127 is the highest a MIDI data byte can
    // hold, so the channel ends up well above 0.5.
    return {static_cast<unsigned char>((note ? 0x90 : 0xB0) | channel), static_cast<unsigned char>(number),
            static_cast<unsigned char>(127)};
}
void PrintProfile(const EngineFrameTimings& timings)
{
    std::printf("profile: %ld frames\n", timings.GetFrameCount());
    // The index is cast straight to Phase, so the phases must stay numbered from 0 to kPhaseCount
    // - 1 without gaps.
    for (int i = 0; i < EngineFrameTimings::kPhaseCount; ++i)
    {
        const auto phase = static_cast<EngineFrameTimings::Phase>(i);
        const EngineFrameTimings::Totals totals = timings.Get(phase);
        std::printf("  %-14s mean %7.3f ms  max %7.3f ms  in %ld frames\n",
                    (std::string(EngineFrameTimings::Name(phase)) + ":").c_str(), totals.MeanMilliseconds(),
                    totals.MaxMilliseconds(), totals.frames);
    }
}
} // namespace

// Returns 2 when an argument cannot be used, including a cell or channel that proves not to exist,
// and 1 when booting, loading, running or writing fails. The order is fixed by what each step
// needs: services first, then the project and its bank, then observers on the cells, then the
// engine.
int main(int argc, char** argv)
{
    std::string project, visual, output = "enginerun.png";
    std::vector<Trigger> triggers;
    // An oscPort of -1 leaves OSC off; 0 cannot serve for that because it asks for any free port.
    int oscPort = -1, frame = 30, width = 640, height = 360;
    double timeout = 10.0;
    bool profile = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Steps i past the value it hands out. At the end of the arguments it returns null, so the
        // option's condition fails and the chain falls through to the help text.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help")
        {
            std::printf("%s", kHelp);
            return 0;
        }
        else if (a == "--project" && (v = next()))
            project = v;
        else if (a == "--visual" && (v = next()))
            visual = v;
        else if (a == "--trigger" && (v = next()))
        {
            const std::string text = v;
            // The last '=' separates the cell, so an address may contain others: "osc:0:/a=b:=1"
            // splits into "osc:0:/a=b:" and cell 1. An empty address is refused.
            const std::size_t equals = text.rfind('=');
            if (equals == std::string::npos || equals == 0)
            {
                std::fprintf(stderr, "enginerun: --trigger wants ADDRESS=CELL, not %s\n", v);
                return 2;
            }
            Trigger t;
            t.address = text.substr(0, equals);
            // The upper limit of the cell number depends on the project's bank, so the range check
            // has to wait until that is loaded.
            t.cell = std::atoi(text.c_str() + equals + 1);
            triggers.push_back(std::move(t));
        }
        else if (a == "--osc-port" && (v = next()))
            oscPort = std::atoi(v);
        else if (a == "--frame" && (v = next()))
            frame = std::max(1, std::atoi(v));
        else if (a == "--output" && (v = next()))
            output = v;
        else if (a == "--size" && (v = next()) && std::sscanf(v, "%dx%d", &width, &height) == 2)
            continue;
        else if (a == "--timeout" && (v = next()))
            timeout = std::atof(v);
        else if (a == "--profile")
            profile = true;
        else
        {
            std::fprintf(stderr, "%s", kHelp);
            return 2;
        }
    }
    if (width < 16 || height < 16 || width > 8192 || height > 8192)
    {
        std::fprintf(stderr, "enginerun: size out of range\n");
        return 2;
    }
    if (triggers.empty())
        triggers.push_back(Trigger{"midi:all:0:note:60", 0, nullptr});

    // Main keeps using this pointer until the picture is written, so the object must live until
    // then; harness.Shutdown() comes after the last use.
    auto* displayers = new CaptureDisplayers();
    EngineHarness harness;
    if (!harness.Boot(width, height, "enginerun", displayers))
        return 1;
    const PlatformMidi::UniqueId midiSource = harness.GetMidiSource();
    std::error_code error;

    Project& model = *Project::Instance();
    if (!project.empty())
    {
        const std::filesystem::path absolute = std::filesystem::absolute(project, error);
        if (ProjectFile::Load(model, Wide(absolute.lexically_normal().string())) != ProjectFile::Loaded)
        {
            std::fprintf(stderr, "enginerun: %s does not load\n", project.c_str());
            return 1;
        }
        std::printf("project: %s\n", project.c_str());
    }
    else
        model.Init();
    BankSet* matrix = model.GetBankSet(BankSetType_Matrix);
    Bank* bank = matrix ? matrix->GetActiveBank() : nullptr;
    // A project without an active matrix bank falls back to its first one.
    if (!bank && matrix)
        bank = matrix->GetBank(0);
    if (!bank)
    {
        std::fprintf(stderr, "enginerun: the project has no matrix bank\n");
        return 1;
    }
    // Stays null without --visual, and the triggered cells then keep the visual the project gave
    // them. Otherwise the one source is set on each of them.
    VisualSource* source = nullptr;
    if (!visual.empty())
    {
        const std::filesystem::path absolute = std::filesystem::absolute(visual, error);
        source = ModelHost::Get().GetVisual(Wide(absolute.lexically_normal().string()));
        if (!source)
        {
            std::fprintf(stderr, "enginerun: %s does not open\n", visual.c_str());
            return 1;
        }
    }

    if (oscPort >= 0)
    {
        DatagramSocketService::Install(new OSXDatagramSocketService);
        // The address has to be set before AddPort opens the socket. Bound to loopback, the port
        // hears senders on this machine only.
        DatagramSocketService::Instance()->SetBindAddress("127.0.0.1");
        OscService::Instance()->AddPort(oscPort);
        OscPort* port = OscService::Instance()->GetPortAt(0);
        if (!port || !port->IsRunning())
        {
            std::fprintf(stderr, "enginerun: cannot open UDP port %d\n", oscPort);
            return 1;
        }
        // With --osc-port 0 the system picks the number, so the bound port is printed rather than
        // the one asked for; a sender has no other way to learn it from this tool.
        std::fprintf(stderr, "listening on UDP port %u\n", port->GetBoundPort());
        std::fflush(stderr);
    }
    for (Trigger& t : triggers)
    {
        if (t.cell < 0 || t.cell >= bank->GetCellCount())
        {
            std::fprintf(stderr, "enginerun: no cell %d in the bank\n", t.cell);
            return 2;
        }
        LXv4::Cell& cell = bank->GetCell(t.cell);
        if (source)
            cell.SetVisual(source);
        // Observers exist before the engine starts and before the tool plays its MIDI, so a press
        // cannot come ahead of the observer that counts it.
        t.observer = CellTrigger::Create(Wide(t.address), cell);
        if (!t.observer)
        {
            std::fprintf(stderr, "enginerun: no channel for %s\n", t.address.c_str());
            return 2;
        }
    }

    // Every state the engine takes, as it takes it (on this thread or the engine's).
    EngineAdapter& engine = *EngineAdapter::Instance();
    // Seeded with the present state, so states.back() in the listener always has an element to
    // compare with. Repeats are dropped: 1, 1, 2 is kept as 1 2.
    std::vector<int> states{engine.GetState()};
    std::mutex statesMutex;
    // The listener holds references to states and statesMutex, locals of main, so it must be taken
    // off again before main returns.
    engine.SetStateListener(
        [&](int state)
        {
            std::lock_guard<std::mutex> lock(statesMutex);
            if (state != states.back())
                states.push_back(state);
        });

    engine.SetMode(false, nullptr);
    engine.GetFrameTimings().SetEnabled(profile);
    int status = 0;
    // A failed start skips the loop but still goes through the common teardown below, so the
    // states seen are printed in that case too.
    if (!engine.Start())
    {
        std::fprintf(stderr, "enginerun: the engine did not start\n");
        status = 1;
    }
    // Zero point for the control tick and for the timeout, which therefore includes the time the
    // engine needs to start.
    const double start = Now();
    bool played = false;
    long lastTriggerFrame = -1;
    while (status == 0)
    {
        ControlTick::Run(Now() - start);
        const int state = engine.GetState();
        // IsFinished() is disregarded while the state is still Starting, so an early pass of this
        // loop does not mistake an engine that is coming up for one that has ended.
        if (state == EngineAdapter::Failed || (engine.IsFinished() && state != EngineAdapter::Starting))
        {
            std::fprintf(stderr, "enginerun: the engine ended (state %d)\n", state);
            status = 1;
            break;
        }
        // Played once, and not before the engine runs. Addresses for which MidiPress returns
        // nothing are left to their outside sender.
        if (state == EngineAdapter::Running && !played)
        {
            // The notes stay held: as in the program, their release would fade the cells out.
            for (const Trigger& t : triggers)
                if (auto bytes = MidiPress(t.address); !bytes.empty())
                    PlatformMidi::VirtualMidi::FeedPacket(midiSource, bytes);
            PlatformMidi::VirtualMidi::Flush();
            played = true;
        }
        // Starts from played, so triggers that came in over OSC beforehand do not complete the set
        // alone. Counts of 1 and 0 keep it false; 1 and 1 make it true.
        bool all = played;
        for (const Trigger& t : triggers)
            all = all && t.observer->GetTriggerCount() > 0;
        // lastTriggerFrame doubles as a flag: once it is set this block is not entered again, so
        // the target frame is fixed a single time.
        if (all && lastTriggerFrame < 0)
        {
            lastTriggerFrame = engine.GetFrameCount();
            for (const Trigger& t : triggers)
            {
                Layer* layer = LayerList::Instance()->FindRunningLayer(bank->GetCell(t.cell));
                // Layers are printed counting down from 8: index 0 shows as 8 and index 7 as 1. A
                // cell without a running layer shows 0.
                std::printf("trigger %s: cell %d on layer %d\n", t.address.c_str(), t.cell,
                            layer ? 8 - layer->GetIndex() : 0);
            }
            std::lock_guard<std::mutex> lock(displayers->mutex);
            // Counting begins when this loop notices the last trigger. With 120 frames seen and
            // --frame 30, wanted becomes 150 and the 30th UpdateMaster call from here is captured.
            // The option is held to at least 1, so wanted cannot be 0 here.
            displayers->wanted = displayers->frames + frame;
        }
        if (lastTriggerFrame >= 0)
        {
            std::unique_lock<std::mutex> lock(displayers->mutex);
            if (!displayers->pixels.empty())
                break;
        }
        // The timeout applies while triggers are missing. After that the loop ends with the
        // captured picture or with the engine ending.
        if (lastTriggerFrame < 0 && Now() - start > timeout)
        {
            std::fprintf(stderr, "enginerun: not every trigger came within %g s\n", timeout);
            status = 1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    float fps = 0, average = 0, frequency = 0;
    // Read before Stop, so the figures are those of the running engine.
    engine.GetTiming(fps, average, frequency);
    const int period = engine.GetPeriod();
    engine.Stop();
    // After the wait the engine's thread no longer reports states or adds timings, which is why
    // both are read below without a lock.
    harness.WaitForEngineThread();
    engine.SetStateListener(nullptr);
    std::printf("states:");
    for (int state : states)
        std::printf(" %d", state);
    std::printf("\n");
    if (profile)
        PrintProfile(engine.GetFrameTimings());
    {
        std::lock_guard<std::mutex> lock(displayers->mutex);
        std::vector<double> sorted = displayers->intervals;
        std::sort(sorted.begin(), sorted.end());
        // The middle element, or the upper of the two middle ones: 16, 17, 33 and 34 ms give index
        // 2, so 33 ms. With fewer than two frames there is no interval and 0 is printed.
        const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2] * 1000.0;
        std::printf("period: %d ms, measured %.1f ms per frame (median of %zu), frame counter %.1f/s\n",
                    period, median, sorted.size(), average);
        if (status == 0 && !displayers->pixels.empty())
        {
            std::unique_ptr<ZelBitmap> picture(
                ZelBitmap::CreateBitmap(displayers->width, displayers->height, ZBT_ARGB, true));
            // Source rows are packed while the bitmap has its own row length, so each row is
            // copied separately. At 640 pixels a source row takes 2560 bytes and row 2 starts at
            // byte 5120.
            for (int y = 0; y < displayers->height; ++y)
                std::memcpy(picture->GetDataPtr() + y * picture->GetRowBytes(),
                            displayers->pixels.data() + static_cast<std::size_t>(y) * displayers->width * 4,
                            static_cast<std::size_t>(displayers->width) * 4);
            if (!PNGWriter::Write(*picture, false, output))
            {
                std::fprintf(stderr, "enginerun: could not write %s\n", output.c_str());
                status = 1;
            }
            else
                std::printf("wrote %s: frame %ld after the last trigger, %dx%d\n", output.c_str(),
                            static_cast<long>(frame), displayers->width, displayers->height);
        }
    }
    // Without this the observers would outlive the shutdown, because triggers is a local that is
    // destroyed when main returns.
    for (Trigger& t : triggers)
        t.observer.reset();
    std::fflush(stdout);
    harness.Shutdown();
    return status;
}
