// tqmappingbench: how long the mapping file reader takes to restore many virtual-screen sets.
//
//   tqmappingbench [SETS...]        (default: 10000)
//
// Writes a "Mapping.xml" of one group holding SETS triangle pairs into a temporary folder and loads it
// as the program does (TQMappingFile::Load on a machine without displays), after a baseline of 1000
// sets in the same run. One line per size: sets, seconds (best of three), the ratio to the baseline's
// time and the ratio a linear restore would give.
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VisualSources/TQSourcePool.h"
#include "Persistency/TQMappingFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace TQ;

namespace
{

std::string MappingText(int sets)
{
    std::string corners = R"(<GEOMETRY><CORNER_SET><CORNER X="-1" Y="-1" Z="0"/><CORNER X="1" Y="-1" Z="0"/>)"
                          R"(<CORNER X="0" Y="1" Z="0"/></CORNER_SET></GEOMETRY>)";
    std::string text =
        R"(<TESSAPLANAR version="1"><OUTPUTMANAGER VERSION="2"><MAPPING><OUTPUT_GROUP ID="10" NAME="G">
<OUTPUT ID="11" Name="O" GPUName="" ADAPTER_OUTPUT_ID="d1"/>
<GROUP_RESOLUTION custres_h="0" custres_v="0" custres_hz="0" scmode="0" active="1" draft="false" usecustres="0" res_h="1920" res_v="1080" res_hz="60" span_x="1" span_y="1"/>
<GROUP_BACKGROUND mode="0" path=""/>
<VIRTUAL_SCREEN_OUTPUT_ZORDER>)";
    for (int i = 0; i < sets; ++i)
        text += "<VIRTUAL_SCREEN_OUTPUT ID=\"" + std::to_string(100 + 2 * i) + "\"/>";
    text += "</VIRTUAL_SCREEN_OUTPUT_ZORDER>\n";
    for (int i = 0; i < sets; ++i)
    {
        const std::string name = "S" + std::to_string(i);
        text += R"(<VIRTUAL_SCREEN_SET MAXIMUM_QUALITY_RENDERING="true"><VIRTUAL_SCREEN TYPE="Output" ID=")" +
                std::to_string(100 + 2 * i) + R"(" GEOM_TYPE="Triangle" NAME=")" + name +
                R"(" LOCK="false" VISIBLE="true"><MASK enabled="false" mode="0" invert="false" path=""/>)" +
                corners + R"(</VIRTUAL_SCREEN><VIRTUAL_SCREEN TYPE="Sampling" ID=")" +
                std::to_string(101 + 2 * i) + R"(" GEOM_TYPE="Triangle" NAME=")" + name +
                R"(" LOCK="false" VISIBLE="true">)" + corners + "</VIRTUAL_SCREEN></VIRTUAL_SCREEN_SET>\n";
    }
    return text + "</OUTPUT_GROUP></MAPPING></OUTPUTMANAGER></TESSAPLANAR>\n";
}

// Seconds one restore of the file takes, best of three; negative when the reader refuses it.
double Restore(const std::string& path, int sets)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run)
    {
        TQNoDisplayService displays;
        TQMaskSourcePool masks;
        TQOutputManager manager;
        manager.Init(&displays);
        manager.SetMaskSourcePool(&masks);
        manager.DisplayHasReconfigured();
        TQMappingFile file;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = file.Load(path, manager, error);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        size_t screens = 0;
        for (const auto& [id, g] : manager.GetOutputGroups())
            screens += g->GetVirtualScreenOutputs().size();
        if (!ok || screens != static_cast<size_t>(sets))
        {
            std::fprintf(stderr, "tqmappingbench: %d sets: %s (%zu screens)\n", sets,
                         ok ? "not every set restored" : error.c_str(), screens);
            return -1.0;
        }
        best = std::min(best, seconds);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes.push_back(10000);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tqmappingbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    auto measure = [&](int sets)
    {
        const std::string path = (folder / ("Mapping-" + std::to_string(sets) + ".xml")).string();
        std::ofstream(path) << MappingText(sets);
        return Restore(path, sets);
    };
    constexpr int kBaseline = 1000;
    const double baseline = measure(kBaseline);
    int status = baseline < 0 ? 1 : 0;
    std::printf("sets=%d seconds=%.4f (baseline)\n", kBaseline, baseline);
    for (int sets : sizes)
    {
        const double seconds = measure(sets);
        if (seconds < 0)
            status = 1;
        std::printf("sets=%d seconds=%.4f ratio_to_baseline=%.2f linear_ratio=%.2f\n", sets, seconds,
                    seconds / baseline, static_cast<double>(sets) / kBaseline);
    }
    std::filesystem::remove_all(folder);
    return status;
}
