/*
 * Tests how a bitmap pin stores and passes on its content, without any renderer. An output pin
 * holds the content; a connected input holds nothing and answers by asking the output. Since no
 * pin is initialised with a renderer, the tests stay with bitmaps and null textures and never ask
 * for an upload.
 */
#include <gtest/gtest.h>

#include "Framework/ZelBitmap.h"
#include "GraphTestSupport.h"

namespace
{
class BitmapPinTest : public ::testing::Test
{
protected:
    // Declared before the elements, which are given a reference to it when they are constructed.
    std::vector<std::wstring> journal_;
    JournalElement producer_{L"producer", journal_};
    JournalElement consumer_{L"consumer", journal_, true};
    ZelBitmap bitmap_{4, 2, ZBT_ARGB};
};

// With no output to ask, the getters return null instead of failing.
TEST_F(BitmapPinTest, InputWithoutConnectionReadsAsEmpty)
{
    BitmapPin& in = consumer_.AddInput();
    EXPECT_EQ(in.GetTexture(), nullptr);
    EXPECT_EQ(in.GetBitmap(), nullptr);
    EXPECT_FALSE(in.Updated());
    EXPECT_TRUE(in.IsContentEmpty());
}

TEST_F(BitmapPinTest, ReadsThroughAnInputFollowTheOutputThatFeedsIt)
{
    BitmapPin& out = producer_.AddOutput();
    BitmapPin& in = consumer_.AddInput();
    ASSERT_TRUE(Pin::Connect(in, out));
    EXPECT_TRUE(out.IsContentEmpty());
    out.SetBitmap(&bitmap_);
    EXPECT_EQ(out.GetContentKind(), BitmapPin::Bitmap);
    EXPECT_EQ(in.GetBitmap(), &bitmap_);
    EXPECT_TRUE(in.Updated());
    EXPECT_FALSE(out.IsContentEmpty());
    EXPECT_TRUE(in.IsContentEmpty()) << "an input pin holds nothing itself";
    out.ClearUpdate();
    EXPECT_FALSE(in.Updated());
    // Clearing on the input side doesn't hide later changes: setting even the same bitmap again
    // marks the content updated.
    in.ClearUpdate();
    out.SetBitmap(&bitmap_);
    EXPECT_TRUE(in.Updated()) << "every setter marks the content updated";
}

// The kind tells which setter was used, not whether there is anything to read: after
// SetTexture(nullptr) it is Texture, yet the pin is empty. With both parts given, one that isn't
// null is enough to make it non-empty.
TEST_F(BitmapPinTest, ContentKindsFollowTheSetters)
{
    BitmapPin& out = producer_.AddOutput();
    out.SetTexture(nullptr);
    EXPECT_EQ(out.GetContentKind(), BitmapPin::Texture);
    EXPECT_TRUE(out.IsContentEmpty());
    EXPECT_EQ(out.GetTexture(), nullptr);
    out.SetContent(&bitmap_, nullptr);
    EXPECT_EQ(out.GetContentKind(), BitmapPin::BitmapAndTexture);
    EXPECT_FALSE(out.IsContentEmpty());
    EXPECT_EQ(out.GetBitmap(), &bitmap_);
    out.SetContent(nullptr, nullptr);
    EXPECT_TRUE(out.IsContentEmpty());
    EXPECT_EQ(out.GetTexture(), nullptr);
}

// Closed is a kind of its own, different from a setter called with null, and not final: the next
// setter brings the pin back into use.
TEST_F(BitmapPinTest, ClosedPinReadsAsEmptyUntilSetAgain)
{
    BitmapPin& out = producer_.AddOutput();
    out.SetBitmap(&bitmap_);
    out.Close();
    EXPECT_EQ(out.GetContentKind(), BitmapPin::Closed);
    EXPECT_EQ(out.GetTexture(), nullptr);
    EXPECT_EQ(out.GetBitmap(), nullptr);
    EXPECT_TRUE(out.IsContentEmpty());
    out.SetBitmap(&bitmap_);
    EXPECT_FALSE(out.IsContentEmpty());
}

TEST_F(BitmapPinTest, TransferFromAnInputCopiesWhatItsOutputHolds)
{
    JournalElement relay(L"relay", journal_);
    BitmapPin& out = producer_.AddOutput();
    BitmapPin& in = relay.AddInput();
    BitmapPin& relayOut = relay.AddOutput();
    ASSERT_TRUE(Pin::Connect(in, out));
    out.SetContent(&bitmap_, nullptr);
    // The input itself counts as empty, so the transfer has to read through it to the producer's
    // output. The relay's output then holds the same bitmap pointer and is marked updated.
    relayOut.Transfer(in);
    EXPECT_EQ(relayOut.GetBitmap(), &bitmap_);
    EXPECT_TRUE(relayOut.Updated());
    EXPECT_FALSE(relayOut.IsContentEmpty());
}
} // namespace
