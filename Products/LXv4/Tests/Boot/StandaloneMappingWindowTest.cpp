// Standalone mapping in the running program: the outputs go through the mapping program, which
// does not run, so Morvane performs "Mapping.xml" through the integration library onto its output
// display (the second screen); a broken mapping file or a missing library is reported once and the
// program goes on.
#include "WindowSession.h"

#include <fstream>

#include "../../../Tessaplanar/Tests/Integration/MappingFileMaker.h"

using namespace windowtest;

namespace
{
class StandaloneMappingWindowTest : public MorvaneWindowTest
{
protected:
    // The preferences of a performer whose outputs go through the mapping program.
    void outputsThroughMappingProgram() { preferences("DISPLAYOUTPUTMODE=\"1\""); }
    // The mapping file standalone mapping performs.
    void writeMappingFile(const std::string& text)
    {
        const std::string folder = home_ + "/data/Zentil/Morvane/Tessaplanar";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/Mapping.xml") << text;
    }
};
} // namespace

// Standalone mapping: the outputs go through the mapping program, which does not run, so Morvane
// performs "Mapping.xml" through the integration library. The fullscreen toggle puts the cell's
// picture on the projector (the second screen) inside the rectangle the mapping gives its zone,
// black around it; blackout blacks it out.
TEST_F(StandaloneMappingWindowTest, StandaloneMappingShowsTheZoneWhereTheMappingFilePutsIt)
{
    // The projector as the mapping names it: its display identifier.
    const std::string displays = CaptureOutput("DISPLAY=" + server_->Name() + " '" MRV_TQDISPLAYS "'");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(displays, found,
                                  std::regex(R"(bounds -?\d+,-?\d+ 640x480[^\n]*\n\s*identifier (\d+))")))
        << displays;
    // One zone on the middle of the projector's right half: x from 240 to 560, y from 120 to 360.
    writeMappingFile(MappingFileMaker::Xml(found[1].str(), 640, 480, {{201, 202, "Stage", 0.25, 0, 1, 1}}));
    outputsThroughMappingProgram();
    layersOutputToTheMapping();
    // A project whose first cell plays a red picture.
    const std::string red = home_ + "/red.png", project = home_ + "/Red.lx";
    ASSERT_EQ(0, RunCommand("convert -size 64x64 xc:'#ff0000' '" + red + "'"));
    ASSERT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' '" + red + "' > /dev/null"));

    ASSERT_NO_FATAL_FAILURE(openProject(project));
    EXPECT_EQ(log().find("standalone mapping is not available"), std::string::npos) << log();
    EXPECT_EQ(log().find("is not used"), std::string::npos) << log();
    Rect bank, blackout;
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    ASSERT_TRUE(parseRect(log(), "blackout", blackout)) << log();
    const wxPoint first = cellCentre(bank, 0);
    const std::string cell =
        "xdotool mousemove " + std::to_string(first.x) + " " + std::to_string(first.y) + " click 1";
    x(cell);
    if (!waitForLog("Cell 1 of bank 1 triggered", 10))
        x(cell);
    ASSERT_TRUE(waitForLog("Cell 1 of bank 1 triggered", 10)) << log();

    const std::string full = "xdotool mousemove " + std::to_string(blackout.cx() + blackout.w + 3) + " " +
                             std::to_string(blackout.cy()) + " click 1";
    x(full);
    ASSERT_TRUE(waitForLog("TQIntegration: the mapping shows on 1 display(s)", 20)) << log();
    const std::string output = home_ + "/projector.png";
    const auto projector = [&](int px, int py, int rgb[3])
    {
        x("import -display " + server_->Name() + ".1 -window root '" + output + "'");
        return pixel(output, px, py, rgb);
    };
    // The output window is white until its first frame; then the zone shows the cell's red.
    const auto isRed = [](const int rgb[3]) { return rgb[0] >= 0xC0 && rgb[1] < 0x40 && rgb[2] < 0x40; };
    int inside[3] = {0, 0, 0}, left[3], above[3];
    for (int i = 0; i < 80 && !isRed(inside); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (!projector(400, 240, inside))
            inside[0] = 0;
    }
    EXPECT_GE(inside[0], 0xC0) << inside[0] << "," << inside[1] << "," << inside[2] << "\n" << log();
    EXPECT_LT(inside[1], 0x40);
    EXPECT_LT(inside[2], 0x40);
    // Outside the zone's rectangle the projector is black: left of it and above it.
    ASSERT_TRUE(pixel(output, 120, 240, left));
    ASSERT_TRUE(pixel(output, 400, 60, above));
    EXPECT_LT(brightness(left), 0x10) << left[0] << "," << left[1] << "," << left[2];
    EXPECT_LT(brightness(above), 0x10) << above[0] << "," << above[1] << "," << above[2];
    // The zone's edges are where the mapping puts them, within a pixel or two.
    int edge[3];
    ASSERT_TRUE(pixel(output, 244, 240, edge));
    EXPECT_GE(edge[0], 0xC0) << "just inside the left edge";
    ASSERT_TRUE(pixel(output, 236, 240, edge));
    EXPECT_LT(edge[0], 0x40) << "just outside the left edge";
    keep("standalone-mapping.png");
    keep(output, "standalone-mapping-projector.png");

    // Blackout reaches the projector.
    x("xdotool mousemove " + std::to_string(blackout.cx()) + " " + std::to_string(blackout.cy()) +
      " click 1");
    ASSERT_TRUE(waitForLog("]Blackout on", 10)) << log();
    int dark[3] = {255, 255, 255};
    for (int i = 0; i < 40 && dark[0] > 0x10; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (!projector(400, 240, dark))
            dark[0] = 255;
    }
    EXPECT_LT(dark[0], 0x10) << log();
}

