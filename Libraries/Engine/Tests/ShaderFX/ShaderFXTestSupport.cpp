/*
 * Prepares the ground for effect tests on top of FxTest. Services are installed per suite and only
 * where none exists yet, so several suites can share one process. Each test then gets its own
 * folder, a render-target pool sized from renderer_ and a log cursor at zero. Setup starts with
 * the base class and teardown ends with it, since the pool depends on the renderer.
 */
#include "ShaderFXTestSupport.h"

#include <fstream>

#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXList.h"
#include "Framework/ZelResourcesService.h"
#include "GPU/RenderTargetPool.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "Testing/TempHome.h"

void ShaderFXTest::SetUpTestSuite()
{
    FxTest::SetUpTestSuite();
    if (!T_Installable<StringService>::Instance())
        T_Installable<StringService>::Install(new OSXStringService());
    if (!T_Installable<SysFileSystem>::Instance())
        T_Installable<SysFileSystem>::Install(new WXWSysFileSystem());
    if (!T_Installable<ZelResourcesService>::Instance())
        ZelResourcesService::Boot();
}

void ShaderFXTest::SetUp()
{
    FxTest::SetUp();
    folder_ = MakeTemporaryFolder("shaderfx");
    RenderTargetPool::Instance()->Init(*renderer_, renderer_->GetSize());
    seen_ = 0;
}

void ShaderFXTest::TearDown()
{
    RenderTargetPool::Instance()->Close();
    std::error_code ignored;
    // The error_code overload doesn't throw on a failed deletion, so the base teardown still runs.
    std::filesystem::remove_all(folder_, ignored);
    FxTest::TearDown();
}

std::wstring ShaderFXTest::Write(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.wstring();
}

std::shared_ptr<FXCore> ShaderFXTest::Load(const std::wstring& path)
{
    FXList list;
    return list.LoadFile(path);
}

std::vector<std::wstring> ShaderFXTest::TakeLines()
{
    std::vector<std::wstring> lines = trace_->Lines();
    // The clamp keeps the start iterator valid if the log has shrunk: seen_ 5 with 3 lines gives
    // an empty result.
    std::vector<std::wstring> fresh(lines.begin() + static_cast<long>(std::min(seen_, lines.size())),
                                    lines.end());
    seen_ = lines.size();
    return fresh;
}

std::wstring ProgramResources()
{
    return std::filesystem::path(MRV_PROGRAM_RESOURCES).wstring();
}
