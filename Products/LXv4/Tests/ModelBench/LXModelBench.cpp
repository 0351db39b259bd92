// What the engine pays every frame to copy the eight layers under the model lock, what a full
// project (32 matrix and 32 keyboard banks, every matrix cell filled) costs to save and load, and
// what a default project holds in memory (counter model_MB, from the allocator's own count) and
// costs to load. The "EveryCellMade" lines are the baseline of the same run: the same project
// with every cell's variables made, as cells held them before they made them on first use.

#include "Model/Persistency/ProjectFile.h"
#include "Framework/Path.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Control/ControlRoom.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/Project.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Empty until the first Setup, and from then on the flag that setup is done, the folder for the
// project files, and the sign for main that there is something to delete. The benchmarks also
// share the Project, ControlRoom and LayerList singletons, so they reset what they used before
// they return.
std::string gFolder;

void Setup()
{
    // The library may call a benchmark function several times while it looks for an iteration
    // count, and every benchmark here calls Setup, so the rest must run only once per process.
    if (!gFolder.empty())
        return;
    // mkdtemp writes the real name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/morvane-bench-XXXXXX";
    gFolder = mkdtemp(pattern);
    // Both variables change before the services are installed, so a later lookup of them finds the
    // scratch folder and not the user's own settings.
    setenv("HOME", gFolder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gFolder + "/.config").c_str(), 1);
    std::filesystem::create_directories(gFolder + "/.config/Morvane");
    StringService::Install(new OSXStringService());
    SysFileSystem::Install(new WXWSysFileSystem());
    Path::SetAlias(L"prefs", StringService::Convert(gFolder + "/.config/Morvane").c_str());
}

void BM_CopyEightLayersUnderLock(benchmark::State& state)
{
    Setup();
    LayerList& layers = *T_Singleton<LayerList>::Instance();
    for (int i = 0; i < LayerList::kLayerCount; ++i)
    {
        layers.GetLayer(i).StartEmpty();
        layers.GetLayer(i).FindVariable(VarID::POSITIONX)->SetFloat(0.1f * i);
    }
    // The copies are allocated here, outside the timed loop, which then measures only the copying
    // and the lock.
    std::vector<std::unique_ptr<Layer>> copies;
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        copies.push_back(std::make_unique<Layer>(i, true));
    for (auto _ : state)
    {
        // Locking and unlocking happen once per iteration inside the timed part, so their cost is
        // in the result, while the read of a copy below is done after the lock is released.
        LayerList::Lock(false);
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            copies[i]->CopyFrom(layers.GetLayer(i));
        LayerList::Unlock();
        benchmark::DoNotOptimize(copies[7]->GetPosition());
    }
    copies.clear();
    T_Singleton<LayerList>::Reset();
}
BENCHMARK(BM_CopyEightLayersUnderLock)->Unit(benchmark::kMicrosecond);

// Fills four variables in each matrix cell. The keyboard banks stay as Init leaves them.
void FillProject(Project& project)
{
    project.Init();
    BankSet& matrix = *project.GetBankSet(BankSetType_Matrix);
    for (int b = 0; b < matrix.GetCount(); ++b)
    {
        Bank& bank = *matrix.GetBank(b);
        for (int c = 0; c < bank.GetCellCount(); ++c)
        {
            LXv4::Cell& cell = bank.GetCell(c);
            cell.FindVariable(VarID::TEXT)->SetString(L"A cell with text");
            cell.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.5f);
            cell.FindVariable(VarID::POSITIONX)->SetFloat(0.25f);
            cell.FindVariable(VarID::COPYMODE)->SetFloat(PropertyList::CopyModeToFloat(3));
        }
    }
}

void BM_SaveFullProject(benchmark::State& state)
{
    Setup();
    Project& project = *T_Singleton<Project>::Instance();
    FillProject(project);
    // Every iteration saves to this one path, so from the second on an existing file is replaced.
    const std::wstring path = StringService::Convert(gFolder + "/full.lx");
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectFile::Save(project, path));
    T_Singleton<Project>::Reset();
}
BENCHMARK(BM_SaveFullProject)->Unit(benchmark::kMillisecond);

