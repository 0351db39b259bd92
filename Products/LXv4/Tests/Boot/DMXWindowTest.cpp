// A lighting desk drives the running program through USB DMX interfaces: an Enttec DMX USB Pro
// and a Robe DMX-USB, played by the test on the far ends of pseudo-terminals that the program
// lists as its serial ports. Their channels, mapped in the project, move parameters of the layer
// that plays, and the master output follows.
#include "WindowSession.h"

#include <fstream>

#include "Testing/FakeDMXInterface.h"

using namespace windowtest;
using Bytes = FakeDMXInterface::Bytes;

namespace
{
// The demo project in live mode, where a cell's mappings drive its parameters while it plays:
// the "Plasma" cell's transparency on channel 1 of the Enttec, its green level on channel 2 of the
// Robe.
std::string projectWithDMXMappings(const std::string& folder, const std::string& enttec,
                                   const std::string& robe)
{
    const std::string utf8 = folder + "/dmx.xml", project = folder + "/DMX.lx";
    RunCommand("iconv -f UTF-16 -t UTF-8 '" + std::string(MRV_DEMO_PROJECT) + "' > '" + utf8 + "'");
    std::string text = ReadWholeFile(utf8);
    const std::string mixer = "MODE=\"MIXER\"", name = "VALUE=\"Plasma\" />";
    const std::size_t mode = text.find(mixer), cell = text.find(name);
    if (mode == std::string::npos || cell == std::string::npos)
        return std::string();
    text.insert(cell + name.size(),
                "<PROPERTYMAPPINGLIST><PROPERTYMAPPING TARGET=\"TRSP\" CHANNEL=\"dmx:Enttec DMX USB Pro (" +
                    enttec + "):1\"/><PROPERTYMAPPING TARGET=\"GREN\" CHANNEL=\"dmx:Robe DMX-USB " + robe +
                    ":0:2\"/></PROPERTYMAPPINGLIST>");
    text.replace(mode, mixer.size(), "MODE=\"LX\"");
    std::ofstream(utf8, std::ios::binary) << text;
    RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + project + "'");
    return project;
}
} // namespace

TEST_F(MorvaneWindowTest, DMXChannelsFromBothInterfacesMoveTheParametersOfThePlayingLayer)
{
    FakeDMXInterface enttec(FakeDMXInterface::Kind::EnttecPro), robe(FakeDMXInterface::Kind::RobeUSB);
    ASSERT_TRUE(enttec.Ok() && robe.Ok());
    env_.push_back("MRV_SERIAL_PORTS=" + enttec.Path() + ":" + robe.Path());
    const std::string project = projectWithDMXMappings(home_, enttec.Path(), robe.Path());
    ASSERT_FALSE(project.empty());
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    ASSERT_TRUE(waitForLog("DMX: 2 interface(s) running", 5)) << log();
    // The Robe listener asked for DMX input.
    ASSERT_TRUE(robe.WaitForReceived({0xA5, 0x04, 0x00, 0x00, 0xA9, 0x52}));
    Rect master, bank;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();

    // The desk's levels: transparency on the Enttec's channel 1, green on the Robe's channel 2.
    // A desk sends its levels again and again; so does this one, before each look at the screen.
    unsigned char transparency = 0xFF, greenLevel = 0xFF;
    const auto desk = [&]
    {
        enttec.Send(FakeDMXInterface::EnttecChange(0, {0x02, 0, 0, 0, 0}, {transparency}));
        robe.Send(FakeDMXInterface::RobePacket(5, {0x00, greenLevel}));
    };
    const wxPoint middle(master.cx(), master.cy());
    int rgb[3];
    const auto seen = [&](auto test)
    {
        for (int i = 0; i < 60; ++i)
        {
            desk();
            if (pixel(shot("wait.png"), middle.x, middle.y, rgb) && test(rgb))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    };
    desk();
    const wxPoint c = cellCentre(bank, 4); // "Plasma", a green picture
    x("xdotool mousemove " + std::to_string(c.x) + " " + std::to_string(c.y) + " click 1");
    if (!waitForLog("Cell 5 of bank 1 triggered", 10))
        x("xdotool click 1");
    ASSERT_TRUE(waitForLog("Cell 5 of bank 1 triggered", 10)) << log();
    const auto green = [](const int* p) { return p[1] >= 0x40 && p[1] > p[0] + 0x10; };
    ASSERT_TRUE(seen(green)) << "the plasma plays: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    const int playing = rgb[1];
    keep("dmx-playing.png");

    // The Enttec's channel 1 to 0: the layer turns transparent and the master goes dark.
    transparency = 0;
    EXPECT_TRUE(seen([](const int* p) { return brightness(p) < 0x10; }))
        << "transparent: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    keep("dmx-transparent.png");
    transparency = 0xFF;
    EXPECT_TRUE(seen(green)) << "opaque again: " << rgb[0] << "," << rgb[1] << "," << rgb[2];

    // The Robe's channel 2 to 0: the layer's green level goes, and with it the plasma's green.
    greenLevel = 0;
    EXPECT_TRUE(seen([&](const int* p) { return p[1] < playing / 4; }))
        << "no green: " << rgb[0] << "," << rgb[1] << "," << rgb[2] << " (was " << playing << ")\n"
        << log();
    keep("dmx-no-green.png");
}
