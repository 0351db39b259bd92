/*
 * Checks how text movies are recognised, laid out and drawn. The movie files made here all hold
 * the same three bytes, so what tells them apart is folder and file name, plus the text or colour
 * set afterwards. A typical test makes a file, builds a TextMoviePlayer on its path, calls Init,
 * sets a text, then asks CurrentLook for the layout at a given time or draws one picture through
 * Drawn. Count sorts the drawn pixels inside and outside the text box, so the tests compare pixel
 * numbers and not exact letter shapes.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Framework/ZelBitmap.h"
#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/FlashPlayers/LumaAlpha.h"
#include "Services/VisualSources/FlashPlayers/TextMovieLoader.h"
#include "Services/VisualSources/FlashPlayers/TextMoviePlayer.h"

namespace
{
class TextMoviePlayerTest : public PlayersTest
{
protected:
    std::wstring Movie(const std::string& folder, const std::string& name)
    {
        std::filesystem::create_directories(File(folder));
        const std::string path = File(folder + "/" + name);
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is handed out.
        std::ofstream(path, std::ios::binary) << "FWS";
        return Wide(path);
    }

    struct Counts
    {
        long light = 0;         // bright pixels
        long other = 0;         // pixels that are neither the background nor bright
        long backgroundOff = 0; // pixels of the wrong background
    };

    // Counts inside and outside the box (centre x, y, size w × h, its corner at x - w / 2, y - h / 2)
    // of a drawn picture.
    static void Count(ZelBitmap& bitmap, int x, int y, int w, int h, int insideBackground, int insideAlpha,
                      int outsideAlpha, Counts& inside, Counts& outside)
    {
        for (int row = 0; row < bitmap.GetHeight(); ++row)
            for (int col = 0; col < bitmap.GetWidth(); ++col)
            {
                const unsigned char* p = bitmap.GetDataPtr() + row * bitmap.GetRowBytes() + col * 4;
                // The box is half open on its right and bottom. For x 960 and w 1440 it takes
                // columns 240 to 1679; for y 540 and h 432 it takes rows 324 to 755.
                const bool in =
                    col >= x - w / 2 && col < x - w / 2 + w && row >= y - h / 2 && row < y - h / 2 + h;
                Counts& c = in ? inside : outside;
                // Outside the box the background is taken as black in every test; only its alpha
                // is a parameter.
                const int background = in ? insideBackground : 0;
                const int alpha = in ? insideAlpha : outsideAlpha;
                // Brightness is judged by the green byte alone, and the order of the tests
                // matters: a bright pixel counts as light whatever its alpha. With background 128,
                // green from 120 to 136 is still background, and such a pixel is counted as off
                // only if its alpha differs.
                if (p[1] > 200)
                    ++c.light;
                else if (p[1] == background && p[3] == alpha)
                    continue;
                else if (p[1] > background + 8 || p[1] + 8 < background)
                    ++c.other;
                else if (p[3] != alpha)
                    ++c.backgroundOff;
            }
    }

    // Starts the movie, draws one picture and hands it to the check under the source's lock.
    template <class F> static void Drawn(TextMoviePlayer& movie, F check)
    {
        // A failed assertion leaves this helper only, not the test that called it. The same holds
        // for an assertion inside the check, so Unlock and Stop below still run.
        ASSERT_TRUE(movie.Start(true));
        double t = 0.5;
        movie.Trigger(t, nullptr);
        // The picture asked for by Trigger has to be finished before the lock is taken and the
        // bitmap read.
        movie.WaitForFrame();
        movie.Lock();
        ZelBitmap* bitmap = movie.GetBitmap();
        EXPECT_TRUE(movie.Updated());
        if (bitmap)
            check(*bitmap);
        else
            ADD_FAILURE() << "no picture";
        movie.Unlock();
        movie.Stop();
    }
};
} // namespace

TEST_F(TextMoviePlayerTest, DrawsTheTypedTextInsideItsBoxOnBlack)
{
    TextMoviePlayer movie(Movie("texts", "Text_Centered.swf").c_str());
    ASSERT_TRUE(movie.Init());
    EXPECT_TRUE(movie.HasEditableText());
    EXPECT_FALSE(movie.HasAlphaChannel());
    EXPECT_EQ(movie.GetParameterCount(), 0);
    EXPECT_DOUBLE_EQ(movie.GetDuration(), TextMoviePlayer::kDeclaredDuration);
    movie.SetText(L"HELLO WORLD");
    Drawn(movie,
          [](ZelBitmap& bitmap)
          {
              ASSERT_EQ(bitmap.GetWidth(), 1920);
              ASSERT_EQ(bitmap.GetHeight(), 1080);
              Counts inside, outside;
              // This movie has no alpha channel, so alpha 255 is expected on both sides of the box
              // edge.
              Count(bitmap, 960, 540, 1440, 432, 0, 255, 255, inside, outside);
              EXPECT_GT(inside.light, 20000);
              EXPECT_EQ(outside.light, 0);
              EXPECT_EQ(outside.other, 0);
              EXPECT_EQ(outside.backgroundOff, 0);
          });
}

TEST_F(TextMoviePlayerTest, KeysASubtitleMovieByBrightnessOverItsSolidBox)
{
    TextMoviePlayer movie(Movie("any", "Subtitle_DejaVu_Lower_Solid_Std_Static.swf").c_str());
    ASSERT_TRUE(movie.Init());
    EXPECT_TRUE(movie.HasAlphaChannel());
    // Until SetText is called, the player reports this placeholder as its text.
    EXPECT_EQ(movie.GetText(), L"_TEXT_");
    movie.SetText(L"Subtitle line");
    const TextMovieLook look = movie.CurrentLook(0.0);
    EXPECT_EQ(look.boxX, 960);
    EXPECT_EQ(look.boxY, 877);
    EXPECT_EQ(look.boxWidth, 1440);
    EXPECT_EQ(look.boxHeight, 405);
    EXPECT_EQ(look.backgroundLuminance, 128);
    EXPECT_EQ(look.font, L"dejavu");
    Drawn(movie,
          [](ZelBitmap& bitmap)
          {
              Counts inside, outside;
              // Grey 128 keyed to alpha 128 inside the box, transparent black outside.
              Count(bitmap, 960, 877, 1440, 405, 128, 128, 0, inside, outside);
              EXPECT_GT(inside.light, 5000);
              EXPECT_EQ(outside.light, 0);
              EXPECT_EQ(outside.other, 0);
              EXPECT_EQ(outside.backgroundOff, 0);
              // The box's corner: the solid background, half keyed.
              const unsigned char* corner =
                  bitmap.GetDataPtr() + (877 - 200) * bitmap.GetRowBytes() + (960 - 716) * 4;
              // The pixel read is at row 677, column 244, two rows and four columns inside the
              // box's corner at 675 and 240, where no letter reaches.
              EXPECT_EQ(corner[1], 128);
              EXPECT_EQ(corner[3], 128);
          });
}

TEST_F(TextMoviePlayerTest, ZoomsANewLineFromHalfToFullSize)
{
    TextMoviePlayer movie(Movie("any", "Subtitle_DejaVu_Full_Trsp_Std_Zoom.swf").c_str());
    ASSERT_TRUE(movie.Init());
    movie.SetText(L"Zoom");
    // The time is read after SetText, so the zoom has already run for a moment. At the 25 points
    // per half second checked below, the tolerance of 1.0 allows for 20 ms.
    const double now = TimeService::Instance()->GetTime();
    EXPECT_NEAR(movie.CurrentLook(now).zoom, 50.0, 1.0);
    EXPECT_NEAR(movie.CurrentLook(now + 0.5).zoom, 75.0, 1.0);
    // Past its end the zoom stays at exactly 100, so no tolerance is needed.
    EXPECT_DOUBLE_EQ(movie.CurrentLook(now + 2.0).zoom, 100.0);
    EXPECT_EQ(movie.CurrentLook(now).backgroundLuminance, 0);

    // A colour the movie is given.
    movie.SetVariableValue(L"text_colour", L"#00FF00");
    EXPECT_EQ(movie.CurrentLook(now).colour, 0x00FF00u);
}

TEST_F(TextMoviePlayerTest, KeysByBrightness)
{
    unsigned char pixels[8] = {40, 100, 200, 255, 255, 255, 255, 0};
    ApplyLumaAlpha(pixels, 2, 1, 8);
    // The first byte counts twice: (80 + 100 + 200) / 4 = 95. The second pixel gives 1020 / 4 =
    // 255, which replaces its old alpha of 0, and the colour bytes stay as they were.
    EXPECT_EQ(pixels[3], (2 * 40 + 100 + 200) / 4);
    EXPECT_EQ(pixels[7], 255);
    EXPECT_EQ(pixels[0], 40);
}

TEST_F(TextMoviePlayerTest, LoaderTakesTheTextLibraryAndSubtitleMoviesOnly)
{
    // Set before any path is checked, so that a path resolved through this alias lands in the
    // test's own folder.
    Path::SetAlias(L"res", Wide(folder_).c_str());
    struct Case
    {
        // The cases vary folder, name and the case of the extension: a subtitle name is taken even
        // outside the texts folder, while a plain movie name there or a .txt file among the texts
        // is not.
        const char* folder;
        const char* name;
        bool taken;
    } cases[] = {
        {"texts", "Text_Centered.swf", true},
        {"movies", "Intro.swf", false},
        {"movies", "Intro_Subtitle_Lucida_Lower_Solid_Ital_Zoom.SWF", true},
        {"texts", "notes.txt", false},
    };
    TextMovieLoader loader;
    for (const Case& c : cases)
    {
        const Path path(Movie(c.folder, c.name));
        EXPECT_EQ(TextMovieLoader::IsTextMovie(path), c.taken) << c.name;
        VisualSource* source = loader.CreateSource(path);
        EXPECT_EQ(source != nullptr, c.taken) << c.name;
        // The caller owns the source; for a refused path this deletes a null pointer, which does
        // nothing.
        delete source;
    }
}
