/*
 * Plain functions around a ZelVididiVozent, which callers hold as an opaque void pointer. Creating
 * one loads a composition, using the helper path and error log in force at that moment; later
 * calls cast the handle back and forward to the object, and the delete call ends it. A null handle
 * is accepted throughout and gives a neutral answer: nothing done, false, zero or null. The two
 * path settings are shared by the whole process and guarded by a mutex, while the handles have no
 * lock here.
 */
#include "QuartzComposer/QuartzComposerClient.h"

#include "Framework/Path.h"
#include "QuartzComposer/ZelVididiVozent.h"
#include "System/StringService.h"

#include <mutex>

#include <unistd.h>

namespace
{
std::mutex settingsMutex;
std::string executableOverride;
std::string errorLogOverride;

// A failed conversion gives an empty string, whatever had been written to out by then.
std::string narrow(const std::wstring& text)
{
    std::string out;
    return StringService::Native_to_MultiByte(text, out) ? out : std::string();
}

// Returns a copy made under the lock, so a later SetCompohostExecutable cannot change the string
// while the caller uses it. An empty override means the default path.
std::string executable()
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (!executableOverride.empty())
        return executableOverride;
    // The program folder holds bin/ and PlugIns/ side by side.
    return narrow(Path(L"bin:").GetPath()) + "/../PlugIns/Compohost";
}

std::string errorLog()
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (!errorLogOverride.empty())
        return errorLogOverride;
    return narrow(Path(L"log:Compohost.log").GetPath());
}

// The cast is unchecked: the handle must be the very pointer that
// CreateNewProcessQuartzComposerPlayer returned and must not have been deleted.
ZelVididiVozent* client(void* handle)
{
    return static_cast<ZelVididiVozent*>(handle);
}
} // namespace

void SetCompohostExecutable(const std::string& path)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    executableOverride = path;
}

void SetCompohostErrorLog(const std::string& path)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    errorLogOverride = path;
}

void* CreateNewProcessQuartzComposerPlayer(const char* path, int width, int height, int stackSize)
{
    if (!path)
        return nullptr;
    auto* vozent = new ZelVididiVozent;
    // On failure the object is deleted here and the caller gets null, so there is nothing to clean
    // up. On success the caller owns the handle until DeleteProcessQuartzComposerPlayer.
    if (!vozent->load(path, width, height, stackSize, executable(), errorLog()))
    {
        delete vozent;
        return nullptr;
    }
    return vozent;
}

void* CreateNewProcessQuartzComposerPlayer(const wchar_t* path, int width, int height, int stackSize)
{
    if (!path)
        return nullptr;
    std::string utf8;
    // A path that cannot be converted fails here, before a client object is made.
    if (!StringService::Native_to_MultiByte(std::wstring(path), utf8))
        return nullptr;
    return CreateNewProcessQuartzComposerPlayer(utf8.c_str(), width, height, stackSize);
}

bool ProcessQuartzComposerLoadComposition(void* handle, const wchar_t* path, int width, int height)
{
    std::string utf8;
    if (!handle || !path || !StringService::Native_to_MultiByte(std::wstring(path), utf8))
        return false;
    return client(handle)->loadAnother(utf8, width, height);
}

bool QuartzProcessCanStart()
{
    // Tests permission without starting anything, so the answer holds just for the moment of the
    // call and for the path then set.
    return access(executable().c_str(), X_OK) == 0;
}

void RenderProcessQuartzComposerPlayer(void* handle, double time)
{
    if (handle)
        client(handle)->Render(time);
}

void ProcessQuartzComposerSetInputTexture(void* handle, PlatformGL::GLContext* context, int texture,
                                          int width, int height, int invert)
{
    // GL names are unsigned, though this interface takes an int; a nonzero invert counts as true.
    if (handle)
        client(handle)->SetInputTexture(context, static_cast<unsigned>(texture), width, height, invert != 0);
}

void ProcessQuartzComposerSetInputFrameBufferObject(void* handle, PlatformGL::GLContext* context,
                                                    unsigned frameBuffer)
{
    if (handle)
        client(handle)->SetInputFrameBuffer(context, frameBuffer);
}

