/*
 * Finds the integration library beside the program, checks it, loads it and asks it for a service.
 * Control runs from the path lookup through the file checks, dlopen, the two entry points and the
 * version comparison to the library's own create function. A failure on that way becomes a reason
 * string, one log line and a substitute service with result 0, so the caller still has an object
 * to call. The two graphics results are the exception and go back unchanged, without a substitute.
 */
#include "Model/TQIntegration/TQIntegrationDLL.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Framework/Trace.h"
#include "SystemAdapters/OSX/OSXUserFolders.h"

namespace
{
// The service without a library: loads nothing, renders nothing. Why there is no library was
// logged once when it was made; its loads say nothing more.
class StandaloneUnavailableService final : public ITQIntegrationService
{
public:
    int Release() override
    {
        // The count is kept in a local because the member is gone once the object deletes itself.
        int left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    int AddRef() override { return ++references_; }
    int LoadMappingFile(const char*, ITQMappingObject** mapping, int32_t, int32_t) override
    {
        // Clearing the output keeps a caller from using or releasing a stale pointer after the
        // negative result.
        if (mapping)
            *mapping = nullptr;
        return kTQIntegrationStandaloneUnavailable;
    }
    int InitEngine(TQINTEGRATION_INTEGRATION_OPTIONS*, ITQMappingObject*) override
    {
        return kTQIntegrationStandaloneUnavailable;
    }
    int LaunchEngine(TQINTEGRATION_LAUNCH_PARAMS*) override { return kTQIntegrationStandaloneUnavailable; }
    // The calls from here on report success, unlike loading, initialising and launching, so a
    // frame loop or a shutdown sees no error from them.
    int BeginFrame() override { return 0; }
    int SetZoneTexture(const uint32_t*, const TQINTEGRATION_ZONE_TEXTURE*) override { return 0; }
    int StopEngine() override { return 0; }
    int SetBlackout(bool) override { return 0; }

private:
    // Starts at 1, the reference handed to whoever receives the new service.
    std::atomic<int> references_{1};
};

// Code is loaded only from a regular file that this user (or root) owns, in a folder of theirs,
// neither of them writable by anyone else. `resolved` is the file without links, the one checked.
bool safeToLoad(const std::string& file, std::string& resolved, std::string& reason)
{
    char real[PATH_MAX];
    // Links are resolved first, so the owner and mode tests below, and the later dlopen, concern
    // the target rather than the link.
    if (!realpath(file.c_str(), real))
    {
        reason = "not found";
        return false;
    }
    resolved = real;
    // Group and other write bits both disqualify: mode 0755 passes, 0775 does not.
    const auto trusted = [](const struct stat& s)
    { return (s.st_uid == geteuid() || s.st_uid == 0) && (s.st_mode & (S_IWGRP | S_IWOTH)) == 0; };
    struct stat s;
    if (stat(real, &s) != 0 || !S_ISREG(s.st_mode))
    {
        reason = "not a regular file";
        return false;
    }
    if (!trusted(s))
    {
        reason = "owned by another user or writable by others";
        return false;
    }
    std::string folder(real);
    // Cuts the last path component but keeps the root slash: "/opt/x.so" gives "/opt", while
    // "/x.so" gives "/" instead of an empty path.
    folder.erase(folder.rfind('/') == 0 ? 1 : folder.rfind('/'));
    struct stat f;
    if (stat(folder.c_str(), &f) != 0 || !trusted(f))
    {
        reason = "its folder is owned by another user or writable by others";
        return false;
    }
    return true;
}

// The library's entry, or null with the reason.
TQIntegrationCreateFunction* loadEntry(const std::string& file, std::string& reason)
{
    std::string resolved;
    if (!safeToLoad(file, resolved, reason))
        return nullptr;
    // Kept for the rest of the run: its code may be running on the engine thread.
    void* handle = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW binds all functions at load, so an unresolved one shows up here as a null handle
    // and not at its first call.
    if (!handle)
    {
        // dlerror may return null, which a std::string cannot be assigned from.
        const char* error = dlerror();
        reason = error ? error : "cannot be loaded";
        return nullptr;
    }
    auto* version =
        reinterpret_cast<TQIntegrationVersionFunction*>(dlsym(handle, kTQIntegrationVersionEntry));
    auto* create = reinterpret_cast<TQIntegrationCreateFunction*>(dlsym(handle, kTQIntegrationCreateEntry));
    if (!version || !create)
    {
        reason = "it has no integration entry points";
        dlclose(handle);
        return nullptr;
    }
    // The version is compared before the create function is ever called, since that call passes
    // C++ objects whose layout both sides must agree on. The version entry itself runs before
    // agreement is known, so its plain int() signature has to stay the same in every interface
    // version.
    if (const int found = version(); found != kTQIntegrationInterfaceVersion)
    {
        reason = "it has interface version " + std::to_string(found) + ", this program " +
                 std::to_string(kTQIntegrationInterfaceVersion);
        dlclose(handle);
        return nullptr;
    }
    return create;
}

void reportUnavailable(const std::string& file, const std::string& reason)
{
    Trace::UserLog(__FILE_NAME__, __LINE__,
                   L"TQIntegration: standalone mapping is not available: the library %s is not used: %s",
                   file.c_str(), reason.c_str());
}
} // namespace

std::string TQIntegrationLibraryPath()
{
    std::string program = OSXUserFolders::ExecutablePath();
    // An empty path is later refused as "not found", which leads to the substitute service.
    if (program.empty())
        return std::string();
    // "/opt/app/bin/prog" becomes "/opt/app/bin", then "/opt/app", to which the Frameworks folder
    // is added.
    for (int i = 0; i < 2 && !program.empty(); ++i) // the executable, then its "bin" folder
        program.erase(program.rfind('/') == std::string::npos ? 0 : program.rfind('/'));
    return program + "/Frameworks/" + kTQIntegrationLibraryFile;
}

int CreateTQIntegrationServiceFrom(const std::string& libraryFile, const std::shared_ptr<Trace>& trace,
                                   const std::shared_ptr<StringService>& strings,
                                   const std::shared_ptr<System>& system,
                                   const std::shared_ptr<Breakpad>& breakpad, ITQIntegrationService** service,
                                   bool* noGraphics, bool* graphicsTooOld, bool* otherFailure)
{
    // Flags are optional and are reset before anything can return, so a caller never reads an old
    // value.
    for (bool* flag : {noGraphics, graphicsTooOld, otherFailure})
        if (flag)
            *flag = false;
    if (!service)
        return -1;
    *service = nullptr;
    std::string reason;
    if (TQIntegrationCreateFunction* create = loadEntry(libraryFile, reason))
    {
        const int result =
            create(trace, strings, system, breakpad, service, noGraphics, graphicsTooOld, otherFailure);
        // Returned before the fallback, with the flags as the library set them, so the program can
        // choose its message.
        if (result == kTQIntegrationNoGraphics || result == kTQIntegrationGraphicsTooOld)
            return result;
        // Success takes both a zero result and a service; zero with a null service falls through
        // to the fallback.
        if (result == 0 && *service)
            return 0;
        // A service delivered along with a failing result still carries a reference, which is
        // given back before the pointer is replaced.
        if (*service)
            (*service)->Release();
        *service = nullptr;
        reason = "it could not make its service (" + std::to_string(result) + ")";
    }
    reportUnavailable(libraryFile, reason);
    *service = new StandaloneUnavailableService();
    // Zero lets the program start; the lack of a library then shows when LoadMappingFile,
    // InitEngine or LaunchEngine answers -300.
    return 0;
}

int CreateTQIntegrationService(const std::shared_ptr<Trace>& trace,
                               const std::shared_ptr<StringService>& strings,
                               const std::shared_ptr<System>& system,
                               const std::shared_ptr<Breakpad>& breakpad, ITQIntegrationService** service,
                               bool* noGraphics, bool* graphicsTooOld, bool* otherFailure)
{
    return CreateTQIntegrationServiceFrom(TQIntegrationLibraryPath(), trace, strings, system, breakpad,
                                          service, noGraphics, graphicsTooOld, otherFailure);
}
