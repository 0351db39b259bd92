#include <gtest/gtest.h>

#include <string>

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

TEST(ChannelProbe, UnknownAddressFails)
{
    EXPECT_NE(std::system((kProbe + " --duration 0.1 nothing:0:x > /dev/null 2>&1").c_str()), 0);
}
