// The two editor views drawn by the engine into real X windows of a private X server, read back
// from the windows as a person would see them.

#include "../Engine/EngineTestSupport.h"

#include "Model/TQOutput.h"
#include "Model/TQOutputEditor.h"
#include "Model/TQSamplingEditor.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"

#include "EngineAdapterMessageGlue.h"
#include "Graph/GraphOutputEditorElement.h"
#include "Graph/GraphSamplingEditorElement.h"
#include "GraphData/GraphOutputEditorData.h"
#include "GraphData/GraphSamplingEditorData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "TQSelectionController.h"
#include "Testing/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <list>
#include <tuple>

namespace TQ::EngineTesting
{
namespace
{

// The output editor's view and the sampling editor's view, side by side on a 1024 x 400 screen.
constexpr int kOutW = 400, kOutH = 300;
constexpr int kSamW = 320, kSamH = 240;

class OneScreenSelected : public TQSelectionController
{
public:
    std::vector<Item> GetSelectedVirtualScreenOutputs() const override { return outputs; }
    std::vector<Item> GetSelectedVirtualScreenSampling() const override { return samplings; }
    std::vector<Item> outputs, samplings;
};

using Rgb = std::array<int, 3>;

class EditorViewTest : public EngineFixture
{
protected:
    static void SetUpTestSuite()
    {
        server_ = new XvfbServer({"1024x400x24"});
        if (!server_->Ok())
            return;
        setenv("DISPLAY", server_->Name().c_str(), 1);
        // Window surfaces on the private server's windows. The backend is settled by the first
        // context, so the engine fixture's offscreen choice comes too late to change it.
        PlatformGL::SetBackend(PlatformGL::Backend::X11);
        std::string error;
        if (!PlatformGL::GLContext::Create(16, 16, nullptr, 0, &error))
            return;
        display_ = XOpenDisplay(server_->Name().c_str());
    }
    static void TearDownTestSuite()
    {
        if (display_)
            XCloseDisplay(display_);
        display_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        if (!display_ || PlatformGL::GetBackend() == PlatformGL::Backend::Surfaceless)
            GTEST_SKIP() << "no private X server";
        EngineFixture::SetUp();
        outputWindow = makeWindow(10, 40, kOutW, kOutH);
        samplingWindow = makeWindow(kOutW + 40, 40, kSamW, kSamH);
        registerView(*mapping.manager->GetOutputEditor(), outputWindow, kOutW, kOutH);
        registerView(*mapping.manager->GetSamplingEditor(), samplingWindow, kSamW, kSamH);
        mapping.manager->GetOutputEditor()->SetCurrentOutputGroup(group->GetId());
    }
    void TearDown() override
    {
        if (!display_)
            return;
        glue.reset();
        EngineFixture::TearDown();
        for (Window w : {outputWindow, samplingWindow})
            if (w)
                XDestroyWindow(display_, w);
        XSync(display_, False);
    }

