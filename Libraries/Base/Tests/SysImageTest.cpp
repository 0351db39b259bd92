/*
 * Checks the image adapter on real wxImage objects: creation, size, raw pixel access and exchange
 * of the adapter. Calls go through SysImage::Get(), which must still deliver a working adapter
 * after Uninstall().
 */
#include "System/SysImage.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include "SystemAdapters/WXW/WXWSysImage.h"

namespace
{
// Counts what goes through it, to show that the installed adapter is the one used.
class CountingSysImage : public WXWSysImage
{
public:
    bool Create(wxImage& image, int width, int height) override
    {
        ++creates;
        return WXWSysImage::Create(image, width, height);
    }
    int creates = 0;
};
} // namespace

TEST(SysImageTest, MakesBlackToolkitImagesAndReadsThemBack)
{
    SysImage& images = SysImage::Get();
    SysImagePtr image(images.NewImage());
    ASSERT_TRUE(image);
    EXPECT_FALSE(images.IsOk(*image));
    EXPECT_EQ(images.GetWidth(*image), 0);
    EXPECT_EQ(images.GetData(*image), nullptr);

    ASSERT_TRUE(images.Create(*image, 3, 2));
    EXPECT_TRUE(images.IsOk(*image));
    EXPECT_EQ(images.GetWidth(*image), 3);
    EXPECT_EQ(images.GetHeight(*image), 2);
    unsigned char* pixels = images.GetData(*image);
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 3 * 2 * 3; ++i)
        EXPECT_EQ(pixels[i], 0) << i;

    // Rows of red, green, blue, top row first: what the toolkit itself reads.
    pixels[(1 * 3 + 2) * 3 + 0] = 200;
    // The offset is (row * width + column) * 3 + channel. For column 2 in row 1 that is (1 * 3 +
    // 2) * 3 = 15, so byte 15 is red and byte 17 blue.
    pixels[(1 * 3 + 2) * 3 + 2] = 10;
    EXPECT_EQ(image->GetRed(2, 1), 200);
    EXPECT_EQ(image->GetGreen(2, 1), 0);
    EXPECT_EQ(image->GetBlue(2, 1), 10);
    const wxImage& constant = *image;
    // The const overload must return the same buffer, not a copy.
    EXPECT_EQ(images.GetData(constant), pixels);

    EXPECT_FALSE(images.Create(*image, 0, 4));
}

TEST(SysImageTest, TheInstalledAdapterServesUntilItIsUninstalled)
{
    auto* counting = new CountingSysImage();
    SysImage::Install(counting);
    wxImage image;
    EXPECT_TRUE(SysImage::Get().Create(image, 1, 1));
    // Read while the adapter is installed; the pointer is not used after Uninstall().
    EXPECT_EQ(counting->creates, 1);
    SysImage::Uninstall();
    EXPECT_TRUE(SysImage::Get().Create(image, 2, 2));
    EXPECT_EQ(image.GetWidth(), 2);
}
