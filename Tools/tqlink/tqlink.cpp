// The two ends of the link between Morvane and the mapping program, each as a program of its own:
//
//   tqlink companion   Morvane's client of the shared-memory segment; publishes one frame-sharing
//                      server "_<pid>_<zone id>" per render zone it reads, each holding a picture
//                      of the zone's size (top half and bottom half in two colours of the zone).
//   tqlink serve       the mapping program's server of the segment over a mapping of N screens
//                      side by side; prints the companion's connection and its per-zone servers.
//
// Both print one line per event on standard output and run until killed (or --seconds).

#include "Model/TQCanvas.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/TQText.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "Model/Halcyondeck/TQHalcyondeckSource.h"
#include "Model/Halcyondeck/TQHalcyondeckSourceManager.h"
#include "Model/TQInputSourcePool.h"

#include "Application/InterProcess/IPCManager.h"
#include "FrameSharing/FrameSharing.h"
#include "Framework/Trace.h"
#include "InterProcess/IPCManager.h"
#include "InterProcess/TQApplicationNotifier.h"
#include "LibBase/System/Debug/TQLog.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The ranges and defaults quoted here are plain text, so they have to be kept in step by hand with
// the initial values in Options and the range check at the end of parse().
const char* const kUsage =
    "usage: tqlink companion [options]\n"
    "       tqlink serve [options]\n"
    "  --segment NAME   the shared-memory segment (default \"Tessaplanar_SharedMemory\")\n"
    "  --seconds S      stop after S seconds (default: run until killed)\n"
    "  --poll-ms N      milliseconds between polls (default 35)\n"
    "  --zones N        serve: screens side by side in the mapping (default 2, at most 16)\n"
    "  --fullscreen     companion: ask the mapping program for fullscreen\n"
    "  --tag TAG        a separate frame-sharing directory (for tests)\n";

// Written by the signal handler and read by both polling loops. volatile sig_atomic_t is the kind
// of object a handler may set while the main code is running.
volatile sig_atomic_t stopRequested = 0;

// Only sets the flag: printing or freeing memory is not allowed in a signal handler. The loops
// test the flag once per pass, so the program ends through its normal return path and its local
// objects are destroyed.
void onSignal(int)
{
    stopRequested = 1;
}

// Flushes after each line because standard output is fully buffered when it goes to a pipe or a
// file. Without the flush a reader would get events late, and lines still in the buffer would be
// lost on a hard kill.
void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Morvane's log lines go to standard error.
class ErrorTrace : public Trace
{
public:
    ErrorTrace() : Trace(nullptr) {}
    void AddDebugBuffer(const char*, unsigned long, const wchar_t*) override {}
    void AddUserLogBuffer(const char*, unsigned long, const wchar_t* text) override
    {
        std::fprintf(stderr, "log: %s\n", Trace::ToUTF8(text).c_str());
    }
};

// Seconds on a clock that does not jump when the system time is set, so the --seconds limit holds.
// The starting point is arbitrary: only differences between two calls mean anything.
double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Defaults for both modes. A negative seconds value means no time limit, which the loops test with
// "seconds < 0", and an empty tag leaves the frame-sharing directory as it is.
struct Options
{
    std::string segment = TQ_IPC_DATA::kSegmentName;
    double seconds = -1;
    int pollMs = 35;
    int zones = 2;
    bool fullscreen = false;
    std::string tag;
};

// Starts at index 2 because main() has already taken the mode from index 1. An option that needs a
// value but stands last matches none of the branches and ends in the final else, so "serve
// --zones" is refused just like an unknown option.
bool parse(int argc, char** argv, Options& o)
{
    for (int i = 2; i < argc; ++i)
    {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--segment" && hasValue)
            o.segment = argv[++i];
        else if (a == "--seconds" && hasValue)
            o.seconds = std::atof(argv[++i]);
        else if (a == "--poll-ms" && hasValue)
            o.pollMs = std::atoi(argv[++i]);
        else if (a == "--zones" && hasValue)
            o.zones = std::atoi(argv[++i]);
        else if (a == "--tag" && hasValue)
            o.tag = argv[++i];
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else
            return false;
    }
    // atoi() gives 0 for text that is not a number, so "--zones abc" or "--poll-ms abc" is caught
    // here by the lower bound of 1.
    return o.pollMs >= 1 && o.pollMs <= 10000 && o.zones >= 1 && o.zones <= 16 && !o.segment.empty();
}

