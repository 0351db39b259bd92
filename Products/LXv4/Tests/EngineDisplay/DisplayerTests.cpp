#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Display/DisplayServices.h"
#include "FrameSharing/FrameSharing.h"
#include "FrameSharing/ZelSyphon.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPU/platform_specific/OGL/DisplayerImplOGL.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "System/DisplayProperties.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "Testing/TempHome.h"
#include "Testing/XvfbServer.h"

namespace
{
// The service as the program installs it, with the display output mode given by the test.
class TestDisplayers : public DisplayerServiceOGL
{
public:
    int mode = 0;

protected:
    int displayOutputMode() override { return mode; }
};

// Top rows red, bottom rows green, a blue square at the top left, a gradient in between: a picture
// whose orientation and every pixel can be checked.
uint32_t Pattern(int x, int y, int width, int height)
{
    if (x < width / 8 && y < height / 8)
        return 0xFF0000FFu;
    if (y < height / 4)
        return 0xFFFF0000u;
    if (y >= height * 3 / 4)
        return 0xFF00FF00u;
    return 0xFF000000u | static_cast<uint32_t>((x * 255) / width) << 8 |
           static_cast<uint32_t>((y * 255) / height);
}

std::string Tool()
{
    return std::string(MRV_BINARY_DIR) + "/Morvane/bin/framesharing";
}

// BGRA words of a PNG file, rows top first.
std::vector<uint32_t> ReadPng(const std::string& file, int expectedPixels)
{
    std::string raw = CaptureOutput("convert " + file + " -depth 8 bgra:-");
    std::vector<uint32_t> words(raw.size() / 4);
    std::memcpy(words.data(), raw.data(), words.size() * 4);
    if (static_cast<int>(words.size()) != expectedPixels)
        words.clear();
    return words;
}

// Zones 17 and 3 with pictures of their own sizes and colours.
struct TestZone
{
    uint32_t id;
    int width, height;
    GPU::Color colour;
    uint32_t word;
};
const TestZone kTestZones[] = {{17, 40, 30, GPU::Color(1, 0, 0, 1), 0xFFFF0000u},
                               {3, 24, 16, GPU::Color(0, 0, 1, 1), 0xFF0000FFu}};

// Draws each test zone's picture into a target of its own, listed in the engine's zone list, and
// keeps the picture as the engine reads it back, top row first (render targets are bottom up).
void DrawZonePictures(GPU::Renderer& renderer, RenderLayerListEngine& list,
                      std::vector<std::unique_ptr<GPU::RenderTarget2D>>& targets,
                      std::map<uint32_t, std::vector<uint32_t>>& readBacks)
{
    renderer.BeginFrame();
    for (const TestZone& zone : kTestZones)
    {
        targets.emplace_back(GPU::RenderTarget2D::Create(renderer, GPU::Vector2DI(zone.width, zone.height),
                                                         GPU::TCF_RGBA32, L"zone"));
        ASSERT_EQ(targets.back()->GetStatus(), 0);
        renderer.BeginScene(*targets.back());
        renderer.ClearColorBuffer(zone.colour);
        // A white bottom-left corner of a quarter of each side: a picture turned or flipped on the
        // way differs.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, zone.width / 4, zone.height / 4);
        renderer.ClearColorBuffer(GPU::Color(1, 1, 1, 1));
        glDisable(GL_SCISSOR_TEST);
        renderer.EndScene();
        readBacks[zone.id] = GPUTestSupport::ReadRenderTarget(renderer, targets.back().get());
        ASSERT_EQ(readBacks[zone.id].back() & 0xFFFFFFu, zone.word & 0xFFFFFFu) << "bottom right";
        ASSERT_EQ(readBacks[zone.id][static_cast<size_t>((zone.height - 1) * zone.width)], 0xFFFFFFFFu)
            << "bottom left";
        ASSERT_EQ(readBacks[zone.id].size(), static_cast<size_t>(zone.width * zone.height));
        auto* engineZone = new RenderZoneEngine(zone.id, GPU::Vector2DI(zone.width, zone.height));
        engineZone->targetB = targets.back().get();
        list.zones[zone.id] = engineZone;
    }
    renderer.EndFrame();
}

// This process's zone servers, sorted.
std::vector<std::string> ZoneServerNames(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& server : FrameSharing::ListServers())
        if (server.pid == getpid() && server.name.rfind(prefix, 0) == 0)
            found.push_back(server.name);
    std::sort(found.begin(), found.end());
    return found;
}

