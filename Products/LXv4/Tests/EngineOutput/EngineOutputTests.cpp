/*
 * Runs the engine against a display service that keeps every master read-back, and checks that a
 * separate process can grab the same picture from the published output. The test thread installs
 * the services, sets the output size, starts the engine and waits for frames, while the engine
 * hands its pictures to the displayer, which stores them under a mutex. The grabbed PNG is then
 * compared with the stored words. The engine must be stopped and its thread gone before the
 * services and the toolkit are taken down.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "Application/EngineAdapter.h"
#include "FrameSharing/FrameSharing.h"
#include "FrameSharing/ZelSyphon.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPU/GPUResourceService.h"
#include "GPU/platform_specific/OGL/DisplayerImplOGL.h"
#include "Graph/RUDSourceElement.h"
#include "Model/Preferences.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysThreadExecuter.h"
#include "Testing/CapturingTrace.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "Testing/WaitUntil.h"
#include "Testing/TempHome.h"

namespace
{
const std::string gHome = GPUTestSupport::UseTemporaryHome("engine-output-tests");

// The program's displayer service without windows, keeping the master read-back of each frame.
class MasterKeepingDisplayers : public DisplayerServiceOGL
{
public:
    // Copies row by row because the picture's row stride may exceed width * 4; the stored rows are
    // packed, so pixel x, y is at y * width + x. The lock keeps the test thread from reading a
    // half-copied frame.
    int UpdateMaster(ZelBitmap& picture) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        width = picture.GetWidth();
        height = picture.GetHeight();
        rows.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(&rows[static_cast<size_t>(y) * static_cast<size_t>(width)],
                        picture.GetDataPtr() +
                            static_cast<size_t>(y) * static_cast<size_t>(picture.GetRowBytes()),
                        static_cast<size_t>(width) * 4);
        // Counted after the copy, so a count above zero read under the mutex means the size and
        // rows hold a whole frame.
        ++masters;
        return 0;
    }
    std::mutex mutex;
    std::vector<uint32_t> rows;
    int width = 0, height = 0;
    std::atomic<int> masters{0};

protected:
    int displayOutputMode() override { return 0; }
};

std::vector<uint32_t> ReadPng(const std::string& file)
{
    // On a little-endian machine the bytes B, G, R, A read as one word give 0xAARRGGBB, the layout
    // the alpha mask in the comparison relies on. If the conversion prints nothing the result is
    // empty, which the caller's size check catches.
    std::string raw = CaptureOutput("convert " + file + " -depth 8 bgra:-");
    std::vector<uint32_t> words(raw.size() / 4);
    std::memcpy(words.data(), raw.data(), words.size() * 4);
    return words;
}
} // namespace

TEST(EngineOutput, RunningEnginePublishesItsProgramOutputToAnotherProcess)
{
    if (!wxApp::GetInstance())
        wxApp::SetInstance(new wxAppConsole);
    wxInitialize();
    T_Installable<StringService>::Install(new OSXStringService());
    SysThreadExecuter::Install(new WXWSysThreadExecuter);
    GPUTestSupport::BootService();
    GPUResourceService::Instance()->Initialize();
    Trace::Install(new CapturingTrace());
    PreferenceParams params = Preferences::Instance()->GetParams();
    params.fullScreenWidth = 64;
    params.fullScreenHeight = 48;
    params.displayOutputMode = 0;
    Preferences::Instance()->SetParams(params);
    auto* displayers = new MasterKeepingDisplayers();
    DisplayerService::Install(displayers);

    EngineAdapter* engine = EngineAdapter::Instance();
    // A fullscreen state left from before is replaced by the driver's own (windowed) at start.
    RUDSourceElement::SetFullscreen(true);
    ASSERT_TRUE(engine->Start());
    // Frames are counted while the engine runs on a thread of its own, so the test polls instead
    // of reading the count once.
    ASSERT_TRUE(WaitUntil([&] { return engine->GetFrameCount() >= 5; }));
    EXPECT_FALSE(RUDSourceElement::IsFullscreen());
    EXPECT_TRUE(displayers->virtualOutput);

    // Another process asks for the program output while the engine runs.
    std::string folder = MakeTemporaryFolder("engine-output");
    // By the server's id: other processes of the user may publish a "Morvane output" too.
    auto* output = dynamic_cast<VirtualFullscreenDisplayerOGL*>(displayers->virtualFullscreen.get());
    ASSERT_NE(output, nullptr);
    char id[16];
    std::snprintf(id, sizeof id, "%08x", ZelSyphonGetServerId(output->GetServer()));
    int result = RunCommand(std::string(MRV_BINARY_DIR) + "/Morvane/bin/framesharing grab " + id + " " +
                            folder + "/output.png");
    EXPECT_EQ(result, 0);
    std::vector<uint32_t> grabbed = ReadPng(folder + "/output.png");
    ASSERT_EQ(grabbed.size(), 64u * 48u) << "the engine's output size";
    {
        // Held for the whole comparison, since the running engine could otherwise replace the rows
        // halfway. The grab and the latest read-back may be different frames, so equality relies
        // on the picture standing still.
        std::lock_guard<std::mutex> lock(displayers->mutex);
        EXPECT_GT(displayers->masters.load(), 0);
        ASSERT_EQ(displayers->width, 64);
        ASSERT_EQ(displayers->height, 48);
        size_t different = 0;
        // Alpha is forced to 255 on both sides so that colour alone counts: 0x00102030 and
        // 0xFF102030 are equal here.
        for (size_t i = 0; i < grabbed.size(); ++i)
            different += (grabbed[i] | 0xFF000000u) != (displayers->rows[i] | 0xFF000000u);
        EXPECT_EQ(different, 0u) << "the published frame is the engine's master read-back";
    }
    bool listed = false;
    for (const auto& server : FrameSharing::ListServers())
        listed = listed || (server.name.rfind("Morvane output", 0) == 0 && server.pid == getpid());
    EXPECT_TRUE(listed);

    EXPECT_TRUE(engine->Stop());
    bool still = false;
    for (const auto& server : FrameSharing::ListServers())
        still = still || (server.name.rfind("Morvane output", 0) == 0 && server.pid == getpid());
    EXPECT_FALSE(still) << "the engine's stop closes the published output";
    // The toolkit's detached thread tidies up after the engine's run has returned: the toolkit is
    // shut down only once it is gone.
    const long thread = engine->GetThreadId();
    // Linux keeps a /proc/self/task entry for as long as a thread lives, so a failed access means
    // it has ended. An id of 0 counts as no thread to wait for.
    EXPECT_TRUE(WaitUntil(
        [thread]
        { return thread == 0 || access(("/proc/self/task/" + std::to_string(thread)).c_str(), F_OK) != 0; }));
    T_Singleton<EngineAdapter>::Reset();
    DisplayerService::Uninstall();
    SysThreadExecuter::Uninstall();
    wxUninitialize();
}
