// The integration library's service as Morvane drives it: a mapping file written here is loaded
// (zones, canvas), refused with its reason when it is broken, and performed on offscreen displays
// from textures of a context the test makes as the host; the pictures are read back from the
// group's render target.

#include "MappingFileMaker.h"
#include "TQIntegrationEngine.h"
#include "TQIntegrationLibraryService.h"
#include "TQIntegrationLog.h"
#include "TQIntegrationMapping.h"

#include "../Engine/EngineTestSupport.h"
#include "../Engine/MipLevelMaths.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

constexpr int kWidth = 64, kHeight = 48;

// The two-zone mapping on the offscreen display "1" (or another one).
std::string MappingXml(const std::string& display = "1", bool active = true)
{
    return MappingFileMaker::Xml(display, kWidth, kHeight, MappingFileMaker::LeftAndRight(), active);
}

class IntegrationLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
        previous_ =
            TQ::TQLog::SetSink([this](const char*, int, const std::wstring& m) { log_.push_back(m); });
        dir_ = MakeTemporaryFolder("tqintegration");
        ASSERT_FALSE(dir_.empty());
        service_ = new TQ::TQIntegrationLibraryService({{kWidth, kHeight}});
    }
    void TearDown() override
    {
        ReleaseMapping();
        if (service_)
            service_->Release();
        DeleteTextures();
        host_.reset();
        TQ::TQLog::SetSink(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    int Load(const std::string& path)
    {
        ReleaseMapping();
        return service_->LoadMappingFile(path.c_str(), &mapping_, 0, 0);
    }
    void ReleaseMapping()
    {
        if (mapping_)
            mapping_->Release();
        mapping_ = nullptr;
    }

    // Morvane's zone records by zone id.
    std::map<uint32_t, ::TQ_IPC_DATA::RenderZoneInfo> Zones()
    {
        std::map<uint32_t, ::TQ_IPC_DATA::RenderZoneInfo> out;
        std::vector<::TQ_IPC_DATA::RenderZoneInfo> zones(size_t(mapping_->GetRenderZoneCount()));
        EXPECT_EQ(0, mapping_->GetRenderZones(&zones));
        for (const auto& z : zones)
            out[z.id] = z;
        return out;
    }

    // The host's context, current on this thread, as Morvane's renderer has it.
    void MakeHost()
    {
        std::string error;
        host_ = PlatformGL::GLContext::Create(16, 16, nullptr, 0, &error);
        ASSERT_NE(nullptr, host_) << error;
        ASSERT_TRUE(host_->MakeCurrent());
    }

    // A texture of the host's context filled with one colour (RGBA).
    TQINTEGRATION_ZONE_TEXTURE Picture(int w, int h, std::array<unsigned char, 4> rgba)
    {
        std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
            std::copy(rgba.begin(), rgba.end(), pixels.begin() + long(i));
        GLuint name = 0;
        TQ::GPU::gl::GenTextures(1, &name);
        TQ::GPU::gl::BindTexture(GL_TEXTURE_2D, name);
        TQ::GPU::gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        TQ::GPU::gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                pixels.data());
        TQ::GPU::gl::BindTexture(GL_TEXTURE_2D, 0);
        TQ::GPU::gl::Finish();
        textures_.push_back(name);
        return {name, w, h};
    }
    void DeleteTextures()
    {
        if (host_ && !textures_.empty() && host_->MakeCurrent())
            TQ::GPU::gl::DeleteTextures(GLsizei(textures_.size()), textures_.data());
        textures_.clear();
    }

    // Loads the mapping (the two-zone one unless told), sets the engine up and launches it from
    // the host context.
    void Launch(const std::string& xml = MappingXml(), size_t zoneCount = 2)
    {
        ASSERT_EQ(0, Load(Write("Mapping.xml", xml)));
        MakeHost();
        ASSERT_EQ(0, Perform());
        ExpectHostCurrent();
        zones_ = Zones();
        ASSERT_EQ(zoneCount, zones_.size());
    }

    // Sets the engine up for the loaded mapping and launches it from the host context.
    int Perform()
    {
        TQINTEGRATION_INTEGRATION_OPTIONS options;
        if (const int result = service_->InitEngine(&options, mapping_); result < 0)
            return result;
        return service_->LaunchEngine(HostParams());
    }
    TQINTEGRATION_LAUNCH_PARAMS* HostParams()
    {
        params_.glContext = host_ ? host_->GetEGLContext() : nullptr;
        params_.glDisplay = PlatformGL::GetEGLDisplay();
        return &params_;
    }

    int Hand(uint32_t zone, std::array<unsigned char, 4> rgba)
    {
        // The picture has the zone's render size, as Morvane's zone targets have.
        const auto& z = zones_.at(zone);
        const TQINTEGRATION_ZONE_TEXTURE texture = Picture(int(z.geometry[6]), int(z.geometry[7]), rgba);
        return service_->SetZoneTexture(&zone, &texture);
    }

    void ExpectHostCurrent()
    {
        EXPECT_EQ(host_->GetEGLContext(), eglGetCurrentContext()) << "the host's context is not current";
    }

    // RGBA of the group's render target at (x, y) from the top-left corner.
    std::array<int, 4> GroupPixel(int x, int y)
    {
        TQ::TQIntegrationEngine* performance = service_->GetEngine();
        TQ::EngineAdapter* engine = performance ? performance->GetEngine() : nullptr;
        auto* renderer =
            engine ? dynamic_cast<TQ::GPU::X11OGLRenderer*>(engine->GetRenderer().get()) : nullptr;
        if (!renderer)
            return {-1, -1, -1, -1};
        PlatformGL::CurrentContextScope keep;
        renderer->ReclaimCurrentContext();
        return TQ::EngineTesting::FirstGroupPixel(engine, x, y);
    }

    int CountLogged(const std::wstring& part) const
    {
        int n = 0;
        for (const auto& m : log_)
            n += m.find(part) != m.npos;
        return n;
    }

    static constexpr std::array<int, 4> kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};
    static constexpr int kLeftX = kWidth / 4, kRightX = 3 * kWidth / 4, kMidY = kHeight / 2;

    TQ::TQIntegrationLibraryService* service_ = nullptr;
    ITQMappingObject* mapping_ = nullptr;
    std::unique_ptr<PlatformGL::GLContext> host_;
    TQINTEGRATION_LAUNCH_PARAMS params_;
    std::vector<GLuint> textures_;
    std::map<uint32_t, ::TQ_IPC_DATA::RenderZoneInfo> zones_;
    std::vector<std::wstring> log_;
    TQ::TQLog::Sink previous_;
    std::string dir_;
};

