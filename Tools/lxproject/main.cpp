// lxproject: shows what a ".lx" project holds and writes it back through the model.
//
//     lxproject PROJECT.lx [OUTPUT.lx]
//
// Prints every bank set and bank, and each cell that holds anything beyond the defaults, then,
// only when OUTPUT is given, saves the project there; the input is never written. References to
// effects, transitions and visuals that the tool cannot open are written back as they were read.
// Exit status: 0 done, 1 usage, 2 the project did not load, 3 the project could not be saved.

#include "Files/UserHome.h"
#include "Model/Persistency/ProjectFile.h"
#include "Model/Persistency/XmlText.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/Control/ControlRoom.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/OSX/StderrTrace.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// The program runs in the mode the project was saved in, so saving keeps it.
class ToolHost : public ModelHost
{
public:
    int GetMode() override { return T_Singleton<Project>::Instance()->GetDataMode(); }
};

std::wstring Absolute(const char* path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return XmlText::FromUtf8(error ? std::string(path) : absolute.lexically_normal().string());
}

std::string Folder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && *value)
        return value;
    return UserHome::Find() + fallback;
}

void SetAlias(const wchar_t* name, const std::filesystem::path& folder)
{
    Path::SetAlias(name, XmlText::FromUtf8(folder.string()).c_str());
}

void InstallServices(const char* argv0)
{
    StringService::Install(new OSXStringService());
    SysFileSystem::Install(new WXWSysFileSystem());
    Trace::Install(new StderrTrace());
    ModelHost::Install(new ToolHost());
    std::error_code error;
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
    SetAlias(L"bin", error ? std::filesystem::path(argv0).parent_path() : exe.parent_path());
    SetAlias(L"prefs", std::filesystem::path(Folder("XDG_CONFIG_HOME", "/.config")) / "Morvane");
    SetAlias(L"userres",
             std::filesystem::path(Folder("XDG_DATA_HOME", "/.local/share")) / "Zentil" / "Morvane");
}

// "NAME=value" for each stored variable of a cell element, and the number of its mappings.
std::string Describe(const TiXmlElement& cell)
{
    std::string text;
    for (const TiXmlElement* child = cell.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (!text.empty())
            text += ", ";
        if (child->ValueStr() == "PROPERTYMAPPINGLIST")
        {
            int n = 0;
            for (const TiXmlElement* m = child->FirstChildElement(); m; m = m->NextSiblingElement())
                ++n;
            text += std::to_string(n) + (n == 1 ? " mapping" : " mappings");
            continue;
        }
        const char* value = child->Attribute("VALUE");
        text += child->ValueStr() + "=" + (value ? value : "");
    }
    return text;
}

void Print(Project& project)
{
    std::printf("project: version %d, matrix %d x %d, mode %s\n", project.GetPatchVersion(),
                project.GetMatrixWidth(), project.GetMatrixHeight(),
                project.GetDataMode() == 1 ? "MIXER" : "LX");
    for (int type = 0; type <= 1; ++type)
    {
        BankSet* set = project.GetBankSet(type);
        if (!set)
            continue;
        Bank* active = set->GetActiveBank();
        std::printf("bank set %s: %d banks, active bank %d, trigger mappings midi %d keyboard %d osc %d\n",
                    type == 0 ? "matrix" : "keyboard", set->GetCount(), active ? active->GetIndex() + 1 : 0,
                    set->GetMidiTriggerMapping().GetCount(), set->GetKeyboardTriggerMapping().GetCount(),
                    set->GetOscTriggerMapping().GetCount());
        for (int b = 0; b < set->GetCount(); ++b)
        {
            Bank& bank = *set->GetBank(b);
            std::printf("  bank %d \"%s\": %d cells\n", b + 1, XmlText::ToUtf8(bank.GetName()).c_str(),
                        bank.GetCellCount());
            for (int c = 0; c < bank.GetCellCount(); ++c)
            {
                TiXmlElement parent("P");
                bank.GetCell(c).Save(parent);
                const TiXmlElement* cell = parent.FirstChildElement();
                if (cell && cell->FirstChildElement())
                    std::printf("    cell %d: %s\n", c, Describe(*cell).c_str());
            }
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: lxproject PROJECT.lx [OUTPUT.lx]\n");
        return 1;
    }
    InstallServices(argv[0]);
    const std::wstring input = Absolute(argv[1]);

    Project& project = *T_Singleton<Project>::Instance();
    ProjectFile::LoadResult result = ProjectFile::Load(project, input);
    int status = 0;
    if (result != ProjectFile::Loaded)
    {
        std::fprintf(stderr, "lxproject: %s does not load (%s)\n", argv[1],
                     result == ProjectFile::IncompatibleVersion ? "written by a newer version"
                     : result == ProjectFile::OpenFailed        ? "cannot be read"
                                                                : "not a project");
        status = 2;
    }
    else
    {
        Print(project);
        if (argc == 3)
        {
            if (!ProjectFile::Save(project, Absolute(argv[2])))
            {
                std::fprintf(stderr, "lxproject: could not save %s\n", argv[2]);
                status = 3;
            }
            else
            {
                std::printf("saved %s\n", argv[2]);
            }
        }
    }
    T_Singleton<LayerList>::Reset();
    T_Singleton<Project>::Reset();
    T_Singleton<ControlRoom>::Reset();
    ModelHost::Install(nullptr);
    Trace::Uninstall();
    return status;
}
