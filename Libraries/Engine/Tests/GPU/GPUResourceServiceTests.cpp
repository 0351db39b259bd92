/*
 * Runs the GPU resource service against a real offscreen renderer, with a fake visual source in
 * place of picture files. SolidHandler answers every path with a SolidSource of one colour, and
 * SourceLog counts how many were opened and deleted, which shows whether the pool shares, keeps
 * and frees its sources. The tests follow the service's life: Initialize, CreateResources,
 * ReleaseResources, perhaps CreateResources again, then Destroy. Standby textures and lookup
 * volumes depend on the GPU level, so a test picks its level before it creates resources.
 */
#include <memory>

#include "EngineGPUFixture.h"
#include "Framework/Path.h"
#include "GPU/GPUResourceService.h"
#include "GPU/GPUTextureResource.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/BitmapTexture3D.h"
#include "GPUService/GPULevelService.h"
#include "Services/VisualSources/VisualHandler.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "Testing/GPU/GPUTestSupport.h"

namespace
{
// Sources and handler hold this by reference and write to it even from a destructor, so it has to
// outlive them; the fixture owns it and drops the services in TearDown.
struct SourceLog
{
    int opened = 0;
    int deleted = 0;
};

// A still whose picture is a solid colour; files named "missing*" do not open.
class SolidSource : public VisualSource
{
public:
    SolidSource(SourceLog& log, int width, int height) : log_(log)
    {
        bitmap_.reset(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
        auto* pixels = reinterpret_cast<uint32_t*>(bitmap_->GetDataPtr());
        // The picture is filled as one run of width x height pixels, which relies on rows without
        // padding between them.
        for (int i = 0; i < width * height; ++i)
            pixels[i] = 0xFF20C040u;
    }
    ~SolidSource() override { ++log_.deleted; }
    int GetWidth() override { return bitmap_->GetWidth(); }
    int GetHeight() override { return bitmap_->GetHeight(); }
    bool CanUnload() override { return true; }
    ZelBitmap* GetBitmap() override { return bitmap_.get(); }
    VisualSourceType GetType() override { return VST_Image; }
    ZelBitmap* GetSnapshot(float) override { return nullptr; }

protected:
    void onTrigger(double&, const RenderTargetProperties*) override {}
    bool onInit() override
    {
        const std::wstring text = GetPath().GetText();
        // The word may stand anywhere in the path, folder names included. A refused source is not
        // counted as opened, though its destructor still counts as a deletion.
        if (text.find(L"missing") != std::wstring::npos)
            return false;
        ++log_.opened;
        return true;
    }
    void onClose() override {}
    bool onStart() override { return true; }
    void onStop() override {}

private:
    SourceLog& log_;
    std::unique_ptr<ZelBitmap> bitmap_;
};

class SolidHandler : public VisualHandler
{
public:
    explicit SolidHandler(SourceLog& log) : log_(log) {}
    VisualSource* CreateSource(const Path& path) const override
    {
        // 8 x 64 pixels hold exactly eight slices of 8 x 8, so the same picture serves as a flat
        // texture and as the 8 x 8 x 8 volume of the restart test.
        auto* source = new SolidSource(log_, 8, 64);
        source->SetPath(path);
        return source;
    }
    bool HandleType(ZelFileType) const override { return true; }
    int32_t GetFourCC() const override { return 0x54534554; }
    const wchar_t* GetName() const override { return L"solid"; }

private:
    SourceLog& log_;
};

// Leaves both sizes untouched; the tests use its address alone, to tell whose sizer is installed.
class NoSizer : public VisualSizer
{
public:
    void Size(int&, int&) override {}
};
} // namespace

class GPUResourceServiceTest : public EngineGPUTest
{
protected:
    void SetUp() override
    {
        EngineGPUTest::SetUp();
        // Starts from a fresh source service, so that handlers or sizers left by another test
        // cannot answer in place of the solid one.
        T_Singleton<VisualSourceService>::Reset();
        VisualSourceService::Instance()->AddVisualSourceHandler(new SolidHandler(log_));
        service_ = std::make_unique<GPUResourceService>();
    }
    void TearDown() override
    {
        // Textures are released while the renderer still exists; the base TearDown, which takes it
        // down, therefore comes last.
        service_->ReleaseResources();
        service_.reset();
        T_Singleton<VisualSourceService>::Reset();
        EngineGPUTest::TearDown();
    }
    void Level(int level, uint32_t textureMax = 8192)
    {
        GPULevelService::Instance()->Classify(GPUTestSupport::Capabilities(textureMax, true));
        // Comes after Classify so that the level the test asked for is the one in force, whatever
        // the capabilities alone would give.
        GPULevelService::Instance()->SetLevel(level);
    }