TEST_F(IntegrationLibraryTest, LoadGivesTheZonesAndTheCanvasOfTheMapping)
{
    ASSERT_EQ(0, Load(Write("Mapping.xml", MappingXml())));
    ASSERT_NE(nullptr, mapping_);
    EXPECT_TRUE(mapping_->AnyFullscreenWindowEnabled());
    const auto zones = Zones();
    ASSERT_EQ(2u, zones.size());
    EXPECT_EQ(1u, zones.count(202));
    EXPECT_EQ(1u, zones.count(212));
    EXPECT_EQ(L"Left", zones.at(202).name);
    EXPECT_EQ(L"Right", zones.at(212).name);
    ::TQ_IPC_DATA::CanvasInfo canvas{};
    ASSERT_EQ(0, mapping_->GetCanvasInfo(&canvas));
    // The canvas is as large as the largest group.
    EXPECT_EQ(kWidth, canvas.width);
    EXPECT_EQ(kHeight, canvas.height);
    for (const auto& [id, z] : zones)
    {
        // Both zones sample the whole canvas: the zone is all of its picture.
        EXPECT_GT(z.geometry[0], 0.0f) << id;
        EXPECT_GT(z.geometry[1], 0.0f) << id;
        EXPECT_EQ(0.0f, z.geometry[2]) << id;
        EXPECT_EQ(0.0f, z.geometry[3]) << id;
        EXPECT_EQ(z.geometry[0], z.geometry[6]) << id;
        EXPECT_EQ(z.geometry[1], z.geometry[7]) << id;
    }
    EXPECT_EQ(0, mapping_->RegenerateGPULayout());
    EXPECT_EQ(2, mapping_->GetRenderZoneCount());

    // A group that is switched off, or one bound to a display the machine lacks, shows nowhere.
    ASSERT_EQ(0, Load(Write("Off.xml", MappingXml("1", false))));
    EXPECT_FALSE(mapping_->AnyFullscreenWindowEnabled());
    ASSERT_EQ(0, Load(Write("Elsewhere.xml", MappingXml("9"))));
    EXPECT_FALSE(mapping_->AnyFullscreenWindowEnabled());
    EXPECT_EQ(2, mapping_->GetRenderZoneCount());
}

