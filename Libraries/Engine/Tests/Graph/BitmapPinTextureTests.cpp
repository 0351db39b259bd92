/*
 * Tests the textures behind a bitmap pin on a real offscreen renderer: when a bitmap is uploaded,
 * who shares the result and who frees it. One output feeds two inputs, so a test can read the same
 * content twice. Textures the pin makes itself are freed by it, textures handed to it are left
 * alone, and pooled ones are counted while held. The output needs Init with the renderer before a
 * bitmap can be uploaded, and Close while the renderer still exists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/Renderer.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "GraphTestSupport.h"
#include "Testing/GPU/OffscreenRendererTest.h"

// Must stand before the GL header, which looks at this macro to decide whether to declare the
// prototypes of extension functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace
{
// A texture that counts like a render target of the pool.
class PooledTexture : public GPU::BitmapTexture2D
{
public:
    PooledTexture(GPU::Renderer& renderer, ZelBitmap& bitmap)
        : GPU::BitmapTexture2D(renderer, bitmap, GPU::TCF_RGBA32, 0)
    {
    }
    bool IsPooledTexture() override { return true; }
    void AddReference() override { ++references; }
    void ReleaseReference() override { --references; }
    // Counts only what the pin takes and gives back: it starts at 0 and nothing is destroyed when
    // it returns there, so the object can live on the stack.
    int references = 0;
};

class BitmapPinTextureTest : public OffscreenRendererTest
{
protected:
    static void SetUpTestSuite()
    {
        // Set before the base suite starts, so that whatever it writes to the home folder lands in
        // the temporary one.
        home_ = GPUTestSupport::UseTemporaryHome("graph-tests");
        OffscreenRendererTest::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        // With an error code, a removal that fails is ignored instead of throwing out of the
        // tear-down.
        std::error_code ignored;
        if (!home_.empty())
            std::filesystem::remove_all(home_, ignored);
    }
    void SetUp() override
    {
        // A fatal failure inside a helper only leaves that helper; this wrapper makes the set-up
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(MakeRenderer(16, 16));
        out_ = &producer_.AddOutput();
        in_ = &consumer_.AddInput();
        other_ = &second_.AddInput();
        ASSERT_TRUE(Pin::Connect(*in_, *out_));
        ASSERT_TRUE(Pin::Connect(*other_, *out_));
        out_->Init(renderer_);
        bitmap_.reset(ZelBitmap::CreateBitmap(4, 2, ZBT_ARGB, true));
        Fill(*bitmap_, 0xFF102030u);
    }
    void TearDown() override
    {
        // Closed first because the pin may own a texture, and freeing it needs the renderer that
        // the base tear-down takes away.
        out_->Close();
        OffscreenRendererTest::TearDown();
    }

    // Writes the pixels as one run, so it fits only 32-bit bitmaps without padding at the row
    // ends, such as the 4 x 2 ones used here.
    static void Fill(ZelBitmap& bitmap, uint32_t colour)
    {
        auto* pixels = reinterpret_cast<uint32_t*>(bitmap.GetDataPtr());
        for (int i = 0; i < bitmap.GetWidth() * bitmap.GetHeight(); ++i)
            pixels[i] = colour;
    }
    static uint32_t FirstTexel(GPU::Texture2D& texture) { return GPUTestSupport::ReadTexels(texture)[0]; }
    // The cast is unchecked and holds only for textures with the OpenGL implementation.
    static unsigned GLName(GPU::Texture2D& texture)
    {
        return static_cast<GPU::TextureImplOGL*>(texture.GetImplementation())->GetTextureName();
    }

    static inline std::string home_;
    std::vector<std::wstring> journal_;
    JournalElement producer_{L"producer", journal_};
    JournalElement consumer_{L"consumer", journal_, true};
    JournalElement second_{L"second", journal_, true};
    BitmapPin* out_ = nullptr;
    BitmapPin* in_ = nullptr;
    BitmapPin* other_ = nullptr;
    std::unique_ptr<ZelBitmap> bitmap_;
};

// The bitmap's colour is changed behind the pin's back to tell uploads apart: while 0xFF102030 is
// read, the first upload is still in use, and 0xFF405060 appears only after the setter has been
// called again.
TEST_F(BitmapPinTextureTest, UploadsABitmapOnceForEveryReaderOfTheFrame)
{
    out_->SetBitmap(bitmap_.get());
    GPU::Texture2D* texture = in_->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(FirstTexel(*texture), 0xFF102030u);
    EXPECT_EQ(texture->GetColorFormat(), GPU::TCF_RGB32);

    // A second reader of the same content gets the same texture without a second upload.
    Fill(*bitmap_, 0xFF405060u);
    EXPECT_EQ(other_->GetTexture(), texture);
    EXPECT_EQ(FirstTexel(*texture), 0xFF102030u);

    // The producer hands the refilled bitmap on again: the texture is reused and refreshed once.
    out_->ClearUpdate();
    // The same pointer is set again; the call itself, not a changed address, is what causes the
    // new upload.
    out_->SetBitmap(bitmap_.get());
    EXPECT_EQ(in_->GetTexture(), texture);
    EXPECT_EQ(FirstTexel(*texture), 0xFF405060u);
}

// Reading has a side effect on the output: asking an input for the missing texture makes the pin
// upload the bitmap, and its kind changes to Bitmap, as if only that had been set.
TEST_F(BitmapPinTextureTest, BitmapWithoutTextureBecomesAnUploadedBitmap)
{
    out_->SetContent(bitmap_.get(), nullptr);
    EXPECT_EQ(out_->GetContentKind(), BitmapPin::BitmapAndTexture);
    GPU::Texture2D* texture = in_->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(out_->GetContentKind(), BitmapPin::Bitmap);
    EXPECT_EQ(other_->GetTexture(), texture);
}

TEST_F(BitmapPinTextureTest, FreesTheTextureItMadeWhenTheContentChanges)
{
    std::unique_ptr<ZelBitmap> next(ZelBitmap::CreateBitmap(4, 2, ZBT_ARGB, true));
    out_->SetBitmap(bitmap_.get());
    GPU::Texture2D* made = in_->GetTexture();
    ASSERT_NE(made, nullptr);
    // The number is kept because the texture object may be gone after the next setter, while GL
    // can still be asked about its name.
    const unsigned name = GLName(*made);
    ASSERT_TRUE(glIsTexture(name));
    out_->SetBitmap(next.get());
    // Asked before the next upload, since GL may hand out a freed name again and the check would
    // then find the new texture.
    EXPECT_FALSE(glIsTexture(name)) << "the texture made from the old bitmap is freed, not leaked";
    GPU::Texture2D* again = in_->GetTexture();
    ASSERT_NE(again, nullptr);
    const unsigned nextName = GLName(*again);
    out_->Close();
    EXPECT_FALSE(glIsTexture(nextName)) << "closing frees it too";
}

// The caller keeps ownership here. The texture must survive both ways of letting go, being
// replaced by a bitmap and closing the pin.
TEST_F(BitmapPinTextureTest, TexturesHandedToThePinAreNeverFreedByIt)
{
    std::unique_ptr<GPU::BitmapTexture2D> plain(
        GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap_, 0));
    ASSERT_NE(plain, nullptr);
    out_->SetTexture(plain.get());
    EXPECT_EQ(in_->GetTexture(), plain.get());
    out_->SetBitmap(bitmap_.get());
    EXPECT_TRUE(glIsTexture(GLName(*plain)));
    out_->SetContent(bitmap_.get(), plain.get());
    EXPECT_EQ(in_->GetTexture(), plain.get());
    out_->Close();
    EXPECT_TRUE(glIsTexture(GLName(*plain)));
}

// The count goes 1, 0, 1, 0: setting takes one reference, and replacing or closing gives it back.
// Reading through an input takes none that stays.
TEST_F(BitmapPinTextureTest, PooledTextureIsReferencedWhileHeld)
{
    PooledTexture pooled(*renderer_, *bitmap_);
    ASSERT_EQ(pooled.GetStatus(), 0);
    out_->SetTexture(&pooled);
    EXPECT_EQ(out_->GetContentKind(), BitmapPin::PooledTexture);
    EXPECT_EQ(pooled.references, 1);
    EXPECT_EQ(in_->GetTexture(), &pooled);
    // A null texture falls back to the plain Texture kind, as there is no object to ask whether it
    // is pooled.
    out_->SetTexture(nullptr);
    EXPECT_EQ(pooled.references, 0);
    EXPECT_EQ(out_->GetContentKind(), BitmapPin::Texture);
    EXPECT_EQ(in_->GetTexture(), nullptr);
    out_->SetContent(bitmap_.get(), &pooled);
    EXPECT_EQ(out_->GetContentKind(), BitmapPin::BitmapAndPooledTexture);
    EXPECT_EQ(pooled.references, 1);
    // Closed here, while the pooled texture on the stack is still alive to receive its release.
    out_->Close();
    EXPECT_EQ(pooled.references, 0);
}

// A bitmap of 0 x 0 gives a texture whose status is not 0. The pin counts as filled because it
// holds a pointer, so a reader must still test GetTexture for null.
TEST_F(BitmapPinTextureTest, InvalidTextureIsWithheldThoughThePinIsNotEmpty)
{
    ZelBitmap empty(0, 0, ZBT_ARGB);
    GPU::BitmapTexture2D broken(*renderer_, empty, GPU::TCF_RGB32, 0);
    ASSERT_NE(broken.GetStatus(), 0);
    out_->SetTexture(&broken);
    EXPECT_FALSE(out_->IsContentEmpty());
    EXPECT_EQ(in_->GetTexture(), nullptr);
}

TEST_F(BitmapPinTextureTest, TransferHandsOnTheUploadedTexture)
{
    JournalElement relay(L"relay", journal_);
    BitmapPin& relayIn = relay.AddInput();
    BitmapPin& relayOut = relay.AddOutput();
    ASSERT_TRUE(Pin::Connect(relayIn, *out_));
    out_->SetBitmap(bitmap_.get());
    // The source holds only a bitmap, yet the relay ends up with both parts: the transfer asks for
    // the texture too. The relay's output was never given a renderer, so it shares the texture
    // made by the source instead of uploading its own.
    relayOut.Transfer(relayIn);
    EXPECT_EQ(relayOut.GetContentKind(), BitmapPin::BitmapAndTexture);
    EXPECT_EQ(relayOut.GetBitmap(), bitmap_.get());
    EXPECT_EQ(relayOut.GetTexture(), in_->GetTexture());
}
} // namespace
