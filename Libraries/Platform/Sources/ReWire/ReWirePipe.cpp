/*
 * Carries short messages between a device and a panel, either through memory within one process or
 * over a Unix socket between two. The RWD functions are the device's side and the RWP functions
 * the panel's; both work on a ReWirePort, which holds one ring of messages per direction. With the
 * socket backend a thread per port moves messages between those rings and the connected panel, so
 * the device's reads and sends touch just the rings and a wake-up descriptor. With the in-process
 * backend the panel functions use the rings directly, under registryMutex. The list of ports
 * guarded by that mutex decides whether a port still exists, so a port leaves the list before it
 * is destroyed.
 */
#include "ReWire/ReWirePipe.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
// A single-producer, single-consumer ring of whole messages, made before use: pushing and popping
// copy bytes and move two atomic indices, nothing else.
class MessageRing
{
public:
    // One slot stays empty to tell full from empty, so 16 slots hold at most 15 messages.
    explicit MessageRing(std::size_t slots) : sizes_(slots), bytes_(slots * kReWireMaxMessageBytes) {}

    // The caller keeps size within kReWireMaxMessageBytes, the fixed width of a slot; nothing is
    // checked here. Returns false and stores nothing when the ring is full.
    bool Push(const void* data, std::uint32_t size)
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t next = (head + 1) % sizes_.size();
        // With 16 slots, head 15 gives next 0; if tail is still 0 the ring is full, because moving
        // head onto tail would make it look empty.
        if (next == tail_.load(std::memory_order_acquire))
            return false;
        std::memcpy(&bytes_[head * kReWireMaxMessageBytes], data, size);
        sizes_[head] = size;
        // The release store comes after the copy and pairs with the acquire load in Pop, so a
        // consumer that sees the new head also sees the message's bytes and size.
        head_.store(next, std::memory_order_release);
        return true;
    }
    // 1 with a message, kReWireNoMessage without, kReWireBadArgument when the message does not fit
    // (it is dropped).
    int Pop(void* data, std::uint32_t capacity, std::uint32_t* size)
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire))
            return kReWireNoMessage;
        const std::uint32_t length = sizes_[tail];
        int result = kReWireBadArgument;
        if (length <= capacity)
        {
            std::memcpy(data, &bytes_[tail * kReWireMaxMessageBytes], length);
            *size = length;
            result = kReWireOK;
        }
        // Tail moves even when the message did not fit, or one long message would block those
        // behind it. It moves after the copy, since from then on the producer may overwrite the
        // slot.
        tail_.store((tail + 1) % sizes_.size(), std::memory_order_release);
        return result;
    }
    bool Empty() const
    {
        return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire);
    }

private:
    // Slot i has its length in sizes_[i] and its data from bytes_[i * kReWireMaxMessageBytes].
    std::vector<std::uint32_t> sizes_;
    std::vector<std::uint8_t> bytes_;
    // The next slot to fill, stored by the producer alone; tail_ is the next slot to read, stored
    // by the consumer alone.
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

constexpr std::size_t kRingSlots = 16;
constexpr int kSocketBuffer = 4 * kReWireMaxMessageBytes;

// The environment is read once, at the first call; later changes to the variable have no effect,
// but ReWireSetBackend can still replace the value. Anything but "inprocess" selects the socket.
std::atomic<ReWireBackend>& backendSlot()
{
    static std::atomic<ReWireBackend> backend{[]
                                              {
                                                  const char* name = std::getenv("MRV_REWIRE_BACKEND");
                                                  return name && std::strcmp(name, "inprocess") == 0
                                                             ? ReWireBackend::InProcess
                                                             : ReWireBackend::Socket;
                                              }()};
    return backend;
}
std::atomic<bool> inProcessMixerRunning{false};

// Accepts four printable characters without space or slash, as they become part of a file name. A
// shorter string fails at its terminator, before anything past it is read: "MRV" stops at index 3.
// Characters after the fourth are ignored.
bool validSignature(const char* signature)
{
    if (!signature)
        return false;
    for (int i = 0; i < 4; ++i)
        if (signature[i] < 0x21 || signature[i] > 0x7E || signature[i] == '/')
            return false;
    return true;
}