    SourceLog log_;
    std::unique_ptr<GPUResourceService> service_;
};

TEST_F(GPUResourceServiceTest, StandbyTexturesAtEveryLevelLookupVolumesAboveLevelOne)
{
    // Levels 0 and 1 must do without the lookup volumes, 2 and 4 must have them; going through all
    // four with one service also proves that it can be released and filled again.
    for (int level : {0, 1, 2, 4})
    {
        Level(level);
        service_->Initialize();
        service_->CreateResources(*renderer_);
        ASSERT_NE(service_->blackTexture, nullptr) << level;
        ASSERT_NE(service_->transparentTexture, nullptr) << level;
        EXPECT_EQ(service_->blackTexture->GetSize(), GPU::Vector2DI(16, 16));
        EXPECT_EQ(service_->rgbToHsvTexture != nullptr, level > 1) << level;
        EXPECT_EQ(service_->hsvToRgbTexture != nullptr, level > 1) << level;
        if (level > 1)
        {
            EXPECT_EQ(service_->hsvToRgbTexture->GetStatus(), 0);
            EXPECT_EQ(service_->hsvToRgbTexture->GetSize(), GPU::Vector3DI(32, 32, 32));
        }
        service_->ReleaseResources();
        EXPECT_EQ(service_->blackTexture, nullptr);
    }
    // The lower levels must skip the volumes silently: a missing volume there is a choice and not
    // an error.
    EXPECT_EQ(trace_->Count(L"Error creating texture"), 0u);
}

TEST_F(GPUResourceServiceTest, StandbyPicturesAreOpaqueBlackAndTransparent)
{
    Level(2);
    service_->Initialize();
    service_->CreateResources(*renderer_);
    const ZelBitmap* black = service_->blackTexture->GetBitmap();
    const ZelBitmap* clear = service_->transparentTexture->GetBitmap();
    const unsigned char* b = black->GetDataPtr();
    // Or-ing the three colour bytes gives 0 just when all of them are 0; the fourth byte is alpha.
    EXPECT_EQ(b[0] | b[1] | b[2], 0);
    EXPECT_EQ(b[3], 255);
    EXPECT_EQ(clear->GetDataPtr()[3], 0);
    EXPECT_EQ(RgbDistance(ReadPixel(*service_->blackTexture, 30, 20), 0xFF000000u), 0);
    // Slice 31 (red level 31), row 0, pixel 0 of the RGB-to-HSV volume: hue 0, saturation and value 255.
    const ZelBitmap* rgbToHsv = service_->GetRgbToHsvBitmap();
    // The volume is stored as one tall bitmap, 32 slices of 32 rows, so slice 31 begins at row 31
    // x 32 = 992 of 1024.
    ASSERT_EQ(rgbToHsv->GetHeight(), 32 * 32);
    const auto* row =
        reinterpret_cast<const uint32_t*>(rgbToHsv->GetDataPtr() + 31 * 32 * rgbToHsv->GetRowBytes());
    // The mask drops the top byte, which this test does not care about; 0x00FFFF then reads as hue
    // 0, saturation 255, value 255.
    EXPECT_EQ(row[0] & 0xFFFFFFu, 0x00FFFFu);
}

TEST_F(GPUResourceServiceTest, ConversionVolumeThatCannotBeMadeIsLeftNullAndLogged)
{
    // A texture limit of 0 leaves no room for a lookup volume.
    Level(3, 0);
    service_->Initialize();
    service_->CreateResources(*renderer_);
    EXPECT_EQ(service_->rgbToHsvTexture, nullptr);
    EXPECT_EQ(service_->hsvToRgbTexture, nullptr);
    // One line for each volume shows that the first failure does not stop the second attempt, and
    // the black texture below shows that the rest is still made.
    EXPECT_EQ(trace_->Count(L"GPUResourceService:: Error creating texture rgbToHsvTexture"), 1u);
    EXPECT_EQ(trace_->Count(L"GPUResourceService:: Error creating texture hsvToRgbTexture"), 1u);
    EXPECT_NE(service_->blackTexture, nullptr);
}

TEST_F(GPUResourceServiceTest, FilePoolSharesOneResourcePerResolvedPath)
{
    Level(2);
    service_->Initialize();
    service_->CreateResources(*renderer_);
    GPUTextureResource* flat =
        service_->GetTextureResourceFromPool(Path(L"/pictures/a.png"), 2, GPU::Vector3DI());
    ASSERT_NE(flat, nullptr);
    // The path alone is the key: a later request with another kind and size gets the first
    // resource, whose kind stays 2.
    EXPECT_EQ(service_->GetTextureResourceFromPool(Path(L"/pictures/a.png"), 3, GPU::Vector3DI(8, 8, 8)),
              flat);
    EXPECT_EQ(flat->GetKind(), 2);
    Path::SetAlias(L"gputestone", L"/pictures");
    Path::SetAlias(L"gputesttwo", L"/pictures");
    GPUTextureResource* viaOne =
        service_->GetTextureResourceFromPool(Path(L"gputestone:b.png"), 2, GPU::Vector3DI());
    GPUTextureResource* viaTwo =
        service_->GetTextureResourceFromPool(Path(L"gputesttwo:b.png"), 2, GPU::Vector3DI());
    // Both aliases resolve to /pictures/b.png, so the pool compares resolved paths and not the
    // text it was given. With a.png that makes two entries.
    EXPECT_EQ(viaOne, viaTwo);
    EXPECT_EQ(service_->GetPoolSize(), 2u);
    GPU::Texture* texture = flat->GetTexture(*renderer_);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(RgbDistance(ReadPixel(*texture, 3, 3), 0xFF20C040u), 0);
}

TEST_F(GPUResourceServiceTest, FailedRequestLeavesTheSizersAndThePoolAsTheyWere)
{
    // Two separate objects, so that a restore which mixes up the image and movie sizers is noticed
    // as well.
    NoSizer image, movie;
    VisualSourceService::Instance()->SetSizer(VST_Image, &image);
    VisualSourceService::Instance()->SetSizer(VST_Movie, &movie);
    EXPECT_EQ(service_->GetTextureResourceFromPool(Path(L"/pictures/missing.png"), 2, GPU::Vector3DI()),
              nullptr);
    EXPECT_EQ(trace_->Count(L"GPUResourceService: Failed to load resource /pictures/missing.png"), 1u);
    EXPECT_EQ(service_->GetPoolSize(), 0u);
    EXPECT_EQ(VisualSourceService::Instance()->GetSizer(VST_Image), &image);
    EXPECT_EQ(VisualSourceService::Instance()->GetSizer(VST_Movie), &movie);
    // No sizer was set for this type, and the failed request must not leave one behind.
    EXPECT_EQ(VisualSourceService::Instance()->GetSizer(VST_Flash), nullptr);
    // The sizers are locals of this test, so the service has to forget their addresses before they
    // go out of scope.
    VisualSourceService::Instance()->SetSizer(VST_Image, nullptr);
    VisualSourceService::Instance()->SetSizer(VST_Movie, nullptr);
}

TEST_F(GPUResourceServiceTest, EngineRestartRemakesTexturesFromTheKeptSources)
{
    Level(2);
    service_->Initialize();
    // Requested before CreateResources, so the pool holds the resource first and the texture
    // appears when resources are created.
    GPUTextureResource* volume =
        service_->GetTextureResourceFromPool(Path(L"/pictures/lut.png"), 3, GPU::Vector3DI(8, 8, 8));
    ASSERT_NE(volume, nullptr);
    service_->CreateResources(*renderer_);
    ASSERT_NE(volume->texture, nullptr);
    EXPECT_EQ(volume->texture->GetType(), GPU::TT_3D);
    service_->ReleaseResources();
    // Only the texture goes here; the pooled resource and its opened source stay, which keeps this
    // pointer valid for the second round.
    EXPECT_EQ(volume->texture, nullptr);
    service_->CreateResources(*renderer_);
    EXPECT_NE(volume->texture, nullptr);
    EXPECT_EQ(log_.opened, 1) << "the file is not opened again";

    // A user's own reference keeps the resource through its Release; Destroy frees it afterwards.
    ++volume->referenceCount;
    EXPECT_EQ(volume->Release(), 1);
    EXPECT_NE(volume->texture, nullptr);
    service_->ReleaseResources();
    // Destroy drops the pool's last reference, which deletes the source; the volume pointer must
    // not be used from here on.
    service_->Destroy();
    EXPECT_EQ(log_.deleted, 1);
    EXPECT_EQ(service_->GetPoolSize(), 0u);
}