    Window makeWindow(int x, int y, int w, int h)
    {
        XSetWindowAttributes a{};
        a.background_pixel = 0;
        a.override_redirect = True; // placed where asked, with or without a window manager
        const Window window =
            XCreateWindow(display_, DefaultRootWindow(display_), x, y, unsigned(w), unsigned(h), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
        XMapWindow(display_, window);
        XSync(display_, False);
        return window;
    }

    // The editor's view as the program registers it, and its engine output in the settings the
    // engine starts with.
    void registerView(TQEditor& editor, Window window, int w, int h)
    {
        auto view = std::make_shared<TQDisplaySettingsOutput>();
        view->uniqueIdentifier = std::to_string(window);
        view->identifierKind = TQDisplaySettingsOutput::IdentifierKind_View;
        view->usage = TQDisplaySettingsOutput::Usage_View;
        view->enabled = true;
        view->width = w;
        view->height = h;
        editor.RegisterView(view);
        settings->outputs.push_back(EngineAdapterMessageGlue::ToEngineOutput(*view));
    }

    // One screen over the middle half of the canvas, taking the middle half of the quadrant
    // picture; its sampling side selected and current in the sampling editor, its output side
    // selected when asked.
    void OneScreen(bool outputSelected)
    {
        LoadQuadrantPicture();
        mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
        ASSERT_EQ(1u, group->GetVirtualScreenOutputs().size());
        ASSERT_EQ(1u, group->GetVirtualScreenSamplings().size());
        const uint32_t outputId = group->GetVirtualScreenOutputs().begin()->first;
        samplingId = group->GetVirtualScreenSamplings().begin()->first;
        group->GetVirtualScreenSamplings().begin()->second->Resize(::GPU::Rectangle(0.0f, 0.0f, 0.5f, 0.5f),
                                                                   false);
        if (outputSelected)
            selection.outputs = {{group->GetId(), outputId}};
        selection.samplings = {{group->GetId(), samplingId}};
        MakeEngine();
        engine->SetSelectionController(selection);
        // The document's changes reach the engine as messages, as in the program.
        glue = std::make_unique<EngineAdapterMessageGlue>(*mapping.manager, &pool, *engine);
        glue->Init();
        glue->SetSelectionController(selection);
        mapping.manager->GetSamplingEditor()->SetCurrentVirtualScreenSampling(group->GetId(), samplingId,
                                                                              false);
    }

    void Frames(int n = 2)
    {
        for (int i = 0; i < n; ++i)
            engine->run();
        XSync(display_, False);
    }

    // What the window shows at (x, y), from its top-left corner.
    Rgb WindowPixel(Window w, int x, int y)
    {
        XImage* image = XGetImage(display_, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return {-1, -1, -1};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
    }
    // The whole window's w x h pixels, row by row from the top.
    std::vector<Rgb> WindowPicture(Window window, int w, int h)
    {
        std::vector<Rgb> out;
        XImage* image = XGetImage(display_, window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!image)
            return out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const unsigned long p = XGetPixel(image, x, y);
                out.push_back({int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)});
            }
        XDestroyImage(image);
        return out;
    }
    // Every pixel of the window's rectangle (x, y, w, h).
    std::vector<Rgb> WindowArea(Window window, int x, int y, int w, int h)
    {
        std::vector<Rgb> out;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                out.push_back(WindowPixel(window, x + i, y + j));
        return out;
    }
    static int LargestDifference(const std::vector<Rgb>& a, const std::vector<Rgb>& b)
    {
        int d = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(a[i][c] - b[i][c]));
        return d;
    }
    void Screenshot(const std::string& name)
    {
        const std::string file = std::string(MRV_BINARY_DIR) + "/" + name;
        const std::string command = "import -display " + server_->Name() + " -window root " + file;
        EXPECT_EQ(0, std::system(command.c_str()));
    }

