// A lighting desk drives the running program through USB DMX interfaces: an Enttec DMX USB Pro
// and a Robe DMX-USB, played by the test on the far ends of pseudo-terminals that the program
// lists as its serial ports. Their channels, mapped in the project, move parameters of the layer
// that plays, and the master output follows.
#include "WindowSession.h"

#include <fstream>

#include "Serial/FakeSystem.h"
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

// Serial ports that are no DMX interface, a USB cable's (CH340) and an Arduino's, and two ports the
// preferences name that never answer: the window comes up and the project plays while the named
// ports are still being tried, the cable and the Arduino never see a byte, and the program ends at
// once when told to, the tries cut short.
TEST_F(MorvaneWindowTest, SerialPortsThatDoNotAnswerHoldNoStartAndOthersHearNothing)
{
    FakeDMXInterface cable(FakeDMXInterface::Kind::Silent), arduino(FakeDMXInterface::Kind::Silent),
        first(FakeDMXInterface::Kind::Silent), second(FakeDMXInterface::Kind::Silent);
    ASSERT_TRUE(cable.Ok() && arduino.Ok() && first.Ok() && second.Ok());
    PlatformSerial::FakeSystem system;
    system.AddUsbTty("ttyUSB0", {0x1a86, 0x7523}, cable.Path(), "usb-1a86_USB_Serial-if00-port0");
    system.AddUsbTty("ttyACM0", {0x2341, 0x0043}, arduino.Path(), "usb-Arduino_Uno-if00");
    for (std::string& variable : env_)
        if (variable.rfind("MRV_SERIAL_ROOT=", 0) == 0)
            variable = "MRV_SERIAL_ROOT=" + system.Root();
    // Each costs the listing about eleven seconds (a Robe request, then an Enttec one).
    preferences("DMXSERIALPORTS=\"" + first.Path() + ":" + second.Path() + "\"");
    ASSERT_NO_FATAL_FAILURE(openProject());
    EXPECT_EQ(log().find("DMX: "), std::string::npos) << "the program runs while the ports are tried\n"
                                                      << log();
    EXPECT_TRUE(first.WaitForReceived({0xA5, 0x14, 0x00, 0x00, 0xB9, 0x72})) << "the first port is tried";

    int status = 0;
    ASSERT_TRUE(endProgram(10, status)) << "still running 10 s after the request\n" << log();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(log().find("]LXApplication::Close"), std::string::npos) << log();
    EXPECT_TRUE(cable.Received().empty());
    EXPECT_TRUE(arduino.Received().empty());
}