TEST_F(IntegrationLibraryTest, BrokenMappingFilesAreRefusedWithTheirReason)
{
    const std::string good = MappingXml();
    const struct
    {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", dir_ + "/Missing.xml"},
        {"empty", Write("Empty.xml", "")},
        {"not XML", Write("Garbage.xml", "\x01\x02 this is no mapping")},
        {"cut short", Write("Short.xml", good.substr(0, good.size() / 2))},
        {"other root", Write("Other.xml", "<?xml version=\"1.0\"?><PROJECT/>")},
        {"a folder", dir_},
    };
    for (const auto& c : cases)
    {
        log_.clear();
        EXPECT_GT(0, Load(c.path)) << c.what;
        EXPECT_EQ(nullptr, mapping_) << c.what;
        // One line says which file is not used and why.
        ASSERT_EQ(1, CountLogged(L"is not used: ")) << c.what;
        for (const std::wstring& line : log_)
            if (const size_t at = line.find(L"is not used: "); at != line.npos)
            {
                EXPECT_NE(line.npos, line.find(std::wstring(c.path.begin(), c.path.end()))) << c.what;
                EXPECT_LT(at + 13, line.size()) << c.what << ": no reason";
            }
    }

    log_.clear();
    EXPECT_GT(0, service_->LoadMappingFile(nullptr, &mapping_, 0, 0));
    EXPECT_GT(0, service_->LoadMappingFile("", &mapping_, 0, 0));
    EXPECT_GT(0, service_->LoadMappingFile(std::string(5000, 'a').c_str(), &mapping_, 0, 0));
    EXPECT_GT(0, service_->LoadMappingFile(Write("Mapping.xml", good).c_str(), nullptr, 0, 0));
    EXPECT_EQ(nullptr, mapping_);
    EXPECT_EQ(3, CountLogged(L"no mapping file, or its path is too long"));
}

TEST_F(IntegrationLibraryTest, EachZoneShowsThePictureHandedOverForIt)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_EQ(0, Hand(202, {255, 0, 0, 255}));
    ASSERT_EQ(0, Hand(212, {0, 255, 0, 255}));
    ASSERT_EQ(0, service_->BeginFrame());
    ExpectHostCurrent();
    EXPECT_EQ(kRed, GroupPixel(kLeftX, kMidY));
    EXPECT_EQ(kGreen, GroupPixel(kRightX, kMidY));
    // The program asks to read the displays again while the mapping is performed: the engine does
    // it before its next frame.
    EXPECT_EQ(0, mapping_->RegenerateGPULayout());
    EXPECT_EQ(2, mapping_->GetRenderZoneCount());

    // Pictures swap zones: the routing follows the zone ids, not the order of the calls.
    ASSERT_EQ(0, Hand(212, {255, 0, 0, 255}));
    ASSERT_EQ(0, Hand(202, {0, 255, 0, 255}));
    ASSERT_EQ(0, service_->BeginFrame());
    EXPECT_EQ(kGreen, GroupPixel(kLeftX, kMidY));
    EXPECT_EQ(kRed, GroupPixel(kRightX, kMidY));

    // A zone not handed over again goes black; the other one stays.
    ASSERT_EQ(0, Hand(202, {255, 0, 0, 255}));
    ASSERT_EQ(0, service_->BeginFrame());
    EXPECT_EQ(kRed, GroupPixel(kLeftX, kMidY));
    EXPECT_EQ(kBlack, GroupPixel(kRightX, kMidY));

    // Blackout shows nothing, and ends.
    EXPECT_EQ(0, service_->SetBlackout(true));
    ASSERT_EQ(0, Hand(202, {255, 0, 0, 255}));
    ASSERT_EQ(0, service_->BeginFrame());
    EXPECT_EQ(kBlack, GroupPixel(kLeftX, kMidY));
    EXPECT_EQ(0, service_->SetBlackout(false));
    ASSERT_EQ(0, Hand(202, {255, 0, 0, 255}));
    ASSERT_EQ(0, service_->BeginFrame());
    EXPECT_EQ(kRed, GroupPixel(kLeftX, kMidY));
    ExpectHostCurrent();

    EXPECT_EQ(0, service_->StopEngine());
    ExpectHostCurrent();
    EXPECT_EQ(nullptr, service_->GetEngine());
    EXPECT_GT(0, service_->BeginFrame());
    EXPECT_EQ(1, CountLogged(L"the mapping shows on 1 display(s)"));
}

