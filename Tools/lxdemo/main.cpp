// lxdemo: writes a demo ".lx" project through the model, one cell per media file.
//
//     lxdemo [--live] OUTPUT.lx MEDIA[=EFFECT]...
//
// The cells of the first matrix bank get the media in order, each named after its file; a medium
// given as FILE=EFFECT also gets the effect of that name, and its cell is named after the effect;
// "=EFFECT" alone makes a cell with the effect and no visual. The project is saved in mixer mode (live mode
// with --live). The media are stored by path and effects by name, resolved by the program when it loads the
// project. Exit status: 0 done, 1 usage, 2 not saved.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Model/Persistency/ProjectFile.h"
#include "Model/Persistency/XmlText.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/Control/ControlRoom.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/OSX/StderrTrace.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"

namespace
{
class DemoHost : public ModelHost
{
public:
    explicit DemoHost(int mode) : mode_(mode) {}
    int GetMode() override { return mode_; }

private:
    int mode_;
};

std::wstring escaped(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
    {
        if (c == L'&')
            out += L"&amp;";
        else if (c == L'"')
            out += L"&quot;";
        else if (c == L'<')
            out += L"&lt;";
        else
            out += c;
    }
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    int mode = 1;
    if (argc > 1 && std::strcmp(argv[1], "--live") == 0)
    {
        mode = 0;
        first = 2;
    }
    if (argc - first < 2)
    {
        std::fprintf(stderr, "usage: lxdemo [--live] OUTPUT.lx MEDIA[=EFFECT]...\n");
        return 1;
    }
    StringService::Install(new OSXStringService());
    SysFileSystem::Install(new WXWSysFileSystem());
    Trace::Install(new StderrTrace());
    ModelHost::Install(new DemoHost(mode));
    const std::filesystem::path output = std::filesystem::absolute(argv[first]);
    Path::SetAlias(L"bin", XmlText::FromUtf8(output.parent_path().parent_path().string()).c_str());

    Project& project = *T_Singleton<Project>::Instance();
    project.Init();
    BankSet* matrix = project.GetBankSet(0);
    Bank* bank = matrix ? matrix->GetBank(0) : nullptr;
    int status = 0;
    for (int i = first + 1; bank && i < argc && i - first - 1 < bank->GetCellCount(); ++i)
    {
        std::string argument = argv[i], effect;
        if (const std::size_t equals = argument.find('='); equals != std::string::npos)
        {
            effect = argument.substr(equals + 1);
            argument.resize(equals);
        }
        const std::filesystem::path media =
            argument.empty() ? std::filesystem::path() : std::filesystem::absolute(argument);
        std::wstring name = XmlText::FromUtf8(media.stem().string());
        std::wstring effectElement;
        if (!effect.empty())
        {
            name = XmlText::FromUtf8(effect);
            effectElement = L"<EFFECT ID=\"" + std::to_wstring(VarID::EFFECT) + L"\" VALUE=\"" +
                            escaped(XmlText::FromUtf8(effect)) + L"\"/>";
        }
        const std::wstring visualElement =
            media.empty() ? std::wstring()
                          : L"<VISUAL ID=\"" + std::to_wstring(VarID::VISUAL) + L"\" VALUE=\"" +
                                escaped(XmlText::FromUtf8(media.string())) + L"\"/>";
        const std::wstring cell = L"<CLIPBOARDDATA><CELL>" + visualElement + effectElement + L"<TEXT ID=\"" +
                                  std::to_wstring(VarID::TEXT) + L"\" VALUE=\"" + escaped(name) +
                                  L"\"/></CELL></CLIPBOARDDATA>";
        if (!bank->GetCell(i - first - 1).FromString(cell))
        {
            std::fprintf(stderr, "lxdemo: the cell for %s was refused\n", argv[i]);
            status = 2;
        }
    }
    if (status == 0 && !ProjectFile::Save(project, XmlText::FromUtf8(output.string())))
    {
        std::fprintf(stderr, "lxdemo: could not save %s\n", argv[first]);
        status = 2;
    }
    T_Singleton<LayerList>::Reset();
    T_Singleton<Project>::Reset();
    T_Singleton<ControlRoom>::Reset();
    ModelHost::Install(nullptr);
    Trace::Uninstall();
    return status;
}