// The JACK server the pipe belongs to, made safe as part of a file name.
std::string serverName()
{
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    std::string server = name && *name ? name : "default";
    // A name such as "my server/1" becomes "my_server_1", so it cannot add a folder level to the
    // path.
    for (char& c : server)
        if (c == '/' || static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
            c = '_';
    return server;
}

// Fails when there is no usable path or when the path and its terminator do not fit sun_path.
bool socketAddress(const char* signature, sockaddr_un& address)
{
    const std::string path = ReWireSocketPath(signature);
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Returns a connected descriptor the caller must close, or -1. It succeeds as soon as the other
// side listens, even before it accepts, which is why it also serves as a probe for a running
// device. SOCK_SEQPACKET keeps message boundaries: one send is one receive.
int connectTo(const char* signature)
{
    sockaddr_un address;
    if (!socketAddress(signature, address))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(fd);
        return -1;
    }
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof(kSocketBuffer));
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof(kSocketBuffer));
    return fd;
}

// The kernel supplies the peer's user id, so the peer cannot choose it; if it cannot be read, the
// answer is no.
bool sameUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid();
}
} // namespace

// Made by RWDComCreate and deleted by destroyPort. The struct closes no descriptors and joins no
// thread by itself; destroyPort has to do both first.
struct ReWirePort
{
    std::string signature;
    // Fixed at creation, so changing the backend later does not alter how an existing port works.
    bool inProcess = false;
    // Filled by the port's thread, or by RWPComSend in process, and emptied by RWDComRead. toPanel
    // runs the other way, from RWDComSend to the thread or RWPComRead.
    MessageRing toDevice{kRingSlots};
    MessageRing toPanel{kRingSlots};
    std::atomic<int> state{kReWireNotConnected};
    std::atomic<bool> panelAttached{false}; // in-process backend
    // Socket backend, owned by the port's thread once it runs.
    std::string path;
    int listenFd = -1;
    // -1 while no panel is connected; run then watches listenFd instead.
    int clientFd = -1;
    // An eventfd that ends the thread's poll early when a message is queued or the port is to
    // stop.
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::thread io;
    // Scratch space for both directions, used by the port's thread alone; flushToPanel is done
    // with it before run receives into it.
    std::vector<std::uint8_t> buffer;

    void closeClient()
    {
        if (clientFd >= 0)
            close(clientFd);
        clientFd = -1;
        state.store(kReWireNotConnected);
    }
    // Sends (or, without a panel, drops) what the device queued.
    void flushToPanel()
    {
        // A send that fails or times out closes the panel, and the loop then goes on emptying the
        // ring without sending. MSG_NOSIGNAL turns a vanished panel into an error instead of a
        // SIGPIPE that could end the process.
        std::uint32_t size = 0;
        while (toPanel.Pop(buffer.data(), kReWireMaxMessageBytes, &size) == kReWireOK)
            if (clientFd >= 0 &&
                send(clientFd, buffer.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size))
                closeClient();
    }
    void run()
    {
        buffer.resize(kReWireMaxMessageBytes);
        while (true)
        {
            // One panel at a time: while one is there, the next waits in the listen queue (its
            // connect and first messages are kept) until this one leaves.
            const bool hasClient = clientFd >= 0;
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {hasClient ? clientFd : listenFd, POLLIN, 0}};
            poll(fds, 2, 100);
            if (fds[0].revents & POLLIN)
            {
                eventfd_t value;
                // Reading resets the counter, so several sends may share one wake-up; flushToPanel
                // therefore empties the whole ring. The read comes first so that a message queued
                // during the flush raises the counter again.
                eventfd_read(wakeFd, &value);
            }
            // Flushing precedes the stop check, so a pass that finds both a last message and a
            // stop request still sends the message.
            flushToPanel();
            if (stopping.load())
                return;
            if (!hasClient && (fds[1].revents & POLLIN))
            {
                const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0 && !sameUser(fd))
                    close(fd);
                else if (fd >= 0)
                {
                    // The one-second send limit below keeps a panel that stops reading from
                    // holding this thread for good: the send then fails and flushToPanel drops the
                    // panel.
                    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof(kSocketBuffer));
                    timeval limit{1, 0};
                    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
                    clientFd = fd;
                    state.store(kReWireConnected);
                }
            }
            else if (hasClient && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            {
                // hasClient tells what fds[1] was polled for, even if flushToPanel has closed the
                // panel since. In that case clientFd is -1, recv fails with EBADF and closeClient
                // has nothing left to close.
                const ssize_t n = recv(clientFd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                // With the ring full, the message is retried about 1000 times at 1 ms and then
                // dropped; nothing goes to the panel meanwhile. A result of 0 means the panel
                // closed, while EAGAIN and EINTR leave it connected.
                if (n > 0)
                {
                    // The device reads once per audio block: a full ring waits for it.
                    for (int tries = 0; !toDevice.Push(buffer.data(), static_cast<std::uint32_t>(n)) &&
                                        tries < 1000 && !stopping.load();
                         ++tries)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                    closeClient();
            }
        }
    }
};

