/*
 * Publishes OpenGL frames to other processes through FrameSharing and turns frames received from
 * them into textures. A publisher binds a private frame buffer, draws, then unbinds, which reads
 * the pixels back and publishes them directly, through a copying thread or through pack buffers,
 * depending on the mode. A receiver polls the frame number and uploads a frame it has not yet
 * shown, flipping rows where the two row orders differ. Four named input slots decide which server
 * a numbered input opens. The drawing, publishing and image calls need the matching GL context to
 * be current.
 */
#include "FrameSharing/ZelSyphon.h"

#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Has to come before the GL headers, which declare functions such as glGenFramebuffers only when
// it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "FrameSharing/FrameSharing.h"

#ifndef GL_PACK_INVERT_MESA
#define GL_PACK_INVERT_MESA 0x8758
#endif

// Copies read-back frames into the shared slots on a thread of its own, so that the publishing
// thread pays only for the read-back into private memory. Three buffers: the publisher fills a
// free one while the copier works on another; a frame still waiting is replaced by a newer one.
struct FrameCopier
{
    explicit FrameCopier(FrameSharing::Server& server_) : server(server_), thread([this] { run(); }) {}
    // Stopping wins over a waiting frame: run returns without copying it. A copy already under way
    // is finished first, as join waits for it, so the server is no longer used by this thread
    // afterwards.
    ~FrameCopier()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_one();
        thread.join();
    }
    // The buffer to read the next frame into (publishing thread).
    std::vector<uint8_t>& take(int width, int height)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // At most two of the three buffers are pending or copying, so the search ends at index 2
        // at the latest: with pending 0 and copying 1 it picks 2.
        for (filling = 0; filling == pending || filling == copying; ++filling)
        {
        }
        buffers[filling].resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        widths[filling] = width;
        heights[filling] = height;
        return buffers[filling];
    }
    // Completes the take before it, using the index that take left in `filling`. If buffer 1 is
    // still pending when buffer 2 is handed over, pending becomes 2 and buffer 1 is free again,
    // its frame never published.
    void hand(bool bottomUp)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            bottomUps[filling] = bottomUp;
            pending = filling; // a frame not yet copied gives way to this one
        }
        wake.notify_one();
    }
    // Moves an index from pending to copying under the lock, then copies without it. The publisher
    // can go on meanwhile, because take never gives out the buffer marked as copying; that also
    // keeps its size and row order unchanged during the copy.
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            wake.wait(lock, [this] { return stop || pending >= 0; });
            if (stop)
                return;
            copying = pending;
            pending = -1;
            const int index = copying;
            lock.unlock();
            int stride = 0;
            // With no slot to write to, the frame is dropped and the loop goes on with the next
            // one.
            if (uint8_t* rows = server.BeginFrame(widths[index], heights[index], stride))
            {
                std::memcpy(rows, buffers[index].data(), buffers[index].size());
                server.Publish(bottomUps[index]);
            }
            lock.lock();
            // Frees the buffer for take. A frame handed over during the copy is not missed, since
            // the wait tests pending before it sleeps.
            copying = -1;
        }
    }

    // Not owned; it must outlive the copier, whose thread publishes to it.
    FrameSharing::Server& server;
    std::mutex mutex; // guards the indexes below; never held while copying or reading back
    std::condition_variable wake;
    std::vector<uint8_t> buffers[3];
    int widths[3] = {};
    int heights[3] = {};
    bool bottomUps[3] = {};
    int filling = 0;
    // -1 here and in copying means that no buffer is in that state.
    int pending = -1;
    int copying = -1;
    bool stop = false;
    // Declared last so that the mutex, condition and indexes are constructed before the thread
    // starts using them.
    std::thread thread;
};

// State of one publisher. syServer may be null when creation failed; binding then refuses, so
// `bound` is only ever true with a server present. The GL objects are made on first use and
// deleted in ZelSyphonStop, not by the destructor.
struct syphon_server
{
    std::unique_ptr<FrameSharing::Server> syServer;
    std::unique_ptr<FrameCopier> copier; // destroyed before the server
    int mode = ZelSyphonCopyThread;
    // Drawing target of the bound frame, made in the publishing context on first use.
    GLuint frameBuffer = 0;
    GLuint texture = 0;
    // Size of the texture's storage and also of the frame being published; 0 until the first bind,
    // so that bind always allocates.
    int width = 0;
    int height = 0;
    bool bound = false;
    bool attached = false;
    GLint previousDrawBuffer = 0;
    GLint previousReadBuffer = 0;
    GLint previousViewport[4] = {};
    // Pack-buffer read-back: two pack buffers, the one filled last frame is published now.
    GLuint packBuffers[2] = {};
    int packWidth[2] = {};
    int packHeight[2] = {};
    bool packFilled[2] = {};
    int packNext = 0;
};