    static inline XvfbServer* server_ = nullptr;
    static inline Display* display_ = nullptr;
    Window outputWindow = 0, samplingWindow = 0;
    OneScreenSelected selection;
    uint32_t samplingId = 0;
    std::unique_ptr<EngineAdapterMessageGlue> glue;
};

MATCHER_P3(Near, r, g, b, "")
{
    return std::abs(arg[0] - r) <= 10 && std::abs(arg[1] - g) <= 10 && std::abs(arg[2] - b) <= 10;
}

// The view's clear colour (0.2, 58/255, 67/255).
const Rgb kClear{51, 58, 67};

// Where a canvas of aspect w:h sits in a view: fitted into the view less 10 pixels on every side,
// centred. Canvas point (u, v) in -1..1 (y up) to view pixels (y down).
struct CanvasPlacement
{
    CanvasPlacement(int viewW, int viewH, double w, double h)
    {
        const double roomW = viewW - 20.0, roomH = viewH - 20.0;
        const double scale = std::min(roomW / w, roomH / h);
        width = w * scale;
        height = h * scale;
        left = (viewW - width) / 2.0;
        top = (viewH - height) / 2.0;
    }
    int X(double u) const { return int(std::lround(left + (u + 1.0) / 2.0 * width)); }
    int Y(double v) const { return int(std::lround(top + (1.0 - v) / 2.0 * height)); }
    double left, top, width, height;
};

TEST_F(EditorViewTest, OutputEditorShowsTheCanvasInsideItsMarginWithTheSelectionHandles)
{
    OneScreen(false);
    ASSERT_EQ(0, Start(EENGINEADAPTERMODE_PREVIEW));
    ASSERT_EQ(EngineAdapter::State_Running, engine->GetState());
    Graph* graph = engine->GetGraph();
    ASSERT_NE(nullptr, graph->GetOutputEditorElement());
    ASSERT_TRUE(graph->GetOutputEditorElement()->IsTerminal()) << "the view's window has a swap chain";
    Frames();

    const CanvasPlacement c(kOutW, kOutH, kWidth, kHeight);
    // The margin keeps the view's colour; the canvas is black where no screen covers it.
    for (auto [x, y] :
         {std::pair{4, 4}, {kOutW / 2, 4}, {kOutW / 2, kOutH - 5}, {4, kOutH / 2}, {kOutW - 5, kOutH / 2}})
        EXPECT_THAT(WindowPixel(outputWindow, x, y), Near(kClear[0], kClear[1], kClear[2])) << x << "," << y;
    EXPECT_THAT(WindowPixel(outputWindow, c.X(-0.8), c.Y(-0.8)), Near(0, 0, 0));
    EXPECT_THAT(WindowPixel(outputWindow, c.X(0.8), c.Y(0.8)), Near(0, 0, 0));
    // The screen over the middle half shows the picture upright.
    EXPECT_THAT(WindowPixel(outputWindow, c.X(-0.25), c.Y(0.3)), Near(255, 0, 0));
    EXPECT_THAT(WindowPixel(outputWindow, c.X(0.25), c.Y(0.3)), Near(0, 255, 0));
    EXPECT_THAT(WindowPixel(outputWindow, c.X(-0.25), c.Y(-0.3)), Near(0, 0, 255));
    EXPECT_THAT(WindowPixel(outputWindow, c.X(0.25), c.Y(-0.3)), Near(255, 255, 255));

    // A selection box around the screen: its nine handles appear at the box's corners, edge
    // middles and 15 pixels above the top edge; 12 pixels further out nothing changed.
    auto area = [&](int x, int y, int r)
    { return WindowArea(outputWindow, x - r, y - r, 2 * r + 1, 2 * r + 1); };
    struct Point
    {
        int x, y, awayX, awayY;
    };
    const int top = c.Y(0.5);
    const std::vector<Point> handles = {{c.X(-0.5), c.Y(-0.5), -12, 12}, {c.X(0.5), c.Y(-0.5), 12, 12},
                                        {c.X(0.5), top, 12, -12},        {c.X(-0.5), top, -12, -12},
                                        {c.X(0.5), c.Y(0.0), 12, 0},     {c.X(0.0), top - 15, 0, -12},
                                        {c.X(-0.5), c.Y(0.0), -12, 0},   {c.X(0.0), c.Y(-0.5), 0, 12}};
    std::vector<std::vector<Rgb>> before, beforeAway;
    for (const Point& p : handles)
    {
        before.push_back(area(p.x, p.y, 2));
        beforeAway.push_back(area(p.x + p.awayX, p.y + p.awayY, 1));
    }
    SRubberBand box;
    box.active = true;
    box.centre = ::GPU::Vector2DF(0.0f, 0.0f);
    box.halfSize = ::GPU::Vector2DF(0.5f, 0.5f);
    box.angle = 0.0f;
    box.activeHandle = -1;
    mapping.manager->GetOutputEditor()->SetSelectionAABB(box, true);
    Frames();
    for (size_t i = 0; i < handles.size(); ++i)
    {
        const Point& p = handles[i];
        EXPECT_GT(LargestDifference(before[i], area(p.x, p.y, 2)), 60)
            << "handle " << i << " at " << p.x << "," << p.y;
        EXPECT_LT(LargestDifference(beforeAway[i], area(p.x + p.awayX, p.y + p.awayY, 1)), 12)
            << "beside handle " << i;
    }
    ASSERT_TRUE(engine->GetGraphData()->GetOutputEditorData()->GetSelectionBox().active);
    Screenshot("editorview-output.png");

    // Multisampled: drawn into a target of the view's size, resolved and shown the same way.
    engine->GetGraphData()->SetMultiSampled(true);
    GraphOutputEditorData* d = engine->GetGraphData()->GetOutputEditorData();
    ASSERT_NE(nullptr, d->GetMultiSampledTarget());
    EXPECT_EQ(uint32_t(kOutW), d->GetMultiSampledTarget()->GetDescriptor().Width);
    Frames();
    EXPECT_NE(nullptr, d->GetMultiSampledTarget()) << "the resolve worked";
    EXPECT_THAT(WindowPixel(outputWindow, 4, 4), Near(kClear[0], kClear[1], kClear[2]));
    EXPECT_THAT(WindowPixel(outputWindow, c.X(-0.25), c.Y(0.3)), Near(255, 0, 0));
    EXPECT_THAT(WindowPixel(outputWindow, c.X(0.25), c.Y(-0.3)), Near(255, 255, 255));
}

// An editor's view that has no size yet (a window not laid out) gets a 1 x 1 swap chain and is not
// drawn; once the view gets its size the swap chain takes it and the next frames draw the view.
TEST_F(EditorViewTest, AViewOfNoSizeIsNotDrawnUntilItGetsOne)
{
    OneScreen(false);
    TQEditor& editor = *mapping.manager->GetOutputEditor();
    boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput> view;
    for (auto& o : settings->outputs)
        if (auto* v = dynamic_cast<TQ::GPU::DispSet_UniqueIdentifier_GUIX11*>(o->uniqueIdentifier.get()))
            if (v->view == outputWindow)
                view = o;
    ASSERT_TRUE(view) << "the output editor's view in the engine's settings";
    view->width = 0;
    ASSERT_EQ(0, Start(EENGINEADAPTERMODE_PREVIEW));
    const auto& renderer = engine->GetRenderer();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(-10, renderer->IsSwapchainReadyForDrawing(*view));
    TQ::GPU::SwapChain* chain = renderer->GetSwapChain(*view->uniqueIdentifier);
    ASSERT_NE(nullptr, chain);
    EXPECT_EQ(1, chain->width);
    EXPECT_EQ(1, chain->height);
    EXPECT_FALSE(engine->GetGraph()->GetOutputEditorElement()->IsTerminal()) << "not drawn without a size";
    // Nothing is presented into the window either: it keeps what it shows.
    GC gc = XCreateGC(display_, outputWindow, 0, nullptr);
    XSetForeground(display_, gc, 0xff2080);
    XFillRectangle(display_, outputWindow, gc, 0, 0, kOutW, kOutH);
    XFreeGC(display_, gc);
    XSync(display_, False);
    Frames();
    EXPECT_THAT(WindowPixel(outputWindow, 4, 4), Near(255, 32, 128))
        << "not the view's margin, nor any picture";

    editor.ResizeView(kOutW, kOutH);
    Frames();
    EXPECT_EQ(0, renderer->IsSwapchainReadyForDrawing(*view));
    EXPECT_EQ(kOutW, chain->width);
    EXPECT_EQ(kOutH, chain->height);
    EXPECT_TRUE(engine->GetGraph()->GetOutputEditorElement()->IsTerminal());
    Frames();
    EXPECT_THAT(WindowPixel(outputWindow, 4, 4), Near(kClear[0], kClear[1], kClear[2])) << "the margin drawn";
    chain->Release();
}

TEST_F(EditorViewTest, SamplingEditorDimsThePictureAroundTheScreenAndShowsTheCropImageWithoutOne)
{
    OneScreen(true);
    ASSERT_EQ(0, Start(EENGINEADAPTERMODE_PREVIEW));
    GraphData* d = engine->GetGraphData();
    ASSERT_TRUE(d->cropMode) << "crop mode is the sampling editor's default";
    ASSERT_NE(nullptr, d->GetSamplingEditorData()->GetCurrentScreen());
    Frames();

    // In crop mode the picture is laid out at the group's size.
    const CanvasPlacement c(kSamW, kSamH, kWidth, kHeight);
    EXPECT_THAT(WindowPixel(samplingWindow, 3, 3), Near(kClear[0], kClear[1], kClear[2]));
    // Outside the screen's part the picture is dimmed: 0.2 of it, then a fifth of it blended over.
    const int dim = int(std::lround(0.2 * 255 + 0.8 * 0.2 * 255));
    EXPECT_THAT(WindowPixel(samplingWindow, c.X(-0.8), c.Y(0.8)), Near(dim, 0, 0));
    EXPECT_THAT(WindowPixel(samplingWindow, c.X(0.8), c.Y(-0.8)), Near(dim, dim, dim));
    // The selected screen's own part is at full brightness.
    EXPECT_THAT(WindowPixel(samplingWindow, c.X(-0.25), c.Y(0.3)), Near(255, 0, 0));
    EXPECT_THAT(WindowPixel(samplingWindow, c.X(0.25), c.Y(-0.3)), Near(255, 255, 255));
    Screenshot("editorview-sampling.png");

    // No current screen: the crop-mode image at its own size in the middle of the view.
    mapping.manager->GetSamplingEditor()->SetCurrentVirtualScreenSampling(kNoId, kNoId, false);
    Frames();
    EXPECT_EQ(nullptr, d->GetSamplingEditorData()->GetCurrentScreen());
    EXPECT_EQ(nullptr, d->GetSamplingEditorData()->GetPreviousScreen()) << "no group: both screens go";
    ASSERT_NE(nullptr, d->cropModeTexture);
    const int iw = int(d->cropModeTexture->GetDescriptor().Width);
    const Rgb inside = WindowPixel(samplingWindow, kSamW / 2 - iw / 2 + 8, kSamH / 2 - 14);
    EXPECT_GT(inside[2], kClear[2] + 30) << "the image's blue panel";
    EXPECT_THAT(WindowPixel(samplingWindow, kSamW / 2 - iw / 2 - 8, kSamH / 2),
                Near(kClear[0], kClear[1], kClear[2]))
        << "beside the image";
    EXPECT_THAT(WindowPixel(samplingWindow, c.X(-0.8), c.Y(0.8)), Near(kClear[0], kClear[1], kClear[2]))
        << "no picture without a screen";
}

TEST_F(EditorViewTest, DisplayOutputWindowShowsTheGroupPicture)
{
    // The display's output drawn into a window of the private server in place of a fullscreen one.
    const Window display = makeWindow(900, 300, kWidth, kHeight);
    for (auto& o : settings->outputs)
        if (o->outputType != TQ::GPU::DisplaySettingsOutput::OutputType_View)
            static_cast<TQ::GPU::X11ViewOutputWindow*>(o->window.get())->SetNativeWindow(display);
    OneScreen(false);
    ASSERT_EQ(0, Start(EENGINEADAPTERMODE_PERFORMANCE));
    Frames();
    EXPECT_THAT(WindowPixel(display, 3 * kWidth / 8, 3 * kHeight / 8), Near(255, 0, 0));
    EXPECT_THAT(WindowPixel(display, 5 * kWidth / 8, 5 * kHeight / 8), Near(255, 255, 255));
    EXPECT_THAT(WindowPixel(display, 2, 2), Near(0, 0, 0));
    XDestroyWindow(display_, display);
}

// A group of two displays side by side: its picture is one canvas twice as wide as a display, and
// each display shows its own half of it. The screen over the middle half of the canvas takes the
// middle half of the quadrant picture: its left half (red over blue) ends on the left display's
// right half, its right half (green over white) on the right display's left half.
TEST_F(EditorViewTest, EachDisplayOfAGroupShowsItsOwnCellOfTheGroupPicture)
{
    mapping.displays.AddDisplay(0, "8", L"Second", kWidth, kHeight);
    mapping.Detect();
    ASSERT_EQ(2u, mapping.manager->GetOutputGroups().size());
    std::vector<TQOutputGroup*> groups;
    for (const auto& [id, g] : mapping.manager->GetOutputGroups())
        groups.push_back(g);
    std::list<unsigned int> screens, outputs;
    mapping.manager->MergeGroups(groups[0]->GetId(), groups[1]->GetId(), screens, outputs);
    group = groups[1];
    ASSERT_EQ(2u, group->GetOutputCount());
    ASSERT_EQ(::GPU::Vector2DI(2, 1), group->GetScreenArrangement().size);
    ASSERT_EQ(::GPU::Vector2DI(2 * kWidth, kHeight), group->GetGroupResolution());
    LoadQuadrantPicture();
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);