// Holds either a port or a descriptor, never both. The descriptor belongs to the pipe; the port
// belongs to the device, which may delete it at any time, so it must be looked up with
// registered() before use.
struct ReWirePanelPipe
{
    ReWirePort* port = nullptr; // in-process backend
    int fd = -1;                // socket backend
};

namespace
{
// In-process panel calls hold this during their whole ring access. Removing a port from the list
// needs it too, so a port found there cannot be deleted before the call ends.
std::mutex registryMutex;
std::vector<ReWirePort*> ports; // guarded by registryMutex
int deviceOpenCount = 0;        // guarded by registryMutex
pid_t startedDevice = 0;        // the device program RWPLoadDevice started (panel thread)

// Call with registryMutex held. It compares the pointer without following it, so a port already
// deleted may be passed.
bool registered(ReWirePort* port)
{
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// The port must already be out of the list, and registryMutex should not be held, since the join
// can wait for a send or a retry in progress. The thread is stopped and joined before the
// descriptors it uses are closed.
void destroyPort(ReWirePort* port)
{
    if (!port->inProcess)
    {
        port->stopping.store(true);
        if (port->wakeFd >= 0)
            eventfd_write(port->wakeFd, 1);
        if (port->io.joinable())
            port->io.join();
        port->closeClient();
        if (port->listenFd >= 0)
        {
            close(port->listenFd);
            unlink(port->path.c_str());
        }
        if (port->wakeFd >= 0)
            close(port->wakeFd);
    }
    delete port;
}
} // namespace

// Affects later calls that create, find or connect; ports and pipes already made keep their kind.
void ReWireSetBackend(ReWireBackend backend)
{
    backendSlot().store(backend);
}

ReWireBackend ReWireGetBackend()
{
    return backendSlot().load();
}

void ReWireSetInProcessMixerRunning(bool running)
{
    inProcessMixerRunning.store(running);
}

std::string ReWireSocketFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && runtime[0] == '/' ? std::string(runtime) + "/morvane"
                                                            : "/tmp/morvane-" + std::to_string(getuid());
    // The result is ignored because the folder may already exist; the check below decides. lstat
    // does not follow a symbolic link, so a link in the folder's place is refused. Mode 0755 gives
    // 0755 & 077 = 055 and is refused too, while 0700 gives 0.
    mkdir(folder.c_str(), 0700);
    struct stat info;
    // Another user's folder, or one others may write to, would let them take the pipe's place.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return std::string();
    return folder;
}

// With XDG_RUNTIME_DIR=/run/user/1000 and no JACK server named, "MRVN" gives
// /run/user/1000/morvane/MRVN.default. Device and panel each work the path out, so they meet only
// if both variables lead to the same result. Empty on failure.
std::string ReWireSocketPath(const char* signature)
{
    if (!validSignature(signature))
        return std::string();
    const std::string folder = ReWireSocketFolder();
    if (folder.empty())
        return std::string();
    return folder + "/" + std::string(signature, 4) + "." + serverName();
}