// The picture of the zone at `index` of the list: top half and bottom half in two colours (BGRA).
void zonePicture(size_t index, int width, int height, std::vector<uint8_t>& pixels)
{
    // Each value is 0xAARRGGBB; the first of a pair fills the top half. The pairs repeat after
    // three zones, so index 3 looks like index 0.
    static const uint32_t kColours[][2] = {
        {0xffff0000u, 0xff00ff00u}, // red over green
        {0xff0000ffu, 0xffffffffu}, // blue over white
        {0xffffff00u, 0xff00ffffu}, // yellow over cyan
    };
    const uint32_t* pair = kColours[index % 3];
    pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
    {
        // Integer division gives the odd row to the bottom half: with height 5, rows 0 and 1 take
        // the top colour and rows 2 to 4 the bottom one. With height 1 the whole picture has the
        // bottom colour.
        const uint32_t argb = pair[y < height / 2 ? 0 : 1];
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = uint8_t(argb);       // blue
            p[1] = uint8_t(argb >> 8);  // green
            p[2] = uint8_t(argb >> 16); // red
            p[3] = uint8_t(argb >> 24); // alpha
        }
    }
}

// Each pass polls the segment, reports a change of connection, then brings the set of servers in
// line with the client's zone list. Servers live in a map by zone id, so a zone that stays in the
// list keeps its server from poll to poll. The function returns 0 once a signal or the time limit
// ends the loop.
int runCompanion(const Options& o)
{
    // Installed before the client is created, so that log lines written during Init() already go
    // to standard error and do not mix with the events on standard output.
    T_Installable<Trace>::Install(new ErrorTrace());
    ::IPCManager client;
    client.segmentName = o.segment;
    client.clientFullscreen = o.fullscreen;
    client.Init(true);
    say("companion pid " + std::to_string(getpid()));

    std::map<uint32_t, std::unique_ptr<FrameSharing::Server>> servers;
    std::string lastZones;
    bool wasConnected = false;
    const double start = monotonicSeconds();
    while (!stopRequested && (o.seconds < 0 || monotonicSeconds() - start < o.seconds))
    {
        double now = monotonicSeconds();
        client.MasterTrigger(now);
        if (client.connected != wasConnected)
        {
            wasConnected = client.connected;
            say(wasConnected ? "connected canvas " + std::to_string(client.canvas.width) + "x" +
                                   std::to_string(client.canvas.height)
                             : "disconnected");
        }
        // One server per zone while connected, named as Morvane's displayer names them.
        std::ostringstream list;
        // Rebuilt on each pass. While disconnected it stays empty, so the clean-up below drops all
        // servers.
        std::map<uint32_t, bool> wanted;
        if (client.connected)
            for (size_t i = 0; i < client.zones.size(); ++i)
            {
                const auto& z = client.zones[i];
                // Sizes are held between 1 and 4096 so that the picture is never empty and its
                // buffer stays bounded: 0 becomes 1 and 5000 becomes 4096. The printed list shows
                // the limited size.
                const int w = std::max(1, std::min(4096, int(z.geometry[6])));
                const int h = std::max(1, std::min(4096, int(z.geometry[7])));
                list << " " << z.id << ":" << w << "x" << h;
                wanted[z.id] = true;
                auto it = servers.find(z.id);
                if (it != servers.end())
                    continue;
                char name[48];
                std::snprintf(name, sizeof name, "_%d_%d", int(getpid()), int(z.id));
                // If creation fails, the zone is not entered in the map, so the next poll tries
                // again. The zone still appears in the printed list.
                auto server = FrameSharing::Server::Create(name, "Morvane");
                if (!server)
                    continue;
                std::vector<uint8_t> pixels;
                zonePicture(i, w, h, pixels);
                // The picture never moves, so it is published once, right after its server is
                // made. The last argument is the row length in bytes, four per pixel.
                server->PublishFrame(pixels.data(), w, h, w * 4);
                servers.emplace(z.id, std::move(server));
            }
        // erase() returns the iterator after the removed entry, which keeps the walk valid.
        // Removing an entry also destroys the server it owns.
        for (auto it = servers.begin(); it != servers.end();)
            it = wanted.count(it->first) ? std::next(it) : servers.erase(it);
        // Printed only when ids, sizes or order change. Losing all zones prints "zones" alone.
        if (list.str() != lastZones)
        {
            lastZones = list.str();
            say("zones" + lastZones);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(o.pollMs));
    }
    return 0;
}

// Passes connection changes from the server on to the input source pool. It keeps references to
// both, so it must not outlive either; runServer() declares it after them, and it is destroyed
// first.
class Connections : public TQ::T_CallbackObserver<Connections>
{
public:
    Connections(TQ::IPCManager& server, TQ::TQInputSourcePool& pool) : server_(server), pool_(pool)
    {
        RegisterCallback(server.notifier, &Connections::onServer);
    }
    void onServer(TQ::Observable&, TQ::ObservableData* data)
    {
        // The cast is unchecked and relies on this notifier sending its own Data type.
        // Notifications flagged as client updates neither print a line nor reach the pool.
        auto* d = static_cast<TQ::IPCManager::IPCManagerNotifier::Data*>(data);
        if (d->isClientUpdate)
            return;
        const auto& c = server_.GetConnectionInfo();
        say(c.clientConnected ? "client connected pid " + std::to_string(c.clientPID) : "client gone");
        pool_.ipcManagementUpdate(c);
    }

private:
    TQ::IPCManager& server_;
    TQ::TQInputSourcePool& pool_;
};