struct ZelSyphonInputClient
{
    std::unique_ptr<FrameSharing::Client> client;
    GLuint texture = 0;
    // Number of the last frame uploaded whole; 0 means none yet, matching the counter of a server
    // without frames.
    uint64_t lastFrame = 0;
    // Kept between frames so that flipping at a steady size does not allocate again.
    std::vector<uint8_t> flipped;
    bool bottomRowFirst = false; // the texture's row 0 is the picture's bottom row (OpenGL's order)
};

namespace
{
// The first call walks the extension list and needs a current context; later calls return the
// remembered answer.
bool hasPackInvert()
{
    static int known = -1; // per process: every context here is Mesa's
    if (known < 0)
    {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        known = 0;
        for (GLint i = 0; i < count; ++i)
        {
            const char* name =
                reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (name && std::strcmp(name, "GL_MESA_pack_invert") == 0)
                known = 1;
        }
    }
    return known == 1;
}

constexpr const char* kProgramOutput = "Morvane output";

// "Main Output", "Morvane output" and the numbered names of further instances ("Morvane output 2").
bool isOwnOutput(const std::string& name)
{
    if (name == "Main Output" || name == kProgramOutput)
        return true;
    const std::string numbered = std::string(kProgramOutput) + " ";
    // Something must follow the space, and it must be digits only: a suffix of "2" matches, while
    // "2b" or nothing after the space does not.
    return name.size() > numbered.size() && name.compare(0, numbered.size(), numbered) == 0 &&
           name.find_first_not_of("0123456789", numbered.size()) == std::string::npos;
}

// A server without a name goes by its application's name, both when own outputs are filtered and
// when input slots are matched.
std::string labelOf(const FrameSharing::ServerDescription& server)
{
    return server.name.empty() ? server.appName : server.name;
}

// Reads the bound frame into `destination` (or the bound pack buffer when null), top row first
// when the driver can invert; returns whether rows came bottom first.
bool readRows(int width, int height, void* destination)
{
    bool invert = hasPackInvert();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (invert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    // On a little-endian machine this format and type put the bytes in memory as B, G, R, A, the
    // order of the shared slots. With a pack buffer bound, a null destination means offset 0 in
    // that buffer.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, destination);
    // Pack state belongs to the context, so leaving the inversion on would turn later read-backs
    // upside down.
    if (invert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    return !invert;
}
} // namespace

// Servers of this process are left out, so its own current output does not push the number up. If
// another process holds the plain name, the result ends in " 2"; if that is taken as well, in "
// 3".
std::string ZelSyphonProgramOutputName()
{
    std::set<std::string> taken;
    for (const FrameSharing::ServerDescription& server : FrameSharing::ListServers())
        if (server.pid != static_cast<int64_t>(getpid()))
            taken.insert(server.name);
    std::string name = kProgramOutput;
    for (int n = 2; taken.count(name); ++n)
        name = std::string(kProgramOutput) + " " + std::to_string(n);
    return name;
}

// Never returns null: a failed server creation shows up as an id of 0 from ZelSyphonGetServerId.
// The handle is released with ZelSyphonStop.
syphon_server* ZelSyphonStart(void* /*context*/, const char* name, bool isPrivate)
{
    auto* handle = new syphon_server();
    handle->syServer = FrameSharing::Server::Create(name ? name : "", "Morvane", isPrivate);
    return handle; // without a server it reports no clients and publishes nothing
}

// The copier goes first, because its thread may still be publishing to the server that the handle
// owns. The GL names are deleted here, so the context that made them has to be current.
void ZelSyphonStop(syphon_server* handle)
{
    if (!handle)
        return;
    handle->copier.reset();
    if (handle->frameBuffer)
        glDeleteFramebuffers(1, &handle->frameBuffer);
    if (handle->texture)
        glDeleteTextures(1, &handle->texture);
    // Both pack buffers are generated in one call, so the first name stands for the pair.
    if (handle->packBuffers[0])
        glDeleteBuffers(2, handle->packBuffers);
    delete handle;
}

bool ZelSyphonHasClients(syphon_server* handle)
{
    return handle && handle->syServer && handle->syServer->HasClients();
}

uint32_t ZelSyphonGetServerId(syphon_server* handle)
{
    return handle && handle->syServer ? handle->syServer->GetId() : 0;
}

// Values outside the known modes are ignored. Dropping the copier joins its thread before the mode
// changes, so it cannot publish alongside the new way; the copying mode makes a new one at its
// next frame.
void ZelSyphonSetPublishMode(syphon_server* handle, int mode)
{
    if (!handle || mode < ZelSyphonDirect || mode > ZelSyphonCopyThread)
        return;
    handle->copier.reset();
    handle->mode = mode;
}

// Redirects drawing into the handle's own texture until ZelSyphonUnbindAndPublish. False means
// that nothing was left bound and the unbind call will do nothing; a second bind without an unbind
// between them is refused too.
bool ZelSyphonBindToDrawFrameOfSize(syphon_server* handle, short width, short height)
{
    if (!handle || !handle->syServer || handle->bound || width < 1 || height < 1)
        return false;
    if (!handle->frameBuffer)
    {
        glGenFramebuffers(1, &handle->frameBuffer);
        glGenTextures(1, &handle->texture);
    }
    if (handle->width != width || handle->height != height)
    {
        GLint previousTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        glBindTexture(GL_TEXTURE_2D, handle->texture);
        // Unsized RGBA with BGRA data: Mesa keeps B8G8R8A8, so the read-back is a plain copy.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
        handle->width = width;
        handle->height = height;
        // New storage may change whether the frame buffer is complete, so the attachment and its
        // check are repeated below.
        handle->attached = false;
    }
    // Draw and read bindings are saved apart because the caller may have two different frame
    // buffers bound, while the bind below replaces both.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &handle->previousDrawBuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &handle->previousReadBuffer);
    glGetIntegerv(GL_VIEWPORT, handle->previousViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, handle->frameBuffer);
    if (!handle->attached)
    {
        // Attached once per size: a new attachment makes the driver validate the frame buffer again.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, handle->texture, 0);
        handle->attached = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // An incomplete frame buffer is tried again at the next bind, since attached stays false.
    if (!handle->attached)
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(handle->previousDrawBuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(handle->previousReadBuffer));
        return false;
    }
    glViewport(0, 0, width, height);
    handle->bound = true;
    return true;
}

namespace
{
// Reads straight into the shared slot, so the calling thread waits for the GPU to finish drawing
// and for the transfer.
void publishSync(syphon_server* handle)
{
    int stride = 0;
    uint8_t* rows = handle->syServer->BeginFrame(handle->width, handle->height, stride);
    if (!rows)
        return;
    bool bottomUp = readRows(handle->width, handle->height, rows);
    handle->syServer->Publish(bottomUp);
}

// The read-back still happens on this thread, where the context is current; only the copy into
// shared memory moves to the copier.
void publishThroughCopier(syphon_server* handle)
{
    if (!handle->copier)
        handle->copier = std::make_unique<FrameCopier>(*handle->syServer);
    std::vector<uint8_t>& rows = handle->copier->take(handle->width, handle->height);
    handle->copier->hand(readRows(handle->width, handle->height, rows.data()));
}

// Alternates two pack buffers, which gives the GPU a frame's time to fill one before it is mapped.
// Frame 1 goes into buffer 0 and publishes nothing; frame 2 goes into buffer 1 and publishes frame
// 1. What readers get is therefore one frame behind, and the last frame drawn stays unpublished
// until another follows.
void publishAsync(syphon_server* handle)
{
    if (!handle->packBuffers[0])
        glGenBuffers(2, handle->packBuffers);
    int index = handle->packNext;
    int previous = 1 - index;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, handle->packBuffers[index]);
    size_t bytes = static_cast<size_t>(handle->width) * static_cast<size_t>(handle->height) * 4;
    // Only the buffer about to be filled is resized. The other keeps its recorded size, so after a
    // resize the older frame still goes out with its own width and height.
    if (handle->packWidth[index] != handle->width || handle->packHeight[index] != handle->height)
    {
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        handle->packWidth[index] = handle->width;
        handle->packHeight[index] = handle->height;
    }
    // The row order found here also holds for the frame in the other buffer, since hasPackInvert
    // gives one answer for the whole process.
    bool bottomUp = readRows(handle->width, handle->height, nullptr);
    handle->packFilled[index] = true;
    if (handle->packFilled[previous])
    {
        int width = handle->packWidth[previous];
        int height = handle->packHeight[previous];
        glBindBuffer(GL_PIXEL_PACK_BUFFER, handle->packBuffers[previous]);
        const void* mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        int stride = 0;
        uint8_t* rows = mapped ? handle->syServer->BeginFrame(width, height, stride) : nullptr;
        if (rows)
        {
            std::memcpy(rows, mapped, static_cast<size_t>(stride) * static_cast<size_t>(height));
            handle->syServer->Publish(bottomUp);
        }
        if (mapped)
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    // Unbound so that later glReadPixels calls take their destination as a memory address and not
    // as an offset into this buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    handle->packNext = previous;
}
} // namespace

// Publishing comes before the bindings are restored, because the read-back takes its pixels from
// the handle's frame buffer, which is still bound for reading.
void ZelSyphonUnbindAndPublish(syphon_server* handle)
{
    if (!handle || !handle->bound)
        return;
    handle->bound = false;
    if (handle->mode == ZelSyphonPackBuffers)
        publishAsync(handle);
    else if (handle->mode == ZelSyphonCopyThread)
        publishThroughCopier(handle);
    else
        publishSync(handle);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(handle->previousDrawBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(handle->previousReadBuffer));
    glViewport(handle->previousViewport[0], handle->previousViewport[1], handle->previousViewport[2],
               handle->previousViewport[3]);
}

// Publishes a rectangle texture the caller already has, without the bind and unbind pair. It reads
// through a temporary frame buffer on the calling thread whatever the publish mode, and skips the
// work when no reader has visited lately.
void ZelSyphonNewFrame(syphon_server* handle, int texture, int width, int height)
{
    if (!ZelSyphonHasClients(handle) || texture <= 0 || width < 1 || height < 1)
        return;
    GLuint source = 0;
    glGenFramebuffers(1, &source);
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE,
                           static_cast<GLuint>(texture), 0);
    // A texture that cannot be attached publishes nothing, but the binding is still restored and
    // the temporary frame buffer deleted.
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        int stride = 0;
        if (uint8_t* rows = handle->syServer->BeginFrame(width, height, stride))
            handle->syServer->Publish(readRows(width, height, rows));
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glDeleteFramebuffers(1, &source);
}

// ---- Receiving ----

int GetNumSyphonInputs()
{
    int count = 0;
    for (const auto& server : FrameSharing::ListServers())
        if (!isOwnOutput(server.name)) // counted by the name alone
            ++count;
    return count;
}

// Inputs count from 1 and slots from 0, so input 2 belongs to slot 1. Servers come oldest first;
// one whose label is held by another slot is passed over, and one without a slot may be taken and
// is then given this one. Null means that no server fitted or could be opened; otherwise the
// caller frees the result with DeleteSyphonInputClient.
ZelSyphonInputClient* CreateSyphonInputClient(int input)
{
    GPUInputsService& inputs = GPUInputsService::Instance();
    for (const auto& server : FrameSharing::ListServers())
    {
        std::string label = labelOf(server);
        if (isOwnOutput(label))
            continue;
        int slot = inputs.findInput(label.c_str());
        if (slot >= 0 && slot != input - 1)
            continue;
        auto client = FrameSharing::Client::OpenObject(server.objectName);
        if (!client)
            continue;
        // Assigned only after the open succeeded, so a server that cannot be opened does not
        // occupy a slot.
        if (slot < 0)
            inputs.assignInputToIndex(label.c_str(), input - 1);
        auto* result = new ZelSyphonInputClient();
        result->client = std::move(client);
        return result;
    }
    return nullptr;
}

// Deletes the texture as well, so the context it was made in has to be current, and texture names
// handed out by GetSyphonImage end here.
void DeleteSyphonInputClient(ZelSyphonInputClient* client)
{
    if (!client)
        return;
    if (client->texture)
        glDeleteTextures(1, &client->texture);
    delete client;
}

// Opens exactly the given object, past the input slots and the filter for own outputs.
// bottomRowFirst sets the row order of the texture; CreateSyphonInputClient leaves it at top row
// first.
ZelSyphonInputClient* CreateSyphonClientForObject(const std::string& objectName, bool bottomRowFirst)
{
    auto client = FrameSharing::Client::OpenObject(objectName);
    if (!client)
        return nullptr;
    auto* result = new ZelSyphonInputClient();
    result->client = std::move(client);
    result->bottomRowFirst = bottomRowFirst;
    return result;
}

bool ZelSyphonHasNewFrame(ZelSyphonInputClient* client)
{
    if (!client || !client->client || !client->client->IsPublisherAlive())
        return false;
    // Asking for the counter also marks a visit, so regular polling keeps HasClients true on the
    // publisher's side even when no image is fetched.
    uint64_t newest = client->client->GetFrameCounter();
    // Compared for difference, not order. The number is not recorded here, so the answer stays
    // true until GetSyphonImage has taken a frame.
    return newest != 0 && newest != client->lastFrame;
}

// Fills `image` only for a new frame that was uploaded whole; in all other cases it is left at its
// defaults and false is returned. The texture belongs to the client and is used again for the next
// frame, so callers must not delete it.
bool GetSyphonImage(ZelSyphonInputClient* client, void* /*context*/, ZelSyphonImage& image)
{
    image = ZelSyphonImage();
    if (!client || !client->client || !client->client->IsPublisherAlive())
        return false;
    uint64_t newest = client->client->GetFrameCounter();
    if (newest == 0 || newest == client->lastFrame)
        return false;
    if (!client->texture)
        glGenTextures(1, &client->texture);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &previous);
    glBindTexture(GL_TEXTURE_RECTANGLE, client->texture);
    int width = 0, height = 0;
    uint64_t frame = 0;
    bool whole = client->client->UseFrame(
        [&](const uint8_t* rows, int w, int h, int stride, bool bottomUp)
        {
            width = w;
            height = h;
            const uint8_t* source = rows;
            // Rows are turned over only when the stored order differs from the wanted one. With h
            // = 3, target row 0 comes from stored row 2, row 1 from row 1 and row 2 from row 0;
            // the copy is tightly packed, hence the new stride.
            if (bottomUp != client->bottomRowFirst)
            {
                size_t row = static_cast<size_t>(w) * 4;
                client->flipped.resize(row * static_cast<size_t>(h));
                for (int y = 0; y < h; ++y)
                    std::memcpy(client->flipped.data() + row * static_cast<size_t>(y),
                                rows + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(stride), row);
                source = client->flipped.data();
                stride = w * 4;
            }
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            // GL counts the row length in pixels, so a stride of 2560 bytes becomes 640. It is set
            // back to 0 afterwards because other uploads in this context share the setting.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
            glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, source);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        },
        &frame);
    glBindTexture(GL_TEXTURE_RECTANGLE, static_cast<GLuint>(previous));
    // The publisher wrote over the slot during the upload, or there was no frame to use. lastFrame
    // keeps its old value, so the next call tries again.
    if (!whole)
        return false;
    client->lastFrame = frame;
    image.textureName = client->texture;
    image.width = width;
    image.height = height;
    return true;
}

// ---- Input assignments ----

GPUInputsService& GPUInputsService::Instance()
{
    // Built on the first call and shared by the whole process, so slot assignments outlast the
    // clients that made them.
    static GPUInputsService instance;
    return instance;
}

// Returns the first slot whose stored name begins with `name`, or -1: with "Camera A" in slot 1,
// "Camera" finds 1. Empty slots never match a name, and a null or empty `name` gives slot 0
// whatever it holds.
int GPUInputsService::findInput(const char* name) const
{
    std::string wanted = name ? name : "";
    for (int slot = 0; slot < 4; ++slot)
    {
        if (wanted.empty() && slot == 0)
            return 0;
        if (!names_[slot].empty() && names_[slot].compare(0, wanted.size(), wanted) == 0)
            return slot;
    }
    return -1;
}

// An index outside 0 to 3 is ignored, and a null name empties the slot.
void GPUInputsService::assignInputToIndex(const char* name, int index)
{
    if (index >= 0 && index < 4)
        names_[index] = name ? name : "";
}

// An empty result means either an unassigned slot or an index out of range.
std::string GPUInputsService::getInputName(int index) const
{
    return index >= 0 && index < 4 ? names_[index] : std::string();
}