int RWDOpen()
{
    std::lock_guard<std::mutex> lock(registryMutex);
    ++deviceOpenCount;
    return kReWireOK;
}

int RWDClose()
{
    std::vector<ReWirePort*> left;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        if (deviceOpenCount > 0)
            --deviceOpenCount;
        // The last close also destroys ports the device left behind. They are taken out under the
        // lock and destroyed after it is released, so panel calls are not held up by the joins.
        if (deviceOpenCount == 0)
            left.swap(ports);
    }
    for (ReWirePort* port : left)
        destroyPort(port);
    return kReWireOK;
}

int RWDComCreate(const char* signature, std::uint16_t channelCount, const ReWirePipeInfo* info,
                 TRWDPortHandle* port)
{
    // One channel is supported, and neither direction may ask for messages larger than a ring
    // slot.
    if (!port || !validSignature(signature) || channelCount != 1 || !info ||
        info->deviceToPanelBytes > kReWireMaxMessageBytes ||
        info->panelToDeviceBytes > kReWireMaxMessageBytes)
        return kReWireBadArgument;
    *port = nullptr;
    auto made = std::make_unique<ReWirePort>();
    made->signature.assign(signature, 4);
    made->inProcess = ReWireGetBackend() == ReWireBackend::InProcess;
    // Held until the port is listed, so two calls with the same signature cannot both pass the
    // duplicate check. A socket port and an in-process port may share a signature.
    std::lock_guard<std::mutex> lock(registryMutex);
    for (ReWirePort* other : ports)
        if (other->signature == made->signature && other->inProcess == made->inProcess)
            return kReWireInUse;
    if (!made->inProcess)
    {
        sockaddr_un address;
        if (!socketAddress(signature, address))
            return kReWireSystemError;
        made->path = address.sun_path;
        // A socket that still answers belongs to a running device; one that does not is left over.
        const int other = connectTo(signature);
        if (other >= 0)
        {
            close(other);
            return kReWireInUse;
        }
        // bind fails while the name exists, even if nobody listens on it, so the leftover must go
        // first.
        unlink(made->path.c_str());
        made->listenFd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        made->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (made->listenFd < 0 || made->wakeFd < 0 ||
            bind(made->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(made->listenFd, 4) != 0)
        {
            if (made->listenFd >= 0)
                close(made->listenFd);
            if (made->wakeFd >= 0)
                close(made->wakeFd);
            return kReWireSystemError;
        }
        ReWirePort* raw = made.get();
        // Started last, when the descriptors are ready. The raw pointer stays valid because
        // destroyPort joins the thread before deleting the port.
        made->io = std::thread([raw] { raw->run(); });
    }
    ports.push_back(made.get());
    *port = made.release();
    return kReWireOK;
}

// The handle is looked up before it is used, so null or an already destroyed port gives
// kReWireBadArgument.
int RWDComDestroy(TRWDPortHandle port)
{
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        auto at = std::find(ports.begin(), ports.end(), port);
        if (at == ports.end())
            return kReWireBadArgument;
        ports.erase(at);
    }
    destroyPort(port);
    return kReWireOK;
}

int RWDComCheckConnection(TRWDPortHandle port)
{
    if (!port)
        return kReWirePortGone;
    if (port->inProcess)
        return port->panelAttached.load() ? kReWireConnected : kReWireNotConnected;
    return port->state.load();
}

// On entry *size is the buffer's capacity, with 0 standing for kReWireMaxMessageBytes; on success
// it is the message's length. Set it again before each call: after a 4-byte message it holds 4,
// and a 20-byte message read with that would be dropped.
int RWDComRead(TRWDPortHandle port, std::uint16_t channel, std::uint32_t* size, void* buffer)
{
    if (!port || channel != 0 || !size || !buffer)
        return kReWireBadArgument;
    return port->toDevice.Pop(buffer, *size ? *size : kReWireMaxMessageBytes, size);
}

