// tqrender: renders a mapping file through the mapping engine and writes one output group's picture.
//
//   tqrender --mapping FILE --out PICTURE.png [--image PICTURE] [--group ID] [--frames N]
//            [--headless WxH[,WxH...]] [--seconds S]
//
// FILE ("Mapping.xml") is loaded into the mapping document as the program loads it; its image source
// (the first entry of "SOURCE_POOL", relative to the file's folder, or --image) becomes the current
// source. The engine starts in performance mode on the X display ($DISPLAY): every display that an
// output of the group is bound to gets its fullscreen window. With --headless there is no X display:
// the machine has one display per size given, with the identifiers "1", "2" and so on, and the
// renderer draws offscreen. After N frames (default 3) the group's render target, the canvas before
// it is cut into display cells, is written as PNG. --seconds keeps rendering that long afterwards,
// for screenshots.

#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VisualSources/TQImageSource.h"
#include "Model/VisualSources/TQSourcePool.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Persistency/TQMappingFile.h"

#include "EngineAdapter.h"
#include "Files/SafeSave.h"
#include "GL/GLContext.h"
#include "Graph/Graph.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "PerformanceDisplays.h"
#include "LibBase/System/Debug/TQLog.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <tinyxml2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace TQ;

namespace
{

const char kUsage[] =
    "usage: tqrender --mapping FILE --out PICTURE.png [options]\n"
    "  --mapping FILE        the mapping file (\"Mapping.xml\") to render\n"
    "  --out PICTURE.png     where the group's picture is written\n"
    "  --image PICTURE       the source picture (default: the file's first SOURCE_POOL entry)\n"
    "  --group ID            the output group to write (default: the first one with a display)\n"
    "  --frames N            frames rendered before the picture is taken (default 3)\n"
    "  --headless WxH[,...]  no X display: one offscreen display per size, ids \"1\", \"2\", ...\n"
    "  --seconds S           keep rendering S seconds after the picture (for screenshots)\n"
    "  --print               print the group's visible output screens: vertices with their texture\n"
    "                        coordinates, and the control points of warp grids\n"
    "  --help                this text\n";

// The first image of the file's source pool, relative to the file's folder.
std::string firstPoolImage(const std::string& mappingPath)
{
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(mappingPath.c_str()) != tinyxml2::XML_SUCCESS || !doc.RootElement())
        return std::string();
    const tinyxml2::XMLElement* pool = doc.RootElement()->FirstChildElement("SOURCE_POOL");
    const tinyxml2::XMLElement* sources = pool ? pool->FirstChildElement("SOURCES") : nullptr;
    const tinyxml2::XMLElement* source = sources ? sources->FirstChildElement("SOURCE") : nullptr;
    const char* path = source ? source->Attribute("path") : nullptr;
    if (!path || !*path)
        return std::string();
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::path(mappingPath).parent_path() / p;
    return p.string();
}

// One line per visible output screen of the group in z-order ("screen ID KIND COUNT [W H]"), then its
// vertices ("v X Y U V", canvas -1..1 with y up, texture 0..1 with v from the top) and, for warp
// grids, the control points ("c ROW COLUMN X Y U V", grid parameters 0..1).
void printScreens(const TQOutputGroup& group)
{
    for (const TQVirtualScreenOutput* s : group.GetZOrder())
    {
        if (!s || s->IsRemoved() || !s->IsVisible())
            continue;
        const auto& v = s->GetVertices();
        std::printf("screen %u %d %zu", s->GetId(), int(s->GetKind()), v.size());
        const SWGridObject* grid = nullptr;
        if (s->GetKind() == EVIRTSCREENTGEOMTYPE_GRID)
            if (auto* g = dynamic_cast<const TQGeometryGrid*>(s->GetGeometry()))
                grid = g->GetGridObject();
        if (grid)
            std::printf(" %d %d", grid->GetVertexGridSize().x, grid->GetVertexGridSize().y);
        std::printf("\n");
        for (const auto& p : v)
            std::printf("v %.7f %.7f %.7f %.7f\n", p.x, p.y, p.u, p.v);
        if (!grid)
            continue;
        const SWGridObjectCoreData& core = grid->GetCoreData();
        int rows = 0, columns = 0;
        core.GetControlPointArraySize(rows, columns);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
            {
                const SWControlPoint c = core.GetControlPoint(i, j);
                std::printf("c %d %d %.7f %.7f %.7f %.7f\n", i, j, c.position.x, c.position.y, c.uv.x,
                            c.uv.y);
            }
    }
}

