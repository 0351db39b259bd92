#pragma once

#include <list>
#include <string>
#include <vector>

#include "System/System.h"

// The System service on this machine: facts from /proc, /sys and uname; documents and addresses
// opened by the desktop's opener (xdg-open) and programs started with posix_spawn, each text
// passed as one argument, never through a shell.
class OSXSystem : public System
{
public:
    OSXSystem() = default;
    ~OSXSystem() override = default;

    // Platform start-up: installs the platform services and sets the first aliases.
    static void Boot();
    // Does nothing; kept for callers that run after the application booted.
    static void PostAppBoot();
    // The operating-system version read once at boot in packed form (0x1060 for 10.6); display and
    // frame-sharing code require at least 0x1060.
    static int osxVersion;

    void MainLoop() override;
    int GetEndian() override;
    int GetPhysicalMemory() override;
    int GetFreePhysicalMemory() override;
    int GetApplicationMemory() override;
    int GetMaximumApplicationMemory() override;
    int OpenDocument(const std::wstring& path) override;
    std::wstring GetMachineName() override;
    std::wstring GetMachineModel() override;
    std::wstring GetMemory() override;
    std::wstring GetCpuCores() override;
    std::wstring GetCpuName() override;
    std::wstring GetOSVersion() override;
    std::wstring GetOSBit() override;
    int CreateNewProcess(const std::wstring& appPath) override;
    int CreateNewProcess(const std::string& appPath) override;
    int CreateNewProcess(const std::string& appPath, const std::string& argument) override;
    void GetApplicationPath(std::wstring& path) override;
    int OpenUrl(const std::wstring& url) override;
    int SetCurrentThreadPriority(ThreadPriority priority) override;
    const wchar_t* GetPlatformString() override;
    bool IsApplicationRunning(int pid) override;
    void InitPrefPath(const std::wstring& folder) override;

    void SearchFile(const char* name, std::list<std::string>& found);

    // The scheduling priority asked for: 0, 25, 50, 75, 100 for 0..4, else 0.
    static int PriorityValue(int priority);

    // The program that opens documents and addresses ("xdg-open", looked up in PATH); tests point it
    // at a recording script.
    static void SetDocumentOpener(const std::string& program);
    static std::string GetDocumentOpener();

    // Starts program with the argument vector (argv[0] included), without a shell; the new process
    // is reaped in the background. Its id, or -1 when it could not be started.
    static int SpawnDetached(const std::string& program, const std::vector<std::string>& arguments);
    // Starts program and waits for it up to timeoutMs; its exit status, 0 when it is still running at
    // the deadline (it is reaped in the background), -1 when it could not be started.
    static int SpawnAndWait(const std::string& program, const std::vector<std::string>& arguments,
                            int timeoutMs);
};
