#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "Testing/MediaMakers.h"
#include "Testing/TempHome.h"

namespace
{
class EngineRunTest : public TempHomeTest
{
};

TEST_F(EngineRunTest, HelpListsTheFlags)
{
    const std::string help = CaptureOutput(std::string(ENGINERUN) + " --help");
    for (const char* flag :
         {"--project", "--visual", "--trigger", "--osc-port", "--frame", "--output", "--size", "--profile"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

TEST_F(EngineRunTest, MidiNoteAndOscMessageStartCellsWhoseVisualReachesThePicture)
{
    const std::string still = home_ + "/still.png", picture = home_ + "/out.png";
    ASSERT_TRUE(MakePicture("-size 64x48 xc:'#2080e0'", still));
    // oscsend sends once enginerun says which port it listens on; the second cell starts from it.
    const std::string script =
        "cd '" + home_ +
        "' && python3 -c \"import subprocess,sys,threading\n"
        "p=subprocess.Popen(['" +
        ENGINERUN + "','--visual','" + still + "','--output','" + picture +
        "','--size','160x90','--osc-port','0','--frame','10','--trigger','midi:all:0:note:60=0',"
        "'--trigger','osc:0:/cell/2:=1'],stdout=subprocess.PIPE,stderr=subprocess.PIPE,text=True)\n"
        "port=None\n"
        "for line in p.stderr:\n"
        " if line.startswith('listening on UDP port'): port=line.split()[-1]; break\n"
        "threading.Thread(target=p.stderr.read,daemon=True).start()\n"
        "subprocess.run(['oscsend','127.0.0.1',port,'/cell/2','f','1.0'])\n"
        "sys.stdout.write(p.stdout.read())\n"
        "sys.exit(p.wait())\"; echo \"exit=$?\"";
    const std::string out = CaptureOutput(script);
    // Whichever came first took the bottom layer; the other went above it.
    std::smatch midi, osc;
    ASSERT_TRUE(
        std::regex_search(out, midi, std::regex("trigger midi:all:0:note:60: cell 0 on layer ([12])\n")))
        << out;
    ASSERT_TRUE(std::regex_search(out, osc, std::regex("trigger osc:0:/cell/2:: cell 1 on layer ([12])\n")))
        << out;
    EXPECT_NE(midi[1].str(), osc[1].str());
    EXPECT_NE(out.find("states: 0 1 2 3 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("period: 16 ms"), std::string::npos) << out;
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
    // The middle of the picture shows the still.
    const std::string pixel = CaptureOutput("convert '" + picture + "' -format '%[pixel:p{80,45}]' info:");
    EXPECT_EQ(pixel, "srgb(32,128,224)") << out;
}

// --profile prints one line per phase of the frame; each phase the run takes counts every frame.
TEST_F(EngineRunTest, ProfileCountsEveryPhaseTheFramesTake)
{
    const std::string still = home_ + "/still.png", picture = home_ + "/out.png";
    ASSERT_TRUE(MakePicture("-size 64x48 xc:'#2080e0'", still));
    const std::string command = std::string(ENGINERUN) + " --visual '" + still + "' --output '" + picture +
                                "' --size 160x90 --frame 10";
    const std::string out = CaptureOutput(command + " --profile 2>&1; echo \"exit=$?\"");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    std::smatch total;
    ASSERT_TRUE(std::regex_search(out, total, std::regex("profile: (\\d+) frames\n"))) << out;
    const long frames = std::stol(total[1]);
    EXPECT_GE(frames, 10) << out;
    // No previewer in the tool: its graph never runs.
    const struct
    {
        const char* phase;
        bool everyFrame;
    } phases[] = {{"graph", true},     {"preview graph", false}, {"read-backs", true},
                  {"displays", false}, {"present", true},        {"frame", true}};
    for (const auto& c : phases)
    {
        std::smatch line;
        ASSERT_TRUE(std::regex_search(out, line,
                                      std::regex(std::string("\n  ") + c.phase +
                                                 ": +mean +[0-9.]+ ms +max +[0-9.]+ ms +in (\\d+) frames\n")))
            << c.phase << "\n"
            << out;
        if (c.everyFrame)
        {
            EXPECT_EQ(std::stol(line[1]), frames) << c.phase;
        }
        else if (std::string(c.phase) == "preview graph")
        {
            EXPECT_EQ(std::stol(line[1]), 0) << c.phase;
        }
    }
    EXPECT_EQ(CaptureOutput(command + " 2>&1").find("profile:"), std::string::npos);
}

// A movie on a layer of a mixer-mode project blends into the blender's own target; the engine
// gives every pooled target back before it closes the pool, so a clean stop says nothing of held
// targets.
TEST_F(EngineRunTest, StopAfterAMovieInMixerModeLeavesNoPooledTargetHeld)
{
    const std::string movie = home_ + "/clip.mov", project = home_ + "/mixer.lx",
                      picture = home_ + "/out.png";
    ASSERT_TRUE(MakeMovie("-f lavfi -i testsrc2=size=160x90:rate=30:duration=2 -c:v mjpeg", movie));
    ASSERT_EQ(std::system((std::string(LXDEMO) + " '" + project + "' '" + movie + "'").c_str()), 0);
    const std::string out = CaptureOutput(std::string(ENGINERUN) + " --project '" + project + "' --output '" +
                                          picture + "' --size 160x90 --frame 10 2>&1; echo \"exit=$?\"");
    EXPECT_NE(out.find("states: 0 1 2 3 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
    EXPECT_EQ(out.find("outstanding references"), std::string::npos) << out;
}
} // namespace