    // The GPU layer's side: both displays, each drawn into a window of the private server.
    const std::string leftId =
        group->GetOutputs().at(group->GetScreenArrangement().ids[0])->GetUniqueIdentifier();
    const Window left = makeWindow(10, 300 - kHeight - 10, kWidth, kHeight),
                 right = makeWindow(20 + kWidth, 300 - kHeight - 10, kWidth, kHeight);
    MakeAdapterOutputs({{7u, kWidth, kHeight}, {8u, kWidth, kHeight}});
    ASSERT_EQ(2u, settings->outputs.size());
    for (auto& o : settings->outputs)
    {
        o->enabled = 1;
        o->outputType = TQ::GPU::DisplaySettingsOutput::OutputType_FullscreenCurrentMode;
        o->width = kWidth;
        o->height = kHeight;
        auto window = std::make_unique<TQ::GPU::X11ViewOutputWindow>();
        window->SetNativeWindow(o->uniqueIdentifier->SaveToString() == leftId ? left : right);
        o->window = std::move(window);
    }
    ASSERT_EQ(0, Start(EENGINEADAPTERMODE_PERFORMANCE));
    ASSERT_EQ(2u, engine->GetGraph()->GetOutputElements().size());
    Frames();
    EXPECT_THAT(WindowPixel(left, 3 * kWidth / 4, 3 * kHeight / 8), Near(255, 0, 0));
    EXPECT_THAT(WindowPixel(left, 3 * kWidth / 4, 5 * kHeight / 8), Near(0, 0, 255));
    EXPECT_THAT(WindowPixel(left, kWidth / 4, kHeight / 2), Near(0, 0, 0)) << "left of the screen";
    EXPECT_THAT(WindowPixel(right, kWidth / 4, 3 * kHeight / 8), Near(0, 255, 0));
    EXPECT_THAT(WindowPixel(right, kWidth / 4, 5 * kHeight / 8), Near(255, 255, 255));
    EXPECT_THAT(WindowPixel(right, 3 * kWidth / 4, kHeight / 2), Near(0, 0, 0)) << "right of the screen";
    Screenshot("editorview-two-displays.png");
    engine->Stop();
    XDestroyWindow(display_, left);
    XDestroyWindow(display_, right);
}