// Morvane's frames are the watchdog of the engine inside it: the frame after a failed one restarts
// the engine, which shows the zone again; after ten restarts it gives up and every frame fails.
TEST_F(IntegrationLibraryTest, AFailedFrameRestartsTheEngineAtTheNextFrame)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    TQ::EngineAdapter* engine = service_->GetEngine()->GetEngine();
    const auto failNextFrame = [&]
    {
        // The displays change size in place; resizing their swap chains fails.
        auto* update = new TQ::ThreadMessage_General_OutputGroupDisplaySettingsUpdate;
        for (const auto& o : engine->GetDisplaySettings()->outputs)
            if (o && o->enabled)
            {
                auto changed = o->clone();
                changed->width = kWidth + 8;
                update->outputs.push_back(changed);
            }
        engine->GetDisplayOutputDispatcher()->failNextResize = true;
        engine->PushThreadMessage(*update);
    };
    failNextFrame();
    ASSERT_EQ(0, Hand(202, {255, 0, 0, 255}));
    EXPECT_GT(0, service_->BeginFrame());
    ExpectHostCurrent();
    ASSERT_EQ(0, Hand(202, {255, 0, 0, 255}));
    EXPECT_EQ(0, service_->BeginFrame());
    ExpectHostCurrent();
    EXPECT_EQ(1, CountLogged(L"(engine failure count 1)"));
    EXPECT_EQ(kRed, GroupPixel(kLeftX, kMidY)) << "the restarted engine shows the zone handed over";

    for (int i = 2; i <= 11; ++i)
    {
        failNextFrame();
        EXPECT_GT(0, service_->BeginFrame()) << i;
        const int result = service_->BeginFrame();
        EXPECT_EQ(i <= 10 ? 0 : -1, result) << i;
    }
    EXPECT_EQ(1, CountLogged(L"Engine failed too many times, not trying to restart!"));
    EXPECT_GT(0, service_->BeginFrame());
    ExpectHostCurrent();
}

TEST_F(IntegrationLibraryTest, TheEngineCanBeLaunchedAgainAfterAStop)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_EQ(0, service_->StopEngine());
    // A blackout between two performances holds for the next one.
    EXPECT_EQ(0, service_->SetBlackout(true));
    ASSERT_EQ(0, Perform());
    ASSERT_EQ(0, Hand(212, {0, 255, 0, 255}));
    ASSERT_EQ(0, service_->BeginFrame());
    EXPECT_EQ(kBlack, GroupPixel(kRightX, kMidY));
    EXPECT_EQ(0, service_->SetBlackout(false));
    ASSERT_EQ(0, Hand(212, {0, 255, 0, 255}));
    ASSERT_EQ(0, service_->BeginFrame());
    EXPECT_EQ(kBlack, GroupPixel(kLeftX, kMidY));
    EXPECT_EQ(kGreen, GroupPixel(kRightX, kMidY));
    // The mapping outlives the service's use of it.
    ASSERT_EQ(0, service_->StopEngine());
    EXPECT_EQ(2, mapping_->GetRenderZoneCount());
}