// Success means queued, not delivered: without a panel, the socket backend's thread discards the
// message.
int RWDComSend(TRWDPortHandle port, std::uint16_t channel, std::uint32_t size, const void* buffer)
{
    if (!port || channel != 0 || !buffer || size == 0 || size > kReWireMaxMessageBytes)
        return kReWireBadArgument;
    if (!port->toPanel.Push(buffer, size))
        return kReWirePipeFull;
    // Without this wake-up the message could wait until the thread's 100 ms poll runs out.
    if (!port->inProcess)
        eventfd_write(port->wakeFd, 1);
    return kReWireOK;
}

int RWPOpen()
{
    return kReWireOK;
}

int RWPClose()
{
    return kReWireOK;
}

int RWPIsReWireMixerAppRunning(char* running)
{
    if (!running)
        return kReWireBadArgument;
    if (ReWireGetBackend() == ReWireBackend::InProcess)
    {
        *running = inProcessMixerRunning.load() ? 1 : 0;
        return kReWireOK;
    }
    // The music host's side of the machine is the JACK server: it runs when it answers.
    jack_set_error_function([](const char*) {});
    // Both handlers are replaced for the whole process, which silences JACK's messages when no
    // server answers. JackNoStartServer keeps the question itself from starting one.
    jack_set_info_function([](const char*) {});
    jack_status_t status;
    jack_client_t* client = jack_client_open("Morvane probe", JackNoStartServer, &status);
    *running = client ? 1 : 0;
    if (client)
        jack_client_close(client);
    return kReWireOK;
}

