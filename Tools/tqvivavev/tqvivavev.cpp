// tqvivavev [SECONDS] [--until-press]
//     the small mapping renderer on a live X display: a warped, textured grid drawn into a Qt
//     renderer widget and into a fullscreen output window on the last display, with the debug
//     overlays (frame times, memory, stopwatch ticks, variables, texture thumbnails) over the output
//     window. A mouse press in the widget pulls the warp towards the pressed point and turns the
//     widget's background green.
// After the first frame it reads back the centre pixel of both and prints them; it fails when either
// still shows the clear colour. SECONDS (default 0) keeps the windows up for screenshots. Once the
// widget is on screen it prints "widget at X Y W H" (screen coordinates), and again when it moves.
// With --until-press it waits up to SECONDS for a press, prints "press at X Y" and the widget's
// corner pixel after it, and keeps drawing until a line or the end of standard input (or SECONDS);
// without a press it fails.
#include "GPU/Renderer/Renderer.h"
#include "GPU/Service/GPUService.h"
#include "GPU/OpenGL/GLApi.h"
#include "VivAvev/Debug/DebugMonitors.h"
#include "VivAvev/DisplaySettingsOutputGenerator/DisplaySettingsOutputGenerator.h"
#include "VivAvev/DisplaySettingsOutputGenerator/QtRendererWidget.h"
#include "VivAvev/Fonts/FontBMFont.h"
#include "VivAvev/Meshes/Meshes.h"
#include "VivAvev/Shaders/ShaderProgramPool.h"
#include "VivAvev/Textures/TexturePool.h"
#include "VivAvev/VivAvevRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <thread>

using namespace TQ::GPU;

namespace
{

// A picture worth warping: coloured quadrants, a grid of lines and a name.
QImage makePicture()
{
    QImage image(512, 384, QImage::Format_ARGB32);
    QPainter p(&image);
    const QColor colours[4] = {QColor(220, 60, 60), QColor(60, 170, 80), QColor(60, 90, 220),
                               QColor(230, 200, 60)};
    for (int i = 0; i < 4; ++i)
        p.fillRect((i % 2) * 256, (i / 2) * 192, 256, 192, colours[i]);
    p.setPen(QPen(Qt::white, 3));
    for (int x = 0; x <= 512; x += 64)
        p.drawLine(x, 0, x, 384);
    for (int y = 0; y <= 384; y += 64)
        p.drawLine(0, y, 512, y);
    QFont font = p.font();
    font.setPixelSize(48);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 512, 384), Qt::AlignCenter, QStringLiteral("TESSAPLANAR"));
    return image;
}

// The grid's vertices at time t: clip-space positions bent by two sine waves.
void warp(std::vector<VivAvev::VERTEX_3P4C2T2T>& v, int columns, int rows, float t)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const float s = float(c) / float(columns - 1), u = float(r) / float(rows - 1);
            VivAvev::VERTEX_3P4C2T2T& p = v[size_t(r * columns + c)];
            const float x = -0.8f + 1.6f * s, y = -0.8f + 1.6f * u;
            p.x = x + 0.08f * std::sin(3.14159f * (y + t));
            p.y = y + 0.06f * std::sin(3.14159f * (x * 1.5f + t));
            p.z = 0;
            p.r = p.g = p.b = p.a = 1;
            p.u = p.u2 = s;
            p.v = p.v2 = 1 - u; // v = 1 along the bottom, as the quad has it
        }
}

// Pulls the grid towards a point of clip space, more the nearer a vertex is.
void pull(std::vector<VivAvev::VERTEX_3P4C2T2T>& v, float px, float py)
{
    for (auto& p : v)
    {
        const float dx = px - p.x, dy = py - p.y;
        const float weight = 0.5f * std::exp(-4.0f * (dx * dx + dy * dy));
        p.x += weight * dx;
        p.y += weight * dy;
    }
}

