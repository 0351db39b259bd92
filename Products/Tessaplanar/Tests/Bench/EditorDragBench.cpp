// tqeditorbench [--frames N] [--rounds R]
//
// The output editor's cost while a surface is dragged: 8 surfaces on a 1280 x 720 group (4 rotated
// rectangles and 4 warp grids of 31 x 31 curved control points), the engine drawing the group and
// the output editor's view offscreen. Each frame of the "drag" case is one mouse move through the
// controller (which moves the dragged grid through its pending command, the model notifying the
// engine's glue) followed by the engine's frame; the "engine" case is the engine's frame alone on
// the same mapping. Prints the median time per frame of each case and their ratio, same run.
#include "../Engine/EngineTestSupport.h"

#include "Model/TQOutputEditor.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "UI/TQOutputEditorController.h"
#include "UI/TQSelectionController.h"
#include "UI/TQUndoService.h"

#include "EngineAdapterMessageGlue.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace TQ;

namespace
{

constexpr int kWidth = 1280, kHeight = 720;

// Takes a copy because sorting reorders it. For an even count it gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

// Builds the mapping first, then the engine on top of it, then the glue and the controller that
// drive both. The timed rounds follow, and the parts are shut down in the reverse order.
int main(int argc, char** argv)
{
    int frames = 200, rounds = 5;
    // Stops one short of the last argument so that an option always has a value to read; an option
    // at the very end is ignored. A value that is not a number reads as 0 and is raised to 1.
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--frames"))
            frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    // Must be set before the QApplication is built, because Qt chooses its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    // A sink that drops each message, so that log output does not mix with the printed figures.
    TQLog::SetSink([](const char*, int, const std::wstring&) {});

    MappingFixture mapping;
    mapping.displays.AddDisplay(0, "7", L"Beamer", kWidth, kHeight);
    mapping.Detect();
    TQOutputManager& manager = *mapping.manager;
    // Takes the first group without a check, so it relies on Detect having made one for the
    // display added above.
    TQOutputGroup* group = manager.GetOutputGroups().begin()->second;
    std::vector<TQVirtualScreenOutput*> grids;
    for (int i = 0; i < 8; ++i)
    {
        // Odd numbers become grids, so the two kinds alternate, four of each.
        const bool grid = i % 2 == 1;
        const auto id = static_cast<unsigned int>(manager.CreateNewVirtualScreen(
            group->GetId(), grid ? EVIRTSCREENTGEOMTYPE_GRID : EVIRTSCREENTGEOMTYPE_ROTRECTANGLE));
        TQVirtualScreenOutput* vs = group->GetVirtualScreenOutput(id);
        // Two rows of four: x runs through -0.75, -0.25, 0.25 and 0.75, and y is 0.5 for the first
        // four. Surface 5, for example, lies at -0.25, -0.5.
        const float x = -0.75f + 0.5f * float(i % 4), y = i < 4 ? 0.5f : -0.5f;
        vs->Resize(::GPU::Rectangle(x, y, 0.24f, 0.45f), true);
        if (!grid)
            continue;
        // The grid objects are edited directly here and not through undoable commands, so the
        // output side and its sampling side both have to be given the same control points.
        for (TQVirtualScreen* side : {static_cast<TQVirtualScreen*>(vs),
                                      static_cast<TQVirtualScreen*>(vs->GetSamplingVirtualScreen())})
        {
            SWGridObject* g = dynamic_cast<TQGeometryGrid*>(side->GetGeometry())->GetGridObject();
            // 2, 3, 5, 9, 17 points a line, then 14 more between them: 31.
            while (g->GetCoreData().size.x < 17)
                g->EvolveHorizontalControlPoints();
            while (g->GetCoreData().size.y < 17)
                g->EvolveVerticalControlPoints();
            for (int k = 0; k < 14; ++k)
            {
                // With 17 points the spacing is 1/16, and (2k + 1) / 32 falls halfway between two
                // of them: 1/32 for k = 0, 27/32 for k = 13. The last two gaps stay as they are,
                // which gives 17 + 14 = 31.
                g->AddControlPoint(::GPU::Vector2DF((2.0f * float(k) + 1.0f) / 32.0f, 1.0f));
                g->AddControlPoint(::GPU::Vector2DF(0.0f, (2.0f * float(k) + 1.0f) / 32.0f));
            }
            g->SetTypeToAllControlPoints(ECONTROLPOINTTYPE_CURVED);
            side->Reconstruct(true);
        }
        grids.push_back(vs);
    }
    const SWGridObjectCoreData& core =
        dynamic_cast<TQGeometryGrid*>(grids.front()->GetGeometry())->GetGridObject()->GetCoreData();
    // Prints the size read back from the first grid, so a change in how grids grow shows in the
    // output.
    std::printf("mapping: 8 surfaces, 4 grids of %d x %d control points (curved), group %d x %d\n",
                core.size.x, core.size.y, kWidth, kHeight);

    // The GPU layer's side: the group's display and the output editor's view, both offscreen.
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout(new TQ::GPU::GPULayout());
    auto adapter = std::make_unique<TQ::GPU::GPUAdapter>();
    auto out = std::make_unique<TQ::GPU::GPUAdapterOutput>(adapter.get());
    // The id, the size and the name repeat those of the display that was added to the mapping.
    out->displayID = 7;
    out->width = kWidth;
    out->height = kHeight;
    out->displayName = L"Beamer";
    out->GenerateUniqueIdentifier();
    adapter->outputs.push_back(std::move(out));
    layout->adapters.push_back(std::move(adapter));
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings(
        new TQ::GPU::DisplaySettings(TQ::GPU::SZELGPUAPI_OPENGL));
    settings->ResyncWithGPULayout(layout);
    // Runs before the editor's view is appended below, so only the outputs that came from the
    // layout get the display's size and mode.
    for (auto& o : settings->outputs)
    {
        o->enabled = 1;
        o->outputType = TQ::GPU::DisplaySettingsOutput::OutputType_FullscreenCurrentMode;
        o->width = kWidth;
        o->height = kHeight;
        o->window = std::make_unique<TQ::GPU::X11ViewOutputWindow>();
    }
    auto view = std::make_shared<TQDisplaySettingsOutput>();
    view->uniqueIdentifier = "1001";
    view->identifierKind = TQDisplaySettingsOutput::IdentifierKind_View;
    view->usage = TQDisplaySettingsOutput::Usage_View;
    view->enabled = true;
    // The same 820 x 620 that the controller is given in ResizeEditor below.
    view->width = 820;
    view->height = 620;
    manager.GetOutputEditor()->RegisterView(view);
    auto engineView = EngineAdapterMessageGlue::ToEngineOutput(*view);
    engineView->window = std::make_unique<TQ::GPU::X11ViewOutputWindow>();
    settings->outputs.push_back(engineView);
    manager.GetOutputEditor()->SetCurrentOutputGroup(group->GetId());

    TQSourcePool pool;
    EngineAdapter engine(nullptr, manager, &pool);
    // With the timer off, the frames come from the run() calls below, so one call can be timed as
    // one frame.
    engine.SetTimerEnabled(false);
    engine.SetRendererFactory(
        [](const boost::intrusive_ptr<TQ::GPU::GPULayout>& l,
           const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& s, TQ::GPU::ZEL_GPU_DESC_RENDERER& d,
           boost::intrusive_ptr<TQ::GPU::Renderer>& r, std::string*)
        {
            boost::intrusive_ptr<TQ::GPU::X11OGLRenderer> renderer(
                new TQ::GPU::X11OGLRenderer(TQ::GPU::SZELGPUAPI_OPENGL, nullptr));
            // The caller's pointer is set only on success. On a negative result it is left alone,
            // and the local pointer frees the renderer.
            const int result = renderer->Create(d, l, s);
            if (result >= 0)
                r = renderer;
            return result;
        });
    if (engine.Start(layout, settings, EENGINEADAPTERMODE_PERFORMANCE) < 0)
    {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    ::TQSelectionController selection;
    selection.Init(nullptr, nullptr, nullptr, &manager);
    EngineAdapterMessageGlue glue(manager, &pool, engine);
    glue.Init();
    glue.SetSelectionController(selection);
    TQUndoService::Instance()->SetOutputManager(&manager);
    TQOutputEditorController controller;
    controller.Init(nullptr, &manager, &selection);
    controller.ResizeEditor(820, 620);

    // Turns a point of the group into editor pixels and calls the controller's handler directly,
    // without Qt's event queue, so the handler's work falls inside the timed span. The second
    // button argument is the state after the event, hence no button at a release.
    auto mouse = [&](QEvent::Type type, const ::GPU::Vector2DF& p)
    {
        const QPointF at = controller.IdentityToEditor(p);
        QMouseEvent e(type, at, at, at, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        if (type == QEvent::MouseButtonPress)
            controller.MousePress(&e);
        else if (type == QEvent::MouseMove)
            controller.MouseMove(&e);
        else
            controller.MouseRelease(&e);
    };
    // Twenty frames that are not timed, so that first-use costs stay out of the first round.
    for (int i = 0; i < 20; ++i)
        engine.run();

    using Clock = std::chrono::steady_clock;
    std::vector<double> engineOnly, dragging;
    // A copy of the first grid's centre, taken before anything moves. The offsets of each drag are
    // measured from this fixed point.
    const ::GPU::Vector2DF grab(grids.front()->GetAABB().x, grids.front()->GetAABB().y);
    for (int round = 0; round < rounds; ++round)
    {
        auto t0 = Clock::now();
        for (int f = 0; f < frames; ++f)
            engine.run();
        // One value per round: the whole time divided by the number of frames. The median is later
        // taken over the rounds and not over single frames.
        engineOnly.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames);

        // A click selects the grid, the press starts its move; every frame moves it a little.
        mouse(QEvent::MouseButtonPress, grab);
        // Restarted after the press, so that selecting the grid is not counted as dragging.
        t0 = Clock::now();
        for (int f = 0; f < frames; ++f)
        {
            // An offset from the grab point, not a step from the last frame. It starts at 0, peaks
            // near 0.2 at frame 31 and repeats about every 126 frames, so the grid swings to and
            // fro without drifting away.
            const float dx = 0.2f * std::sin(float(f) * 0.05f);
            mouse(QEvent::MouseMove, ::GPU::Vector2DF(grab.x + dx, grab.y + 0.5f * dx));
            engine.run();
        }
        dragging.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames);
        // Printed before the release, while the grid is still displaced, to show that the drag
        // really took hold. At the default 200 frames the last pointer offset is about -0.10,
        // -0.05.
        if (round == 0)
            std::printf("the dragged grid's centre: %.3f, %.3f (grabbed at %.3f, %.3f); %zu selected\n",
                        grids.front()->GetAABB().x, grids.front()->GetAABB().y, grab.x, grab.y,
                        selection.GetSelectedVirtualScreenOutputsInfo().size());
        // Released where it was pressed, so the displacement of the whole gesture is zero and the
        // next round can grab at the same point.
        mouse(QEvent::MouseButtonRelease, grab);
        // Empties the undo stack so that later rounds do not carry the commands of earlier ones.
        TQUndoService::Instance()->clear();
    }
    const double e = median(engineOnly), d = median(dragging);
    std::printf("engine frame alone: %.3f ms (median of %d rounds of %d frames)\n", e, rounds, frames);
    std::printf("dragging a 31 x 31 grid, per frame: %.3f ms\n", d);
    std::printf("ratio drag / engine alone: %.2f\n", e > 0.0 ? d / e : 0.0);
    // The controller and the glue go first, while the engine that the glue refers to is still
    // running.
    controller.Destroy();
    glue.Destroy();
    engine.Stop();
    TQUndoService::DestroyInstance();
    return 0;
}
