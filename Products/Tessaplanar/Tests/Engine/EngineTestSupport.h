#pragma once

#include "../../../../Libraries/TQLibCore/Tests/MappingTestSupport.h"

#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VisualSources/TQImageSource.h"
#include "Model/VisualSources/TQSourcePool.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"

#include "EngineAdapter.h"
#include "GL/GLContext.h"
#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Renderer.h"
#include "Graph/Graph.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "LibBase/System/Debug/TQLog.h"

#include <QGuiApplication>
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <tuple>
#include <vector>

namespace TQ::EngineTesting
{

// Fonts and painters need an application; the offscreen platform needs no display. It lives until
// the process ends.
inline void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "TQEngineTests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// The grid screen's grid with many curved control points, squeezed to `scale` of its size about
// the middle and bent by a sine of the other axis: a dense vertex grid; null for another screen.
inline SWGridObject* BendIntoDenseCurvedGrid(TQVirtualScreenOutput* screen, float scale)
{
    auto* geometry = screen ? dynamic_cast<TQGeometryGrid*>(screen->GetGeometry()) : nullptr;
    if (!geometry)
        return nullptr;
    SWGridObject* grid = geometry->GetGridObject();
    for (int i = 0; i < 3; ++i)
    {
        grid->EvolveHorizontalControlPoints();
        grid->EvolveVerticalControlPoints();
    }
    grid->SetTypeToAllControlPoints(ECONTROLPOINTTYPE_CURVED);
    int rows = 0, columns = 0;
    grid->GetCoreData().GetControlPointArraySize(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (SWControlPoint* p = grid->GetCoreData().GetControlPointPointer(r, c))
            {
                const float x = p->position.x, y = p->position.y;
                p->position = ::GPU::Vector2DF(scale * x + 0.1f * std::sin(3.0f * y),
                                               scale * y + 0.1f * std::sin(3.0f * x));
            }
    grid->InvalidateAll();
    grid->UpdateGrid(nullptr);
    grid->UpdateTexcoordsBasedOnQuad(::GPU::Vector2DF(0, 0), ::GPU::Vector2DF(1, 0), ::GPU::Vector2DF(0, 1),
                                     ::GPU::Vector2DF(1, 1));
    return grid;
}

// RGBA of a render target of the engine at (x, y) counted from the top-left corner, read with the
// engine's renderer (current on this thread); -1s without either.
inline std::array<int, 4> TargetPixel(EngineAdapter* engine, TQ::GPU::RenderTarget2D* t, int x, int y)
{
    auto* r = engine ? dynamic_cast<TQ::GPU::OGLRenderer*>(engine->GetRenderer().get()) : nullptr;
    std::vector<uint8_t> px;
    if (!t || !r || r->ReadRenderTarget(t, x, y, 1, 1, px) < 0)
        return {-1, -1, -1, -1};
    return {px[0], px[1], px[2], px[3]};
}

// The same of the first group's render target.
inline std::array<int, 4> FirstGroupPixel(EngineAdapter* engine, int x, int y)
{
    GraphData* d = engine ? engine->GetGraphData() : nullptr;
    GraphOutputGroupData* g = d && !d->GetGroups().empty() ? d->GetGroups().begin()->second : nullptr;
    return TargetPixel(engine, g ? g->GetRenderTarget() : nullptr, x, y);
}

// A headless renderer whose Present can be told to fail, counting its presents.
class TestRenderer : public TQ::GPU::X11OGLRenderer
{
public:
    TestRenderer() : X11OGLRenderer(TQ::GPU::SZELGPUAPI_OPENGL, nullptr) {}
    int Present() override
    {
        ++presents;
        return failPresent ? -1 : X11OGLRenderer::Present();
    }
    static inline bool failPresent = false;
    static inline int presents = 0;
    static inline int created = 0;
};

// A machine of one display "7" (64 x 48) as the document and as the GPU layer see it, a mapping
// document bound to it, an image source pool and an engine drawing through a headless renderer.
class EngineFixture : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64, kHeight = 48;

    void SetUp() override
    {
        EnsureGuiApplication();
        PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
        previous = TQLog::SetSink([this](const char*, int, const std::wstring& m) { log.push_back(m); });
        TestRenderer::failPresent = false;
        TestRenderer::presents = 0;
        char pattern[] = "/tmp/tqengine-XXXXXX";
        dir = mkdtemp(pattern);
        mapping.displays.AddDisplay(0, "7", L"Beamer", kWidth, kHeight);
        mapping.Detect();
        ASSERT_EQ(1u, mapping.manager->GetOutputGroups().size());
        group = mapping.manager->GetOutputGroups().begin()->second;
        MakeLayout(true);
    }
    void TearDown() override
    {
        engine.reset();
        pool.Destroy();
        mapping.manager.reset();
        TQLog::SetSink(previous);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The GPU layer's side of the machine: one adapter with these displays (id, width, height),
    // and display settings made from it.
    void MakeAdapterOutputs(const std::vector<std::tuple<uint32_t, int, int>>& displays)
    {
        layout.reset(new TQ::GPU::GPULayout());
        auto adapter = std::make_unique<TQ::GPU::GPUAdapter>();
        for (const auto& [id, w, h] : displays)
        {
            auto out = std::make_unique<TQ::GPU::GPUAdapterOutput>(adapter.get());
            out->displayID = id;
            out->width = w;
            out->height = h;
            out->displayName = L"Beamer";
            out->GenerateUniqueIdentifier();
            adapter->outputs.push_back(std::move(out));
        }
        layout->adapters.push_back(std::move(adapter));
        settings.reset(new TQ::GPU::DisplaySettings(TQ::GPU::SZELGPUAPI_OPENGL));
        settings->ResyncWithGPULayout(layout);
    }

    // The same with the fixture's one display; `enabled` switches its output on.
    void MakeLayout(bool enabled,
                    int outputType = TQ::GPU::DisplaySettingsOutput::OutputType_FullscreenCurrentMode)
    {
        MakeAdapterOutputs({{7u, kWidth, kHeight}});
        for (auto& o : settings->outputs)
        {
            o->enabled = enabled ? 1 : 0;
            o->outputType = outputType;
            o->width = kWidth;
            o->height = kHeight;
            // Drawn offscreen: no window opens even when the tests run under an X display.
            o->window = std::make_unique<TQ::GPU::X11ViewOutputWindow>();
        }
    }

    // A picture of four coloured quadrants (top-left red, top-right green, bottom-left blue,
    // bottom-right white), saved as PNG and made the pool's current source.
    void LoadQuadrantPicture(int w = 32, int h = 32)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const bool right = x >= w / 2, bottom = y >= h / 2;
                image.setPixel(x, y,
                               !bottom ? (right ? 0xff00ff00u : 0xffff0000u)
                                       : (right ? 0xffffffffu : 0xff0000ffu));
            }
        TQImageSource* source = LoadPicture(image, "quadrants.png");
        ASSERT_NE(nullptr, source);
        pool.SelectSource(source->GetId());
    }