// A display whose size is its group's draws the group's screens straight onto itself: one clear a
// frame (none of the group's target) and no copy; the picture of a warped, masked, soft-edged
// surface over a rotated one is the picture of the group drawn with every vertex of its warp grid
// into the group's target and copied onto the display, as the engine drew before.
TEST_F(EditorViewTest, ADisplayDrawsItsGroupStraightOntoItselfWithTheSamePicture)
{
    constexpr int W = 320, H = 240;
    mapping.displays.AddDisplay(0, "9", L"Large", W, H);
    mapping.Detect();
    group = nullptr;
    for (const auto& [id, g] : mapping.manager->GetOutputGroups())
        for (const auto& [oid, o] : g->GetOutputs())
            if (o && o->GetUniqueIdentifier() == "9")
                group = g;
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(::GPU::Vector2DI(W, H), group->GetGroupResolution());

    // The picture: red along its columns, green along its rows, so that any texture coordinate
    // drawn differently shows. The mask: white in the middle, fading to black over its outer fifth
    // on every side (a soft edge).
    QImage ramps(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ramps.setPixel(x, y, qRgb(x, y, 128));
    TQImageSource* picture = LoadPicture(ramps, "ramps.png");
    ASSERT_NE(nullptr, picture);
    pool.SelectSource(picture->GetId());
    QImage soft(128, 128, QImage::Format_ARGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const double d = std::min({x, y, 127 - x, 127 - y}) / (0.2 * 127.0);
            const int level = int(std::lround(255.0 * std::min(1.0, d)));
            soft.setPixel(x, y, qRgb(level, level, level));
        }
    TQSourcePool masks;
    TQImageSource* mask = nullptr;
    {
        const std::string path = dir + "/soft.png";
        ASSERT_TRUE(soft.save(QString::fromStdString(path)));
        mask = masks.LoadSourceImage(std::wstring(path.begin(), path.end()));
    }
    ASSERT_NE(nullptr, mask);

    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_GRID);
    ASSERT_EQ(2u, group->GetVirtualScreenOutputs().size());
    TQVirtualScreenOutput* warped = nullptr;
    for (const auto& [id, s] : group->GetVirtualScreenOutputs())
        if (s->GetKind() == EVIRTSCREENTGEOMTYPE_GRID)
            warped = s;
        else
            s->Move(::GPU::Vector2DF(0.3f, 0.2f), false);
    ASSERT_NE(nullptr, warped);
    ASSERT_NE(nullptr, BendIntoDenseCurvedGrid(warped, 0.8f));
    warped->SetMaskSource(mask);
    warped->SetMaskEnabled(true);
    warped->SetVisible(true, false);

    // The GPU layer's side: the large display drawn into a window of the private server, the
    // fixture's small one switched off.
    const Window window = makeWindow(300, 10, W, H);
    MakeAdapterOutputs({{7u, kWidth, kHeight}, {9u, W, H}});
    for (auto& o : settings->outputs)
    {
        const bool large = o->uniqueIdentifier->SaveToString() == "9";
        o->enabled = large ? 1 : 0;
        o->outputType = TQ::GPU::DisplaySettingsOutput::OutputType_FullscreenCurrentMode;
        o->width = large ? W : kWidth;
        o->height = large ? H : kHeight;
        auto view = std::make_unique<TQ::GPU::X11ViewOutputWindow>();
        view->SetNativeWindow(large ? window : 0);
        o->window = std::move(view);
    }
    ASSERT_EQ(0, Start(EENGINEADAPTERMODE_PERFORMANCE));
    GraphData* data = engine->GetGraphData();
    auto frame = [&](bool asBefore)
    {
        data->thinOutputMeshes = data->drawOutputsDirectly = !asBefore;
        Frames();
        std::vector<std::string> calls = RecordedFrame();
        XSync(display_, False);
        return calls;
    };
    const std::vector<std::string> before = frame(true);
    const std::vector<Rgb> drawnBefore = WindowPicture(window, W, H);
    const std::vector<std::string> now = frame(false);
    const std::vector<Rgb> drawn = WindowPicture(window, W, H);
    auto count = [](const std::vector<std::string>& calls, const char* name)
    { return std::count(calls.begin(), calls.end(), std::string(name)); };
    EXPECT_EQ(2, count(before, "glClear")) << "the group's target, then the display";
    EXPECT_EQ(1, count(now, "glClear")) << "the display only";
    EXPECT_EQ(0, count(now, "glBlitFramebuffer"));
    auto draws = [&](const std::vector<std::string>& calls)
    { return count(calls, "glDrawRangeElements") + count(calls, "glDrawArrays"); };
    EXPECT_EQ(draws(before) - 1, draws(now)) << "no copy of the group's picture";
    GraphOutputGroupData* groupData = data->GetGroups().at(group->GetId());
    VivAvev::MeshWithVertices* thin = groupData->getVirtualScreenOutput(warped->GetId())->GetOutputDrawMesh();
    ASSERT_NE(nullptr, thin);
    EXPECT_LT(thin->TriangleCount() * 2,
              groupData->getVirtualScreenOutput(warped->GetId())->GetGridMesh()->TriangleCount())
        << "the warp grid thinned on the display";

    ASSERT_EQ(size_t(W * H), drawn.size());
    ASSERT_EQ(drawn.size(), drawnBefore.size());
    int largest = 0, covered = 0;
    double sum = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        covered += drawnBefore[i] != Rgb{0, 0, 0};
        for (int c = 0; c < 3; ++c)
        {
            const int d = std::abs(drawn[i][c] - drawnBefore[i][c]);
            largest = std::max(largest, d);
            sum += d;
        }
    }
    const double mean = sum / double(3 * drawn.size());
    RecordProperty("largest_channel_difference", largest);
    RecordProperty("mean_channel_difference_x1000", int(std::lround(mean * 1000)));
    std::printf("picture against the one drawn through the group's target with every vertex: largest "
                "channel difference %d, mean %.4f\n",
                largest, mean);
    EXPECT_GT(covered, W * H / 3) << "the surfaces cover much of the display";
    EXPECT_LE(largest, 6);
    EXPECT_LT(mean, 0.25);
    Screenshot("editorview-warped-masked.png");

    // A fade to black goes through the group's target (the display dims the copy), then the
    // display stays black with nothing drawn; the fade back ends on the display drawing the
    // group itself again.
    const Rgb middle = drawn[size_t(H / 2 * W + W / 2)];
    ASSERT_GT(middle[0] + middle[1] + middle[2], 150);
    data->SetFullScreenForceToBlack(true);
    const std::vector<std::string> fading = frame(false);
    EXPECT_EQ(2, count(fading, "glClear")) << "the fade dims a copy of the group's target";
    const Rgb dimmed = WindowPixel(window, W / 2, H / 2);
    EXPECT_LE(dimmed[0] + dimmed[1] + dimmed[2], middle[0] + middle[1] + middle[2]);
    data->ProcessFrame(1e6); // the fade's second has gone by
    const std::vector<std::string> black = frame(false);
    EXPECT_EQ(1, count(black, "glClear"));
    EXPECT_EQ(0, draws(black)) << "nothing drawn on a black display";
    EXPECT_THAT(WindowPixel(window, W / 2, H / 2), Near(0, 0, 0));
    data->SetFullScreenForceToBlack(false);
    EXPECT_EQ(2, count(frame(false), "glClear")) << "fading in from black";
    data->ProcessFrame(1e6);
    EXPECT_EQ(1, count(frame(false), "glClear"));
    EXPECT_EQ(drawn, WindowPicture(window, W, H));
    engine->Stop();
    XDestroyWindow(display_, window);
}