void BM_LoadFullProject(benchmark::State& state)
{
    Setup();
    const std::wstring path = StringService::Convert(gFolder + "/full.lx");
    // Writes its own input file, so this benchmark also works when a filter leaves the save
    // benchmark out.
    FillProject(*T_Singleton<Project>::Instance());
    ProjectFile::Save(*T_Singleton<Project>::Instance(), path);
    for (auto _ : state)
    {
        // Resetting is timed too: each iteration pays for dropping the previous project, making a
        // new one and loading into it. Without the reset, Load would get a project that is already
        // full.
        T_Singleton<Project>::Reset();
        T_Singleton<ControlRoom>::Reset();
        benchmark::DoNotOptimize(ProjectFile::Load(*T_Singleton<Project>::Instance(), path));
    }
    T_Singleton<Project>::Reset();
}
BENCHMARK(BM_LoadFullProject)->Unit(benchmark::kMillisecond);
// Makes every cell's variables, as a cell that is touched does.
void MakeEveryCell(Project& project)
{
    for (int type : {BankSetType_Matrix, BankSetType_Keyboard})
    {
        // May be null, in which case the loop condition ends the loop at once.
        BankSet* set = project.GetBankSet(type);
        for (int b = 0; set && b < set->GetCount(); ++b)
        {
            Bank& bank = *set->GetBank(b);
            // Asking for the count is what makes a cell's variables. DoNotOptimize keeps the
            // otherwise unused result alive.
            for (int c = 0; c < bank.GetCellCount(); ++c)
                benchmark::DoNotOptimize(bank.GetCell(c).GetPropertyList().GetControlVariableCount());
        }
    }
}

// Bytes the allocator has handed out and not had back.
double AllocatedBytes()
{
    // Counts for the whole process, so one reading says little and callers take the difference of
    // two.
    return static_cast<double>(mallinfo2().uordblks);
}

void DefaultProjectMemory(benchmark::State& state, bool everyCellMade)
{
    Setup();
    double bytes = 0.0;
    for (auto _ : state)
    {
        // The old project must be gone before the first reading. Otherwise its bytes would be part
        // of "before" and the difference would not be the size of a whole project.
        T_Singleton<Project>::Reset();
        T_Singleton<ControlRoom>::Reset();
        const double before = AllocatedBytes();
        T_Singleton<Project>::Instance()->Init();
        if (everyCellMade)
            MakeEveryCell(*T_Singleton<Project>::Instance());
        // Overwritten each time: the counter reports the last iteration, not a mean.
        bytes = AllocatedBytes() - before;
    }
    // Set after the loop, in units of 1024 * 1024 bytes, so 3145728 bytes show as 3.
    state.counters["model_MB"] = bytes / (1024.0 * 1024.0);
    T_Singleton<Project>::Reset();
}
void BM_DefaultProjectMemory(benchmark::State& state)
{
    DefaultProjectMemory(state, false);
}
void BM_DefaultProjectMemoryEveryCellMade(benchmark::State& state)
{
    DefaultProjectMemory(state, true);
}
BENCHMARK(BM_DefaultProjectMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultProjectMemoryEveryCellMade)->Unit(benchmark::kMillisecond);

void LoadDefaultProject(benchmark::State& state, bool everyCellMade)
{
    Setup();
    const std::wstring path = StringService::Convert(gFolder + "/default.lx");
    T_Singleton<Project>::Instance()->Init();
    ProjectFile::Save(*T_Singleton<Project>::Instance(), path);
    for (auto _ : state)
    {
        T_Singleton<Project>::Reset();
        T_Singleton<ControlRoom>::Reset();
        benchmark::DoNotOptimize(ProjectFile::Load(*T_Singleton<Project>::Instance(), path));
        // Timed together with the load, so the difference between the two load benchmarks is the
        // price of making all cells.
        if (everyCellMade)
            MakeEveryCell(*T_Singleton<Project>::Instance());
    }
    T_Singleton<Project>::Reset();
}
void BM_LoadDefaultProject(benchmark::State& state)
{
    LoadDefaultProject(state, false);
}
void BM_LoadDefaultProjectEveryCellMade(benchmark::State& state)
{
    LoadDefaultProject(state, true);
}
BENCHMARK(BM_LoadDefaultProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDefaultProjectEveryCellMade)->Unit(benchmark::kMillisecond);
} // namespace

// Written out instead of using the library's ready-made main, because the scratch folder has to be
// removed after the last benchmark.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gFolder.empty())
    {
        // With an error_code, remove_all reports a failure there instead of throwing, so a folder
        // that cannot be fully deleted does not fail the run.
        std::error_code ignored;
        std::filesystem::remove_all(gFolder, ignored);
    }
    return 0;
}