std::array<int, 3> pixel(int x, int y)
{
    unsigned char px[4] = {};
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl::ReadBuffer(GL_BACK);
    gl::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

// The demo's editor view: it keeps the last press, in widget pixels.
class PressView : public VivAvev::QtRendererWidget
{
public:
    bool pressed = false;
    QPoint at;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        pressed = true;
        at = event->pos();
        std::printf("press at %d %d\n", at.x(), at.y());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int seconds = 0;
    bool untilPress = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::string(argv[i]) == "--until-press")
            untilPress = true;
        else
            seconds = std::atoi(argv[i]);
    }

    PressView widget;
    widget.setWindowTitle(QStringLiteral("tqvivavev: renderer widget"));
    widget.resize(640, 480);
    widget.move(40, 40);
    widget.show();
    for (int i = 0; i < 20; ++i)
    {
        app.processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    GPUService service;
    bool a = false, b = false, c = false;
    boost::intrusive_ptr<GPULayout> layout;
    if (service.Init(a, b, c) < 0 || service.CreateGPULayout(layout) < 0 || layout->adapters.empty() ||
        layout->adapters[0]->outputs.empty())
    {
        std::fprintf(stderr, "tqvivavev: no display\n");
        return 1;
    }
    boost::intrusive_ptr<DisplaySettings> settings(new DisplaySettings(SZELGPUAPI_OPENGL));
    settings->ResyncWithGPULayout(layout);
    // The last display gets a fullscreen output window (with several displays the widget on the
    // first stays in sight); the other displays stay off.
    boost::intrusive_ptr<DisplaySettingsOutput> fullscreen = settings->outputs.back();
    fullscreen->enabled = 1;
    fullscreen->outputType = DisplaySettingsOutput::OutputType_FullscreenCurrentMode;
    ZEL_OUTPUTWINDOW_PROPS props;
    props.showCursor = 0;
    GPUAdapterOutput* display =
        DisplaySettings::GetCorrespondingGPUAdapterOutput(layout, fullscreen, nullptr, nullptr);
    if (!display || fullscreen->window->CreateWindow_From_GPUAdapterOutput(fullscreen, *display, props) < 0)
    {
        std::fprintf(stderr, "tqvivavev: cannot open the output window\n");
        return 1;
    }
    boost::intrusive_ptr<DisplaySettingsOutput> view =
        VivAvev::DisplaySettingsOutputGenerator::GenerateDisplaySettingsFromQWidget(widget);
    settings->outputs.push_back(view);

    ZEL_GPU_DESC_RENDERER description;
    boost::intrusive_ptr<Renderer> renderer;
    std::string error;
    if (service.CreateRenderer(layout, settings, description, renderer, &error) < 0)
    {
        std::fprintf(stderr, "tqvivavev: %s\n", error.c_str());
        return 1;
    }
    VivAvev::VivAvevRenderer small;
    if (small.Init(renderer) < 0)
    {
        std::fprintf(stderr, "tqvivavev: the small renderer cannot start\n");
        return 1;
    }
    small.EnableDebugTools(true);

    QImage picture = makePicture();
    ZEL_GPU_DESC_TEXTURE td;
    Texture2D* texture = nullptr;
    if (small.texturePool->CreateTexture2DFromQPixMap(td, picture, &texture) < 0)
        return 1;
    const int columns = 9, rows = 7;
    VivAvev::MeshGrid grid;
    if (grid.Create(renderer, VivAvev::Vector2DI(columns, rows), true) < 0)
        return 1;
    std::vector<VivAvev::VERTEX_3P4C2T2T> vertices(columns * rows);
    VivAvev::DefaultShaderProgram* textured =
        small.shaderPool->GetWrapper(VivAvev::ShaderProgramPool::Slot_TexturedTexcoParams);
    VivAvev::FontBMFont* font = small.fontPool->font.get();
    if (!textured || !font)
        return 1;
    textured->texcoords->SetMatrix(Matrix4x4());

    QElapsedTimer clock;
    clock.start();
    int result = 0;
    bool checked = false;
    int frame = 0;
    bool pressShown = false;
    QPoint shownAt(-100000, -100000);
    const qint64 endAt = qint64(seconds) * 1000;
    do
    {
        const float t = float(clock.elapsed()) / 1000.0f;
        app.processEvents();
        // Where the widget is, and again whenever it moves: a loaded machine's window manager may
        // frame the window after the first frames.
        const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
        if (++frame >= 10 && origin != shownAt)
        {
            std::printf("widget at %d %d %d %d\n", origin.x(), origin.y(), widget.width(), widget.height());
            std::fflush(stdout);
            shownAt = origin;
        }
        const bool pressedNow = widget.pressed;
        renderer->BeginFrame();
        small.BeginVivAvevFrame();
        small.perfMonitor->StartTick("grid");
        warp(vertices, columns, rows, t);
        if (pressedNow && widget.width() > 0 && widget.height() > 0)
            pull(vertices, 2.0f * float(widget.at.x()) / float(widget.width()) - 1.0f,
                 1.0f - 2.0f * float(widget.at.y()) / float(widget.height()));
        grid.UpdateVertexBuffer(vertices);
        small.textureMonitor->MonitorTexture(texture, "picture 512 x 384");
        for (const auto& output : {fullscreen, view})
        {
            SwapChain* chain = renderer->GetSwapChain(*output->uniqueIdentifier);
            if (!chain)
                continue;
            renderer->SetRenderTarget(chain);
            renderer->SetViewport({0, 0, chain->width, chain->height});
            const bool green = output == view && pressedNow;
            renderer->Clear(CLEAR_COLOR | CLEAR_DEPTH,
                            green ? Vector4DF(0.1f, 0.45f, 0.15f, 1) : Vector4DF(0.05f, 0.05f, 0.12f, 1),
                            1.0f);
            renderer->SetBlendState(renderer->blendPool->entries[0]);
            renderer->SetShaderProgram(textured->program);
            renderer->SetResource(textured->texture0, texture);
            renderer->SetSamplerState(textured->texture0, renderer->samplerPool->entries[1]);
            renderer->ApplyShaderParameters();
            grid.Render(renderer);
            if (output == view)
            {
                font->Write(10, float(chain->height - 20), 0, 0, VivAvev::FontBMFont::Align_Left,
                            "Qt renderer widget %d x %d, grid %d x %d", chain->width, chain->height, columns,
                            rows);
                if (pressedNow)
                    font->Write(10, 12, 0, 0, VivAvev::FontBMFont::Align_Left, "pressed at %d, %d",
                                widget.at.x(), widget.at.y());
                if (pressedNow && !pressShown)
                {
                    const auto px = pixel(4, 4);
                    std::printf("widget corner after press %d %d %d\n", px[0], px[1], px[2]);
                    std::fflush(stdout);
                    pressShown = true;
                }
            }
            if (!checked)
            {
                // The corner shows the clear colour, the centre the picture: both or the drawing failed.
                const auto px = pixel(chain->width / 2, chain->height / 2);
                const auto corner = pixel(4, 4);
                const bool cleared = corner[0] == 13 && corner[1] == 13 && corner[2] == 31;
                const bool drawn = cleared && !(px[0] == 13 && px[1] == 13 && px[2] == 31);
                std::printf("%s centre %d %d %d corner %d %d %d%s\n", output == view ? "widget" : "output",
                            px[0], px[1], px[2], corner[0], corner[1], corner[2],
                            drawn ? "" : " (nothing drawn)");
                if (!drawn)
                    result = 1;
            }
            chain->Release();
        }
        small.perfMonitor->StopTick("grid");
        small.perfMonitor->MonitorVariable("warp time", t);
        small.EndVivAvevFrame();
        renderer->UnBindRenderTargets();
        renderer->EndFrame();
        renderer->Present();
        checked = true;
        // After the press the picture stays up until standard input has something to say (a line
        // or its end), so that whoever drives the demo can look at it first.
        if (untilPress && pressShown)
        {
            pollfd in{0, POLLIN, 0};
            if (poll(&in, 1, 0) > 0)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (clock.elapsed() < endAt);

    if (untilPress && !pressShown)
    {
        std::printf("no press arrived in %d s\n", seconds);
        result = 1;
    }
    std::fflush(stdout);
    texture->Release();
    grid.Destroy();
    small.Destroy();
    renderer->Shutdown();
    return result;
}