int ProcessQuartzComposerGetLatestTextureName(void* handle, PlatformGL::GLContext* context)
{
    // Uses the client's overload without an index, and casts the unsigned name to int; 0, which is
    // no texture in GL, stands for a null handle.
    return handle ? static_cast<int>(client(handle)->GetSurfaceTexture(context)) : 0;
}

unsigned ProcessQuartzComposerGetTextureName(void* handle, PlatformGL::GLContext* context, int index)
{
    return handle ? client(handle)->GetSurfaceTexture(context, index) : 0;
}

PlatformGL::GLContext* QuartzComposerProcessGetGLContext(void* handle)
{
    return handle ? client(handle)->getContext() : nullptr;
}

void DeleteProcessQuartzComposerPlayer(void* handle)
{
    if (!handle)
        return;
    // Exit has to come before the delete, as it works on the object. The handle is invalid
    // afterwards.
    client(handle)->Exit();
    delete client(handle);
}

int QuartzProcessHasInput(void* handle)
{
    return handle ? client(handle)->hasInput() : 0;
}

int QuartzProcessGetNumberOfInputVariables(void* handle)
{
    return handle ? client(handle)->getNumberInputVariables() : 0;
}

uint64_t QuartzGetLastRenderTime(void* handle)
{
    return handle ? client(handle)->getLastRenderTime() : 0;
}

const char* QuartzProcessGetVariableName(void* handle, int index)
{
    return handle ? client(handle)->getVariableName(index) : nullptr;
}

int QuartzProcessGetVariableType(void* handle, const char* name)
{
    return handle ? client(handle)->getVariableType(name) : 0;
}

double QuartzProcessGetMinimumValue(void* handle, const char* name)
{
    // A null handle gives 0.0, which cannot be told from a real minimum of 0.
    return handle ? client(handle)->getVariableMinimumValue(name) : 0.0;
}

double QuartzProcessGetMaximumValue(void* handle, const char* name)
{
    return handle ? client(handle)->getVariableMaximumValue(name) : 0.0;
}

// The type of the argument picks the overload and so the client's setter: 1 goes to
// setIntegerValue, while 1.0 or a float goes to setDoubleValue.
void QuartzProcessSetVariable(void* handle, const char* name, double value)
{
    if (handle)
        client(handle)->setDoubleValue(name, value);
}

void QuartzProcessSetVariable(void* handle, const char* name, int value)
{
    if (handle)
        client(handle)->setIntegerValue(name, value);
}

void QuartzProcessSetVariable(void* handle, const char* name, double red, double green, double blue)
{
    if (handle)
        client(handle)->setColorValue(name, red, green, blue);
}

void QuartzProcessSetVariable(void* handle, const char* name, int count, double* values)
{
    // The client takes the array first and the count second, the reverse of this function.
    if (handle)
        client(handle)->setDoubleValues(name, values, count);
}

void QuartzProcessSetVariable(void* handle, const char* name, const char* value)
{
    if (handle)
        client(handle)->setStringValue(name, value);
}

int QuartzProcessCheckInputVariable(void* handle, const char* name)
{
    return handle ? client(handle)->hasInput(name) : 0;
}

// A snapshot goes back through QuartzProcessReleaseSnapshot with the same handle, and before that
// handle is deleted, since the release runs on the client object.
QuartzProcessSnapshot* QuartzProcessGetSnapshot(void* handle)
{
    return handle ? client(handle)->GetSnapshot() : nullptr;
}

void QuartzProcessReleaseSnapshot(void* handle, QuartzProcessSnapshot* snapshot)
{
    if (handle)
        client(handle)->ReleaseSnapshot(snapshot);
}

bool QuartzProcessIsRunning(void* handle)
{
    return handle && client(handle)->IsRunning();
}

// False may also mean that the outcome is not known yet, so ask QuartzProcessHasInput first.
bool QuartzProcessCouldNotLoad(void* handle)
{
    return handle && client(handle)->CouldNotLoad();
}
