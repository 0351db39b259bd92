// previewbench [--seconds S] [--rounds R] [--size WxH]
//
// The layer previews' cost over eight playing layers: the engine's frame rate with the layer
// previews on and off, and the GUI thread's time per frame on them, in one run. See README.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include "Application/ControlTick.h"
#include "Application/EngineAdapter.h"
#include "EngineHarness.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"
#include "UI/Displayers/DisplayerServiceWX.h"

namespace
{
// OnInit only reports success: main builds the window itself and pumps the events through run(),
// so the toolkit's own main loop is never entered.
class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// The figures of one measured stretch with the previews either on or off. The times per frame are
// divided by the engine's frames, the GUI's too, and stay 0 when no frame was counted.
struct Phase
{
    bool previews = false;
    double fps = 0;
    double guiMsPerFrame = 0;
    double engineMsPerFrame = 0; // the engine thread's read-back of the layer previews
    double frameMs = 0;
};

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the toolkit's events and the control tick for a while.
void run(double seconds, double start)
{
    const double end = Now() + seconds;
    // The first tick is due at once. The due time then moves on by a fixed 30 ms, so after a stall
    // of 90 ms the missed ticks are made up, one a pass, instead of being dropped.
    double nextTick = Now();
    while (Now() < end)
    {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        if (Now() >= nextTick)
        {
            ControlTick::Run(Now() - start);
            nextTick += 0.030;
        }
        // Keeps the loop from taking a whole core, which would weigh on the frame rate being
        // measured.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    double seconds = 4.0;
    int rounds = 3, width = 1280, height = 720;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Null when the option is the last argument, so an option without its value falls through
        // to the usage text.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--seconds" && v)
            seconds = std::atof(argv[++i]);
        else if (a == "--rounds" && v)
            rounds = std::atoi(argv[++i]);
        else if (a == "--size" && v && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2)
            ;
        else
        {
            std::fprintf(stderr, "usage: previewbench [--seconds S] [--rounds R] [--size WxH]\n");
            return 2;
        }
    }
    // Also catches text that is not a number, since atof and atoi turn it into 0.
    if (seconds <= 0.5 || rounds < 1 || width < 64 || height < 64)
    {
        std::fprintf(stderr, "previewbench: values out of range\n");
        return 2;
    }
    // Set before wxEntryStart, which makes an application object of its own only when there is
    // none yet.
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "previewbench: no display\n");
        return 1;
    }

    // The clips, made here so that the bench needs nothing beside ffmpeg.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "previewbench";
    std::filesystem::create_directories(folder);
    std::vector<std::string> clips;
    // Each clip's hue is turned 45 degrees further, from 0 to 315, so the eight layers play
    // different pictures.
    for (int k = 0; k < 8; ++k)
    {
        const std::string clip = (folder / ("clip" + std::to_string(k) + ".mov")).string();
        // Clips from an earlier run are used again, so a change to the ffmpeg command shows only
        // after the old files are removed.
        if (!std::filesystem::exists(clip))
        {
            const std::string command =
                "ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=30:duration=4 -vf hue=h=" +
                std::to_string(k * 45) + " -c:v mjpeg -q:v 4 '" + clip + "'";
            if (std::system(command.c_str()) != 0)
            {
                std::fprintf(stderr, "previewbench: ffmpeg could not make %s\n", clip.c_str());
                return 1;
            }
        }
        clips.push_back(clip);
    }

    auto* displayers = new DisplayerServiceWX();
    EngineHarness harness;
    if (!harness.Boot(width, height, "previewbench", displayers))
        return 1;
    Project::Instance()->Init();

    // The window: a master preview and eight layer previews of the strips' size.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "previewbench", wxPoint(0, 0), wxSize(720, 300));
    auto* master = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(344, 194));
    std::vector<wxPanel*> previews;
    // Four columns 64 pixels apart and two rows 40 apart: preview 5 stands at x = 360 + 64 = 424,
    // y = 40.
    for (int k = 0; k < 8; ++k)
        previews.push_back(
            new wxPanel(frame, wxID_ANY, wxPoint(360 + (k % 4) * 64, (k / 4) * 40), wxSize(60, 34)));
    frame->Show();
    displayers->SetMasterDisplayer(master);
    for (wxPanel* preview : previews)
        displayers->AddPreviewDisplayer(preview);

    // Layer i plays clip i, so kLayerCount must not exceed the eight clips made above.
    for (int i = 0; i < LayerList::kLayerCount; ++i)
    {
        VisualSource* source = ModelHost::Get().GetVisual(Wide(clips[static_cast<size_t>(i)]));
        if (!source)
        {
            std::fprintf(stderr, "previewbench: %s does not open\n", clips[static_cast<size_t>(i)].c_str());
            return 1;
        }
        LayerList::Instance()->GetLayer(i).StartVisualSource(source);
    }

    EngineAdapter& engine = *EngineAdapter::Instance();
    engine.SetMode(false, nullptr);
    if (!engine.Start())
    {
        std::fprintf(stderr, "previewbench: the engine did not start\n");
        return 1;
    }
    // The zero of the control time: each call of run() gets it, so the time handed to the ticks
    // goes on from phase to phase.
    const double start = Now();
    // wxTheApp->Pending() asks the active event loop and answers false when there is none; without
    // these two lines run() would dispatch no window events.
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    // Warm up: every player decoding, every read-back made.
    run(2.0, start);
    if (engine.GetState() != EngineAdapter::Running)
    {
        std::fprintf(stderr, "previewbench: the engine is not running (state %d)\n", engine.GetState());
        return 1;
    }

    std::vector<Phase> phases;
    for (int r = 0; r < rounds; ++r)
        // On then off, then off then on: a load that grows or falls through the run weighs on
        // both phases alike.
        for (int k = 0; k < 2; ++k)
        {
            // Round 0 gives on, off; round 1 gives off, on.
            const bool on = (k == 0) == (r % 2 == 0);
            displayers->ActivatePreviews(on);
            run(0.5, start); // the change reaches the engine
            // These counters run on through the whole bench, so a phase is the difference between
            // two readings. The first is taken after the half second above, which keeps the switch
            // itself out of the figures.
            const long frames0 = engine.GetFrameCount();
            const double gui0 = displayers->GetLayerPreviewGuiSeconds();
            const double engine0 = engine.GetLayerPreviewSeconds();
            const double t0 = Now();
            run(seconds, start);
            // Measured, not taken from seconds, as run() can overshoot by an event, a tick or a
            // sleep.
            const double elapsed = Now() - t0;
            const long frames = engine.GetFrameCount() - frames0;
            Phase phase;
            phase.previews = on;
            phase.fps = frames / elapsed;
            // For example, 0.12 s of GUI time over 240 engine frames is 0.5 ms a frame.
            phase.guiMsPerFrame =
                frames > 0 ? (displayers->GetLayerPreviewGuiSeconds() - gui0) * 1000.0 / frames : 0.0;
            phase.engineMsPerFrame =
                frames > 0 ? (engine.GetLayerPreviewSeconds() - engine0) * 1000.0 / frames : 0.0;
            phase.frameMs = frames > 0 ? elapsed * 1000.0 / frames : 0.0;
            phases.push_back(phase);
            std::printf(
                "round %d previews %-3s  engine %6.2f fps (%.2f ms/frame, %.3f ms of it reading the layer "
                "previews)  GUI on layer previews %.3f ms/frame\n",
                r + 1, on ? "on" : "off", phase.fps, phase.frameMs, phase.engineMsPerFrame,
                phase.guiMsPerFrame);
            std::fflush(stdout);
        }

    // The phases with previews off give only their frame rate; the costs per frame come from the
    // phases with previews on.
    std::vector<double> onFps, offFps, onGui, onEngine, onFrame;
    for (const Phase& p : phases)
    {
        (p.previews ? onFps : offFps).push_back(p.fps);
        if (p.previews)
        {
            onGui.push_back(p.guiMsPerFrame);
            onEngine.push_back(p.engineMsPerFrame);
            onFrame.push_back(p.frameMs);
        }
    }
    const double on = median(onFps), off = median(offFps);
    // Each round's two phases run back to back, so their ratio sees the least of the machine's
    // drifting load; the median of those ratios is the figure to quote on a shared machine.
    std::vector<double> roundRatios;
    // Phases 2r and 2r + 1 belong to round r. Odd rounds store the off phase first, so a and b are
    // picked by the flag and not by position. A round whose off phase drew no frames is left out.
    for (size_t i = 0; i + 1 < phases.size(); i += 2)
    {
        const Phase& a = phases[i].previews ? phases[i] : phases[i + 1];
        const Phase& b = phases[i].previews ? phases[i + 1] : phases[i];
        if (b.fps > 0)
            roundRatios.push_back(a.fps / b.fps);
    }
    // With 57 fps on and 60 off, the ratio is 0.950 and the previews make the engine 5.0 % slower.
    std::printf(
        "median: previews on %.2f fps, off %.2f fps, ratio on/off %.3f (%.1f %% slower); GUI %.3f ms per "
        "frame on the eight layer previews\n",
        on, off, off > 0 ? on / off : 0.0, off > 0 ? (1.0 - on / off) * 100.0 : 0.0, median(onGui));
    const double paired = median(roundRatios);
    std::printf("median of the rounds' ratios on/off: %.3f (%.1f %% slower)\n", paired,
                (1.0 - paired) * 100.0);
    std::printf(
        "median: the engine thread reads the layer previews back in %.3f ms of a %.2f ms frame (%.1f %%)\n",
        median(onEngine), median(onFrame),
        median(onFrame) > 0 ? median(onEngine) / median(onFrame) * 100.0 : 0.0);

    // The engine thread has to be finished before the window goes, since the displayers were given
    // its panels.
    engine.Stop();
    harness.WaitForEngineThread();
    frame->Destroy();
    // Destroy only queues a top-level window for deletion; this call carries it out before the
    // harness shuts down.
    wxTheApp->ProcessPendingEvents();
    harness.Shutdown();
    return 0;
}