// A broken mapping file is reported once, with its reason; Morvane starts and plays without
// standalone mapping.
TEST_F(StandaloneMappingWindowTest, BrokenMappingFileIsReportedOnceAndMorvaneGoesOn)
{
    writeMappingFile("<?xml version=\"1.0\"?><TESSAPLANAR version=\"1\"><OUTPUTMAN");
    outputsThroughMappingProgram();
    program_ = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(waitForLog("Demo Mixer.lx opened", 60)) << log();
    ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
    const std::string text = log();
    EXPECT_EQ(CountOccurrences(text, "Tessaplanar/Mapping.xml is not used: "), 1) << text;
    EXPECT_EQ(CountOccurrences(text, "standalone mapping is not available"), 0) << text;
    EXPECT_EQ(waitpid(program_, nullptr, WNOHANG), 0) << "Morvane runs";
}

// Without the integration library in the program folder Morvane says so once and goes on.
TEST_F(StandaloneMappingWindowTest, MissingIntegrationLibraryIsReportedOnceAndMorvaneGoesOn)
{
    // A program folder of its own: the program and its resources, no Frameworks.
    const std::filesystem::path bundle = std::filesystem::path(MRV_PROGRAM).parent_path().parent_path();
    const std::filesystem::path copy = home_ + "/Morvane";
    std::filesystem::create_directories(copy / "bin");
    for (const auto& entry : std::filesystem::directory_iterator(bundle))
        if (entry.path().filename() != "bin" && entry.path().filename() != "Frameworks")
            std::filesystem::create_directory_symlink(entry.path(), copy / entry.path().filename());
    for (const auto& entry : std::filesystem::directory_iterator(bundle / "bin"))
        if (entry.path().filename() != "Morvane")
            std::filesystem::create_symlink(entry.path(), copy / "bin" / entry.path().filename());
    std::filesystem::copy_file(MRV_PROGRAM, copy / "bin" / "Morvane");
    outputsThroughMappingProgram();
    program_ = spawn({(copy / "bin" / "Morvane").string(), MRV_DEMO_PROJECT}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(waitForLog("Demo Mixer.lx opened", 60)) << log();
    ASSERT_TRUE(waitForLog("First frame on the output", 30)) << log();
    const std::string text = log();
    EXPECT_EQ(CountOccurrences(text, "standalone mapping is not available: the library "), 1) << text;
    EXPECT_NE(text.find("libTQIntegrationDLL.so is not used: not found"), std::string::npos) << text;
    EXPECT_EQ(CountOccurrences(text, "Failed to load TQ Mapping file"), 0) << text;
    EXPECT_EQ(waitpid(program_, nullptr, WNOHANG), 0) << "Morvane runs";
}