// A display whose swap chain is not its cell of the group's canvas (here half its size) shows a
// copy of the group's target, scaled to it.
TEST_F(EditorViewTest, ADisplayOfAnotherSizeShowsACopyOfTheGroupsTarget)
{
    const Window display = makeWindow(900, 300, kWidth, kHeight);
    for (auto& o : settings->outputs)
        if (o->outputType != TQ::GPU::DisplaySettingsOutput::OutputType_View)
        {
            static_cast<TQ::GPU::X11ViewOutputWindow*>(o->window.get())->SetNativeWindow(display);
            o->width = kWidth / 2;
            o->height = kHeight / 2;
        }
    OneScreen(false);
    ASSERT_EQ(0, Start(EENGINEADAPTERMODE_PERFORMANCE));
    Frames();
    const std::vector<std::string> calls = RecordedFrame();
    XSync(display_, False);
    EXPECT_EQ(2, std::count(calls.begin(), calls.end(), std::string("glClear")))
        << "the group's target, then the display";
    // The canvas over the swap chain's 32 x 24 pixels at the window's bottom left.
    const int w = kWidth / 2, h = kHeight / 2, top = kHeight - h;
    EXPECT_THAT(WindowPixel(display, 3 * w / 8, top + 3 * h / 8), Near(255, 0, 0));
    EXPECT_THAT(WindowPixel(display, 5 * w / 8, top + 5 * h / 8), Near(255, 255, 255));
    EXPECT_THAT(WindowPixel(display, 1, top + 1), Near(0, 0, 0));
    engine->Stop();
    XDestroyWindow(display_, display);
}

} // namespace
} // namespace TQ::EngineTesting
