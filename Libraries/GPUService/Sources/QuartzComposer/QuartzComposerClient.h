#pragma once

// The composition client's flat interface: one handle per Compohost process. The owner calls a
// handle from one thread at a time. GL calls work in the context passed (made current for the call
// when it is not), so texture names are valid in that context and those sharing with it.

#include <cstdint>
#include <functional>
#include <string>

namespace PlatformGL
{
class GLContext;
}

// The newest output frame, valid from QuartzProcessGetSnapshot until QuartzProcessReleaseSnapshot.
// Rows bottom first.
struct QuartzProcessSnapshot
{
    const unsigned char* q_data = nullptr;
    int32_t q_width = 0;
    int32_t q_height = 0;
    int32_t q_rowbytes = 0;
    int32_t q_pixel_size = 0;
};

void* CreateNewProcessQuartzComposerPlayer(const wchar_t* path, int width, int height, int stackSize);
void* CreateNewProcessQuartzComposerPlayer(const char* path, int width, int height, int stackSize);
// Loads another composition into the handle's running helper, which forgets the former one (its
// answers are asked again); false when the helper does not run. One helper can so probe several
// compositions in turn.
bool ProcessQuartzComposerLoadComposition(void* handle, const wchar_t* path, int width, int height);
// The helper can be started (it exists and may be run).
bool QuartzProcessCanStart();
void RenderProcessQuartzComposerPlayer(void* handle, double time);
void ProcessQuartzComposerSetInputTexture(void* handle, PlatformGL::GLContext* context, int texture,
                                          int width, int height, int invert);
void ProcessQuartzComposerSetInputFrameBufferObject(void* handle, PlatformGL::GLContext* context,
                                                    unsigned frameBuffer);
int ProcessQuartzComposerGetLatestTextureName(void* handle, PlatformGL::GLContext* context);
unsigned ProcessQuartzComposerGetTextureName(void* handle, PlatformGL::GLContext* context, int index);
PlatformGL::GLContext* QuartzComposerProcessGetGLContext(void* handle);
void DeleteProcessQuartzComposerPlayer(void* handle);
int QuartzProcessHasInput(void* handle);
int QuartzProcessGetNumberOfInputVariables(void* handle);
uint64_t QuartzGetLastRenderTime(void* handle);
const char* QuartzProcessGetVariableName(void* handle, int index);
int QuartzProcessGetVariableType(void* handle, const char* name);
double QuartzProcessGetMinimumValue(void* handle, const char* name);
double QuartzProcessGetMaximumValue(void* handle, const char* name);
void QuartzProcessSetVariable(void* handle, const char* name, double value);
void QuartzProcessSetVariable(void* handle, const char* name, int value);
void QuartzProcessSetVariable(void* handle, const char* name, double red, double green, double blue);
void QuartzProcessSetVariable(void* handle, const char* name, int count, double* values);
void QuartzProcessSetVariable(void* handle, const char* name, const char* value);
int QuartzProcessCheckInputVariable(void* handle, const char* name);
QuartzProcessSnapshot* QuartzProcessGetSnapshot(void* handle);
void QuartzProcessReleaseSnapshot(void* handle, QuartzProcessSnapshot* snapshot);
// Whether the handle's helper still runs.
bool QuartzProcessIsRunning(void* handle);
// Whether the handle's helper could not load its composition (no file, no composition, a shader
// that does not compile), as its log says; known once a question about it has been answered
// (QuartzProcessHasInput).
bool QuartzProcessCouldNotLoad(void* handle);

// Where the clients find the helper (default: the program folder's "PlugIns/Compohost") and where
// its standard error goes (default "log:Compohost.log"). Set before clients are made.
void SetCompohostExecutable(const std::string& path);
void SetCompohostErrorLog(const std::string& path);
// Where the client's own failure lines go (default: standard error). Any thread.
void SetQuartzClientLogHook(std::function<void(const std::string&)> hook);