    // `image` saved as `name` in the test's folder and loaded into the pool; null when either fails.
    TQImageSource* LoadPicture(const QImage& image, const std::string& name)
    {
        const std::string path = dir + "/" + name;
        if (!image.save(QString::fromStdString(path)))
            return nullptr;
        return pool.LoadSourceImage(std::wstring(path.begin(), path.end()));
    }

    void MakeEngine()
    {
        engine = std::make_unique<EngineAdapter>(nullptr, *mapping.manager, enginePool ? enginePool : &pool);
        engine->SetTimerEnabled(false);
        engine->SetRendererFactory(
            [](const boost::intrusive_ptr<TQ::GPU::GPULayout>& l,
               const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& s, TQ::GPU::ZEL_GPU_DESC_RENDERER& d,
               boost::intrusive_ptr<TQ::GPU::Renderer>& out, std::string* error)
            {
                ++TestRenderer::created;
                boost::intrusive_ptr<TestRenderer> r(new TestRenderer());
                const int result = r->Create(d, l, s);
                if (result < 0)
                {
                    if (error)
                        *error = r->GetCreationErrorString();
                    return result;
                }
                out = r;
                return 0;
            });
    }

    int Start(EENGINEADAPTERMODE mode = EENGINEADAPTERMODE_PERFORMANCE)
    {
        if (!engine)
            MakeEngine();
        return engine->Start(layout, settings, mode);
    }

    GraphOutputGroupData* GroupData() const
    {
        GraphData* d = engine ? engine->GetGraphData() : nullptr;
        if (!d || d->GetGroups().empty())
            return nullptr;
        return d->GetGroups().begin()->second;
    }

    // The names of the OpenGL calls of one engine frame, in order.
    std::vector<std::string> RecordedFrame()
    {
        std::vector<std::string> calls;
        TQ::GPU::SetGLCallRecorder([&](const char* name) { calls.emplace_back(name); });
        engine->run();
        TQ::GPU::SetGLCallRecorder({});
        return calls;
    }

    std::array<int, 4> GroupPixel(int x, int y) { return FirstGroupPixel(engine.get(), x, y); }
    std::array<int, 4> TargetPixel(TQ::GPU::RenderTarget2D* t, int x, int y)
    {
        return EngineTesting::TargetPixel(engine.get(), t, x, y);
    }

    bool Logged(const std::wstring& part) const { return CountLinesWith(log, part) > 0; }
    int CountLogged(const std::wstring& part) const { return CountLinesWith(log, part); }

    MappingFixture mapping;
    TQOutputGroup* group = nullptr;
    TQSourcePool pool;
    TQSourcePool* enginePool = nullptr; // the engine's pool when not `pool`
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout;
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings;
    std::unique_ptr<EngineAdapter> engine;
    std::vector<std::wstring> log;
    TQLog::Sink previous;
    std::string dir;
};

} // namespace TQ::EngineTesting