// Frames published so far on a zone server, read from the listing (which watches nothing).
uint64_t FramesPublished(const std::string& prefix, uint32_t zone)
{
    for (const auto& server : FrameSharing::ListServers())
        if (server.pid == getpid() && server.name == prefix + std::to_string(zone))
            return server.frameCounter;
    return 0;
}

void WaitForFrameAfter(FrameSharing::Client& client, uint64_t before)
{
    for (int wait = 0; wait < 200 && client.GetFrameCounter() == before; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Nobody reads the zones: nothing is drawn or published. A reader of zone 3 only: zone 3 is
// published, zone 17 still is not.
void ExpectOnlyWatchedZonesPublished(VirtualTessaplanarEditDisplayerOGL& displayer,
                                     RenderLayerListEngine& list, const std::string& prefix)
{
    EXPECT_FALSE(displayer.IsAvailable());
    EXPECT_EQ(displayer.Update(list, false), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(FramesPublished(prefix, 17), 0u) << "a zone nobody watches was published";
    EXPECT_EQ(FramesPublished(prefix, 3), 0u) << "a zone nobody watches was published";
    auto watching = FrameSharing::Client::Open(prefix + "3");
    ASSERT_NE(watching, nullptr);
    EXPECT_TRUE(displayer.IsAvailable());
    EXPECT_EQ(displayer.Update(list, false), 0);
    WaitForFrameAfter(*watching, 0);
    EXPECT_GT(watching->GetFrameCounter(), 0u);
    EXPECT_EQ(FramesPublished(prefix, 17), 0u) << "zone 17 has no reader";
}

// An update publishes zone 17 to its reader: the very pixels of the engine's read-back, or
// transparent black while blacked out.
void ExpectZone17Published(VirtualTessaplanarEditDisplayerOGL& displayer, RenderLayerListEngine& list,
                           FrameSharing::Client& reader, const std::vector<uint32_t>& readBack, bool blank)
{
    EXPECT_TRUE(displayer.IsAvailable());
    const uint64_t before = reader.GetFrameCounter();
    EXPECT_EQ(displayer.Update(list, blank), 0);
    // The server's copying thread publishes a moment after the read-back.
    WaitForFrameAfter(reader, before);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(reader.ReadFrame(pixels, width, height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    ASSERT_EQ(pixels.size(), readBack.size() * 4);
    size_t different = 0;
    for (size_t i = 0; i < readBack.size(); ++i)
    {
        uint32_t word;
        std::memcpy(&word, &pixels[i * 4], 4);
        different += word != (blank ? 0u : readBack[i]);
    }
    EXPECT_EQ(different, 0u) << blank;
}

// Another process lists both zone servers and reads each zone's picture: the very pixels of the
// engine's read-back.
void ExpectAnotherProcessReadsEachZone(VirtualTessaplanarEditDisplayerOGL& displayer,
                                       RenderLayerListEngine& list, const std::string& prefix,
                                       std::map<uint32_t, std::vector<uint32_t>>& readBacks)
{
    const std::string listed = CaptureOutput(Tool() + " list");
    for (const TestZone& zone : kTestZones)
        EXPECT_NE(listed.find("\"" + prefix + std::to_string(zone.id) + "\" app \"Morvane\" pid " +
                              std::to_string(getpid()) + " " + std::to_string(zone.width) + "x" +
                              std::to_string(zone.height)),
                  std::string::npos)
            << listed;
    auto other = FrameSharing::Client::Open(prefix + "3");
    ASSERT_NE(other, nullptr);
    const uint64_t otherBefore = other->GetFrameCounter();
    EXPECT_EQ(displayer.Update(list, false), 0);
    WaitForFrameAfter(*other, otherBefore);
    const std::string folder = MakeTemporaryFolder("displayers-zones");
    for (const TestZone& zone : kTestZones)
    {
        const std::string file = folder + "/zone" + std::to_string(zone.id) + ".png";
        ASSERT_EQ(
            RunCommand(Tool() + " grab " + prefix + std::to_string(zone.id) + " " + file + " > /dev/null"),
            0);
        const std::vector<uint32_t> grabbed = ReadPng(file, zone.width * zone.height);
        ASSERT_EQ(grabbed.size(), readBacks[zone.id].size()) << zone.id;
        size_t off = 0;
        for (size_t i = 0; i < grabbed.size(); ++i)
            off += grabbed[i] != readBacks[zone.id][i];
        EXPECT_EQ(off, 0u) << "zone " << zone.id << " differs from the engine's read-back";
    }
}

class DisplayersOnTwoScreens : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server_ = new XvfbServer({"1280x720x24", "640x480x24"});
        if (!server_->Ok())
            return;
        // OpenGL draws on the second screen: its windows belong to that screen's root.
        const char* display = std::getenv("DISPLAY");
        display_ = display ? display : "";
        setenv("DISPLAY", (server_->Name() + ".1").c_str(), 1);
        GPUTestSupport::UseTemporaryHome("displayers");
        GPUTestSupport::BootService(PlatformGL::Backend::X11);
    }
    // The GL layer goes with the server it drew on, and the display the process had comes back:
    // the next suite's windows are on another server.
    static void TearDownTestSuite()
    {
        if (server_->Ok())
        {
            EXPECT_TRUE(GPUTestSupport::ShutdownService()) << "a renderer outlived its test";
            if (display_.empty())
                unsetenv("DISPLAY");
            else
                setenv("DISPLAY", display_.c_str(), 1);
        }
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        if (!server_->Ok())
            GTEST_SKIP() << "Xvfb is not available";
    }

    static XvfbServer* server_;
    static inline std::string display_;
};
XvfbServer* DisplayersOnTwoScreens::server_ = nullptr;
} // namespace

TEST_F(DisplayersOnTwoScreens, FullscreenOutputOnTheSecondScreenShowsTheFrameAndPublishesIt)
{
    auto backend = PlatformDisplay::CreateX11Backend(server_->Name().c_str());
    ASSERT_TRUE(backend);
    std::vector<uint32_t> ids;
    ASSERT_TRUE(backend->ListDisplays(ids));
    ASSERT_EQ(ids.size(), 2u);
    PlatformDisplay::WindowRect rect;
    rect.top = 0;
    rect.bottom = 480;
    rect.right = 640;
    void* window = backend->NewWindow(ids[1], rect, true);
    ASSERT_NE(window, nullptr);

    DisplayProperties properties;
    properties.view = backend->ViewOfWindow(window);
    properties.width = 640;
    properties.height = 480;
    properties.inFullscreen = true;
    std::unique_ptr<GPU::Renderer> renderer(GPUTestSupport::CreateRenderer(properties, 640, 480));
    ASSERT_NE(renderer, nullptr);
    auto bitmap = GPUTestSupport::MakeBitmap(640, 480, [](int x, int y) { return Pattern(x, y, 640, 480); });
    renderer->BeginFrame();
    std::unique_ptr<GPU::BitmapTexture2D> frame(
        GPU::BitmapTexture2D::CreateFromBitmap(*renderer, *bitmap, 0));
    ASSERT_EQ(frame->GetStatus(), 0);
    const std::vector<uint32_t> readBack = GPUTestSupport::ReadTexels(*frame);
    renderer->EndFrame();

    // A composite as the engine draws it, into a target bottom up: red, with a white bottom-left
    // quarter (in GL's rows, the bottom of the picture); a picture turned over on the way differs.
    renderer->BeginFrame();
    std::unique_ptr<GPU::RenderTarget2D> composite(
        GPU::RenderTarget2D::Create(*renderer, GPU::Vector2DI(640, 480), GPU::TCF_RGBA32, L"composite"));
    ASSERT_EQ(composite->GetStatus(), 0);
    renderer->BeginScene(*composite);
    renderer->ClearColorBuffer(GPU::Color(1, 0, 0, 1));
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 160, 120);
    renderer->ClearColorBuffer(GPU::Color(1, 1, 1, 1));
    glDisable(GL_SCISSOR_TEST);
    renderer->EndScene();
    renderer->EndFrame();

    TestDisplayers displayers;
    ASSERT_TRUE(displayers.Init(*renderer));
    EXPECT_TRUE(displayers.IsFullscreen());
    EXPECT_FALSE(displayers.IsVirtualFullscreenAvailable()) << "nobody listens yet";
    const std::string shot = std::string(MRV_BINARY_DIR) + "/displayers-second-screen.png";
    auto screenshot = [&]
    {
        EXPECT_EQ(RunCommand("import -display " + server_->Name() + ".1 -window root " + shot), 0);
        return ReadPng(shot, 640 * 480);
    };
    const int points[][2] = {{5, 5}, {300, 20}, {100, 240}, {500, 300}, {639, 479}, {600, 470}};
    // The same picture whichever way the output goes to the screen: read straight into the
    // server's shared memory (a software rasteriser) or drawn into the window and swapped.
    for (const bool copied : {true, false})
    {
        SCOPED_TRACE(copied ? "presented by copy" : "drawn and swapped");
        GPU::RendererOGL::SetPresentByCopyAllowed(copied);
        std::vector<std::string> trace;
        GPU::Renderer::SetDrawTrace(&trace);
        ASSERT_EQ(displayers.UpdateFullscreen(frame.get()), 0);
        GPU::Renderer::SetDrawTrace(nullptr);
        const bool byCopy =
            std::any_of(trace.begin(), trace.end(),
                        [](const std::string& line) { return line.rfind("present by copy", 0) == 0; });
        EXPECT_EQ(byCopy, copied) << "Mesa's software rasteriser on Xvfb, which has shared memory";

        // What a person sees on the second screen.
        std::vector<uint32_t> screen = screenshot();
        ASSERT_FALSE(screen.empty());
        for (const auto& p : points)
            EXPECT_LE(
                GPUTestSupport::ChannelDistance(screen[p[1] * 640 + p[0]], Pattern(p[0], p[1], 640, 480), 3),
                1)
                << p[0] << "," << p[1];

        ASSERT_EQ(displayers.UpdateFullscreen(composite.get()), 0);
        screen = screenshot();
        ASSERT_FALSE(screen.empty());
        const int corners[][3] = {{5, 475, 0xFFFFFF},   {155, 365, 0xFFFFFF}, {5, 5, 0xFF0000},
                                  {635, 475, 0xFF0000}, {165, 470, 0xFF0000}, {100, 355, 0xFF0000}};
        for (const auto& c : corners)
            EXPECT_EQ(screen[c[1] * 640 + c[0]] & 0xFFFFFFu, static_cast<uint32_t>(c[2]))
                << c[0] << "," << c[1];

        // With no picture to show (nothing plays) the audience sees black, not the previews' grey.
        ASSERT_EQ(displayers.UpdateFullscreen(nullptr), 0);
        screen = screenshot();
        ASSERT_FALSE(screen.empty());
        for (const auto& p : points)
            EXPECT_EQ(screen[p[1] * 640 + p[0]] & 0xFFFFFFu, 0u) << p[0] << "," << p[1];
    }
    GPU::RendererOGL::SetPresentByCopyAllowed(true);

    // A second process reads the published program output: the very bytes of the read-back.
    // By the server's id: other processes of the user may publish a "Morvane output" too.
    auto* output = dynamic_cast<VirtualFullscreenDisplayerOGL*>(displayers.virtualFullscreen.get());
    ASSERT_NE(output, nullptr);
    char id[16];
    std::snprintf(id, sizeof id, "%08x", ZelSyphonGetServerId(output->GetServer()));
    std::string folder = MakeTemporaryFolder("displayers-grab");
    std::atomic<bool> done{false};
    int result = -1;
    std::thread grab(
        [&]
        {
            result = RunCommand(Tool() + " grab " + id + " " + folder + "/output.png");
            done = true;
        });
    int published = 0;
    for (int i = 0; i < 400 && !done; ++i)
    {
        if (displayers.IsVirtualFullscreenAvailable())
        {
            EXPECT_EQ(displayers.UpdateVirtualFullscreen(frame.get()), 0);
            ++published;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    grab.join();
    ASSERT_EQ(result, 0);
    EXPECT_GT(published, 0);
    std::vector<uint32_t> grabbed = ReadPng(folder + "/output.png", 640 * 480);
    ASSERT_EQ(grabbed.size(), readBack.size());
    size_t different = 0;
    for (size_t i = 0; i < grabbed.size(); ++i)
        different += grabbed[i] != readBack[i];
    EXPECT_EQ(different, 0u) << "the published frame is the engine's picture, pixel for pixel";

    displayers.Close();
    for (const auto& server : FrameSharing::ListServers())
        EXPECT_FALSE(server.name.rfind("Morvane output", 0) == 0 && server.pid == getpid())
            << "closed with the service";
    frame.reset();
    composite.reset();
    renderer.reset();
    backend->DisposeWindow(window);
}

TEST_F(DisplayersOnTwoScreens, ZoneServersFollowTheZoneListAndPublishEachZonesPicture)
{
    DisplayProperties offscreen;
    std::unique_ptr<GPU::Renderer> renderer(GPUTestSupport::CreateRenderer(offscreen, 64, 64));
    ASSERT_NE(renderer, nullptr);
    VirtualTessaplanarEditDisplayerOGL displayer;
    // The servers carry this process's id: runs of the test in other build trees publish their own.
    displayer.processId = getpid();
    const std::string prefix = "_" + std::to_string(getpid()) + "_";
    ASSERT_TRUE(displayer.Init(*renderer));

    RenderLayerListEngine list;
    std::vector<std::unique_ptr<GPU::RenderTarget2D>> targets;
    std::map<uint32_t, std::vector<uint32_t>> readBacks;
    ASSERT_NO_FATAL_FAILURE(DrawZonePictures(*renderer, list, targets, readBacks));
    list.syncedChangeCount = 1;

    displayer.ResyncServersWithRenderZoneList(list);
    EXPECT_EQ(ZoneServerNames(prefix), (std::vector<std::string>{prefix + "17", prefix + "3"}));

    ASSERT_NO_FATAL_FAILURE(ExpectOnlyWatchedZonesPublished(displayer, list, prefix));
    for (bool blank : {false, true})
    {
        auto reader = FrameSharing::Client::Open(prefix + "17");
        ASSERT_NE(reader, nullptr);
        ASSERT_NO_FATAL_FAILURE(ExpectZone17Published(displayer, list, *reader, readBacks[17], blank));
        if (!blank)
        {
            ASSERT_NO_FATAL_FAILURE(ExpectAnotherProcessReadsEachZone(displayer, list, prefix, readBacks));
        }
    }

    // Zone 17 leaves the mapping: its server goes at the next resynchronisation, not before.
    list.zones[17]->targetB.detach();
    delete list.zones[17];
    list.zones.erase(17);
    displayer.ResyncServersWithRenderZoneList(list);
    EXPECT_EQ(ZoneServerNames(prefix).size(), 2u) << "the change count did not move";
    list.syncedChangeCount = 2;
    displayer.ResyncServersWithRenderZoneList(list);
    EXPECT_EQ(ZoneServerNames(prefix), (std::vector<std::string>{prefix + "3"}));

    displayer.Close();
    EXPECT_TRUE(ZoneServerNames(prefix).empty());
    for (auto& [id, zone] : list.zones)
        zone->targetB.detach();
    list.Destroy();
}

TEST_F(DisplayersOnTwoScreens, InitialisationFollowsTheDisplayOutputMode)
{
    struct Case
    {
        int mode;
        bool virtualOutput, mappingEdit, fullscreen;
    };
    const Case cases[] = {{0, true, false, true}, {1, false, true, false}};
    for (const Case& c : cases)
    {
        DisplayProperties properties;
        properties.inFullscreen = true;
        std::unique_ptr<GPU::Renderer> renderer(GPUTestSupport::CreateRenderer(properties, 32, 32));
        ASSERT_NE(renderer, nullptr);
        TestDisplayers displayers;
        displayers.mode = c.mode;
        ASSERT_TRUE(displayers.Init(*renderer)) << c.mode;
        EXPECT_EQ(displayers.virtualOutput, c.virtualOutput) << c.mode;
        EXPECT_EQ(displayers.mappingEditOutput, c.mappingEdit) << c.mode;
        EXPECT_EQ(displayers.IsFullscreen(), c.fullscreen) << c.mode;
        EXPECT_TRUE(displayers.isFullscreen());
        bool listed = false;
        for (const auto& server : FrameSharing::ListServers())
            listed = listed || (server.name.rfind("Morvane output", 0) == 0 && server.pid == getpid());
        EXPECT_EQ(listed, c.virtualOutput) << c.mode;
        displayers.Close();
        // The engine drops its renderer after closing the service; the window may still ask.
        renderer.reset();
        EXPECT_FALSE(displayers.isFullscreen());
    }
}
