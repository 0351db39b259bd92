#include "../Engine/EngineTestSupport.h"

#include "Model/Syphon/TQSyphonManager.h"
#include "Model/Syphon/TQSyphonSource.h"
#include "Model/Syphon/TQSyphonSourceController.h"
#include "Model/TQInputSourcePool.h"

#include "FrameSharing/FrameSharing.h"
#include "InterProcess/IPCManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TQ;
using namespace TQ::EngineTesting;

namespace
{

// A frame of the given size, the top half red and the bottom half green (BGRA rows, top first).
std::vector<uint8_t> RedOverGreen(int w, int h)
{
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = pixels.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            const bool top = y < h / 2;
            p[0] = 0;
            p[1] = top ? 0 : 255;
            p[2] = top ? 255 : 0;
            p[3] = 255;
        }
    return pixels;
}

class SyphonControllerTest : public EngineFixture
{
protected:
    static void SetUpTestSuite() { FrameSharing::SetDirectoryTag("tqsources" + std::to_string(getpid())); }
    void SetUp() override
    {
        EngineFixture::SetUp();
        inputs.Init(nullptr, *mapping.manager, server, "Morvane");
        ASSERT_NE(nullptr, inputs.GetSyphonManager());
        ASSERT_EQ(0, Start());
    }
    void TearDown() override
    {
        inputs.Destroy();
        EngineFixture::TearDown();
    }
    TQSyphonSource* Source(const std::string& serverName)
    {
        inputs.Trigger();
        for (const auto& [uuid, s] : inputs.GetSyphonManager()->GetSources())
            if (s->GetDesc().serverName == serverName)
                return s;
        return nullptr;
    }
    SSourceControllerParams Params() { return {engine->GetRenderer(), engine->GetMiniRenderer()}; }
    std::array<int, 4> Pixel(TQ::GPU::Texture2D* t, int x, int y)
    {
        return TargetPixel(static_cast<TQ::GPU::RenderTarget2D*>(t), x, y);
    }

    IPCManager server; // never started
    TQInputSourcePool inputs;
};

} // namespace

TEST_F(SyphonControllerTest, EachNewFrameIsCopiedUprightIntoARenderTargetMadeAgainOnlyForANewSize)
{
    auto publisher = FrameSharing::Server::Create("_77_3", "Morvane");
    ASSERT_TRUE(publisher);
    auto frame = RedOverGreen(1280, 720);
    ASSERT_TRUE(publisher->PublishFrame(frame.data(), 1280, 720, 1280 * 4));
    TQSyphonSource* source = Source("_77_3");
    ASSERT_NE(nullptr, source);
    SSourceControllerParams params = Params();
    auto* controller = static_cast<TQSyphonSourceController*>(source->GetSourceController(params));
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(source->GetState(), ESyphonState_Connected);

    TQ::GPU::Texture2D* first = controller->GetTexture();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first->GetDescriptor().Width, 1280u);
    EXPECT_EQ(first->GetDescriptor().Height, 720u);
    EXPECT_EQ(Pixel(first, 640, 10), (std::array<int, 4>{255, 0, 0, 255})) << "top row at the top";
    EXPECT_EQ(Pixel(first, 640, 710), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(controller->GetTexture(), first) << "no new frame: the previous one";

    frame = RedOverGreen(1920, 1080);
    ASSERT_TRUE(publisher->PublishFrame(frame.data(), 1920, 1080, 1920 * 4));
    TQ::GPU::Texture2D* second = controller->GetTexture();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second->GetDescriptor().Width, 1920u);
    EXPECT_EQ(second->GetDescriptor().Height, 1080u);
    EXPECT_EQ(Pixel(second, 5, 1075), (std::array<int, 4>{0, 255, 0, 255}));
    second->AddRef(); // so that a new target cannot take the same address
    ASSERT_TRUE(publisher->PublishFrame(frame.data(), 1920, 1080, 1920 * 4));
    EXPECT_EQ(controller->GetTexture(), second) << "same size: the target is kept";
    second->Release();

    // The controller is cached by the source until the last user lets go.
    SSourceControllerParams again = Params();
    TQSourceController* cached = source->GetSourceController(again);
    EXPECT_EQ(cached, controller);
    cached->Release();
    controller->Release();
    EXPECT_FALSE(source->ContainsSourceController());
}

TEST_F(SyphonControllerTest, AServerGoneBeforeTheConnectionGivesNoControllerAndAnnouncesTheFailure)
{
    auto publisher = FrameSharing::Server::Create("_77_4", "Morvane");
    ASSERT_TRUE(publisher);
    TQSyphonSource* source = Source("_77_4");
    ASSERT_NE(nullptr, source);
    source->AddRef();
    publisher.reset();
    std::vector<std::pair<int, int>> announced;
    class Events : public T_CallbackObserver<Events>
    {
    public:
        std::vector<std::pair<int, int>>* out = nullptr;
        void on(Observable&, ObservableData* data)
        {
            auto* d = static_cast<TQSourcePool::SourceManagementNotifier::Data*>(data);
            if (d->type == TQSourcePool::SourceManagementNotifier::Type_ConnectionState)
                out->push_back({d->state, d->error});
        }
    } events;
    events.out = &announced;
    events.RegisterCallback(inputs.notifier, &Events::on);

    SSourceControllerParams params = Params();
    EXPECT_EQ(nullptr, source->GetSourceController(params));
    EXPECT_TRUE(Logged(
        L"Syphon Controller: Error: Could not found the server you are searching for (_77_4 Morvane)"));
    EXPECT_EQ(source->GetError(), ESyphonError_Failure);
    source->Trigger();
    EXPECT_EQ(announced,
              (std::vector<std::pair<int, int>>{{ESyphonState_NotConnected, ESyphonError_Failure}}));
    source->Trigger();
    EXPECT_EQ(announced.size(), 1u) << "announced once";
    source->Release();
}

TEST(SyphonServerName, GivesProcessAndZoneOnlyForTwoNumbersWithinRange)
{
    struct Case
    {
        const char* name;
        int64_t pid;
        uint32_t zone;
    };
    const Case cases[] = {
        {"_1234_56", 1234, 56},
        {"_1234_-1", 1234, 0xFFFFFFFFu},          // an id of 2^31 or more, as "%d" prints it
        {"_1234_-2000000000", 1234, 2294967296u}, // likewise
        {"_1234_56_extra", 1234, 56},             // as "%d" reads it: what follows is not looked at
        {"_ 1234_+56", 1234, 56},                 // blanks and a sign before a number, as "%d"
        {"Main output", 0, 0},                    // the companion's own output: no zone
        {"_1234", 0, 0},
        {"_1234_", 0, 0},
        {"__56", 0, 0},
        {"", 0, 0},
        {"_99999999999999999999_5", 0, 0}, // too long for int: not a number
        {"_1234_4294967296", 0, 0},
        {"_2147483648_5", 0, 0},
        {"_-2147483648_5", INT32_MIN, 5},
    };
    for (const Case& c : cases)
    {
        TQ::TQSyphonServerDesc d;
        d.serverName = c.name;
        d.pid = 77;
        d.zoneId = 77;
        d.ParseZoneName();
        EXPECT_EQ(d.pid, c.pid) << c.name;
        EXPECT_EQ(d.zoneId, c.zone) << c.name;
    }
}
