#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A narrow MIDI interface: a client sees the sources and destinations present when it is made,
// opens input ports whose read callback runs on the layer's own thread, and sends packets through
// output ports. Backends: the ALSA sequencer, and an in-process virtual backend (VirtualMidi.h).
namespace PlatformMidi
{
// Endpoints and the objects around them are named by a process-wide unique id.
using UniqueId = std::int32_t;
using Endpoint = UniqueId;

enum class ObjectType
{
    Other,
    Device,
    Entity,
    Source,
    Destination,
    ExternalDevice,
    ExternalSource,
    ExternalDestination,
};

// What naming an endpoint needs: its own name, its entity and device, and the unique ids of the
// external equipment it is connected to.
struct ObjectInfo
{
    ObjectType type = ObjectType::Other;
    std::string name;
    bool hasEntity = false;
    std::string entityName;
    bool hasDevice = false;
    std::string deviceName;
    int deviceEntityCount = 0;
    std::vector<UniqueId> connectionUniqueIds;
};

struct Packet
{
    std::uint64_t timeStamp = 0; // 0: now
    std::uint16_t length = 0;
    const std::uint8_t* data = nullptr;
};

struct PacketList
{
    const Packet* packets = nullptr;
    std::uint32_t numPackets = 0;
};

// Runs on the layer's thread; the packet list is valid only during the call.
using ReadProc = void (*)(const PacketList& list, void* readProcRefCon, void* srcConnRefCon);

class InputPort
{
public:
    virtual ~InputPort() = default; // disposes of the port: no callback runs after it returns
    virtual bool ConnectSource(Endpoint source, void* connRefCon) = 0;
    virtual bool DisconnectSource(Endpoint source) = 0;
};

class OutputPort
{
public:
    virtual ~OutputPort() = default;
    virtual bool Send(Endpoint destination, const PacketList& list) = 0;
};

class Client
{
public:
    virtual ~Client() = default;
    virtual int GetNumberOfSources() const = 0;
    virtual Endpoint GetSource(int index) const = 0;
    virtual int GetNumberOfDestinations() const = 0;
    virtual Endpoint GetDestination(int index) const = 0;
    // Any object of the backend by its unique id (endpoints, external devices and their endpoints).
    virtual bool FindObjectByUniqueId(UniqueId id, ObjectInfo& info) const = 0;
    virtual std::unique_ptr<InputPort> CreateInputPort(const std::string& name, ReadProc proc,
                                                       void* refCon) = 0;
    virtual std::unique_ptr<OutputPort> CreateOutputPort(const std::string& name) = 0;
};

enum class Backend
{
    Default, // the process default: ALSA unless SetDefaultBackend or MRV_MIDI_BACKEND=virtual says otherwise
    Alsa,
    Virtual,
};

void SetDefaultBackend(Backend backend);
Backend GetDefaultBackend();

// Null when the backend cannot make a client (for ALSA: no sequencer); that is logged once.
std::unique_ptr<Client> CreateClient(const std::string& name, Backend backend = Backend::Default);

// Diagnostics of the layer; the default handler writes to standard error.
using LogHandler = void (*)(const std::string& line);
void SetLogHandler(LogHandler handler);
void Log(const std::string& line);
} // namespace PlatformMidi