TEST_F(IntegrationLibraryTest, CallsOutOfOrderOrWithBadValuesFail)
{
    TQINTEGRATION_INTEGRATION_OPTIONS options;
    TQINTEGRATION_LAUNCH_PARAMS params;
    const uint32_t zone = 202;
    const TQINTEGRATION_ZONE_TEXTURE some{1, 8, 8};
    // Nothing set up yet.
    EXPECT_GT(0, service_->LaunchEngine(&params));
    EXPECT_GT(0, service_->BeginFrame());
    EXPECT_GT(0, service_->SetZoneTexture(&zone, &some));
    EXPECT_EQ(0, service_->StopEngine());

    // Only a mapping this library loaded can be performed.
    struct Foreign : ITQMappingObject
    {
        int Release() override { return 0; }
        int AddRef() override { return 1; }
        int RegenerateGPULayout() override { return 0; }
        bool AnyFullscreenWindowEnabled() override { return true; }
        int GetRenderZoneCount() override { return 0; }
        int GetRenderZones(std::vector<::TQ_IPC_DATA::RenderZoneInfo>*) override { return 0; }
        int GetCanvasInfo(::TQ_IPC_DATA::CanvasInfo*) override { return 0; }
    } foreign;
    EXPECT_GT(0, service_->InitEngine(&options, &foreign));
    EXPECT_GT(0, service_->InitEngine(&options, nullptr));

    // No context to share, or a mapping on no display of this machine.
    ASSERT_EQ(0, Load(Write("Elsewhere.xml", MappingXml("9"))));
    MakeHost();
    ASSERT_EQ(0, service_->InitEngine(&options, mapping_));
    EXPECT_GT(0, service_->LaunchEngine(&params));
    EXPECT_EQ(1, CountLogged(L"the program gave no OpenGL context to share"));
    EXPECT_GT(0, service_->LaunchEngine(HostParams()));
    EXPECT_EQ(1, CountLogged(L"the mapping shows on no display of this machine"));
    ExpectHostCurrent();
    // The program lets go of an engine that did not launch.
    EXPECT_EQ(0, service_->StopEngine());
    ReleaseMapping();

    ASSERT_NO_FATAL_FAILURE(Launch());
    // Pictures the engine could not show are refused.
    const TQINTEGRATION_ZONE_TEXTURE bad[] = {{0, 8, 8}, {1, 0, 8}, {1, 8, -1}, {1, 100000, 8}};
    for (const auto& texture : bad)
        EXPECT_GT(0, service_->SetZoneTexture(&zone, &texture))
            << texture.textureName << " " << texture.width;
    EXPECT_GT(0, service_->SetZoneTexture(nullptr, &some));
    EXPECT_GT(0, service_->SetZoneTexture(&zone, nullptr));
    // One performance at a time.
    EXPECT_EQ(-3, service_->InitEngine(&options, mapping_));
    EXPECT_GT(0, service_->LaunchEngine(HostParams()));
    EXPECT_EQ(1, CountLogged(L"the mapping engine runs already"));
    ASSERT_EQ(0, Hand(202, {255, 0, 0, 255}));
    ASSERT_EQ(0, service_->BeginFrame());
    EXPECT_EQ(kRed, GroupPixel(kLeftX, kMidY));
}

// A zone's picture `scale` times the size of the output screen showing it, and the mip level every
// pixel of the screen should read (0: the picture itself, which needs no levels).
struct ZoneScale
{
    int scale, level;
};

void PrintTo(const ZoneScale& c, std::ostream* os)
{
    *os << "1/" << c.scale;
}