// The group's render target as a picture, top row first.
bool readGroup(EngineAdapter& engine, GraphOutputGroupData& group, QImage& out)
{
    TQ::GPU::RenderTarget2D* target = group.GetRenderTarget();
    auto* renderer = dynamic_cast<TQ::GPU::OGLRenderer*>(engine.GetRenderer().get());
    if (!target || !renderer)
        return false;
    const int w = int(target->GetDescriptor().Width), h = int(target->GetDescriptor().Height);
    std::vector<uint8_t> pixels;
    if (renderer->ReadRenderTarget(target, 0, 0, w, h, pixels) < 0)
        return false;
    out = QImage(pixels.data(), w, h, QImage::Format_RGBA8888).copy();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mappingPath, outPath, imagePath;
    long groupId = -1;
    long frames = 3;
    double seconds = 0;
    bool print = false;
    std::vector<std::pair<int, int>> headless;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--print")
        {
            print = true;
            continue;
        }
        if (!hasValue)
        {
            std::fprintf(stderr, "tqrender: %s needs a value\n%s", a.c_str(), kUsage);
            return 2;
        }
        const char* v = argv[++i];
        if (a == "--mapping")
            mappingPath = v;
        else if (a == "--out")
            outPath = v;
        else if (a == "--image")
            imagePath = v;
        else if (a == "--group" || a == "--frames")
        {
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            const long low = a == "--group" ? 0 : 1, high = a == "--group" ? 0xFFFFFFFFL : 100000;
            if (end == v || *end || n < low || n > high)
            {
                std::fprintf(stderr, "tqrender: %s takes a whole number from %ld to %ld, not '%s'\n",
                             a.c_str(), low, high, v);
                return 2;
            }
            (a == "--group" ? groupId : frames) = n;
        }
        else if (a == "--seconds")
        {
            char* end = nullptr;
            seconds = std::strtod(v, &end);
            if (end == v || *end || !(seconds >= 0 && seconds <= 86400))
            {
                std::fprintf(stderr,
                             "tqrender: --seconds takes a number of seconds from 0 to 86400, not '%s'\n", v);
                return 2;
            }
        }
        else if (a == "--headless")
        {
            if (!OffscreenDisplays::ParseSizes(v, headless))
            {
                std::fprintf(stderr, "tqrender: bad display sizes '%s'\n", v);
                return 2;
            }
        }
        else
        {
            std::fprintf(stderr, "tqrender: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (mappingPath.empty() || outPath.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TQLog::SetSink(
        [](const char*, int, const std::wstring& m)
        {
            if (m.find(L"Graph") == std::wstring::npos && m.find(L"===>") == std::wstring::npos &&
                m.find(L"-----") == std::wstring::npos && !m.empty())
                std::fprintf(stderr, "%ls\n", m.c_str());
        });

    // The machine: the X display through the GPU service, or the offscreen displays asked for.
    if (!headless.empty())
        PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    PerformanceMachine machine;
    if (machine.Open(headless) < 0)
    {
        std::fprintf(stderr, "tqrender: no X display with RandR (use --headless WxH)\n");
        return 1;
    }
    const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout = machine.GetLayout();

    TQOutputManager manager;
    manager.Init(machine.GetDisplayService());
    manager.DisplayHasReconfigured();
    TQMappingFile file;
    std::string error;
    if (!file.Load(mappingPath, manager, error))
    {
        std::fprintf(stderr, "tqrender: the mapping file is not used: %s\n", error.c_str());
        return 1;
    }
    manager.DisplayHasReconfigured();

    TQOutputGroup* group = nullptr;
    for (const auto& [id, g] : manager.GetOutputGroups())
        if (g && !g->IsRemoved() && (groupId < 0 ? g->GetOutputCount() > 0 : long(id) == groupId))
        {
            group = g;
            break;
        }
    if (!group)
    {
        std::fprintf(stderr, "tqrender: no output group %s\n", groupId < 0 ? "with a display" : "of that id");
        return 1;
    }

    if (print)
        printScreens(*group);

    TQSourcePool pool;
    if (imagePath.empty())
        imagePath = firstPoolImage(mappingPath);
    if (!imagePath.empty())
    {
        TQImageSource* source = pool.LoadSourceImage(std::wstring(imagePath.begin(), imagePath.end()));
        if (!source)
        {
            std::fprintf(stderr, "tqrender: cannot read the picture %s\n", imagePath.c_str());
            return 1;
        }
        pool.SelectSource(source->GetId());
    }

    // The engine's display settings: the displays the group's outputs are bound to, fullscreen at
    // their current mode; the others off.
    std::set<std::string> bound;
    for (const auto& [oid, out] : group->GetOutputs())
        if (out)
            bound.insert(out->GetUniqueIdentifier());
    int used = 0;
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings =
        MakePerformanceDisplaySettings(layout, bound, machine.IsOffscreen(), used);
    if (!used)
    {
        std::fprintf(stderr, "tqrender: no output of group %u is bound to a display of this machine\n",
                     group->GetId());
        return 1;
    }

    EngineAdapter engine(&machine.GetGPUService(), manager, &pool);
    engine.SetTimerEnabled(false);
    engine.SetRendererFactory(
        [&machine](const boost::intrusive_ptr<TQ::GPU::GPULayout>& l,
                   const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& s, TQ::GPU::ZEL_GPU_DESC_RENDERER& d,
                   boost::intrusive_ptr<TQ::GPU::Renderer>& out, std::string* e)
        { return machine.CreateRenderer(l, s, d, out, e); });
    if (engine.Start(layout, settings, EENGINEADAPTERMODE_PERFORMANCE) < 0 ||
        engine.GetState() != EngineAdapter::State_Running)
    {
        std::fprintf(stderr, "tqrender: the engine did not start\n");
        return 1;
    }
    // The picture written is the group's canvas: drawn in its render target also where the
    // displays could draw the screens themselves.
    if (GraphData* data = engine.GetGraphData())
        data->drawOutputsDirectly = false;
    for (long i = 0; i < frames; ++i)
    {
        app.processEvents();
        engine.run();
        if (engine.HasFrameFailed())
        {
            std::fprintf(stderr, "tqrender: frame %ld failed\n", i + 1);
            return 1;
        }
    }
    GraphData* data = engine.GetGraphData();
    auto it = data ? data->GetGroups().find(group->GetId()) : decltype(data->GetGroups().end()){};
    QImage picture;
    if (!data || it == data->GetGroups().end() || !readGroup(engine, *it->second, picture))
    {
        std::fprintf(stderr, "tqrender: group %u has no picture\n", group->GetId());
        return 1;
    }
    // Encoded first, then saved whole: a failed write leaves no half picture under the name.
    QByteArray png;
    QBuffer buffer(&png);
    error.clear();
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG") ||
        !SafeSave::Save(outPath, std::string_view(png.constData(), size_t(png.size())), &error))
    {
        std::fprintf(stderr, "tqrender: cannot write %s%s%s\n", outPath.c_str(), error.empty() ? "" : ": ",
                     error.c_str());
        return 1;
    }
    std::printf("group %u %d x %d: %ld frames, %s\n", group->GetId(), picture.width(), picture.height(),
                frames, outPath.c_str());
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds * 1000))
    {
        app.processEvents();
        engine.run();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    engine.Stop();
    return 0;
}
