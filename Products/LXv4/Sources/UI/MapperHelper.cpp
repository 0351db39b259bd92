/*
 * Resolves the program's path through the bin: alias, converts it for the process call and hands
 * that call's result back.
 */
#include "UI/MapperHelper.h"

#include <string>

#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "System/StringService.h"
#include "System/System.h"

int MapperHelper::EditTessaplanarFile()
{
    const std::wstring program = Path(L"bin:Tessaplanar").GetPath();
    std::string narrow;
    System* system = System::Instance();
    // Nothing is launched without a System or a convertible path; the result is then -1.
    if (!system || !StringService::Native_to_MultiByte(program, narrow))
        return -1;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"launch appliation %s", narrow.c_str());
    const int result = system->CreateNewProcess(narrow);
    if (result != 0)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"The mapping program %ls could not be started",
                       program.c_str());
    return result;
}
