#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/ZelResourcesService.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/RenderTarget2D.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDGraph.h"
#include "Model/LayerList.h"
#include "Model/Preferences.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Services/VisualSources/VisualSource.h"
#include "SourceController/SourceControllerService.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "Testing/CapturingTrace.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "Testing/GPU/OffscreenRendererTest.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/TransitionProcessor.h"
#include "Transitions/Transparency/TransitionTransparency.h"

// A still picture of width × height made from a colour function (0xAARRGGBB of x, y from the top),
// saying it has alpha when asked to.
class TestStillSource : public VisualSource
{
public:
    TestStillSource(int width, int height, const std::function<uint32_t(int, int)>& colour,
                    bool alpha = false)
        : bitmap_(GPUTestSupport::MakeBitmap(width, height, colour)), width_(width), height_(height),
          alpha_(alpha)
    {
    }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    bool HasAlphaChannel() override { return alpha_; }
    bool CanUnload() override { return true; }
    ZelBitmap* GetBitmap() override { return bitmap_.get(); }
    VisualSourceType GetType() override { return VST_Image; }
    ZelBitmap* GetSnapshot(float) override { return nullptr; }

protected:
    void onTrigger(double&, const RenderTargetProperties*) override {}
    bool onInit() override { return true; }
    void onClose() override {}
    bool onStart() override { return true; }
    void onStop() override {}

private:
    std::unique_ptr<ZelBitmap> bitmap_;
    int width_;
    int height_;
    bool alpha_;
};

// The main render graph on an offscreen renderer of the test's size, with the default render
// layers (one fullscreen zone), the fade transition, the shared GPU resources and the engine's
// shaders from the program folder. Each test process runs one test, so the singletons start fresh.
class EngineGraphTest : public OffscreenRendererTest
{
protected:
    // Wrap in ASSERT_NO_FATAL_FAILURE; `refreshRate` is the renderer's display rate. A `gpuLevel`
    // below 2 makes the graph take the paths of older GPUs (the level is read at each element's
    // Init); the default is the level this machine classifies as.
    void SetUpGraph(int width, int height, int refreshRate = 60, GPULevel gpuLevel = -1)
    {
        width_ = width;
        height_ = height;
        trace_ = new CapturingTrace();
        T_Installable<Trace>::Install(trace_);
        if (!T_Installable<StringService>::Instance())
            T_Installable<StringService>::Install(new OSXStringService());
        if (!T_Installable<ZelResourcesService>::Instance())
            T_Installable<ZelResourcesService>::Install(new ZelResourcesService());
        Path::SetAlias(L"shaders", WidePath(MRV_SHADER_DIR).c_str());
        properties_.refreshRate = refreshRate;
        renderer_ = GPUTestSupport::CreateRenderer(properties_, width, height);
        ASSERT_NE(renderer_, nullptr);
        ASSERT_EQ(renderer_->GetStatus(), 0);
        GPULevelService::Instance()->Classify(GPUTestSupport::Capabilities());
        ASSERT_GE(GPULevelService::Instance()->GetLevel(), 2);
        if (gpuLevel >= 0)
            GPULevelService::Instance()->SetLevel(gpuLevel);
        GPUResourceService::Instance()->Initialize();
        GPUResourceService::Instance()->CreateResources(*renderer_);
        RenderTargetPool::Instance()->Init(*renderer_, GPU::Vector2DI(width, height));
        TransitionLibrary::Instance()->Add(*new TransitionTransparency(TC_Linear), L"Fades");
        params_.renderer = renderer_;
        params_.mappingMode = 0;
        ASSERT_TRUE(TransitionLibrary::Instance()->OnGraphInit(params_));
        ASSERT_TRUE(SourceControllerService::Instance()->Init(*renderer_));

        preferences_ = std::make_unique<FixedRenderLayerPreferences>(GPU::Vector2DI(width, height));
        manager_.Init(nullptr, preferences_.get());
        manager_.ReconstructDefaultRenderZones(false);
        table_ = std::make_unique<RenderLayerManagerService>();
        table_->SetFolders(Path(L"userres:").GetPath());
        table_->Init(&manager_);
        table_->Update(false);

        graph_ = RUDGraph::Instance();
        graph_->SetRenderLayerManager(&manager_);
        ASSERT_TRUE(graph_->Init(params_));
        ASSERT_TRUE(graph_->Start());
    }

    void TearDown() override
    {
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Kill();
        if (graph_)
        {
            graph_->Stop();
            graph_->Close();
        }
        T_Singleton<RUDGraph>::Reset();
        T_Singleton<LayerList>::Reset();
        SourceControllerService::Instance()->Close();
        T_Singleton<SourceControllerService>::Reset();
        table_.reset();
        T_Singleton<TransitionLibrary>::Reset();
        TransitionProcessor::UnloadResources();
        RenderTargetPool::Instance()->Close();
        GPUResourceService::Instance()->ReleaseResources();
        OffscreenRendererTest::TearDown();
        T_Installable<Trace>::Uninstall();
        GPULevelService::Instance()->Classify(GPUTestSupport::Capabilities());
        // The preferences a test set (the engine's accuracy, the preview style ...) go with it,
        // as they would with its process.
        T_Singleton<Preferences>::Reset();
    }

    static std::wstring WidePath(const std::string& path) { return std::wstring(path.begin(), path.end()); }

    // The master output, rows from the top, as 0xAARRGGBB; empty when nothing was drawn.
    std::vector<uint32_t> ReadMaster()
    {
        auto* target = dynamic_cast<GPU::RenderTarget2D*>(graph_->GetMasterOutputTexture());
        if (!target)
            return {};
        EXPECT_EQ(target->GetSize(), GPU::Vector2DI(width_, height_));
        EXPECT_EQ(renderer_->BeginScene(*target), 0);
        std::vector<uint32_t> pixels = GPUTestSupport::ReadFramebuffer(width_, height_);
        renderer_->EndScene();
        return pixels;
    }

    // Draws of one frame.
    long Frame()
    {
        const long before = renderer_->GetDrawCount();
        graph_->ProcessFrame();
        return renderer_->GetDrawCount() - before;
    }

    int width_ = 0;
    int height_ = 0;
    CapturingTrace* trace_ = nullptr;
    GraphInitParams params_;
    std::unique_ptr<FixedRenderLayerPreferences> preferences_;
    RenderLayerManager manager_;
    std::unique_ptr<RenderLayerManagerService> table_;
    RUDGraph* graph_ = nullptr;
};