class IntegrationZoneScaleTest : public IntegrationLibraryTest,
                                 public ::testing::WithParamInterface<ZoneScale>
{
protected:
    // The host's noise picture `seed` in a new texture (stored as Morvane's zone targets are, with
    // the host's own nearest sampling), as grey levels from the top row.
    std::vector<std::vector<float>> Noise(GLuint& name, int w, int h, int seed)
    {
        std::vector<std::vector<float>> grey(static_cast<size_t>(h),
                                             std::vector<float>(static_cast<size_t>(w)));
        std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const int g = TQ::EngineTesting::noiseLevel(x + 7919 * seed, y);
                grey[size_t(y)][size_t(x)] = float(g);
                // GL's rows go up from the bottom.
                unsigned char* p = &pixels[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
                p[0] = p[1] = p[2] = (unsigned char)g;
                p[3] = 255;
            }
        TQ::GPU::gl::GenTextures(1, &name);
        textures_.push_back(name);
        TQ::GPU::gl::BindTexture(GL_TEXTURE_2D, name);
        TQ::GPU::gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        TQ::GPU::gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        TQ::GPU::gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        TQ::GPU::gl::BindTexture(GL_TEXTURE_2D, 0);
        TQ::GPU::gl::Finish();
        return grey;
    }

    // The host draws into `target` through a frame buffer whose attachment stays from frame to
    // frame, as Morvane draws its zones: here a copy of `picture` (none: only attached).
    void DrawInto(GLuint target, GLuint picture, int w, int h)
    {
        if (drawFrame_ == 0)
        {
            TQ::GPU::gl::GenFramebuffers(1, &drawFrame_);
            TQ::GPU::gl::GenFramebuffers(1, &readFrame_);
            TQ::GPU::gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFrame_);
            TQ::GPU::gl::FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                              target, 0);
            TQ::GPU::gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        if (picture == 0)
            return;
        TQ::GPU::gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFrame_);
        TQ::GPU::gl::BindFramebuffer(GL_READ_FRAMEBUFFER, readFrame_);
        TQ::GPU::gl::FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture,
                                          0);
        TQ::GPU::gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        TQ::GPU::gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        TQ::GPU::gl::Finish();
    }
    void TearDown() override
    {
        if (drawFrame_ != 0 && host_ && host_->MakeCurrent())
        {
            TQ::GPU::gl::DeleteFramebuffers(1, &drawFrame_);
            TQ::GPU::gl::DeleteFramebuffers(1, &readFrame_);
        }
        IntegrationLibraryTest::TearDown();
    }

    // One frame of the host: the picture handed over for zone 202, then the library's frame.
    void Frame(GLuint name, int w, int h)
    {
        const uint32_t zone = 202;
        const TQINTEGRATION_ZONE_TEXTURE texture{name, w, h};
        ASSERT_EQ(0, service_->SetZoneTexture(&zone, &texture));
        ASSERT_EQ(0, service_->BeginFrame());
        ExpectHostCurrent();
    }

    // Pixels of the screen (the middle half of the output) more than 3 levels from `level` of the
    // picture read bilinearly, and the worst difference.
    std::pair<int, int> OffPixels(const std::vector<std::vector<float>>& grey, int level)
    {
        const std::vector<std::vector<float>> l = TQ::EngineTesting::boxLevel(grey, level);
        const int left = kWidth / 4, top = kHeight / 4, areaW = kWidth / 2, areaH = kHeight / 2;
        int off = 0, worst = 0;
        for (int y = top + 1; y < top + areaH - 1; ++y)
            for (int x = left + 1; x < left + areaW - 1; ++x)
            {
                const float expected = TQ::EngineTesting::bilinear(l, (float(x - left) + 0.5f) / float(areaW),
                                                                   (float(y - top) + 0.5f) / float(areaH));
                const int d = int(std::abs(float(GroupPixel(x, y)[0]) - expected) + 0.5f);
                worst = std::max(worst, d);
                off += d > 3;
            }
        return {off, worst};
    }

    GLuint drawFrame_ = 0, readFrame_ = 0;

    // What the host finds in its texture after the library's frame: the width of level 1 (0 when
    // there is none) and its own sampling.
    struct HostTexture
    {
        int level1Width = -1, minFilter = 0, magFilter = 0;
        float anisotropy = 0;
    };
    HostTexture Host(GLuint name)
    {
        using GetLevel = void (*)(GLenum, GLint, GLenum, GLint*);
        using GetFloat = void (*)(GLenum, GLenum, GLfloat*);
        const auto level = reinterpret_cast<GetLevel>(eglGetProcAddress("glGetTexLevelParameteriv"));
        const auto getFloat = reinterpret_cast<GetFloat>(eglGetProcAddress("glGetTexParameterfv"));
        HostTexture t;
        if (!level || !getFloat)
            return t;
        TQ::GPU::gl::BindTexture(GL_TEXTURE_2D, name);
        level(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &t.level1Width);
        TQ::GPU::gl::GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &t.minFilter);
        TQ::GPU::gl::GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &t.magFilter);
        getFloat(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &t.anisotropy);
        TQ::GPU::gl::BindTexture(GL_TEXTURE_2D, 0);
        return t;
    }
};