// The companion source's zones and the frame-sharing servers behind them, as one line.
std::string companionZones(TQ::TQInputSourcePool& pool)
{
    TQ::TQHalcyondeckSourceManager* m = pool.GetHalcyondeckSourceManager();
    if (!m || m->GetSources().empty())
        return "source none";
    std::ostringstream out;
    for (const auto& [pid, source] : m->GetSources())
    {
        out << "source " << TQ::TQText::EncodeUtf8(source->GetPath().GetPath()) << " zones";
        for (const auto& [zone, sub] : source->GetSubSources())
            out << " " << zone;
    }
    return out.str();
}

// Builds the mapping first, then opens the segment and starts the pool on top of both. Returns 1
// if the mapping cannot be built, 2 if the link does not open and 0 after a normal stop.
int runServer(const Options& o)
{
    TQ::TQLog::SetSink([](const char*, int, const std::wstring& m)
                       { std::fprintf(stderr, "log: %s\n", TQ::TQText::EncodeUtf8(m).c_str()); });
    TQ::TQOutputManager manager;
    manager.Init(nullptr);
    TQ::TQOutputGroup* group = manager.GetOutputGroup(manager.CreateNewOutputGroup(true, false));
    if (!group)
        return 1;
    // Screens side by side, each sampling its own strip of the picture.
    for (int i = 0; i < o.zones; ++i)
    {
        auto* screen = group->GetVirtualScreenOutput(static_cast<unsigned int>(
            manager.CreateNewVirtualScreen(group->GetId(), TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)));
        if (!screen)
            return 1;
        // The picture spans -1 to 1, so each of N strips is 2/N wide and has the half width 1/N.
        // With two zones the half width is 0.5 and the centres are -0.5 and 0.5; with four they
        // are -0.75, -0.25, 0.25 and 0.75.
        const float half = 1.0f / float(o.zones);
        screen->SetName("Screen " + std::to_string(i + 1), true);
        TQ::TQVirtualScreenSampling* s = screen->GetSamplingVirtualScreen();
        // The unchecked cast depends on the ROTRECTANGLE kind requested when the screen was
        // created above; change both together.
        static_cast<TQ::TQGeometryRotRectangle*>(s->GetGeometry())
            ->SetRectangle(::GPU::Rectangle(-1.0f + half * float(2 * i + 1), 0, half, 1));
        s->Reconstruct(true);
    }
    manager.GetCanvas()->RegenerateCanvasZones(nullptr, true);

    TQ::IPCManager server;
    server.segmentName = o.segment;
    TQ::TQApplicationNotifier application;
    server.Init(&application);
    if (!server.IsLinkOpen())
    {
        say("refused");
        return 2;
    }
    server.RegisterOutputManager(&manager);
    TQ::TQInputSourcePool pool;
    pool.Init(nullptr, manager, server, "Morvane");
    Connections connections(server, pool);
    server.SyncSharedMemWithCanvasVariables();
    // Hands the pool the current connection state once directly, so its starting point does not
    // depend on a notification having arrived.
    pool.ipcManagementUpdate(server.GetConnectionInfo());
    say("serving pid " + std::to_string(getpid()) + " zones " +
        std::to_string(manager.GetCanvas()->GetZones().size()));

    std::string last;
    const double start = monotonicSeconds();
    while (!stopRequested && (o.seconds < 0 || monotonicSeconds() - start < o.seconds))
    {
        server.Trigger();
        pool.Trigger();
        const std::string now = companionZones(pool);
        if (now != last)
        {
            last = now;
            say(now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(o.pollMs));
    }
    // Done by hand while the manager and the server, which the pool was initialised with, still
    // exist.
    pool.Destroy();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    const std::string mode = argc > 1 ? argv[1] : "";
    // The mode is tested first, so parse() runs only for a known mode, and a missing argument
    // counts as an unknown one.
    if ((mode != "companion" && mode != "serve") || !parse(argc, argv, o))
    {
        std::fputs(kUsage, stderr);
        return 64;
    }
    // The empty braces zero the structure, leaving no flags and an empty signal mask.
    struct sigaction sa
    {
    };
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Set before either mode starts, so that it is in place before the first frame-sharing server
    // is created.
    if (!o.tag.empty())
        FrameSharing::SetDirectoryTag(o.tag);
    return mode == "companion" ? runCompanion(o) : runServer(o);
}
