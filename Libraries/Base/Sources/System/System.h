#pragma once

#include <string>

#include "Framework/T_Installable.h"

// Priorities a thread may ask for; values outside 0..4 count as the lowest.
enum ThreadPriority
{
    ThreadPriority_Lowest = 0,
    ThreadPriority_Low = 1,
    ThreadPriority_Normal = 2,
    ThreadPriority_High = 3,
    ThreadPriority_Highest = 4,
};

// What the program asks of the operating system: machine facts, documents and addresses opened
// with their default applications, other programs started, processes checked, thread priority and
// the preference folders. Installed once at boot as T_Installable<System>; the informational
// operations may be called from any thread, launching and opening from the GUI thread.
class System : public T_Installable<System>
{
public:
    ~System() override = default;

    virtual void MainLoop() = 0;
    virtual int GetEndian() = 0;
    // Sizes in MiB.
    virtual int GetPhysicalMemory() = 0;
    virtual int GetFreePhysicalMemory() = 0;
    virtual int GetApplicationMemory() = 0;
    virtual int GetMaximumApplicationMemory() = 0;
    // The opening command's exit status: 0 when the document was opened.
    virtual int OpenDocument(const std::wstring& path) = 0;
    virtual std::wstring GetMachineName() = 0;
    virtual std::wstring GetMachineModel() = 0;
    virtual std::wstring GetMemory() = 0;
    virtual std::wstring GetCpuCores() = 0;
    virtual std::wstring GetCpuName() = 0;
    virtual std::wstring GetOSVersion() = 0;
    virtual std::wstring GetOSBit() = 0;
    // 0 when the program was started, -1 otherwise; the program's own start errors are not seen.
    virtual int CreateNewProcess(const std::wstring& appPath) = 0;
    virtual int CreateNewProcess(const std::string& appPath) = 0;
    virtual int CreateNewProcess(const std::string& appPath, const std::string& argument) = 0;
    virtual void GetApplicationPath(std::wstring& path) = 0;
    virtual int OpenUrl(const std::wstring& url) = 0;
    virtual int SetCurrentThreadPriority(ThreadPriority priority) = 0;
    virtual const wchar_t* GetPlatformString() = 0;
    virtual bool IsApplicationRunning(int pid) = 0;
    // Sets the "prefs" and "userres" aliases below the user's folders, creating "prefs".
    virtual void InitPrefPath(const std::wstring& folder) = 0;
};
