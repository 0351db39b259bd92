#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Testing/FakeDMXInterface.h"
#include "Testing/TempHome.h"

namespace
{
const std::string kProbe = std::string(MRV_BINARY_DIR) + "/Morvane/bin/channelprobe";
} // namespace

TEST(ChannelProbe, PrintsMidiNoteChangesFromTheVirtualBackend)
{
    std::string out = CaptureOutput("printf '90 3c 7f\\n80 3c 00\\n' | " + kProbe +
                                    " --virtual Pad --midi-stdin midi:all:0:note:60 2>/dev/null");
    EXPECT_EQ(out, "midi:all:0:note:60 1\nmidi:all:0:note:60 0\n");
}

TEST(ChannelProbe, PrintsOscValuesArrivingOnItsPort)
{
    // The probe picks a free loopback port and says which on stderr; a Python sender reads it.
    std::string script =
        "python3 -c \"import socket,struct,subprocess,sys\n"
        "p=subprocess.Popen(['" +
        kProbe +
        "','--osc-port','0','--bind','127.0.0.1','--count','1','--duration','5','osc:0:/fader:'],"
        "stdout=subprocess.PIPE,stderr=subprocess.PIPE,text=True)\n"
        "port=None\n"
        "for line in p.stderr:\n"
        " if line.startswith('listening on UDP port'): port=int(line.split()[-1]); break\n"
        "def s(t):\n b=t.encode()+b'\\0'\n return b+b'\\0'*(-len(b)%4)\n"
        "socket.socket(socket.AF_INET,socket.SOCK_DGRAM).sendto(s('/"
        "fader')+s(',f')+struct.pack('>f',0.25),('127.0.0.1',port))\n"
        "sys.stdout.write(p.stdout.read())\n"
        "p.wait()\"";
    EXPECT_EQ(CaptureOutput(script), "osc:0:/fader: 0.25\n");
}

// An Enttec widget on a pty: the probe opens it as its serial port and prints the levels the
// desk sends.
TEST(ChannelProbe, PrintsDMXChannelsOfAnInterfaceOnASerialPort)
{
    FakeDMXInterface widget(FakeDMXInterface::Kind::EnttecPro);
    ASSERT_TRUE(widget.Ok());
    std::string out;
    std::thread probe(
        [&]
        {
            out = CaptureOutput(kProbe + " --dmx --serial " + widget.Path() +
                                " --count 2 --duration 20 dmx:0:1 dmx:0:2 2>/dev/null");
        });
    // Opened once it asked for changes only.
    const bool opened = widget.WaitForReceived({0x7E, 0x08, 0x01, 0x00, 0x01, 0xE7}, 15000);
    if (opened)
        widget.Send(FakeDMXInterface::EnttecChange(0, {0x06, 0, 0, 0, 0}, {0xFF, 0x80}));
    probe.join();
    ASSERT_TRUE(opened);
    EXPECT_EQ(out, "dmx:0:1 1\ndmx:0:2 0.501961\n");
}

TEST(ChannelProbe, UnknownAddressFails)
{
    EXPECT_NE(std::system((kProbe + " --duration 0.1 nothing:0:x > /dev/null 2>&1").c_str()), 0);
}
