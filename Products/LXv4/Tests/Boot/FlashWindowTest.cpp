// A Flash movie in the running program: with a movie plug-in installed (the test plug-in, named by
// MRV_FLASH_PLUGIN), a ".swf" cell plays on the master output, its frames following the time.
#include "WindowSession.h"

#include <fstream>

using namespace windowtest;

namespace
{
class FlashWindowTest : public MorvaneWindowTest
{
};
} // namespace

TEST_F(FlashWindowTest, AFlashMovieCellPlaysThroughThePlugin)
{
    // 300 frames at 30 a second; the test plug-in draws frame n as red 64, green n / 256, blue n % 256.
    const unsigned char header[] = {'F',  'W',  'S',  10,   0x40, 0x9C, 0,    0,    0x78, 0x00, 0x05,
                                    0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x1E, 0x2C, 0x01};
    const std::string movie = home_ + "/clip.swf", project = home_ + "/Flash.lx";
    std::ofstream(movie, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof(header));
    ASSERT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' '" + movie + "' > /dev/null"));
    env_.push_back("MRV_FLASH_PLUGIN=" MRV_FLASH_TEST_PLUGIN);
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    Rect master, bank;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    const wxPoint centre(placeOf("master preview", master).cx(), placeOf("master preview", master).cy());

    ASSERT_TRUE(trigger(bank, 0)) << log();
    int rgb[3] = {0, 0, 0};
    const auto drawn = [](const int* c) { return std::abs(c[0] - 64) <= 12 && c[1] <= 12; };
    ASSERT_TRUE(shows(centre, drawn, rgb)) << rgb[0] << " " << rgb[1] << " " << rgb[2] << "\n" << log();
    keep("flash-cell.png");
    // The movie plays: the frame (blue) moves on.
    const int first = rgb[2];
    EXPECT_TRUE(shows(
        centre, [&](const int* c) { return drawn(c) && std::abs(c[2] - first) > 20; }, rgb))
        << first << " then " << rgb[0] << " " << rgb[1] << " " << rgb[2];
    EXPECT_NE(log().find("Initializing Flash Plugin from file"), std::string::npos) << log();
    EXPECT_EQ(log().find("Exception ["), std::string::npos) << log();
}