// Morvane hands over each zone's picture at the zone's render size, which an output screen may show
// smaller: read at level 0 alone a noise picture at 1/3 aliases (up to about 150 levels off); read
// through mip levels made from each picture it is the box average of one level. At 1/2 bilinear
// filtering of level 0 already averages 2 x 2 texels, so a zone shown there, as one shown at its
// size, gets no levels and still reads as level 1. The host's texture keeps the host's own sampling
// (the engine's left a linear filter and an anisotropy of 16 on it).
TEST_P(IntegrationZoneScaleTest, AZoneShownSmallerReadsAsOneLevelOfEachNewPicture)
{
    const ZoneScale c = GetParam();
    // One screen on the middle half of the 64 x 48 output: 32 x 24 pixels.
    ASSERT_NO_FATAL_FAILURE(
        Launch(MappingFileMaker::Xml("1", kWidth, kHeight, {{201, 202, "Small", 0, 0, 1, 1}}), 1));
    const int w = kWidth / 2 * c.scale, h = kHeight / 2 * c.scale;
    GLuint name = 0;
    const std::vector<std::vector<float>> first = Noise(name, w, h, 1);
    // The host's frame buffer has the texture attached before any frame, and keeps it.
    DrawInto(name, 0, w, h);
    // The first frame shows the outputs how large the picture is; from the next one it comes with
    // its levels.
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_NO_FATAL_FAILURE(Frame(name, w, h));
    auto [off, worst] = OffPixels(first, c.level);
    EXPECT_EQ(0, off) << "pixels more than 3 levels from level " << c.level << "'s, the worst " << worst;
    const HostTexture host = Host(name);
    EXPECT_EQ(c.scale > 2 ? w / 2 : 0, host.level1Width) << "mip levels made only beyond 1/2";
    EXPECT_EQ(GL_NEAREST, host.minFilter) << "the host's sampling is put back";
    EXPECT_EQ(GL_NEAREST, host.magFilter);
    EXPECT_EQ(1.0f, host.anisotropy);

    // The host draws the next picture into the same texture: the next frame shows it, levels and
    // all.
    GLuint next = 0;
    const std::vector<std::vector<float>> second = Noise(next, w, h, 2);
    DrawInto(name, next, w, h);
    ASSERT_NO_FATAL_FAILURE(Frame(name, w, h));
    std::tie(off, worst) = OffPixels(second, c.level);
    EXPECT_EQ(0, off) << "the new picture: pixels more than 3 levels off, the worst " << worst;
}

INSTANTIATE_TEST_SUITE_P(FullHalfAndThird, IntegrationZoneScaleTest,
                         ::testing::Values(ZoneScale{1, 0}, ZoneScale{2, 1}, ZoneScale{3, 2}),
                         [](const ::testing::TestParamInfo<ZoneScale>& info) {
                             return std::string(info.param.scale == 1   ? "FullSize"
                                                : info.param.scale == 2 ? "Half"
                                                                        : "Third");
                         });

TEST(IntegrationLogTest, TheEnginesLinesGoToTheHostsLogWhileTheHostKeepsIt)
{
    auto trace = std::make_shared<CapturingTrace>();
    TQ::TQLog::Sink previous = TQ::TQLog::SetSink({});
    TQ::TQIntegrationLog::RouteTo(trace);
    TQ::TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"first line");
    EXPECT_EQ(1u, trace->Count(L"first line"));
    // The library holds the host's log weakly: once the host lets go, lines go nowhere near it.
    std::weak_ptr<CapturingTrace> gone = trace;
    trace.reset();
    EXPECT_TRUE(gone.expired());
    TQ::TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"second line");
    TQ::TQIntegrationLog::Stop();

    // Stopping leaves a sink someone else installed.
    int seen = 0;
    TQ::TQLog::SetSink([&seen](const char*, int, const std::wstring&) { ++seen; });
    TQ::TQIntegrationLog::Stop();
    TQ::TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"third line");
    EXPECT_EQ(1, seen);
    TQ::TQLog::SetSink(previous);
}

} // namespace
