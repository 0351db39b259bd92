/*
 * Draws text over movie pictures and checks where pixels changed. The first test fills a Picture
 * with one known colour, lets TextRendererDraw write into its frame and measures the changed area,
 * for frames of several sizes in both pixel formats. The second goes through a whole
 * FFMPEGMoviePlayer: it plays a red clip with the statistics off and then on, and looks for bright
 * letters in the grabbed picture.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// The libav headers declare C functions; without this block the linker would look for C++ names.
extern "C"
{
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include "MovieGrabber.h"
#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayer.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGTextRenderer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "Testing/MediaMakers.h"

namespace
{
// Bold, clear screen, then 24 characters: 192 pixels wide in the decoder's 8-pixel font.
const std::string kText = std::string("\x1b[1m\x1b[2J") + "frame counter     000042\n";

// Owns a frame and its pixel buffer and frees both at the end of its scope, so a Picture must not
// be copied: both copies would free the same frame.
struct Picture
{
    Picture(int width, int height, AVPixelFormat format)
    {
        frame = av_frame_alloc();
        frame->width = width;
        frame->height = height;
        frame->format = format;
        // The row length is chosen here with an alignment of 16 and may exceed the visible width,
        // which is why rows are reached through linesize.
        av_image_alloc(frame->data, frame->linesize, width, height, format, 16);
        // A movie picture of one colour: BGRA (30, 200, 10), or a UYVY word pair.
        for (int y = 0; y < height; ++y)
        {
            uint8_t* row = frame->data[0] + static_cast<size_t>(y) * frame->linesize[0];
            for (int x = 0; x < width; ++x)
            {
                if (format == AV_PIX_FMT_BGRA)
                {
                    const uint8_t pixel[4] = {30, 200, 10, 255};
                    std::memcpy(row + x * 4, pixel, 4);
                }
                else
                {
                    // A UYVY pixel takes two bytes, chroma then luma. On a little-endian machine
                    // this word stores 7E as chroma and 5A as luma, the same for every pixel.
                    reinterpret_cast<uint16_t*>(row)[x] = 0x5A7E;
                }
            }
        }
    }
    ~Picture()
    {
        // av_image_alloc gives the frame a plain buffer that av_frame_free does not release, so
        // the buffer goes first, while the frame still points to it.
        FrameFreeBuffers(frame);
        av_frame_free(&frame);
    }
    bool Changed(int x, int y) const
    {
        const uint8_t* row = frame->data[0] + static_cast<size_t>(y) * frame->linesize[0];
        // Alpha is left out of the comparison: a renderer that touches just the fourth byte has
        // not changed the picture.
        if (frame->format == AV_PIX_FMT_BGRA)
            return row[x * 4] != 30 || row[x * 4 + 1] != 200 || row[x * 4 + 2] != 10;
        return reinterpret_cast<const uint16_t*>(row)[x] != 0x5A7E;
    }
    // The right and bottom edges of the changed pixels (-1 when none changed).
    void ChangedExtent(int& right, int& bottom) const
    {
        // Both results are inclusive positions and may come from different pixels: changes at (5,
        // 2) and (3, 7) give right 5 and bottom 7.
        right = bottom = -1;
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x)
                if (Changed(x, y))
                {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
    }
    AVFrame* frame;
};

class TextRendererTest : public PlayersTest
{
};
} // namespace

TEST_F(TextRendererTest, TextGoesOverTheTopLeftCornerAtTwiceTheSizeOnlyOnFramesLargerThanHd)
{
    struct Case
    {
        AVPixelFormat format;
        int width, height;
        bool doubled;
    };
    // Doubling needs both sides to be larger: 3840 x 1080 and 1920 x 1200 each exceed HD in one
    // direction and stay at single size. The 64 x 48 frames are smaller than the line of text,
    // which must then be cut at the frame's edge.
    const Case cases[] = {
        {AV_PIX_FMT_BGRA, 3840, 2160, true},     {AV_PIX_FMT_BGRA, 3840, 1080, false},
        {AV_PIX_FMT_BGRA, 640, 360, false},      {AV_PIX_FMT_UYVY422, 3840, 2160, true},
        {AV_PIX_FMT_UYVY422, 1920, 1200, false}, {AV_PIX_FMT_BGRA, 64, 48, false},
        {AV_PIX_FMT_UYVY422, 64, 48, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << (c.format == AV_PIX_FMT_BGRA ? " BGRA" : " UYVY"));
        TextRenderer* renderer = InitTextRenderer(320, 240, c.format);
        ASSERT_NE(renderer, nullptr);
        Picture picture(c.width, c.height, c.format);
        TextRendererDraw(renderer, kText.c_str(), picture.frame);
        int right = 0, bottom = 0;
        picture.ChangedExtent(right, bottom);
        ASSERT_GE(right, 0) << "the text shows";
        const int width = std::min(c.width, 192);
        if (c.doubled)
        {
            // At single size the 192-pixel line ends by column 191; doubled it reaches towards
            // 384. The 16-pixel row likewise grows to at most 32.
            EXPECT_GT(right, 320) << "two frame pixels a text pixel";
            EXPECT_GE(bottom, 16);
            EXPECT_LT(bottom, 32);
        }
        else
        {
            EXPECT_LT(right, width);
            EXPECT_LT(bottom, std::min(c.height, 16));
        }
        // The text's black leaves the movie visible: below the line and right of it.
        EXPECT_FALSE(picture.Changed(std::min(c.width, 320) - 1, std::min(c.height, 240) - 1));
        FreeTextRenderer(renderer);
    }
    // Both functions accept a null renderer: freeing does nothing and drawing returns null.
    FreeTextRenderer(nullptr);
    EXPECT_EQ(TextRendererDraw(nullptr, kText.c_str()), nullptr);
}

TEST_F(TextRendererTest, StatisticsSwitchedOnShowInTheMoviePicture)
{
    ClipFolder clips("overlay-clips");
    VisualSourceService::Instance();
    FFMPEGMoviePlayer player(Wide(clips.Clip("red.mp4")).c_str(), true, true);
    ASSERT_TRUE(player.Init());
    ASSERT_TRUE(player.Start(true));
    // The pass without statistics comes first and shows that the clip itself has no bright green
    // pixel, so those found in the second pass come from the text.
    for (bool on : {false, true})
    {
        SCOPED_TRACE(on);
        player.DisplayStatistics(on);
        MovieGrabber grab(player);
        grab.At(on ? 0.5 : 0.2);
        ZelBitmap& bitmap = grab.Bitmap();
        // Red stays red except where the text's bright letters are.
        int bright = 0;
        for (int y = 0; y < bitmap.GetHeight(); ++y)
            for (int x = 0; x < bitmap.GetWidth(); ++x)
            {
                const uint8_t* pixel =
                    bitmap.GetDataPtr() + static_cast<size_t>(y) * bitmap.GetRowBytes() + x * 4;
                // Red has next to no green, while the bright letters have a lot, so the green byte
                // separates the two.
                bright += pixel[1] > 128 ? 1 : 0;
            }
        if (on)
            EXPECT_GT(bright, 20);
        else
            EXPECT_EQ(bright, 0);
    }
    player.Stop();
}