int RWPLoadDevice(const char* name)
{
    if (!name || std::strcmp(name, "Morvane") != 0)
        return kReWireNotFound;
    if (ReWireGetBackend() == ReWireBackend::InProcess)
    {
        // Nothing can be started in process; the device counts as loaded once it has created a
        // port.
        std::lock_guard<std::mutex> lock(registryMutex);
        for (ReWirePort* port : ports)
            if (port->inProcess)
                return kReWireOK;
        return kReWireNotFound;
    }
    // A device that already answers is used as it is. startedDevice stays unchanged, so
    // RWPUnloadDevice does not end a program that was not started here.
    if (const int probe = connectTo("MRVN"); probe >= 0)
    {
        close(probe);
        return kReWireOK;
    }
    char self[4096];
    // readlink adds no terminator, so one byte is kept free for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return kReWireSystemError;
    self[length] = '\0';
    std::string program(self);
    // The device program is expected beside this one: /opt/app/bin/panel gives
    // /opt/app/bin/Tapbridge.
    program = program.substr(0, program.rfind('/') + 1) + "Tapbridge";
    // Started here, the device ends with this program, however this program ends.
    std::string parent = std::to_string(getpid());
    char parentOption[] = "--parent";
    char* argv[] = {program.data(), parentOption, parent.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return kReWireNotFound;
    // Waits about 5 seconds (100 times 50 ms) for the device to listen. After that it is killed
    // and reaped, so neither a half-started device nor a zombie remains.
    for (int i = 0; i < 100; ++i)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return kReWireNotFound; // the device could not start (no JACK server, no port)
        if (const int probe = connectTo("MRVN"); probe >= 0)
        {
            close(probe);
            startedDevice = pid;
            return kReWireOK;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return kReWireNotFound;
}

int RWPUnloadDevice(const char* name)
{
    if (!name || std::strcmp(name, "Morvane") != 0)
        return kReWireNotFound;
    if (startedDevice > 0)
    {
        kill(startedDevice, SIGTERM);
        bool ended = false;
        // The device has about 3 seconds (60 times 50 ms) to end after SIGTERM before it is
        // killed.
        for (int i = 0; i < 60 && !ended; ++i)
        {
            ended = waitpid(startedDevice, nullptr, WNOHANG) == startedDevice;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended)
        {
            kill(startedDevice, SIGKILL);
            waitpid(startedDevice, nullptr, 0);
        }
        // Cleared once the process is reaped, as the system may give its id to another process
        // that a second call would then signal.
        startedDevice = 0;
    }
    return kReWireOK;
}

int RWPComConnect(const char* signature, TRWPPortHandle* pipe)
{
    if (!pipe || !validSignature(signature))
        return kReWireBadArgument;
    *pipe = nullptr;
    if (ReWireGetBackend() == ReWireBackend::InProcess)
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        for (ReWirePort* port : ports)
            if (port->inProcess && port->signature == std::string(signature, 4))
            {
                // exchange tests and sets in one step, so of two panels connecting at once one
                // gets kReWireInUse.
                if (port->panelAttached.exchange(true))
                    return kReWireInUse;
                *pipe = new ReWirePanelPipe{port, -1};
                return kReWireOK;
            }
        return kReWireNotFound;
    }
    // Success here means the device listens, not that it has accepted: behind another panel this
    // one waits in the queue, where the in-process backend would answer kReWireInUse.
    const int fd = connectTo(signature);
    if (fd < 0)
        return kReWireNotFound;
    *pipe = new ReWirePanelPipe{nullptr, fd};
    return kReWireOK;
}

int RWPComCheckConnection(TRWPPortHandle pipe)
{
    if (!pipe)
        return kReWirePortGone;
    if (pipe->port)
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        return registered(pipe->port) ? kReWireConnected : kReWirePortGone;
    }
    if (pipe->fd < 0)
        return kReWirePortGone;
    pollfd fd{pipe->fd, POLLIN, 0};
    if (poll(&fd, 1, 0) < 0)
        return kReWirePortGone;
    // Messages that came before the device closed are still read.
    if ((fd.revents & (POLLHUP | POLLERR)) && !(fd.revents & POLLIN))
        return kReWirePortGone;
    // A closed connection also counts as readable, with 0 bytes to read. MSG_PEEK tells the two
    // apart and leaves a real message for RWPComRead.
    if (fd.revents & POLLIN)
    {
        char byte;
        if (recv(pipe->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
            return kReWirePortGone;
    }
    return kReWireConnected;
}

int RWPComSend(TRWPPortHandle pipe, std::uint16_t channel, std::uint32_t size, const void* buffer)
{
    // An empty message is refused because the receiving side takes a read of 0 bytes as the end of
    // the connection.
    if (!pipe || channel != 0 || !buffer || size == 0 || size > kReWireMaxMessageBytes)
        return kReWireBadArgument;
    if (pipe->port)
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        if (!registered(pipe->port))
            return kReWirePortGone;
        return pipe->port->toDevice.Push(buffer, size) ? kReWireOK : kReWirePipeFull;
    }
    // The socket blocks, so a full buffer makes this call wait, where the in-process backend
    // returns kReWirePipeFull at once.
    return send(pipe->fd, buffer, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size) ? kReWireOK
                                                                                    : kReWireSystemError;
}

int RWPComRead(TRWPPortHandle pipe, std::uint16_t channel, std::uint32_t* size, void* buffer)
{
    if (!pipe || channel != 0 || !size || !buffer)
        return kReWireBadArgument;
    const std::uint32_t capacity = *size ? *size : kReWireMaxMessageBytes;
    if (pipe->port)
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        if (!registered(pipe->port))
            return kReWirePortGone;
        return pipe->port->toPanel.Pop(buffer, capacity, size);
    }
    // MSG_TRUNC returns the message's real length even if the buffer is shorter: a 20-byte message
    // with capacity 4 gives n = 20 and is reported as too long. A closed connection also ends in
    // kReWireNoMessage; RWPComCheckConnection tells the difference.
    const ssize_t n = recv(pipe->fd, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC);
    if (n <= 0)
        return kReWireNoMessage;
    if (static_cast<std::uint32_t>(n) > capacity)
        return kReWireBadArgument; // longer than the buffer: dropped
    *size = static_cast<std::uint32_t>(n);
    return kReWireOK;
}

// The handle is invalid afterwards. The attached flag is cleared only if the port still exists,
// which lets another panel connect; closing the descriptor makes the device's thread read 0 bytes
// and turn to the next panel in its queue.
int RWPComDisconnect(TRWPPortHandle pipe)
{
    if (!pipe)
        return kReWireBadArgument;
    if (pipe->port)
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        if (registered(pipe->port))
            pipe->port->panelAttached.store(false);
    }
    if (pipe->fd >= 0)
        close(pipe->fd);
    delete pipe;
    return kReWireOK;
}
