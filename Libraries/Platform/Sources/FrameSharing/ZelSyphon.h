#pragma once

// The publishing and receiving functions the engine calls for shared frames, over FrameSharing.
// Every function needs the OpenGL context it was given (or the one it publishes from) current on
// the calling thread; the context arguments are kept for the callers' signatures and not used.
// Engine thread only, like the renderer they draw with.

#include <cstdint>
#include <string>

struct syphon_server;
typedef syphon_server* ZelSyphonServerHandle;
struct ZelSyphonInputClient;

// Publishing.
syphon_server* ZelSyphonStart(void* context, const char* name, bool isPrivate);
// The name of this program's output: "Morvane output", or, while another process of the user
// publishes that name, "Morvane output 2" (3, 4 ... when those are taken too), so that two
// instances of the program are told apart. None of these is ever offered as an input.
std::string ZelSyphonProgramOutputName();
void ZelSyphonStop(syphon_server* handle);
bool ZelSyphonHasClients(syphon_server* handle);
// Binds a frame of that size as the drawing target: the following drawing on the current context
// goes into the frame. False for a size below 1 or when no frame can be made.
bool ZelSyphonBindToDrawFrameOfSize(syphon_server* handle, short width, short height);
// Restores the drawing target that was bound before, reads the frame back and publishes it.
void ZelSyphonUnbindAndPublish(syphon_server* handle);
// Publishes a rectangle texture of the current context when a client is listening.
void ZelSyphonNewFrame(syphon_server* handle, int texture, int width, int height);
// How ZelSyphonUnbindAndPublish hands a frame over:
enum ZelSyphonPublishMode
{
    ZelSyphonDirect = 0,      // read back straight into the shared slot (on the calling thread)
    ZelSyphonPackBuffers = 1, // into a pixel-pack buffer, published with the next frame
    ZelSyphonCopyThread = 2   // (default) into private memory; a thread of the server copies it
                              // into the shared slot, so the caller pays only the read-back
};
void ZelSyphonSetPublishMode(syphon_server* handle, int mode);
// The frame-sharing id of the server (0 for null), for tests and tools.
uint32_t ZelSyphonGetServerId(syphon_server* handle);

// Receiving.
struct ZelSyphonImage
{
    uint32_t textureName = 0; // a rectangle texture of the caller's context, rows top first
                              // (bottom first for clients made so)
    int32_t width = 0;
    int32_t height = 0;
};
int GetNumSyphonInputs();
ZelSyphonInputClient* CreateSyphonInputClient(int input);
void DeleteSyphonInputClient(ZelSyphonInputClient* client);
bool GetSyphonImage(ZelSyphonInputClient* client, void* context, ZelSyphonImage& image);
// A client of the server with that shm_open name (from FrameSharing::ListServers), or null. With
// `bottomRowFirst` its textures hold the picture's bottom row first, as OpenGL draws them (and as
// Syphon delivers them); otherwise top row first like the numbered inputs.
ZelSyphonInputClient* CreateSyphonClientForObject(const std::string& objectName, bool bottomRowFirst);
// Whether the server published a frame the client has not taken yet (false once it has ended).
bool ZelSyphonHasNewFrame(ZelSyphonInputClient* client);

// Which server feeds which of the four inputs (slot i for input i + 1). One thread uses it: the one
// that creates input clients.
class GPUInputsService
{
public:
    static GPUInputsService& Instance();
    virtual ~GPUInputsService() = default;

    // The first slot whose name begins with `name`, or -1.
    int findInput(const char* name) const;
    void assignInputToIndex(const char* name, int index);
    std::string getInputName(int index) const;

private:
    std::string names_[4];
};
